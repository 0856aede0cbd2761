#pragma once

class wxKeyEvent;
class wxWindow;

// On GTK the focused window sees a key before the menu accelerators do. A window that
// swallows a key which is also a menu accelerator (the grid's function keys) passes
// it on here: the enabled menu item of the top-level frame whose accelerator matches
// the key and its modifiers gets its menu event, as if the accelerator had fired.
// False when no item matches.
bool RunMenuAccelerator(wxWindow* from, const wxKeyEvent& key);
