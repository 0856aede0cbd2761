/*
 * Runs a per-file command over a selection and replays the kept commands for undo and redo.
 * execute takes the selection, and runCollected wraps runOver in a failure collector. runOver
 * walks the selection with a functor that calls operator() for each file number, which records
 * snapshots in m_state and sets m_result. undo and redo walk those snapshots in the same order,
 * under a progress window when a progress UI exists.
 */
#include "core/CommandBatch.h"

#include "core/BatchFailures.h"
#include "core/FilesChanger.h"
#include "core/FilesGridAccess.h"
#include "core/ProgressUi.h"
#include "core/WaitDialogUsing.h"

CommandBatch::CommandBatch(FilesChanger& changer, FilesGridAccess* grid, int threshold, int step)
    : m_changer(changer), m_grid(grid), m_threshold(threshold), m_step(step)
{
}

CommandBatch::~CommandBatch() = default;

std::unique_ptr<SelFnums> CommandBatch::selection(int threshold, int step)
{
    if (!m_grid)
        return nullptr;
    std::unique_ptr<SelFnums> sel = m_grid->selectedOrCursorFnums(threshold, step);
    // An empty selection counts as none, so execute returns false without opening a failure
    // collector.
    if (!sel || sel->empty())
        return nullptr;
    return sel;
}

bool CommandBatch::runOver(SelFnums& sel)
{
    // Reset so that a second run reports only its own files; operator() sets it at the first file
    // that changed.
    m_result = false;
    OnceFnumFunctor once(*this);
    sel.foreachFnum(once);
    return m_result;
}

bool CommandBatch::runCollected(SelFnums& sel)
{
    // Built before the run so that the failures logged during it are gathered and then reported
    // once.
    BatchFailures failures;
    const bool changed = runOver(sel);
    failures.report(failureIntro(), failureCaption());
    return changed;
}

bool CommandBatch::execute()
{
    std::unique_ptr<SelFnums> sel = selection(m_threshold, m_step);
    return sel && runCollected(*sel);
}

wxString CommandBatch::failureIntro() const
{
    return wxS("Some files could not be changed:");
}

wxString CommandBatch::failureCaption() const
{
    return wxS("Error");
}

void CommandBatch::operator()(int fnum)
{
    std::unique_ptr<Command> command = makeCommand(fnum);
    if (!command)
        return;
    // Read before execute so that the snapshot holds the flag as it was before this file changed.
    const bool wasModified = m_changer.isModified(fnum);
    // A command that changed nothing is dropped here and leaves no snapshot.
    if (!command->execute())
        return;
    FileState s(fnum, 0);
    s.setWasModified(wasModified);
    // Ownership moves from the unique_ptr into the snapshot as a shared pointer.
    s.setSubCommand(std::shared_ptr<Command>(command.release()));
    m_state.add(s);
    m_result = true;
}

void CommandBatch::undo()
{
    replay(true);
}

void CommandBatch::redo()
{
    replay(false);
}

void CommandBatch::replay(bool undo)
{
    const uint32_t n = static_cast<uint32_t>(m_state.size());
    std::unique_ptr<WaitDialogUsing> wait;
    if (ProgressUi::Exists())
    {
        // The window shows at once when n reaches the threshold, and a step of zero or less
        // becomes 1 so that the progress still advances.
        wait = std::make_unique<WaitDialogUsing>(WaitDialogUsing::Processing,
                                                 static_cast<int64_t>(n) >= m_threshold, n,
                                                 static_cast<uint32_t>(m_step > 0 ? m_step : 1), true);
        // Stopping half-way would leave the history counting files it did not touch.
        wait->setStoppable(false);
        wait->start();
    }
    // By index: the snapshots are not changed by the replay.
    for (uint32_t i = 0; i < n; ++i)
    {
        if (wait)
            wait->step(i);
        const std::shared_ptr<Command>& command = m_state[i].subCommand();
        // A snapshot without a command is skipped, and its file is left as it is.
        if (!command)
            continue;
        if (undo)
            command->undo();
        else
            command->redo();
    }
    if (wait)
        wait->finish();
}

int64_t CommandBatch::memSize() const
{
    return 36 + m_state.memSize() + ownMemSize();
}
