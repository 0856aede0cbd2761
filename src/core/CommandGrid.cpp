/*
 * Implements the cell commands. Execute collects the selection's cells once, lets the command
 * refuse them, snapshots them, and then runs the subclass's action on each cell followed by
 * fieldChanged. Undo restores the snapshots, redo reruns the action on the recorded cells, and
 * both fire fileChanged once per snapshot. readText and the encode checks route the case and space
 * changes of 8-bit cells through the view encoding, so that stored bytes change only when the text
 * converts both ways.
 */
#include "core/CommandGrid.h"

#include <set>
#include <wx/debug.h>

#include "Singleton.h"
#include "core/DisplayText.h"
#include "core/PastedValue.h"
#include "core/TextBudget.h"
#include "core/RowOrder.h"
#include "tag/CharsetConv.h"
#include "tag/CurrentEncoding.h"
#include "tag/CurrentTagMode.h"
#include "tag/MP3File.h"
#include "tag/Text8bit.h"

namespace
{
bool IsWhiteSpace(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

wxString ReplaceAll(wxString text, const wxString& from, const wxString& to)
{
    text.Replace(from, to, true);
    return text;
}

} // namespace

// CommandGrid

CommandGrid::CommandGrid(FilesChanger& changer, SelFields* sel)
    : CommandGrid(changer, sel, CurrentTagMode::Instance()->mode())
{
}

CommandGrid::CommandGrid(FilesChanger& changer, SelFields* sel, TagMode mode)
    : m_changer(changer), m_mode(mode), m_sel(sel)
{
}

CommandGrid::~CommandGrid() = default;

bool CommandGrid::execute()
{
    // With no selection, the check fails and execute returns true without changing anything. The
    // selection is dropped after the walk, so a second execute also ends here.
    wxCHECK_MSG(m_sel, true, wxS("m_sel"));
    // A cell the selection hands over twice is recorded and changed once.
    std::vector<SelCell> cells;
    // Cells are collected first so that admits sees all of them before anything is recorded or
    // changed.
    FieldFn collect([&cells](int fnum, MP3FieldCode code) { cells.push_back(SelCell{fnum, code}); });
    OnceFieldFunctor once(collect);
    m_sel->foreachField(once);
    m_sel = nullptr;
    if (!admits(cells))
        return false;
    // Snapshots are taken before any write, so undo restores the values from before this command.
    saveState(cells);
    for (const SelCell& cell : cells)
        (*this)(cell.fnum, cell.code);
    return true;
}

bool CommandGrid::admits(const std::vector<SelCell>&) const
{
    // By default every cell list is accepted, including an empty one.
    return true;
}

void CommandGrid::saveState(const std::vector<SelCell>& cells)
{
    // Each file's snapshot is made with room for all its fields.
    SaveStateFunctor save(m_changer, m_state, m_mode);
    save.recordAll(cells);
    save.release();
}

void CommandGrid::operator()(int fnum, MP3FieldCode code)
{
    action(fnum, code);
    // fieldChanged follows every action, even one that left the cell as it was.
    m_changer.fieldChanged(fnum, code);
}

void CommandGrid::undo()
{
    for (const FileState& s : m_state)
    {
        s.restoreFields(m_changer);
        m_changer.fileChanged(s.fnum());
    }
}

void CommandGrid::redo()
{
    for (const FileState& s : m_state)
    {
        for (int i = 0; i < s.count(); ++i)
            redoAction(s.fnum(), s.code(i));
        m_changer.fileChanged(s.fnum());
    }
}

void CommandGrid::redoAction(int fnum, MP3FieldCode code)
{
    action(fnum, code);
}

void CommandGrid::action(int, MP3FieldCode) {}

int64_t CommandGrid::memSize() const
{
    // The size is computed on first use and then cached.
    if (m_memSize == 0)
        m_memSize = m_state.memSize() + ownMemSize();
    return m_memSize;
}

bool CommandGrid::readText(int fnum, MP3FieldCode code, wxString& text, bool& eightBit) const
{
    text = m_changer.getRaw(fnum, code, m_mode);
    eightBit = IsEightBitCell(*m_changer.file(fnum), code, m_mode);
    // For an 8-bit cell the raw value holds bytes, which are decoded into the shown text; the
    // result is false when they do not all decode.
    if (!eightBit)
        return true;
    const wxString bytes = text;
    return DecodeViewText(bytes, text);
}

// CommandAssignValue

CommandAssignValue::CommandAssignValue(FilesChanger& changer, SelFields* sel, const wxString& value,
                                       FilesChanger::Expand expand)
    : CommandGrid(changer, sel), m_value(value), m_expand(expand)
{
}

CommandAssignValue::CommandAssignValue(FilesChanger& changer, SelFields* sel, const wxString& value,
                                       FilesChanger::Expand expand, TagMode mode)
    : CommandGrid(changer, sel, mode), m_value(value), m_expand(expand)
{
}

bool CommandAssignValue::admits(const std::vector<SelCell>& cells) const
{
    // AdmitText is given the value's length and the cell count, for example 1000 and 50 for a
    // 1000-character value written into 50 cells.
    return AdmitText(int64_t(m_value.length()), int64_t(cells.size()));
}

void CommandAssignValue::action(int fnum, MP3FieldCode code)
{
    m_changer.setValid(m_mode, m_value, fnum, code, m_expand);
}

int64_t CommandAssignValue::ownMemSize() const
{
    // An empty value adds nothing to 52; otherwise each character adds 8, so a 10-character value
    // gives 132.
    return 52 + (m_value.empty() ? 0 : 8 * static_cast<int64_t>(m_value.length()));
}

// CommandPasteValue

CommandPasteValue::CommandPasteValue(FilesChanger& changer, SelFields* sel, const wxString& value, TagMode mode)
    : CommandAssignValue(changer, sel, value, FilesChanger::Expand::None, mode)
{
}

bool CommandPasteValue::admits(const std::vector<SelCell>& cells) const
{
    // Each field asked once: one message for the paste, however many cells refuse it.
    std::set<int> asked;
    // Fields are keyed by code, so a paste over 100 cells of one column asks once. The first
    // refusal stops the whole paste before the budget check runs.
    for (const SelCell& cell : cells)
        if (asked.insert(int(cell.code)).second && !AdmitPastedValue(cell.code, m_value))
            return false;
    return CommandAssignValue::admits(cells);
}

// CommandPropertyAssignValue

CommandPropertyAssignValue::CommandPropertyAssignValue(FilesChanger& changer, SelFields* sel, const wxString& value,
                                                       TagMode mode, bool validate, FilesChanger::Expand expand)
    : CommandAssignValue(changer, sel, value, expand, mode), m_validate(validate)
{
}

void CommandPropertyAssignValue::action(int fnum, MP3FieldCode code)
{
    // Only the validating path uses m_expand; setByEnc is given the value without it.
    if (m_validate)
        m_changer.setValid(m_mode, m_value, fnum, code, m_expand);
    else
        m_changer.setByEnc(fnum, m_value, code, m_mode);
}

// Case

void CommandCase::action(int fnum, MP3FieldCode code)
{
    wxString text;
    bool eightBit = false;
    // A cell whose bytes do not all decode is left unchanged.
    if (!readText(fnum, code, text, eightBit))
        return;
    text = changeCase(text);
    wxString bytes;
    // The encoded bytes serve only as a check: an 8-bit cell whose new text has no byte form in
    // the view encoding is left alone. Otherwise the text goes through setValid.
    if (eightBit && !EncodeViewText(text, bytes))
        return;
    m_changer.setValid(m_mode, text, fnum, code, FilesChanger::Expand::None);
}

// Spaces

void CommandSpaces::action(int fnum, MP3FieldCode code)
{
    wxString text;
    bool eightBit = false;
    if (!readText(fnum, code, text, eightBit))
        return;
    text = clean(text);
    if (!eightBit)
    {
        // A cell that is not 8-bit takes the cleaned text as it is.
        m_changer.setRaw(fnum, text, code, m_mode);
        return;
    }
    wxString bytes;
    if (!EncodeViewText(text, bytes))
        return;
    // The ID3v1 tag itself stores the bytes; the common view takes the text and
    // stores the same bytes in ID3v1.
    MP3File* file = m_changer.file(fnum);
    // The tags are compared by pointer: this is true when the mode's tag is the ID3v1 tag itself,
    // and false in the common view.
    const bool id3v1 = file->chooseTag(m_mode) == file->chooseTag(Id3v1Tag);
    m_changer.setRaw(fnum, id3v1 ? bytes : text, code, m_mode);
}

wxString RemoveLeadingWhiteSpace(const wxString& text)
{
    size_t i = 0;
    // For example, " \tAbc " becomes "Abc ".
    while (i < text.length() && IsWhiteSpace(text[i]))
        ++i;
    return text.Mid(i);
}

wxString RemoveTrailingWhiteSpace(const wxString& text)
{
    size_t n = text.length();
    // For example, " Abc\n" becomes " Abc".
    while (n > 0 && IsWhiteSpace(text[n - 1]))
        --n;
    return text.Left(n);
}

wxString SpacesToUnderscores(const wxString& text)
{
    return ReplaceAll(text, wxS(" "), wxS("_"));
}

wxString UnderscoresToSpaces(const wxString& text)
{
    return ReplaceAll(text, wxS("_"), wxS(" "));
}

// CommandEncoding

CommandEncoding::CommandEncoding(FilesChanger& changer, SelFields* sel, const wxString& charsetName)
    : CommandGrid(changer, sel), m_conv(MakeCharsetConv(charsetName))
{
}

CommandEncoding::CommandEncoding(FilesChanger& changer, SelFields* sel, const wxString& charsetName, TagMode mode)
    : CommandGrid(changer, sel, mode), m_conv(MakeCharsetConv(charsetName))
{
}

CommandEncoding::~CommandEncoding() = default;

void CommandEncoding::action(int fnum, MP3FieldCode code)
{
    // The cell is left alone without a converter, in the common view, or for the file name, yet it
    // is still recorded and fieldChanged still fires.
    if (!m_conv || m_mode == CommonTag || code == MP3FieldCode::Filename)
        return;
    const wxMBConv& view = Singleton<CurrentEncoding>::Instance().conv();
    const wxString stored = m_changer.getRaw(fnum, code, m_mode);
    wxString text;
    if (IsEightBitCell(*m_changer.file(fnum), code, m_mode))
    {
        // The text as shown becomes the bytes of the chosen set.
        wxString shown;
        if (!DecodeBytesStrict(view, stored, shown) || !EncodeTextStrict(*m_conv, shown, text))
            return;
    }
    else
    {
        // The characters are taken as their bytes in the view encoding and read
        // in the chosen set.
        wxString bytes;
        if (!EncodeTextStrict(view, stored, bytes) || !DecodeBytesStrict(*m_conv, bytes, text))
            return;
    }
    // set, not setValid, stores the converted text.
    m_changer.set(fnum, code, text, m_mode);
}

// Numbering

CommandRowNumber::CommandRowNumber(FilesChanger& changer, SelFields* sel, const RowOrder& rows)
    : CommandGrid(changer, sel), m_rows(rows)
{
}

void CommandRowNumber::action(int fnum, MP3FieldCode code)
{
    // The row is looked up when the action runs, so redo after a sort numbers by the new order. A
    // file whose row is negative is skipped.
    const int row = m_rows.rowOf(fnum);
    if (row < 0)
        return;
    // For row index 4 this writes "5" by default; CommandRelNumber with first row 3 writes 4 - 3 +
    // 1 = "2".
    m_changer.setValid(m_mode, FormatInt(numberOf(row)), fnum, code, FilesChanger::Expand::None);
}

CommandRelNumber::CommandRelNumber(FilesChanger& changer, SelFields* sel, const RowOrder& rows, int firstRow)
    : CommandRowNumber(changer, sel, rows), m_firstRow(firstRow)
{
}
