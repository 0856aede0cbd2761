#pragma once

#include <memory>
#include <optional>
#include <vector>
#include <wx/string.h>

#include "tag/MP3FieldCode.h"

class Command;
class FilesChanger;
class SelFields;
class SelFnums;

// The commands on field texts and tags that the files grid, the tag panes and the batch
// editor offer alike, one record per command id: case and spaces, the clipboard, the
// tag clipboard, deleting tags, reading 8-bit text again in another charset, and
// opening a web address. A record says what its command works on; the window hands it
// those cells or files (the grid its selection, a tag pane its row and the file it
// shows) and runs the command it makes through the undo history. The batch editor,
// whose rows hold texts to be written later rather than fields, changes a row's text
// with the record's edit.
//
// Adding one: its id and record (CommandIds.h, CommandTable.cpp), an entry here, its
// places in the menu layouts.

// What a record's command works on.
enum class FieldTarget
{
    Cells,       // the selected cells (a tag pane: its row)
    FocusedCell, // the cell the user works in: the grid's cursor cell, a tag pane's row
    FocusedFile, // that cell's file
    Files,       // the selected files, else the focused cell's file
    Address,     // the web address of the cell whose menu offered the command
};

// What the window hands a record's command.
struct FieldCommandArgs
{
    FieldCommandArgs(int commandId, FilesChanger& filesChanger, TagMode tagMode)
        : id(commandId), changer(filesChanger), mode(tagMode)
    {
    }

    int id;
    FilesChanger& changer;
    TagMode mode;                // the tag the cells are read and written in
    SelFields* cells = nullptr;  // Cells, FocusedCell
    SelFnums* files = nullptr;   // FocusedFile, Files
    wxString text;               // FocusedCell: its text as shown; Address: the address
    bool readOnly = false;       // the focused cell is only read (copied), never written
    wxString charset;            // rereadsText: the name of the id's charset
};

// What an edit makes of a text: the new text, or nothing when it stays.
using TextEdit = std::optional<wxString> (*)(const wxString& text, bool readOnly);

struct FieldCommand
{
    int first;
    int last;
    FieldTarget target;
    // The command over what the args hold; null when it did its work without one (a
    // copy) or has nothing to do.
    std::unique_ptr<Command> (*make)(const FieldCommandArgs& args);
    // The same for a text being edited, the clipboard used as for a field; null for
    // the commands on files, charsets and addresses.
    TextEdit edit;
    // Reads 8-bit text again in the charset of its id (FieldCommandArgs::charset).
    bool rereadsText;
};

// The record of an id; null for an id without one.
const FieldCommand* FindFieldCommand(int id);
// Every id that has a record, in table order.
std::vector<int> FieldCommandIds();
