/*
 * Turns the wxGrid's selected blocks, its cursor and the row header's row-to-file mapping into the
 * selection objects that commands walk and count. File and row selections come only from
 * full-width blocks, walked by WalkSelectedRows, which clips each block to the grid, hands a row
 * seen in an earlier overlapping block no second time and drives the optional progress dialog.
 * Field selections take every block, clipped to the visible columns, drop read-only columns and
 * pass each pair through OnceFieldFunctor. Nothing is captured at construction: each walk or count
 * reads the grid as it is at that moment, and the cursor variants yield nothing when the cursor
 * lies outside the grid.
 */
#include "grid/GridSelection.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <wx/grid.h>

#include "core/WaitDialogUsing.h"

namespace
{
bool IsFullWidth(const wxGridBlockCoords& block, int cols)
{
    // A block counts as whole rows only when it spans every column: in a 5-column grid a block
    // over columns 0..4 qualifies, one over 1..4 does not, so a cell-only selection yields no rows
    // or files. With no columns nothing qualifies.
    return cols > 0 && block.GetLeftCol() == 0 && block.GetRightCol() == cols - 1;
}

// A block's rows, clipped to the grid.
std::pair<int, int> RowSpan(const wxGridBlockCoords& block, int rows)
{
    // A block reaching past the last row is cut back: with 3 rows, a block over rows 2..7 gives
    // (2, 2); a block lying wholly below the grid gives top > bottom, so loops over the span do
    // nothing.
    return {std::max(block.GetTopRow(), 0), std::min(block.GetBottomRow(), rows - 1)};
}

std::vector<wxGridBlockCoords> BlocksOf(const wxGrid& grid)
{
    // A copy: the functor may change the grid's selection.
    std::vector<wxGridBlockCoords> out;
    for (const wxGridBlockCoords& block : grid.GetSelectedBlocks())
        out.push_back(block);
    return out;
}

// Hands the rows of the full-width blocks to `hand`, each once, in the grid's
// order, with the progress dialog (shown at once from `showFrom` rows on) when
// `progress` is set.
template <typename Hand>
void WalkSelectedRows(const wxGrid& grid, bool progress, int showFrom, int step, Hand hand)
{
    const std::vector<wxGridBlockCoords> blocks = BlocksOf(grid);
    const int cols = grid.GetNumberCols();
    const int rows = grid.GetNumberRows();

    // The dialog exists only when the caller asks for progress and a progress UI is present; the
    // count decides whether it shows at once, e.g. with showFrom 500, 500 rows show it at once and
    // 499 do not.
    std::unique_ptr<WaitDialogUsing> wait;
    if (progress && ProgressUi::Exists())
    {
        // The count is the distinct-row count, which matches the number of step calls below, since
        // step follows each row handed once.
        const int count = CountSelectedRows(grid);
        wait = std::make_unique<WaitDialogUsing>(WaitDialogUsing::Processing, count >= showFrom,
                                                 static_cast<uint32_t>(count), static_cast<uint32_t>(step), true);
        wait->start();
    }
    // Keeps a row covered by two overlapping blocks from being handed twice.
    VisitOnce once;
    uint32_t handed = 0;
    for (const wxGridBlockCoords& block : blocks)
    {
        if (!IsFullWidth(block, cols))
            continue;
        const auto [top, bottom] = RowSpan(block, rows);
        for (int row = top; row <= bottom; ++row)
        {
            if (!once.first(row))
                continue;
            hand(row);
            // The step follows the element: counts 0, step, 2*step, ... are shown
            // after the first, (step+1)th, ... element, and Stop ends the walk there.
            if (wait && !wait->step(handed++))
            {
                // The dialog is finished on Stop too, so it closes before the early return.
                wait->finish();
                return;
            }
        }
    }
    if (wait)
        wait->finish();
}

int Threshold(int threshold)
{
    // -1 picks the default; any other value, 0 included, is used as given, and a threshold of 0
    // shows the dialog at once for every walk.
    return threshold == -1 ? GridSelFnums::kDefaultThreshold : threshold;
}

int Step(int step)
{
    return step == -1 ? GridSelFnums::kDefaultStep : step;
}

int CursorRowIn(const wxGrid& grid)
{
    // -1 when there is no cursor or it lies past the last row, which fnumOfRow and the callers
    // treat as no cursor row.
    const int row = grid.GetGridCursorRow();
    return row >= 0 && row < grid.GetNumberRows() ? row : -1;
}

int CursorColIn(const wxGrid& grid)
{
    const int col = grid.GetGridCursorCol();
    return col >= 0 && col < grid.GetNumberCols() ? col : -1;
}
} // namespace

std::vector<std::pair<int, int>> FullWidthRowSpans(const wxGrid& grid)
{
    const int cols = grid.GetNumberCols();
    const int rows = grid.GetNumberRows();
    std::vector<std::pair<int, int>> spans;
    for (const wxGridBlockCoords& block : grid.GetSelectedBlocks())
    {
        if (!IsFullWidth(block, cols))
            continue;
        const auto span = RowSpan(block, rows);
        // Blocks lying wholly below the last row are dropped; the spans stay in the grid's order,
        // unsorted.
        if (span.first <= span.second)
            spans.push_back(span);
    }
    return spans;
}

int CountSelectedRows(const wxGrid& grid)
{
    std::vector<std::pair<int, int>> spans = FullWidthRowSpans(grid);
    // Overlapping blocks count their common rows once.
    std::sort(spans.begin(), spans.end());
    int count = 0;
    int coveredTo = -1;
    for (const auto& [top, bottom] : spans)
    {
        // Sorting first makes this sweep work: spans (0,4), (2,6), (8,9) count 5 rows, then from
        // row 5 to 6 two more, then 8..9 two more, 9 in all.
        const int from = std::max(top, coveredTo + 1);
        if (bottom >= from)
            count += bottom - from + 1;
        coveredTo = std::max(coveredTo, bottom);
    }
    return count;
}

GridSelHelper::GridSelHelper(wxGrid* grid, FTRowHeader* rowHeader, FTColHeaderAgregator columns)
    : FTRowHeaderAgregator(rowHeader), FTColHeaderAgregator(columns), m_grid(grid)
{
}

int GridSelHelper::fnumOfRow(int row) const
{
    // Also maps the -1 of CursorRowIn, and rows past the header's count, to -1.
    return row >= 0 && row < m_rowHeader->rowCount() ? m_rowHeader->fnumAt(row) : -1;
}

std::vector<wxGridBlockCoords> GridSelHelper::blocks() const
{
    return BlocksOf(*m_grid);
}

GridSelFnums::GridSelFnums(wxGrid* grid, FTRowHeader* rowHeader, FTColHeaderAgregator columns, int threshold, int step)
    : GridSelHelper(grid, rowHeader, columns), m_threshold(Threshold(threshold)), m_step(Step(step))
{
}

void GridSelFnums::foreachFnum(FnumFunctor& functor)
{
    // Rows without a file are skipped but still advance the dialog's count; withProgress lets
    // GridSelFnumsWithoutWait walk without the dialog.
    WalkSelectedRows(*m_grid, withProgress(), m_threshold, m_step, [&](int row) {
        const int fnum = fnumOfRow(row);
        if (fnum >= 0)
            functor(fnum);
    });
}

int GridSelFnums::size() const
{
    // Counts selected rows, including any whose file lookup gives -1 and which the walk does not
    // hand over.
    return CountSelectedRows(*m_grid);
}

GridSelAllFnums::GridSelAllFnums(wxGrid* grid, FTRowHeader* rowHeader, FTColHeaderAgregator columns, int threshold,
                                 int step)
    : GridSelHelper(grid, rowHeader, columns), m_threshold(Threshold(threshold)), m_step(Step(step))
{
}

void GridSelAllFnums::foreachFnum(FnumFunctor& functor)
{
    // Bounded by both counts so fnumAt is never asked for a row the header lacks.
    const int n = std::min(m_grid->GetNumberRows(), m_rowHeader->rowCount());
    std::unique_ptr<WaitDialogUsing> wait;
    if (ProgressUi::Exists())
    {
        wait = std::make_unique<WaitDialogUsing>(WaitDialogUsing::Processing, n >= m_threshold,
                                                 static_cast<uint32_t>(n), static_cast<uint32_t>(m_step), true);
        wait->start();
    }
    for (int row = 0; row < n; ++row)
    {
        functor(m_rowHeader->fnumAt(row));
        // The row index serves as the handed count, since every row is handed here; Stop ends the
        // loop early.
        if (wait && !wait->step(static_cast<uint32_t>(row)))
            break;
    }
    if (wait)
        wait->finish();
}

int GridSelAllFnums::size() const
{
    return std::min(m_grid->GetNumberRows(), m_rowHeader->rowCount());
}

GridSelCurFnum::GridSelCurFnum(wxGrid* grid, FTRowHeader* rowHeader, FTColHeaderAgregator columns)
    : GridSelHelper(grid, rowHeader, columns)
{
}

void GridSelCurFnum::foreachFnum(FnumFunctor& functor)
{
    const int fnum = fnumOfRow(CursorRowIn(*m_grid));
    if (fnum >= 0)
        functor(fnum);
}

int GridSelCurFnum::size() const
{
    return fnumOfRow(CursorRowIn(*m_grid)) >= 0 ? 1 : 0;
}

void GridSelRows::foreachRow(RowFunctor& functor)
{
    // Row commands show the dialog at once only above the files' default threshold.
    WalkSelectedRows(*m_grid, true, GridSelFnums::kDefaultThreshold + 1, GridSelFnums::kDefaultStep,
                     [&](int row) { functor(row); });
}

int GridSelRows::size() const
{
    return CountSelectedRows(*m_grid);
}

void GridSelCurRow::foreachRow(RowFunctor& functor)
{
    const int row = CursorRowIn(*m_grid);
    if (row >= 0)
        functor(row);
}

int GridSelCurRow::size() const
{
    return CursorRowIn(*m_grid) >= 0 ? 1 : 0;
}

GridSelFields::GridSelFields(wxGrid* grid, FTRowHeader* rowHeader, FTColHeaderAgregator columns)
    : GridSelHelper(grid, rowHeader, columns)
{
}

void GridSelFields::foreachField(FieldFunctor& functor)
{
    const std::vector<wxGridBlockCoords> selected = blocks();
    const int rows = m_grid->GetNumberRows();
    // Only columns the header shows are read, so fieldCode and isReadOnly are never asked past
    // visColCount.
    const int cols = std::min(m_grid->GetNumberCols(), visColCount());
    OnceFieldFunctor once(functor);

    const int curRow = CursorRowIn(*m_grid);
    const int curCol = CursorColIn(*m_grid);
    // A cursor cell inside the selection is skipped here and comes through its block instead; a
    // read-only cursor column hands nothing.
    if (curRow >= 0 && curCol >= 0 && curCol < cols && !m_grid->IsInSelection(curRow, curCol) && !isReadOnly(curCol))
    {
        const int fnum = fnumOfRow(curRow);
        if (fnum >= 0)
            once(fnum, fieldCode(curCol));
    }

    // The editable columns and their fields, looked up once.
    std::vector<MP3FieldCode> codes(static_cast<size_t>(std::max(cols, 0)));
    std::vector<bool> editable(codes.size());
    for (int c = 0; c < cols; ++c)
    {
        editable[static_cast<size_t>(c)] = !isReadOnly(c);
        codes[static_cast<size_t>(c)] = fieldCode(c);
    }
    for (const wxGridBlockCoords& block : selected)
    {
        const auto [top, bottom] = RowSpan(block, rows);
        const int left = std::max(block.GetLeftCol(), 0);
        // With no visible columns right is -1, so no column is visited.
        const int right = std::min(block.GetRightCol(), cols - 1);
        for (int row = top; row <= bottom; ++row)
        {
            const int fnum = fnumOfRow(row);
            // Rows without a file hand no cells.
            if (fnum < 0)
                continue;
            for (int col = left; col <= right; ++col)
                if (editable[static_cast<size_t>(col)])
                    once(fnum, codes[static_cast<size_t>(col)]);
        }
    }
}

GridSelCursor::GridSelCursor(wxGrid* grid, FTRowHeader* rowHeader, FTColHeaderAgregator columns)
    : GridSelHelper(grid, rowHeader, columns)
{
}

void GridSelCursor::foreachField(FieldFunctor& functor)
{
    // Hands nothing when the cursor column is read-only or missing, or the cursor row has no file.
    if (!readOnly() && fnum() >= 0)
        functor(fnum(), code());
}

int GridSelCursor::fnum() const
{
    return fnumOfRow(CursorRowIn(*m_grid));
}

MP3FieldCode GridSelCursor::code() const
{
    const int col = CursorColIn(*m_grid);
    // MP3FieldCode(-1) stands for no usable cursor column.
    return col >= 0 && col < visColCount() ? fieldCode(col) : MP3FieldCode(-1);
}

bool GridSelCursor::readOnly() const
{
    const int col = CursorColIn(*m_grid);
    return col < 0 || col >= visColCount() || isReadOnly(col);
}
