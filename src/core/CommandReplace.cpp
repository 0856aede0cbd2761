#include "core/CommandReplace.h"

#include "core/DisplayText.h"
#include "core/FilesGridAccess.h"
#include "core/StringUtils.h"

CommandReplace::CommandReplace(FilesChanger& changer, FilesGridAccess& grid, const wxString& find,
                               const wxString& replace, bool wholeWord, bool matchCase)
    : CommandGrid(changer, nullptr), m_grid(grid), m_find(find), m_replace(replace), m_wholeWord(wholeWord),
      m_matchCase(matchCase)
{
}

bool CommandReplace::replaced(int fnum, MP3FieldCode code, wxString& text) const
{
    bool eightBit = false;
    if (!readText(fnum, code, text, eightBit) || text.empty())
        return false;
    if (!ReplaceValue(m_find, m_replace, text, m_wholeWord, m_matchCase))
        return false;
    wxString bytes;
    return !eightBit || EncodeViewText(text, bytes);
}

bool CommandReplace::replaceInCell(int fnum, MP3FieldCode code)
{
    wxString text;
    if (!replaced(fnum, code, text))
        return false;
    m_changer.setValid(m_mode, text, fnum, code, FilesChanger::Expand::None);
    m_changer.fieldChanged(fnum, code);
    m_changer.fileModified(fnum);
    return true;
}

void CommandReplace::redoAction(int fnum, MP3FieldCode code)
{
    wxString text;
    if (replaced(fnum, code, text))
        m_changer.setValid(m_mode, text, fnum, code, FilesChanger::Expand::None);
}

int64_t CommandReplace::ownMemSize() const
{
    return 94 + (m_find.empty() ? 0 : 8 * int64_t(m_find.length())) +
           (m_replace.empty() ? 0 : 8 * int64_t(m_replace.length()));
}

bool CommandReplace::execute()
{
    const int row = m_grid.cursorRow();
    const int col = m_grid.cursorCol();
    if (row < 0 || row >= m_grid.rowCount() || col < 0 || col >= m_grid.colCount() || m_grid.colReadOnly(col))
        return false;
    const int fnum = m_grid.fnumAt(row);
    const MP3FieldCode code = m_grid.colCode(col);
    FileState snapshot(fnum, 1);
    snapshot.saveField(m_changer, code, m_mode);
    if (!replaceInCell(fnum, code))
        return false;
    m_grid.goToCell(row, col);
    m_state.add(snapshot);
    return true;
}

bool CommandReplaceAll::execute()
{
    if (m_grid.rowCount() == 0)
        return false;
    bool any = false;
    const int cols = m_grid.colCount();
    std::vector<int> hits;
    for (int row = 0; row < m_grid.rowCount(); ++row)
    {
        const int fnum = m_grid.fnumAt(row);
        // Every old value is taken before the first cell of the row changes, so the
        // snapshot keeps the file's modified flag as it was.
        hits.clear();
        FileState snapshot(fnum, 0);
        for (int col = 0; col < cols; ++col)
        {
            wxString text;
            if (m_grid.colReadOnly(col) || !replaced(fnum, m_grid.colCode(col), text))
                continue;
            snapshot.saveField(m_changer, m_grid.colCode(col), m_mode);
            hits.push_back(col);
        }
        if (hits.empty())
            continue;
        for (int col : hits)
        {
            replaceInCell(fnum, m_grid.colCode(col));
            if (!any)
                m_grid.goToCell(row, col);
        }
        m_state.add(snapshot);
        any = true;
    }
    return any;
}
