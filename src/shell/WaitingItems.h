#pragma once

// Menu items and tools whose pane or dialog the program does not have yet. They stay
// disabled whatever an enable operation or an update handler would give them; every
// menu and tool bar asks here. The list shrinks as the panes and dialogs arrive.
bool IsWaitingItem(int id);

// The state an item gets: `enable`, unless the item is waiting.
inline bool EnabledUnlessWaiting(int id, bool enable)
{
    return enable && !IsWaitingItem(id);
}
