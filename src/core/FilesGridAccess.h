#pragma once

#include <utility>
#include <vector>
#include <wx/string.h>

#include "core/SelFnumsFactory.h"
#include "tag/MP3FieldCode.h"

class RowOrder;

// What the folder, save and row commands need of the files grid beyond its row
// order and file selections. The grid control implements it; tests use a fake.
class FilesGridAccess : public SelFnumsFactory
{
public:
    // Rows the grid shows now.
    virtual int rowCount() const = 0;
    // The file shown in a row (0 .. rowCount()-1).
    virtual int fnumAt(int row) const = 0;
    virtual const RowOrder& rowOrder() const = 0;
    // The cursor row's file; nothing when the grid has no cursor.
    virtual std::unique_ptr<SelFnums> cursorFnum() = 0;
    // The selected rows' files, never with the progress dialog.
    virtual std::unique_ptr<SelFnums> selectedFnumsWithoutWait() = 0;
    // What the batch commands act on: the selected files (progress as selectedFnums),
    // else the cursor row's file; empty when there is neither.
    std::unique_ptr<SelFnums> selectedOrCursorFnums(int threshold = kDefaultThreshold, int step = kDefaultStep)
    {
        std::unique_ptr<SelFnums> sel = selectedFnums(threshold, step);
        if (!sel || sel->empty())
            sel = cursorFnum();
        return sel;
    }

    // Ends an active in-cell edit, committing it.
    virtual void stopEditing() = 0;
    // Redraws every cell.
    virtual void refreshAll() = 0;

    // Empties the grid; false when it had no rows. When rows went, the empty grid
    // is painted at once (paint and timer events only, no user input).
    virtual bool emptyGrid() = 0;
    // One row per loaded file in file order, the cursor on row 0.
    virtual void showAllFiles() = 0;
    // No sort column, no sort indicator.
    virtual void resetSort() = 0;

    // Notes the window that has the keyboard focus, and gives it back later if it
    // still exists.
    virtual void rememberFocus() = 0;
    virtual void restoreFocus() = 0;

    // Columns as shown: count, field code and read-only flag of each.
    virtual int colCount() const = 0;
    virtual MP3FieldCode colCode(int col) const = 0;
    virtual bool colReadOnly(int col) const = 0;
    // The text a cell shows.
    virtual wxString cellText(int row, int col) const = 0;
    // The cursor cell; -1 when there is none.
    virtual int cursorRow() const = 0;
    virtual int cursorCol() const = 0;
    // Makes the cell the cursor, scrolls it into view and selects it alone.
    virtual void goToCell(int row, int col) = 0;
    // The rows of the selected whole rows, each once; empty when none is selected.
    virtual std::vector<int> selectedRows() = 0;

    // Swaps a row with the one above (below) and redraws both; false at the edge.
    virtual bool moveRow(int row, bool up) = 0;
    // Selects exactly these rows (ascending), one block per contiguous run.
    virtual void selectRows(const std::vector<int>& rows) = 0;
    // Rows were moved by hand: the sort is forgotten, the current file follows the cursor.
    virtual void rowsMoved() = 0;
    // Takes these rows (ascending) out of the grid in one pass; the files stay loaded.
    virtual void removeRows(const std::vector<int>& rows) = 0;
    // Puts files back, given as (former row, file) in ascending row order: each
    // where the sort puts it, else at its former row.
    virtual void insertFiles(const std::vector<std::pair<int, int>>& rowFnums) = 0;
    // The file under the cursor becomes the current file.
    virtual void updateCurrentFile() = 0;

protected:
    ~FilesGridAccess() = default;
};
