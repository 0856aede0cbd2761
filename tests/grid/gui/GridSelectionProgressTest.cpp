/*
 * Checks how the grid selection walks report progress over 501 tagged files. Each walk hands
 * elements to a callback that notes whether the headless progress target had its dialog up when
 * the first element arrived. After a walk the dialog is down and the UI is enabled again. The
 * tests cover when the dialog appears at once, which counts it shows, and how Stop ends a walk.
 */
#include "GridFixture.h"

#include "grid/GridSelection.h"

namespace
{
using V = std::vector<int>;

// 501 files with the progress target installed; rows 0 and 1 swapped.
class GridSelectionProgress : public GridFixture
{
protected:
    void SetUp() override
    {
        fillTagged(501);
        // Swapping rows 0 and 1 makes row indices and file numbers differ, so a walk that handed
        // rows in place of files would show.
        m_rows->moveRowUp(1);
        // Walks reach the headless progress only once it is installed; the base TearDown
        // uninstalls it.
        ProgressUi::Install(&m_walk);
    }

    void selectRows(int top, int bottom, bool add = false)
    {
        m_grid->SelectBlock(top, 0, bottom, kCols - 1, add);
    }

    // Walks, noting whether the dialog was up when the first element came.
    template <typename Sel>
    V walk(Sel& sel, bool& shownAtFirst)
    {
        V seen;
        // Only the first element sets shownAtFirst, so a dialog that opens later in the walk does
        // not count.
        auto note = [&](int item) {
            if (seen.empty())
                shownAtFirst = m_walk.isProgressShown();
            seen.push_back(item);
        };
        // Row selections walk rows; every other type passed here walks file numbers, chosen at
        // compile time.
        if constexpr (std::is_base_of_v<SelRows, Sel>)
        {
            RowFn f(note);
            sel.foreachRow(f);
        }
        else
        {
            FnumFn f(note);
            sel.foreachFnum(f);
        }
        return seen;
    }
};
} // namespace

// The file walks show the dialog at once from 500 rows, the row walk from 501.
TEST_F(GridSelectionProgress, DialogShownAtOnceFromTheThreshold)
{
    struct Case
    {
        int rows;
        bool fileWalkShows;
        bool rowWalkShows;
    };
    // 499, 500 and 501 rows bracket the thresholds: file walks show the dialog from 500, the row
    // walk from 501, and the walk without wait never.
    for (const Case& c : {Case{499, false, false}, Case{500, true, false}, Case{501, true, true}})
    {
        SCOPED_TRACE(c.rows);
        // Without the add flag each case replaces the previous selection with rows 0 to rows-1.
        selectRows(0, c.rows - 1);
        bool shown = false;

        GridSelFnums fnums(m_grid, m_rows.get(), m_columns.get());
        EXPECT_EQ(walk(fnums, shown).size(), static_cast<size_t>(c.rows));
        EXPECT_EQ(shown, c.fileWalkShows);
        EXPECT_FALSE(m_walk.isProgressShown());
        EXPECT_TRUE(m_walk.uiEnabled());

        GridSelRows rows(m_grid);
        EXPECT_EQ(walk(rows, shown).size(), static_cast<size_t>(c.rows));
        EXPECT_EQ(shown, c.rowWalkShows);

        GridSelFnumsWithoutWait quiet(m_grid, m_rows.get(), m_columns.get());
        EXPECT_EQ(walk(quiet, shown).size(), static_cast<size_t>(c.rows));
        EXPECT_FALSE(shown);
    }
    // All files, in row order, with the dialog from 500 rows.
    bool shown = false;
    GridSelAllFnums all(m_grid, m_rows.get(), m_columns.get());
    EXPECT_EQ(walk(all, shown), m_rows->fnums());
    EXPECT_TRUE(shown);
    // With 502 passed, the same 501 files are walked without the dialog.
    GridSelAllFnums allHigh(m_grid, m_rows.get(), m_columns.get(), 502);
    EXPECT_EQ(walk(allHigh, shown).size(), 501u);
    EXPECT_FALSE(shown);
}

TEST_F(GridSelectionProgress, CountsEveryStepWhileShown)
{
    selectRows(0, 249);
    // 250 rows with these extra arguments: the dialog shows counts 0, 100 and 200, each in its own
    // event round, and total 250.
    GridSelFnums fnums(m_grid, m_rows.get(), m_columns.get(), 1, 100);
    bool shown = false;
    EXPECT_EQ(walk(fnums, shown).size(), 250u);
    EXPECT_TRUE(shown);
    EXPECT_EQ(m_walk.stage(), HeadlessProgress::Stage::Processing);
    EXPECT_EQ(m_walk.total(), 250u);
    EXPECT_EQ(m_walk.shownCounts(), (std::vector<uint32_t>{0, 100, 200}));
    EXPECT_EQ(m_walk.eventRounds(), 3);
    EXPECT_FALSE(m_walk.isProgressShown());
}

// Stop pressed inside the first block: nothing further of it or of the next.
TEST_F(GridSelectionProgress, StopEndsTheWalkInsideABlock)
{
    selectRows(0, 300);
    selectRows(301, 500, true);
    bool shown = false;

    // Stop is pressed when element 200 is handed; that element still arrives, giving the 201 rows
    // 0-200, and the second block 301-500 is never started.
    m_walk.pressStopAt(200);
    GridSelRows rows(m_grid);
    const V handedRows = walk(rows, shown);
    ASSERT_TRUE(shown);
    ASSERT_EQ(handedRows.size(), 201u);
    for (int i = 0; i <= 200; ++i)
        ASSERT_EQ(handedRows[size_t(i)], i);

    // The same for files: the 101 file numbers of rows 0-100, read through the row header because
    // rows 0 and 1 are swapped.
    m_walk.pressStopAt(100);
    GridSelFnums fnums(m_grid, m_rows.get(), m_columns.get());
    const V handedFiles = walk(fnums, shown);
    ASSERT_TRUE(shown);
    V expected;
    for (int row = 0; row <= 100; ++row)
        expected.push_back(m_rows->fnumAt(row));
    EXPECT_EQ(handedFiles, expected);

    // A new walk starts with Stop released.
    m_walk.pressStopAt(100000);
    // A Stop point beyond the walk lets all 501 files through, so the earlier Stop did not carry
    // over.
    EXPECT_EQ(walk(fnums, shown).size(), 501u);
}
