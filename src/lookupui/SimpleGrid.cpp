#include "lookupui/SimpleGrid.h"

#include <algorithm>
#include <vector>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

#include "core/TextClipboard.h"
#include "shell/GridAutosize.h"
#include "shell/ShownTextRenderer.h"

namespace
{
// The windows under `parent` that take the focus from the keyboard, in the order they
// were created. A grid is one stop, whatever windows it is made of; other windows
// with children stand for those children.
void CollectFocusOrder(wxWindow* parent, const wxWindow* self, std::vector<wxWindow*>& order)
{
    for (wxWindow* child : parent->GetChildren())
    {
        if (child->IsTopLevel() || !child->IsShown() || !child->IsEnabled())
            continue;
        if (child == self || dynamic_cast<wxGrid*>(child))
        {
            if (child == self || child->CanAcceptFocusFromKeyboard())
                order.push_back(child);
        }
        else if (!child->GetChildren().empty())
            CollectFocusOrder(child, self, order);
        else if (child->CanAcceptFocusFromKeyboard())
            order.push_back(child);
    }
}
// Selected cells in the selection colours whether or not the grid has the focus. A
// found text of a megabyte lays out only what the cell shows.
class SelectionRenderer final : public ShownTextRenderer
{
public:
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override
    {
        DrawSelectionAlways(grid, attr, isSelected, [&](wxGridCellAttr& shown) {
            ShownTextRenderer::Draw(grid, shown, dc, rect, row, col, false);
        });
    }
    wxGridCellRenderer* Clone() const override { return new SelectionRenderer; }
};
} // namespace

SimpleGrid::SimpleGrid(wxWindow* parent, const wxSize& size, const wxString& name, int cols,
                       wxGridSelectionModes mode)
    : wxGrid(parent, wxID_ANY, wxDefaultPosition, size, wxWANTS_CHARS | wxBORDER_SUNKEN, name)
{
    CreateGrid(0, cols, mode);
    EnableEditing(false);
    DisableDragGridSize();
    DisableDragRowSize();
    EnableDragColSize(true);
    SetDefaultRenderer(new SelectionRenderer);
    SetSelectionBackground(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    SetSelectionForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
    SetGridLineColour(*wxLIGHT_GREY);
    SetColLabelAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    SetRowLabelAlignment(wxALIGN_RIGHT, wxALIGN_CENTRE);
    wxFont labelFont = GetLabelFont();
    labelFont.SetWeight(wxFONTWEIGHT_NORMAL);
    SetLabelFont(labelFont);
    wxClientDC dc(this);
    dc.SetFont(GetDefaultCellFont());
    const int h = dc.GetCharHeight() > 0 ? dc.GetCharHeight() : GetCharHeight();
    SetDefaultRowSize(h + 8, true);
    SetColLabelSize(h + 8);
    m_minRowLabelWidth = h + 8;
    SetRowLabelSize(m_minRowLabelWidth);
    SetDefaultCellOverflow(false);
    SetUseNativeColLabels(true);

    Bind(wxEVT_KEY_DOWN, &SimpleGrid::onKeyDown, this);
    // The labels take no focus of their own: a click on one gives the grid the keys,
    // as a click on a cell does (Ctrl+J after rows chosen by their labels).
    Bind(wxEVT_GRID_LABEL_LEFT_CLICK, [this](wxGridEvent& event) {
        SetFocus();
        event.Skip();
    });
}

void SimpleGrid::clearRows()
{
    if (GetNumberRows() > 0)
        DeleteRows(0, GetNumberRows());
    fitRowLabels();
}

void SimpleGrid::autoSizeColumns()
{
    for (int col = 0; col < GetNumberCols(); ++col)
        AutoSizeColumnSampled(*this, col);
}

void SimpleGrid::fitRowLabels()
{
    int width = m_minRowLabelWidth;
    if (GetNumberRows() > 0)
    {
        wxClientDC dc(GetGridRowLabelWindow());
        dc.SetFont(GetLabelFont());
        width = std::max(width, dc.GetTextExtent(GetRowLabelValue(GetNumberRows() - 1)).x + 12);
    }
    if (width != GetRowLabelSize())
        SetRowLabelSize(width);
}

int SimpleGrid::firstShownCol() const
{
    for (int pos = 0; pos < GetNumberCols(); ++pos)
        if (IsColShown(GetColAt(pos)))
            return GetColAt(pos);
    return -1;
}

int SimpleGrid::lastShownCol() const
{
    for (int pos = GetNumberCols() - 1; pos >= 0; --pos)
        if (IsColShown(GetColAt(pos)))
            return GetColAt(pos);
    return -1;
}

void SimpleGrid::handFocusOn(bool backward)
{
    // GTK's own traversal (Navigate) does not leave a grid that holds the focus: the
    // next control is looked up in the window's keyboard order, wrapping around.
    wxWindow* top = wxGetTopLevelParent(this);
    if (!top)
        return;
    std::vector<wxWindow*> order;
    CollectFocusOrder(top, this, order);
    const auto self = std::find(order.begin(), order.end(), this);
    if (self == order.end() || order.size() < 2)
        return;
    const size_t n = order.size();
    const size_t i = static_cast<size_t>(self - order.begin());
    order[backward ? (i + n - 1) % n : (i + 1) % n]->SetFocusFromKbd();
}

void SimpleGrid::onKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_TAB)
    {
        // Hidden columns at either end count as beyond the shown ones.
        const bool backward = event.GetModifiers() == wxMOD_SHIFT;
        const int col = GetGridCursorCol();
        const int end = backward ? firstShownCol() : lastShownCol();
        const bool within = GetNumberRows() > 0 && col >= 0 && end >= 0 &&
                            (backward ? GetColPos(col) > GetColPos(end) : GetColPos(col) < GetColPos(end));
        if (within)
        {
            event.Skip();
            return;
        }
        handFocusOn(backward);
        return;
    }
    if (key == 'C' && event.ControlDown())
    {
        const int row = GetGridCursorRow();
        const int col = GetGridCursorCol();
        if (GetNumberRows() > 0 && GetNumberCols() > 0 && row >= 0 && col >= 0)
            TextClipboard::Put(GetCellValue(row, col));
    }
    event.Skip();
}

SimpleGridEx::SimpleGridEx(wxWindow* parent, const wxSize& size, const wxString& name,
                           const std::vector<ColHeader::Item>& table, wxGridSelectionModes mode)
    : SimpleGrid(parent, size, name, static_cast<int>(table.size()), mode), m_colHeader(this)
{
    m_colHeader.init(table);
    autoSizeColumns();
    AutoSizeRows(true);
}
