#pragma once

#include <cstddef>
#include <wx/grid.h>

// A grid table that hands out the start of a cell's text without copying the whole
// value: OneLineText (limit) of GetValue, read from no more of the value than it
// shows. `cut` tells whether it is less than the whole GetValue.
class ShownCellTexts
{
public:
    virtual ~ShownCellTexts() = default;
    virtual wxString shownValue(int row, int col, size_t limit, bool* cut) = 0;
};

// What a one-line cell shows of (row, col), at most `limit` characters: through the
// grid's table where it is ShownCellTexts, else from GetCellValue.
wxString ShownCellText(wxGrid& grid, int row, int col, size_t limit, bool* cut = nullptr);

// The most characters a cell `width` pixels wide can show in the grid (no character
// is narrower than a pixel).
size_t ShownCellLimit(wxGrid& grid, int width);

// A text cell that lays out no more of its value than it can show: the value's first
// line (OneLineText), and of a long line only as many characters as the grid is wide
// in pixels. Drawing and measuring a cell of a megabyte cost what a cell of one line
// costs, and over a ShownCellTexts table the whole value is not even copied; a value
// that fits is drawn as the toolkit draws it.
// The toolkit draws a selection in the grid's selection colours only while the grid
// has the focus (a grey of the theme with the selection's text colour otherwise, as
// under a dialog): `draw` gets the attribute to draw the cell with as unselected,
// a selected cell's in the selection colours.
template <typename DrawFn>
void DrawSelectionAlways(wxGrid& grid, wxGridCellAttr& attr, bool isSelected, DrawFn draw)
{
    if (!isSelected)
    {
        draw(attr);
        return;
    }
    wxGridCellAttr* selected = attr.Clone();
    selected->SetBackgroundColour(grid.GetSelectionBackground());
    selected->SetTextColour(grid.GetSelectionForeground());
    draw(*selected);
    selected->DecRef();
}

class ShownTextRenderer : public wxGridCellStringRenderer
{
public:
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override;
    wxGridCellRenderer* Clone() const override { return new ShownTextRenderer; }
};
