#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "CoreTestEnv.h"
#include "FakeFilesGrid.h"
#include "Mp3Maker.h"
#include "ScriptedPrompter.h"
#include "core/CommandFillCollection.h"
#include "core/CommandGrid.h"
#include "core/CommandSaveFiles.h"
#include "core/Prompter.h"
#include "core/UndoHistory.h"
#include "fio/FileIO.h"
#include "tag/MP3File.h"
#include "fio/SaveJournal.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace std::chrono;

// How a program holds a file: an fcntl lock of a player or a sync tool (of the
// process, or of its open file description), or a save of this program.
enum class Holding
{
    ProcessRead,
    ProcessWrite,
    DescriptionRead,
    DescriptionWrite,
    ThisProgramsSave
};

// Another process holding files until the test lets it go or the object goes.
class Holder
{
public:
    Holder(const std::vector<wxString>& paths, Holding how)
        : m_child([this, paths, how] { return hold(paths, how); })
    {
        closeEnd(m_pipes.ready[1]);
        closeEnd(m_pipes.go[0]);
    }
    ~Holder()
    {
        letGo();
        closeEnd(m_pipes.ready[0]);
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    // Whether the child holds every file (else it failed or ended).
    bool holding()
    {
        char c = 0;
        struct pollfd p {m_pipes.ready[0], POLLIN, 0};
        return ::poll(&p, 1, int(ScaledBound(kWaitBound).count())) == 1 && ::read(m_pipes.ready[0], &c, 1) == 1;
    }
    // The child ends, and its locks with it.
    void letGo()
    {
        closeEnd(m_pipes.go[1]);
        m_child.wait(ScaledBound(kWaitBound));
    }

private:
    int hold(const std::vector<wxString>& paths, Holding how)
    {
        closeEnd(m_pipes.ready[0]);
        closeEnd(m_pipes.go[1]);
        std::vector<std::unique_ptr<fio::File>> files;
        std::vector<std::unique_ptr<fio::SaveLock>> locks;
        for (const wxString& path : paths)
        {
            files.push_back(std::make_unique<fio::File>());
            fio::File& f = *files.back();
            if (!f.open(path, fio::File::ReadWrite))
                return 2;
            if (how == Holding::ThisProgramsSave)
            {
                locks.push_back(std::make_unique<fio::SaveLock>());
                if (!locks.back()->take(f))
                    return 3;
                continue;
            }
            struct flock fl {};
            fl.l_type = how == Holding::ProcessRead || how == Holding::DescriptionRead ? F_RDLCK : F_WRLCK;
            fl.l_whence = SEEK_SET;
            const bool process = how == Holding::ProcessRead || how == Holding::ProcessWrite;
            if (::fcntl(f.fd(), process ? F_SETLK : F_OFD_SETLK, &fl) != 0)
                return 4;
        }
        char c = 'r';
        if (::write(m_pipes.ready[1], &c, 1) != 1)
            return 5;
        while (::read(m_pipes.go[0], &c, 1) < 0 && errno == EINTR)
        {
        }
        return 0;
    }
    static void closeEnd(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    struct Pipes
    {
        int ready[2] = {-1, -1};
        int go[2] = {-1, -1};
        Pipes()
        {
            EXPECT_EQ(0, ::pipe(ready));
            EXPECT_EQ(0, ::pipe(go));
        }
    } m_pipes;
    ChildProcess m_child;
};

// The lock wait of this program's saves for one test.
struct LockWait
{
    milliseconds old = fio::Faults::lockWait();
    explicit LockWait(milliseconds wait) { fio::Faults::setLockWait(wait); }
    ~LockWait() { fio::Faults::setLockWait(old); }
};

// Files of a folder loaded, saved and locked by other processes.
class LockedFiles : public CoreTestEnv
{
protected:
    void TearDown() override { m_history.clear(); }

    // Writes `count` tagged files a00.mp3, a01.mp3, ...; their paths.
    std::vector<wxString> write(int count)
    {
        std::vector<wxString> paths;
        for (int i = 0; i < count; ++i)
        {
            paths.push_back(m_dir.file(wxString::Format(wxS("a%02d.mp3"), i)));
            EXPECT_TRUE(WriteAll(paths.back(), mp3maker::TaggedFile(i + 1)));
        }
        return paths;
    }
    bool load() { return CommandFillCollection(*m_fc, m_history, m_grid, m_dir.path(), false).execute(); }
    // A new title for every loaded file.
    void changeAll()
    {
        std::vector<SelCell> cells;
        for (int fnum = 0; fnum < m_fc->count(); ++fnum)
            cells.push_back({fnum, MP3FieldCode::Title});
        VectorSelFields sel(cells);
        auto cmd = std::make_unique<CommandAssignValue>(*m_changer, &sel, wxS("New"), FilesChanger::Expand::None);
        ASSERT_TRUE(cmd->execute());
        m_history.add(std::move(cmd));
    }
    bool saveAll() { return CommandSaveAllFiles(*m_changer, m_history, m_grid, m_progress).execute(); }
    void rescanAll()
    {
        m_grid.m_selected.clear();
        for (int fnum = 0; fnum < m_fc->count(); ++fnum)
            m_grid.m_selected.push_back(fnum);
        CommandRescanFiles(*m_changer, m_history, m_grid).execute();
    }
    bool saveCursorRow()
    {
        m_grid.m_selected.clear();
        return CommandSaveFile(*m_changer, m_history, m_grid, m_progress).execute();
    }
    // The one message asked since the last call; empty when none or more.
    wxString message()
    {
        const wxString text = m_prompter.asked.size() == 1 ? m_prompter.asked[0].text : wxString();
        m_prompter.asked.clear();
        return text;
    }
    int modified() const
    {
        int n = 0;
        for (int fnum = 0; fnum < m_fc->count(); ++fnum)
            n += m_fc->file(fnum)->isModified() ? 1 : 0;
        return n;
    }

    UndoHistory m_history;
    FakeFilesGrid m_grid{m_progress, m_fc};
    ScriptedPrompter m_prompter;
    PrompterScope m_prompterScope{m_prompter};
};


// The bytes of a tagged file as a rewrite cut short leaves them: the same length.
std::string Torn(int i)
{
    std::string bytes = mp3maker::TaggedFile(i);
    bytes.replace(0, 64, std::string(64, 'x'));
    return bytes;
}
} // namespace

// Files that another program has locked (a player's or a sync tool's fcntl lock,
// to read or to write) are named as such at once, by Save of one file and by Save
// all of many: no file waits for the lock, none is written, all stay modified.
TEST_F(LockedFiles, OtherProgramsLocksAreNamedAtOnce)
{
    const std::vector<wxString> paths = write(20);
    ASSERT_TRUE(load());
    changeAll();
    for (const Holding how : {Holding::ProcessRead, Holding::ProcessWrite, Holding::DescriptionRead,
                              Holding::DescriptionWrite})
        for (const bool all : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "holding " << int(how) << (all ? ", Save all" : ", Save"));
            Holder holder(paths, how);
            ASSERT_TRUE(holder.holding());
            const steady_clock::time_point start = steady_clock::now();
            EXPECT_EQ(all, all ? saveAll() : saveCursorRow());
            // A wait for one file alone would have taken the whole lock wait.
            EXPECT_LT(steady_clock::now() - start, fio::Faults::lockWait());
            const wxString text = message();
            const wxString line = paths[0] + wxS(": open: locked by another program");
            EXPECT_TRUE(text.StartsWith(all ? wxS("20 files could not be saved and stay modified:\n") + line + wxS("\n")
                                            : wxS("1 file could not be saved and stays modified:\n") + line))
                << text.utf8_string();
            EXPECT_EQ(20, modified());
            for (int i = 0; i < 20; ++i)
                EXPECT_EQ(mp3maker::TaggedFile(i + 1), ReadAll(paths[size_t(i)]));
        }
}

// A save of this program in another process (another window) that holds the
// files is waited for, by Save all, by a folder load and by Rescan (of files whose
// rewrite in place runs), once per command and not per file; meanwhile the
// progress is shown and events are processed, and Stop ends the wait. Files whose
// save ends meanwhile are saved, or read (put back).
TEST_F(LockedFiles, ThisProgramsSavesElsewhereAreWaitedForOncePerCommand)
{
    TempDir state;
    EnvVar stateHome("XDG_STATE_HOME", state.path());
    constexpr int kFiles = 6;
    const milliseconds budget(1500);
    enum class Then
    {
        Waits,   // the other save runs on
        Stop,    // the user presses Stop
        Ends     // the other save ends
    };
    enum class Command
    {
        SaveAll,
        Load,
        Rescan
    };
    for (const Command command : {Command::SaveAll, Command::Load, Command::Rescan})
        for (const Then then : {Then::Waits, Then::Stop, Then::Ends})
        {
            const bool loading = command != Command::SaveAll;
            SCOPED_TRACE(testing::Message() << int(command) << " (Save all, load, Rescan), then " << int(then));
            for (const wxString& name : FolderNames(m_dir.path()))
                ::unlink(fio::PathBytes(m_dir.file(name)).c_str());
            for (const wxString& name : FolderNames(fio::SaveJournal::Folder()))
                ::unlink(fio::PathBytes(fio::SaveJournal::Folder() + wxS("/") + name).c_str());
            const std::vector<wxString> paths = write(kFiles);
            if (command != Command::Load)
            {
                ASSERT_TRUE(load());
            }
            if (loading)
            {
                for (int i = 0; i < kFiles; ++i)
                    LeaveInterruptedSave(paths[size_t(i)], mp3maker::TaggedFile(i + 1), Torn(i + 1));
            }
            else
                changeAll();
            // Without Stop or the save's end only the command's whole wait ends it.
            const LockWait wait(then == Then::Waits ? budget : ScaledBound(kWaitBound));
            Holder holder(paths, Holding::ThisProgramsSave);
            ASSERT_TRUE(holder.holding());
            int liveRounds = 0;
            m_progress.onEvents = [&] {
                liveRounds += m_progress.isProgressShown() && !m_progress.uiEnabled() ? 1 : 0;
                if (then == Then::Stop)
                    m_progress.requestStop();
                else if (then == Then::Ends)
                    holder.letGo();
            };
            const steady_clock::time_point start = steady_clock::now();
            if (command == Command::Rescan)
                rescanAll();
            else
                EXPECT_TRUE(command == Command::Load ? load() : saveAll());
            const steady_clock::duration took = steady_clock::now() - start;
            m_progress.onEvents = nullptr;
            EXPECT_GT(liveRounds, 0);
            EXPECT_LT(took, then == Then::Waits ? kFiles * budget : fio::Faults::lockWait());

            const wxString text = message();
            const wxString busy = wxS(": open: another program is saving it");
            if (then == Then::Ends)
            {
                EXPECT_EQ(loading ? wxS("6 files were put back as they were before a save of them was interrupted:")
                                  : wxString(),
                          text.BeforeFirst(wxS('\n')));
                EXPECT_EQ(kFiles, m_fc->count());
                EXPECT_EQ(0, modified());
                EXPECT_EQ(loading ? mp3maker::TaggedFile(1) : std::string("New"),
                          loading ? ReadAll(paths[0]) : MutagenTitle(paths[0]));
                continue;
            }
            const wxString firstLines =
                text.BeforeFirst(wxS('\n')) + wxS("\n") + text.AfterFirst(wxS('\n')).BeforeFirst(wxS('\n'));
            if (command == Command::Load)
            {
                // Stop ends the load after the file waited for.
                EXPECT_EQ((then == Then::Stop ? wxS("1 file could not be read and is not listed:\n")
                                              : wxS("6 files could not be read and are not listed:\n")) +
                              paths[0] + busy,
                          firstLines);
                EXPECT_EQ(0, m_fc->count());
            }
            else if (command == Command::Rescan)
            {
                // Stop ends the command after the file waited for; the others stay as they were.
                EXPECT_EQ((then == Then::Stop ? wxS("1 file could not be read and stays as it was:\n")
                                              : wxS("6 files could not be read and stay as they were:\n")) +
                              paths[0] + busy,
                          firstLines);
                EXPECT_EQ(kFiles, m_fc->count());
            }
            else
            {
                const wxString failed = wxS("could not be saved and st");
                EXPECT_TRUE(text.StartsWith(then == Then::Stop
                                                ? wxS("Stopped: none of the 6 files was saved; they stay modified.\n\n"
                                                      "1 file ") + failed + wxS("ays modified:\n") + paths[0] + busy
                                                : wxS("6 files ") + failed + wxS("ay modified:\n") + paths[0] + busy))
                    << text.utf8_string();
                EXPECT_EQ(kFiles, modified());
            }
            EXPECT_EQ(loading ? Torn(1) : mp3maker::TaggedFile(1), ReadAll(paths[0]));
            m_history.clear();
        }
}

// A file with two names in the folder, its rewrite in place running in another
// window: the load waits at the first name and gives up; the save then ends
// (killed) and the second name puts the file back. The load says so once, and
// lists both names as read.
TEST_F(LockedFiles, LoadNamesAFilePutBackThroughItsOtherNameOnce)
{
    TempDir state;
    EnvVar stateHome("XDG_STATE_HOME", state.path());
    const wxString first = m_dir.file(wxS("a.mp3")), second = m_dir.file(wxS("b.mp3"));
    ASSERT_TRUE(WriteAll(first, mp3maker::TaggedFile(1)));
    ASSERT_EQ(0, ::link(fio::PathBytes(first).c_str(), fio::PathBytes(second).c_str()));
    LeaveInterruptedSave(first, mp3maker::TaggedFile(1), Torn(1));
    const LockWait wait(milliseconds(300));
    Holder holder({first}, Holding::ThisProgramsSave);
    ASSERT_TRUE(holder.holding());
    // Once the first name was given up, the save ends.
    m_progress.onEvents = [&] {
        if (!m_fc->skipped().empty())
            holder.letGo();
    };
    EXPECT_TRUE(load());
    m_progress.onEvents = nullptr;
    EXPECT_EQ(wxS("1 file was put back as it was before a save of it was interrupted:\n") + second, message());
    ASSERT_EQ(2, m_fc->count());
    EXPECT_EQ(first, m_fc->filePath(0));
    EXPECT_EQ(second, m_fc->filePath(1));
    EXPECT_EQ(wxS("Title number 1"), m_fc->file(0)->getTagField(MP3FieldCode::Title, Id3v2Tag));
    EXPECT_EQ(mp3maker::TaggedFile(1), ReadAll(first));
}
