#pragma once

#include <wx/gdicmn.h>

// The geometry of the thumbnail control, without a window: the size of one box, the
// columns that fit a client width, where each item lies, which item a point hits,
// where the keys move and how far to scroll. Coordinates are "unscrolled" (from the
// top of the whole list) unless said otherwise; viewTop is the first visible pixel row.
class ThumbnailLayout
{
public:
    wxSize imageSize{80, 80};
    int spacing = 3;          // between boxes and around them
    int margin = 3;           // inside a box
    int textHeight = 13;      // of "X" in the control's font
    bool upperCaptions = true;

    // Image plus margins plus three text lines below (six lines with upper captions).
    wxSize boxSize() const;
    // Columns that fit the width; at least one.
    int columns(int clientWidth) const;
    // Whole rows that fit the height; at least one.
    int rowsPerPage(int clientHeight) const;
    wxRect itemRect(int n, int clientWidth) const;
    // The image area centred in the box (moved up by half a text line without upper
    // captions).
    wxRect imageRect(int n, int clientWidth) const;
    // Height of the whole list: spacing below the last row included; 0 without items.
    int totalHeight(int count, int clientWidth) const;

    // The item whose box holds the point (client coordinates); -1 between boxes.
    int itemAt(const wxPoint& client, int viewTop, const wxSize& clientSize, int count) const;
    // The item a navigation key goes to from item `from` (Home, End, arrows, Page Up
    // and Page Down); -1 when it does not move or the key is not one of them.
    int keyTarget(int keyCode, int from, int count, const wxSize& clientSize) const;
    static bool IsNavigationKey(int keyCode);
    // The new viewTop that brings item n into view after a key: keys that go forward
    // prefer its bottom edge, keys that go back its top edge; -1 when it is in view.
    int scrollIntoView(int n, int keyCode, int viewTop, const wxSize& clientSize) const;
    // The same before a click selects: the bottom edge first.
    int makeVisible(int n, int viewTop, const wxSize& clientSize) const;

private:
    int alignBottom(const wxRect& box, int clientHeight) const;
};
