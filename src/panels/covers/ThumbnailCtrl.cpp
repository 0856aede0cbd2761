/*
 * Implements ThumbnailCtrl and the base ThumbnailItem drawing. The control owns its items in
 * m_items, takes its geometry from m_layout (ThumbnailLayout) and its selection and focus from
 * m_sel (ThumbnailSelection). Mouse and key handlers ask m_sel what a gesture does and get back
 * ThumbnailNote lists, which send turns into ThumbnailEvents in order. Painting walks the items,
 * skips boxes outside the update region, and has each item draw its body and then its image.
 * Item-list changes update the scroll bars and repaint unless updates are suspended; suspensions
 * nest, and the last resume does both once.
 */
#include "panels/covers/ThumbnailCtrl.h"

#include <algorithm>
#include <wx/dcclient.h>
#include <wx/settings.h>

wxDEFINE_EVENT(EVT_THUMBNAIL_SELECTED, ThumbnailEvent);
wxDEFINE_EVENT(EVT_THUMBNAIL_DESELECTED, ThumbnailEvent);
wxDEFINE_EVENT(EVT_THUMBNAIL_LEFT_CLICK, ThumbnailEvent);
wxDEFINE_EVENT(EVT_THUMBNAIL_MIDDLE_CLICK, ThumbnailEvent);
wxDEFINE_EVENT(EVT_THUMBNAIL_RIGHT_CLICK, ThumbnailEvent);
wxDEFINE_EVENT(EVT_THUMBNAIL_LEFT_DCLICK, ThumbnailEvent);
wxDEFINE_EVENT(EVT_THUMBNAIL_RETURN, ThumbnailEvent);

// Items ----------------------------------------------------------------------

bool ThumbnailItem::DrawImage(wxDC&, ThumbnailCtrl&, const wxRect&, int)
{
    // The base has no image: it draws nothing and reports false.
    return false;
}

bool ThumbnailItem::LoadThumbnail(ThumbnailCtrl&, bool)
{
    return false;
}

namespace
{
enum class Placement { Left, Centred };

void DrawCaption(wxDC& dc, const wxString& text, const wxRect& band, Placement placement)
{
    // Empty text or an empty band draws nothing.
    if (text.empty() || band.width <= 0 || band.height <= 0)
        return;
    // The clip keeps long text out of the neighbouring band and box.
    wxDCClipper clip(dc, band);
    int x = band.x;
    if (placement == Placement::Centred)
        x += std::max(0, (band.width - dc.GetTextExtent(text).x) / 2);
    dc.DrawText(text, x, band.y);
}
} // namespace

bool ThumbnailItem::DrawBody(wxDC& dc, ThumbnailCtrl& ctrl, const wxRect& box, const wxRect& imageRect, int drawFlags,
                             int)
{
    const bool selected = (drawFlags & THUMBNAIL_DRAW_SELECTED) != 0;
    if (selected)
    {
        dc.SetPen(wxPen(wxColour(49, 106, 197)));
        dc.SetBrush(wxBrush(wxColour(193, 210, 237)));
    }
    else
    {
        dc.SetPen(*wxGREY_PEN);
        dc.SetBrush(*wxWHITE_BRUSH);
    }
    dc.DrawRoundedRectangle(box, 3);

    const int margin = ctrl.GetMargin();
    const int textHeight = ctrl.GetTextHeight();
    // The space above and below the image. For example, a box 260 high with a 200-pixel image
    // gives a band of 30.
    const int band = (box.height - ctrl.GetThumbnailImageSize().y) / 2;
    const int width = box.width - 2 * margin;
    dc.SetFont(ctrl.GetFont());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    if (ctrl.HasFlag(THUMBNAIL_LOWER_CAPTIONS))
    {
        // The lower band starts at the box bottom minus the band, plus a margin. The second
        // caption sits one text line and a margin below the first, and its height shrinks by both.
        const int top = box.y + box.height - band + margin;
        // The first lower caption is red unless selected; selected text is white on the blue fill.
        dc.SetTextForeground(selected ? *wxWHITE : wxColour(196, 30, 51));
        DrawCaption(dc, m_lowerCaption1, wxRect(box.x + margin, top, width, band - 2 * margin), Placement::Centred);
        dc.SetTextForeground(selected ? *wxWHITE : *wxBLACK);
        DrawCaption(dc, m_lowerCaption2,
                    wxRect(box.x + margin, top + textHeight + margin, width, band - 3 * margin - textHeight),
                    Placement::Centred);
    }
    if (ctrl.HasFlag(THUMBNAIL_UPPER_CAPTIONS))
    {
        dc.SetTextForeground(selected ? *wxWHITE : ctrl.m_upperTextColour);
        DrawCaption(dc, m_upperCaption1, wxRect(box.x + margin, box.y + margin, width, band - 2 * margin),
                    Placement::Left);
        DrawCaption(dc, m_upperCaption2,
                    wxRect(box.x + margin, box.y + textHeight + 2 * margin, width, band - 3 * margin - textHeight),
                    Placement::Left);
    }
    // onPaint sets this flag only for the focus item while the control has focus. The dotted
    // rectangle lies 1 pixel outside the image.
    if (drawFlags & THUMBNAIL_DRAW_FOCUS_ITEM)
    {
        dc.SetPen(wxPen(ctrl.m_focusRectColour, 1, wxPENSTYLE_DOT));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(imageRect.x - 1, imageRect.y - 1, imageRect.width + 2, imageRect.height + 2);
    }
    return true;
}

// The control -----------------------------------------------------------------

ThumbnailCtrl::ThumbnailCtrl(wxWindow* parent, wxWindowID id, long style)
    : m_sel((style & THUMBNAIL_MULTISELECT) != 0)
{
    // Keys reach the control on GTK only when it asks for them.
    Create(parent, id, wxDefaultPosition, wxDefaultSize,
           style | wxVSCROLL | wxHSCROLL | wxBORDER_STATIC | wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS,
           wxS("panel"));
    // Text is measured below, so the window needs a valid font first.
    if (!GetFont().IsOk())
        SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    // The layout is told from the style whether upper captions take space.
    m_layout.upperCaptions = HasFlag(THUMBNAIL_UPPER_CAPTIONS);
    ComputeThumbnailSize();
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    // Together with the empty erase handler, this leaves all background filling to onPaint and
    // avoids erase flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetInitialSize(wxDefaultSize);

    // The selection repaints one item through this callback, or the whole window for a negative
    // index (see refreshItem).
    m_sel.refresh = [this](int n) { refreshItem(n); };

    Bind(wxEVT_PAINT, &ThumbnailCtrl::onPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_LEFT_DOWN, &ThumbnailCtrl::onMouse, this);
    Bind(wxEVT_RIGHT_DOWN, &ThumbnailCtrl::onMouse, this);
    Bind(wxEVT_MIDDLE_DOWN, &ThumbnailCtrl::onMouse, this);
    Bind(wxEVT_LEFT_DCLICK, &ThumbnailCtrl::onMouse, this);
    Bind(wxEVT_CHAR, &ThumbnailCtrl::onChar, this);
    Bind(wxEVT_SIZE, &ThumbnailCtrl::onSize, this);
    Bind(wxEVT_SET_FOCUS, &ThumbnailCtrl::onFocus, this);
    Bind(wxEVT_KILL_FOCUS, &ThumbnailCtrl::onFocus, this);
    // The standard select-all id, enabled only when there are items.
    Bind(wxEVT_MENU, &ThumbnailCtrl::onSelectAll, this, wxID_SELECTALL);
    Bind(wxEVT_UPDATE_UI, &ThumbnailCtrl::onUpdateSelectAll, this, wxID_SELECTALL);
}

ThumbnailCtrl::~ThumbnailCtrl() = default;

wxSize ThumbnailCtrl::DoGetBestSize() const
{
    // As a plain window: the list's height is no reason to grow.
    return wxWindowBase::DoGetBestSize();
}

void ThumbnailCtrl::SetThumbnailImageSize(const wxSize& size)
{
    // Only stored; the layout is applied at the next UpdateScrollbars and repaint.
    m_layout.imageSize = size;
}

void ThumbnailCtrl::SetSpacing(int pixels)
{
    m_layout.spacing = pixels;
}

void ThumbnailCtrl::ComputeThumbnailSize()
{
    // The height of "X" in the window's font serves as the caption line height.
    m_layout.textHeight = GetTextExtent(wxS("X")).y;
    if (!m_items.empty() && !updatesSuspended())
    {
        UpdateScrollbars();
        Refresh();
    }
}

void ThumbnailCtrl::SuspendUpdates()
{
    ++m_updateSuspend;
}

void ThumbnailCtrl::ResumeUpdates()
{
    // A resume without a suspend does nothing, instead of driving the count negative. After two
    // suspends, only the second resume lays out and repaints.
    if (m_updateSuspend > 0 && --m_updateSuspend == 0)
    {
        UpdateScrollbars();
        Refresh();
    }
}

int ThumbnailCtrl::AddItem(ThumbnailItem* item)
{
    return InsertItem(item, GetItemCount());
}

int ThumbnailCtrl::InsertItem(ThumbnailItem* item, int pos)
{
    // Out-of-range positions clamp: -5 becomes 0, and anything past the end appends.
    pos = std::clamp(pos, 0, GetItemCount());
    m_items.insert(m_items.begin() + pos, std::unique_ptr<ThumbnailItem>(item));
    // The selection is told of the new index before the item prepares its image.
    m_sel.inserted(pos);
    // Prepared at once and not forced; the result is ignored.
    item->LoadThumbnail(*this, false);
    if (!updatesSuspended())
    {
        UpdateScrollbars();
        Refresh();
    }
    return pos;
}

void ThumbnailCtrl::RemoveAllItems()
{
    // The selection is cleared before the items are destroyed.
    m_sel.clear();
    m_items.clear();
    if (!updatesSuspended())
    {
        UpdateScrollbars();
        Refresh();
    }
}

void ThumbnailCtrl::RemoveItem(int n)
{
    if (n < 0 || n >= GetItemCount())
        return;
    m_sel.removed(n);
    m_items.erase(m_items.begin() + n);
    if (!updatesSuspended())
    {
        UpdateScrollbars();
        Refresh();
    }
}

ThumbnailItem* ThumbnailCtrl::GetItem(int n) const
{
    // Null for an index out of range.
    return n >= 0 && n < GetItemCount() ? m_items[n].get() : nullptr;
}

bool ThumbnailCtrl::GetItemRect(wxRect& rect, int n, bool transform) const
{
    if (n < 0 || n >= GetItemCount())
        return false;
    // Depends on the client width, because the width decides the number of columns.
    rect = m_layout.itemRect(n, GetClientSize().x);
    // With transform, the rectangle is in window coordinates of the current scroll position;
    // without it, in the unscrolled virtual area.
    if (transform)
        rect.SetPosition(CalcScrolledPosition(rect.GetPosition()));
    return true;
}

bool ThumbnailCtrl::GetItemRectImage(wxRect& rect, int n, bool transform) const
{
    if (n < 0 || n >= GetItemCount())
        return false;
    rect = m_layout.imageRect(n, GetClientSize().x);
    if (transform)
        rect.SetPosition(CalcScrolledPosition(rect.GetPosition()));
    return true;
}

bool ThumbnailCtrl::GetRowCol(int n, const wxSize& clientSize, int& row, int& col) const
{
    if (n < 0 || n >= GetItemCount())
        return false;
    const int cols = m_layout.columns(clientSize.x);
    // With 3 columns, item 7 lies in row 2, column 1.
    row = n / cols;
    col = n % cols;
    return true;
}

bool ThumbnailCtrl::ItemAtPoint(const wxPoint& pt, int& n) const
{
    // The scroll offset lets the layout map a client point onto the virtual area; -1 means no box.
    n = m_layout.itemAt(pt, viewTop(), GetClientSize(), GetItemCount());
    return n >= 0;
}

void ThumbnailCtrl::Select(int n, bool select)
{
    m_sel.select(n, select);
}

void ThumbnailCtrl::SetFocusItem(int n)
{
    m_sel.setFocusItem(n);
}

void ThumbnailCtrl::DeselectAll()
{
    m_sel.deselectAll();
}

void ThumbnailCtrl::SelectAllItems()
{
    SuspendUpdates();
    m_sel.selectAll();
    ResumeUpdates();
}

void ThumbnailCtrl::SelectWithModifiers(int n, int modifierFlags)
{
    send(m_sel.selectWithModifiers(n, modifierFlags));
}

bool ThumbnailCtrl::MoveFocus(int keyCode, int modifierFlags)
{
    if (m_items.empty())
        return false;
    int target = -1;
    bool handled = false;
    // handled is not read afterwards; only the target matters for scrolling.
    const std::vector<ThumbnailNote> notes =
        m_sel.key(keyCode, modifierFlags, m_layout, GetClientSize(), &target, &handled);
    send(notes);
    if (target >= 0)
        ScrollItemIntoView(target, keyCode);
    // True with items even when the key changed nothing.
    return true;
}

bool ThumbnailCtrl::IsItemInView(int n) const
{
    wxRect box;
    // Defaults to scrolled coordinates, so the box is compared with the client rectangle at the
    // origin.
    return GetItemRect(box, n) && box.Intersects(wxRect(GetClientSize()));
}

int ThumbnailCtrl::viewTop() const
{
    int ppuX = 0, ppuY = 0;
    GetScrollPixelsPerUnit(&ppuX, &ppuY);
    // View start in units times pixels per unit: start 12 with 10-pixel units is top 120.
    return GetViewStart().y * ppuY;
}

void ThumbnailCtrl::scrollTo(int top)
{
    int ppuX = 0, ppuY = 0;
    GetScrollPixelsPerUnit(&ppuX, &ppuY);
    // A negative top, or no vertical scroll unit, leaves the view as it is.
    if (top < 0 || ppuY <= 0)
        return;
    // Going down the box's bottom edge must show: round up; going up its top: round down.
    const int units = top > viewTop() ? (top + ppuY - 1) / ppuY : top / ppuY;
    // With 10-pixel units and top 125, this scrolls to 13 units going down and 12 going up. -1
    // keeps the horizontal position.
    Scroll(-1, units);
}

void ThumbnailCtrl::ScrollItemIntoView(int n, int keyCode)
{
    // The layout works out the top that brings item n in, depending on the key's direction.
    if (n >= 0 && n < GetItemCount())
        scrollTo(m_layout.scrollIntoView(n, keyCode, viewTop(), GetClientSize()));
}

void ThumbnailCtrl::MakeItemVisible(int n)
{
    if (n >= 0 && n < GetItemCount())
        scrollTo(m_layout.makeVisible(n, viewTop(), GetClientSize()));
}

void ThumbnailCtrl::UpdateScrollbars()
{
    if (updatesSuspended())
        return;
    if (m_items.empty())
    {
        // No items: scroll bars are removed.
        SetScrollbars(0, 0, 0, 0, 0, 0);
        return;
    }
    // With 10-pixel units, a total of 1234 is 124 units. In a 400-pixel client, the position may
    // go up to (834+9)/10 = 84. The current position is clamped to that, so shrinking content
    // cannot leave the view past its end.
    constexpr int kUnit = 10;
    const wxSize client = GetClientSize();
    const int total = m_layout.totalHeight(GetItemCount(), client.x);
    const int units = (total + kUnit - 1) / kUnit;
    const int maxPos = (std::max(0, total - client.y) + kUnit - 1) / kUnit;
    const int pos = std::min(GetViewStart().y, maxPos);
    SetScrollbars(0, kUnit, 0, units, 0, pos, true);
}

void ThumbnailCtrl::refreshItem(int n)
{
    // Suspended: nothing is repainted.
    if (updatesSuspended())
        return;
    if (n < 0)
    {
        Refresh();
        return;
    }
    wxRect rect;
    // Scrolled coordinates; an index out of range repaints nothing.
    if (GetItemRect(rect, n))
        RefreshRect(rect);
}

void ThumbnailCtrl::send(const std::vector<ThumbnailNote>& notes)
{
    for (const ThumbnailNote& note : notes)
    {
        wxEventType type = wxEVT_NULL;
        // Each note becomes one event, processed synchronously in note order.
        switch (note.kind)
        {
        case ThumbnailNote::Selected: type = EVT_THUMBNAIL_SELECTED; break;
        case ThumbnailNote::Deselected: type = EVT_THUMBNAIL_DESELECTED; break;
        case ThumbnailNote::LeftClick: type = EVT_THUMBNAIL_LEFT_CLICK; break;
        case ThumbnailNote::MiddleClick: type = EVT_THUMBNAIL_MIDDLE_CLICK; break;
        case ThumbnailNote::RightClick: type = EVT_THUMBNAIL_RIGHT_CLICK; break;
        case ThumbnailNote::LeftDClick: type = EVT_THUMBNAIL_LEFT_DCLICK; break;
        case ThumbnailNote::Return: type = EVT_THUMBNAIL_RETURN; break;
        }
        ThumbnailEvent event(type, GetId());
        event.SetEventObject(this);
        event.SetIndex(note.index);
        event.SetFlags(note.flags);
        GetEventHandler()->ProcessEvent(event);
    }
}

namespace
{
// Only Shift, Ctrl and Alt are mapped.
int ModifierFlags(const wxKeyboardState& state)
{
    int flags = 0;
    if (state.ShiftDown())
        flags |= THUMBNAIL_SHIFT_KEY;
    if (state.ControlDown())
        flags |= THUMBNAIL_CONTROL_KEY;
    if (state.AltDown())
        flags |= THUMBNAIL_ALT_KEY;
    return flags;
}
} // namespace

void ThumbnailCtrl::onMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    // Left and right presses take the focus so that keys reach the control; middle and double
    // clicks do not.
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN)
        SetFocus();
    int n = -1;
    // A point between boxes leaves n at -1, and the selection gets -1 as a click on empty space.
    ItemAtPoint(event.GetPosition(), n);
    const int flags = ModifierFlags(event);
    if (type == wxEVT_LEFT_DOWN)
    {
        // The clicked box is scrolled fully into view before the selection reacts.
        if (n >= 0)
            MakeItemVisible(n);
        send(m_sel.leftDown(n, flags));
    }
    else if (type == wxEVT_RIGHT_DOWN)
        send(m_sel.rightDown(n, flags));
    else if (type == wxEVT_MIDDLE_DOWN)
        send(m_sel.middleDown(n, flags));
    else if (type == wxEVT_LEFT_DCLICK)
        send(m_sel.leftDClick(n, flags));
}

void ThumbnailCtrl::onChar(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    // Other keys are skipped so that parents and accelerators still see them.
    if (key != WXK_RETURN && !ThumbnailLayout::IsNavigationKey(key))
    {
        event.Skip();
        return;
    }
    // Enter goes straight to the selection, with no empty-list check and no scrolling.
    if (key == WXK_RETURN)
    {
        int target = -1;
        bool handled = false;
        send(m_sel.key(key, ModifierFlags(event), m_layout, GetClientSize(), &target, &handled));
        return;
    }
    MoveFocus(key, ModifierFlags(event));
}

void ThumbnailCtrl::onSize(wxSizeEvent& event)
{
    // Columns and total height both depend on the new width.
    UpdateScrollbars();
    event.Skip();
}

void ThumbnailCtrl::onFocus(wxFocusEvent& event)
{
    // A full repaint, because every item's focus flags change with the control's focus.
    if (!m_items.empty())
        Refresh();
    event.Skip();
}

void ThumbnailCtrl::onSelectAll(wxCommandEvent&)
{
    SelectAllItems();
}

void ThumbnailCtrl::onUpdateSelectAll(wxUpdateUIEvent& event)
{
    event.Enable(!m_items.empty());
}

void ThumbnailCtrl::onPaint(wxPaintEvent&)
{
    // The paint DC is created even when painting is skipped, as wx requires in a paint handler.
    // PrepareDC makes drawing use unscrolled coordinates.
    wxPaintDC dc(this);
    PrepareDC(dc);
    if (updatesSuspended())
        return;
    const wxSize client = GetClientSize();
    wxColour background = GetBackgroundColour();
    if (!background.IsOk())
        background = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    // The visible area in virtual coordinates, filled with a 2-pixel bleed on each side.
    const wxPoint origin = CalcUnscrolledPosition(wxPoint(0, 0));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(background));
    dc.DrawRectangle(origin.x - 2, origin.y - 2, client.x + 4, client.y + 4);
    if (m_items.empty())
        return;
    const bool focused = HasFocus();
    const wxRegion& update = GetUpdateRegion();
    for (int i = 0; i < GetItemCount(); ++i)
    {
        const wxRect box = m_layout.itemRect(i, client.x);
        wxRect onScreen = box;
        onScreen.SetPosition(CalcScrolledPosition(box.GetPosition()));
        // A box whose on-screen rectangle lies wholly outside the update region is not drawn.
        if (update.Contains(onScreen) == wxOutRegion)
            continue;
        int flags = m_sel.isSelected(i) ? THUMBNAIL_DRAW_SELECTED : 0;
        if (focused)
        {
            flags |= THUMBNAIL_DRAW_CTRL_FOCUSED;
            if (i == m_sel.focusItem())
                flags |= THUMBNAIL_DRAW_FOCUS_ITEM;
        }
        const wxRect image = m_layout.imageRect(i, client.x);
        // The body first, then the image over the box.
        m_items[i]->DrawBody(dc, *this, box, image, flags, i);
        m_items[i]->DrawImage(dc, *this, image, flags);
    }
}
