#pragma once

#include <wx/bitmap.h>
#include <wx/grid.h>

#include "shell/ShownTextRenderer.h"

// Text of every column, with every third row (2, 5, 8, ... from 0) on the stripe
// colour, a shade of the theme's list background (ThemeColours.h). A cell lays out
// only what it shows (ShownTextRenderer).
class FTGridCellRenderer : public ShownTextRenderer
{
public:
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxGridCellRenderer* Clone() const override { return new FTGridCellRenderer; }

    static bool IsStriped(int row) { return (row + 1) % 3 == 0; }
};

// The picture or lyrics column: an icon in each cell whose text is not empty, the
// text itself not drawn.
class FTGridCellArtRenderer : public FTGridCellRenderer
{
public:
    enum Kind
    {
        Pictures = 0,
        Lyrics = 1
    };
    explicit FTGridCellArtRenderer(int kind);

    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override;
    wxGridCellRenderer* Clone() const override { return new FTGridCellArtRenderer(m_kind); }
    virtual void DrawContent(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
                             bool isSelected);

    int kind() const { return m_kind; }

private:
    int m_kind;
    wxBitmap m_imgIcon;
    wxBitmap m_lyrIcon;
};

// The rating column: the rating's stars from the left edge of the cell.
class FTGridCellRatingRenderer : public wxGridCellRenderer
{
public:
    FTGridCellRatingRenderer();

    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override;
    wxGridCellRenderer* Clone() const override { return new FTGridCellRatingRenderer; }
    virtual void DrawContent(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
                             bool isSelected);

    // The stars shown for a cell's text.
    static int StarsForText(const wxString& text);

private:
    wxBitmap m_rating;
};
