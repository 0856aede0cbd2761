/*
 * Narrows the files grid's selection to whole rows, then hands the resulting files to the album
 * lookup dialog. execute calls prepareSelection first. That step either selects the first rows
 * when nothing is selected, or clears the grid and reselects the rows ChosenRows picks from the
 * single rows and full-width blocks. Only after that is selectedFnums read, so the lookup gets the
 * narrowed selection.
 */
#include "core/CommandTagFreedb.h"

#include "core/Prompter.h"

#include <algorithm>
#include <memory>

std::vector<int> CommandTagFreedb::ChosenRows(std::vector<int> rows, const std::vector<std::pair<int, int>>& blocks,
                                              bool* more)
{
    bool cut = false;
    for (const auto& block : blocks)
    {
        // Each block gives at most kMaxRows rows from its top: block (10, 400) yields rows 10..109
        // and sets cut.
        const int last = std::min(block.second, block.first + kMaxRows - 1);
        cut = cut || last < block.second;
        for (int row = block.first; row <= last; ++row)
            rows.push_back(row);
    }
    // Sorting makes resize keep the lowest rows; duplicates stay in the result, and only the count
    // check below ignores them.
    std::sort(rows.begin(), rows.end());
    if (rows.size() > static_cast<size_t>(kMaxRows))
    {
        // A row selected both singly and in a block counts once.
        std::vector<int> distinct = rows;
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        // cut is set here only when the distinct rows exceed kMaxRows.
        cut = cut || distinct.size() > static_cast<size_t>(kMaxRows);
        rows.resize(kMaxRows);
    }
    if (more)
        *more = cut;
    return rows;
}

bool CommandTagFreedb::prepareSelection()
{
    if (m_grid.selectedFnums()->empty())
    {
        // The first kRowsWithoutSelection (32) rows are selected, or fewer in a shorter grid;
        // false because no row was left out.
        const int count = std::min(m_grid.rowCount(), kRowsWithoutSelection);
        for (int row = 0; row < count; ++row)
            m_grid.selectRow(row);
        return false;
    }
    bool more = false;
    const std::vector<int> rows = ChosenRows(m_grid.singlySelectedRows(), m_grid.fullWidthBlocks(), &more);
    // Clearing first drops any partial-width selection, so only the chosen whole rows stay
    // selected.
    m_grid.clearSelection();
    for (int row : rows)
        m_grid.selectRow(row);
    return more;
}

bool CommandTagFreedb::execute()
{
    if (prepareSelection() && Prompter::Exists())
        Prompter::Instance().message(TooManyText, wxS("Get album tags from CDDB"), Prompter::Icon::Information);
    // Read after prepareSelection so the lookup sees the reselected rows, not the user's original
    // selection.
    std::unique_ptr<SelFnums> files = m_grid.selectedFnums();
    m_lookup.setFiles(*files);
    m_lookup.showModal();
    return true;
}
