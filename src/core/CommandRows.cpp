/*
 * Implements row commands on the files grid: moving the target rows one step, hiding their files
 * from the grid with undo, and finding text in cells. TargetRows defines the target rows for the
 * move and delete commands. Delete keeps both the rows at execute time and the file numbers, so
 * redo can find the files where they stand now and undo can put them back at their old rows.
 */
#include "core/CommandRows.h"

#include <algorithm>
#include <numeric>

#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/FilesGridAccess.h"
#include "core/RowOrder.h"
#include "core/StringUtils.h"

namespace
{
// The selected rows, else the cursor row; ascending, each once.
std::vector<int> TargetRows(FilesGridAccess& grid)
{
    std::vector<int> rows = grid.selectedRows();
    if (rows.empty() && grid.cursorRow() >= 0 && grid.cursorRow() < grid.rowCount())
        rows.push_back(grid.cursorRow());
    // Sorting and dropping duplicates gives the ascending, each-once order the callers need.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}
} // namespace

bool CommandRowMove::execute()
{
    std::vector<int> rows = TargetRows(m_grid);
    if (rows.empty())
        return false;
    // A block already at the top or bottom edge does not move, and the command returns false.
    if (m_up ? rows.front() == 0 : rows.back() == m_grid.rowCount() - 1)
        return false;
    // Moving up goes in ascending order and down in descending order, so adjacent target rows do
    // not swap with each other: rows 2 and 3 up move 2 to 1, then 3 to 2.
    if (m_up)
        for (int row : rows)
            m_grid.moveRow(row, true);
    else
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            m_grid.moveRow(*it, false);
    // The selection follows the moved rows.
    for (int& row : rows)
        row += m_up ? -1 : 1;
    m_grid.selectRows(rows);
    m_grid.rowsMoved();
    return true;
}

CommandDeleteRows::CommandDeleteRows(FilesChanger& changer, FilesGridAccess& grid) : m_changer(changer), m_grid(grid)
{
}

bool CommandDeleteRows::execute()
{
    // m_rows and m_fileNumbers stay parallel: index i holds a row and the file at it.
    m_rows = TargetRows(m_grid);
    if (m_rows.empty())
        return false;
    m_fileNumbers.clear();
    for (int row : m_rows)
    {
        const int fnum = m_grid.fnumAt(row);
        m_fileNumbers.push_back(fnum);
        m_state.add(FileState(fnum, 0));
    }
    // execute does the deletion through redo.
    redo();
    return true;
}

void CommandDeleteRows::redo()
{
    if (m_rows.empty())
        return;
    // The rows the files stand at now (a sort or a move may have changed them).
    std::vector<int> rows;
    rows.reserve(m_fileNumbers.size());
    for (int fnum : m_fileNumbers)
    {
        const int row = m_grid.rowOrder().rowOf(fnum);
        // Files no longer shown (row -1) are skipped.
        if (row >= 0)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    m_grid.removeRows(rows);
    FilesCollection& fc = m_changer.collection();
    // Files are hidden in the collection, not removed from it.
    for (int fnum : m_fileNumbers)
        fc.showFile(fnum, false);
    m_changer.filesShownChanged();
    m_grid.updateCurrentFile();
}

void CommandDeleteRows::undo()
{
    if (m_rows.empty())
        return;
    std::vector<std::pair<int, int>> rowFnums;
    rowFnums.reserve(m_rows.size());
    // Each file is paired with the row it had at execute, in ascending row order.
    for (size_t i = 0; i < m_rows.size(); ++i)
        rowFnums.emplace_back(m_rows[i], m_fileNumbers[i]);
    m_grid.insertFiles(rowFnums);
    FilesCollection& fc = m_changer.collection();
    for (int fnum : m_fileNumbers)
        fc.showFile(fnum, true);
    m_changer.filesShownChanged();
    m_grid.updateCurrentFile();
}

int64_t CommandDeleteRows::memSize() const
{
    // Computed once on first call: three rows give 60 + the snapshot list + 12 + 12.
    if (m_memSize == 0)
        m_memSize = 60 + m_state.memSize() + 4 * int64_t(m_rows.size()) + 4 * int64_t(m_fileNumbers.size());
    return m_memSize;
}

CommandFind::CommandFind(const wxString& text, FilesGridAccess& grid, bool wholeWord, bool matchCase, bool down)
    : m_grid(grid), m_str(text), m_wholeWord(wholeWord), m_matchCase(matchCase), m_down(down)
{
}

bool CommandFind::execute()
{
    wxASSERT_MSG(!m_str.empty(), wxS("m_str.size()"));
    // An empty search text moves nothing.
    if (m_str.empty())
        return true;
    // Without matchCase both the pattern and each cell are lowercased.
    const wxString pattern = m_matchCase ? m_str : m_str.Lower();
    const int rows = m_grid.rowCount();
    const int cols = m_grid.colCount();
    if (rows == 0 || cols == 0)
        return true;
    // A cursor row of -1 starts from row 0; a cursor column of -1 going down starts the search at
    // column 0.
    int row = std::max(m_grid.cursorRow(), 0);
    int col = m_grid.cursorCol();
    const auto matches = [&](int r, int c) {
        wxString text = m_grid.cellText(r, c);
        if (text.empty())
            return false;
        if (!m_matchCase)
            text.MakeLower();
        return CmpValue(text, pattern, m_wholeWord);
    };
    // The search starts at the cell after the cursor and runs to the grid's edge without wrapping;
    // no match returns true with the cursor unmoved.
    for (;;)
    {
        if (m_down)
        {
            if (++col >= cols)
            {
                col = 0;
                if (++row >= rows)
                    return true;
            }
        }
        else if (--col < 0)
        {
            col = cols - 1;
            if (--row < 0)
                return true;
        }
        if (matches(row, col))
        {
            m_grid.goToCell(row, col);
            return true;
        }
    }
}
