#pragma once

#include <boost/signals2/signal.hpp>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_set>
#include <vector>

#include "Singleton.h"

class Command;
class FilesCollection;

// The executed undoable commands, oldest first, with a position: the command that
// redo would perform next (the end when there is nothing to redo). The history
// owns its commands and bounds itself by the memory they report: with more than
// ten commands and a total above 100 MiB, adding a command drops the oldest.
//
// Every window runs its commands through run(): the history executes the command
// and keeps it when it did something, so no caller records by hand.
class UndoHistory
{
public:
    static constexpr size_t kMinCommands = 10;
    static constexpr int64_t kMemoryBound = 104857600;

    // The single instance, created on first use; Destroy deletes it.
    static UndoHistory& Instance() { return Singleton<UndoHistory>::Instance(); }
    static bool Exists() { return Singleton<UndoHistory>::Exists(); }
    static void Destroy() { Singleton<UndoHistory>::Destroy(); }

    UndoHistory();
    ~UndoHistory();
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;

    // Executes the command and keeps it when execute returned true and it can be
    // undone (it has a snapshot list); any other command is destroyed here. Returns
    // what execute returned (false for no command).
    bool run(std::unique_ptr<Command> command);
    // Records a command executed elsewhere and takes ownership of it: the commands
    // after the position go first, the new one becomes the last. A command without
    // a snapshot list is a caller's error and is not kept.
    void add(std::unique_ptr<Command> command);

    // (can undo, can redo), fired whenever one of the two changes.
    boost::signals2::signal<void(bool, bool)> availabilityChanged;

    void undo();
    void redo();
    bool canUndo() const;
    bool canRedo() const;

    // After a file was saved or read again (byFnum, its snapshots go), or after a
    // save of all files that left some modified (the snapshots of every file that
    // is no longer modified go). A command left without snapshots leaves the history.
    void removeState(int fnum, bool byFnum);
    // The same with the saved files looked up in `fc` (the two-argument form uses
    // the program's collection).
    void removeState(int fnum, bool byFnum, const FilesCollection& fc);
    void removeSavedFiles(const FilesCollection& fc);
    // The snapshots of all these files go, in one pass over the history.
    void removeStates(const std::vector<int>& fnums);
    void removeStates(const std::unordered_set<int>& fnums);

    // Destroys every command.
    void clear();

    size_t count() const { return m_commands.size(); }
    // Index of the command redo would perform next (count() when none).
    size_t position() const;
    // Running total of the commands' memory sizes.
    int64_t usedMemSize() const { return m_usedMemSize; }

private:
    typedef std::list<std::shared_ptr<Command>> Commands;

    // Destroys the commands from the position to the end.
    void cutHistoryEnd();
    // Fires availabilityChanged when canUndo or canRedo differ from the last one fired.
    void announce();
    void subtract(const Command& command);
    // Walks every command; prune (state) drops snapshots, a command left with
    // none leaves the history.
    template <class Prune>
    void prune(Prune&& pruneState);

    Commands m_commands;
    Commands::iterator m_pos;
    int64_t m_usedMemSize = 0;
    bool m_couldUndo = false;
    bool m_couldRedo = false;
};
