#include "GridGuiTestEnv.h"

#include <wx/dcmemory.h>
#include <wx/rawbmp.h>

#include "grid/FTGridCellRenderers.h"
#include "shell/Resources.h"

namespace
{
constexpr int CellW = 80;
constexpr int CellH = 20;

class CellRenderersTest : public GridGuiTestEnv
{
protected:
    void SetUp() override
    {
        GridGuiTestEnv::SetUp();
        m_grid->CreateGrid(6, 2);
    }

    // Draws one cell at (0, 0) of a bitmap as the grid would and returns its pixels.
    wxImage draw(wxGridCellRenderer& renderer, int row, const wxString& text, bool selected = false)
    {
        m_grid->SetCellValue(row, 0, text);
        wxBitmap bmp(CellW, CellH, 24);
        {
            wxMemoryDC dc(bmp);
            dc.SetBackground(*wxBLACK_BRUSH);
            dc.Clear();
            wxGridCellAttr* attr = m_grid->GetOrCreateCellAttr(row, 0);
            renderer.Draw(*m_grid, *attr, dc, wxRect(0, 0, CellW, CellH), row, 0, selected);
            attr->DecRef();
        }
        return bmp.ConvertToImage();
    }
    static wxColour at(const wxImage& img, int x, int y)
    {
        return wxColour(img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y));
    }
    // Pixels that differ between two drawings, as a bounding box (empty when none).
    static wxRect diffBox(const wxImage& a, const wxImage& b)
    {
        wxRect box;
        for (int y = 0; y < a.GetHeight(); ++y)
            for (int x = 0; x < a.GetWidth(); ++x)
                if (at(a, x, y) != at(b, x, y))
                    box = box.IsEmpty() ? wxRect(x, y, 1, 1) : box.Union(wxRect(x, y, 1, 1));
        return box;
    }
    // Stars drawn from x = 2, one per star width: a slot that differs from the background.
    static int countStars(const wxImage& img, int starWidth)
    {
        const wxColour bg = at(img, CellW - 1, CellH - 1);
        int stars = 0;
        for (int slot = 0; 2 + (slot + 1) * starWidth <= CellW; ++slot)
        {
            bool drawn = false;
            for (int x = 2 + slot * starWidth; x < 2 + (slot + 1) * starWidth && !drawn; ++x)
                for (int y = 0; y < CellH && !drawn; ++y)
                    drawn = at(img, x, y) != bg;
            stars += drawn;
        }
        return stars;
    }
};
} // namespace

// A text with more characters than the grid has pixels across (a name of thousands)
// is laid out only as far as it can show: the cell looks as the toolkit draws it.
// The toolkit's drawing, a selection in the selection colours as the grid's own is.
class ToolkitsRenderer : public wxGridCellStringRenderer
{
public:
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override
    {
        DrawSelectionAlways(grid, attr, isSelected, [&](wxGridCellAttr& shown) {
            wxGridCellStringRenderer::Draw(grid, shown, dc, rect, row, col, false);
        });
    }
};

TEST_F(CellRenderersTest, TextLongerThanTheGridIsWideLooksTheSame)
{
    FTGridCellRenderer ours;
    ToolkitsRenderer toolkits;
    const wxString name = wxS("Ann Lee - ") + wxString(wxS('x'), 20000) + wxS(".mp3");
    ASSERT_GT(name.length(), size_t(m_grid->GetGridWindow()->GetClientSize().x));
    // The next cell holds text: the toolkit's drawing stays in the cell, as a long
    // name's does.
    m_grid->SetCellValue(0, 1, wxS("next"));
    for (bool selected : {false, true})
    {
        const wxImage expected = draw(toolkits, 0, name, selected);
        const wxImage drawn = draw(ours, 0, name, selected);
        EXPECT_TRUE(diffBox(expected, drawn).IsEmpty()) << selected;
        EXPECT_FALSE(diffBox(drawn, draw(ours, 0, wxString(), selected)).IsEmpty()) << "no text drawn";
    }
}

TEST_F(CellRenderersTest, EveryThirdRowIsShaded)
{
    FTGridCellRenderer text;
    const wxColour stripe(240, 240, 240);
    EXPECT_EQ(stripe, at(draw(text, 2, wxString()), 40, 10));
    EXPECT_EQ(stripe, at(draw(text, 5, wxString()), 40, 10));
    const wxImage plain = draw(text, 1, wxString());
    EXPECT_NE(stripe, at(plain, 40, 10));
    EXPECT_EQ(at(plain, 40, 10), at(draw(text, 0, wxString()), 40, 10));

    // Selected cells keep the selection colours, striped or not.
    const wxColour selected = at(draw(text, 1, wxString(), true), 40, 10);
    EXPECT_NE(stripe, selected);
    EXPECT_EQ(selected, at(draw(text, 2, wxString(), true), 40, 10));
    // In the selection colours, whether or not the grid has the focus.
    EXPECT_EQ(m_grid->GetSelectionBackground(), selected);

    // The shared attribute's background is put back.
    wxGridCellAttr* attr = m_grid->GetOrCreateCellAttr(2, 0);
    EXPECT_FALSE(attr->HasBackgroundColour());
    attr->DecRef();

    // The icon and star renderers shade the same rows.
    FTGridCellArtRenderer art(FTGridCellArtRenderer::Pictures);
    FTGridCellRatingRenderer rating;
    EXPECT_EQ(stripe, at(draw(art, 2, wxString()), 40, 10));
    EXPECT_EQ(stripe, at(draw(rating, 2, wxString()), 40, 10));
    EXPECT_NE(stripe, at(draw(rating, 1, wxString()), 40, 10));
}

TEST_F(CellRenderersTest, IconInPictureAndLyricsCellsWithText)
{
    for (int kind : {FTGridCellArtRenderer::Pictures, FTGridCellArtRenderer::Lyrics})
    {
        SCOPED_TRACE(kind);
        FTGridCellArtRenderer art(kind);
        const wxImage empty = draw(art, 0, wxString());
        const wxImage blank = draw(art, 0, wxS("   "));
        EXPECT_TRUE(diffBox(empty, draw(art, 1, wxString())).IsEmpty()); // no icon, no text

        // The icon's own opaque pixels, placed one pixel in from the corner.
        const wxImage icon = LoadPngResource(kind == FTGridCellArtRenderer::Lyrics ? wxS("lyrics_16.png")
                                                                                    : wxS("cover_16.png"))
                                 .ConvertToImage();
        ASSERT_TRUE(icon.IsOk());
        wxRect opaque;
        for (int y = 0; y < icon.GetHeight(); ++y)
            for (int x = 0; x < icon.GetWidth(); ++x)
                if (!icon.HasAlpha() || icon.GetAlpha(x, y) > 0)
                    opaque = opaque.IsEmpty() ? wxRect(x, y, 1, 1) : opaque.Union(wxRect(x, y, 1, 1));
        const wxRect box = diffBox(empty, blank);
        ASSERT_FALSE(box.IsEmpty());
        EXPECT_EQ(opaque.GetTopLeft() + wxPoint(1, 1), box.GetTopLeft());
        EXPECT_LE(box.GetRight(), 16);
        EXPECT_LE(box.GetBottom(), 16);
        wxMemoryDC dc;
        wxGridCellAttr* attr = m_grid->GetOrCreateCellAttr(0, 0);
        EXPECT_EQ(wxSize(16, 16), art.GetBestSize(*m_grid, *attr, dc, 0, 0));
        attr->DecRef();
    }
    // The two kinds draw different icons.
    FTGridCellArtRenderer pictures(FTGridCellArtRenderer::Pictures), lyrics(FTGridCellArtRenderer::Lyrics);
    EXPECT_FALSE(diffBox(draw(pictures, 0, wxS("x")), draw(lyrics, 0, wxS("x"))).IsEmpty());
}

TEST_F(CellRenderersTest, RatingCellsShowStars)
{
    FTGridCellRatingRenderer rating;
    const int starWidth = LoadPngResource(wxS("rating_16.png")).GetWidth();
    ASSERT_GT(starWidth, 0);
    wxMemoryDC dc;
    wxGridCellAttr* attr = m_grid->GetOrCreateCellAttr(0, 0);
    EXPECT_EQ(wxSize(5 * starWidth + 2, 16), rating.GetBestSize(*m_grid, *attr, dc, 0, 0));
    attr->DecRef();
    struct Case
    {
        const char* text;
        int stars;
    };
    for (const Case& c : {Case{"255", 5}, Case{"128", 3}, Case{"20", 0}, Case{"21", 1}, Case{"abc", 0}, Case{"", 0},
                          Case{"300", 5}})
    {
        EXPECT_EQ(c.stars, FTGridCellRatingRenderer::StarsForText(wxString::FromAscii(c.text))) << c.text;
        const wxImage img = draw(rating, 0, wxString::FromAscii(c.text));
        EXPECT_EQ(c.stars, countStars(img, starWidth)) << c.text;
    }
}
