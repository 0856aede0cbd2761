#pragma once

#include <cstdint>

#include "MemorySize.h"

class FcState;

// One user action on the loaded files. A command is executed once; an undoable
// command is then handed to the undo history, which owns it from then on and
// undoes and redoes it from its snapshots alone.
class Command : public MemorySize
{
public:
    // Bytes the command keeps alive, its snapshots included.
    int64_t memSize() const override = 0;
    // Performs the command once; what the result means is up to each command.
    virtual bool execute() = 0;
    // Restores what execute (or the last redo) changed.
    virtual void undo() = 0;
    // Performs the change again after an undo.
    virtual void redo() = 0;
    // The command's snapshot list; never null for a command in the history.
    virtual FcState* state() = 0;
    virtual ~Command();
};

// A command that is never recorded: no size, no snapshots, nothing to undo.
class CommandWithoutUndo : public Command
{
public:
    int64_t memSize() const override;
    void undo() override;
    void redo() override;
    FcState* state() override;
};
