/*
 * Checks DecideGridKey, which turns the description of a key press in the field grid into a single
 * action. Small builders set up that description: Key() starts from a plain key on a selected row,
 * and each wrapper takes a copy, sets one or two flags and returns it, so they nest. The test then
 * walks a table of cases, and each failure names its case.
 */
#include <gtest/gtest.h>

#include <wx/defs.h>

#include "panels/fields/GridKeys.h"

namespace
{
using A = GridKeyAction;

// A key on a selected editable row, the grid focused, no editor open.
GridKeyInput Key(int code)
{
    // Only the code and the selection are set; the other fields keep the defaults of GridKeyInput.
    GridKeyInput key;
    key.code = code;
    key.hasSelection = true;
    return key;
}
GridKeyInput Ctrl(int code)
{
    GridKeyInput key = Key(code);
    key.ctrl = true;
    return key;
}
GridKeyInput Shift(GridKeyInput key)
{
    key.shift = true;
    return key;
}
// A key that comes from an open editor which also holds the focus; the editor cases need both
// flags.
GridKeyInput InEditor(GridKeyInput key)
{
    key.fromEditor = true;
    key.editorFocused = true;
    return key;
}
GridKeyInput ReadOnly(GridKeyInput key)
{
    key.rowReadOnly = true;
    return key;
}
GridKeyInput Category(GridKeyInput key)
{
    key.rowCategory = true;
    return key;
}
GridKeyInput NoSelection(GridKeyInput key)
{
    key.hasSelection = false;
    return key;
}
// A row button alone lets F4 and Alt+Down press it; Insert presses it only when `insert` is true.
GridKeyInput WithButton(GridKeyInput key, bool insert = false)
{
    key.rowHasButton = true;
    key.insertPressesButton = insert;
    return key;
}
GridKeyInput Alt(GridKeyInput key)
{
    key.alt = true;
    return key;
}
// A frozen grid overrides every other flag, Ctrl+V included.
GridKeyInput Frozen(GridKeyInput key)
{
    key.frozen = true;
    return key;
}

struct Case
{
    const char* what;
    GridKeyInput key;
    GridKeyAction action;
};

TEST(GridKeysTest, KeyTable)
{
    // Editor focus hands the clipboard, Delete, Home and End keys back to the editor as PassOn. A
    // read-only row blocks Enter but still copies. A category row blocks Delete and Insert.
    // Without a selection, Tab and Delete pass on while Enter and Ctrl+C do nothing.
    const Case cases[] = {
        {"frozen grid ignores keys", Frozen(Key(WXK_TAB)), A::Ignore},
        {"frozen grid ignores Ctrl+V", Frozen(Ctrl('V')), A::Ignore},
        {"Tab", Key(WXK_TAB), A::TabNext},
        {"Ctrl+Tab is Tab", Ctrl(WXK_TAB), A::TabNext},
        {"Tab in an editor", InEditor(Key(WXK_TAB)), A::TabNext},
        {"Shift+Tab", Shift(Key(WXK_TAB)), A::TabPrev},
        {"Tab without a selection", NoSelection(Key(WXK_TAB)), A::PassOn},
        {"Enter opens the editor", Key(WXK_RETURN), A::StartEdit},
        {"keypad Enter opens the editor", Key(WXK_NUMPAD_ENTER), A::StartEdit},
        {"Enter in an editor commits", InEditor(Key(WXK_RETURN)), A::CommitEdit},
        {"Enter on a read-only row", ReadOnly(Key(WXK_RETURN)), A::Nothing},
        {"Enter in a read-only row's editor", ReadOnly(InEditor(Key(WXK_RETURN))), A::Nothing},
        {"Enter without a selection", NoSelection(Key(WXK_RETURN)), A::Nothing},
        {"Ctrl+A in an editor", InEditor(Ctrl('A')), A::SelectAllText},
        {"Ctrl+A on the grid", Ctrl('A'), A::PassOn},
        {"Ctrl+C on the grid", Ctrl('C'), A::CopyRow},
        {"Ctrl+C on a read-only row", ReadOnly(Ctrl('C')), A::CopyRow},
        {"Ctrl+C in an editor", InEditor(Ctrl('C')), A::PassOn},
        {"Ctrl+C without a selection", NoSelection(Ctrl('C')), A::Nothing},
        {"Ctrl+X on the grid", Ctrl('X'), A::CutRow},
        {"Ctrl+X in an editor", InEditor(Ctrl('X')), A::PassOn},
        {"Ctrl+V on the grid", Ctrl('V'), A::PasteRow},
        {"Ctrl+V in an editor", InEditor(Ctrl('V')), A::PassOn},
        {"Delete empties the row", Key(WXK_DELETE), A::EmptyRow},
        {"keypad Delete empties the row", Key(WXK_NUMPAD_DELETE), A::EmptyRow},
        {"Delete in an editor", InEditor(Key(WXK_DELETE)), A::PassOn},
        {"Delete on a read-only row", ReadOnly(Key(WXK_DELETE)), A::PassOn},
        {"Delete on a category row", Category(Key(WXK_DELETE)), A::PassOn},
        {"Delete without a selection", NoSelection(Key(WXK_DELETE)), A::PassOn},
        {"Home", Key(WXK_HOME), A::SelectFirst},
        {"Page Up", Key(WXK_PAGEUP), A::SelectFirst},
        {"keypad Home", Key(WXK_NUMPAD_HOME), A::SelectFirst},
        {"keypad Page Up", Key(WXK_NUMPAD_PAGEUP), A::SelectFirst},
        {"Home in an editor", InEditor(Key(WXK_HOME)), A::PassOn},
        {"End", Key(WXK_END), A::SelectLast},
        {"Page Down", Key(WXK_PAGEDOWN), A::SelectLast},
        {"keypad End", Key(WXK_NUMPAD_END), A::SelectLast},
        {"keypad Page Down", Key(WXK_NUMPAD_PAGEDOWN), A::SelectLast},
        {"End in an editor", InEditor(Key(WXK_END)), A::PassOn},
        {"Ctrl alone", Key(WXK_CONTROL), A::PassOn},
        {"Alt alone", Key(WXK_ALT), A::PassOn},
        {"A without Ctrl", Key('A'), A::Toolkit},
        {"V without Ctrl", Key('V'), A::Toolkit},
        {"Up", Key(WXK_UP), A::Toolkit},
        {"Down in an editor stays there", InEditor(Key(WXK_DOWN)), A::StayInEditor},
        {"Up in an editor stays there", InEditor(Key(WXK_UP)), A::StayInEditor},
        {"Shift+Up in an editor", Shift(InEditor(Key(WXK_UP))), A::Toolkit},
        {"Left in an editor", InEditor(Key(WXK_LEFT)), A::Toolkit},
        {"Insert with a button", WithButton(Key(WXK_INSERT), true), A::PressButton},
        {"keypad Insert with a button", WithButton(Key(WXK_NUMPAD_INSERT), true), A::PressButton},
        {"Insert where it presses nothing", WithButton(Key(WXK_INSERT)), A::Toolkit},
        {"Insert without a button", Key(WXK_INSERT), A::Toolkit},
        {"F4 with a button", WithButton(Key(WXK_F4)), A::PressButton},
        {"Alt+Down with a button", Alt(WithButton(InEditor(Key(WXK_DOWN)))), A::PressButton},
        {"Insert on a category", Category(WithButton(Key(WXK_INSERT), true)), A::Toolkit},
        {"Escape in an editor", InEditor(Key(WXK_ESCAPE)), A::Toolkit},
        {"Insert", Key(WXK_INSERT), A::Toolkit},
        {"F4", Key(WXK_F4), A::Toolkit},
    };
    // The actions are compared as ints, so a failure prints plain numbers next to the case's text.
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<int>(c.action), static_cast<int>(DecideGridKey(c.key))) << c.what;
}

} // namespace
