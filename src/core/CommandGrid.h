#pragma once

#include <cstdint>
#include <memory>
#include <vector>
#include <wx/strconv.h>
#include <wx/string.h>

#include "core/Command.h"
#include "core/FileState.h"
#include "core/FilesChanger.h"
#include "core/Selection.h"
#include "core/StringUtils.h"

class RowOrder;

// The cell commands: they change field values of selected cells. Execute walks
// the selection once through a VisitOnce filter and lists its cells; a command may
// refuse them all then (admits), changing nothing. Otherwise every cell's stored
// value and its file's modified flag are recorded, then each cell is changed and
// fieldChanged fires for it. Undo writes the recorded values back in their stored
// form (ID3v1 bytes, line breaks) and clears the modified flag of each file that
// was clear; redo changes the recorded cells again. Undo and redo fire fileChanged
// once per snapshot. The selection is used during execute only.
//
// Which write each command uses:
//   CommandAssignValue          setValid, expanding placeholders as its creator says
//   CommandPropertyAssignValue  setValid (placeholders) when validating, else setByEnc
//   case and numbering          setValid without expansion
//   spaces                      getRaw and setRaw
//   CommandEncoding             getRaw and the raw set of the tag of its mode
//
// A cell holding 8-bit text (IsEightBitCell) is changed by the case and space
// commands through its text as shown in the view encoding, and only when all its
// bytes decode and the new text encodes back exactly; otherwise it is left as it is.
class CommandGrid : public Command, public FieldFunctor
{
public:
    // Writes with the application's current tag mode.
    CommandGrid(FilesChanger& changer, SelFields* sel);
    // Writes with the tag of `mode` (a tag pane's view).
    CommandGrid(FilesChanger& changer, SelFields* sel, TagMode mode);
    ~CommandGrid() override;

    // True, also when no cell was visited; false when the command refused its cells.
    bool execute() override;
    void undo() override;
    void redo() override;
    FcState* state() override { return &m_state; }
    int64_t memSize() const override;

    // One cell of the change walk: action, then fieldChanged.
    void operator()(int fnum, MP3FieldCode code) override;

    TagMode mode() const { return m_mode; }

protected:
    // Whether the command goes on over these cells; one that does not tells the user
    // why.
    virtual bool admits(const std::vector<SelCell>& cells) const;
    // Records every cell.
    void saveState(const std::vector<SelCell>& cells);
    // Changes one cell again on redo; by default as action.
    virtual void redoAction(int fnum, MP3FieldCode code);
    // Changes one cell.
    virtual void action(int fnum, MP3FieldCode code);
    // Bytes of the command's own fields, beyond its snapshots.
    virtual int64_t ownMemSize() const { return 16; }

    // The cell's stored value in the command's mode; for an 8-bit cell the text
    // as shown, false when its bytes do not all decode.
    bool readText(int fnum, MP3FieldCode code, wxString& text, bool& eightBit) const;

    FilesChanger& m_changer;
    TagMode m_mode;
    FcState m_state;
    SelFields* m_sel;
    mutable int64_t m_memSize = 0;
};

// The value typed into a cell (placeholders expanded) or pasted (taken literally),
// written into every selected cell. The command holds the value once; each file
// keeps its own copy. An assignment whose text, over all its cells, would pass
// the budget (TextBudget.h) is refused before anything changes, with a message.
class CommandAssignValue : public CommandGrid
{
public:
    CommandAssignValue(FilesChanger& changer, SelFields* sel, const wxString& value, FilesChanger::Expand expand);
    CommandAssignValue(FilesChanger& changer, SelFields* sel, const wxString& value, FilesChanger::Expand expand,
                       TagMode mode);

protected:
    bool admits(const std::vector<SelCell>& cells) const override;
    void action(int fnum, MP3FieldCode code) override;
    int64_t ownMemSize() const override;

    wxString m_value;
    FilesChanger::Expand m_expand;
};

// A pasted text, taken literally, written into every selected cell; refused as a
// whole, with the reason, when a cell's field takes no such paste (PastedValue.h).
class CommandPasteValue final : public CommandAssignValue
{
public:
    CommandPasteValue(FilesChanger& changer, SelFields* sel, const wxString& value, TagMode mode);

protected:
    bool admits(const std::vector<SelCell>& cells) const override;
};

// A value set in the properties pane, in the pane's tag mode. Only text typed
// into a row expands placeholders; a pasted text is written as it is.
class CommandPropertyAssignValue : public CommandAssignValue
{
public:
    CommandPropertyAssignValue(FilesChanger& changer, SelFields* sel, const wxString& value, TagMode mode,
                               bool validate, FilesChanger::Expand expand = FilesChanger::Expand::Placeholders);

protected:
    void action(int fnum, MP3FieldCode code) override;

    bool m_validate;
};

// Upper, lower and capitalised case of the text as shown.
class CommandCase : public CommandGrid
{
public:
    using CommandGrid::CommandGrid;

protected:
    void action(int fnum, MP3FieldCode code) override;
    virtual wxString changeCase(const wxString& text) const = 0;
};

template <wxString (*Change)(const wxString&)>
class CommandCaseWith final : public CommandCase
{
public:
    using CommandCase::CommandCase;

protected:
    wxString changeCase(const wxString& text) const override { return Change(text); }
};

using CommandUpper = CommandCaseWith<UpperCase>;
using CommandLower = CommandCaseWith<LowerCase>;
// The first letter upper-cased, the rest lower-cased.
using CommandCapitalized = CommandCaseWith<CapitalizeFirst>;
// The first letter of every word upper-cased, the rest lower-cased.
using CommandAllCapitalized = CommandCaseWith<CapitalizeWords>;

// White-space clean-up of the stored text, without validation.
class CommandSpaces : public CommandGrid
{
public:
    using CommandGrid::CommandGrid;

protected:
    void action(int fnum, MP3FieldCode code) override;
    virtual wxString clean(const wxString& text) const = 0;
};

template <wxString (*Clean)(const wxString&)>
class CommandSpacesWith final : public CommandSpaces
{
public:
    using CommandSpaces::CommandSpaces;

protected:
    wxString clean(const wxString& text) const override { return Clean(text); }
};

// White space is space, tab, CR, LF, VT and FF.
wxString RemoveLeadingWhiteSpace(const wxString& text);
wxString RemoveTrailingWhiteSpace(const wxString& text);
// Every " " becomes "_", and back.
wxString SpacesToUnderscores(const wxString& text);
wxString UnderscoresToSpaces(const wxString& text);

using CommandRemoveLeftSpaces = CommandSpacesWith<RemoveLeadingWhiteSpace>;
using CommandRemoveRightSpaces = CommandSpacesWith<RemoveTrailingWhiteSpace>;
using CommandReplaceSpaces = CommandSpacesWith<SpacesToUnderscores>;
using CommandReplaceUnderscores = CommandSpacesWith<UnderscoresToSpaces>;

// Reads text again in another character set. A Unicode field (or a file field)
// is taken as the bytes its characters have in the view encoding and read in the
// chosen set; an 8-bit field's shown text becomes the bytes of the chosen set.
// Nothing changes in the common view, in the file name, for a name without a
// converter, or in a cell where either conversion fails. Recorded in every case.
class CommandEncoding final : public CommandGrid
{
public:
    CommandEncoding(FilesChanger& changer, SelFields* sel, const wxString& charsetName);
    CommandEncoding(FilesChanger& changer, SelFields* sel, const wxString& charsetName, TagMode mode);
    ~CommandEncoding() override;

    // Whether the name gave a converter (the grid makes the command only then).
    bool isOk() const { return static_cast<bool>(m_conv); }

protected:
    void action(int fnum, MP3FieldCode code) override;

private:
    std::unique_ptr<wxMBConv> m_conv;
};

// Writes the number of each cell's row (1 for the first row) in the grid's row
// order at the time of the write: redo after sorting numbers by the new order.
// A file without a row is left as it is.
class CommandRowNumber : public CommandGrid
{
public:
    CommandRowNumber(FilesChanger& changer, SelFields* sel, const RowOrder& rows);

protected:
    void action(int fnum, MP3FieldCode code) override;
    int64_t ownMemSize() const override { return 20; }
    // The number written for a row.
    virtual long long numberOf(int row) const { return row + 1LL; }

    const RowOrder& m_rows;
};

// Numbers rows from the first selected row: that row gets 1.
class CommandRelNumber final : public CommandRowNumber
{
public:
    CommandRelNumber(FilesChanger& changer, SelFields* sel, const RowOrder& rows, int firstRow);

protected:
    int64_t ownMemSize() const override { return 24; }
    long long numberOf(int row) const override { return static_cast<long long>(row) - m_firstRow + 1; }

private:
    int m_firstRow;
};
