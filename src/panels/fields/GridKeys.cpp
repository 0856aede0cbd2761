/*
 * Maps one key press and a snapshot of the grid's state to a single GridKeyAction, changing
 * nothing itself. The checks run in a fixed order: frozen grid, Tab, Enter, Ctrl+A/C/X/V, Delete,
 * first-row and last-row keys, bare modifiers, button keys, then the Up/Down guard. Anything
 * unmatched goes to Toolkit. The first branch that matches wins, so moving a check changes which
 * action a key combination gets.
 */
#include "panels/fields/GridKeys.h"

#include <wx/defs.h>

namespace
{
bool IsEnter(int code)
{
    return code == WXK_RETURN || code == WXK_NUMPAD_ENTER;
}

// Home and Page Up, on the main keys or the keypad, all jump to the first row.
bool IsFirstKey(int code)
{
    return code == WXK_HOME || code == WXK_PAGEUP || code == WXK_NUMPAD_HOME || code == WXK_NUMPAD_PAGEUP;
}

// The toolkit's press-button keys: Alt+Down, F4; Insert where the grid adds it.
bool IsButtonKey(const GridKeyInput& key)
{
    // Modifiers must match exactly: Alt+Shift+Down is not a button key.
    if (key.code == WXK_DOWN || key.code == WXK_NUMPAD_DOWN)
        return key.alt && !key.ctrl && !key.shift;
    if (key.code == WXK_F4)
        return !key.alt && !key.ctrl && !key.shift;
    // Insert counts only when insertPressesButton is set, and only with no modifier.
    if (key.code == WXK_INSERT || key.code == WXK_NUMPAD_INSERT)
        return key.insertPressesButton && !key.alt && !key.ctrl && !key.shift;
    return false;
}

bool IsLastKey(int code)
{
    return code == WXK_END || code == WXK_PAGEDOWN || code == WXK_NUMPAD_END || code == WXK_NUMPAD_PAGEDOWN;
}
} // namespace

GridKeyAction DecideGridKey(const GridKeyInput& key)
{
    // A frozen grid ignores every key, Tab included.
    if (key.frozen)
        return GridKeyAction::Ignore;
    // Category rows are never edited, cut, pasted or emptied.
    const bool rowLocked = key.rowReadOnly || key.rowCategory;
    const int code = key.code;

    if (code == WXK_TAB)
    {
        // With no selected row, Tab is not consumed, so the window chain can move the focus on.
        if (!key.hasSelection)
            return GridKeyAction::PassOn;
        return key.shift ? GridKeyAction::TabPrev : GridKeyAction::TabNext;
    }
    if (IsEnter(code))
    {
        // A locked row swallows Enter even while its editor has the focus, so it never starts or
        // commits an edit.
        if (rowLocked)
            return GridKeyAction::Nothing;
        if (key.editorFocused)
            return GridKeyAction::CommitEdit;
        return key.hasSelection ? GridKeyAction::StartEdit : GridKeyAction::Nothing;
    }
    // Shift and Alt are not tested here, so Ctrl+Shift+C is also a copy.
    if (key.ctrl && (code == 'A' || code == 'C' || code == 'X' || code == 'V'))
    {
        if (code == 'A')
            return key.editorFocused ? GridKeyAction::SelectAllText : GridKeyAction::PassOn;
        if (key.editorFocused)
            return GridKeyAction::PassOn;
        // PasteRow is returned before the selection and lock tests, so it comes back even with no
        // selection or on a category row.
        if (code == 'V')
            return GridKeyAction::PasteRow;
        if (!key.hasSelection)
            return GridKeyAction::Nothing;
        return code == 'C' ? GridKeyAction::CopyRow : GridKeyAction::CutRow;
    }
    if (code == WXK_DELETE || code == WXK_NUMPAD_DELETE)
    {
        // Delete empties a row only when it is selected, unlocked and its editor lacks the focus;
        // otherwise the editor deletes characters.
        if (key.hasSelection && !rowLocked && !key.editorFocused)
            return GridKeyAction::EmptyRow;
        return GridKeyAction::PassOn;
    }
    if (IsFirstKey(code))
        return key.editorFocused ? GridKeyAction::PassOn : GridKeyAction::SelectFirst;
    if (IsLastKey(code))
        return key.editorFocused ? GridKeyAction::PassOn : GridKeyAction::SelectLast;
    // A bare modifier press is passed on before the button test sees it.
    if (code == WXK_ALT || code == WXK_CONTROL || code == WXK_RAW_CONTROL)
        return GridKeyAction::PassOn;
    // Category rows never press a button, even if rowHasButton is set.
    if (key.rowHasButton && !key.rowCategory && IsButtonKey(key))
        return GridKeyAction::PressButton;
    // GTK moves the focus on an Up or Down that a one-line text box leaves alone.
    if (key.fromEditor && key.editorFocused && !key.ctrl && !key.shift && !key.alt && !key.meta &&
        (code == WXK_UP || code == WXK_DOWN || code == WXK_NUMPAD_UP || code == WXK_NUMPAD_DOWN))
        return GridKeyAction::StayInEditor;
    return GridKeyAction::Toolkit;
}
