#pragma once

#include <memory>

#include "core/Command.h"
#include "core/UndoHistory.h"
#include "shell/CommandGuard.h"

// The one entry of the panes' commands (their menu items, tools, keys and clicks), as
// the grid's commands have theirs: nothing runs while a long operation runs, and the
// command made is run by the undo history, which keeps it when it did something. A
// pane's commands are the rows of its table (per id range, how the command is made
// from the pane, and when its tool is on); a row that acts by itself (a view setting,
// a copy) makes none.
// Whatever a command works on must live until it has run: a pane that hands it a
// selection makes both in the same call (RunPaneCommand with a factory).
//
// Adding a pane command: its id and record (CommandIds.h, CommandTable.cpp), its place
// in the pane's menu layout or tool bar, one row of the pane's table.

template <class Owner>
struct PaneCommand
{
    int first;
    int last;
    std::unique_ptr<Command> (*make)(Owner& pane, int id);
    // Whether its tool is on; null: always.
    bool (*on)(const Owner& pane) = nullptr;
};

// Runs the command `make` gives (null: nothing to run) unless a long operation runs;
// whether it ran and did something.
template <class Make>
bool RunPaneCommand(Make&& make)
{
    return CommandGuard::Try([&] { return UndoHistory::Instance().run(make()); });
}

// The row of the table for an id; null when there is none.
template <class Owner, size_t N>
const PaneCommand<Owner>* FindPaneCommand(const PaneCommand<Owner> (&table)[N], int id)
{
    for (const PaneCommand<Owner>& row : table)
        if (id >= row.first && id <= row.last)
            return &row;
    return nullptr;
}

// Runs the row of the id; false when the table has none (or as above).
template <class Owner, size_t N>
bool RunPaneCommand(const PaneCommand<Owner> (&table)[N], Owner& pane, int id)
{
    const PaneCommand<Owner>* row = FindPaneCommand(table, id);
    return row && RunPaneCommand([&] { return row->make(pane, id); });
}

// The state of an id's tool: on when the table's row says so; false when it has no row.
template <class Owner, size_t N>
bool PaneCommandOn(const PaneCommand<Owner> (&table)[N], const Owner& pane, int id)
{
    const PaneCommand<Owner>* row = FindPaneCommand(table, id);
    return row && (!row->on || row->on(pane));
}
