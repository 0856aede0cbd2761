#include "grid/GridKeyRules.h"

#include <algorithm>
#include <wx/defs.h>

#include "CommandIds.h"

namespace
{
GridKey Make(GridKey::Action action, int keyCode = 0)
{
    GridKey key;
    key.action = action;
    key.keyCode = keyCode;
    return key;
}

GridKey CommandKey(int id)
{
    GridKey key = Make(GridKey::Command);
    key.id = id;
    return key;
}

GridKey GoTo(int row, int col)
{
    GridKey key = Make(GridKey::GoTo);
    key.row = row;
    key.col = col;
    return key;
}

// Home and End: the column's first or last row, with Shift the row's first or last
// column, with Ctrl the first or last cell. Other modifiers pass.
GridKey HomeOrEnd(bool end, int keyCode, int modifiers, const GridShape& grid)
{
    const int row = end ? std::max(grid.rows - 1, 0) : 0;
    const int col = end ? std::max(grid.cols - 1, 0) : 0;
    switch (modifiers)
    {
    case wxMOD_NONE:
        return GoTo(row, grid.cursorCol);
    case wxMOD_SHIFT:
        return GoTo(grid.cursorRow, col);
    case wxMOD_CONTROL:
        return GoTo(row, col);
    default:
        return Make(GridKey::Pass, keyCode);
    }
}

// Keys that come as key-down or as character: Delete clears the cells, Home and End
// move, and Insert and the function keys never start the editor (F2 is the General
// tag mode, not the toolkit's edit key); a menu accelerator still reaches its item.
bool SpecialKey(int keyCode, int modifiers, const GridShape& grid, GridKey& out)
{
    switch (keyCode)
    {
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE:
        out = CommandKey(ID_Menu_Delete);
        return true;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        out = HomeOrEnd(false, keyCode, modifiers, grid);
        return true;
    case WXK_END:
    case WXK_NUMPAD_END:
        out = HomeOrEnd(true, keyCode, modifiers, grid);
        return true;
    case WXK_INSERT:
    case WXK_NUMPAD_INSERT:
    case WXK_WINDOWS_LEFT:
    case WXK_WINDOWS_RIGHT:
        out = Make(GridKey::Accelerator);
        return true;
    default:
        if (keyCode >= WXK_F1 && keyCode <= WXK_F12)
        {
            out = Make(GridKey::Accelerator);
            return true;
        }
        return false;
    }
}

// Ctrl+C, Ctrl+V and Ctrl+X are the cell clipboard; with Shift the tag clipboard.
int ClipboardCommand(int keyCode, int modifiers)
{
    if (!(modifiers & wxMOD_CONTROL))
        return 0;
    const bool tag = (modifiers & wxMOD_SHIFT) != 0;
    switch (keyCode)
    {
    case 'C':
        return tag ? ID_Menu_CopyTag : ID_Menu_Copy;
    case 'V':
        return tag ? ID_Menu_PasteTag : ID_Menu_Paste;
    case 'X':
        return tag ? ID_Menu_CutTag : ID_Menu_Cut;
    default:
        return 0;
    }
}

int MainKeyOf(int keyCode)
{
    switch (keyCode)
    {
    case WXK_NUMPAD_LEFT:
        return WXK_LEFT;
    case WXK_NUMPAD_UP:
        return WXK_UP;
    case WXK_NUMPAD_RIGHT:
        return WXK_RIGHT;
    case WXK_NUMPAD_DOWN:
        return WXK_DOWN;
    case WXK_NUMPAD_PAGEUP:
        return WXK_PAGEUP;
    case WXK_NUMPAD_PAGEDOWN:
        return WXK_PAGEDOWN;
    default:
        return keyCode;
    }
}
} // namespace

GridKey GridKeyDown(int keyCode, int modifiers, const GridShape& grid)
{
    if (keyCode == WXK_TAB)
    {
        // Within the row Tab moves between cells; at the last (Shift: first) column,
        // or in a grid without cells, it leaves the grid.
        GridKey key = Make(GridKey::LeaveGrid, keyCode);
        key.backward = modifiers == wxMOD_SHIFT;
        const int edge = key.backward ? 0 : grid.cols - 1;
        if (grid.hasCells() && grid.cursorCol != edge)
            key.action = GridKey::Pass;
        return key;
    }
    // Without cells nothing happens, but the menu accelerators still work.
    if (!grid.hasCells())
        return Make(GridKey::Accelerator);
    switch (keyCode)
    {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        return Make(GridKey::Edit, keyCode);
    case WXK_MENU:
    case WXK_WINDOWS_MENU:
        return Make(GridKey::PopupMenu, keyCode);
    default:
        break;
    }
    if (const int id = ClipboardCommand(keyCode, modifiers))
        return CommandKey(id);
    GridKey special;
    if (SpecialKey(keyCode, modifiers, grid, special))
        return special;
    return Make(GridKey::Pass, MainKeyOf(keyCode));
}

GridKey GridChar(int keyCode, int modifiers, const GridShape& grid)
{
    if (!grid.hasCells())
        return Make(GridKey::Swallow);
    GridKey special;
    if (SpecialKey(keyCode, modifiers, grid, special))
        return special;
    return Make(GridKey::Pass, keyCode);
}
