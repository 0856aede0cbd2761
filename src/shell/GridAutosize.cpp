#include "shell/GridAutosize.h"

#include <algorithm>
#include <unordered_map>
#include <wx/dcclient.h>
#include <wx/grid.h>
#include <wx/hashmap.h>

#include "shell/ShownTextRenderer.h"

namespace
{
constexpr int kSpreadRows = 1000;
constexpr int kMargin = 10; // what the toolkit's autosize adds as well

// The toolkit keeps the merged cell attribute (cell, row, column and default)
// protected; a derived class may name it.
struct CellAttrAccess : wxGrid
{
    using wxGrid::GetCellAttrPtr;
};
wxGridCellAttrPtr (wxGrid::*const CellAttr)(int, int) const = &CellAttrAccess::GetCellAttrPtr;
} // namespace

void AutoSizeColumnSampled(wxGrid& grid, int col)
{
    if (col < 0 || col >= grid.GetNumberCols())
        return;
    wxClientDC dc(grid.GetGridWindow());

    dc.SetFont(grid.GetLabelFont());
    const int labelWidth = dc.GetTextExtent(grid.GetColLabelValue(col)).x + 2 * kMargin;
    int width = labelWidth;

    const int rows = grid.GetNumberRows();
    // A text is measured once while the attribute and the renderer stay the same
    // (held here, so that no other can take their addresses): a column holds the
    // same artist, album or year many times, and each measure asks the font layout.
    wxGridCellAttrPtr measuredAttr;
    wxGridCellRendererPtr measuredRenderer;
    std::unordered_map<wxString, int, wxStringHash, wxStringEqual> measured;
    const auto measure = [&](int row) {
        // The cell's merged attribute, not a new one per cell: cell attributes
        // stay with the grid, and every row insertion or removal walks them all.
        wxGridCellAttrPtr attr = (grid.*CellAttr)(row, col);
        wxGridCellRendererPtr renderer = attr->GetRendererPtr(&grid, row, col);
        if (!renderer)
            return;
        if (attr.get() != measuredAttr.get() || renderer.get() != measuredRenderer.get())
        {
            measured.clear();
            measuredAttr = attr;
            measuredRenderer = renderer;
        }
        // A renderer that lays out only what it shows is measured by that alone, and
        // a value of a megabyte is not copied to be looked up.
        const bool shownOnly = dynamic_cast<ShownTextRenderer*>(renderer.get()) != nullptr;
        const auto known = measured.emplace(
            shownOnly ? ShownCellText(grid, row, col, ShownCellLimit(grid, 0)) : grid.GetCellValue(row, col), 0);
        if (known.second)
            known.first->second = renderer->GetBestWidth(grid, *attr, dc, row, col, 0);
        width = std::max(width, known.first->second + kMargin);
    };

    // The rows in view.
    int x = 0;
    int top = 0;
    grid.CalcUnscrolledPosition(0, 0, &x, &top);
    const int height = grid.GetGridWindow()->GetClientSize().y;
    int first = grid.YToRow(top, true);
    int last = grid.YToRow(top + height, true);
    first = std::max(first, 0);
    last = std::min(last, rows - 1);
    for (int row = first; row <= last; ++row)
        measure(row);

    // Rows spread over the whole table.
    const int step = std::max(1, rows / kSpreadRows);
    for (int row = 0; row < rows; row += step)
        if (row < first || row > last)
            measure(row);

    grid.SetColSize(col, CappedAutoWidth(width, labelWidth, grid.GetGridWindow()->GetClientSize().x));
}

int CappedAutoWidth(int contentWidth, int labelWidth, int visibleWidth)
{
    if (visibleWidth <= 0)
        return contentWidth;
    const int cap = std::max(visibleWidth * 2 / 5, labelWidth);
    return std::min(contentWidth, cap);
}
