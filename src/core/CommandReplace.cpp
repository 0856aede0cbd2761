/*
 * Implements find-and-replace in grid cells. hasReplacement measures the replaced length and, for
 * 8-bit cells, checks that the result encodes back; replaced builds the new text; replaceInCell
 * writes it without expansion and fires the field and file notifications. execute handles the
 * cursor cell, snapshotting the field before the write; CommandReplaceAll collects all hits,
 * refuses the whole run when their total length exceeds the budget, then snapshots each row's
 * fields before changing them. redoAction rebuilds the text from the cell's current value for
 * redo.
 */
#include "core/CommandReplace.h"

#include "core/DisplayText.h"
#include "core/FilesGridAccess.h"
#include "core/StringUtils.h"
#include "core/TextBudget.h"

CommandReplace::CommandReplace(FilesChanger& changer, FilesGridAccess& grid, const wxString& find,
                               const wxString& replace, bool wholeWord, bool matchCase)
    : CommandGrid(changer, nullptr), m_grid(grid), m_replacer(find, replace, wholeWord, matchCase), m_find(find), m_replace(replace), m_wholeWord(wholeWord),
      m_matchCase(matchCase)
{
}

bool CommandReplace::replaced(int fnum, MP3FieldCode code, wxString& text) const
{
    bool eightBit = false;
    if (!readText(fnum, code, text, eightBit) || text.empty())
        return false;
    if (!m_replacer.replace(text))
        return false;
    wxString bytes;
    // For an 8-bit cell the new text must encode through the view encoding; the encoded bytes are
    // not kept.
    return !eightBit || EncodeViewText(text, bytes);
}

bool CommandReplace::hasReplacement(int fnum, MP3FieldCode code, int64_t& length) const
{
    wxString text;
    bool eightBit = false;
    if (!readText(fnum, code, text, eightBit) || text.empty())
        return false;
    // A negative length means no match.
    length = m_replacer.replacedLength(text);
    if (length < 0)
        return false;
    // An 8-bit cell takes a replacement only when it encodes back exactly (it is short).
    wxString once;
    // An 8-bit cell over the budget returns true without building the text, so the caller refuses
    // it with its length.
    return !eightBit || length > kTextBudget || replaced(fnum, code, once);
}

bool CommandReplace::replaceInCell(int fnum, MP3FieldCode code)
{
    wxString text;
    if (!replaced(fnum, code, text))
        return false;
    // Expand::None writes placeholders in the replacement text literally.
    m_changer.setValid(m_mode, text, fnum, code, FilesChanger::Expand::None);
    m_changer.fieldChanged(fnum, code);
    m_changer.fileModified(fnum);
    return true;
}

void CommandReplace::redoAction(int fnum, MP3FieldCode code)
{
    // Recomputes from the cell's current text and writes it without firing notifications.
    wxString text;
    if (replaced(fnum, code, text))
        m_changer.setValid(m_mode, text, fnum, code, FilesChanger::Expand::None);
}

int64_t CommandReplace::ownMemSize() const
{
    // 94 plus 8 per character of each non-empty string: find "ab" and replace "xyz" give 94 + 16 +
    // 24 = 134.
    return 94 + (m_find.empty() ? 0 : 8 * int64_t(m_find.length())) +
           (m_replace.empty() ? 0 : 8 * int64_t(m_replace.length()));
}

bool CommandReplace::execute()
{
    const int row = m_grid.cursorRow();
    const int col = m_grid.cursorCol();
    // A cursor outside the grid or on a read-only column gives false.
    if (row < 0 || row >= m_grid.rowCount() || col < 0 || col >= m_grid.colCount() || m_grid.colReadOnly(col))
        return false;
    const int fnum = m_grid.fnumAt(row);
    const MP3FieldCode code = m_grid.colCode(col);
    int64_t length = 0;
    if (!hasReplacement(fnum, code, length))
        return false;
    // One cell over the budget is refused with a count of 1.
    if (length > kTextBudget)
    {
        RefuseReplacement(length, 1);
        return false;
    }
    FileState snapshot(fnum, 1);
    // The old field value is saved before the write, for undo.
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
    // The cells first, with the length of what each would hold: a change that would
    // write more than the budget is refused before anything changes.
    struct Hit
    {
        int row;
        int col;
    };
    std::vector<Hit> hits;
    int64_t total = 0;
    const int cols = m_grid.colCount();
    // Rows are scanned in order, so the hits of one row sit next to each other, which the grouping
    // loop below relies on.
    for (int row = 0; row < m_grid.rowCount(); ++row)
    {
        const int fnum = m_grid.fnumAt(row);
        for (int col = 0; col < cols; ++col)
        {
            int64_t length = 0;
            if (m_grid.colReadOnly(col) || !hasReplacement(fnum, m_grid.colCode(col), length))
                continue;
            hits.push_back(Hit{row, col});
            total += length;
        }
    }
    if (hits.empty())
        return false;
    // The sum counts: two cells each a little over half the budget are refused together.
    if (total > kTextBudget)
    {
        RefuseReplacement(total, int64_t(hits.size()));
        return false;
    }
    bool any = false;
    // Each pass takes the hits [first, end) that share one row.
    for (size_t first = 0; first < hits.size();)
    {
        const int row = hits[first].row;
        size_t end = first;
        while (end < hits.size() && hits[end].row == row)
            ++end;
        const int fnum = m_grid.fnumAt(row);
        // Every old value is taken before the first cell of the row changes, so the
        // snapshot keeps the file's modified flag as it was.
        FileState snapshot(fnum, 0);
        for (size_t i = first; i < end; ++i)
            snapshot.saveField(m_changer, m_grid.colCode(hits[i].col), m_mode);
        for (size_t i = first; i < end; ++i)
        {
            replaceInCell(fnum, m_grid.colCode(hits[i].col));
            // Only the first row with hits moves the cursor, ending on its last replaced cell.
            if (!any)
                m_grid.goToCell(row, hits[i].col);
        }
        m_state.add(snapshot);
        any = true;
        first = end;
    }
    return any;
}
