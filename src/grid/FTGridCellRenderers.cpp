/*
 * Draws the grid's cells: plain text, an icon for the picture and lyrics columns, and a row of
 * stars for the rating. Each Draw wraps its content in DrawStriped, which puts the stripe colour
 * on the shared attribute for striped rows and sets the old background back afterwards. Inside
 * that, DrawSelectionAlways calls the inner draw with the attribute to use, and the inner draw
 * always passes false for isSelected. The icon and star renderers let the base renderer paint the
 * cell first, then draw their bitmaps clipped to the cell.
 */
#include "grid/FTGridCellRenderers.h"

#include <wx/dc.h>

#include "shell/RatingCtrl.h"
#include "shell/Resources.h"
#include "shell/ThemeColours.h"

namespace
{
// Draws a cell, on the stripe colour in striped rows. The attribute may be shared by
// many cells, so its own background is put back afterwards.
template <typename DrawFn>
void DrawStriped(wxGridCellAttr& attr, int row, DrawFn draw)
{
    // Rows 0 and 1 of each group of three are drawn as they are; row 2 has (2 + 1) % 3 == 0 and
    // gets the stripe.
    if (!FTGridCellRenderer::IsStriped(row))
    {
        draw();
        return;
    }
    // When the attribute had no background of its own, old is wxNullColour, and that is what gets
    // set back.
    const bool had = attr.HasBackgroundColour();
    const wxColour old = had ? attr.GetBackgroundColour() : wxNullColour;
    attr.SetBackgroundColour(StripeColour());
    draw();
    attr.SetBackgroundColour(old);
}
} // namespace

void FTGridCellRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
                              bool isSelected)
{
    DrawStriped(attr, row, [&] {
        DrawSelectionAlways(grid, attr, isSelected, [&](wxGridCellAttr& shown) {
            // isSelected is always false here; the selected look comes from the attribute that
            // DrawSelectionAlways hands to the lambda.
            ShownTextRenderer::Draw(grid, shown, dc, rect, row, col, false);
        });
    });
}

FTGridCellArtRenderer::FTGridCellArtRenderer(int kind)
    : m_kind(kind), m_imgIcon(LoadPngResource(wxS("cover_16.png"))), m_lyrIcon(LoadPngResource(wxS("lyrics_16.png")))
{
    wxASSERT_MSG(m_imgIcon.IsOk(), wxS("m_imgIcon.IsOk()"));
    wxASSERT_MSG(m_lyrIcon.IsOk(), wxS("m_lyrIcon.IsOk()"));
}

void FTGridCellArtRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
                                 bool isSelected)
{
    DrawStriped(attr, row, [&] { DrawContent(grid, attr, dc, rect, row, col, isSelected); });
}

void FTGridCellArtRenderer::DrawContent(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row,
                                        int col, bool isSelected)
{
    DrawSelectionAlways(grid, attr, isSelected, [&](wxGridCellAttr& shown) {
        // The base wxGridCellRenderer::Draw paints only the background, so the cell's text is
        // never drawn in this column.
        wxGridCellRenderer::Draw(grid, shown, dc, rect, row, col, false);
    });
    // Any kind other than Lyrics shows the picture icon.
    const wxBitmap& icon = m_kind == Lyrics ? m_lyrIcon : m_imgIcon;
    // The first character tells whether there is text: a value of lyrics is not copied.
    if (ShownCellText(grid, row, col, 1).empty() || !icon.IsOk())
        return;
    wxDCClipper clip(dc, rect); // puts back the clipping the grid had
    // The icon sits 1 pixel in from the top-left corner; the clipper cuts it off in a cell smaller
    // than the icon.
    dc.DrawBitmap(icon, rect.x + 1, rect.y + 1, false);
}

wxSize FTGridCellArtRenderer::GetBestSize(wxGrid&, wxGridCellAttr&, wxDC&, int, int)
{
    // The picture icon's size serves both kinds; 0 by 0 if it failed to load.
    return m_imgIcon.IsOk() ? m_imgIcon.GetSize() : wxSize(0, 0);
}

FTGridCellRatingRenderer::FTGridCellRatingRenderer() : m_rating(LoadPngResource(wxS("rating_16.png")))
{
    wxASSERT_MSG(m_rating.IsOk(), wxS("m_rating.IsOk()"));
}

int FTGridCellRatingRenderer::StarsForText(const wxString& text)
{
    return RatingCtrl::StarsForValue(RatingCtrl::ParseValue(text));
}

void FTGridCellRatingRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row,
                                    int col, bool isSelected)
{
    DrawStriped(attr, row, [&] { DrawContent(grid, attr, dc, rect, row, col, isSelected); });
}

void FTGridCellRatingRenderer::DrawContent(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row,
                                           int col, bool isSelected)
{
    DrawSelectionAlways(grid, attr, isSelected, [&](wxGridCellAttr& shown) {
        wxGridCellRenderer::Draw(grid, shown, dc, rect, row, col, false);
    });
    if (!m_rating.IsOk())
        return;
    // Unlike the icon column, this reads the whole cell value and parses it through RatingCtrl.
    const int stars = StarsForText(grid.GetCellValue(row, col));
    wxDCClipper clip(dc, rect); // puts back the clipping the grid had
    // Stars start 2 pixels in and sit side by side; with an image 16 pixels wide, the third star
    // starts at rect.x + 34.
    for (int i = 0, x = rect.x + 2; i < stars; ++i, x += m_rating.GetWidth())
        dc.DrawBitmap(m_rating, x, rect.y, false);
}

wxSize FTGridCellRatingRenderer::GetBestSize(wxGrid&, wxGridCellAttr&, wxDC&, int, int)
{
    if (!m_rating.IsOk())
        return wxSize(2, 0);
    // Room for five stars plus the 2-pixel left margin: 82 pixels with an image 16 pixels wide.
    return wxSize(5 * m_rating.GetWidth() + 2, m_rating.GetHeight());
}
