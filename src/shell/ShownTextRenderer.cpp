#include "shell/ShownTextRenderer.h"

#include <algorithm>
#include <wx/dc.h>

#include "core/DisplayText.h"

namespace
{
// The most characters a cell `width` pixels wide can show in the grid.
size_t ShownLimit(wxGrid& grid, int width)
{
    return size_t(std::max(width, grid.GetGridWindow()->GetClientSize().x));
}
} // namespace

void ShownTextRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
                             bool isSelected)
{
    const wxString value = grid.GetCellValue(row, col);
    const wxString text = OneLineText(value, ShownLimit(grid, rect.width));
    if (text.length() == value.length() && text == value)
    {
        wxGridCellStringRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
        return;
    }
    wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
    SetTextColoursAndFont(grid, attr, dc, isSelected);
    int hAlign = wxALIGN_LEFT;
    int vAlign = wxALIGN_CENTRE;
    attr.GetAlignment(&hAlign, &vAlign);
    grid.DrawTextRectangle(dc, text, wxRect(rect).Deflate(1), hAlign, vAlign);
}

wxSize ShownTextRenderer::GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col)
{
    return DoGetBestSize(attr, dc, OneLineText(grid.GetCellValue(row, col), ShownLimit(grid, 0)));
}
