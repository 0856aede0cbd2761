/*
 * Tests the rules that turn a key on the grid into an action: a menu command, the key passed on
 * (possibly as another code), the editor, the popup menu, a cursor jump, leaving the grid,
 * deferring to menu accelerators, or swallowing the key. GridKeyDown handles key-down events and
 * GridChar handles characters, and both read a GridShape that holds the row and column counts and
 * the cursor. Each case checks only the fields its action fills in: id for a command, row and
 * column for a jump, and the key code otherwise.
 */
#include <gtest/gtest.h>

#include <wx/defs.h>

#include "CommandIds.h"
#include "grid/GridKeyRules.h"

namespace
{
// One key and the result expected for it. The meaning of value depends on the action.
struct KeyCase
{
    const char* what;
    int keyCode;
    int modifiers;
    GridKey::Action action;
    int value; // the command id, the key passed on, or the target row
    int col;   // the target column of GoTo
};

// Three rows, four columns, the cursor on (1, 2).
const GridShape kGrid{3, 4, 1, 2};
} // namespace

// With the cursor at row 1, column 2: Home goes to (0,2), Shift+Home to (1,0), Ctrl+Home to (0,0),
// End to (2,2), Shift+End to (1,3), and Ctrl+End to (2,3). Keypad navigation keys are passed on as
// their main-key codes.
TEST(GridKeyRulesTest, KeyDownOnAGridWithCells)
{
    const KeyCase cases[] = {
        {"Ctrl+C", 'C', wxMOD_CONTROL, GridKey::Command, ID_Menu_Copy, 0},
        {"Ctrl+V", 'V', wxMOD_CONTROL, GridKey::Command, ID_Menu_Paste, 0},
        {"Ctrl+X", 'X', wxMOD_CONTROL, GridKey::Command, ID_Menu_Cut, 0},
        {"Ctrl+Shift+C", 'C', wxMOD_CONTROL | wxMOD_SHIFT, GridKey::Command, ID_Menu_CopyTag, 0},
        {"Ctrl+Shift+V", 'V', wxMOD_CONTROL | wxMOD_SHIFT, GridKey::Command, ID_Menu_PasteTag, 0},
        {"Ctrl+Shift+X", 'X', wxMOD_CONTROL | wxMOD_SHIFT, GridKey::Command, ID_Menu_CutTag, 0},
        {"C alone", 'C', wxMOD_NONE, GridKey::Pass, 'C', 0},
        {"Delete", WXK_DELETE, wxMOD_NONE, GridKey::Command, ID_Menu_Delete, 0},
        {"keypad Delete", WXK_NUMPAD_DELETE, wxMOD_NONE, GridKey::Command, ID_Menu_Delete, 0},
        {"Enter", WXK_RETURN, wxMOD_NONE, GridKey::Edit, WXK_RETURN, 0},
        {"keypad Enter", WXK_NUMPAD_ENTER, wxMOD_NONE, GridKey::Edit, WXK_NUMPAD_ENTER, 0},
        {"menu key", WXK_MENU, wxMOD_NONE, GridKey::PopupMenu, WXK_MENU, 0},
        {"Home", WXK_HOME, wxMOD_NONE, GridKey::GoTo, 0, 2},
        {"Shift+Home", WXK_HOME, wxMOD_SHIFT, GridKey::GoTo, 1, 0},
        {"Ctrl+Home", WXK_HOME, wxMOD_CONTROL, GridKey::GoTo, 0, 0},
        {"End", WXK_END, wxMOD_NONE, GridKey::GoTo, 2, 2},
        {"Shift+End", WXK_NUMPAD_END, wxMOD_SHIFT, GridKey::GoTo, 1, 3},
        {"Ctrl+End", WXK_END, wxMOD_CONTROL, GridKey::GoTo, 2, 3},
        {"Alt+Home", WXK_HOME, wxMOD_ALT, GridKey::Pass, WXK_HOME, 0},
        {"F2", WXK_F2, wxMOD_NONE, GridKey::Accelerator, 0, 0},
        {"Insert", WXK_INSERT, wxMOD_NONE, GridKey::Accelerator, 0, 0},
        {"keypad Up", WXK_NUMPAD_UP, wxMOD_NONE, GridKey::Pass, WXK_UP, 0},
        {"keypad PageDown", WXK_NUMPAD_PAGEDOWN, wxMOD_NONE, GridKey::Pass, WXK_PAGEDOWN, 0},
        {"Tab inside the row", WXK_TAB, wxMOD_NONE, GridKey::Pass, WXK_TAB, 0},
        {"Shift+Tab inside the row", WXK_TAB, wxMOD_SHIFT, GridKey::Pass, WXK_TAB, 0},
    };
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const GridKey key = GridKeyDown(c.keyCode, c.modifiers, kGrid);
        EXPECT_EQ(c.action, key.action);
        if (c.action == GridKey::Command)
        {
            EXPECT_EQ(c.value, key.id);
        }
        else if (c.action == GridKey::GoTo)
        {
            EXPECT_EQ(c.value, key.row);
            EXPECT_EQ(c.col, key.col);
        }
        else if (c.action != GridKey::Accelerator)
        {
            EXPECT_EQ(c.value, key.keyCode);
        }
    }
}

// On kGrid, Tab leaves forward from column 3, the last of 4, and Shift+Tab leaves backward from
// column 0. Each stays in the row otherwise.
TEST(GridKeyRulesTest, TabLeavesTheGridAtItsEdgesAndWithoutCells)
{
    GridShape last = kGrid;
    last.cursorCol = 3;
    const GridKey forward = GridKeyDown(WXK_TAB, wxMOD_NONE, last);
    EXPECT_EQ(GridKey::LeaveGrid, forward.action);
    EXPECT_FALSE(forward.backward);

    GridShape first = kGrid;
    first.cursorCol = 0;
    const GridKey backward = GridKeyDown(WXK_TAB, wxMOD_SHIFT, first);
    EXPECT_EQ(GridKey::LeaveGrid, backward.action);
    EXPECT_TRUE(backward.backward);
    // Shift+Tab at the last column stays in the row.
    EXPECT_EQ(GridKey::Pass, GridKeyDown(WXK_TAB, wxMOD_SHIFT, last).action);

    // Both a grid with no rows and a grid with no columns carry a cursor of -1.
    for (const GridShape& empty : {GridShape{0, 4, -1, -1}, GridShape{3, 0, -1, -1}})
    {
        EXPECT_EQ(GridKey::LeaveGrid, GridKeyDown(WXK_TAB, wxMOD_NONE, empty).action);
        // Without cells only the menu accelerators work: no clipboard, no editor.
        EXPECT_EQ(GridKey::Accelerator, GridKeyDown('C', wxMOD_CONTROL, empty).action);
        EXPECT_EQ(GridKey::Accelerator, GridKeyDown(WXK_RETURN, wxMOD_NONE, empty).action);
        EXPECT_EQ(GridKey::Accelerator, GridKeyDown(WXK_DELETE, wxMOD_NONE, empty).action);
        EXPECT_EQ(GridKey::Swallow, GridChar('a', wxMOD_NONE, empty).action);
    }
}

// Character events give the same results as key-down for Delete, Ctrl+End and function keys. A
// plain letter is passed on with its own code.
TEST(GridKeyRulesTest, KeysThatComeAsCharacters)
{
    const GridKey del = GridChar(WXK_DELETE, wxMOD_NONE, kGrid);
    EXPECT_EQ(GridKey::Command, del.action);
    EXPECT_EQ(ID_Menu_Delete, del.id);
    const GridKey end = GridChar(WXK_END, wxMOD_CONTROL, kGrid);
    EXPECT_EQ(GridKey::GoTo, end.action);
    EXPECT_EQ(2, end.row);
    EXPECT_EQ(3, end.col);
    EXPECT_EQ(GridKey::Accelerator, GridChar(WXK_F5, wxMOD_NONE, kGrid).action);
    const GridKey letter = GridChar('a', wxMOD_NONE, kGrid);
    EXPECT_EQ(GridKey::Pass, letter.action);
    EXPECT_EQ('a', letter.keyCode);
}
