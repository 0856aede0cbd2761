#include "FakeResponses.h"
#include "LookupGridsFixture.h"

namespace
{
using FoundGridTest = LookupGridsFixture;

Cover Picture(const wxString& description)
{
    Cover c = Cover::fromBytes(ReadAll(FixturePath(wxS("cover.png"))), wxS("image/png"));
    c.setDescription(description);
    return c;
}
} // namespace

TEST_F(FoundGridTest, ATrackPerRowWithTheAlbumsFieldsAndHiddenColumns)
{
    ASSERT_EQ(11, m_found->GetNumberCols());
    EXPECT_EQ(wxS("Title"), m_found->GetColLabelValue(0));
    EXPECT_EQ(wxS("Unique id"), m_found->GetColLabelValue(10));

    FakeRead r = FakeRead::Album(3);
    r.tracks[0].artist = wxS("Guest");
    r.tracks[1].number = 10;
    r.tracks[2].uniqueId = wxS("0f6a0d8f-5b4e-4c38-9d2d-0a3c8e4b9f11");
    r.covers = {Picture(wxS("front")), Picture(wxS("back"))};
    m_found->setResponse(r);

    ASSERT_EQ(3, m_found->GetNumberRows());
    const wxString row0[] = {wxS("Track 1"), wxS("1"), wxS("03:05"), wxS("Guest"), wxS("Record"), wxS("2001"),
                             wxS("Rock"), wxS("http://audio.example/record"), wxS("http://shop.example/record"),
                             wxS("Label"), wxS("")};
    for (int col = 0; col < 11; ++col)
        EXPECT_EQ(row0[col], m_found->GetCellValue(0, col)) << col;
    EXPECT_EQ(wxS("10"), m_found->GetCellValue(1, 1));
    // No track artist: the album's.
    EXPECT_EQ(wxS("Band"), m_found->GetCellValue(1, 3));
    EXPECT_EQ(wxS("0f6a0d8f-5b4e-4c38-9d2d-0a3c8e4b9f11"), m_found->GetCellValue(2, 10));
    for (int col = 0; col < 11; ++col)
        EXPECT_EQ(col >= 7, m_found->GetColSize(col) == 0) << col;
    ASSERT_EQ(2u, m_found->covers().size());
    EXPECT_EQ(wxS("front"), m_found->covers()[0].description());
    EXPECT_EQ(wxS("back"), m_found->covers()[1].description());

    // A response without tracks empties the grid and the covers.
    m_found->setResponse(FakeRead());
    EXPECT_EQ(0, m_found->GetNumberRows());
    EXPECT_TRUE(m_found->covers().empty());
}

TEST_F(FoundGridTest, TabLeavesAfterTheLastShownColumnAndShiftTabBeforeTheFirst)
{
    m_found->setResponse(FakeRead::Album(2));
    focus(m_found);
    m_found->SetGridCursor(0, 5);
    key(WXK_TAB);
    EXPECT_EQ_SOON(6, m_found->GetGridCursorCol());
    EXPECT_TRUE(hasFocus(m_found));
    key(WXK_TAB);   // column 6 is the last shown one
    EXPECT_TRUE_SOON(hasFocus(m_present));

    focus(m_found);
    m_found->SetGridCursor(1, 1);
    key(WXK_TAB, wxMOD_SHIFT);
    EXPECT_EQ_SOON(0, m_found->GetGridCursorCol());
    EXPECT_TRUE(hasFocus(m_found));
    key(WXK_TAB, wxMOD_SHIFT);
    EXPECT_TRUE_SOON(hasFocus(m_albums));
}

TEST_F(FoundGridTest, CtrlCCopiesTheCursorCell)
{
    TextClipboard::Install(&m_clipboard);
    focus(m_found);
    key('C', wxMOD_CONTROL);   // no rows: nothing
    EXPECT_TRUE(m_clipboard.text.empty());
    m_found->setResponse(FakeRead::Album(2));
    focus(m_found);
    m_found->SetGridCursor(1, 0);
    key('C', wxMOD_CONTROL);
    EXPECT_EQ_SOON(wxS("Track 2"), m_clipboard.text);
}
