#pragma once

#include <wx/grid.h>

// A text cell that lays out no more of its value than it can show: the value's first
// line (OneLineText), and of a long line only as many characters as the grid is wide
// in pixels (no character is narrower than a pixel). Drawing and measuring a cell of
// a megabyte cost what a cell of one line costs; a value that fits is drawn as the
// toolkit draws it.
class ShownTextRenderer : public wxGridCellStringRenderer
{
public:
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override;
    wxGridCellRenderer* Clone() const override { return new ShownTextRenderer; }
};
