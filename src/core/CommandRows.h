#pragma once

#include <cstdint>
#include <utility>
#include <vector>
#include <wx/string.h>

#include "core/Command.h"
#include "core/FileState.h"

class FilesChanger;
class FilesGridAccess;

// Moves the selected rows (the cursor row when no row is selected) one place up
// or down. Nothing moves when one of them is the first (last) row. Never recorded.
class CommandRowMove : public CommandWithoutUndo
{
public:
    CommandRowMove(FilesGridAccess& grid, bool up) : m_grid(grid), m_up(up) {}
    bool execute() override;

private:
    FilesGridAccess& m_grid;
    bool m_up;
};

class CommandRowUp : public CommandRowMove
{
public:
    explicit CommandRowUp(FilesGridAccess& grid) : CommandRowMove(grid, true) {}
};

class CommandRowDown : public CommandRowMove
{
public:
    explicit CommandRowDown(FilesGridAccess& grid) : CommandRowMove(grid, false) {}
};

// Hides the selected rows (the cursor row when none is selected): the files stay
// loaded and on disk; undo shows them again at their rows (their sorted places in
// a sorted grid). Keeps a file-number snapshot per file so that the history prunes
// it once the files are saved or re-read.
class CommandDeleteRows : public Command
{
public:
    CommandDeleteRows(FilesChanger& changer, FilesGridAccess& grid);
    // False when there is no row to hide.
    bool execute() override;
    void undo() override;
    void redo() override;
    FcState* state() override { return &m_state; }
    int64_t memSize() const override;

private:
    FilesChanger& m_changer;
    FilesGridAccess& m_grid;
    FcState m_state;
    std::vector<int> m_rows;        // ascending
    std::vector<int> m_fileNumbers; // the file of each row
    mutable int64_t m_memSize = 0;
};

// Finds the next cell (down: after the cursor to the end; up: before it back to
// the first cell) whose shown text matches, and makes it the cursor. No wrap.
class CommandFind : public CommandWithoutUndo
{
public:
    CommandFind(const wxString& text, FilesGridAccess& grid, bool wholeWord, bool matchCase, bool down);
    // True (also when nothing was found).
    bool execute() override;

private:
    FilesGridAccess& m_grid;
    wxString m_str;
    bool m_wholeWord;
    bool m_matchCase;
    bool m_down;
};
