/*
 * Passes a built command to the undo history's add, which receives ownership.
 */
#include "core/CommandTaskApply.h"

#include "core/UndoHistory.h"

void AddToHistory(UndoHistory& history, std::unique_ptr<Command> command)
{
    history.add(std::move(command));
}
