#include <gtest/gtest.h>

#include "ChildHold.h"
#include "ChildProcess.h"
#include "FuseMount.h"
#include "JournalTesting.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "fio/FileIO.h"
#include "tag/MP3File.h"
#include "fio/RewriteFile.h"
#include "fio/SaveJournal.h"
#include "fio/SaveNotes.h"
#include "fio/SideNames.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sched.h>
#include <csignal>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// An interrupted rewrite in place is put back from what lies beside the file on
// its own disk, whenever and wherever that disk comes back: at another mount
// point, under another device number, after a start while it was away; and what
// a save of another process namespace keeps there stays while it runs.
namespace
{
const std::string& Original()
{
    static const std::string bytes = ReadAll(FixturePath(wxS("v1v2.mp3")));
    return bytes;
}

std::string Bytes(const wxString& path)
{
    return fio::PathBytes(path);
}

// Every entry of the journal last changed `days` ago.
void AgeJournal(int days)
{
    for (const wxString& name : FolderNames(fio::SaveJournal::Folder()))
    {
        const struct timespec t[2] = {{::time(nullptr) - days * 24 * 3600, 0}, {::time(nullptr) - days * 24 * 3600, 0}};
        ASSERT_EQ(0, ::utimensat(AT_FDCWD, Bytes(fio::SaveJournal::Folder() + wxS("/") + name).c_str(), t, 0));
    }
}

// One file under two names: `first` (which the save uses) and `second`, made
// anew with what was left beside them and in the journal gone.
void TwoNamesAnew(const wxString& first, const wxString& second)
{
    for (const wxString& path : {first, second})
        for (const wxString& name : FolderNames(fio::FolderOf(path)))
            ::unlink(Bytes(fio::FolderOf(path) + wxS("/") + name).c_str());
    ClearJournal();
    ASSERT_TRUE(WriteAll(first, Original()));
    ASSERT_EQ(0, ::link(Bytes(first).c_str(), Bytes(second).c_str()));
}

// Whether a grown save through `first` was stopped during its rewrite in place:
// the file rewritten in part, its backup beside it.
bool StoppedDuringTheRewrite(const wxString& first)
{
    bool backup = false;
    for (const wxString& name : HiddenNames(fio::FolderOf(first)))
        backup = backup || name.EndsWith(wxS(".lvbackup"));
    return backup && ReadAll(first).size() > Original().size();
}

// A grown save through `first` killed during its rewrite in place (the first
// checked call at which a kill leaves it so).
void KillDuringTheRewrite(const wxString& first, const wxString& second)
{
    for (long n = 1; n < 400; ++n)
    {
        TwoNamesAnew(first, second);
        KillGrownSaveAt(first, n);
        if (StoppedDuringTheRewrite(first))
            return;
    }
    FAIL() << "no kill stopped the save during its rewrite";
}

// Loads the folder as a folder load does; its notes. With `busyToo`, a file
// named as being saved elsewhere (a live save's sign beside it) is not read.
std::vector<FileNote> LoadFolder(const wxString& folder, bool busyToo = false)
{
    std::vector<FileNote> notes;
    std::vector<SaveNote> told;
    {
        const fio::SaveJournal::LoadScope journal(folder, &notes);
        SaveNotes collect(told);
        for (const wxString& name : FolderNames(folder))
            if (name.EndsWith(wxS(".mp3")) && !name.StartsWith(wxS(".")))
            {
                MP3File f(CommonTag);
                EXPECT_TRUE(f.load(folder + wxS("/") + name) ||
                            (busyToo && f.lastFailure().reason == fio::SaveLock::BusyReason()));
            }
    }
    for (const SaveNote& n : told)
        notes.push_back(FileNote{wxString(), n});
    return notes;
}

dev_t DeviceOf(const wxString& path)
{
    struct stat st {};
    EXPECT_EQ(0, ::stat(Bytes(path).c_str(), &st)) << path;
    return st.st_dev;
}
} // namespace

// A rewrite in place killed part way, then its disk or its folder away: renamed
// away and back, or a FUSE disk unmounted and mounted again (its mount point
// removed, or left as an empty folder, and the disk back under another device
// number, at the same or another mount point). A start while it is away says
// once that a save waits in that folder. When the folder is there again, its next
// load puts the file back under both names and says so; nothing stays beside it
// nor in the journal.
TEST(SavesAway, PutBackWhenItsFolderIsBack)
{
    enum class Away
    {
        Renamed,       // the folder renamed away and back
        Unmounted,     // the disk unmounted, its mount point removed, then mounted again there
        PointStays,    // the same, its mount point left as an empty folder
        Elsewhere      // the disk mounted again at another mount point
    };
    struct Case
    {
        const char* name;
        Away away;
        bool start;      // the program starts while it is away
        int daysLater;   // how much later that start is
    } cases[] = {
        {"a folder renamed away and back, a start between", Away::Renamed, true, 0},
        {"a disk unmounted, its mount point removed, a start between", Away::Unmounted, true, 0},
        {"a disk unmounted, its mount point left, a start a week later", Away::PointStays, true, 8},
        {"a disk mounted again elsewhere under another device number, no start between", Away::Elsewhere, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir root;
        const wxString backing = root.file(wxS("backing")), point = root.file(wxS("usb"));
        MakeDir(backing);
        std::optional<FuseMount> disk;
        wxString top = root.path();
        if (c.away != Away::Renamed)
        {
            disk.emplace(backing, point);
            if (!disk->unavailable().empty())
            {
                std::printf("skipped: %s\n", disk->unavailable().c_str());
                continue;
            }
            top = point;
        }
        const wxString album = top + wxS("/album");
        MakeDir(album);
        KillDuringTheRewrite(album + wxS("/k.mp3"), album + wxS("/l.mp3"));
        if (::testing::Test::HasFatalFailure())
            return;
        const std::string torn = ReadAll(album + wxS("/k.mp3"));
        const dev_t before = DeviceOf(album);

        // Away.
        const wxString renamed = root.file(wxS("album away"));
        if (c.away == Away::Renamed)
        {
            ASSERT_EQ(0, ::rename(Bytes(album).c_str(), Bytes(renamed).c_str()));
        }
        else
            disk->unmount();
        if (c.away == Away::Unmounted)
        {
            ASSERT_EQ(0, ::rmdir(Bytes(point).c_str()));
        }
        if (c.start)
        {
            AgeJournal(c.daysLater);
            std::vector<FileNote> notes;
            fio::SaveJournal::TidyAtStart(&notes);
            ASSERT_EQ(std::vector<SaveNote::Kind>{SaveNote::WaitsAway}, NoteKinds(notes));
            EXPECT_EQ(album, notes[0].note.detail);
        }

        // Back; a disk takes another device number, as another mount took its one
        // (mounted again until the number is another: its old one may be freed late).
        wxString back = album;
        std::vector<std::unique_ptr<FuseMount>> others;
        std::optional<FuseMount> again;
        if (c.away == Away::Renamed)
        {
            ASSERT_EQ(0, ::rename(Bytes(renamed).c_str(), Bytes(album).c_str()));
        }
        else
        {
            const wxString at = c.away == Away::Elsewhere ? root.file(wxS("usb1")) : point;
            back = at + wxS("/album");
            for (int other = 0; other < 8 && (!again || DeviceOf(back) == before); ++other)
            {
                again.reset();
                const wxString otherBacking = root.file(wxS("other ") + wxString::Format(wxS("%d"), other));
                MakeDir(otherBacking);
                others.push_back(std::make_unique<FuseMount>(otherBacking, otherBacking + wxS(" disk")));
                again.emplace(backing, at);
                ASSERT_TRUE(again->unavailable().empty()) << again->unavailable();
            }
            ASSERT_NE(before, DeviceOf(back));
        }
        EXPECT_TRUE(torn == ReadAll(back + wxS("/k.mp3")));

        const std::vector<FileNote> notes = LoadFolder(back);
        EXPECT_EQ(std::vector<SaveNote::Kind>{SaveNote::PutBack}, NoteKinds(notes));
        if (!notes.empty())
        {
            EXPECT_EQ(back + wxS("/k.mp3"), notes[0].path);
        }
        EXPECT_TRUE(Original() == ReadAll(back + wxS("/k.mp3")));
        EXPECT_TRUE(Original() == ReadAll(back + wxS("/l.mp3")));
        EXPECT_TRUE(HiddenNames(back).empty());
        EXPECT_TRUE(FolderNames(fio::SaveJournal::Folder()).empty());
    }
}

// A file moved to another folder after its save was interrupted, and not loaded
// for a week: the start keeps its old content beside its old name, and says that
// a moved copy of it may be damaged.
TEST(SavesAway, FileMovedAwayAndNotLoadedForAWeek)
{
    TempDir a, b, c;
    const wxString first = a.file(wxS("k.mp3")), second = b.file(wxS("l.mp3"));
    KillDuringTheRewrite(first, second);
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_EQ(0, ::rename(Bytes(first).c_str(), Bytes(c.file(wxS("moved.mp3"))).c_str()));
    AgeJournal(8);

    LogCapture log;
    fio::SaveJournal::TidyAtStart();
    const wxString kept = a.file(wxS("k.backup-before-interrupted-save.mp3"));
    EXPECT_TRUE(log.contains(wxS("\"") + first + wxS("\" was renamed or deleted after a save of it was interrupted; "
                                                      "a copy of it moved to another folder may be damaged; its "
                                                      "content from before that save is kept in \"") +
                             kept + wxS("\".")))
        << (log.messages().empty() ? wxString() : log.messages()[0]);
    EXPECT_TRUE(Original() == ReadAll(kept));
    EXPECT_EQ(std::vector<wxString>{kept.AfterLast(wxS('/'))}, FolderNames(a.path()));
    EXPECT_TRUE(FolderNames(fio::SaveJournal::Folder()).empty());
}

// A save killed during its rewrite in place on another machine (its record says
// so), the disk then loaded here: a USB disk, which one machine alone mounts at a
// time, is put back at once; a FUSE or network disk, where that machine may still
// hold its save's lock unseen, once the record is an hour old.
TEST(SavesAway, SaveOfAnotherMachine)
{
    for (const bool fuse : {false, true})
    {
        SCOPED_TRACE(fuse ? "a FUSE disk" : "a local disk");
        std::optional<FuseMount> disk;
        TempDir plain;
        wxString folder = plain.path();
        if (fuse)
        {
            disk.emplace();
            if (!disk->unavailable().empty())
            {
                std::printf("skipped: %s\n", disk->unavailable().c_str());
                continue;
            }
            folder = disk->path();
        }
        const wxString first = folder + wxS("/k.mp3"), second = folder + wxS("/l.mp3");
        KillDuringTheRewrite(first, second);
        if (::testing::Test::HasFatalFailure())
            return;
        const std::string torn = ReadAll(first);
        wxString record;
        for (const wxString& name : HiddenNames(folder))
            if (name.EndsWith(wxS(".lvrecord")))
                record = folder + wxS("/") + name;
        ASSERT_FALSE(record.empty());
        std::string text = ReadAll(record);
        const size_t writer = text.find("\nwriter ");
        ASSERT_NE(std::string::npos, writer);
        text.replace(writer + 1, text.find('\n', writer + 1) - writer - 1,
                     "writer 1 1 0badf00d " + std::string(32, 'f') + " 1");
        ASSERT_TRUE(WriteAll(record, text));

        if (fuse)
        {
            // Its save may still run there: the file is not read, and stays as it is.
            const std::chrono::milliseconds wait = fio::Faults::lockWait();
            fio::Faults::setLockWait(std::chrono::milliseconds(0));
            {
                const fio::SaveJournal::LoadScope journal(folder);
                MP3File f(CommonTag);
                EXPECT_FALSE(f.load(first));
                EXPECT_EQ(wxS("open: another program is saving it"), f.lastFailure().text());
            }
            fio::Faults::setLockWait(wait);
            EXPECT_TRUE(torn == ReadAll(first));
            for (const wxString& name : HiddenNames(folder))
            {
                const struct timespec t[2] = {{::time(nullptr) - 7200, 0}, {::time(nullptr) - 7200, 0}};
                ASSERT_EQ(0, ::utimensat(AT_FDCWD, Bytes(folder + wxS("/") + name).c_str(), t, 0));
            }
        }
        EXPECT_EQ(std::vector<SaveNote::Kind>{SaveNote::PutBack}, NoteKinds(LoadFolder(folder)));
        EXPECT_TRUE(Original() == ReadAll(first));
        EXPECT_TRUE(Original() == ReadAll(second));
        EXPECT_TRUE(HiddenNames(folder).empty());
    }
}

namespace
{
// A grown save through `first`, in a pid namespace of its own and with a state
// folder of its own (a sandbox, a container), held at the n-th checked call of
// the save. Its process number there is 1 (which another process has here), or
// `pid` (which no process has here). With `noLocks` its disk refuses locks.
class SandboxedSave
{
public:
    SandboxedSave(const wxString& first, const wxString& state, long n, pid_t pid, bool noLocks)
    {
        if (::pipe(m_gone) != 0)
            return;
        m_child.emplace([&, n, pid, noLocks] {
            ::close(m_gone[0]);
            if (::unshare(CLONE_NEWPID) != 0)
                return 5;
            // The first process of the namespace (its parent is outside it); the
            // save runs in it, or in the one it makes after the number before `pid`.
            const pid_t inner = ::fork();
            if (inner == 0)
            {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                ::alarm(static_cast<unsigned>(ScaledBound(std::chrono::seconds(120)).count() / 1000));
                if (pid > 1)
                {
                    const int fd = ::open("/proc/sys/kernel/ns_last_pid", O_WRONLY);
                    const std::string last = std::to_string(pid - 1);
                    if (fd < 0 || ::write(fd, last.data(), last.size()) != ssize_t(last.size()))
                        ::_exit(5);
                    ::close(fd);
                    const pid_t saver = ForkTestChild();
                    if (saver != 0)
                    {
                        // Only the saving process keeps the pipes to the test.
                        ::close_range(3, ~0U, 0);
                        int status = 0;
                        ::waitpid(saver, &status, 0);
                        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 6);
                    }
                    if (::getpid() != pid)
                        ::_exit(5);
                }
                ::setenv("XDG_STATE_HOME", Bytes(state).c_str(), 1);
                fio::Faults::Quirks quirks;
                quirks.lockErrno = noLocks ? ENOLCK : 0;
                fio::Faults::setQuirks(quirks);
                MP3File f(CommonTag);
                if (!f.load(first))
                    ::_exit(2);
                f.setField(MP3FieldCode::Comment, wxString(wxS('q'), 3000));
                m_hold.holdAt(n);
                ::_exit(f.save() ? 3 : 4);
            }
            ::close_range(3, ~0U, 0);
            int status = 0;
            ::waitpid(inner, &status, 0);
            return WIFEXITED(status) ? WEXITSTATUS(status) : 6;
        });
        ::close(m_gone[1]);
        m_gone[1] = -1;
        ::fcntl(m_gone[0], F_SETFL, O_NONBLOCK);
        m_hold.nonBlocking();
    }
    ~SandboxedSave()
    {
        m_hold.release();
        m_child.reset();
        for (int fd : m_gone)
            if (fd >= 0)
                ::close(fd);
    }
    // Whether it is held (else it ended first).
    bool held() { return m_child && m_child->started() && m_hold.held(); }
    // Its exit status once it ended, after it was let go.
    std::optional<int> finish()
    {
        m_hold.release();
        const std::optional<int> status = m_child->wait(ScaledBound(kWaitBound));
        return status && WIFEXITED(*status) ? std::optional<int>(WEXITSTATUS(*status)) : std::nullopt;
    }
    // Killed, and its saving process gone.
    void kill()
    {
        m_child->stop();
        char c;
        EXPECT_TRUE(PollUntil([&] { return ::read(m_gone[0], &c, 1) == 0; }));
    }

private:
    Hold m_hold;
    int m_gone[2] = {-1, -1};   // the saving process holds the end it writes
    std::optional<ChildProcess> m_child;
};
} // namespace

// A save in a pid namespace of its own, with a state folder of its own, is held
// while it rewrites a file in place. A load of the folder outside (whose process
// numbers are not the save's: its number is another process's here, or no
// process's) leaves its backup alone, also on a disk that refuses locks. Once the
// save is killed, the next load of the folder puts the file back from it.
TEST(SavesAway, LiveSaveOfAnotherPidNamespaceKeepsItsBackup)
{
    struct Case
    {
        const char* name;
        pid_t pid;
        bool noLocks;
    } cases[] = {
        {"its process number another process's here", 1, false},
        {"its process number no process's here", 300000, false},
        {"on a disk that refuses locks", 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir, sandboxState;
        const wxString first = dir.file(wxS("k.mp3")), second = dir.file(wxS("l.mp3"));
        std::optional<SandboxedSave> save;
        bool found = false;
        for (long n = 1; n < 400 && !found; ++n)
        {
            TwoNamesAnew(first, second);
            save.emplace(first, sandboxState.path(), n, c.pid, c.noLocks);
            if (!save->held())
            {
                const std::optional<int> status = save->finish();
                if (status == 5)
                    GTEST_SKIP() << "no pid namespace of its own here";
                ASSERT_EQ(std::optional<int>(3), status);
                break;
            }
            found = StoppedDuringTheRewrite(first);
            if (!found)
                save->finish();
        }
        ASSERT_TRUE(found);
        const std::vector<wxString> kept = HiddenNames(dir.path());
        const std::string torn = ReadAll(first);

        fio::Faults::Quirks quirks;
        quirks.lockErrno = c.noLocks ? ENOLCK : 0;
        fio::Faults::setQuirks(quirks);
        LoadFolder(dir.path(), true);
        EXPECT_EQ(kept, HiddenNames(dir.path()));
        EXPECT_TRUE(torn == ReadAll(first));

        save->kill();
        save.reset();
        // Where no lock tells, a save of another namespace counts as over once
        // what it left is an hour old.
        if (c.noLocks)
            for (const wxString& name : HiddenNames(dir.path()))
            {
                const struct timespec t[2] = {{::time(nullptr) - 7200, 0}, {::time(nullptr) - 7200, 0}};
                ASSERT_EQ(0, ::utimensat(AT_FDCWD, Bytes(dir.file(name)).c_str(), t, 0));
            }
        const std::vector<FileNote> notes = LoadFolder(dir.path());
        fio::Faults::reset();
        EXPECT_EQ(std::vector<SaveNote::Kind>{SaveNote::PutBack}, NoteKinds(notes));
        EXPECT_TRUE(Original() == ReadAll(first));
        EXPECT_TRUE(Original() == ReadAll(second));
        EXPECT_TRUE(HiddenNames(dir.path()).empty());
    }
}

// A file of another disk that has the inode number of a file whose rewrite in
// place was interrupted (two new tmpfs disks number their first files alike) is
// not that file: its load waits for nothing and says nothing, while that save runs
// and once it was killed. The file of the save is put back by a load of its own
// folder, and said of it.
TEST(SavesAway, FileOfAnotherDiskWithItsInodeNumberIsNotTheSavesFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "no mount namespace of its own here";
    TempDir a, b;
    const wxString first = a.file(wxS("k.mp3")), other = b.file(wxS("y.mp3"));
    ChildProcess child([&] {
        // Two tmpfs disks that this process alone sees.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return 5;
        for (const TempDir* d : {&a, &b})
            if (::mount("lumivox-test", Bytes(d->path()).c_str(), "tmpfs", 0, "mode=0700") != 0)
                return 5;
        std::string torn = Original();
        torn.replace(0, 64, std::string(64, 'x'));
        EXPECT_TRUE(WriteAll(first, Original()));
        EXPECT_EQ(0, ::link(Bytes(first).c_str(), Bytes(a.file(wxS("l.mp3"))).c_str()));
        EXPECT_TRUE(WriteAll(other, Original()));
        struct stat k {}, y {};
        if (::stat(Bytes(first).c_str(), &k) != 0 || ::stat(Bytes(other).c_str(), &y) != 0 || k.st_ino != y.st_ino ||
            k.st_dev == y.st_dev)
            return 5;
        LeaveInterruptedSave(first, Original(), torn);
        fio::Faults::setLockWait(std::chrono::milliseconds(0));
        {
            SCOPED_TRACE("its save runs");
            const fio::SideNameHold running(fio::SaveJournal::RecordName(fio::RewriteFile::BackupPath(first)));
            EXPECT_EQ(std::vector<SaveNote::Kind>{}, NoteKinds(LoadFolder(b.path())));
        }
        {
            SCOPED_TRACE("its save was killed");
            EXPECT_EQ(std::vector<SaveNote::Kind>{}, NoteKinds(LoadFolder(b.path())));
        }
        EXPECT_TRUE(torn == ReadAll(first));
        EXPECT_TRUE(Original() == ReadAll(other));
        const std::vector<FileNote> notes = LoadFolder(a.path());
        EXPECT_EQ(std::vector<SaveNote::Kind>{SaveNote::PutBack}, NoteKinds(notes));
        if (!notes.empty())
        {
            EXPECT_EQ(first, notes[0].path);
        }
        EXPECT_TRUE(Original() == ReadAll(first));
        EXPECT_TRUE(HiddenNames(a.path()).empty());
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    ASSERT_TRUE(child.started());
    const std::optional<int> status = child.wait(ScaledBound(kWaitBound));
    ASSERT_TRUE(status && WIFEXITED(*status));
    if (WEXITSTATUS(*status) == 5)
        GTEST_SKIP() << "no tmpfs disks of its own here";
    EXPECT_EQ(0, WEXITSTATUS(*status)) << "see the failures above";
}
