#include "GridFixture.h"

#include <wx/dcmemory.h>

#include "grid/FTGridCellRenderers.h"
#include "shell/GridAutosize.h"
#include "shell/ShownTextRenderer.h"

namespace
{
constexpr size_t kLong = size_t(1) << 20;

// The files table, counting the characters of every cell text it hands out whole.
class CountingTable : public FTGridTable
{
public:
    using FTGridTable::FTGridTable;

    wxString GetValue(int row, int col) override
    {
        const wxString value = FTGridTable::GetValue(row, col);
        handed += value.length();
        return value;
    }

    size_t handed = 0;
};

// a: a title of 1 Mi characters on one line; b: a comment of 1 Mi characters in
// lines; c: short texts.
class LongValueCellsTest : public GridFixture
{
protected:
    static constexpr int kTitle = 1;
    static constexpr int kComment = 7;

    void SetUp() override
    {
        std::string lines;
        while (lines.size() < kLong)
            lines += "A line of a long comment\n";
        lines.resize(kLong);
        const std::string comment =
            mp3maker::Frame("COMM", std::string(1, '\0') + "eng" + std::string(1, '\0') + lines);
        const std::string audio = mp3maker::MpegFrames(2);
        fill({{wxS("a.mp3"), mp3maker::Id3v23({{"TIT2", std::string(kLong, 'x')}}) + audio},
              {wxS("b.mp3"), mp3maker::Id3v23({{"TIT2", "Short"}}, 0, comment) + audio},
              {wxS("c.mp3"), mp3maker::Id3v23({{"TIT2", "Plain"}, {"COMM", "eng"}}) + audio}});
        if (HasFatalFailure())
            return;
        m_counting = std::make_unique<CountingTable>(m_columns.get(), m_rows.get(), *m_changer);
        m_grid->SetTable(m_counting.get(), false, wxGrid::wxGridSelectCells);
        settle();
        m_counting->handed = 0;
    }

    // The toolkit's renderer would lay out the whole megabyte in the first paint.
    void beforeShow() override { m_grid->SetDefaultRenderer(new FTGridCellRenderer); }

    std::unique_ptr<CountingTable> m_counting;
};
} // namespace

// Drawing, measuring, autosizing and painting cells of a megabyte take no more of
// their values than a screenful: the characters handed out stay far below one
// value's, while the cells show and size as before.
TEST_F(LongValueCellsTest, CellsTakeOnlyWhatTheyShow)
{
    ASSERT_EQ(m_changer->file(0)->getField(MP3FieldCode::Title).length(), kLong);
    ASSERT_EQ(m_changer->file(1)->getField(MP3FieldCode::Comment).length(), kLong);
    const size_t bound = 50000; // characters over everything below
    FTGridCellRenderer renderer;
    wxBitmap bmp(200, 20, 24);
    for (const auto& [row, col] : {std::pair{0, kTitle}, std::pair{1, kComment}, std::pair{2, kTitle}})
    {
        wxGridCellAttrPtr attr = m_grid->GetOrCreateCellAttrPtr(row, col);
        {
            wxMemoryDC dc(bmp);
            renderer.Draw(*m_grid, *attr, dc, wxRect(0, 0, 200, 20), row, col, false);
            const wxSize best = renderer.GetBestSize(*m_grid, *attr, dc, row, col);
            EXPECT_GT(best.x, 0);
        }
    }
    EXPECT_LT(m_counting->handed, bound) << "drawing and measuring";

    AutoSizeColumnSampled(*m_grid, kTitle);
    AutoSizeColumnSampled(*m_grid, kComment);
    EXPECT_LT(m_counting->handed, bound) << "autosizing";
    // The long texts still size their columns: as wide as autosizing lets a column be.
    const int visible = m_grid->GetGridWindow()->GetClientSize().x;
    EXPECT_EQ(m_grid->GetColSize(kTitle), CappedAutoWidth(visible, 0, visible));
    EXPECT_EQ(m_grid->GetColSize(kComment), CappedAutoWidth(visible, 0, visible));

    m_grid->ForceRefresh();
    m_grid->Update();
    settle();
    EXPECT_LT(m_counting->handed, bound) << "painting";

    // The shown texts: the start of the value as the cell shows it.
    bool cut = false;
    const wxString comment = ShownCellText(*m_grid, 1, kComment, 100, &cut);
    EXPECT_EQ(comment.length(), 100u);
    EXPECT_TRUE(comment.StartsWith(wxS("A line of a long comment A line of")));
    EXPECT_TRUE(cut);
    EXPECT_EQ(ShownCellText(*m_grid, 2, kTitle, 100, &cut), wxS("Plain"));
    EXPECT_FALSE(cut);
    EXPECT_EQ(ShownCellText(*m_grid, 0, kTitle, 100, &cut), wxString(wxS('x'), 100));
    EXPECT_TRUE(cut);
    EXPECT_LT(m_counting->handed, bound) << "shown texts";
}
