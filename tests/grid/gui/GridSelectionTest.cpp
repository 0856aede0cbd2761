/*
 * Checks the grid selection adaptors over six tagged files: what each walk hands over (rows, file
 * numbers, or file and field-code pairs) and the sizes it reports. Selections are made both
 * through the toolkit calls and by real mouse clicks. The helpers at the top collect a walk into a
 * vector, and the fixture maps rows to files through the row header and lists a row's editable
 * cells. Row and file walks take only rows selected across every column. The field walk visits
 * selected cells and the cursor cell, skipping read-only columns.
 */
#include "GridFixture.h"

#include <functional>
#include <wx/uiaction.h>

#include "grid/GridSelection.h"

namespace
{
using V = std::vector<int>;
using Cells = std::vector<std::pair<int, int>>;

// Each walk helper wraps a lambda in the adaptor's callback type and returns what it was handed,
// in order and with any repeats, so tests see both.
V WalkFnums(SelFnums& sel)
{
    V seen;
    FnumFn f([&](int fnum) { seen.push_back(fnum); });
    sel.foreachFnum(f);
    return seen;
}

V WalkRows(SelRows& sel)
{
    V seen;
    RowFn f([&](int row) { seen.push_back(row); });
    sel.foreachRow(f);
    return seen;
}

Cells WalkFields(SelFields& sel)
{
    Cells seen;
    FieldFn f([&](int fnum, MP3FieldCode code) { seen.emplace_back(fnum, static_cast<int>(code)); });
    sel.foreachField(f);
    return seen;
}

// Six files; rows 0 and 1 swapped, so that rows and file numbers differ.
class GridSelectionTest : public GridFixture
{
protected:
    void SetUp() override
    {
        fillTagged(6);
        m_rows->moveRowUp(1);
        m_grid->ForceRefresh();
    }

    // Files of rows.
    V files(const V& rows) const
    {
        V out;
        for (int row : rows)
            out.push_back(m_rows->fnumAt(row));
        return out;
    }

    // The cells of a row in the editable columns 0-7 (codes 0, 7-13).
    Cells rowCells(int row) const
    {
        Cells out;
        for (int code : {0, 7, 8, 9, 10, 11, 12, 13})
            out.emplace_back(m_rows->fnumAt(row), code);
        return out;
    }

    // Real mouse clicks at the label's or cell's screen point, so the toolkit builds the selection
    // as it would for a user; Ctrl adds the cell rather than replacing the selection.
    void clickRowLabel(int row) { ClickAtScreen(GridRowLabelOnScreen(m_grid, row)); }
    void ctrlClickCell(int row, int col) { ClickAtScreen(GridCellOnScreen(m_grid, row, col), wxMOD_CONTROL); }

    const int kLast = kCols - 1;
};

// True only when a selected block has exactly these corners; a larger block containing them does
// not count.
bool HasBlock(const wxGrid& grid, int top, int left, int bottom, int right)
{
    for (const wxGridBlockCoords& b : grid.GetSelectedBlocks())
        if (b.GetTopRow() == top && b.GetLeftCol() == left && b.GetBottomRow() == bottom && b.GetRightCol() == right)
            return true;
    return false;
}
} // namespace

// The toolkit reports a row selected by its label in its rows and as a
// full-width block, and a single cell in its cells and as a 1x1 block; each is
// handed over once.
TEST_F(GridSelectionTest, ToolkitReportsRowsAndCellsTwiceWalksHandThemOnce)
{
    clickRowLabel(2);
    ASSERT_EQ(m_grid->GetSelectedRows().size(), 1u);
    EXPECT_EQ(m_grid->GetSelectedRows()[0], 2);
    EXPECT_TRUE(HasBlock(*m_grid, 2, 0, 2, kLast));
    saveShot(wxS("grid_row_selected.png"));

    GridSelFnums fnums(m_grid, m_rows.get(), m_columns.get());
    GridSelRows rows(m_grid);
    EXPECT_EQ(WalkFnums(fnums), files({2}));
    EXPECT_EQ(fnums.size(), 1);
    EXPECT_EQ(WalkRows(rows), V{2});
    EXPECT_EQ(rows.size(), 1);
    GridSelFields fields(m_grid, m_rows.get(), m_columns.get());
    EXPECT_EQ(WalkFields(fields), rowCells(2));

    m_grid->ClearSelection();
    m_grid->SetGridCursor(0, 0);
    ctrlClickCell(4, 3);
    ASSERT_EQ(m_grid->GetSelectedCells().size(), 1u);
    EXPECT_EQ(m_grid->GetSelectedCells()[0], wxGridCellCoords(4, 3));
    EXPECT_TRUE(HasBlock(*m_grid, 4, 3, 4, 3));
    // Column 3 is Album, code 9; the cell is handed once although the toolkit reports it both as a
    // cell and as a block, and with no full row the file walk is empty.
    EXPECT_EQ(WalkFields(fields), (Cells{{m_rows->fnumAt(4), 9}}));
    EXPECT_TRUE(fnums.empty());
}


// Rows come once each, in the order first selected: a row 4 selected before a block over rows 2-4
// and then row 0 walks as 4, 2, 3, 0.
TEST_F(GridSelectionTest, WalksAndSizesOverATableOfSelections)
{
    const int last = kLast;
    struct Case
    {
        const char* name;
        std::function<void()> select;
        V rows;
        V cellRows;
        Cells cells;
    };
    // rows: the rows of the row walk (and their files); cellRows: rows whose
    // editable cells the cell walk visits after `cells`, given as (row, code).
    const std::vector<Case> cases = {
        {"row by its label", [&] { m_grid->SetGridCursor(3, 1); m_grid->SelectRow(3); }, {3}, {3}, {}},
        {"three full-width rows", [&] { m_grid->SetGridCursor(1, 0); m_grid->SelectBlock(1, 0, 3, last); },
         {1, 2, 3}, {1, 2, 3}, {}},
        {"a block without the last column",
         [&] { m_grid->SetGridCursor(0, 9); m_grid->SelectBlock(1, 0, 3, last - 1); }, {}, {1, 2, 3}, {}},
        {"overlapping full-width blocks",
         [&] { m_grid->SetGridCursor(0, 9); m_grid->SelectBlock(0, 0, 2, last); m_grid->SelectBlock(1, 0, 3, last, true); },
         {0, 1, 2, 3}, {0, 1, 2, 3}, {}},
        {"a row inside a block",
         [&] { m_grid->SetGridCursor(0, 9); m_grid->SelectBlock(3, 0, 5, last); m_grid->SelectRow(4, true); },
         {3, 4, 5}, {3, 4, 5}, {}},
        {"a selected row, then a block over it",
         [&] { m_grid->SetGridCursor(0, 9); m_grid->SelectRow(4); m_grid->SelectBlock(2, 0, 4, last, true); m_grid->SelectRow(0, true); },
         {4, 2, 3, 0}, {4, 2, 3, 0}, {}},
        {"the cursor alone", [&] { m_grid->SetGridCursor(2, 2); }, {}, {}, {{2, 8}}},
        {"the cursor inside a block", [&] { m_grid->SelectBlock(1, 1, 2, 2); m_grid->SetGridCursor(2, 1); },
         {}, {}, {{1, 7}, {1, 8}, {2, 7}, {2, 8}}},
        {"a selected column", [&] { m_grid->SetGridCursor(0, 3); m_grid->SelectCol(3); },
         {}, {}, {{0, 9}, {1, 9}, {2, 9}, {3, 9}, {4, 9}, {5, 9}}},
        {"a read-only column", [&] { m_grid->SetGridCursor(0, 8); m_grid->SelectCol(8); }, {}, {}, {}},
        {"a cell, a block over it, the cursor outside",
         [&] { m_grid->SelectBlock(5, 2, 5, 2); m_grid->SelectBlock(4, 1, 5, 3, true); m_grid->SetGridCursor(0, 7); },
         {}, {}, {{0, 13}, {5, 8}, {4, 7}, {4, 8}, {4, 9}, {5, 7}, {5, 9}}},
        {"nothing selected, the cursor on a read-only column", [&] { m_grid->SetGridCursor(1, 9); }, {}, {}, {}},
    };
    // Each case starts from a cleared selection and settles before the adaptors are built, so they
    // read the toolkit's final state.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_grid->ClearSelection();
        c.select();
        settle();

        GridSelFnums fnums(m_grid, m_rows.get(), m_columns.get());
        GridSelFnumsWithoutWait quiet(m_grid, m_rows.get(), m_columns.get());
        GridSelRows rows(m_grid);
        GridSelFields fields(m_grid, m_rows.get(), m_columns.get());
        EXPECT_EQ(WalkRows(rows), c.rows);
        EXPECT_EQ(rows.size(), static_cast<int>(c.rows.size()));
        EXPECT_EQ(rows.empty(), c.rows.empty());
        EXPECT_EQ(WalkFnums(fnums), files(c.rows));
        EXPECT_EQ(fnums.size(), static_cast<int>(c.rows.size()));
        EXPECT_EQ(WalkFnums(quiet), files(c.rows));
        EXPECT_EQ(quiet.size(), static_cast<int>(c.rows.size()));

        // Expected cells: first the listed single cells mapped from rows to files, then every
        // editable cell of each full row; e.g. the cursor at (0,7) outside a block over rows 4-5
        // gives (file of row 0, 13) first.
        Cells expected;
        for (const auto& [row, code] : c.cells)
            expected.emplace_back(m_rows->fnumAt(row), code);
        for (int row : c.cellRows)
            for (const auto& cell : rowCells(row))
                expected.push_back(cell);
        EXPECT_EQ(WalkFields(fields), expected);
    }
}

TEST_F(GridSelectionTest, CursorSelections)
{
    // Row 1, column 2 is the Artist column, code 8; the adaptors read the cursor when asked, so
    // moving it later changes their answers.
    m_grid->SetGridCursor(1, 2);
    GridSelCursor cursor(m_grid, m_rows.get(), m_columns.get());
    GridSelCurFnum curFnum(m_grid, m_rows.get(), m_columns.get());
    GridSelCurRow curRow(m_grid);
    EXPECT_EQ(cursor.fnum(), m_rows->fnumAt(1));
    EXPECT_EQ(cursor.code(), MP3FieldCode::Artist);
    EXPECT_FALSE(cursor.readOnly());
    EXPECT_EQ(WalkFields(cursor), (Cells{{m_rows->fnumAt(1), 8}}));
    EXPECT_EQ(WalkFnums(curFnum), V{m_rows->fnumAt(1)});
    EXPECT_EQ(curFnum.size(), 1);
    EXPECT_EQ(WalkRows(curRow), V{1});
    EXPECT_EQ(curRow.size(), 1);

    // A read-only column: the cell is named but not visited.
    m_grid->SetGridCursor(4, 8);
    EXPECT_TRUE(cursor.readOnly());
    EXPECT_EQ(cursor.code(), MP3FieldCode::Duration);
    EXPECT_EQ(cursor.fnum(), m_rows->fnumAt(4));
    EXPECT_TRUE(WalkFields(cursor).empty());

    // All files in row order.
    m_rows->sort(false, MP3FieldCode::Title);
    GridSelAllFnums all(m_grid, m_rows.get(), m_columns.get());
    EXPECT_EQ(WalkFnums(all), m_rows->fnums());
    EXPECT_EQ(all.size(), 6);
    EXPECT_EQ(WalkFnums(all), (V{5, 4, 3, 2, 1, 0}));
}

// A grid without rows has no cursor: nothing is handed over and the sizes are 0.
TEST_F(GridSelectionTest, NoCursorAndNoSelection)
{
    // No row is selected on the main grid, so its file walk hands over nothing.
    GridSelFnums fnums(m_grid, m_rows.get(), m_columns.get());
    EXPECT_TRUE(fnums.empty());
    EXPECT_TRUE(WalkFnums(fnums).empty());

    // A second grid over an empty row header has no rows; the check waits until its cursor row
    // reads -1.
    FTRowHeader emptyRows(*m_changer);
    FTGridTable emptyTable(m_columns.get(), &emptyRows, *m_changer);
    wxGrid* grid = new wxGrid(m_frame, wxID_ANY);
    grid->SetTable(&emptyTable, false, wxGrid::wxGridSelectCells);
    ASSERT_EQ_SOON(grid->GetGridCursorRow(), -1);

    GridSelCursor cursor(grid, &emptyRows, m_columns.get());
    GridSelCurFnum curFnum(grid, &emptyRows, m_columns.get());
    GridSelCurRow curRow(grid);
    GridSelAllFnums all(grid, &emptyRows, m_columns.get());
    // Without a cursor, fnum and code are -1 and the cell counts as read-only, so nothing is
    // visited.
    EXPECT_EQ(cursor.fnum(), -1);
    EXPECT_EQ(static_cast<int>(cursor.code()), -1);
    EXPECT_TRUE(cursor.readOnly());
    EXPECT_TRUE(WalkFields(cursor).empty());
    EXPECT_TRUE(WalkFnums(curFnum).empty());
    EXPECT_EQ(curFnum.size(), 0);
    EXPECT_TRUE(curRow.empty());
    EXPECT_TRUE(WalkRows(curRow).empty());
    EXPECT_TRUE(all.empty());
    EXPECT_TRUE(WalkFnums(all).empty());
    // The grid does not own the local table, so it is destroyed and events settled before the
    // table and row header leave scope.
    grid->Destroy();
    settle();
}
