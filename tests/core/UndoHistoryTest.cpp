#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Singleton.h"
#include "TestSupport.h"
#include "core/Command.h"
#include "core/CoreSession.h"
#include "core/CurrentFile.h"
#include "core/FileState.h"
#include "core/FilesCollection.h"
#include "core/ProgressUi.h"
#include "core/UndoHistory.h"
#include "tag/MP3File.h"

namespace
{
constexpr int64_t MiB = 1024 * 1024;

// A recorded command of a given size with one snapshot per listed file; it writes
// what happens to it into a shared log.
class LogCommand : public Command
{
public:
    LogCommand(std::string name, int64_t size, std::vector<std::string>& log, std::vector<int> fnums = {0})
        : m_name(std::move(name)), m_size(size), m_log(log)
    {
        for (int fnum : fnums)
            m_state.add(FileState(fnum, 0));
    }
    ~LogCommand() override { m_log.push_back("~" + m_name); }

    int64_t memSize() const override { return m_size; }
    bool execute() override { return true; }
    void undo() override { m_log.push_back("u" + m_name); }
    void redo() override { m_log.push_back("r" + m_name); }
    FcState* state() override { return &m_state; }

private:
    std::string m_name;
    int64_t m_size;
    std::vector<std::string>& m_log;
    FcState m_state;
};

class History : public ::testing::Test
{
protected:
    void add(const std::string& name, int64_t size, std::vector<int> fnums = {0})
    {
        h.add(std::make_unique<LogCommand>(name, size, log, std::move(fnums)));
    }
    std::vector<std::string> takeLog()
    {
        std::vector<std::string> l;
        l.swap(log);
        return l;
    }

    std::vector<std::string> log;
    UndoHistory h;
};

using Log = std::vector<std::string>;

TEST_F(History, EndsOfTheHistoryChangeNothing)
{
    h.undo();
    h.redo();
    EXPECT_FALSE(h.canUndo());
    EXPECT_FALSE(h.canRedo());

    add("a", 10);
    h.redo();   // position at the end
    h.undo();
    h.undo();   // position at the first command
    EXPECT_EQ((Log{"ua"}), takeLog());
    EXPECT_FALSE(h.canUndo());
    EXPECT_TRUE(h.canRedo());
    h.redo();
    h.redo();
    EXPECT_EQ((Log{"ra"}), takeLog());
    EXPECT_TRUE(h.canUndo());
    EXPECT_FALSE(h.canRedo());
}

TEST_F(History, AddingAfterUndoDropsTheRedoTail)
{
    add("a", 100);
    add("b", 20);
    add("c", 3);
    EXPECT_EQ(123, h.usedMemSize());
    h.undo();
    h.undo();
    EXPECT_EQ((Log{"uc", "ub"}), takeLog());
    EXPECT_EQ(1u, h.position());

    add("d", 4000);
    EXPECT_EQ((Log{"~b", "~c"}), takeLog());
    EXPECT_EQ(2u, h.count());
    EXPECT_EQ(4100, h.usedMemSize());
    EXPECT_FALSE(h.canRedo());
    h.redo();
    h.undo();
    h.undo();
    EXPECT_EQ((Log{"ud", "ua"}), takeLog());
}

// The bound drops at most the oldest command per add, and only with more than ten.
TEST_F(History, MemoryBoundNeedsElevenCommandsAndMoreThan100MiB)
{
    for (int i = 0; i < 10; ++i)
        add("big" + std::to_string(i), 50 * MiB);
    EXPECT_EQ(10u, h.count());
    EXPECT_EQ(500 * MiB, h.usedMemSize());
    EXPECT_TRUE(takeLog().empty());

    add("small", 1);
    EXPECT_EQ((Log{"~big0"}), takeLog());
    EXPECT_EQ(10u, h.count());
    EXPECT_EQ(450 * MiB + 1, h.usedMemSize());

    // Ten commands of several GiB each: kept, and the total does not wrap.
    h.clear();
    takeLog();
    for (int i = 0; i < 10; ++i)
        add("huge" + std::to_string(i), 3 * 1024 * MiB);
    EXPECT_EQ(10u, h.count());
    EXPECT_EQ(30 * 1024 * MiB, h.usedMemSize());
    add("one", 1);
    EXPECT_EQ((Log{"~huge0"}), takeLog());
    EXPECT_EQ(27 * 1024 * MiB + 1, h.usedMemSize());
}

TEST_F(History, ExactlyTheBoundIsKeptOneByteMoreDropsTheOldest)
{
    // Eleven commands adding up to exactly 104857600 bytes.
    add("first", UndoHistory::kMemoryBound - 10 * 1000);
    for (int i = 0; i < 10; ++i)
        add("c" + std::to_string(i), 1000);
    EXPECT_EQ(11u, h.count());
    EXPECT_EQ(104857600, h.usedMemSize());
    EXPECT_TRUE(takeLog().empty());

    add("byte", 1);
    EXPECT_EQ((Log{"~first"}), takeLog());
    EXPECT_EQ(11u, h.count());
    EXPECT_EQ(10 * 1000 + 1, h.usedMemSize());

    // The dropped command no longer counts: the next add stays under the bound.
    add("next", 50 * MiB);
    EXPECT_TRUE(takeLog().empty());
    EXPECT_EQ(12u, h.count());
    add("over", 50 * MiB);
    EXPECT_EQ((Log{"~c0"}), takeLog());
    EXPECT_EQ(12u, h.count());
}

TEST_F(History, RemovingTheSnapshotsOfAFileMovesThePosition)
{
    add("a", 10, {1, 2});
    add("b", 20, {2});
    add("c", 30, {3});
    h.undo();
    h.undo();   // position at b; b and c can be redone
    takeLog();
    ASSERT_EQ(1u, h.position());

    // b held file 2 only: it leaves and the position moves on to c.
    h.removeState(2, true);
    EXPECT_EQ((Log{"~b"}), takeLog());
    EXPECT_EQ(2u, h.count());
    EXPECT_EQ(1u, h.position());
    EXPECT_EQ(40, h.usedMemSize());
    h.redo();
    EXPECT_EQ((Log{"rc"}), takeLog());

    // c was the command after the position's end: removing it leaves nothing to redo.
    h.undo();
    takeLog();
    h.removeState(3, true);
    EXPECT_EQ((Log{"~c"}), takeLog());
    EXPECT_FALSE(h.canRedo());
    EXPECT_TRUE(h.canUndo());
    EXPECT_EQ(1u, h.count());
    EXPECT_EQ(1u, h.position());

    // a keeps file 1; a second pruning of file 2 changes nothing.
    h.removeState(2, true);
    EXPECT_TRUE(takeLog().empty());
    ASSERT_EQ(1u, h.count());
    EXPECT_EQ(10, h.usedMemSize());
    h.undo();
    EXPECT_EQ((Log{"ua"}), takeLog());
}

TEST_F(History, SavedFilesAreDroppedInOnePass)
{
    add("a", 1, {0, 1, 2});
    add("b", 2, {1});
    add("c", 4, {3, 4});
    add("d", 8, {});   // no snapshots at all: leaves at the first pruning
    h.undo();
    h.undo();
    takeLog();

    h.removeStates(std::vector<int>{1, 3, 4, 1});
    EXPECT_EQ((Log{"~b", "~c", "~d"}), takeLog());
    ASSERT_EQ(1u, h.count());
    EXPECT_EQ(1, h.usedMemSize());
    EXPECT_FALSE(h.canRedo());
    h.undo();
    EXPECT_EQ((Log{"ua"}), takeLog());

    h.removeStates(std::vector<int>{});
    EXPECT_EQ(1u, h.count());
}

TEST_F(History, ClearDestroysEveryCommand)
{
    add("a", 5);
    add("b", 6);
    h.undo();
    takeLog();
    h.clear();
    EXPECT_EQ((Log{"~a", "~b"}), takeLog());
    EXPECT_FALSE(h.canUndo());
    EXPECT_FALSE(h.canRedo());
    EXPECT_EQ(0, h.usedMemSize());
    EXPECT_EQ(0u, h.count());
    add("c", 7);
    EXPECT_EQ(7, h.usedMemSize());
    EXPECT_TRUE(h.canUndo());
}

// run executes and keeps only a command that did something and can be undone.
TEST_F(History, RunKeepsWhatChangedAndCanBeUndone)
{
    struct Outcome : LogCommand
    {
        Outcome(const std::string& name, std::vector<std::string>& log, bool result, bool undoable)
            : LogCommand(name, 1, log), m_result(result), m_undoable(undoable)
        {
        }
        bool execute() override { return m_result; }
        FcState* state() override { return m_undoable ? LogCommand::state() : nullptr; }
        bool m_result;
        bool m_undoable;
    };
    EXPECT_TRUE(h.run(std::make_unique<Outcome>("kept", log, true, true)));
    EXPECT_FALSE(h.run(std::make_unique<Outcome>("failed", log, false, true)));
    EXPECT_TRUE(h.run(std::make_unique<Outcome>("noundo", log, true, false)));
    EXPECT_FALSE(h.run(nullptr));
    EXPECT_EQ((Log{"~failed", "~noundo"}), takeLog());
    EXPECT_EQ(1u, h.count());
}

// The availability of undo and redo is announced when it changes, and only then.
TEST_F(History, AnnouncesUndoAndRedoAvailability)
{
    std::vector<std::pair<bool, bool>> seen;
    boost::signals2::scoped_connection c =
        h.availabilityChanged.connect([&seen](bool undo, bool redo) { seen.emplace_back(undo, redo); });
    add("a", 1);
    add("b", 1);
    h.undo();
    h.undo();
    h.undo();
    h.redo();
    add("c", 1, {5}); // drops the redo tail
    h.removeStates(std::vector<int>{5});
    h.removeStates(std::vector<int>{0});
    EXPECT_EQ((std::vector<std::pair<bool, bool>>{
                  {true, false}, {true, true}, {false, true}, {true, true}, {true, false}, {false, false}}),
              seen);
    add("d", 1);
    h.clear();
    EXPECT_EQ(std::make_pair(false, false), seen.back());
    EXPECT_EQ(8u, seen.size());
}

TEST_F(History, SingleInstanceEmptiesItselfWhenDestroyed)
{
    UndoHistory::Instance().add(std::make_unique<LogCommand>("x", 1, log));
    EXPECT_TRUE(UndoHistory::Exists());
    UndoHistory::Destroy();
    EXPECT_FALSE(UndoHistory::Exists());
    EXPECT_EQ((Log{"~x"}), takeLog());
    EXPECT_EQ(0u, UndoHistory::Instance().count());
    UndoHistory::Destroy();
}

// Saving all files with some left modified: the snapshots of the files that are
// no longer modified go, from the application's files collection.
TEST_F(History, SaveAllKeepsSnapshotsOfFilesStillModified)
{
    struct Core
    {
        HeadlessProgress ui;
        CoreSession session;
        Core() { ProgressUi::Install(&ui); }
        ~Core() { ProgressUi::Uninstall(&ui); }
    } core;
    TempDir dir;
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
        ASSERT_TRUE(WriteAll(dir.file(wxString::FromAscii(name)), ReadAll(FixturePath(wxS("id3v1.mp3")))));
    FilesCollection& fc = Singleton<FilesCollection>::Instance();
    ASSERT_TRUE(fc.fill(dir.path(), false));
    ASSERT_EQ(3, fc.count());

    add("a", 1, {0, 1});
    add("b", 2, {0});
    add("c", 4, {2, 1, 2});
    fc.file(1)->setModified(true);   // file 1 could not be saved

    h.removeState(0, false);
    EXPECT_EQ((Log{"~b"}), takeLog());
    ASSERT_EQ(2u, h.count());
    EXPECT_EQ(5, h.usedMemSize());

    fc.file(1)->setModified(false);
    h.removeSavedFiles(fc);
    EXPECT_EQ((Log{"~a", "~c"}), takeLog());
    EXPECT_FALSE(h.canUndo());
}
} // namespace
