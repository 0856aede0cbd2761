#include <gtest/gtest.h>

#include "ChildHold.h"
#include "ChildProcess.h"
#include "FuseMount.h"
#include "LogCapture.h"
#include "Mp3Maker.h"
#include "TestSupport.h"
#include "tag/FileIO.h"
#include "tag/MP3File.h"
#include "tag/SaveJournal.h"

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
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wx/dir.h>

namespace
{
// The tag tests keep the user's state folder, where the journal of in-place saves
// lives, in a private folder.
class PrivateStateFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_dir = std::make_unique<TempDir>();
        ::setenv("XDG_STATE_HOME", fio::PathBytes(m_dir->path()).c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("XDG_STATE_HOME");
        m_dir.reset();
    }

private:
    std::unique_ptr<TempDir> m_dir;
};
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

// What a save through `target` leaves when it is killed once its journal entry
// is committed: the complete backup `backup` beside it, and the entry naming it.
void CommitEntry(const wxString& target, const wxString& backup)
{
    const struct stat file = StatOf(target);
    const struct stat b = StatOf(backup);
    ASSERT_TRUE(fio::SaveJournal::Prepare(target, file, NameOf(backup), b.st_ino, b.st_size));
    ASSERT_TRUE(fio::SaveJournal::Commit(file));
}

// Empties the journal's folder.
void ClearJournal()
{
    for (const wxString& name : FolderNames(fio::SaveJournal::Folder()))
        ::unlink(fio::PathBytes(fio::SaveJournal::Folder() + wxS("/") + name).c_str());
}

bool Exists(const wxString& path)
{
    struct stat st;
    return ::lstat(fio::PathBytes(path).c_str(), &st) == 0;
}

const wxChar* const PutBackText = wxS("was put back as it was before a save that was interrupted");
} // namespace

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
// killed just after it was made, stay beside the name until its next save).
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
            ChildProcess child([&] {
                fio::Faults::setUnnamedFiles(v.unnamedFiles);
                MP3File f(CommonTag);
                if (!f.load(names.first))
                    return 2;
                f.setField(MP3FieldCode::Comment, wxString(wxS('q'), 3000));
                fio::Faults::exitAt(n);   // the n-th call ends the child, as a kill would
                const bool ok = f.save();
                fio::Faults::reset();
                return ok ? 3 : 4;
            });
            ASSERT_TRUE(child.started());
            const std::optional<int> status = child.wait(ScaledBound(std::chrono::seconds(60)));
            ASSERT_TRUE(status && WIFEXITED(*status));
            ASSERT_NE(4, WEXITSTATUS(*status));
            finished = WEXITSTATUS(*status) == 3;
            const wxString backup = fio::RewriteFile::BackupPath(names.first);
            const bool committed = !Entries().empty() && Exists(backup);

            LogCapture log;
            LoadInFolder(v.otherNameFirst ? names.second : names.first);
            EXPECT_EQ(committed, log.contains(PutBackText));
            putBack += committed;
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
                // stale: the next save through the name removes them.
                if (Exists(backup))
                {
                    EXPECT_EQ(0u, ReadAll(backup).size());
                }
                EXPECT_TRUE(fio::RewriteFile::RemoveLeftovers(names.first));
            }
            names.expectClean();
        }
        EXPECT_GT(n, 20);     // the save went through its steps
        EXPECT_GT(putBack, 3); // and some rewrites were put back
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
        ChildProcess child([&] {
            MP3File f(CommonTag);
            if (!f.load(names.first))
                return 2;
            f.setField(MP3FieldCode::Comment, wxString(wxS('q'), 3000));
            fio::Faults::exitAt(n);
            const bool ok = f.save();
            fio::Faults::reset();
            return ok ? 3 : 4;
        });
        ASSERT_TRUE(child.started());
        const std::optional<int> status = child.wait(ScaledBound(std::chrono::seconds(60)));
        ASSERT_TRUE(status && WIFEXITED(*status));
        finished = WEXITSTATUS(*status) == 3;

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
        EXPECT_TRUE(FolderNames(fio::SaveJournal::Folder()).empty());
        // What the kill left beside the first name is stale and goes with its next save.
        std::unique_ptr<MP3File> again = Load(names.first);
        again->setField(MP3FieldCode::Artist, wxS("Again"));
        ASSERT_TRUE(again->save());
        names.expectClean();
    }
    EXPECT_GT(n, 20);
}

// A save of a file with two names killed for real while it rewrites the file (its
// journal entry is there): a load through the other name puts the file back and
// says so once.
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
        bool seen = false;
        while (!seen && std::chrono::steady_clock::now() < giveUp && !child.wait(std::chrono::milliseconds(0)))
        {
            seen = !Entries().empty();
            if (!seen)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (seen)
            ::kill(child.pid(), SIGKILL);
        child.stop();
        // The kill landed during the rewrite when the entry and the backup outlived
        // the child.
        killedDuringRewrite = seen && !Entries().empty() && Exists(fio::RewriteFile::BackupPath(names.first));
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

// The journal's entries are input from outside: an entry leads to a put-back only
// when it is one of ours, names a path that is still a name of the very file
// loaded, and the backup beside that path is the one it recorded. Anything else
// leaves the file as it is and says nothing; an entry whose backup is gone goes.
// An entry of an earlier version cannot tell whether the file changed after its
// rewrite stopped: the file is left as it is and the backup kept beside it.
TEST(SaveJournal, EntriesAreCheckedBeforeAnythingIsPutBack)
{
    const std::string good = ReadAll(FixturePath(wxS("v1v2.mp3")));
    std::string torn = good;
    torn.replace(0, 64, std::string(64, 'x'));
    struct Case
    {
        const char* name;
        bool putBack;   // else with `kept`: the backup kept beside the file
        bool entryStays;
        // Changes the entry's text, or the files (`names`, `backup`, `entry` given).
        std::function<void(const TwoNames& names, const wxString& backup, const wxString& entry)> change;
    };
    const auto rewrite = [](const wxString& entry, const std::string& from, const std::string& to) {
        std::string text = ReadAll(entry);
        const size_t at = text.find(from);
        ASSERT_NE(std::string::npos, at) << from;
        text.replace(at, from.size(), to);
        ASSERT_TRUE(WriteAll(entry, text));
    };
    const Case cases[] = {
        {"a sound entry", true, false, [](const TwoNames&, const wxString&, const wxString&) {}},
        {"not an entry", false, true,
         [](const TwoNames&, const wxString&, const wxString& entry) { ASSERT_TRUE(WriteAll(entry, "garbage\n")); }},
        {"an entry much too long", false, true,
         [](const TwoNames&, const wxString&, const wxString& entry) {
             ASSERT_TRUE(WriteAll(entry, ReadAll(entry) + std::string(20000, '#')));
         }},
        {"another file's inode inside", false, true,
         [&](const TwoNames& names, const wxString&, const wxString& entry) {
             const std::string inode = "inode " + std::to_string(StatOf(names.first).st_ino) + "\n";
             rewrite(entry, inode, "inode 12345\n");
         }},
        {"a relative target", false, true,
         [&](const TwoNames& names, const wxString&, const wxString& entry) {
             rewrite(entry, HexOf(fio::PathBytes(names.first)), HexOf("k.mp3"));
         }},
        {"a target that is another file", false, true,
         [&](const TwoNames& names, const wxString&, const wxString& entry) {
             const wxString other = names.a.file(wxS("other.mp3"));
             ASSERT_TRUE(WriteAll(other, torn));
             rewrite(entry, HexOf(fio::PathBytes(names.first)), HexOf(fio::PathBytes(other)));
         }},
        {"a backup outside the target's folder", false, true,
         [&](const TwoNames& names, const wxString& backup, const wxString& entry) {
             const wxString outside = names.b.file(NameOf(backup));
             ASSERT_EQ(0, ::rename(fio::PathBytes(backup).c_str(), fio::PathBytes(outside).c_str()));
             rewrite(entry, "backup " + HexOf(fio::PathBytes(NameOf(backup))),
                     "backup " + HexOf("../" + fio::PathBytes(NameOf(names.b.path())) + "/" +
                                     fio::PathBytes(NameOf(backup))));
         }},
        {"an entry of the first version", false, false,
         [&](const TwoNames& names, const wxString& backup, const wxString& entry) {
             // Its backup has the name beside the target, and the entry no line for it.
             ASSERT_EQ(0, ::rename(fio::PathBytes(backup).c_str(),
                                   fio::PathBytes(names.a.file(wxS(".k.mp3.lvbackup"))).c_str()));
             rewrite(entry, "Lumivox in-place save 3", "Lumivox in-place save 1");
             rewrite(entry, "backup " + HexOf(fio::PathBytes(NameOf(backup))) + "\n", "");
             rewrite(entry, "new-size -\ngeneration -\n", "");
         }},
        {"an entry of the second version", false, false,
         [&](const TwoNames&, const wxString&, const wxString& entry) {
             rewrite(entry, "Lumivox in-place save 3", "Lumivox in-place save 2");
             rewrite(entry, "new-size -\ngeneration -\n", "");
         }},
        {"a backup of another size", false, true,
         [](const TwoNames&, const wxString& backup, const wxString&) {
             ASSERT_TRUE(WriteAll(backup, ReadAll(backup) + "z"));
         }},
        {"another backup of the same size", false, true,
         [](const TwoNames&, const wxString& backup, const wxString&) {
             // Made while the old one still exists: another inode.
             const wxString another = backup + wxS("-another");
             ASSERT_TRUE(WriteAll(another, ReadAll(backup)));
             ASSERT_EQ(0, ::rename(fio::PathBytes(another).c_str(), fio::PathBytes(backup).c_str()));
         }},
        {"a backup that is a symbolic link", false, true,
         [](const TwoNames& names, const wxString& backup, const wxString&) {
             const wxString elsewhere = names.b.file(wxS("elsewhere"));
             ASSERT_EQ(0, ::rename(fio::PathBytes(backup).c_str(), fio::PathBytes(elsewhere).c_str()));
             ASSERT_EQ(0, ::symlink(fio::PathBytes(elsewhere).c_str(), fio::PathBytes(backup).c_str()));
         }},
        {"the backup gone", false, false,
         [](const TwoNames&, const wxString& backup, const wxString&) {
             ASSERT_EQ(0, ::unlink(fio::PathBytes(backup).c_str()));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TwoNames names(good);
        // What a save leaves when it is killed during the rewrite: the backup
        // beside the name it used, the entry, and the file torn.
        const wxString backup = fio::RewriteFile::BackupPath(names.first);
        ASSERT_TRUE(WriteAll(backup, good));
        CommitEntry(names.first, backup);
        ASSERT_EQ(1u, FolderNames(fio::SaveJournal::Folder()).size());
        const wxString entry = fio::SaveJournal::Folder() + wxS("/") + Entries()[0];
        {
            fio::File w;
            ASSERT_TRUE(w.open(names.first, fio::File::ReadWrite));
            ASSERT_TRUE(w.writeAt(0, torn.data(), torn.size()));
        }
        c.change(names, backup, entry);
        if (::testing::Test::HasFatalFailure())
            return;

        const bool kept = std::string(c.name).find("version") != std::string::npos;
        LogCapture log;
        Load(names.second);
        EXPECT_TRUE((c.putBack ? good : torn) == ReadAll(names.second));
        EXPECT_EQ(c.putBack || kept ? 1u : 0u, log.messages().size());
        EXPECT_EQ(c.entryStays, !Entries().empty());
        if (c.putBack)
        {
            EXPECT_TRUE(log.contains(PutBackText));
            names.expectClean();
        }
        if (kept)
        {
            const wxString keptName = wxS("k.backup-before-interrupted-save.mp3");
            EXPECT_TRUE(log.contains(wxS("l.mp3\" was changed after a save of it was interrupted")));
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

// An entry never committed (a save killed before its rewrite started) is removed
// with the backup it names by the next folder load, whichever folder it is, and
// nothing is put back; a file of that name that is not the backup stays.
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
        Load(names.second);
        EXPECT_TRUE(log.messages().empty());
        EXPECT_TRUE(now == ReadAll(names.second));
        ::unlink(fio::PathBytes(backup).c_str());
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

// A save killed during its rewrite in place, then the file changed by hand before
// the next load: what came after is never overwritten. A file that is still
// there under the save's name but was changed (copied over, by length or by a
// change later than the rewrite) keeps what it holds, the backup is kept beside
// it under a visible name, and the load says so; an entry whose file is no
// longer under the save's name (deleted, or another file took the inode number)
// goes with its backup at the next load of that folder, and the new file stays.
TEST(SaveJournal, WhatCameAfterAnInterruptedSaveStays)
{
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    const std::string other = mp3maker::Id3v23({{"TIT2", "Copied"}}, 0) + mp3maker::MpegFrames(5);
    std::string sameLength = original;
    sameLength.replace(sameLength.size() - 125, 6, "Copied");   // the ID3v1 title
    // The first checked call at which a kill leaves the entry committed with its backup.
    long killAt = 0;
    for (long n = 1; n < 400 && !killAt; ++n)
    {
        TwoNames names(original);
        ChildProcess child([&] {
            MP3File f(CommonTag);
            if (!f.load(names.first))
                return 2;
            f.setField(MP3FieldCode::Comment, wxString(wxS('q'), 3000));
            fio::Faults::exitAt(n);
            return f.save() ? 3 : 4;
        });
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.wait(ScaledBound(std::chrono::seconds(60))));
        if (!Entries().empty() && Exists(fio::RewriteFile::BackupPath(names.first)))
            killAt = n;
        ClearJournal();
    }
    ASSERT_GT(killAt, 0);

    const wxString keptName = wxS("k.backup-before-interrupted-save.mp3");
    struct Case
    {
        const char* name;
        std::function<void(const TwoNames&)> change;
        bool kept;        // the backup kept beside the save's name (else gone)
        bool loadFirst;   // the load is of the save's name (else of the other)
    } cases[] = {
        {"copied over the save's name", [&](const TwoNames& n) { ASSERT_TRUE(WriteAll(n.first, other)); }, true, true},
        {"copied over with the same length, later",
         [&](const TwoNames& n) {
             ASSERT_TRUE(WriteAll(n.first, sameLength));
             // The rewrite stopped a minute before.
             const struct timespec then[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
             ASSERT_EQ(0, ::utimensat(AT_FDCWD,
                                      fio::PathBytes(fio::SaveJournal::Folder() + wxS("/") + Entries()[0]).c_str(),
                                      then, 0));
         },
         true, true},
        {"both names deleted, a new file copied to the save's name",
         [&](const TwoNames& n) {
             ASSERT_EQ(0, ::unlink(fio::PathBytes(n.first).c_str()));
             ASSERT_EQ(0, ::unlink(fio::PathBytes(n.second).c_str()));
             ASSERT_TRUE(WriteAll(n.first, other));   // on ext4 it takes the freed inode number
             ASSERT_EQ(0, ::link(fio::PathBytes(n.first).c_str(), fio::PathBytes(n.second).c_str()));
         },
         false, true},
        {"the other name deleted, the save's name copied over",
         [&](const TwoNames& n) {
             ASSERT_EQ(0, ::unlink(fio::PathBytes(n.second).c_str()));
             ASSERT_TRUE(WriteAll(n.first, other));
             ASSERT_EQ(0, ::link(fio::PathBytes(n.first).c_str(), fio::PathBytes(n.second).c_str()));
         },
         true, false},
        {"the save's name deleted, the other copied over",
         [&](const TwoNames& n) {
             ASSERT_EQ(0, ::unlink(fio::PathBytes(n.first).c_str()));
             ASSERT_TRUE(WriteAll(n.second, other));
         },
         false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TwoNames names(original);
        ChildProcess child([&] {
            MP3File f(CommonTag);
            if (!f.load(names.first))
                return 2;
            f.setField(MP3FieldCode::Comment, wxString(wxS('q'), 3000));
            fio::Faults::exitAt(killAt);
            return f.save() ? 3 : 4;
        });
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.wait(ScaledBound(std::chrono::seconds(60))));
        ASSERT_EQ(1u, Entries().size());
        c.change(names);
        if (::testing::Test::HasFatalFailure())
            return;
        const std::string changed = ReadAll(names.second);

        // Loaded as a folder load does, the load's folder first.
        LogCapture log;
        const TempDir& folderOfLoad = c.loadFirst ? names.a : names.b;
        const TempDir& otherFolder = c.loadFirst ? names.b : names.a;
        for (const TempDir* folder : {&folderOfLoad, &otherFolder})
        {
            const fio::SaveJournal::LoadScope journal(folder->path());
            const wxString& path = folder == &names.a ? names.first : names.second;
            if (Exists(path))
                Load(path);
        }
        EXPECT_TRUE(!Exists(names.first) || changed == ReadAll(names.first));
        EXPECT_TRUE(changed == ReadAll(names.second));
        EXPECT_FALSE(log.contains(PutBackText));
        EXPECT_TRUE(FolderNames(fio::SaveJournal::Folder()).empty());
        if (c.kept)
        {
            EXPECT_EQ(1u, log.messages().size());
            EXPECT_TRUE(log.contains(wxS("was changed after a save of it was interrupted, so it was left as it is")));
            EXPECT_TRUE(log.contains(keptName));
            EXPECT_EQ((std::vector<wxString>{keptName, wxS("k.mp3")}), FolderNames(names.a.path()));
            EXPECT_TRUE(original == ReadAll(names.a.file(keptName)));
        }
        else
        {
            EXPECT_TRUE(log.messages().empty());
            EXPECT_EQ(Exists(names.first) ? std::vector<wxString>{wxS("k.mp3")} : std::vector<wxString>{},
                      FolderNames(names.a.path()));
        }
        EXPECT_EQ(std::vector<wxString>{wxS("l.mp3")}, FolderNames(names.b.path()));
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
