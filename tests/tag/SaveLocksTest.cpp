#include <gtest/gtest.h>

#include "ChildHold.h"
#include "ChildProcess.h"
#include "FuseMount.h"
#include "TestSupport.h"
#include "fio/FileIO.h"
#include "tag/MP3File.h"
#include "fio/SaveJournal.h"
#include "fio/SaveLock.h"
#include "fio/SideNames.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Two windows of the user saving one file take turns whatever the disk's locks
// do, and what a save keeps beside a file is left alone while its save runs.
namespace
{
const char* const kChangedOnDisk = "changed on disk since it was loaded; Rescan folder shows the new content";

std::unique_ptr<MP3File> Load(const wxString& path)
{
    std::unique_ptr<MP3File> f(new MP3File(CommonTag));
    EXPECT_TRUE(f->load(path));
    return f;
}

uint64_t InodeOf(const wxString& path)
{
    struct stat st;
    EXPECT_EQ(0, ::stat(fio::PathBytes(path).c_str(), &st));
    return st.st_ino;
}

// The first window's save (another process) of the file at `path`, after `setup`:
// it sets the album (and a long comment when `grown`) and is held at its call
// `holdAt`, once it has the file's locks, until `hold` lets it go; it ends with 3
// when saved, 4 when not. None when it did not start or was not held.
std::unique_ptr<ChildProcess> HeldSave(Hold& hold, const wxString& path, long holdAt,
                                       const fio::Faults::Quirks& quirks, bool grown = false,
                                       const std::function<void()>& setup = nullptr)
{
    auto first = std::make_unique<ChildProcess>([&] {
        if (setup)
            setup();
        MP3File f(CommonTag);
        if (!f.load(path))
            return 2;
        f.setField(MP3FieldCode::Album, wxS("First's album"));
        if (grown)
            f.setField(MP3FieldCode::Comment, wxString(wxS('c'), 20000));
        hold.holdAt(holdAt);
        fio::Faults::setQuirks(quirks);
        return f.save() ? 3 : 4;
    });
    if (!first->started())
        return nullptr;
    hold.nonBlocking();
    if (!hold.held())
        return nullptr;
    return first;
}

// The first window's save (another process, started as `firstSetup` makes it)
// holds the file's locks while the second window saves the file through
// `secondPath`; the first is let go once the second waits. The second must wait,
// then find the first's change and write nothing over it.
void TakeTurns(const wxString& firstPath, const wxString& secondPath, bool grown, int lockErrno = 0,
               const std::function<void()>& firstSetup = nullptr)
{
    fio::Faults::Quirks quirks;
    quirks.lockErrno = lockErrno;
    std::unique_ptr<MP3File> second = Load(secondPath);
    const wxString title = second->getField(MP3FieldCode::Title);
    Hold hold;
    // The open, the lock, then held with the lock.
    const std::unique_ptr<ChildProcess> first = HeldSave(hold, firstPath, 3, quirks, true, firstSetup);
    ASSERT_TRUE(first);

    fio::Faults::setQuirks(quirks);
    second->setField(MP3FieldCode::Title, wxS("Second's title"));
    if (grown)
        second->setField(MP3FieldCode::Comment, wxString(wxS('s'), 30000));
    bool saved = false;
    {
        const fio::SaveWaits waits([&] {
            hold.release();
            return true;
        });
        saved = second->save();
    }
    hold.release();
    fio::Faults::reset();
    const std::optional<int> status = first->wait(ScaledBound(kWaitBound));
    ASSERT_TRUE(status && WIFEXITED(*status));
    EXPECT_EQ(3, WEXITSTATUS(*status)) << "the first window's save";

    EXPECT_FALSE(saved);
    EXPECT_EQ(kChangedOnDisk, std::string(second->lastFailure().text().utf8_str()));
    EXPECT_TRUE(second->isModified());
    for (const wxString& path : {firstPath, secondPath})
    {
        std::unique_ptr<MP3File> after = Load(path);
        EXPECT_EQ(wxS("First's album"), after->getField(MP3FieldCode::Album));
        EXPECT_EQ(title, after->getField(MP3FieldCode::Title));
    }
}
} // namespace

// A disk that refuses lock calls (NFS without a lock daemon answers ENOLCK, FUSE
// disks EOPNOTSUPP): the saves of two windows still take turns, in place, grown,
// and rewritten from a backup (a file with two names), and no hidden file stays.
TEST(SaveLocks, WindowsTakeTurnsWhereTheDiskRefusesLocks)
{
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    const std::chrono::milliseconds savedWait = fio::Faults::lockWait();
    fio::Faults::setLockWait(ScaledBound(kWaitBound));
    struct Case
    {
        const char* name;
        int lockErrno;
        bool grown;
        bool twoNames;
    } const cases[] = {
        {"in place, ENOLCK", ENOLCK, false, false},
        {"grown, EOPNOTSUPP", EOPNOTSUPP, true, false},
        {"two names in place, ENOLCK", ENOLCK, false, true},
        {"two names grown, EOPNOTSUPP", EOPNOTSUPP, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const wxString path = dir.file(wxS("song.mp3"));
        ASSERT_TRUE(WriteAll(path, original));
        std::vector<wxString> names{wxS("song.mp3")};
        wxString other = path;
        if (c.twoNames)
        {
            other = dir.file(wxS("other.mp3"));
            ASSERT_EQ(0, ::link(fio::PathBytes(path).c_str(), fio::PathBytes(other).c_str()));
            names.insert(names.begin(), wxS("other.mp3"));
        }
        TakeTurns(path, other, c.grown, c.lockErrno);
        EXPECT_EQ(names, FolderNames(dir.path()));
    }
    fio::Faults::setLockWait(savedWait);
}

// Views of one file whose locks do not meet: the two names of a hard-linked file
// on a FUSE passthrough (each name its own node, with its own locks), and a
// folder seen directly and through a FUSE view of it. They report the file's
// inode number, and the saves take turns.
TEST(SaveLocks, ViewsWhoseLocksDoNotMeetTakeTurns)
{
    FuseMount fuse;
    if (!fuse.unavailable().empty())
        GTEST_SKIP() << fuse.unavailable();
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    const std::chrono::milliseconds savedWait = fio::Faults::lockWait();
    fio::Faults::setLockWait(ScaledBound(kWaitBound));
    int round = 0;
    for (const bool linked : {true, false})
        for (const bool grown : {false, true})
        {
            SCOPED_TRACE(linked ? "two names through the view" : "the folder and the view");
            SCOPED_TRACE(grown ? "grown" : "in place");
            const wxString name = wxString::Format(wxS("song%d.mp3"), ++round);
            const wxString backing = fuse.backing() + wxS("/") + name;
            ASSERT_TRUE(WriteAll(backing, original));
            if (linked)
            {
                const wxString link = fuse.backing() + wxS("/link-") + name;
                ASSERT_EQ(0, ::link(fio::PathBytes(backing).c_str(), fio::PathBytes(link).c_str()));
                TakeTurns(fuse.file(name), fuse.file(wxS("link-") + name), grown);
            }
            else
                TakeTurns(backing, fuse.file(name), grown);
        }
    std::vector<wxString> names = FolderNames(fuse.backing());
    EXPECT_TRUE(std::none_of(names.begin(), names.end(), [](const wxString& n) { return n.StartsWith(wxS(".")); }))
        << names.size();
    fio::Faults::setLockWait(savedWait);
}

// What a save keeps beside a file (its new file, its backup) is removed only once
// its writer is gone: a second save of the file leaves a running save's files
// alone, whatever the locks did; a load of the folder removes them once that
// save's process ended, and those of another machine once they are old.
TEST(SaveLocks, LeftoverOfALiveSaveStays)
{
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    TempDir dir;
    const wxString path = dir.file(wxS("song.mp3"));
    ASSERT_TRUE(WriteAll(path, original));
    const uint64_t ino = InodeOf(path);
    Hold hold;
    ChildProcess running([&] {
        hold.holdAt(1);
        for (const char* ending : {".lvsave", ".lvbackup"})
            if (!WriteAll(fio::SideName(dir.path(), ino, ending), "part of a save"))
                return 2;
        fio::Faults::hit();
        return 3;
    });
    ASSERT_TRUE(running.started());
    hold.nonBlocking();
    ASSERT_TRUE(hold.held());
    std::vector<wxString> left = FolderNames(dir.path());
    left.erase(std::remove(left.begin(), left.end(), wxS("song.mp3")), left.end());
    ASSERT_EQ(2u, left.size());

    // Another machine's, just written and long ago.
    fio::SideMark elsewhere;
    elsewhere.pid = 1;
    elsewhere.start = 1;
    elsewhere.boot = "0badf00d";
    const wxString recent = fio::SideName(dir.path(), ino, ".lvsave", elsewhere);
    elsewhere.pid = 2;
    const wxString old = fio::SideName(dir.path(), ino, ".lvbackup", elsewhere);
    ASSERT_TRUE(WriteAll(recent, "x"));
    ASSERT_TRUE(WriteAll(old, "x"));
    const struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 2 * fio::kSideFileBound, 0}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, fio::PathBytes(old).c_str(), times, 0));

    for (const bool grown : {false, true})
    {
        std::unique_ptr<MP3File> f = Load(path);
        f->setField(MP3FieldCode::Title, wxS("Saved beside"));
        if (grown)
            f->setField(MP3FieldCode::Comment, wxString(wxS('c'), 20000));
        EXPECT_TRUE(f->save());
        for (const wxString& name : left)
            EXPECT_TRUE(wxFileExists(dir.file(name))) << name;
        // A load of the folder while the save runs.
        const fio::SaveJournal::LoadScope folderLoad(dir.path());
        for (const wxString& name : left)
            EXPECT_TRUE(wxFileExists(dir.file(name))) << name;
    }
    EXPECT_TRUE(wxFileExists(recent));
    EXPECT_FALSE(wxFileExists(old));

    hold.release();
    const std::optional<int> status = running.wait(ScaledBound(kWaitBound));
    ASSERT_TRUE(status && WIFEXITED(*status));
    EXPECT_EQ(3, WEXITSTATUS(*status));
    {
        const fio::SaveJournal::LoadScope folderLoad(dir.path());
    }
    for (const wxString& name : left)
        EXPECT_FALSE(wxFileExists(dir.file(name))) << name;
    EXPECT_TRUE(wxFileExists(recent));
}

// Where the disk refuses locks, the save says so once per folder.
TEST(SaveLocks, NoLocksIsToldOncePerFolder)
{
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    TempDir dir;
    const wxString folders[] = {dir.file(wxS("a")), dir.file(wxS("b"))};
    for (const wxString& folder : folders)
        MakeDir(folder);
    fio::Faults::Quirks quirks;
    quirks.lockErrno = ENOLCK;
    const auto save = [&](const wxString& folder, const wxString& name) {
        const wxString path = folder + wxS("/") + name;
        EXPECT_TRUE(WriteAll(path, original));
        std::unique_ptr<MP3File> f = Load(path);
        f->setField(MP3FieldCode::Title, name);
        fio::Faults::setQuirks(quirks);
        EXPECT_TRUE(f->save());
        fio::Faults::reset();
        std::vector<SaveNote> notes = f->takeSaveNotes();
        notes.erase(std::remove_if(notes.begin(), notes.end(),
                                   [](const SaveNote& n) { return n.kind != SaveNote::NoLocks; }),
                    notes.end());
        return notes;
    };
    const std::vector<SaveNote> first = save(folders[0], wxS("1.mp3"));
    ASSERT_EQ(1u, first.size());
    EXPECT_EQ(folders[0], first[0].detail);
    EXPECT_TRUE(save(folders[0], wxS("2.mp3")).empty());
    const std::vector<SaveNote> other = save(folders[1], wxS("3.mp3"));
    ASSERT_EQ(1u, other.size());
    EXPECT_EQ(folders[1], other[0].detail);
    // A disk with locks says nothing.
    const wxString path = folders[1] + wxS("/4.mp3");
    ASSERT_TRUE(WriteAll(path, original));
    std::unique_ptr<MP3File> f = Load(path);
    f->setField(MP3FieldCode::Title, wxS("4"));
    EXPECT_TRUE(f->save());
    EXPECT_TRUE(f->takeSaveNotes().empty());
}

// The first save into a folder whose disk refuses locks says so also when it is
// refused at the lock: another window's save holds the file and Stop ends the wait.
TEST(SaveLocks, NoLocksIsToldAtAFirstSaveStoppedWhileItWaits)
{
    TempDir dir;
    const wxString path = dir.file(wxS("song.mp3"));
    ASSERT_TRUE(WriteAll(path, ReadAll(FixturePath(wxS("v1v2.mp3")))));
    fio::Faults::Quirks quirks;
    quirks.lockErrno = ENOLCK;
    std::unique_ptr<MP3File> second = Load(path);
    Hold hold;
    const std::unique_ptr<ChildProcess> first = HeldSave(hold, path, 3, quirks);
    ASSERT_TRUE(first);

    fio::Faults::setQuirks(quirks);
    second->setField(MP3FieldCode::Title, wxS("Second's title"));
    bool saved = true;
    {
        const fio::SaveWaits stopped([] { return false; });
        saved = second->save();
    }
    fio::Faults::reset();
    hold.release();
    const std::optional<int> status = first->wait(ScaledBound(kWaitBound));
    ASSERT_TRUE(status && WIFEXITED(*status));
    EXPECT_EQ(3, WEXITSTATUS(*status));

    EXPECT_FALSE(saved);
    EXPECT_EQ(fio::SaveLock::BusyReason(), second->lastFailure().reason);
    std::vector<SaveNote> notes = second->takeFailureNotes();
    notes.erase(std::remove_if(notes.begin(), notes.end(),
                               [](const SaveNote& n) { return n.kind != SaveNote::NoLocks; }),
                notes.end());
    ASSERT_EQ(1u, notes.size());
    EXPECT_EQ(dir.path(), notes[0].detail);
}

// Two windows of the user started in other environments (one without
// XDG_RUNTIME_DIR, as su, sudo -u, cron or ssh start it, one where it names a
// missing folder or one others may write) meet at the same lock file, on a disk
// that refuses locks too.
TEST(SaveLocks, WindowsOfOneUserMeetWhateverTheirEnvironment)
{
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    const std::chrono::milliseconds savedWait = fio::Faults::lockWait();
    fio::Faults::setLockWait(ScaledBound(kWaitBound));
    TempDir runtimes;
    const wxString own = runtimes.file(wxS("own")), open = runtimes.file(wxS("open"));
    MakeDir(own);
    MakeDir(open);
    ASSERT_EQ(0, ::chmod(fio::PathBytes(own).c_str(), 0700));
    ASSERT_EQ(0, ::chmod(fio::PathBytes(open).c_str(), 0777));
    struct Case
    {
        const char* name;
        std::optional<wxString> first, second;   // XDG_RUNTIME_DIR of each, none: unset
    } const cases[] = {
        {"unset in the first", std::nullopt, own},
        {"a missing folder in the second", own, runtimes.file(wxS("missing"))},
        {"a folder others may write in the first", open, own},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const wxString path = dir.file(wxS("song.mp3"));
        ASSERT_TRUE(WriteAll(path, original));
        const auto setRuntime = [](const std::optional<wxString>& folder) {
            if (folder)
                ::setenv("XDG_RUNTIME_DIR", fio::PathBytes(*folder).c_str(), 1);
            else
                ::unsetenv("XDG_RUNTIME_DIR");
        };
        EnvVar keep("XDG_RUNTIME_DIR", wxString());
        setRuntime(c.second);
        TakeTurns(path, path, false, ENOLCK, [&] { setRuntime(c.first); });
    }
    fio::Faults::setLockWait(savedWait);
}

namespace
{
// The user's lock file at the given places for one scope.
class UserLockFiles
{
public:
    explicit UserLockFiles(const std::vector<wxString>& files)
    {
        std::vector<std::string> bytes;
        for (const wxString& f : files)
            bytes.push_back(fio::PathBytes(f));
        fio::SetUserLockFiles(bytes);
    }
    ~UserLockFiles() { fio::SetUserLockFiles({}); }
    UserLockFiles(const UserLockFiles&) = delete;
    UserLockFiles& operator=(const UserLockFiles&) = delete;
};

// The NoLocks notes of a save of a new copy of `original` at `path`, on a disk
// that refuses locks.
std::vector<SaveNote> NoLocksNotesOfASave(const wxString& path, const std::string& original)
{
    EXPECT_TRUE(WriteAll(path, original));
    std::unique_ptr<MP3File> f = Load(path);
    f->setField(MP3FieldCode::Title, wxS("Saved"));
    fio::Faults::Quirks quirks;
    quirks.lockErrno = ENOLCK;
    fio::Faults::setQuirks(quirks);
    EXPECT_TRUE(f->save());
    fio::Faults::reset();
    std::vector<SaveNote> notes = f->takeSaveNotes();
    notes.erase(std::remove_if(notes.begin(), notes.end(),
                               [](const SaveNote& n) { return n.kind != SaveNote::NoLocks; }),
                notes.end());
    return notes;
}
} // namespace

// The user's lock file is made only in a folder of the user's own that no one
// else may write, reached through no other user's link, and is used only when it
// is the user's: a place that is not is passed over for the next (where the
// windows still meet), and where none can be had the save goes on, kept apart
// from other windows by the sign beside the file.
TEST(SaveLocks, LockFileOnlyInAFolderOfTheUsersOwn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's files are made by root";
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    TempDir places;
    const auto folder = [&](const wxString& name, mode_t mode) {
        const wxString f = places.file(name);
        MakeDir(f);
        EXPECT_EQ(0, ::chmod(fio::PathBytes(f).c_str(), mode));
        return f;
    };
    struct Case
    {
        const char* name;
        std::function<wxString()> make;   // the lock file's path
        wxString watched;                 // a folder that must stay as it was
    };
    std::vector<Case> cases;
    cases.push_back({"another user's folder", [&] {
                         const wxString f = folder(wxS("theirs"), 0700);
                         EXPECT_TRUE(GiveToAnotherUser(f));
                         return f + wxS("/saves.lock");
                     },
                     places.file(wxS("theirs"))});
    cases.push_back({"a folder others may write", [&] { return folder(wxS("open"), 0777) + wxS("/saves.lock"); },
                     places.file(wxS("open"))});
    cases.push_back({"another user's lock file", [&] {
                         const wxString lock = folder(wxS("own"), 0700) + wxS("/saves.lock");
                         EXPECT_TRUE(WriteAll(lock, ""));
                         EXPECT_EQ(0, ::chmod(fio::PathBytes(lock).c_str(), 0600));
                         EXPECT_TRUE(GiveToAnotherUser(lock));
                         return lock;
                     },
                     places.file(wxS("own"))});
    cases.push_back({"another user's link to a folder of the user's", [&] {
                         const wxString target = folder(wxS("target"), 0700);
                         const wxString link = places.file(wxS("link"));
                         EXPECT_EQ(0, ::symlink(fio::PathBytes(target).c_str(), fio::PathBytes(link).c_str()));
                         EXPECT_TRUE(GiveToAnotherUser(link));
                         return link + wxS("/saves.lock");
                     },
                     places.file(wxS("target"))});
    cases.push_back({"a folder in another user's folder", [&] {
                         const wxString outer = folder(wxS("outer"), 0755);
                         const wxString inner = folder(wxS("outer/inner"), 0700);
                         EXPECT_TRUE(GiveToAnotherUser(outer));
                         return inner + wxS("/saves.lock");
                     },
                     places.file(wxS("outer/inner"))});

    TempDir dir;
    std::vector<wxString> refused;
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const wxString bad = c.make();
        const std::vector<wxString> before = FolderNames(c.watched);
        const wxString good = places.file(wxString::Format(wxS("good%d/saves.lock"), ++n));
        {
            const UserLockFiles files({bad, good});
            // A folder of its own: the disk's lack of locks is told once per folder.
            const wxString folder = dir.file(wxString::Format(wxS("%d"), n));
            MakeDir(folder);
            const wxString path = folder + wxS("/song.mp3");
            const std::vector<SaveNote> notes = NoLocksNotesOfASave(path, original);
            ASSERT_EQ(1u, notes.size());
            EXPECT_EQ(0, notes[0].error) << "the user's lock was had";
            EXPECT_TRUE(wxFileExists(good));
            EXPECT_EQ(before, FolderNames(c.watched));
            if (n == 1)
            {
                // Two windows meet at the next place.
                const std::chrono::milliseconds savedWait = fio::Faults::lockWait();
                fio::Faults::setLockWait(ScaledBound(kWaitBound));
                TakeTurns(path, path, false, ENOLCK);
                fio::Faults::setLockWait(savedWait);
            }
        }
        refused.push_back(bad);
    }
    // None to be had: the sign beside the file keeps the windows apart still
    // (said with the disk's lack of locks, in another folder, as told once per folder).
    const UserLockFiles files(refused);
    const wxString elsewhere = dir.file(wxS("elsewhere"));
    MakeDir(elsewhere);
    const std::vector<SaveNote> notes = NoLocksNotesOfASave(elsewhere + wxS("/song.mp3"), original);
    ASSERT_EQ(1u, notes.size());
    EXPECT_EQ(0, notes[0].error) << "the sign beside the file";
    EXPECT_EQ(elsewhere, notes[0].detail);
}

// A lock file removed or replaced while a save holds its byte (by the user, a
// cleaner of old files) no longer meets the other windows: the save that held it
// takes the lock again before it judges the file, so the two saves of one file on
// a disk that refuses locks do not both write it; one is refused and its change
// written over nothing.
TEST(SaveLocks, LockFileReplacedWhileASaveHoldsIt)
{
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    const std::chrono::milliseconds savedWait = fio::Faults::lockWait();
    fio::Faults::setLockWait(ScaledBound(kWaitBound));
    TempDir places;
    const wxString lockFile = places.file(wxS("locks/saves.lock"));
    const UserLockFiles files({lockFile});
    for (const bool removed : {false, true})
    {
        SCOPED_TRACE(removed ? "removed" : "replaced");
        TempDir dir;
        const wxString path = dir.file(wxS("song.mp3"));
        ASSERT_TRUE(WriteAll(path, original));
        const wxString title = Load(path)->getField(MP3FieldCode::Title);
        const wxString album = Load(path)->getField(MP3FieldCode::Album);
        fio::Faults::Quirks quirks;
        quirks.lockErrno = ENOLCK;
        std::unique_ptr<MP3File> second = Load(path);
        Hold hold;
        // The open, the lock, its status, then held with the lock.
        const std::unique_ptr<ChildProcess> first = HeldSave(hold, path, 4, quirks);
        ASSERT_TRUE(first);

        const wxString replacement = places.file(wxS("locks/new"));
        if (!removed)
        {
            ASSERT_TRUE(WriteAll(replacement, ""));
            ASSERT_EQ(0, ::chmod(fio::PathBytes(replacement).c_str(), 0600));
            ASSERT_EQ(0, ::rename(fio::PathBytes(replacement).c_str(), fio::PathBytes(lockFile).c_str()));
        }
        else
            ASSERT_EQ(0, ::unlink(fio::PathBytes(lockFile).c_str()));

        fio::Faults::setQuirks(quirks);
        second->setField(MP3FieldCode::Title, wxS("Second's title"));
        bool secondSaved = false;
        {
            const fio::SaveWaits waits([&] {
                hold.release();
                return true;
            });
            secondSaved = second->save();
        }
        hold.release();
        fio::Faults::reset();
        const std::optional<int> status = first->wait(ScaledBound(kWaitBound));
        ASSERT_TRUE(status && WIFEXITED(*status));
        const bool firstSaved = WEXITSTATUS(*status) == 3;
        EXPECT_TRUE(firstSaved || WEXITSTATUS(*status) == 4) << WEXITSTATUS(*status);
        EXPECT_NE(firstSaved, secondSaved) << "one saves, the other is refused";
        std::unique_ptr<MP3File> after = Load(path);
        EXPECT_EQ(secondSaved ? wxString(wxS("Second's title")) : title, after->getField(MP3FieldCode::Title));
        EXPECT_EQ(firstSaved ? wxString(wxS("First's album")) : album, after->getField(MP3FieldCode::Album));
    }
    fio::Faults::setLockWait(savedWait);
}

// Windows that do not share a lock file (a sandbox with a /tmp of its own and no
// /run/user/UID, as a snap; one with a /run/user/UID of its own, as flatpak; one
// alike, and another machine), saving one file on a disk that refuses locks: they meet at the sign beside the
// file, never both say saved, and the file holds one of the two saves. They are
// told that every window that sees the file waits.
TEST(SaveLocks, SandboxedWindowsMeetBesideTheFile)
{
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    const std::chrono::milliseconds savedWait = fio::Faults::lockWait();
    fio::Faults::setLockWait(ScaledBound(kWaitBound));
    TempDir places;
    const wxString plain = places.file(wxS("run/saves.lock"));
    struct Case
    {
        const char* name;
        std::vector<wxString> first;   // the first window's lock files
        bool grown;
    } const cases[] = {
        {"its own /tmp, no /run/user", {places.file(wxS("snap-tmp/saves.lock"))}, false},
        {"its own /run/user, grown", {places.file(wxS("flatpak-run/saves.lock"))}, true},
        {"no lock file at all", {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const wxString path = dir.file(wxS("song.mp3"));
        ASSERT_TRUE(WriteAll(path, original));
        const UserLockFiles files({plain});
        std::vector<std::string> first;
        for (const wxString& f : c.first)
            first.push_back(fio::PathBytes(f));
        if (first.empty())
            first.push_back(fio::PathBytes(dir.file(wxS("not-a-folder/saves.lock"))));
        if (c.first.empty())
            ASSERT_TRUE(WriteAll(dir.file(wxS("not-a-folder")), ""));
        TakeTurns(path, path, c.grown, ENOLCK, [&] { fio::SetUserLockFiles(first); });
        std::vector<wxString> names{wxS("song.mp3")};
        if (c.first.empty())
            names.insert(names.begin(), wxS("not-a-folder"));
        EXPECT_EQ(names, FolderNames(dir.path())) << "no sign left beside it";
    }
    // The words of the first save into a folder: every window that sees it waits.
    {
        TempDir dir;
        const UserLockFiles files({});
        const std::vector<SaveNote> notes = NoLocksNotesOfASave(dir.file(wxS("song.mp3")), original);
        ASSERT_EQ(1u, notes.size());
        EXPECT_EQ(0, notes[0].error);
    }
    fio::Faults::setLockWait(savedWait);
}

// A save whose locks did not meet this one's (another machine's on a disk without
// locks, another window's through a FUSE view that numbers its own nodes) may land
// at any step of a grown save, also between its check of the file and its rename:
// the name is checked right before the rename by its size and change time too, so
// that the two never both say saved with one change lost, with the names swapped
// by the disk or renamed after a check.
TEST(SaveLocks, AnotherSaveBeforeTheRenameIsNotWrittenOver)
{
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    // The other save, run inside this one's, waits for nothing: a lock of this
    // save's that it meets before it is known as the thread's refuses it at once.
    const std::chrono::milliseconds savedWait = fio::Faults::lockWait();
    fio::Faults::setLockWait(std::chrono::milliseconds(1));
    struct RestoreWait
    {
        std::chrono::milliseconds wait;
        ~RestoreWait() { fio::Faults::setLockWait(wait); }
    } restore{savedWait};
    for (const bool exchange : {true, false})
    {
        SCOPED_TRACE(exchange ? "names swapped" : "renamed after a check");
        bool ran = true;
        for (long n = 1; ran; ++n)
        {
            SCOPED_TRACE(n);
            TempDir dir;
            const wxString path = dir.file(wxS("song.mp3"));
            ASSERT_TRUE(WriteAll(path, original));
            std::unique_ptr<MP3File> ours = Load(path);
            ours->setField(MP3FieldCode::Album, wxS("Ours"));
            ours->setField(MP3FieldCode::Comment, wxString(wxS('c'), 20000));
            std::unique_ptr<MP3File> theirs = Load(path);
            theirs->setField(MP3FieldCode::Title, wxS("Theirs"));
            fio::Faults::Quirks quirks;
            quirks.exchangeErrno = exchange ? 0 : EINVAL;
            fio::Faults::setQuirks(quirks);
            ran = false;
            bool theirsSaved = false;
            fio::Faults::runAt(n, [&] {
                ran = true;
                theirsSaved = theirs->save();
            });
            const bool oursSaved = ours->save();
            fio::Faults::reset();
            std::unique_ptr<MP3File> after = Load(path);
            EXPECT_FALSE(oursSaved && theirsSaved);
            if (theirsSaved)
            {
                EXPECT_EQ(wxS("Theirs"), after->getField(MP3FieldCode::Title));
            }
            if (oursSaved)
            {
                EXPECT_EQ(wxS("Ours"), after->getField(MP3FieldCode::Album));
            }
            if (::testing::Test::HasFailure())
                return;
        }
    }
}
