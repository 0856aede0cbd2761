#pragma once

#include <vector>

class FilesTableCtrl;

// The files grid's command table (GridCommands.cpp): per command id, what it works on
// (the selected cells, the cursor cell, the cursor row's file, the selected files or
// the grid as a whole) and how its command is made. Every one runs the same way:
// under the one guard, only when the grid meets what its record needs, after the cell
// edit has ended, with the selection it works on, through the undo history (which
// keeps it when it changed something). The cell and row menus, the grid's keys and
// the main window's forwarded items all reach it through the grid's menu events.
//
// The commands on field texts and tags (case, spaces, the clipboard, the tag clipboard,
// delete tag, change encoding, Go by URL) are the ones the tag panes share
// (FieldCommands.h); the table holds the grid's own. Adding a grid command: its record
// (CommandTable.h) and one entry of the table.

// Whether the grid runs the command of that id.
bool IsGridCommand(int id);
// Runs it over the grid of `table`; false when it did not run or changed nothing.
bool RunGridCommand(FilesTableCtrl& table, int id);
// Every id of the table, in table order.
std::vector<int> GridCommandIds();
