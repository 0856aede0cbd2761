/*
 * Draws and measures grid cells from a bounded start of their first line instead of the whole
 * value. ShownCellText uses the table's own ShownCellTexts path when the table offers one, and
 * otherwise shortens GetCellValue with OneLineText. ShownCellLimit caps the length in pixels, and
 * Draw hands back to the stock string renderer whenever nothing was cut.
 */
#include "shell/ShownTextRenderer.h"

#include <algorithm>
#include <wx/dc.h>

#include "core/DisplayText.h"

wxString ShownCellText(wxGrid& grid, int row, int col, size_t limit, bool* cut)
{
    if (auto* texts = dynamic_cast<ShownCellTexts*>(grid.GetTable()))
        return texts->shownValue(row, col, limit, cut);
    const wxString value = grid.GetCellValue(row, col);
    wxString text = OneLineText(value, limit);
    if (cut)
        *cut = text.length() != value.length() || text != value;
    return text;
}

size_t ShownCellLimit(wxGrid& grid, int width)
{
    // The larger of the cell width and the grid window width is used, so GetBestSize, which passes
    // 0, measures as much as the whole window could show.
    return size_t(std::max(width, grid.GetGridWindow()->GetClientSize().x));
}

void ShownTextRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
                             bool isSelected)
{
    bool cut = false;
    const wxString text = ShownCellText(grid, row, col, ShownCellLimit(grid, rect.width), &cut);
    if (!cut)
    {
        wxGridCellStringRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
        return;
    }
    // The base renderer paints only the background, so colours, font and alignment are applied by
    // hand before the shortened text is drawn.
    wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
    SetTextColoursAndFont(grid, attr, dc, isSelected);
    int hAlign = wxALIGN_LEFT;
    int vAlign = wxALIGN_CENTRE;
    attr.GetAlignment(&hAlign, &vAlign);
    grid.DrawTextRectangle(dc, text, wxRect(rect).Deflate(1), hAlign, vAlign);
}

wxSize ShownTextRenderer::GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col)
{
    return DoGetBestSize(attr, dc, ShownCellText(grid, row, col, ShownCellLimit(grid, 0)));
}
