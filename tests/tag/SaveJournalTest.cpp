#include <gtest/gtest.h>

#include "ChildHold.h"
#include "ChildProcess.h"
#include "FuseMount.h"
#include "JournalTesting.h"
#include "LogCapture.h"
#include "Mp3Maker.h"
#include "TestSupport.h"
#include "fio/FileIO.h"
#include "tag/MP3File.h"
#include "fio/SaveJournal.h"
#include "fio/SaveNames.h"
#include "fio/SaveNotes.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <functional>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wx/dir.h>

namespace
{
::testing::Environment* const g_stateFolder = ::testing::AddGlobalTestEnvironment(new PrivateStateFolder);

// The journal's committed entries.
std::vector<wxString> Entries()
{
    std::vector<wxString> out;
    for (const wxString& name : FolderNames(fio::SaveJournal::Folder()))
        if (!name.EndsWith(wxS(".new")))
            out.push_back(name);
    return out;
}

struct stat StatOf(const wxString& path)
{
    struct stat st {};
    EXPECT_EQ(0, ::stat(fio::PathBytes(path).c_str(), &st)) << path;
    return st;
}

wxString NameOf(const wxString& path)
{
    return path.AfterLast(wxS('/'));
}

// One file under two names in two folders: the save uses the first. The names
// are short, or as long as a name may be (255 bytes).
struct TwoNames
{
    TempDir a, b;
    wxString firstName, secondName;
    wxString first, second;

    explicit TwoNames(const std::string& bytes, bool longNames = false)
        : firstName(longNames ? wxString(wxS('k'), 251) + wxS(".mp3") : wxString(wxS("k.mp3"))),
          secondName(longNames ? wxString(wxS('l'), 251) + wxS(".mp3") : wxString(wxS("l.mp3"))),
          first(a.file(firstName)), second(b.file(secondName))
    {
        EXPECT_TRUE(WriteAll(first, bytes));
        EXPECT_EQ(0, ::link(fio::PathBytes(first).c_str(), fio::PathBytes(second).c_str()));
    }
    // Nothing is left beside either name.
    void expectClean() const
    {
        EXPECT_EQ(std::vector<wxString>{firstName}, FolderNames(a.path()));
        EXPECT_EQ(std::vector<wxString>{secondName}, FolderNames(b.path()));
    }
};

// A change that makes the tag grow: the save builds the new content and, the file
// having two names, rewrites it in place.
bool GrowAndSave(const wxString& path)
{
    MP3File f(CommonTag);
    if (!f.load(path))
        return false;
    f.setField(MP3FieldCode::Comment, wxString(wxS('q'), 3000));
    return f.save();
}

// Loads the file by that name, alone (as a file is loaded again).
std::unique_ptr<MP3File> Load(const wxString& path)
{
    auto f = std::make_unique<MP3File>(CommonTag);
    EXPECT_TRUE(f->load(path));
    return f;
}

// Loads the file as a folder load does: the journal read once for the folder.
std::unique_ptr<MP3File> LoadInFolder(const wxString& path)
{
    const fio::SaveJournal::LoadScope journal;
    return Load(path);
}

// What a save through `target` leaves when it is killed once its record is
// complete: the complete backup `backup` beside it, the record of a rewrite to
// `content` beside that, and the journal's index entry of it.
void RecordSave(const wxString& target, const wxString& backup, const std::string& content)
{
    const struct stat file = StatOf(target);
    const struct stat b = StatOf(backup);
    ASSERT_TRUE(fio::SaveJournal::Record(target, file, NameOf(backup), b.st_ino, b.st_size, content));
}

bool Exists(const wxString& path)
{
    struct stat st;
    return ::lstat(fio::PathBytes(path).c_str(), &st) == 0;
}

const wxChar* const PutBackText = wxS("was put back as it was before a save that was interrupted");

// A save of the file with two names through its first name (`GrowAndSave`, the
// new file named where `unnamedFiles` is false) in a child process that the n-th
// checked call of the save ends, as a kill would: whether the save finished.
bool KillSaveAt(const TwoNames& names, long n, bool unnamedFiles = true)
{
    return KillGrownSaveAt(names.first, n, unnamedFiles);
}
} // namespace

// What a grown save killed right after its new file took the name by exchange
// leaves: the old content under the new file's hidden name, which is the very
// file of the inode number in that name. The next load of the folder removes it,
// unless a save of it still runs (it holds the file's lock); a new file named
// after another file (a save killed while it built it) is left to the next save
// of that file.
TEST(SaveJournal, OldContentSwappedOutByAKilledSaveGoesAtTheNextLoad)
{
    TempDir dir;
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    const wxString path = dir.file(wxS("k.mp3"));
    const auto hidden = [&](const wxString& file) {
        struct stat st;
        EXPECT_EQ(0, ::stat(fio::PathBytes(file).c_str(), &st));
        return dir.file(wxString::Format(wxS(".lumivox-%llu.lvsave"), (unsigned long long)st.st_ino));
    };
    const auto swapOut = [&] {
        // The old file under its hidden name, the new one under the name.
        ASSERT_TRUE(WriteAll(path, original));
        const wxString old = hidden(path);
        ASSERT_EQ(0, ::rename(fio::PathBytes(path).c_str(), fio::PathBytes(old).c_str()));
        ASSERT_TRUE(WriteAll(path, original + "new"));
    };

    swapOut();
    {
        const fio::SaveJournal::LoadScope folderLoad(dir.path());
    }
    EXPECT_EQ(std::vector<wxString>{wxS("k.mp3")}, FolderNames(dir.path()));
    EXPECT_EQ(original + "new", ReadAll(path));

    // Its save still runs.
    swapOut();
    const wxString old = FolderNames(dir.path())[0];
    ChildProcess holder([&] {
        fio::SaveLock lock;
        if (!lock.take(dir.file(old)))
            return 2;
        ::pause();
        return 0;
    });
    ASSERT_TRUE(holder.started());
    fio::File probe;
    ASSERT_TRUE(probe.open(dir.file(old), fio::File::Read));
    struct stat st;
    ASSERT_EQ(0, ::fstat(probe.fd(), &st));
    ASSERT_TRUE(PollUntil([&] { return fio::SaveLock::HeldByAnother(probe.fd(), st.st_dev, st.st_ino); }));
    {
        const fio::SaveJournal::LoadScope folderLoad(dir.path());
    }
    EXPECT_EQ((std::vector<wxString>{old, wxS("k.mp3")}), FolderNames(dir.path()));
    holder.stop();
    ASSERT_EQ(0, ::unlink(fio::PathBytes(dir.file(old)).c_str()));

    // A new file that never took the name.
    const wxString built = hidden(path);
    ASSERT_TRUE(WriteAll(built, original + "new"));
    {
        const fio::SaveJournal::LoadScope folderLoad(dir.path());
    }
    EXPECT_EQ((std::vector<wxString>{NameOf(built), wxS("k.mp3")}), FolderNames(dir.path()));
    ASSERT_TRUE(GrowAndSave(path));
    EXPECT_EQ(std::vector<wxString>{wxS("k.mp3")}, FolderNames(dir.path()));
}

// A grown save of a file with two names on a FUSE disk (a passthrough here; sshfs,
// bindfs, fuse2fs alike) rewrites the file in place and asks for its inode
// generation, whose value FUSE writes whole (a long) even when it refuses the
// request: the save is done, in a process of its own that must not crash, and
// both names show it.
TEST(SaveJournal, GrownSaveOfTwoNamesOnFuse)
{
    FuseMount fuse;
    if (!fuse.unavailable().empty())
        GTEST_SKIP() << fuse.unavailable();
    const wxString first = fuse.file(wxS("k.mp3")), second = fuse.file(wxS("l.mp3"));
    ASSERT_TRUE(WriteAll(first, ReadAll(FixturePath(wxS("v1v2.mp3")))));
    ASSERT_EQ(0, ::link(fio::PathBytes(first).c_str(), fio::PathBytes(second).c_str()));
    ChildProcess child([&] { return GrowAndSave(first) ? 3 : 4; });
    ASSERT_TRUE(child.started());
    const std::optional<int> status = child.wait(ScaledBound(std::chrono::seconds(60)));
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
    EXPECT_EQ(3, WEXITSTATUS(*status));
    EXPECT_EQ(wxString(wxS('q'), 3000), Load(second)->getField(MP3FieldCode::Comment));
    EXPECT_EQ((std::vector<wxString>{wxS("k.mp3"), wxS("l.mp3")}), FolderNames(fuse.path()));
    EXPECT_TRUE(FolderNames(fio::SaveJournal::Folder()).empty());
}

// The same on any disk: the inode generation is asked for through the value its
// request declares, which a FUSE disk fills whole even when it refuses the request.
TEST(SaveJournal, GenerationIsAskedThroughTheValueTheRequestDeclares)
{
    TwoNames names(ReadAll(FixturePath(wxS("v1v2.mp3"))));
    std::vector<std::pair<unsigned long, size_t>> calls;
    fio::Faults::setIoctl([&](int, unsigned long request, void* value, size_t size) {
        calls.emplace_back(request, size);
        std::memset(value, 0xa5, std::min<size_t>(size, _IOC_SIZE(request)));
        errno = ENOTTY;
        return -1;
    });
    const bool saved = GrowAndSave(names.first);
    fio::Faults::reset();
    EXPECT_TRUE(saved);
    ASSERT_FALSE(calls.empty());
    for (const auto& call : calls)
    {
        EXPECT_EQ(FS_IOC_GETVERSION, call.first);
        EXPECT_EQ(_IOC_SIZE(FS_IOC_GETVERSION), call.second);
    }
    EXPECT_EQ(wxString(wxS('q'), 3000), Load(names.second)->getField(MP3FieldCode::Comment));
    names.expectClean();
}

// A save of a file with two names killed at each checked call of the save in
// turn, then both names loaded as a folder load does: the file is old or new
// under both names (never torn); a rewrite whose entry was committed is put back
// by the first load, which says so, and nothing else is ever put back; nothing
// is left in the journal nor beside the names. Names of 255 bytes and a disk
// without unnamed files change nothing (there, the named new file, and a backup
// killed just after it was made, stay beside the name until the next load of
// its folder).
TEST(SaveJournal, KilledAtEveryStepThenLoadedThroughEachName)
{
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    std::string saved;
    {
        TwoNames ref(original);
        ASSERT_TRUE(GrowAndSave(ref.first));
        saved = ReadAll(ref.first);
        ASSERT_NE(original, saved);
    }
    struct Variant
    {
        const char* name;
        bool longNames;
        bool unnamedFiles;
        bool otherNameFirst;
    } variants[] = {
        {"the other name loaded first", false, true, true},
        {"the save's name loaded first", false, true, false},
        {"255-byte names", true, true, true},
        {"255-byte names without unnamed files", true, false, false},
    };
    for (const Variant& v : variants)
    {
        SCOPED_TRACE(v.name);
        int putBack = 0;
        long n = 1;
        for (bool finished = false; !finished && n < 400; ++n)
        {
            SCOPED_TRACE(n);
            TwoNames names(original, v.longNames);
            finished = KillSaveAt(names, n, v.unnamedFiles);
            if (::testing::Test::HasFailure())
                return;
            const wxString backup = fio::RewriteFile::BackupPath(names.first);
            const bool committed = !Entries().empty() && Exists(backup);
            // A rewrite killed before its first write left the file whole.
            const bool written = committed && ReadAll(names.first) != original;

            LogCapture log;
            LoadInFolder(v.otherNameFirst ? names.second : names.first);
            EXPECT_EQ(written, log.contains(PutBackText));
            putBack += written;
            LoadInFolder(v.otherNameFirst ? names.first : names.second);
            EXPECT_LE(log.messages().size(), 1u);
            const std::string now = ReadAll(names.first);
            EXPECT_TRUE(now == ReadAll(names.second));
            EXPECT_TRUE(now == original || now == saved);
            if (committed)
            {
                EXPECT_TRUE(original == now);
            }
            if (finished)
            {
                EXPECT_TRUE(saved == now);
            }
            EXPECT_TRUE(FolderNames(fio::SaveJournal::Folder()).empty());
            if (!v.unnamedFiles)
            {
                // The named new file and a backup made just before the kill are
                // stale: the next load of the folder removes them, their save's
                // process having ended.
                if (Exists(backup))
                {
                    EXPECT_EQ(0u, ReadAll(backup).size());
                }
                const fio::SaveJournal::LoadScope folderLoad(names.a.path());
            }
            names.expectClean();
        }
        EXPECT_GT(n, 20);     // the save went through its steps
        EXPECT_GE(putBack, 2); // and the rewrites killed after their write (at its sync, after it) were put back
    }
}

// The kill of the test above, then a save through the other name by a file loaded
// before: the interrupted rewrite is put back before that save. Once the rewrite
// reached the file (or the save finished), the file is no longer the one loaded
// and that save is refused; after a reload it goes through, and a load through
// the first name afterwards keeps what it wrote.
TEST(SaveJournal, KilledAtEveryStepThenSavedThroughTheOtherName)
{
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    long n = 1;
    for (bool finished = false; !finished && n < 400; ++n)
    {
        SCOPED_TRACE(n);
        TwoNames names(original);
        std::unique_ptr<MP3File> later = Load(names.second);
        finished = KillSaveAt(names, n);

        later->setField(MP3FieldCode::Title, wxS("Saved later"));
        if (!later->save())
        {
            EXPECT_EQ(FileFailure::Changed, later->lastFailure().step) << later->lastFailure().text();
            ASSERT_TRUE(later->doLoad());
            later->setField(MP3FieldCode::Title, wxS("Saved later"));
            ASSERT_TRUE(later->save()) << later->lastFailure().text();
        }
        else
        {
            EXPECT_FALSE(finished);   // a finished save changed the file
        }
        EXPECT_EQ(wxS("Saved later"), LoadInFolder(names.first)->getTagField(MP3FieldCode::Title, Id3v2Tag));
        EXPECT_EQ(wxS("Saved later"), LoadInFolder(names.second)->getTagField(MP3FieldCode::Title, Id3v2Tag));
        EXPECT_TRUE(ReadAll(names.first) == ReadAll(names.second));
        EXPECT_EQ(std::vector<wxString>{}, FolderNames(fio::SaveJournal::Folder()));
        // What the kill left beside the first name is stale and goes with its next save.
        std::unique_ptr<MP3File> again = Load(names.first);
        again->setField(MP3FieldCode::Artist, wxS("Again"));
        ASSERT_TRUE(again->save());
        names.expectClean();
    }
    EXPECT_GT(n, 20);
}

// A save of a file with two names killed for real while it rewrites the file (its
// journal entry is there and its first block written; the kill may cut a write
// short): a load through the other name puts the file back and says so once.
TEST(SaveJournal, RealKillDuringTheRewrite)
{
    // Large enough that the rewrite takes a while.
    const std::string original = mp3maker::Id3v23({{"TIT2", "Long"}}, 0) + mp3maker::MpegFrames(60000) +
                                 mp3maker::Id3v1("Long", "Artist", "Album");
    bool killedDuringRewrite = false;
    for (int attempt = 0; attempt < 10 && !killedDuringRewrite; ++attempt)
    {
        TwoNames names(original);
        ChildProcess child([&] { return GrowAndSave(names.first) ? 3 : 4; });
        ASSERT_TRUE(child.started());
        const auto giveUp = std::chrono::steady_clock::now() + ScaledBound(std::chrono::seconds(60));
        // The rewrite has begun once its entry is there and the file's start (its
        // tag's header) is no longer the original's.
        const auto rewriting = [&] {
            if (Entries().empty())
                return false;
            fio::File f;
            char head[10];
            return f.open(names.second, fio::File::Read) && f.readExact(head, sizeof head) &&
                   original.compare(0, sizeof head, head, sizeof head) != 0;
        };
        bool seen = false;
        while (!seen && std::chrono::steady_clock::now() < giveUp && !child.wait(std::chrono::milliseconds(0)))
        {
            seen = rewriting();
            if (!seen)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (seen)
            ::kill(child.pid(), SIGKILL);
        child.stop();
        // The kill landed during the rewrite when the entry and the backup outlived
        // the child.
        killedDuringRewrite = seen && !Entries().empty() && Exists(fio::RewriteFile::BackupPath(names.first)) &&
                              ReadAll(names.second) != original;
        LogCapture log;
        Load(names.second);
        EXPECT_TRUE(ReadAll(names.first) == ReadAll(names.second));
        if (killedDuringRewrite)
        {
            EXPECT_TRUE(original == ReadAll(names.second));
            ASSERT_EQ(1u, log.messages().size());
            EXPECT_TRUE(log.contains(wxS("l.mp3\" ") + wxString(PutBackText)));
            Load(names.first);
            EXPECT_EQ(1u, log.messages().size());
        }
        LoadInFolder(names.first);
        names.expectClean();
        EXPECT_TRUE(FolderNames(fio::SaveJournal::Folder()).empty());
    }
    EXPECT_TRUE(killedDuringRewrite);
}

// A save of a file with two names killed after its rewrite wrote the grown file,
// then the load that puts it back killed at each checked call in turn (a child
// process): whatever the put-back wrote or cut so far, the next load finishes
// it, and the file is the original again under both names, with nothing left.
TEST(SaveJournal, PutBackKilledAtEveryStepIsFinishedByTheNextLoad)
{
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    long killAt = 0;   // the first call at which a kill leaves the file rewritten
    for (long n = 1; n < 400 && !killAt; ++n)
    {
        TwoNames names(original);
        KillSaveAt(names, n);
        if (!Entries().empty() && ReadAll(names.first).size() > original.size())
            killAt = n;
        ClearJournal();
    }
    ASSERT_GT(killAt, 0);
    long n = 1;
    for (bool finished = false; !finished && n < 400; ++n)
    {
        SCOPED_TRACE(n);
        TwoNames names(original);
        KillSaveAt(names, killAt);
        ChildProcess child([&] {
            std::vector<SaveNote> notes;   // told by nobody: the load dies or its parent loads again
            SaveNotes collect(notes);
            fio::Faults::exitAt(n);
            MP3File f(CommonTag);
            const bool ok = f.load(names.second);
            fio::Faults::reset();
            return ok ? 3 : 4;
        });
        ASSERT_TRUE(child.started());
        const std::optional<int> status = child.wait(ScaledBound(std::chrono::seconds(60)));
        ASSERT_TRUE(status && WIFEXITED(*status));
        finished = WEXITSTATUS(*status) == 3;
        LogCapture log;
        LoadInFolder(names.first);
        EXPECT_FALSE(log.contains(wxS("was changed after a save")));
        EXPECT_TRUE(original == ReadAll(names.first));
        EXPECT_TRUE(original == ReadAll(names.second));
        EXPECT_TRUE(FolderNames(fio::SaveJournal::Folder()).empty());
        names.expectClean();
    }
    EXPECT_GT(n, 10);
}

// Every checked call of an in-place rewrite failing in turn: a failed save leaves
// both names as they were, a successful one both new, and neither leaves a backup
// or a journal entry behind.
TEST(SaveJournal, AllOrNothingAtEveryFault)
{
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    std::string saved;
    long n = 1;
    for (bool hit = true; hit && n < 400; ++n)
    {
        SCOPED_TRACE(n);
        TwoNames names(original);
        MP3File f(CommonTag);
        ASSERT_TRUE(f.load(names.first));
        f.setField(MP3FieldCode::Comment, wxString(wxS('q'), 3000));
        fio::Faults::failAt(n);
        const bool ok = f.save();
        hit = fio::Faults::calls() >= n;
        fio::Faults::reset();
        const std::string now = ReadAll(names.first);
        EXPECT_TRUE(now == ReadAll(names.second));
        if (ok && saved.empty())
            saved = now;
        EXPECT_TRUE((ok ? saved : original) == now) << f.lastFailure().text();
        // An entry whose removal failed after its backup went is removed by a load.
        LoadInFolder(names.second);
        EXPECT_TRUE(now == ReadAll(names.second));
        names.expectClean();
        EXPECT_TRUE(FolderNames(fio::SaveJournal::Folder()).empty());
    }
    EXPECT_GT(n, 20);
}

// A journal that cannot be written stops the save before the file is touched, and
// says why.
TEST(SaveJournal, UnwritableJournalStopsTheSave)
{
    TempDir state;
    const wxString blocker = state.file(wxS("not-a-folder"));
    ASSERT_TRUE(WriteAll(blocker, "x"));
    EnvVar env("XDG_STATE_HOME", blocker);
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    TwoNames names(original);
    MP3File f(CommonTag);
    ASSERT_TRUE(f.load(names.first));
    f.setField(MP3FieldCode::Comment, wxString(wxS('q'), 3000));
    EXPECT_FALSE(f.save());
    EXPECT_TRUE(f.isModified());
    EXPECT_TRUE(f.lastFailure().text().Contains(wxS("the journal of in-place saves"))) << f.lastFailure().text();
    EXPECT_TRUE(original == ReadAll(names.first));
    names.expectClean();
}

// Records and journal entries are input from outside: a record leads to a
// put-back only when it is one of ours, complete, its name still names the very
// file loaded (else the journal led to it through the name loaded), and the
// backup beside it is the one it recorded. A record that cannot be read leaves
// the file as it is, its backup kept beside it under its visible name, and says
// the file may be damaged; anything else leaves the file as it is and says
// nothing; a record whose backup is gone goes. An earlier version's
// journal entry (the only record of its save) is read by its rules: version 4
// tells the file by its page sums, 3 by its length and times; earlier ones
// cannot tell whether the file changed after its rewrite stopped: the file is
// left as it is and the backup kept beside it.
TEST(SaveJournal, RecordsAreCheckedBeforeAnythingIsPutBack)
{
    const std::string good = ReadAll(FixturePath(wxS("v1v2.mp3")));
    std::string torn = good;
    torn.replace(0, 64, std::string(64, 'x'));
    enum Result
    {
        PutBack,
        Kept,      // the backup kept beside the file, which is left as it is
        Damaged,   // the same, the file said to be possibly damaged
        Left       // nothing done, nothing said
    };
    struct Case
    {
        const char* name;
        Result result;
        bool recordStays;
        // Changes the record's text, or the files (`names`, `backup`, `record` given).
        std::function<void(const TwoNames& names, const wxString& backup, const wxString& record)> change;
    };
    const auto rewrite = [](const wxString& record, const std::string& from, const std::string& to) {
        std::string text = ReadAll(record);
        const size_t at = text.find(from);
        ASSERT_NE(std::string::npos, at) << from;
        text.replace(at, from.size(), to);
        ASSERT_TRUE(WriteAll(record, text));
    };
    // In place of the record and its index, an earlier version's journal entry
    // (heading `version`, the lines after the backup's size `tail`).
    const auto earlier = [&](const TwoNames& names, const wxString& backup, const wxString& record, int version,
                             const std::string& tail) {
        const struct stat file = StatOf(names.first), b = StatOf(backup);
        std::string text = "Lumivox in-place save " + std::to_string(version) + "\ndevice " +
                           std::to_string(file.st_dev) + "\ninode " + std::to_string(file.st_ino) + "\ntarget " +
                           HexOf(fio::PathBytes(names.first)) + "\n";
        if (version > 1)
            text += "backup " + HexOf(fio::PathBytes(NameOf(backup))) + "\n";
        text += "backup-inode " + std::to_string(b.st_ino) + "\nbackup-size " + std::to_string(b.st_size) + "\n" + tail;
        ASSERT_EQ(0, ::unlink(fio::PathBytes(record).c_str()));
        ClearJournal();
        ASSERT_TRUE(WriteAll(fio::SaveJournal::Folder() + wxS("/") +
                                 wxString::FromAscii(fio::savenames::Entry(file.st_dev, file.st_ino).c_str()),
                             text));
    };
    const std::string sizes = "new-size " + std::to_string(torn.size()) + "\ngeneration -\n";
    const Case cases[] = {
        {"a sound record", PutBack, false, [](const TwoNames&, const wxString&, const wxString&) {}},
        {"not a record", Damaged, false,
         [](const TwoNames&, const wxString&, const wxString& record) { ASSERT_TRUE(WriteAll(record, "garbage\n")); }},
        {"a record with garbage after it", Damaged, false,
         [](const TwoNames&, const wxString&, const wxString& record) {
             ASSERT_TRUE(WriteAll(record, ReadAll(record) + std::string(20000, '#')));
         }},
        {"a block line of another length", Damaged, false,
         [&](const TwoNames&, const wxString&, const wxString& record) { rewrite(record, "\nblock 0 ", "\nblock 0 0"); }},
        {"a block line out of order", Damaged, false,
         [&](const TwoNames&, const wxString&, const wxString& record) { rewrite(record, "\nblock 0 ", "\nblock 1 "); }},
        {"a record cut short", Damaged, false,
         [&](const TwoNames&, const wxString&, const wxString& record) {
             std::string text = ReadAll(record);
             text.resize(text.size() - 10);
             ASSERT_TRUE(WriteAll(record, text));
         }},
        {"another file's inode inside", Damaged, false,
         [&](const TwoNames& names, const wxString&, const wxString& record) {
             const std::string inode = "inode " + std::to_string(StatOf(names.first).st_ino) + "\n";
             rewrite(record, inode, "inode 12345\n");
         }},
        {"a name with a folder in it", Damaged, false,
         [&](const TwoNames& names, const wxString&, const wxString& record) {
             rewrite(record, "name " + HexOf("k.mp3"), "name " + HexOf("../" + fio::PathBytes(NameOf(names.b.path())) + "/l.mp3"));
         }},
        {"a name that is another file (the file loaded is the record's)", PutBack, false,
         [&](const TwoNames& names, const wxString&, const wxString& record) {
             ASSERT_TRUE(WriteAll(names.a.file(wxS("other.mp3")), torn));
             rewrite(record, "name " + HexOf("k.mp3"), "name " + HexOf("other.mp3"));
         }},
        {"a backup outside the record's folder (no backup of it there: it goes)", Left, false,
         [&](const TwoNames& names, const wxString& backup, const wxString& record) {
             const wxString outside = names.b.file(NameOf(backup));
             ASSERT_EQ(0, ::rename(fio::PathBytes(backup).c_str(), fio::PathBytes(outside).c_str()));
             rewrite(record, "backup " + HexOf(fio::PathBytes(NameOf(backup))),
                     "backup " + HexOf("../" + fio::PathBytes(NameOf(names.b.path())) + "/" +
                                     fio::PathBytes(NameOf(backup))));
         }},
        {"an entry of the first version", Kept, false,
         [&](const TwoNames& names, const wxString& backup, const wxString& record) {
             // Its backup has the name beside the target, and the entry no line for it.
             const wxString old = names.a.file(wxS(".k.mp3.lvbackup"));
             ASSERT_EQ(0, ::rename(fio::PathBytes(backup).c_str(), fio::PathBytes(old).c_str()));
             earlier(names, old, record, 1, "");
         }},
        {"an entry of the second version", Kept, false,
         [&](const TwoNames& names, const wxString& backup, const wxString& record) {
             earlier(names, backup, record, 2, "");
         }},
        {"an entry of the third version", PutBack, false,
         [&](const TwoNames& names, const wxString& backup, const wxString& record) {
             earlier(names, backup, record, 3, sizes);
         }},
        {"an entry of the third version, the file changed later", Kept, false,
         [&](const TwoNames& names, const wxString& backup, const wxString& record) {
             earlier(names, backup, record, 3, sizes);
             const struct timespec later[2] = {{::time(nullptr) + 60, 0}, {::time(nullptr) + 60, 0}};
             ASSERT_EQ(0, ::utimensat(AT_FDCWD, fio::PathBytes(names.first).c_str(), later, 0));
         }},
        {"an entry of the fourth version", PutBack, false,
         [&](const TwoNames& names, const wxString& backup, const wxString& record) {
             earlier(names, backup, record, 4, sizes + fio::journal::BlockLines(0, torn.data(), torn.size()));
         }},
        {"an entry of the fourth version whose last block line was being added", Kept, false,
         [&](const TwoNames& names, const wxString& backup, const wxString& record) {
             const std::string lines = fio::journal::BlockLines(0, torn.data(), torn.size());
             earlier(names, backup, record, 4, sizes + lines.substr(0, lines.size() - 10));
         }},
        {"a backup of another size", Left, true,
         [](const TwoNames&, const wxString& backup, const wxString&) {
             ASSERT_TRUE(WriteAll(backup, ReadAll(backup) + "z"));
         }},
        {"another backup of the same size", Left, true,
         [](const TwoNames&, const wxString& backup, const wxString&) {
             // Made while the old one still exists: another inode.
             const wxString another = backup + wxS("-another");
             ASSERT_TRUE(WriteAll(another, ReadAll(backup)));
             ASSERT_EQ(0, ::rename(fio::PathBytes(another).c_str(), fio::PathBytes(backup).c_str()));
         }},
        {"a backup that is a symbolic link", Left, true,
         [](const TwoNames& names, const wxString& backup, const wxString&) {
             const wxString elsewhere = names.b.file(wxS("elsewhere"));
             ASSERT_EQ(0, ::rename(fio::PathBytes(backup).c_str(), fio::PathBytes(elsewhere).c_str()));
             ASSERT_EQ(0, ::symlink(fio::PathBytes(elsewhere).c_str(), fio::PathBytes(backup).c_str()));
         }},
        {"the backup gone", Left, false,
         [](const TwoNames&, const wxString& backup, const wxString&) {
             ASSERT_EQ(0, ::unlink(fio::PathBytes(backup).c_str()));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TwoNames names(good);
        // What a save leaves when it is killed during the rewrite: the backup and
        // the record beside the name it used, the index entry, and the file torn.
        const wxString backup = fio::RewriteFile::BackupPath(names.first);
        ASSERT_TRUE(WriteAll(backup, good));
        RecordSave(names.first, backup, torn);
        ASSERT_EQ(1u, Entries().size());
        const wxString record = fio::SaveJournal::RecordName(backup);
        ASSERT_TRUE(Exists(record));
        ASSERT_TRUE(WriteAll(names.first, torn));
        c.change(names, backup, record);
        if (::testing::Test::HasFatalFailure())
            return;
        const bool earlierEntry = !Exists(record);

        LogCapture log;
        Load(names.second);
        EXPECT_TRUE((c.result == PutBack ? good : torn) == ReadAll(names.second));
        EXPECT_EQ(c.result == Left ? 0u : 1u, log.messages().size());
        EXPECT_EQ(c.recordStays, earlierEntry ? !Entries().empty() : Exists(record));
        // Another file the record names is never written.
        const wxString other = names.a.file(wxS("other.mp3"));
        if (Exists(other))
        {
            EXPECT_TRUE(torn == ReadAll(other));
            ::unlink(fio::PathBytes(other).c_str());
        }
        if (c.result == PutBack)
        {
            EXPECT_TRUE(log.contains(PutBackText));
            names.expectClean();
        }
        if (c.result == Kept || c.result == Damaged)
        {
            const wxString keptName = wxS("k.backup-before-interrupted-save.mp3");
            EXPECT_TRUE(log.contains(c.result == Kept ? wxS("l.mp3\" was changed after a save of it was interrupted")
                                                      : wxS("\" may be damaged: a save of it was interrupted and the "
                                                            "record of that save could not be read")));
            EXPECT_TRUE(log.contains(keptName));
            EXPECT_EQ((std::vector<wxString>{keptName, names.firstName}), FolderNames(names.a.path()));
            EXPECT_TRUE(good == ReadAll(names.a.file(keptName)));
        }
        ClearJournal();
    }
}

// A backup beside a file that no committed entry names (a kill between the
// backup and its entry, an earlier version's backup, a copy) is never put back:
// a save through the file's other name, or a change by another program, is kept
// by every later load, and the next save through the backup's name removes it.
TEST(SaveJournal, StaleBackupIsNeverPutBack)
{
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    struct Case
    {
        const char* name;
        bool earlierName;      // ".copy.mp3.lvbackup" rather than the inode's name
        bool otherProgram;     // the change is made by another program, in place
    } cases[] = {
        {"an earlier version's name, a save through the other name", true, false},
        {"the inode's name, a save through the other name", false, false},
        {"another program changed the file", true, true},
    };
    for (const Case& c : cases)
    {
        for (bool inFolder : {false, true})
        {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(inFolder ? "loaded as a folder is" : "loaded alone");
            TempDir dir;
            const wxString copy = dir.file(wxS("copy.mp3"));
            const wxString other = dir.file(wxS("other.mp3"));
            ASSERT_TRUE(WriteAll(copy, original));
            ASSERT_EQ(0, ::link(fio::PathBytes(copy).c_str(), fio::PathBytes(other).c_str()));
            const wxString backup =
                c.earlierName ? dir.file(wxS(".copy.mp3.lvbackup")) : fio::RewriteFile::BackupPath(copy);
            ASSERT_TRUE(WriteAll(backup, original));

            std::string changed;
            if (c.otherProgram)
            {
                changed = original;
                changed.replace(changed.size() - 125, 5, "Other");   // the ID3v1 title
                fio::File w;
                ASSERT_TRUE(w.open(other, fio::File::ReadWrite));
                ASSERT_TRUE(w.writeAt(0, changed.data(), changed.size()));
            }
            else
            {
                std::unique_ptr<MP3File> f = Load(other);
                f->setField(MP3FieldCode::Title, wxS("New title"));
                ASSERT_TRUE(f->save()) << f->lastFailure().text();
                changed = ReadAll(other);
            }
            ASSERT_NE(original, changed);

            LogCapture log;
            std::unique_ptr<MP3File> loaded = inFolder ? LoadInFolder(copy) : Load(copy);
            EXPECT_TRUE(changed == ReadAll(copy));
            EXPECT_TRUE(changed == ReadAll(other));
            EXPECT_TRUE(log.messages().empty());
            if (!c.otherProgram)
            {
                EXPECT_EQ(wxS("New title"), loaded->getTagField(MP3FieldCode::Title, Id3v2Tag));
            }

            loaded->setField(MP3FieldCode::Artist, wxS("Artist"));
            ASSERT_TRUE(loaded->save()) << loaded->lastFailure().text();
            EXPECT_EQ((std::vector<wxString>{wxS("copy.mp3"), wxS("other.mp3")}), FolderNames(dir.path()));
            EXPECT_EQ(wxS("Artist"), Load(other)->getTagField(MP3FieldCode::Artist, Id3v2Tag));
            EXPECT_TRUE(FolderNames(fio::SaveJournal::Folder()).empty());
        }
    }
}

// An index entry without its record (a save killed before its record was
// complete, or its record removed by another program) goes with the next folder
// load, whichever folder it is, and nothing is put back. The backup it names goes
// only once the file is judged: a file changed since keeps it beside it under its
// visible name, and is said to be possibly damaged; a file of that name that is
// not the backup stays.
TEST(SaveJournal, UncommittedEntryGoesWithItsBackup)
{
    const std::string good = ReadAll(FixturePath(wxS("v1v2.mp3")));
    for (bool sameBackup : {true, false})
    {
        SCOPED_TRACE(sameBackup ? "the backup it names" : "another file under that name");
        TwoNames names(good);
        const wxString backup = fio::RewriteFile::BackupPath(names.first);
        ASSERT_TRUE(WriteAll(backup, good));
        const struct stat file = StatOf(names.first);
        const struct stat b = StatOf(backup);
        ASSERT_TRUE(fio::SaveJournal::Prepare(names.first, file, NameOf(backup), b.st_ino, b.st_size));
        if (!sameBackup)
        {
            // Made while the backup still exists: another inode.
            const wxString another = backup + wxS("-another");
            ASSERT_TRUE(WriteAll(another, "not the backup"));
            ASSERT_EQ(0, ::rename(fio::PathBytes(another).c_str(), fio::PathBytes(backup).c_str()));
        }
        // Changed since: nothing may be put back over it.
        {
            fio::File w;
            ASSERT_TRUE(w.open(names.first, fio::File::ReadWrite));
            ASSERT_TRUE(w.writeAt(0, "xxxx", 4));
        }
        const std::string now = ReadAll(names.first);

        LogCapture log;
        {
            const fio::SaveJournal::LoadScope journal;   // a folder load elsewhere
        }
        EXPECT_TRUE(FolderNames(fio::SaveJournal::Folder()).empty());
        EXPECT_EQ(!sameBackup, Exists(backup));
        const wxString kept = names.a.file(wxS("k.backup-before-interrupted-save.mp3"));
        EXPECT_EQ(sameBackup, Exists(kept));
        EXPECT_EQ(sameBackup ? 1u : 0u, log.messages().size());
        EXPECT_EQ(sameBackup, log.contains(wxS("k.mp3\" may be damaged")));
        Load(names.second);
        EXPECT_EQ(sameBackup ? 1u : 0u, log.messages().size());
        EXPECT_TRUE(now == ReadAll(names.second));
        if (sameBackup)
            EXPECT_TRUE(good == ReadAll(kept));
        ::unlink(fio::PathBytes(backup).c_str());
        ::unlink(fio::PathBytes(kept).c_str());
        names.expectClean();
    }
}

// Two programs on one file with two names: a save through the first name held at
// each checked call in turn (a child process), while this process loads the file
// through the other name, or saves a change through it made on a load from
// before. A load while the save's rewrite runs waits, then names the file as not
// read because another program is saving it; a save waits, then is refused with
// the same reason and leaves the file untouched; nothing is put back under the
// running save. Every outcome is whole: the file ends as one of the two saves
// left it, under both names, with nothing beside them nor in the journal.
TEST(SaveJournal, TwoProgramsThroughTheTwoNames)
{
    // More than a block of the rewrite: a put-back under it would leave a mix.
    const std::string original = mp3maker::Id3v23({{"TIT2", "Old"}}, 0) + mp3maker::MpegFrames(2800) +
                                 mp3maker::Id3v1("Old", "Artist", "Album");
    const wxString comment(wxS('q'), 20000);
    // The file is whole: its audio follows its ID3v2 tag byte for byte, and each
    // field holds what one of the two programs saved.
    const std::string audio = mp3maker::MpegFrames(2800);
    const auto whole = [&](const wxString& path) {
        const std::string bytes = ReadAll(path);
        if (bytes.size() < 10)
            return false;
        const auto* h = reinterpret_cast<const uint8_t*>(bytes.data());
        const size_t tag = 10 + ((size_t(h[6]) << 21) | (size_t(h[7]) << 14) | (size_t(h[8]) << 7) | h[9]);
        if (bytes.size() < tag + audio.size() || bytes.compare(tag, audio.size(), audio) != 0)
            return false;
        std::unique_ptr<MP3File> f = Load(path);
        const wxString read = f->getTagField(MP3FieldCode::Comment, Id3v2Tag);
        for (TagMode mode : {Id3v2Tag, Id3v1Tag})
        {
            const wxString title = f->getTagField(MP3FieldCode::Title, mode);
            if (title != wxS("Old") && title != wxS("Other program"))
                return false;
        }
        return read.empty() || read == comment;
    };
    const std::chrono::milliseconds savedWait = fio::Faults::lockWait();
    fio::Faults::setLockWait(std::chrono::milliseconds(30));
    for (bool saveToo : {false, true})
    {
        SCOPED_TRACE(saveToo ? "a save through the other name" : "a load through the other name");
        int refused = 0, done = 0;
        long n = 1;
        for (bool finished = false; !finished && n < 400; ++n)
        {
            SCOPED_TRACE(n);
            TwoNames names(original);
            std::unique_ptr<MP3File> later = Load(names.second);
            Hold hold;
            ChildProcess child([&] {
                MP3File f(CommonTag);
                if (!f.load(names.first))
                    return 2;
                f.setField(MP3FieldCode::Comment, comment);
                hold.holdAt(n);
                return f.save() ? 3 : 4;
            });
            ASSERT_TRUE(child.started());
            hold.nonBlocking();
            finished = !hold.held();
            if (!finished)
            {
                const std::string before = ReadAll(names.second);
                LogCapture log;
                bool ok = false;
                if (saveToo)
                {
                    later->setField(MP3FieldCode::Title, wxS("Other program"));
                    ok = later->save();
                    if (!ok)
                    {
                        EXPECT_EQ(wxS("open: another program is saving it"), later->lastFailure().text());
                        EXPECT_TRUE(before == ReadAll(names.second));
                    }
                }
                else
                {
                    MP3File f(CommonTag);
                    ok = n % 2 ? f.load(names.second) : [&] {
                        const fio::SaveJournal::LoadScope journal(names.b.path());
                        return f.load(names.second);
                    }();
                    EXPECT_TRUE(before == ReadAll(names.second));
                    if (ok)
                    {
                        const wxString read = f.getTagField(MP3FieldCode::Comment, Id3v2Tag);
                        EXPECT_TRUE(read.empty() || read == comment);
                    }
                    else
                    {
                        EXPECT_EQ(wxS("open: another program is saving it"), f.lastFailure().text());
                    }
                }
                EXPECT_FALSE(log.contains(PutBackText));
                refused += !ok;
                done += ok;
            }
            hold.release();
            const std::optional<int> status = child.wait(ScaledBound(std::chrono::seconds(60)));
            ASSERT_TRUE(status && WIFEXITED(*status));
            // The child saves last unless its save was refused (a file changed since its load).
            ASSERT_TRUE(WEXITSTATUS(*status) == 3 || WEXITSTATUS(*status) == 4);
            const std::string now = ReadAll(names.first);
            EXPECT_TRUE(now == ReadAll(names.second));
            EXPECT_TRUE(whole(names.first));
            LoadInFolder(names.first);
            EXPECT_TRUE(now == ReadAll(names.first));
            names.expectClean();
            EXPECT_TRUE(FolderNames(fio::SaveJournal::Folder()).empty());
        }
        EXPECT_GT(n, 20);
        EXPECT_GT(refused, 3);   // held while it held the file
        EXPECT_GT(done, 0);      // held before it took the file, or after
    }
    fio::Faults::setLockWait(savedWait);
}

namespace
{
// Sets the file's modification time `seconds` from now, as a server whose clock
// is off would.
void SetTime(const wxString& path, long seconds)
{
    struct timespec t[2];
    ASSERT_EQ(0, ::clock_gettime(CLOCK_REALTIME, &t[0]));
    t[0].tv_sec += seconds;
    t[1] = t[0];
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, fio::PathBytes(path).c_str(), t, 0));
}

// The journal's one entry touched a minute ago: what happens next happens a minute
// after the rewrite stopped.
void AMinuteLater()
{
    ASSERT_EQ(1u, Entries().size());
    SetTime(fio::SaveJournal::Folder() + wxS("/") + Entries()[0], -60);
}

// Loads the folder as a folder load does: the journal read with the folder, then
// each MP3 file of it.
void LoadFolder(const wxString& folder)
{
    const fio::SaveJournal::LoadScope journal(folder);
    for (const wxString& name : FolderNames(folder))
        if (name.EndsWith(wxS(".mp3")) && !name.Contains(wxS(".backup-before-")))
            Load(folder + wxS("/") + name);
}
} // namespace

// A save killed during its rewrite in place (its first block written), then the
// file or its names changed before the next loads of the two folders. Whether the
// file is put back is decided by its bytes alone: a file holding what the rewrite
// wrote and the backup's bytes after it is put back whatever its times (a server's
// clock ahead or behind) or its metadata (mode, extended attributes, its other
// name) say; anything else (a copy over it, at once or later) keeps what it holds,
// its backup is kept beside it under a visible name and the load says so; a file
// holding the backup's bytes is left as it is and the backup goes. When the name
// the save used is gone, the file found under another name of its folder, or
// loaded through its other name, is decided the same way; a file not found (also
// one whose inode number another file took) keeps its backup under a visible name
// beside the name the save used, and the load says so.
TEST(SaveJournal, WhatCameAfterAnInterruptedSaveStays)
{
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    const std::string other = mp3maker::Id3v23({{"TIT2", "Copied"}}, 0) + mp3maker::MpegFrames(5);
    std::string sameLength = original;
    sameLength.replace(sameLength.size() - 125, 6, "Copied");   // the ID3v1 title
    // The first checked call at which a kill leaves the entry committed, its backup
    // beside the file and the file part rewritten.
    long killAt = 0;
    for (long n = 1; n < 400 && !killAt; ++n)
    {
        TwoNames names(original);
        KillSaveAt(names, n);
        if (!Entries().empty() && Exists(fio::RewriteFile::BackupPath(names.first)) &&
            ReadAll(names.first) != original)
            killAt = n;
        ClearJournal();
    }
    ASSERT_GT(killAt, 0);

    enum Result
    {
        PutBack,    // every name holds the original again; said once
        Kept,       // the names keep what they hold, the backup is kept under a
                    // visible name; said once
        NameGone,   // the same, said of the name the save used
        Left        // the names keep what they hold, the backup goes; nothing said
    };
    const std::vector<wxString> k{wxS("k.mp3")}, l{wxS("l.mp3")};
    const wxString keptK = wxS("k.backup-before-interrupted-save.mp3");
    struct Case
    {
        const char* name;
        std::function<void(const TwoNames&)> change;
        Result result;
        bool otherFolderFirst;   // the folder of the other name is loaded first
        std::vector<wxString> inA, inB;   // the folders' names at the end
    };
    const auto path = [](const wxString& p) { return fio::PathBytes(p); };
    const Case cases[] = {
        {"nothing else", [](const TwoNames&) {}, PutBack, false, k, l},
        {"copied over with the same length at once",
         [&](const TwoNames& n) { ASSERT_TRUE(WriteAll(n.first, sameLength)); }, Kept, false, {keptK, k[0]}, l},
        {"copied over with the same length a minute later",
         [&](const TwoNames& n) {
             AMinuteLater();
             ASSERT_TRUE(WriteAll(n.first, sameLength));
         },
         Kept, false, {keptK, k[0]}, l},
        {"copied over with another length", [&](const TwoNames& n) { ASSERT_TRUE(WriteAll(n.first, other)); }, Kept,
         false, {keptK, k[0]}, l},
        {"the other name removed, then copied over at once",
         [&](const TwoNames& n) {
             ASSERT_EQ(0, ::unlink(path(n.second).c_str()));
             ASSERT_TRUE(WriteAll(n.first, sameLength));
         },
         Kept, false, {keptK, k[0]}, {}},
        {"on a server whose clock is 4 s ahead", [&](const TwoNames& n) { SetTime(n.first, 4); }, PutBack, false, k,
         l},
        {"on a server whose clock is 4 s behind", [&](const TwoNames& n) { SetTime(n.first, -4); }, PutBack, false,
         k, l},
        {"its mode changed a minute later",
         [&](const TwoNames& n) {
             AMinuteLater();
             ASSERT_EQ(0, ::chmod(path(n.first).c_str(), 0640));
         },
         PutBack, false, k, l},
        {"an extended attribute set by an indexer a minute later",
         [&](const TwoNames& n) {
             AMinuteLater();
             ASSERT_EQ(0, ::setxattr(path(n.first).c_str(), "user.indexed", "1", 1, 0));
         },
         PutBack, false, k, l},
        {"the other name removed a minute later",
         [&](const TwoNames& n) {
             AMinuteLater();
             ASSERT_EQ(0, ::unlink(path(n.second).c_str()));
         },
         PutBack, false, k, {}},
        {"the backup copied over it", [&](const TwoNames& n) { ASSERT_TRUE(WriteAll(n.first, original)); }, Left,
         false, k, l},
        {"both names deleted, a new file copied to the save's name",
         [&](const TwoNames& n) {
             ASSERT_EQ(0, ::unlink(path(n.first).c_str()));
             ASSERT_EQ(0, ::unlink(path(n.second).c_str()));
             ASSERT_TRUE(WriteAll(n.first, other));   // on ext4 it takes the freed inode number
             ASSERT_EQ(0, ::link(path(n.first).c_str(), path(n.second).c_str()));
         },
         NameGone, false, {keptK, k[0]}, l},
        {"the other name deleted, the save's name copied over and linked again",
         [&](const TwoNames& n) {
             ASSERT_EQ(0, ::unlink(path(n.second).c_str()));
             ASSERT_TRUE(WriteAll(n.first, other));
             ASSERT_EQ(0, ::link(path(n.first).c_str(), path(n.second).c_str()));
         },
         Kept, true, {keptK, k[0]}, l},
        {"the save's name deleted, the other copied over",
         [&](const TwoNames& n) {
             ASSERT_EQ(0, ::unlink(path(n.first).c_str()));
             ASSERT_TRUE(WriteAll(n.second, other));
         },
         Kept, true, {}, {wxS("l.backup-before-interrupted-save.mp3"), l[0]}},
        {"the save's name deleted, the other's folder loaded first",
         [&](const TwoNames& n) { ASSERT_EQ(0, ::unlink(path(n.first).c_str())); }, PutBack, true, {}, l},
        {"the save's name deleted, its folder loaded first",
         [&](const TwoNames& n) { ASSERT_EQ(0, ::unlink(path(n.first).c_str())); }, NameGone, false, {keptK}, l},
        {"the save's name renamed in its folder",
         [&](const TwoNames& n) {
             ASSERT_EQ(0, ::rename(path(n.first).c_str(), path(n.a.file(wxS("m.mp3"))).c_str()));
         },
         PutBack, false, {wxS("m.mp3")}, l},
        {"the save's name renamed in its folder, then copied over",
         [&](const TwoNames& n) {
             ASSERT_EQ(0, ::rename(path(n.first).c_str(), path(n.a.file(wxS("m.mp3"))).c_str()));
             ASSERT_TRUE(WriteAll(n.a.file(wxS("m.mp3")), sameLength));
         },
         Kept, false, {wxS("m.backup-before-interrupted-save.mp3"), wxS("m.mp3")}, l},
        {"the save's name renamed into the other folder",
         [&](const TwoNames& n) {
             ASSERT_EQ(0, ::rename(path(n.first).c_str(), path(n.b.file(wxS("moved.mp3"))).c_str()));
         },
         NameGone, false, {keptK}, {l[0], wxS("moved.mp3")}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TwoNames names(original);
        KillSaveAt(names, killAt);
        ASSERT_EQ(1u, Entries().size());
        const std::string torn = ReadAll(names.first);
        ASSERT_NE(original, torn);
        c.change(names);
        if (::testing::Test::HasFatalFailure())
            return;
        const Result result = c.result;
        const std::vector<wxString>& inA = c.inA;
        // What each name holds before the loads.
        std::vector<std::pair<wxString, std::string>> held;
        for (const TempDir* d : {&names.a, &names.b})
            for (const wxString& name : FolderNames(d->path()))
                if (name.EndsWith(wxS(".mp3")))
                    held.emplace_back(d->file(name), ReadAll(d->file(name)));

        LogCapture log;
        LoadFolder(c.otherFolderFirst ? names.b.path() : names.a.path());
        LoadFolder(c.otherFolderFirst ? names.a.path() : names.b.path());
        EXPECT_EQ(inA, FolderNames(names.a.path()));
        EXPECT_EQ(c.inB, FolderNames(names.b.path()));
        EXPECT_TRUE(FolderNames(fio::SaveJournal::Folder()).empty());
        for (const auto& h : held)
            if (Exists(h.first))
            {
                EXPECT_TRUE((result == PutBack ? original : h.second) == ReadAll(h.first)) << h.first;
            }
        EXPECT_EQ(result == Left ? 0u : 1u, log.messages().size());
        EXPECT_EQ(result == PutBack, log.contains(PutBackText));
        EXPECT_EQ(result == Kept,
                  log.contains(wxS("was changed after a save of it was interrupted, so it was left as it is")));
        EXPECT_EQ(result == NameGone, log.contains(wxS("k.mp3\" was renamed or deleted after a save of it was "
                                                         "interrupted")));
        // The kept backup is the original, and the message names it.
        for (const TempDir* d : {&names.a, &names.b})
            for (const wxString& name : FolderNames(d->path()))
                if (name.Contains(wxS(".backup-before-interrupted-save")))
                {
                    EXPECT_TRUE(original == ReadAll(d->file(name)));
                    EXPECT_TRUE(log.contains(name));
                }
    }

    // A backup of an earlier version that no committed entry names goes with the
    // next load of its folder; other hidden files stay.
    TempDir dir;
    ASSERT_TRUE(WriteAll(dir.file(wxS("a.mp3")), original));
    ASSERT_TRUE(WriteAll(dir.file(wxS(".a.mp3.lvbackup")), original));
    ASSERT_TRUE(WriteAll(dir.file(wxS(".gone.mp3.lvbackup")), original));
    ASSERT_TRUE(WriteAll(dir.file(wxS(".hidden")), "x"));
    {
        const fio::SaveJournal::LoadScope journal(dir.path());
        Load(dir.file(wxS("a.mp3")));
    }
    EXPECT_EQ((std::vector<wxString>{wxS(".hidden"), wxS("a.mp3")}), FolderNames(dir.path()));
}

namespace
{
// What a save killed during its rewrite in place leaves, made by hand: the file
// `name` in `dir` holding `now` (mode 0644), its complete backup holding `old`
// under the save's hidden name, and the record of a rewrite that was to write
// something else (`now` was written by another program) beside it.
struct Interrupted
{
    wxString file, backup;
    struct stat st {};

    Interrupted(const TempDir& dir, const wxString& name, const std::string& now, const std::string& old)
        : file(dir.file(name))
    {
        EXPECT_TRUE(WriteAll(file, now));
        EXPECT_EQ(0, ::chmod(fio::PathBytes(file).c_str(), 0644));
        st = StatOf(file);
        backup = fio::RewriteFile::BackupPath(file);
        EXPECT_TRUE(WriteAll(backup, old));
        EXPECT_EQ(0, ::chmod(fio::PathBytes(backup).c_str(), 0600));
        RecordSave(file, backup, std::string(now.size(), '\x01'));
    }
};
} // namespace

// A file changed after its save was interrupted keeps its backup beside it, with
// the file's own mode, also once the numbered names (up to " 100") are all taken:
// then under a name made from its entry, tried once; nothing stays hidden.
TEST(SaveJournal, KeptBackupTakesTheFileModeAndANameBeyondTheNumberedOnes)
{
    for (int taken : {0, 100})
    {
        SCOPED_TRACE(taken);
        TempDir dir;
        Interrupted left(dir, wxS("k.mp3"), "changed since", "old content");
        for (int n = 1; n <= taken; ++n)
            ASSERT_TRUE(WriteAll(dir.file(fio::savenames::KeptBackup(wxS("k.mp3"), n)), "earlier"));
        wxString kept;
        fio::IoStats::reset();
        EXPECT_EQ(fio::SaveJournal::Outcome::Kept,
                  fio::SaveJournal::PutBack(left.st.st_dev, left.st.st_ino, left.file, &kept));
        EXPECT_LE(fio::IoStats::calls(fio::IoStats::Rename), taken + 2);
        EXPECT_EQ("old content", ReadAll(kept));
        EXPECT_EQ(0644u, StatOf(kept).st_mode & 07777);
        EXPECT_TRUE(kept.StartsWith(dir.file(wxS("k.backup-before-interrupted-save")))) << kept;
        EXPECT_EQ("changed since", ReadAll(left.file));
        EXPECT_TRUE(HiddenNames(dir.path()).empty());
        EXPECT_TRUE(FolderNames(fio::SaveJournal::Folder()).empty());
    }
}

// At the program's start, the journal keeps no index entry whose record is not
// where it says: the folder is named once as one where an interrupted save waits
// (the record beside the backup is enough for its next load); and none that no
// load has found for days: a file still under the save's name is put back (or
// keeps its backup beside it), a file gone keeps its backup visible beside its
// old name, and a moved copy of it may be damaged; each is told. Recent entries
// of folders that are there stay.
TEST(SaveJournal, StartNamesFoldersThatAreAwayAndBoundsOldEntries)
{
    TempDir dir;
    const std::string old = "old content", rewritten = "new content";
    auto away = std::make_unique<TempDir>();
    const wxString awayFolder = away->path();
    Interrupted removed(*away, wxS("r.mp3"), rewritten, old);
    Interrupted removedToo(*away, wxS("s.mp3"), rewritten, old);
    Interrupted recent(dir, wxS("recent.mp3"), rewritten, old);
    Interrupted deleted(dir, wxS("deleted.mp3"), rewritten, old);
    Interrupted unloaded(dir, wxS("unloaded.mp3"), old, old);   // the rewrite wrote nothing
    ASSERT_EQ(0, ::unlink(fio::PathBytes(deleted.file).c_str()));
    away.reset();   // the folder not there, with its files, backups and records
    ASSERT_EQ(5u, Entries().size());
    for (const Interrupted* i : {&deleted, &unloaded})
        SetTime(fio::SaveJournal::Folder() + wxS("/") +
                    wxString::FromAscii(fio::savenames::Entry(i->st.st_dev, i->st.st_ino).c_str()),
                -8 * 24 * 3600);

    std::vector<FileNote> notes;
    fio::SaveJournal::TidyAtStart(&notes);
    EXPECT_EQ(1u, Entries().size());
    ASSERT_EQ(2u, notes.size());
    EXPECT_EQ(SaveNote::KeptNameGone, notes[0].note.kind);
    EXPECT_EQ(deleted.file, notes[0].path);
    EXPECT_EQ(dir.file(wxS("deleted.backup-before-interrupted-save.mp3")), notes[0].note.detail);
    EXPECT_EQ(old, ReadAll(notes[0].note.detail));
    EXPECT_EQ(SaveNote::WaitsAway, notes[1].note.kind);
    EXPECT_EQ(awayFolder, notes[1].note.detail);
    EXPECT_EQ(old, ReadAll(unloaded.file));
    EXPECT_EQ((std::vector<wxString>{NameOf(recent.backup), NameOf(fio::SaveJournal::RecordName(recent.backup))}),
              HiddenNames(dir.path()));
}

namespace
{
// The first checked call at which a kill leaves a grown save's rewrite in place
// written, its entry committed.
long KillAtWhichTheRewriteIsWritten(const std::string& original)
{
    for (long n = 1; n < 400; ++n)
    {
        TwoNames names(original);
        KillSaveAt(names, n);
        const bool written = !Entries().empty() && ReadAll(names.first).size() > original.size();
        ClearJournal();
        if (written)
            return n;
    }
    return 0;
}
} // namespace

// A disk that refuses a write past a file's end once the file was truncated, and
// a truncate that does not shrink (FUSE vfat): a grown save of a file with two
// names is done, and the put-back of one that was killed during its rewrite writes
// the backup's bytes over the file, then shrinks it once: the file is whole again.
TEST(SaveJournal, PutBackOnADiskThatRefusesGrowingAfterATruncate)
{
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    fio::Faults::Quirks fusefat;
    fusefat.growAfterTruncateErrno = ENODATA;
    {
        TwoNames names(original);
        fio::Faults::setQuirks(fusefat);
        MP3File f(CommonTag);
        ASSERT_TRUE(f.load(names.first));
        f.setField(MP3FieldCode::Comment, wxString(wxS('q'), 3000));
        const bool saved = f.save();
        fio::Faults::reset();
        EXPECT_TRUE(saved) << f.lastFailure().text();
        EXPECT_TRUE(ReadAll(names.first) == ReadAll(names.second));
        names.expectClean();
    }
    const long killAt = KillAtWhichTheRewriteIsWritten(original);
    ASSERT_GT(killAt, 0);
    TwoNames names(original);
    KillSaveAt(names, killAt);
    ASSERT_GT(ReadAll(names.first).size(), original.size());
    LogCapture log;
    fio::Faults::setQuirks(fusefat);
    Load(names.second);
    fio::Faults::reset();
    EXPECT_TRUE(log.contains(PutBackText));
    EXPECT_TRUE(original == ReadAll(names.first));
    EXPECT_TRUE(original == ReadAll(names.second));
    EXPECT_TRUE(FolderNames(fio::SaveJournal::Folder()).empty());
    names.expectClean();
}

// A call failing, and every read from it on, during a grown save of a file with
// two names (a disk pulled out): the save fails, named by the call that failed, never
// "rename"; the file is as it was, or, where its undo could not read the
// backup either, the backup is kept beside it under its visible name, which the
// save's message gives with the word that the file is damaged. Nothing stays
// hidden, in the folder or in the journal.
TEST(SaveJournal, ReadsFailingDuringARewriteInPlace)
{
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    int damaged = 0;
    long n = 1;
    for (bool hit = true; hit && n < 400; ++n)
    {
        SCOPED_TRACE(n);
        TwoNames names(original);
        MP3File f(CommonTag);
        ASSERT_TRUE(f.load(names.first));
        f.setField(MP3FieldCode::Comment, wxString(wxS('q'), 3000));
        fio::Faults::failAt(n);
        fio::Faults::readsFailFrom(n);
        const bool ok = f.save();
        hit = fio::Faults::calls() >= n;
        fio::Faults::reset();
        const std::string now = ReadAll(names.first);
        EXPECT_TRUE(now == ReadAll(names.second));
        if (ok)
            continue;
        const wxString text = f.lastFailure().text();
        EXPECT_FALSE(text.StartsWith(wxS("rename:"))) << text;
        const wxString kept = names.a.file(wxS("k.backup-before-interrupted-save.mp3"));
        // A write that failed may have written part of its bytes: the undo that
        // cannot read keeps the backup then, whether or not it did.
        if (now == original)
        {
            EXPECT_TRUE(!Exists(kept) || original == ReadAll(kept));
        }
        else
        {
            ++damaged;
            EXPECT_TRUE(original == ReadAll(kept));
            std::vector<SaveNote> notes = f.takeFailureNotes();
            ASSERT_EQ(1u, notes.size());
            EXPECT_EQ(SaveNote::NotRestored, notes[0].kind);
            EXPECT_EQ(kept, notes[0].detail);
            EXPECT_EQ(wxS("read"), notes[0].step);
            EXPECT_EQ(0644u & ~0022u, StatOf(kept).st_mode & 07777 & ~0022u);
        }
        EXPECT_TRUE(HiddenNames(names.a.path()).empty());
        EXPECT_TRUE(FolderNames(fio::SaveJournal::Folder()).empty());
    }
    EXPECT_GT(n, 20);
    EXPECT_GT(damaged, 0);
}

// The put-back at a load of a save killed during its rewrite, with every read failing
// from a given call on (the disk pulled out while it runs): the file is put back,
// or left to the next load as the kill left it, or, where the put-back had begun
// and cannot finish, its backup is kept beside it under its visible name and the
// load says the file is damaged, naming the call that failed. Whatever happened,
// nothing stays hidden once a later load has run, and the old content is whole
// under one name.
TEST(SaveJournal, PutBackWithReadsFailingFromACallOn)
{
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    const long killAt = KillAtWhichTheRewriteIsWritten(original);
    ASSERT_GT(killAt, 0);
    int damaged = 0;
    long n = 1;
    for (bool hit = true; hit && n < 200; ++n)
    {
        SCOPED_TRACE(n);
        TwoNames names(original);
        KillSaveAt(names, killAt);
        std::vector<SaveNote> notes;
        {
            SaveNotes collect(notes);
            fio::Faults::readsFailFrom(n);
            MP3File f(CommonTag);
            f.load(names.second);
            hit = fio::Faults::calls() >= n;
            fio::Faults::reset();
        }
        const auto cut = std::find_if(notes.begin(), notes.end(),
                                      [](const SaveNote& note) { return note.kind == SaveNote::DamagedKept; });
        if (cut != notes.end())
        {
            ++damaged;
            EXPECT_EQ(names.a.file(wxS("k.backup-before-interrupted-save.mp3")), cut->detail);
            EXPECT_TRUE(original == ReadAll(cut->detail));
            EXPECT_FALSE(cut->step.empty());
            EXPECT_TRUE(Entries().empty());
        }
        else
        {
            LoadInFolder(names.first);
            EXPECT_TRUE(original == ReadAll(names.first));
            EXPECT_TRUE(original == ReadAll(names.second));
        }
        EXPECT_TRUE(HiddenNames(names.a.path()).empty());
        EXPECT_TRUE(FolderNames(fio::SaveJournal::Folder()).empty());
    }
    EXPECT_GT(n, 5);
    EXPECT_GT(damaged, 0);
}

// A save rewriting a file in place, by a window of another state folder (a
// sandbox, or a window whose journal was cleaned), stopped inside its rewrite:
// a window whose journal has no entry of it names the file as being saved at a
// load and at a save, and writes nothing into it. Once that save is killed, the
// next load puts the file back from what lies beside it.
TEST(SaveJournal, ARewriteOfAnotherStateFolderIsSeenBesideTheFile)
{
    const std::string original = mp3maker::Id3v23({{"TIT2", "Long"}}, 0) + mp3maker::MpegFrames(60000) +
                                 mp3maker::Id3v1("Long", "Artist", "Album");
    const std::chrono::milliseconds savedWait = fio::Faults::lockWait();
    fio::Faults::setLockWait(std::chrono::milliseconds(50));
    TempDir otherState;
    bool stopped = false;
    for (int attempt = 0; attempt < 10 && !stopped; ++attempt)
    {
        TwoNames names(original);
        std::unique_ptr<MP3File> mine = Load(names.first);
        ChildProcess child([&] {
            ::setenv("XDG_STATE_HOME", fio::PathBytes(otherState.path()).c_str(), 1);
            return GrowAndSave(names.first) ? 3 : 4;
        });
        ASSERT_TRUE(child.started());
        const auto giveUp = std::chrono::steady_clock::now() + ScaledBound(std::chrono::seconds(60));
        const auto rewriting = [&] {
            fio::File f;
            char head[10];
            return f.open(names.second, fio::File::Read) && f.readExact(head, sizeof head) &&
                   original.compare(0, sizeof head, head, sizeof head) != 0;
        };
        while (!stopped && std::chrono::steady_clock::now() < giveUp && !child.wait(std::chrono::milliseconds(0)))
        {
            stopped = rewriting();
            if (stopped)
                ::kill(child.pid(), SIGSTOP);
            else
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (stopped && !Exists(fio::RewriteFile::BackupPath(names.first)))
            stopped = false;   // it ended meanwhile
        if (stopped)
        {
            EXPECT_TRUE(Entries().empty()) << "this window's journal knows nothing of it";
            const std::string cut = ReadAll(names.first);
            MP3File again(CommonTag);
            EXPECT_FALSE(again.load(names.first));
            EXPECT_EQ(fio::SaveLock::BusyReason(), again.lastFailure().reason);
            mine->setField(MP3FieldCode::Title, wxS("Mine"));
            EXPECT_FALSE(mine->save());
            EXPECT_EQ(fio::SaveLock::BusyReason(), mine->lastFailure().reason);
            EXPECT_TRUE(cut == ReadAll(names.first));
            ::kill(child.pid(), SIGKILL);
            ::kill(child.pid(), SIGCONT);
        }
        child.stop();
        if (stopped)
        {
            LogCapture log;
            Load(names.first);
            EXPECT_TRUE(original == ReadAll(names.first));
            EXPECT_TRUE(log.contains(wxS("k.mp3\" ") + wxString(PutBackText)));
            names.expectClean();
        }
    }
    fio::Faults::setLockWait(savedWait);
    EXPECT_TRUE(stopped);
}

// A rewrite in place that stood still so long (past the hour) that another window
// put its backup back and removed its record, at each checked call in turn: it
// writes no more once it sees them gone, never says saved, and where it wrote
// already says the file may be damaged and keeps the old content beside it.
TEST(SaveJournal, ASaveWhoseBackupWasPutBackUnderItNeverSaysSaved)
{
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    bool ran = true;
    int putBacks = 0;
    for (long n = 1; ran; ++n)
    {
        SCOPED_TRACE(n);
        TwoNames names(original);
        MP3File f(CommonTag);
        ASSERT_TRUE(f.load(names.first));
        f.setField(MP3FieldCode::Comment, wxString(wxS('q'), 3000));
        ran = false;
        bool putBack = false;
        fio::Faults::runAt(n, [&] {
            ran = true;
            wxString record, backup;
            for (const wxString& name : FolderNames(names.a.path()))
            {
                if (name.EndsWith(wxS(".lvrecord")))
                    record = names.a.file(name);
                if (name.EndsWith(wxS(".lvbackup")))
                    backup = names.a.file(name);
            }
            if (record.empty() || backup.empty())
                return;
            // The other window's put-back: the backup's bytes in the file, then both gone.
            const std::string old = ReadAll(backup);
            fio::File file;
            if (!file.open(names.second, fio::File::ReadWrite) || !file.writeAt(0, old.data(), old.size()) ||
                !file.truncate(int64_t(old.size())))
                return;
            file.close();
            ::unlink(fio::PathBytes(backup).c_str());
            ::unlink(fio::PathBytes(record).c_str());
            putBack = true;
        });
        const bool saved = f.save();
        fio::Faults::reset();
        if (!putBack)
            continue;
        ++putBacks;
        EXPECT_FALSE(saved);
        const std::string now = ReadAll(names.first);
        if (now != original)
        {
            EXPECT_TRUE(f.lastFailure().text().Contains(wxS("may be damaged"))) << f.lastFailure().text();
            std::vector<wxString> left = FolderNames(names.a.path());
            left.erase(std::remove(left.begin(), left.end(), names.firstName), left.end());
            ASSERT_EQ(1u, left.size());
            EXPECT_FALSE(left[0].StartsWith(wxS("."))) << left[0];
            EXPECT_TRUE(original == ReadAll(names.a.file(left[0])));
        }
    }
    EXPECT_GT(putBacks, 0);
}
