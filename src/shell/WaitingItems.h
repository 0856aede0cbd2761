#pragma once

#include <wx/string.h>

// Menu items and tools whose dialog or pane the program does not have yet: a command
// whose record waits, or whose pane is empty (an empty panel in its place). They stay
// off whatever an enable operation or an update handler would give them, and their
// events run nothing; every menu, tool bar and command table asks here.
bool IsWaitingItem(int id);

// The state an item gets: `enable`, unless the item is waiting.
inline bool EnabledUnlessWaiting(int id, bool enable)
{
    return enable && !IsWaitingItem(id);
}

// Whether the pane of that name has its window; the docking manager tells as it adds
// the panes. Until then a pane counts as empty.
void SetPaneFilled(const wxString& pane, bool filled);
bool IsPaneFilled(const wxString& pane);
