#pragma once

#include <utility>
#include <vector>

#include "core/Selection.h"
#include "grid/FTColHeaderAgregator.h"
#include "grid/FTRowHeader.h"

class wxGrid;
class wxGridBlockCoords;

// The selections of the files grid: each reads the grid's selection, cursor, row
// order and columns at the moment it is walked or counted, and hands over every
// file, row or cell once, however often the grid reports it (a row selected by
// its label is also a full-width block, a single cell also a 1x1 block).
//
// A file or row walk shows the progress dialog at once when it is long (from
// its threshold on) and otherwise after two seconds; while the dialog is shown
// Stop ends the walk. Cell and cursor walks never show it.
//
// Whoever creates a selection owns it; it does not own the grid or the headers.

// Shared base: the row order, the columns and the grid.
class GridSelHelper : public FTRowHeaderAgregator, public FTColHeaderAgregator
{
public:
    GridSelHelper(wxGrid* grid, FTRowHeader* rowHeader, FTColHeaderAgregator columns);

protected:
    // The file shown in a grid row, -1 outside the rows.
    int fnumOfRow(int row) const;
    // The grid's selected blocks (rows, columns and cells included), in its order.
    std::vector<wxGridBlockCoords> blocks() const;

    wxGrid* m_grid;
};

// Number of distinct rows covered by the grid's full-width blocks, counted in
// one pass over the blocks.
int CountSelectedRows(const wxGrid& grid);
// The grid's full-width blocks as (top row, bottom row), clipped to the grid, in its order.
std::vector<std::pair<int, int>> FullWidthRowSpans(const wxGrid& grid);

// The files of the selected whole rows (full-width blocks), in the grid's order.
class GridSelFnums : public SelFnums, protected GridSelHelper
{
public:
    static constexpr int kDefaultThreshold = 500;
    static constexpr int kDefaultStep = 100;

    // threshold -1 means 500, step -1 means 100.
    GridSelFnums(wxGrid* grid, FTRowHeader* rowHeader, FTColHeaderAgregator columns, int threshold = -1,
                 int step = -1);

    void foreachFnum(FnumFunctor& functor) override;
    int size() const override;

protected:
    virtual bool withProgress() const { return true; }

    int m_threshold;
    int m_step;
};

// The same files, never with the progress dialog.
class GridSelFnumsWithoutWait : public GridSelFnums
{
public:
    GridSelFnumsWithoutWait(wxGrid* grid, FTRowHeader* rowHeader, FTColHeaderAgregator columns)
        : GridSelFnums(grid, rowHeader, columns)
    {
    }

protected:
    bool withProgress() const override { return false; }
};

// The files of all grid rows, in row order.
class GridSelAllFnums : public SelFnums, protected GridSelHelper
{
public:
    GridSelAllFnums(wxGrid* grid, FTRowHeader* rowHeader, FTColHeaderAgregator columns, int threshold = -1,
                    int step = -1);

    void foreachFnum(FnumFunctor& functor) override;
    int size() const override;

private:
    int m_threshold;
    int m_step;
};

// The file of the cursor row; nothing when there is no cursor row.
class GridSelCurFnum : public SelFnums, protected GridSelHelper
{
public:
    GridSelCurFnum(wxGrid* grid, FTRowHeader* rowHeader, FTColHeaderAgregator columns);

    void foreachFnum(FnumFunctor& functor) override;
    int size() const override;
};

// The selected whole rows (full-width blocks), in the grid's order. The dialog is
// shown at once from 501 rows on.
class GridSelRows : public SelRows
{
public:
    explicit GridSelRows(wxGrid* grid) : m_grid(grid) {}

    void foreachRow(RowFunctor& functor) override;
    int size() const override;

private:
    wxGrid* m_grid;
};

// The cursor row; nothing when there is none.
class GridSelCurRow : public SelRows
{
public:
    explicit GridSelCurRow(wxGrid* grid) : m_grid(grid) {}

    void foreachRow(RowFunctor& functor) override;
    int size() const override;

private:
    wxGrid* m_grid;
};

// The editable cells of the cursor and the selection: the cursor cell first
// unless it lies in the selection, then the blocks in the grid's order, each
// row by row and left to right. Read-only columns are skipped.
class GridSelFields : public SelFields, protected GridSelHelper
{
public:
    GridSelFields(wxGrid* grid, FTRowHeader* rowHeader, FTColHeaderAgregator columns);

    void foreachField(FieldFunctor& functor) override;
};

// The cursor cell, when it is editable.
class GridSelCursor : public SelCursor, protected GridSelHelper
{
public:
    GridSelCursor(wxGrid* grid, FTRowHeader* rowHeader, FTColHeaderAgregator columns);

    void foreachField(FieldFunctor& functor) override;
    int fnum() const override;
    MP3FieldCode code() const override;
    bool readOnly() const override;
};
