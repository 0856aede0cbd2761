#pragma once

#include <functional>
#include <vector>
#include <wx/gdicmn.h>

class ThumbnailLayout;

// Flags of the thumbnail control (ThumbnailCtrl). The control's style bits:
constexpr long THUMBNAIL_MULTISELECT = 0x10;      // several items may be selected
constexpr long THUMBNAIL_LOWER_CAPTIONS = 0x20;   // two caption lines under the image
constexpr long THUMBNAIL_UPPER_CAPTIONS = 0x80;   // two caption lines above the image
// Modifier flags of the click and key events:
constexpr int THUMBNAIL_SHIFT_KEY = 1;
constexpr int THUMBNAIL_CONTROL_KEY = 2;
constexpr int THUMBNAIL_ALT_KEY = 4;

// What a gesture reports, in order: the control sends one event per note.
struct ThumbnailNote
{
    enum Kind { Selected, Deselected, LeftClick, MiddleClick, RightClick, LeftDClick, Return };
    Kind kind;
    int index;   // -1 for Return
    int flags;   // modifier flags of clicks and keys; 0 for selection changes

    bool operator==(const ThumbnailNote& o) const { return kind == o.kind && index == o.index && flags == o.flags; }
};

// The selection of the thumbnail control, without a window: the selected items in the
// order they were selected, the anchor of shift-clicks, the item selected last and the
// focus item, and the gestures of the mouse and the keys with the notes they report.
// Items are counted, not held: the control tells it how its list changes. Every box
// that must be drawn again is passed to `refresh` (-1: the whole window).
class ThumbnailSelection
{
public:
    explicit ThumbnailSelection(bool multiSelect = true) : m_multi(multiSelect) {}

    std::function<void(int)> refresh;

    int count() const { return m_count; }
    const std::vector<int>& selections() const { return m_selections; }
    bool isSelected(int n) const;
    int firstSelection() const { return m_selections.empty() ? -1 : m_selections.front(); }
    int anchor() const { return m_anchor; }
    int lastSelected() const { return m_lastSelected; }
    int focusItem() const { return m_focusItem; }

    // The list of items changed (an item appended is inserted at the count).
    void inserted(int pos);
    void removed(int n);
    void clear();

    // Selects or deselects n (below the count) and makes it the anchor, the last
    // selected and the focus item.
    void select(int n, bool on);
    // Moves the focus mark only.
    void setFocusItem(int n);
    // The selection gesture of a click or a key: Ctrl toggles, Shift selects from the
    // anchor to n (dropping the rest silently), neither selects n alone.
    std::vector<ThumbnailNote> selectWithModifiers(int n, int flags);
    void deselectAll();
    // Every item, the focus on the last; no notes.
    void selectAll();

    // Mouse buttons on item `hit` (-1: between boxes).
    std::vector<ThumbnailNote> leftDown(int hit, int flags);
    std::vector<ThumbnailNote> rightDown(int hit, int flags);
    std::vector<ThumbnailNote> middleDown(int hit, int flags);
    std::vector<ThumbnailNote> leftDClick(int hit, int flags);
    // A character key. `handled` is false for a key the control lets go on; `target`
    // gets the item a navigation key went to (-1 when none), to be scrolled into view.
    std::vector<ThumbnailNote> key(int keyCode, int flags, const ThumbnailLayout& layout, const wxSize& clientSize,
                                   int* target, bool* handled);

private:
    void repaint(int n)
    {
        if (refresh && n >= 0)
            refresh(n);
    }
    void resetIndices() { m_anchor = m_lastSelected = m_focusItem = -1; }

    bool m_multi;
    int m_count = 0;
    std::vector<int> m_selections;
    int m_anchor = -1;
    int m_lastSelected = -1;
    int m_focusItem = -1;
};
