/*
 * Keeps executed commands in a list, oldest first, with an iterator at the command redo would
 * perform next. run and add append after cutting off everything from that iterator on. undo steps
 * the iterator back and undoes; redo performs and steps forward. Every insert and removal adjusts
 * a running memory total through subtract, and announce fires availabilityChanged only when undo
 * or redo availability differs from what it last sent. prune lets the remove functions strip file
 * snapshots from every command, and drops any command that is left with none.
 */
#include "core/UndoHistory.h"

#include <wx/debug.h>

#include "Singleton.h"
#include "core/Command.h"
#include "core/FileState.h"
#include "core/FilesCollection.h"

// In the empty list begin and end coincide, so neither undo nor redo is available at the start.
UndoHistory::UndoHistory() : m_pos(m_commands.end()) {}

UndoHistory::~UndoHistory()
{
    clear();
}

void UndoHistory::subtract(const Command& command)
{
    const int64_t size = command.memSize();
    wxASSERT_MSG(m_usedMemSize >= size, wxS("m_usedMemSize >= (*iter)->memSize()"));
    // When the total would go below zero it stops at 0.
    m_usedMemSize = m_usedMemSize >= size ? m_usedMemSize - size : 0;
}

void UndoHistory::cutHistoryEnd()
{
    // These are the undone commands; their memory leaves the total before they are destroyed.
    for (Commands::iterator iter = m_pos; iter != m_commands.end(); ++iter)
        subtract(**iter);
    m_commands.erase(m_pos, m_commands.end());
    m_pos = m_commands.end();
}

void UndoHistory::announce()
{
    const bool undo = canUndo();
    const bool redo = canRedo();
    // A second undo that leaves both answers true fires nothing.
    if (undo == m_couldUndo && redo == m_couldRedo)
        return;
    m_couldUndo = undo;
    m_couldRedo = redo;
    availabilityChanged(undo, redo);
}

bool UndoHistory::run(std::unique_ptr<Command> command)
{
    // A null command or a failed execute returns false, and the command is destroyed when the
    // unique_ptr goes out of scope.
    if (!command || !command->execute())
        return false;
    // A command with no snapshot list is destroyed here, yet run still reports true.
    if (command->state())
        add(std::move(command));
    return true;
}

void UndoHistory::add(std::unique_ptr<Command> command)
{
    if (!command)
        return;
    std::shared_ptr<Command> cmd(std::move(command));
    // Pruning relies on every recorded command having a snapshot list; one
    // without (a command that cannot be undone) is not kept.
    wxCHECK_RET(cmd->state(), wxS("command->state()"));

    // Example: 5 commands with the position at 3, after two undos. Commands 3 and 4 go, the new
    // one becomes index 3, and the position becomes 4, equal to count().
    cutHistoryEnd();
    m_commands.push_back(cmd);
    m_pos = m_commands.end();
    m_usedMemSize += cmd->memSize();

    // At most one oldest command goes per add, so the total can stay above the bound. Popping the
    // front leaves m_pos, the list's end, valid.
    if (m_commands.size() > kMinCommands && m_usedMemSize > kMemoryBound)
    {
        subtract(*m_commands.front());
        m_commands.pop_front();
    }
    announce();
}

void UndoHistory::undo()
{
    if (!canUndo())
        return;
    // The position held the next redo; one step back it names the last command done, which is the
    // one undone.
    --m_pos;
    // The command stays alive even if its undo reaches back into the history.
    std::shared_ptr<Command> cmd = *m_pos;
    cmd->undo();
    announce();
}

void UndoHistory::redo()
{
    if (!canRedo())
        return;
    // Redo performs the command at the position and then steps past it, which mirrors undo.
    std::shared_ptr<Command> cmd = *m_pos;
    ++m_pos;
    cmd->redo();
    announce();
}

bool UndoHistory::canUndo() const
{
    return !m_commands.empty() && m_pos != m_commands.begin();
}

bool UndoHistory::canRedo() const
{
    return !m_commands.empty() && m_pos != m_commands.end();
}

size_t UndoHistory::position() const
{
    // The list has no random access, so the index is found by walking from the front.
    size_t n = 0;
    for (Commands::const_iterator it = m_commands.begin(); it != Commands::const_iterator(m_pos); ++it)
        ++n;
    return n;
}

template <class Prune>
void UndoHistory::prune(Prune&& pruneState)
{
    for (Commands::iterator pos = m_commands.begin(); pos != m_commands.end();)
    {
        FcState* s = (*pos)->state();
        wxASSERT_MSG(s, wxS("((FcState*)(*pos)->state())"));
        if (s)
        {
            pruneState(*s);
            if (!s->empty())
            {
                ++pos;
                continue;
            }
        }
        // Left without snapshots: the command goes, the others keep their order.
        if (pos == m_pos)
            ++m_pos;
        subtract(**pos);
        pos = m_commands.erase(pos);
    }
    announce();
}

void UndoHistory::removeState(int fnum, bool byFnum)
{
    removeState(fnum, byFnum, Singleton<FilesCollection>::Instance());
}

void UndoHistory::removeState(int fnum, bool byFnum, const FilesCollection& fc)
{
    // With byFnum false, fnum is not used.
    if (byFnum)
        prune([fnum](FcState& s) { s.removeFnum(fnum); });
    else
        removeSavedFiles(fc);
}

void UndoHistory::removeSavedFiles(const FilesCollection& fc)
{
    prune([&fc](FcState& s) { s.removeSavedFiles(&fc); });
}

void UndoHistory::removeStates(const std::vector<int>& fnums)
{
    // Duplicate numbers collapse in the set.
    removeStates(std::unordered_set<int>(fnums.begin(), fnums.end()));
}

void UndoHistory::removeStates(const std::unordered_set<int>& fnums)
{
    // An empty set neither walks the history nor announces.
    if (fnums.empty())
        return;
    prune([&fnums](FcState& s) { s.removeFnums(fnums); });
}

void UndoHistory::clear()
{
    // Moved out first, so that a command's destructor sees a consistent history.
    Commands old;
    old.swap(m_commands);
    // The old iterator belongs to the list now in `old`, so the position is taken again from the
    // empty list.
    m_pos = m_commands.end();
    m_usedMemSize = 0;
    old.clear();
    // This fires only when undo or redo was available before.
    announce();
}
