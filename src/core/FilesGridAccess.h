#pragma once

#include "core/SelFnumsFactory.h"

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

protected:
    ~FilesGridAccess() = default;
};
