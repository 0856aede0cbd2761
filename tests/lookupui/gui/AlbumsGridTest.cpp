/*
 * GUI tests of the albums grid, which shows the matches of a query in five columns. Through its
 * diskIdChanged signal it reports the row, disc id and genre each time the cursor reaches a
 * different row. The fixture records every report as text. setResponse refills the grid and moves
 * the cursor to row 0 without a report. A query with no match leaves one row holding the disc id
 * passed in and a no-match note, and that row never reports. Further tests check muting and how
 * Tab leaves the grid.
 */
#include "FakeResponses.h"
#include "LookupGridsFixture.h"

namespace
{
class AlbumsGridTest : public LookupGridsFixture
{
protected:
    void SetUp() override
    {
        LookupGridsFixture::SetUp();
        // Each report becomes "row discId genre", for example "1 b0000002 jazz".
        m_conn = m_albums->diskIdChanged.connect([this](int row, const wxString& discId, const wxString& genre) {
            m_reports.push_back(wxString::Format(wxS("%d %s %s"), row, discId, genre));
        });
    }

    // Three matches, each given as disc id, artist, album, genre and year; only the second has a
    // year.
    static FakeQuery Three()
    {
        return FakeQuery({{wxS("a0000001"), wxS("Artist A"), wxS("Album A"), wxS("rock"), wxS("")},
                          {wxS("b0000002"), wxS("Artist B"), wxS("Album B"), wxS("jazz"), wxS("1999")},
                          {wxS("c0000003"), wxS("Artist C"), wxS("Album C"), wxS("misc"), wxS("")}});
    }

    boost::signals2::scoped_connection m_conn;
    std::vector<wxString> m_reports;
};
} // namespace

TEST_F(AlbumsGridTest, ThreeMatchesFillFiveColumns)
{
    const wxString labels[] = {wxS("DiskID"), wxS("Artist"), wxS("Album"), wxS("Genre"), wxS("Year")};
    ASSERT_EQ(5, m_albums->GetNumberCols());
    for (int col = 0; col < 5; ++col)
        EXPECT_EQ(labels[col], m_albums->GetColLabelValue(col));

    m_albums->setResponse(Three(), wxS("ignored1"));
    ASSERT_EQ(3, m_albums->GetNumberRows());
    const wxString row1[] = {wxS("b0000002"), wxS("Artist B"), wxS("Album B"), wxS("jazz"), wxS("1999")};
    for (int col = 0; col < 5; ++col)
        EXPECT_EQ(row1[col], m_albums->GetCellValue(1, col));
    EXPECT_EQ(wxS("c0000003"), m_albums->discIdAt(2));
    EXPECT_EQ(wxS("misc"), m_albums->genreAt(2));
    // The fill puts both the cursor and lastRow on row 0 without a report.
    EXPECT_EQ(0, m_albums->GetGridCursorRow());
    EXPECT_EQ(0, m_albums->lastRow());
    EXPECT_TRUE(m_reports.empty());
}

TEST_F(AlbumsGridTest, WithoutAMatchOneRowSaysSoAndNeverReports)
{
    // An empty query: the disc id passed in is shown in the single row.
    m_albums->setResponse(FakeQuery(), wxS("5d0b3a07"));
    ASSERT_EQ(1, m_albums->GetNumberRows());
    EXPECT_EQ(wxS("5d0b3a07"), m_albums->GetCellValue(0, 0));
    EXPECT_EQ(wxS("No match found"), m_albums->GetCellValue(0, 2));
    for (int col : {1, 3, 4})
        EXPECT_TRUE(m_albums->GetCellValue(0, col).empty());
    EXPECT_EQ(0, m_albums->lastRow());

    focus(m_albums);
    clickAt(cellPoint(m_albums, 0, 2));
    // Waits for the click to reach the grid before keys are sent.
    EXPECT_EQ_SOON(2, m_albums->GetGridCursorCol());
    key(WXK_DOWN);
    key(WXK_UP);
    // Moving around the single no-match row gives no report.
    EXPECT_TRUE(m_reports.empty());
}

TEST_F(AlbumsGridTest, EachNewlyReachedRowIsReportedOnce)
{
    // A refill from any row puts the cursor on row 0 and reports nothing.
    m_albums->setResponse(Three(), wxString());
    focus(m_albums);
    key(WXK_DOWN);
    key(WXK_DOWN);
    EXPECT_EQ_SOON(2, m_albums->GetGridCursorRow());
    // Reports from the earlier moves are dropped, so only the refill's effect is checked.
    m_reports.clear();
    m_albums->setResponse(Three(), wxString());
    EXPECT_EQ(0, m_albums->GetGridCursorRow());
    EXPECT_EQ(0, m_albums->lastRow());
    EXPECT_TRUE(m_reports.empty());

    focus(m_albums);
    key(WXK_DOWN);                           // row 1
    key(WXK_DOWN);                           // row 2
    key(WXK_UP);                             // back to row 1: reported again
    clickAt(cellPoint(m_albums, 1, 1));      // the same row: nothing
    clickAt(cellPoint(m_albums, 1, 3));      // another cell of it: nothing
    EXPECT_EQ_SOON(3, m_albums->GetGridCursorCol());
    EXPECT_EQ((std::vector<wxString>{wxS("1 b0000002 jazz"), wxS("2 c0000003 misc"), wxS("1 b0000002 jazz")}),
              m_reports);

    m_reports.clear();
    // While muted, the cursor still follows keys and clicks, but no row is reported.
    m_albums->setMuted(true);
    key(WXK_DOWN);
    EXPECT_EQ_SOON(2, m_albums->GetGridCursorRow());
    clickAt(cellPoint(m_albums, 0, 0));
    EXPECT_EQ_SOON(0, m_albums->GetGridCursorRow());   // the grid still moves
    EXPECT_TRUE(m_reports.empty());
}

TEST_F(AlbumsGridTest, TabLeavesAnEmptyGridAndTheLastColumn)
{
    // An empty grid gives up the focus on Tab, and on Shift+Tab it passes the focus to the control
    // before it.
    focus(m_albums);
    key(WXK_TAB);
    EXPECT_FALSE_SOON(hasFocus(m_albums));
    focus(m_albums);
    key(WXK_TAB, wxMOD_SHIFT);
    EXPECT_TRUE_SOON(m_before->HasFocus());

    m_albums->setResponse(Three(), wxString());
    focus(m_albums);
    key(WXK_TAB);
    // With rows, Tab moves along the row from column 0 to column 1 and keeps the focus.
    EXPECT_EQ_SOON(1, m_albums->GetGridCursorCol());
    EXPECT_TRUE(hasFocus(m_albums));
    // From the last column, Tab leaves for the found grid.
    m_albums->SetGridCursor(0, 4);
    key(WXK_TAB);
    EXPECT_TRUE_SOON(hasFocus(m_found));
}
