#include <gtest/gtest.h>

#include "ChildHold.h"
#include "ChildProcess.h"
#include "FuseMount.h"
#include "TestSupport.h"
#include "tag/FileIO.h"
#include "tag/MP3File.h"
#include "tag/SaveJournal.h"
#include "tag/SideNames.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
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

// The first window's save (another process) holds the file's locks while the
// second window saves the file through `secondPath`; the first is let go once the
// second waits. The second must wait, then find the first's change and write
// nothing over it.
void TakeTurns(const wxString& firstPath, const wxString& secondPath, bool grown, int lockErrno = 0)
{
    fio::Faults::Quirks quirks;
    quirks.lockErrno = lockErrno;
    std::unique_ptr<MP3File> second = Load(secondPath);
    const wxString title = second->getField(MP3FieldCode::Title);
    Hold hold;
    ChildProcess first([&] {
        MP3File f(CommonTag);
        if (!f.load(firstPath))
            return 2;
        f.setField(MP3FieldCode::Album, wxS("First's album"));
        f.setField(MP3FieldCode::Comment, wxString(wxS('c'), 20000));
        hold.holdAt(3);   // the open, the lock, then held with the lock
        fio::Faults::setQuirks(quirks);
        return f.save() ? 3 : 4;
    });
    ASSERT_TRUE(first.started());
    hold.nonBlocking();
    ASSERT_TRUE(hold.held());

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
    const std::optional<int> status = first.wait(ScaledBound(kWaitBound));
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
