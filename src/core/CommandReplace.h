#pragma once

#include "core/CommandGrid.h"
#include "core/StringUtils.h"

class FilesGridAccess;

// Replaces the find text in the cursor cell. The stored text is read (an 8-bit
// cell through the view encoding, left alone when its bytes do not decode or the
// new text does not encode back exactly) and written without placeholder expansion.
// False when the cursor column is read-only or nothing matched. A replacement
// that would write more than the text budget (TextBudget.h) is refused before
// anything changes, with a message.
class CommandReplace : public CommandGrid
{
public:
    CommandReplace(FilesChanger& changer, FilesGridAccess& grid, const wxString& find, const wxString& replace,
                   bool wholeWord, bool matchCase);
    bool execute() override;
    // One cell: true when something was replaced (fieldChanged and fileModified fired).
    bool replaceInCell(int fnum, MP3FieldCode code);

protected:
    void redoAction(int fnum, MP3FieldCode code) override;
    int64_t ownMemSize() const override;
    // The cell's text with the replacement made; false when nothing is replaced.
    bool replaced(int fnum, MP3FieldCode code, wxString& text) const;

    // Whether the cell's text has a replacement: its length once replaced (-1: none).
    bool hasReplacement(int fnum, MP3FieldCode code, int64_t& length) const;

    FilesGridAccess& m_grid;
    TextReplacer m_replacer;
    wxString m_find;
    wxString m_replace;
    bool m_wholeWord;
    bool m_matchCase;
};

// Replaces in every editable shown cell of every row, as one undoable step. The
// cursor ends on the last replaced cell of the first row with a replacement.
class CommandReplaceAll : public CommandReplace
{
public:
    using CommandReplace::CommandReplace;
    bool execute() override;
};
