#pragma once

#include <memory>

#include "core/Command.h"
#include "core/CommandTask.h"
#include "core/ProgressUi.h"
#include "core/SelFnumsFactory.h"
#include "core/UndoHistory.h"

class FilesChanger;

// Runs a tool panel's task over the selected files, or over every row in row
// order when no file is selected (progress and Stop from 500 files), as one task
// command that goes to the undo history, also when a walk was stopped. The apply
// command itself is never recorded: it lives for one execute, and the task dies
// with the task command (or with the apply command when nothing was run).
template <class TaskType, class CommandType>
class CommandTaskApply final : public CommandWithoutUndo
{
public:
    CommandTaskApply(FilesChanger& changer, UndoHistory& history, SelFnumsFactory& files,
                     std::unique_ptr<TaskType> task)
        : m_changer(changer), m_history(history), m_files(files), m_task(std::move(task))
    {
    }

    // True when the task ran (also over no file). False, with nothing run, while
    // a long operation runs (a command asked for from inside its event rounds)
    // or when the task was run already.
    bool execute() override
    {
        if (!m_task || LongOperation::IsRunning())
            return false;
        std::unique_ptr<SelFnums> sel = m_files.selectedFnums();
        if (sel->empty())
            sel = m_files.allFnums();
        auto command = std::make_unique<CommandType>(m_changer, std::move(m_task), sel.get());
        m_history.run(std::move(command));
        return true;
    }

private:
    FilesChanger& m_changer;
    UndoHistory& m_history;
    SelFnumsFactory& m_files;
    std::unique_ptr<TaskType> m_task;
};

using CommandTaskEditorApply = CommandTaskApply<TaskEditor, CommandTaskEditor>;
using CommandTaskRenameApply = CommandTaskApply<TaskRename, CommandTaskRename>;
using CommandTaskFillTagApply = CommandTaskApply<TaskFillTag, CommandTaskFillTag>;
