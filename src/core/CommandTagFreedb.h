#pragma once

#include <utility>
#include <vector>

#include "core/Command.h"
#include "core/SelFnumsFactory.h"

#include <wx/string.h>

// The files grid's selection as the album lookup changes it before it opens.
class LookupGridSelection : public SelFnumsFactory
{
public:
    virtual int rowCount() const = 0;
    // Rows selected one by one as whole rows, in the grid's order.
    virtual std::vector<int> singlySelectedRows() = 0;
    // Selected blocks that span every column, as (top row, bottom row).
    virtual std::vector<std::pair<int, int>> fullWidthBlocks() = 0;
    virtual void clearSelection() = 0;
    // Adds a whole row to the selection.
    virtual void selectRow(int row) = 0;

protected:
    ~LookupGridSelection() = default;
};

// The album lookup dialog, as the command that opens it sees it.
class AlbumLookup
{
public:
    // Fills the lookup's file list, one entry per file in selection order; the
    // selection is not kept.
    virtual void setFiles(SelFnums& files) = 0;
    virtual void showModal() = 0;

protected:
    ~AlbumLookup() = default;
};

// Opens the album lookup over at most 100 selected rows, or over the first 32 rows
// when no whole row is selected; the user sees the rows chosen selected, and is told
// (an information, before the dialog opens) when more rows were selected.
class CommandTagFreedb final : public CommandWithoutUndo
{
public:
    static constexpr int kRowsWithoutSelection = 32;
    static constexpr int kMaxRows = 100;

    CommandTagFreedb(LookupGridSelection& grid, AlbumLookup& lookup) : m_grid(grid), m_lookup(lookup) {}

    // Always true.
    bool execute() override;

    static constexpr const wxChar* TooManyText =
        wxS("More than 100 files are selected: the first 100 of them are looked up.");

    // The rows to select again from a selection that holds whole rows: the single
    // rows and at most 100 rows from the top of each block, ascending, the first 100.
    // `more`, when given, tells whether the selection held more than 100 rows.
    static std::vector<int> ChosenRows(std::vector<int> singles, const std::vector<std::pair<int, int>>& blocks,
                                       bool* more = nullptr);

private:
    // Whether rows were left out.
    bool prepareSelection();

    LookupGridSelection& m_grid;
    AlbumLookup& m_lookup;
};
