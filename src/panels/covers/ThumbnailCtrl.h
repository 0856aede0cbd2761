#pragma once

#include <memory>
#include <vector>
#include <wx/event.h>
#include <wx/scrolwin.h>

#include "panels/covers/ThumbnailLayout.h"
#include "panels/covers/ThumbnailSelection.h"

class wxDC;
class ThumbnailCtrl;

// The thumbnail control and its companions are the program's own:
//   ThumbnailCtrl   the scrolled list of thumbnails
//   ThumbnailItem   what one box shows (derived items load and draw their image)
//   ThumbnailEvent  clicks, the Enter key and selection changes (EVT_THUMBNAIL_*)
// THUMBNAIL_* flags: the style bits and modifier flags in ThumbnailSelection.h, the
// draw flags below.

// Draw flags handed to an item.
constexpr int THUMBNAIL_DRAW_SELECTED = 1;
constexpr int THUMBNAIL_DRAW_CTRL_FOCUSED = 4;   // the control holds the keyboard focus
constexpr int THUMBNAIL_DRAW_FOCUS_ITEM = 8;     // the focus item (only with CTRL_FOCUSED)

// One box: an image with two caption lines above and two below. The base draws the
// box, the captions and the focus mark; a derived item prepares and draws its image.
class ThumbnailItem
{
public:
    explicit ThumbnailItem(const wxString& lowerCaption1 = wxString()) : m_lowerCaption1(lowerCaption1) {}
    virtual ~ThumbnailItem() = default;

    // Draws the image into the image area; the base draws nothing and returns false.
    virtual bool DrawImage(wxDC& dc, ThumbnailCtrl& ctrl, const wxRect& imageRect, int drawFlags);
    // The box, the captions clipped to their bands, the focus mark.
    virtual bool DrawBody(wxDC& dc, ThumbnailCtrl& ctrl, const wxRect& itemRect, const wxRect& imageRect,
                          int drawFlags, int index);
    // Prepares image and captions for the control's image size; an item already
    // prepared keeps what it has unless forced. The base prepares nothing.
    virtual bool LoadThumbnail(ThumbnailCtrl& ctrl, bool force);

    wxString m_lowerCaption1;
    wxString m_upperCaption1;
    wxString m_lowerCaption2;
    wxString m_upperCaption2;
};

// Sent by the control with its window id; allowed unless vetoed.
class ThumbnailEvent : public wxNotifyEvent
{
public:
    ThumbnailEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxNotifyEvent(type, id) {}
    wxEvent* Clone() const override { return new ThumbnailEvent(*this); }

    int GetIndex() const { return m_itemIndex; }
    void SetIndex(int index) { m_itemIndex = index; }
    int GetFlags() const { return m_flags; }
    void SetFlags(int flags) { m_flags = flags; }

private:
    int m_itemIndex = -1;
    int m_flags = 0;
};

wxDECLARE_EVENT(EVT_THUMBNAIL_SELECTED, ThumbnailEvent);
wxDECLARE_EVENT(EVT_THUMBNAIL_DESELECTED, ThumbnailEvent);
wxDECLARE_EVENT(EVT_THUMBNAIL_LEFT_CLICK, ThumbnailEvent);
wxDECLARE_EVENT(EVT_THUMBNAIL_MIDDLE_CLICK, ThumbnailEvent);
wxDECLARE_EVENT(EVT_THUMBNAIL_RIGHT_CLICK, ThumbnailEvent);
wxDECLARE_EVENT(EVT_THUMBNAIL_LEFT_DCLICK, ThumbnailEvent);
wxDECLARE_EVENT(EVT_THUMBNAIL_RETURN, ThumbnailEvent);

// A scrolled list of thumbnails in rows and columns, vertical scrolling only. Owns its
// items. The user selects with the mouse (Ctrl toggles, Shift ranges) and the keys
// (arrows, Home, End, Page Up/Down); Enter, clicks and selection changes are reported
// as ThumbnailEvent. Geometry and gestures live in ThumbnailLayout and
// ThumbnailSelection; this class paints, scrolls and sends the events.
class ThumbnailCtrl : public wxScrolledWindow
{
public:
    static constexpr long DefaultStyle = THUMBNAIL_MULTISELECT | THUMBNAIL_LOWER_CAPTIONS | THUMBNAIL_UPPER_CAPTIONS;

    explicit ThumbnailCtrl(wxWindow* parent, wxWindowID id = wxID_ANY, long style = DefaultStyle);
    ~ThumbnailCtrl() override;

    void SetThumbnailImageSize(const wxSize& size);
    wxSize GetThumbnailImageSize() const { return m_layout.imageSize; }
    void SetSpacing(int pixels);
    int GetSpacing() const { return m_layout.spacing; }
    int GetMargin() const { return m_layout.margin; }
    int GetTextHeight() const { return m_layout.textHeight; }
    // Measures the text height and sets the box size; repaints when items exist.
    void ComputeThumbnailSize();
    wxSize GetThumbnailSize() const { return m_layout.boxSize(); }
    const ThumbnailLayout& layout() const { return m_layout; }

    // While suspended nothing is laid out or painted; the last resume does both once.
    void SuspendUpdates();
    void ResumeUpdates();

    // Returns the new item's index; the control owns the item.
    int AddItem(ThumbnailItem* item);
    int InsertItem(ThumbnailItem* item, int pos);
    void RemoveAllItems();
    void RemoveItem(int n);
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    ThumbnailItem* GetItem(int n) const;

    bool GetItemRect(wxRect& rect, int n, bool transform = true) const;
    bool GetItemRectImage(wxRect& rect, int n, bool transform = true) const;
    bool GetRowCol(int n, const wxSize& clientSize, int& row, int& col) const;
    // Whether item n's box shows, wholly or in part, in the window as it is scrolled.
    bool IsItemInView(int n) const;
    // The item under a point in client coordinates; false between boxes.
    bool ItemAtPoint(const wxPoint& pt, int& n) const;

    void Select(int n, bool select = true);
    void SetFocusItem(int n);
    int GetFocusItem() const { return m_sel.focusItem(); }
    int GetFirstSelection() const { return m_sel.firstSelection(); }
    // Selected items in the order they were selected.
    std::vector<int> GetSelections() const { return m_sel.selections(); }
    bool IsSelected(int n) const { return m_sel.isSelected(n); }
    void DeselectAll();
    void SelectAllItems();
    // The selection gesture with its events (selected/deselected, in order).
    void SelectWithModifiers(int n, int modifierFlags);
    // A navigation key as the keyboard gives it; false when there are no items.
    bool MoveFocus(int keyCode, int modifierFlags);
    void MakeItemVisible(int n);
    void ScrollItemIntoView(int n, int keyCode);
    void UpdateScrollbars();

    wxColour m_focusRectColour{100, 80, 80};
    wxColour m_upperTextColour{0, 0, 200};

protected:
    wxSize DoGetBestSize() const override;

private:
    void onPaint(wxPaintEvent& event);
    void onMouse(wxMouseEvent& event);
    void onChar(wxKeyEvent& event);
    void onSize(wxSizeEvent& event);
    void onFocus(wxFocusEvent& event);
    void onSelectAll(wxCommandEvent& event);
    void onUpdateSelectAll(wxUpdateUIEvent& event);

    void send(const std::vector<ThumbnailNote>& notes);
    void refreshItem(int n);
    int viewTop() const;
    void scrollTo(int top);
    bool updatesSuspended() const { return m_updateSuspend > 0; }

    std::vector<std::unique_ptr<ThumbnailItem>> m_items;
    ThumbnailLayout m_layout;
    ThumbnailSelection m_sel;
    int m_updateSuspend = 0;
};
