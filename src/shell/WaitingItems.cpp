/*
 * Keeps the set of pane names reported as filled and tells whether a command stays off: its record
 * waits, or its pane is not filled yet.
 */
#include "shell/WaitingItems.h"

#include <set>

#include "shell/CommandTable.h"

namespace
{
std::set<wxString>& FilledPanes()
{
    static std::set<wxString> panes;
    return panes;
}
} // namespace

void SetPaneFilled(const wxString& pane, bool filled)
{
    if (filled)
        FilledPanes().insert(pane);
    else
        FilledPanes().erase(pane);
}

bool IsPaneFilled(const wxString& pane)
{
    return FilledPanes().count(pane) != 0;
}

bool IsWaitingItem(int id)
{
    const CommandRecord* record = FindCommand(id);
    // An id without a record is never waiting.
    return record && (record->waiting || (record->pane && !IsPaneFilled(record->pane)));
}
