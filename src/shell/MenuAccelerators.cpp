/*
 * Finds the menu item whose accelerator matches a key exactly and sends its menu event to the
 * frame, toggling a check item or checking a radio item first, as a real accelerator would. The
 * search runs through the bar's menus in order and goes depth-first into submenus; the first match
 * wins.
 */
#include "shell/MenuAccelerators.h"

#include <memory>
#include <wx/accel.h>
#include <wx/event.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/toplevel.h>

namespace
{
int AccelFlags(const wxKeyEvent& key)
{
    // Only Ctrl, Alt and Shift count, and the match must be exact: Ctrl+Shift+F5 matches an
    // accelerator of CTRL|SHIFT, not one of CTRL alone.
    int flags = wxACCEL_NORMAL;
    if (key.ControlDown())
        flags |= wxACCEL_CTRL;
    if (key.AltDown())
        flags |= wxACCEL_ALT;
    if (key.ShiftDown())
        flags |= wxACCEL_SHIFT;
    return flags;
}

wxMenuItem* FindAccelerated(wxMenu* menu, int keyCode, int flags)
{
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        if (item->IsSubMenu())
        {
            if (wxMenuItem* found = FindAccelerated(item->GetSubMenu(), keyCode, flags))
                return found;
            continue;
        }
        // GetAccel returns a new entry owned by the caller, or null when the item has none.
        const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        if (accel && accel->GetKeyCode() == keyCode && accel->GetFlags() == flags)
            return item;
    }
    return nullptr;
}
} // namespace

bool RunMenuAccelerator(wxWindow* from, const wxKeyEvent& key)
{
    auto* frame = dynamic_cast<wxFrame*>(wxGetTopLevelParent(from));
    wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
    if (!bar)
        return false;
    const int flags = AccelFlags(key);
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
    {
        wxMenuItem* item = FindAccelerated(bar->GetMenu(i), key.GetKeyCode(), flags);
        if (!item)
            continue;
        // A matching but disabled item ends the search: later menus are not tried, and the key
        // counts as not handled.
        if (!item->IsEnabled())
            return false;
        if (item->IsRadio())
            item->Check(true);
        else if (item->IsCheck())
            item->Check(!item->IsChecked());
        wxCommandEvent event(wxEVT_MENU, item->GetId());
        event.SetEventObject(frame);
        // A checkable item passes its new checked state, as a menu click does; other items pass 0.
        event.SetInt(item->IsCheckable() ? item->IsChecked() : 0);
        frame->ProcessWindowEvent(event);
        return true;
    }
    return false;
}
