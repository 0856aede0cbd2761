#include "core/CommandTagFreedb.h"

#include <algorithm>
#include <memory>

std::vector<int> CommandTagFreedb::ChosenRows(std::vector<int> rows, const std::vector<std::pair<int, int>>& blocks)
{
    for (const auto& block : blocks)
    {
        const int last = std::min(block.second, block.first + kMaxRows - 1);
        for (int row = block.first; row <= last; ++row)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    if (rows.size() > static_cast<size_t>(kMaxRows))
        rows.resize(kMaxRows);
    return rows;
}

void CommandTagFreedb::prepareSelection()
{
    if (m_grid.selectedFnums()->empty())
    {
        const int count = std::min(m_grid.rowCount(), kRowsWithoutSelection);
        for (int row = 0; row < count; ++row)
            m_grid.selectRow(row);
        return;
    }
    const std::vector<int> rows = ChosenRows(m_grid.singlySelectedRows(), m_grid.fullWidthBlocks());
    m_grid.clearSelection();
    for (int row : rows)
        m_grid.selectRow(row);
}

bool CommandTagFreedb::execute()
{
    prepareSelection();
    std::unique_ptr<SelFnums> files = m_grid.selectedFnums();
    m_lookup.setFiles(*files);
    m_lookup.showModal();
    return true;
}
