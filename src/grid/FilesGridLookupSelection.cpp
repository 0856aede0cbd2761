/*
 * Adapts the files table to the album lookup's selection interface: file numbers and the row count
 * come from the table, while row blocks, clearing and row selection act directly on the table's
 * grid window.
 */
#include "grid/FilesGridLookupSelection.h"

#include "grid/FTGrid.h"
#include "grid/FilesTableCtrl.h"
#include "grid/GridSelection.h"

std::unique_ptr<SelFnums> FilesGridLookupSelection::selectedFnums(int threshold, int step)
{
    return m_table.selectedFnums(threshold, step);
}

std::unique_ptr<SelFnums> FilesGridLookupSelection::allFnums(int threshold, int step)
{
    return m_table.allFnums(threshold, step);
}

int FilesGridLookupSelection::rowCount() const
{
    return m_table.rowCount();
}

std::vector<std::pair<int, int>> FilesGridLookupSelection::fullWidthBlocks()
{
    return FullWidthRowSpans(*m_table.grid());
}

void FilesGridLookupSelection::clearSelection()
{
    m_table.grid()->ClearSelection();
}

void FilesGridLookupSelection::selectRow(int row)
{
    // A row number outside the grid selects nothing, so a stale row from before a removal is
    // ignored.
    if (row >= 0 && row < m_table.grid()->GetNumberRows())
        m_table.grid()->SelectRow(row, true);
}
