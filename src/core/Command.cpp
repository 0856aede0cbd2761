/*
 * Defines the command base's destructor and the do-nothing defaults of commands that are never
 * recorded.
 */
#include "core/Command.h"

Command::~Command() = default;

int64_t CommandWithoutUndo::memSize() const
{
    return 0;
}

void CommandWithoutUndo::undo() {}

void CommandWithoutUndo::redo() {}

FcState* CommandWithoutUndo::state()
{
    return nullptr;
}
