#pragma once

#include <functional>
#include <vector>
#include <wx/defs.h>
#include <wx/string.h>

#include "shell/MenuItemInfo.h"
#include "shell/ToolItemInfo.h"

// The one table of the window's commands, keyed by the ids of CommandIds.h: how each
// looks (menu label with its accelerator, images, tool labels and tooltips), what the
// window must meet for its items and tools to be on, and where it goes. The menu bar,
// the tool bars, the grid's and the panes' menus, the item tables (MiiMap, TiiMap,
// TiiMap16) and the frame's routing all read it; the places of the items in the menus
// and tool bars are the layouts below.
//
// Adding a command: its id in CommandIds.h, its record and its places here, its
// handler in the frame's command table, the grid's command table or a pane.

// What the window must meet for a command's items and tools to be on; a record needs
// all of its bits.
enum CommandNeed : unsigned
{
    kNeedsNothing = 0,
    kNeedsFiles = 1u << 0,    // the files grid shows files: rows and columns
    kNeedsModified = 1u << 1, // some loaded file is modified
    kNeedsUndo = 1u << 2,     // the history has a command to undo
    kNeedsRedo = 1u << 3,     // the history has a command to redo
    kNeedsColumns = 1u << 4,  // the files grid shows a column
    kNeedsNotId3v1 = 1u << 5, // the tag mode is not ID3v1 (no pictures in an ID3v1 tag)
};

struct CommandRecord
{
    int id = 0;
    MenuItemInfo menu;      // label empty: no menu item
    ToolItemInfo tool;      // the main tool bar's tool (24 pixels); label empty: none
    ToolItemInfo smallTool; // a pane tool bar's tool (16 pixels); label empty: none
    unsigned needs = kNeedsNothing;
    // It acts on whatever holds the keyboard focus: the files grid, a pane or a text box.
    bool followsFocus = false;
};

// Every record, in table order.
const std::vector<CommandRecord>& CommandRecords();
// The record of an id; null for an id without one (encodings, sorting, columns).
const CommandRecord* FindCommand(int id);
// Whether the items of the id are on when the window meets `met` (CommandNeed
// bits): every need met. An id without a record needs nothing.
bool CommandEnabled(int id, unsigned met);
// For every record that needs one of `needs` (every record for kAllNeeds): whether
// its items are on under `met`.
constexpr unsigned kAllNeeds = ~0u;
void ForEachCommandState(unsigned needs, unsigned met, const std::function<void(int id, bool on)>& apply);
// `met` with `need` set or cleared.
inline unsigned WithNeed(unsigned met, unsigned need, bool on)
{
    return on ? met | need : met & ~need;
}

// One entry of a menu or a tool bar, as the window shows it.
struct MenuEntry
{
    enum Kind
    {
        Item,            // a normal item (a normal tool)
        Check,           // a check item (a toggle tool), checked at first when `value` is 1
        Radio,           // a radio item, checked when `value` is the current one
        Separator,
        Submenu,         // `caption` (with `image`) over `entries`
        ViewEncodings,   // the view-encoding menu, captioned `caption`
        ChangeEncodings, // the change-encoding menu, captioned by the tag mode
        SortMenu,        // where the files grid's sort menu goes once it is given
    };
    Kind kind = Item;
    int id = wxID_ANY;
    int value = 0;
    wxString caption; // an item's label in place of its record's, where it differs
    wxString image;
    std::vector<MenuEntry> entries;
};

struct MenuBarMenu
{
    wxString caption;
    std::vector<MenuEntry> entries;
};

const std::vector<MenuBarMenu>& MenuBarLayout();
const std::vector<MenuEntry>& MainToolBarLayout();
// The files grid's cell menu and its row-label menu.
const std::vector<MenuEntry>& GridCellMenuLayout();
const std::vector<MenuEntry>& GridRowMenuLayout();
// The context menus of a tag properties view and of the batch editor's rows.
const std::vector<MenuEntry>& TagPaneMenuLayout();
const std::vector<MenuEntry>& BatchEditorMenuLayout();
// Whether an item of the layout (or of its submenus) runs the id.
bool LayoutHolds(const std::vector<MenuEntry>& layout, int id);
