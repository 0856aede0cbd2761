#include <ctime>
#include <functional>
#include <wx/dcclient.h>

#include "FakeResponses.h"
#include "LookupGridsFixture.h"
#include "PaintCount.h"
#include "TestSupport.h"
#include "core/FilesChanger.h"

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
    // No number from the service: the cell stays empty.
    r.tracks[1].number = 0;
    m_found->setResponse(r);
    EXPECT_EQ(wxS(""), m_found->GetCellValue(1, 1));
    r.tracks[1].number = 10;
    m_found->setResponse(r);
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

// Each grid's row labels are as wide as its largest row number needs, and shrink
// again when the rows go.
TEST_F(FoundGridTest, RowLabelsFitTheLargestRowNumberInEveryGrid)
{
    FakeQuery matches;
    for (int i = 0; i < 1000; ++i)
        matches.matches.push_back({wxString::Format(wxS("%08x"), i), wxS("Band"), wxS("Album"), wxS("rock"), wxS("")});
    m_albums->setResponse(matches, wxS("ignored1"));
    m_found->setResponse(FakeRead::Album(1000));
    // A hundred files, the most a lookup takes.
    const std::string bytes = ReadAll(FixturePath(wxS("cbr128.mp3")));
    std::vector<std::pair<wxString, std::string>> files;
    std::vector<int> fnums;
    for (int i = 0; i < 100; ++i)
    {
        files.emplace_back(wxString::Format(wxS("%03d.mp3"), i), bytes);
        fnums.push_back(i);
    }
    fill(files);
    present(fnums);

    const struct
    {
        const char* name;
        wxGrid* grid;
        const wxChar* last;
    } grids[] = {{"albums", m_albums, wxS("1000")}, {"found", m_found, wxS("1000")}, {"present", m_present, wxS("100")}};
    for (const auto& g : grids)
    {
        SCOPED_TRACE(g.name);
        const int last = g.grid->GetNumberRows() - 1;
        ASSERT_EQ(g.last, g.grid->GetRowLabelValue(last));
        wxClientDC dc(g.grid->GetGridRowLabelWindow());
        dc.SetFont(g.grid->GetLabelFont());
        // The label is drawn within a margin on either side.
        EXPECT_GE(g.grid->GetRowLabelSize(), dc.GetTextExtent(g.last).x + 6);
        g.grid->MakeCellVisible(last, 0);
    }
    settle();
    SaveScreenshot(m_frame, wxS("lookup-grids-row-labels"));

    const int narrow = m_found->GetRowLabelSize();
    m_found->setResponse(FakeRead::Album(3));
    EXPECT_LT(m_found->GetRowLabelSize(), narrow);
    m_albums->clearRows();
    EXPECT_LT(m_albums->GetRowLabelSize(), narrow);
}

namespace
{
// The columns of a shown row label that hold the ink of its text (pixels far darker
// than the label's background), as [first, last]; [-1, -1] without any.
std::pair<int, int> LabelInk(wxGrid* grid, int row)
{
    const wxImage image = CaptureWindow(grid->GetGridRowLabelWindow());
    std::pair<int, int> ink(-1, -1);
    if (!image.IsOk())
        return ink;
    const wxRect cell = grid->CellToRect(row, 0);
    int x = 0, top = 0;
    grid->CalcScrolledPosition(0, cell.y, &x, &top);
    for (int px = 0; px < image.GetWidth(); ++px)
        for (int y = std::max(0, top + 2); y < std::min(image.GetHeight(), top + cell.height - 2); ++y)
            if (image.GetRed(px, y) + image.GetGreen(px, y) + image.GetBlue(px, y) < 3 * 90)
            {
                if (ink.first < 0)
                    ink.first = px;
                ink.second = px;
            }
    return ink;
}
} // namespace

// With a thousand and ten thousand rows, the last rows' numbers are shown whole in
// every grid (the present grid: a thousand files): the ink of each shown label is as
// wide as its text and clear of the label's edges.
TEST_F(FoundGridTest, RowNumbersOfTenThousandRowsAreShownWhole)
{
    const std::string bytes = ReadAll(FixturePath(wxS("id3v1.mp3")));
    std::vector<std::pair<wxString, std::string>> files;
    std::vector<int> fnums;
    for (int i = 0; i < 1000; ++i)
    {
        files.emplace_back(wxString::Format(wxS("%04d.mp3"), i), bytes);
        fnums.push_back(i);
    }
    fill(files);
    present(fnums);

    for (int rows : {1000, 10000})
    {
        FakeQuery matches;
        for (int i = 0; i < rows; ++i)
            matches.matches.push_back({wxString::Format(wxS("%08x"), i), wxS("Band"), wxS("Album"), wxS("rock"), wxS("")});
        m_albums->setResponse(matches, wxS("ignored1"));
        m_found->setResponse(FakeRead::Album(rows));
        const struct
        {
            const char* name;
            wxGrid* grid;
        } grids[] = {{"albums", m_albums}, {"found", m_found}, {"present", m_present}};
        for (const auto& g : grids)
        {
            const int count = g.grid->GetNumberRows();
            SCOPED_TRACE(std::string(g.name) + " with " + std::to_string(count) + " rows");
            g.grid->MakeCellVisible(count - 1, 0);
            settle();
            wxClientDC dc(g.grid->GetGridRowLabelWindow());
            dc.SetFont(g.grid->GetLabelFont());
            int checked = 0;
            for (int row = count - 9; row < count; ++row)
            {
                if (!g.grid->IsVisible(row, 0))
                    continue;
                ++checked;
                const wxString label = g.grid->GetRowLabelValue(row);
                const std::pair<int, int> ink = LabelInk(g.grid, row);
                EXPECT_GT(ink.first, 1) << label;
                EXPECT_LT(ink.second, g.grid->GetRowLabelSize() - 2) << label;
                EXPECT_GE(ink.second - ink.first + 1, dc.GetTextExtent(label).x - 3) << label;
            }
            EXPECT_GE(checked, 3);
        }
        SaveScreenshot(m_frame, wxString::Format(wxS("lookup-grids-%d-rows"), rows));
    }
}

// A text of a million characters (a crafted reply, a pasted title) in view: filling
// each grid, painting it again and a click on the other row cost what a short text
// costs (some milliseconds; laying the whole text out took about a second each). The
// bound is on the thread's CPU time and generous, so a loaded machine passes it.
TEST_F(FoundGridTest, AMillionCharactersInViewCostWhatAShortTextCosts)
{
    const wxString longText = wxS("Start ") + wxString(wxS('x'), 1000000);
    FakeRead read = FakeRead::Album(2);
    read.tracks[0].title = longText;
    FakeQuery query({{wxS("00000001"), longText, wxS("Album"), wxS("rock"), wxS("2001")},
                     {wxS("00000002"), wxS("Band"), wxS("Other"), wxS("rock"), wxS("2002")}});
    fillCopies(2);
    m_changer->setValid(CommonTag, longText, 0, MP3FieldCode::Title, FilesChanger::Expand::None);

    const struct
    {
        const char* name;
        wxGrid* grid;
        std::function<void()> fill;
    } grids[] = {
        {"found", m_found, [&] { m_found->setResponse(read); }},
        {"albums", m_albums, [&] { m_albums->setResponse(query, wxS("00000000")); }},
        {"present", m_present, [&] { present({0, 1}); }},
    };
    constexpr double kBound = 0.25;
    for (const auto& g : grids)
    {
        SCOPED_TRACE(g.name);
        double cpu = ThreadCpuSeconds();
        g.fill();
        EXPECT_LT(ThreadCpuSeconds() - cpu, kBound) << "fill";
        for (int row : {0, 1, 0})
        {
            PaintCount counted(g.grid->GetGridWindow());
            cpu = ThreadCpuSeconds();
            g.grid->SelectRow(row);
            g.grid->Refresh();
            g.grid->Update();
            EXPECT_LT(ThreadCpuSeconds() - cpu, kBound) << "row " << row << " selected and painted";
            EXPECT_GT(counted.paints, 0) << "not painted";
        }
    }
    SaveScreenshot(m_frame, wxS("lookup-grids-long-texts"));
}
