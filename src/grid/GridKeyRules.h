#pragma once

// What a key pressed in the files grid does, decided from the key and the grid's
// shape alone (headless-testable; FTGrid carries the decision out). Keys that are not
// the grid's own go on to the grid's default handling and the menu accelerators.

struct GridShape
{
    int rows = 0;
    int cols = 0;
    int cursorRow = -1;
    int cursorCol = -1;

    bool hasCells() const { return rows > 0 && cols > 0; }
};

struct GridKey
{
    enum Action
    {
        Pass,        // the grid's own handling, with `keyCode` (a keypad key as its main key)
        Swallow,     // nothing at all
        Accelerator, // only a menu item whose accelerator it is
        LeaveGrid,   // the focus moves to the next (`backward`: previous) control
        Edit,        // Enter: starts the cell's editor, or ends it
        PopupMenu,   // the cell menu pops up, then the grid's own handling
        Command,     // the grid's command `id`
        GoTo,        // the cursor moves to (`row`, `col`)
    };
    Action action = Pass;
    int keyCode = 0;
    int id = 0;
    int row = -1;
    int col = -1;
    bool backward = false;
};

// A key-down event of `keyCode` with the toolkit's modifier flags.
GridKey GridKeyDown(int keyCode, int modifiers, const GridShape& grid);
// A character event (keys that come as characters: Delete, Home, End, function keys).
GridKey GridChar(int keyCode, int modifiers, const GridShape& grid);
