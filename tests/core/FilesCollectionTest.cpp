#include <gtest/gtest.h>

#include "CompressedTags.h"
#include "Mp3Maker.h"
#include "FailingLister.h"
#include "TestSupport.h"
#include "ChildProcess.h"
#include "core/FileFailures.h"
#include "core/CurrentFile.h"
#include "core/FilesCollection.h"
#include "core/ProgressUi.h"
#include "tag/CurrentTagMode.h"
#include "fio/FileIO.h"
#include "tag/Id3v2Frames.h"
#include "tag/MP3File.h"
#include "fio/RewriteFile.h"
#include "fio/SaveJournal.h"

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/dir.h>

namespace
{
using Stage = HeadlessProgress::Stage;

void File(const wxString& p, const std::string& bytes = mp3maker::TaggedFile(1))
{
    ASSERT_TRUE(WriteAll(p, bytes)) << p;
}

// `n` tagged files named f000.mp3 ... in the folder.
void Files(const wxString& folder, int n)
{
    for (int i = 0; i < n; ++i)
        File(folder + wxString::Format(wxS("/f%03d.mp3"), i), mp3maker::TaggedFile(i));
}

std::vector<std::string> RelPaths(const FilesCollection& fc)
{
    std::vector<std::string> v;
    for (int i = 0; i < fc.count(); ++i)
        v.push_back(std::string(fc.file(i)->relativePath().utf8_str()));
    return v;
}

// The process's resident memory in bytes.
long long ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

class Collection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CurrentTagMode::Instance()->set(CommonTag);
        fc.setDirLister(&lister);
    }
    void TearDown() override { CurrentTagMode::Instance()->set(CommonTag); }

    TempDir tmp;
    HeadlessProgress ui;
    FailingLister lister;
    FilesCollection fc{ui};
};

// Three files say they last 2,000,000,000 ms each: the duration totals pass 2^32.
TEST_F(Collection, FillsRecursivelyOrNotWithExactTotals)
{
    const wxString root = tmp.file(wxS("Music"));
    MakeDir(root);
    File(root + wxS("/a.mp3"), std::string(1023, 'x'));
    File(root + wxS("/B.MP3"), std::string(2048, 'x'));
    File(root + wxS("/notes.txt"), std::string(5000, 'x'));
    MakeDir(root + wxS("/sub"));
    File(root + wxS("/sub/x.mp3"), mp3maker::TaggedFile(1, "2000000000"));
    MakeDir(root + wxS("/sub/deep"));
    File(root + wxS("/sub/deep/y.Mp3"), mp3maker::TaggedFile(2, "2000000000"));
    MakeDir(root + wxS("/.hid"));
    File(root + wxS("/.hid/h.mp3"), mp3maker::TaggedFile(3, "2000000000"));
    MakeDir(root + wxS("/locked"));
    File(root + wxS("/locked/l.mp3"));
    ASSERT_EQ(0, ::symlink("..", fio::PathBytes(root + wxS("/sub/up")).c_str()));
    lister.refused = {"/locked"};

    // Entered by a path with "." and ".." in it; the folder is kept resolved.
    ASSERT_TRUE(fc.fill(root + wxS("/sub/./../"), true));
    EXPECT_EQ(root, fc.folder());
    EXPECT_EQ((std::vector<std::string>{".hid/h.mp3", "sub/deep/y.Mp3", "sub/x.mp3", "B.MP3", "a.mp3"}), RelPaths(fc));
    EXPECT_EQ(root + wxS("/sub/deep/y.Mp3"), fc.filePath(1));
    EXPECT_EQ(root + wxS("/a.mp3"), fc.filePath(fc.file(4)));
    EXPECT_EQ(wxS("Music/sub/deep"), fc.file(1)->getField(MP3FieldCode::Directory));

    const int64_t tagged = mp3maker::TaggedFile(1, "2000000000").size() / 1024;
    EXPECT_EQ(6000000000LL, fc.totalDuration());
    EXPECT_EQ(3 * tagged + 0 + 2, fc.totalSizeKb()); // 1023 bytes add 0, 2048 add 2
    EXPECT_EQ(5, fc.shownCount());
    EXPECT_EQ(fc.totalSizeKb(), fc.shownSizeKb());
    EXPECT_EQ(fc.totalDuration(), fc.shownDuration());

    // Hidden and shown again: the shown totals come back exactly.
    fc.showFile(0, false);
    fc.showFile(2, false);
    EXPECT_EQ(3, fc.shownCount());
    EXPECT_EQ(2000000000LL, fc.shownDuration());
    EXPECT_EQ(tagged + 2, fc.shownSizeKb());
    fc.showFile(2, true);
    fc.showFile(0, true);
    EXPECT_EQ(5, fc.shownCount());
    EXPECT_EQ(fc.totalSizeKb(), fc.shownSizeKb());
    EXPECT_EQ(fc.totalDuration(), fc.shownDuration());

    ASSERT_TRUE(fc.fill(root, false));
    EXPECT_EQ((std::vector<std::string>{"B.MP3", "a.mp3"}), RelPaths(fc));
    EXPECT_EQ(0, fc.totalDuration());
    EXPECT_EQ(2, fc.totalSizeKb());
    // At most 50 files: no dialog, no event processing.
    EXPECT_EQ(Stage::Searching, ui.stage()); // from the recursive fill only
    EXPECT_EQ(0, ui.uiSwitches());
    EXPECT_TRUE(ui.shownCounts().empty());
}

TEST_F(Collection, EmptyMissingAndUnlistableFolders)
{
    const wxString empty = tmp.file(wxS("empty"));
    MakeDir(empty);
    const wxString full = tmp.file(wxS("full"));
    MakeDir(full);
    Files(full, 3);

    ASSERT_TRUE(fc.fill(empty, true));
    EXPECT_EQ(0, fc.count());
    EXPECT_EQ(0, fc.totalSizeKb());
    EXPECT_EQ(0, fc.totalDuration());
    EXPECT_EQ(0, fc.shownCount());
    EXPECT_EQ(empty, fc.folder());

    struct Case
    {
        wxString path;
        const char* refused;
    } cases[] = {{tmp.file(wxS("missing")), ""}, {full + wxS("/f000.mp3"), ""}, {full, "/full"}, {wxString(), ""}};
    for (const Case& c : cases)
    {
        lister.refused.clear();
        ASSERT_TRUE(fc.fill(full, false));
        ASSERT_EQ(3, fc.count());
        if (*c.refused)
            lister.refused = {c.refused};
        EXPECT_FALSE(fc.fill(c.path, true)) << c.path;
        EXPECT_EQ(0, fc.count()); // the previous collection is gone
        EXPECT_EQ(0, fc.totalSizeKb());
        EXPECT_TRUE(fc.folder().empty());
    }
}

// 50 files are read quietly; from 51 on the reading stage shows every 20th file.
TEST_F(Collection, ReadingProgressFromFiftyOneFiles)
{
    const wxString fifty = tmp.file(wxS("fifty")), more = tmp.file(wxS("more"));
    MakeDir(fifty);
    MakeDir(more);
    Files(fifty, 50);
    Files(more, 51);

    ASSERT_TRUE(fc.fill(fifty, false));
    EXPECT_EQ(50, fc.count());
    EXPECT_EQ(Stage::None, ui.stage());
    EXPECT_EQ(0, ui.eventRounds());
    EXPECT_EQ(0, ui.uiSwitches());

    bool uiDisabledWhileReading = true;
    ui.onEvents = [&] { uiDisabledWhileReading = uiDisabledWhileReading && !ui.uiEnabled(); };
    ASSERT_TRUE(fc.fill(more, false));
    EXPECT_EQ(51, fc.count());
    EXPECT_EQ(Stage::Reading, ui.stage());
    EXPECT_EQ(51u, ui.total());
    EXPECT_EQ((std::vector<uint32_t>{0, 20, 40}), ui.shownCounts());
    EXPECT_EQ(3, ui.eventRounds());
    EXPECT_TRUE(uiDisabledWhileReading);
    EXPECT_EQ(wxS("more"), ui.detail()); // the Directory field of file 40
    EXPECT_FALSE(ui.isProgressShown());
    EXPECT_TRUE(ui.uiEnabled());
    EXPECT_EQ(2, ui.uiSwitches());
}

TEST_F(Collection, StopDuringReadingKeepsWhatWasRead)
{
    const wxString d = tmp.file(wxS("d"));
    MakeDir(d);
    Files(d, 120);
    ui.pressStopAt(20);
    ASSERT_TRUE(fc.fill(d, false));
    EXPECT_EQ(21, fc.count()); // the loop ends after the file shown at 20
    EXPECT_EQ(21, fc.shownCount());
    EXPECT_EQ(wxS("f020.mp3"), fc.file(20)->getField(MP3FieldCode::Filename));
}

// 25 subfolders of 6 files: Stop at the tenth folder ends the search; the 54 files
// found are read with the stop flag cleared.
TEST_F(Collection, StopDuringSearchReadsWhatWasFound)
{
    const wxString root = tmp.file(wxS("root"));
    MakeDir(root);
    for (int i = 0; i < 25; ++i)
    {
        const wxString sub = root + wxString::Format(wxS("/s%02d"), i);
        MakeDir(sub);
        Files(sub, 6);
    }
    Files(root, 2);
    std::vector<Stage> stages;
    ui.onEvents = [&] {
        stages.push_back(ui.stage());
        if (ui.stage() == Stage::Searching && ui.current() == 54)
            ui.requestStop();
    };
    ASSERT_TRUE(fc.fill(root, true));
    EXPECT_EQ(54, fc.count());
    EXPECT_EQ(wxS("s08/f005.mp3"), fc.file(53)->relativePath());
    EXPECT_EQ(Stage::Reading, ui.stage());
    EXPECT_EQ(54u, ui.total());
    // the tenth folder, the round after the search, the reading rounds 0, 20, 40
    EXPECT_EQ((std::vector<Stage>{Stage::Searching, Stage::Searching, Stage::Reading, Stage::Reading, Stage::Reading}),
              stages);
    EXPECT_TRUE(ui.uiEnabled());
    EXPECT_FALSE(ui.isProgressShown());
}

// A folder click delivered inside the fill's event round starts no second fill.
TEST_F(Collection, NoSecondFillOrClearWhileAFillRuns)
{
    const wxString first = tmp.file(wxS("first")), second = tmp.file(wxS("second"));
    MakeDir(first);
    MakeDir(second);
    Files(first, 60);
    Files(second, 5);
    int refused = 0;
    ui.onEvents = [&] {
        EXPECT_TRUE(LongOperation::IsRunning());
        if (!fc.fill(second, false))
            ++refused;
        fc.clear();
    };
    ASSERT_TRUE(fc.fill(first, false));
    EXPECT_EQ(3, refused);
    EXPECT_EQ(60, fc.count());
    EXPECT_EQ(first, fc.folder());
    EXPECT_FALSE(LongOperation::IsRunning());

    {
        LongOperation other; // a save loop, say
        EXPECT_FALSE(fc.fill(second, false));
        fc.clear();
        EXPECT_EQ(60, fc.count());
    }
    ui.onEvents = nullptr;
    EXPECT_TRUE(fc.fill(second, false));
    EXPECT_EQ(5, fc.count());
}

TEST_F(Collection, ClearingMakesNoFileCurrent)
{
    const wxString d = tmp.file(wxS("d"));
    MakeDir(d);
    Files(d, 2);
    ASSERT_TRUE(fc.fill(d, false));
    CurrentFile* cf = CurrentFile::Instance();
    std::vector<MP3File*> seen;
    boost::signals2::scoped_connection c = cf->fileChanged.connect([&](MP3File* f) { seen.push_back(f); });
    MP3File* second = fc.file(1);
    cf->set(1, second);
    fc.clear();
    EXPECT_EQ(-1, cf->fnum());
    EXPECT_EQ(nullptr, cf->file());
    EXPECT_EQ((std::vector<MP3File*>{second, nullptr}), seen);
    EXPECT_EQ(0, fc.count());
    EXPECT_TRUE(fc.folder().empty());

    // A fill empties the collection the same way.
    ASSERT_TRUE(fc.fill(d, false));
    cf->set(0, fc.file(0));
    ASSERT_TRUE(fc.fill(d, false));
    EXPECT_EQ(nullptr, cf->file());
    CurrentFile::Destroy();
}

TEST_F(Collection, TagModeFollowsTheApplication)
{
    const wxString d = tmp.file(wxS("d"));
    MakeDir(d);
    Files(d, 2);
    ASSERT_TRUE(fc.fill(d, false));
    CurrentTagMode::Instance()->set(Id3v2Tag);
    for (int i = 0; i < fc.count(); ++i)
        EXPECT_EQ(fc.file(i)->chooseTag(Id3v2Tag), fc.file(i)->chooseTag(CurrentTag));
    EXPECT_EQ(Id3v2Tag, fc.tagMode());
    CurrentTagMode::Instance()->set(Id3v1Tag);
    ASSERT_TRUE(fc.fill(d, false));
    EXPECT_EQ(fc.file(1)->chooseTag(Id3v1Tag), fc.file(1)->chooseTag(CurrentTag));
    EXPECT_EQ(wxS("Title number 1"), fc.file(1)->getField(MP3FieldCode::Title));
}

TEST_F(Collection, SaveAndReloadInTheFolder)
{
    const wxString d = tmp.file(wxS("d"));
    MakeDir(d);
    Files(d, 2);
    ASSERT_TRUE(fc.fill(d, false));
    EXPECT_FALSE(fc.isModified());
    fc.file(1)->setField(MP3FieldCode::Title, wxS("Changed"));
    EXPECT_TRUE(fc.isModified());
    ASSERT_TRUE(fc.save(1));
    EXPECT_FALSE(fc.isModified());
    fc.file(1)->setField(MP3FieldCode::Title, wxS("Not saved"));
    ASSERT_TRUE(fc.reload(1));
    EXPECT_EQ(wxS("Changed"), fc.file(1)->getField(MP3FieldCode::Title));
    EXPECT_FALSE(fc.isModified());

    // The folder is gone: nothing is written.
    fc.file(0)->setField(MP3FieldCode::Title, wxS("Lost"));
    ASSERT_EQ(0, ::rename(fio::PathBytes(d).c_str(), fio::PathBytes(tmp.file(wxS("moved"))).c_str()));
    EXPECT_FALSE(fc.save(0));
    EXPECT_FALSE(fc.reload(0));
    EXPECT_TRUE(fc.file(0)->isModified());
}

// A folder of 200 files of some 20 KB whose compressed frames inflate to 8 MiB each
// stays small in memory: frames that no view shows (a private frame, an object, a
// frame of an unknown id) are not inflated when read, and what the files loaded hold
// of frames inflated for the view (a comment) is bounded for all together. A save
// writes every frame as mutagen reads it, of files loaded within that bound and past it.
TEST_F(Collection, CompressedFramesOfAFolderTakeBoundedMemory)
{
    using namespace compressedtags;
    const struct
    {
        const char* name;
        std::string bytes;
        long long inflated;   // at most, in all
    } cases[] = {
        {"frames no view shows", File24(HiddenFramesOf8MiB()), 0},
        // And the first bytes of each comment kept unread, for its description.
        {"a comment", File24(CommentOf8MiB()), (64 << 20) + 1 + 8 * 200},
    };
    const std::string compare = ReadAll(FixturePath(wxS("writers/compare.py")));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const wxString d = tmp.file(wxString::FromUTF8(c.name));
        MakeDir(d);
        for (int i = 0; i < 200; ++i)
            File(d + wxString::Format(wxS("/f%03d.mp3"), i), c.bytes);
        const wxString original = tmp.file(wxS("original.mp3"));
        File(original, c.bytes);

        const long long resident = ResidentBytes();
        const long long inflated = InflatedBytesTotal();
        ASSERT_TRUE(fc.fill(d, false));
        ASSERT_EQ(200, fc.count());
        EXPECT_LE(InflatedBytesTotal() - inflated, c.inflated);
#if defined(__SANITIZE_ADDRESS__)
        (void)resident;   // the resident figures are the sanitizer's too
#else
        EXPECT_LT(ResidentBytes() - resident, 400ll << 20);
#endif

        for (int fnum : {0, 199})
        {
            fc.file(fnum)->setField(MP3FieldCode::Title, wxS("New"));
            ASSERT_TRUE(fc.save(fnum));
            std::string out;
            EXPECT_EQ(0, RunPython(compare,
                                   {std::string(original.utf8_str()),
                                    std::string(fc.filePath(fc.file(fnum)).utf8_str()), "New", "TIT2"},
                                   out));
            EXPECT_EQ("OK\n", out) << fnum;
        }
        fc.clear();
    }
}

// A folder load reads the journal of interrupted in-place saves once: files with a
// second name (in another folder) cost no call more than files with one. A file
// whose rewrite was interrupted through its other name (its record complete) is
// put back by the load; a save killed before its record was written leaves an
// index entry that goes with its backup.
TEST_F(Collection, FolderLoadReadsTheJournalOnce)
{
    TempDir state;
    EnvVar stateHome("XDG_STATE_HOME", state.path());
    const wxString single = tmp.file(wxS("single")), linked = tmp.file(wxS("linked")), others = tmp.file(wxS("others"));
    for (const wxString& d : {single, linked, others})
        MakeDir(d);
    Files(single, 20);
    Files(linked, 20);
    for (int i = 0; i < 20; ++i)
    {
        const wxString name = wxString::Format(wxS("/f%03d.mp3"), i);
        ASSERT_EQ(0, ::link(fio::PathBytes(linked + name).c_str(), fio::PathBytes(others + name).c_str()));
    }
    // A first load makes the checks that are made once a run (the user's own folders,
    // the lock's place); the two loads measured come after it.
    ASSERT_TRUE(fc.fill(single, false));
    long long calls[2];
    for (int k = 0; k < 2; ++k)
    {
        fio::IoStats::reset();
        ASSERT_TRUE(fc.fill(k ? linked : single, false));
        calls[k] = fio::IoStats::calls();
        EXPECT_EQ(20, fc.count());
    }
    EXPECT_EQ(calls[0], calls[1]);

    // f000 was being rewritten through its other name; f001's save was killed
    // before its rewrite started.
    const std::string good = ReadAll(linked + wxS("/f000.mp3"));
    std::string torn = good;
    torn.replace(0, 64, std::string(64, 'x'));
    LeaveInterruptedSave(others + wxS("/f000.mp3"), good, torn);
    {
        const wxString target = others + wxS("/f001.mp3");
        const wxString backup = fio::RewriteFile::BackupPath(target);
        ASSERT_TRUE(WriteAll(backup, ReadAll(target)));
        struct stat file, b;
        ASSERT_EQ(0, ::stat(fio::PathBytes(target).c_str(), &file));
        ASSERT_EQ(0, ::stat(fio::PathBytes(backup).c_str(), &b));
        ASSERT_TRUE(fio::SaveJournal::Prepare(target, file, backup.AfterLast(wxS('/')), b.st_ino, b.st_size));
    }
    const std::string changed = torn + "more";
    ASSERT_TRUE(WriteAll(linked + wxS("/f001.mp3"), changed));
    fc.clear();
    ASSERT_TRUE(fc.fill(linked, false));
    EXPECT_TRUE(good == ReadAll(linked + wxS("/f000.mp3")));
    EXPECT_TRUE(changed == ReadAll(linked + wxS("/f001.mp3")));
    EXPECT_EQ(20, fc.count());
    EXPECT_EQ(std::vector<std::string>{}, [&] {
        std::vector<std::string> left;
        for (const wxString& d : {others, fio::SaveJournal::Folder()})
        {
            wxDir dir(d);
            wxString name;
            for (bool more = dir.GetFirst(&name, wxString(), wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
                if (name.StartsWith(wxS(".")) || d != others)
                    left.push_back(std::string(name.utf8_str()));
        }
        return left;
    }());
}

// A folder another user may write: the load says which file may be damaged (the
// record of its interrupted save cut short, its rewrite begun) and where its old
// content is, and which file it left as it is because the record beside it is
// another user's.
TEST_F(Collection, LoadNamesDamagedRecordsAndOtherUsersRecords)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting another user's files needs root";
    TempDir state;
    EnvVar stateHome("XDG_STATE_HOME", state.path());
    const wxString dir = tmp.file(wxS("Shared"));
    MakeDir(dir);
    ASSERT_EQ(0, ::chmod(fio::PathBytes(dir).c_str(), 02775));
    const wxString a = dir + wxS("/a.mp3"), b = dir + wxS("/b.mp3");
    const std::string good = mp3maker::TaggedFile(1);
    std::string torn = good;
    torn.replace(0, 64, std::string(64, 'x'));
    File(a, torn);
    LeaveInterruptedSave(a, good, torn);
    const wxString cut = fio::SaveJournal::RecordName(fio::RewriteFile::BackupPath(a));
    const std::string text = ReadAll(cut);
    ASSERT_TRUE(WriteAll(cut, text.substr(0, text.size() - 2)));
    // Another user's record of b, its "backup" holding their bytes.
    File(b, good);
    LeaveInterruptedSave(b, "theirs", good);
    const wxString theirs = fio::SaveJournal::RecordName(fio::RewriteFile::BackupPath(b));
    ASSERT_TRUE(GiveToAnotherUser(theirs));
    ASSERT_TRUE(GiveToAnotherUser(fio::RewriteFile::BackupPath(b)));
    ClearJournal();

    ASSERT_TRUE(fc.fill(dir, false));
    EXPECT_EQ(wxS("1 file may be damaged: a save of it was interrupted and the record of that save could not be "
                  "read, so it was left as it is; its content from before that save is kept beside it:\n") +
                  a + wxS(" (backup: a.backup-before-interrupted-save.mp3)\n\n") +
                  wxS("1 file was left as it is: the record of an interrupted save beside it belongs to another "
                      "user:\n") +
                  b + wxS(" (record: ") + theirs.AfterLast(wxS('/')) + wxS(")"),
              LoadNotesMessage(fc.loadNotes()));
    EXPECT_TRUE(torn == ReadAll(a));
    EXPECT_TRUE(good == ReadAll(dir + wxS("/a.backup-before-interrupted-save.mp3")));
    EXPECT_TRUE(good == ReadAll(b));
}

// An album folder renamed away while the program starts, then back (as a disk
// unplugged and plugged in again): the start names the folder once as one where
// an interrupted save waits, and a load of the folder above it with its
// subfolders puts the file back from what lies beside it, and says so.
TEST_F(Collection, InterruptedSaveOfASubfolderIsPutBackWhenItIsBack)
{
    TempDir state;
    EnvVar stateHome("XDG_STATE_HOME", state.path());
    const wxString root = tmp.file(wxS("Music")), album = root + wxS("/Album"), away = tmp.file(wxS("Album away"));
    MakeDir(root);
    MakeDir(album);
    const wxString path = album + wxS("/a.mp3");
    const std::string good = mp3maker::TaggedFile(1);
    std::string torn = good;
    torn.replace(0, 64, std::string(64, 'x'));
    File(path, good);
    LeaveInterruptedSave(path, good, torn);
    ASSERT_EQ(0, ::rename(fio::PathBytes(album).c_str(), fio::PathBytes(away).c_str()));
    std::vector<FileNote> start;
    fio::SaveJournal::TidyAtStart(&start);
    EXPECT_EQ(wxS("A save that was interrupted waits in a folder that is not there now (a disk not connected, a "
                  "folder renamed); the file is put back when that folder is loaded again:\n") +
                  album,
              LoadNotesMessage(start));
    ASSERT_EQ(0, ::rename(fio::PathBytes(away).c_str(), fio::PathBytes(album).c_str()));

    ASSERT_TRUE(fc.fill(root, true));
    EXPECT_EQ(wxS("1 file was put back as it was before a save of it was interrupted:\n") + path,
              LoadNotesMessage(fc.loadNotes()));
    EXPECT_EQ(1, fc.count());
    EXPECT_EQ(good, ReadAll(path));
    EXPECT_EQ(std::vector<wxString>{wxS("a.mp3")}, FolderNames(album));
    EXPECT_TRUE(FolderNames(fio::SaveJournal::Folder()).empty());
}

// A change of letter case on a disk that ignores case goes through a temporary
// name. A save killed at each step of it in turn (a child process; on a disk
// without RENAME_NOREPLACE, and on one without hard links too, where the steps
// have steps of their own) leaves the file where the next folder load lists it
// once, under its old name or its new one, never under the temporary name nor
// under two; the load says so when it finished or undid the rename, and nothing
// is left in the journal.
TEST_F(Collection, InterruptedCaseChangeIsFinishedByTheFolderLoad)
{
    TempDir state;
    EnvVar stateHome("XDG_STATE_HOME", state.path());
    const wxString d = tmp.file(wxS("case"));
    MakeDir(d);
    const std::string bytes = mp3maker::TaggedFile(1);
    struct Reset
    {
        ~Reset() { fio::Faults::reset(); }
    } reset;
    struct Disk
    {
        const char* name;
        fio::Faults::Quirks quirks;
    } disks[] = {
        {"a disk that ignores case", {0, 0, true}},
        {"without RENAME_NOREPLACE", {EINVAL, 0, true}},
        {"without hard links either", {EINVAL, EPERM, true}},
    };
    for (const Disk& disk : disks)
    {
        SCOPED_TRACE(disk.name);
        int finished = 0, undone = 0;
        long n = 1;
        for (bool done = false; !done && n < 200; ++n)
        {
            SCOPED_TRACE(n);
            for (const wxString& name : FolderNames(d))
                ::unlink(fio::PathBytes(d + wxS("/") + name).c_str());
            File(d + wxS("/a.mp3"), bytes);
            ChildProcess child([&] {
                MP3File f(CommonTag);
                if (!f.load(d + wxS("/a.mp3")))
                    return 2;
                f.setField(MP3FieldCode::Filename, wxS("A.mp3"));
                fio::Faults::exitAt(n);   // the n-th call ends the child, as a kill would
                fio::Faults::setQuirks(disk.quirks);
                const bool ok = f.save();
                fio::Faults::reset();
                return ok ? 3 : 4;
            });
            ASSERT_TRUE(child.started());
            const std::optional<int> status = child.wait(ScaledBound(std::chrono::seconds(60)));
            ASSERT_TRUE(status && WIFEXITED(*status));
            ASSERT_NE(4, WEXITSTATUS(*status));
            done = WEXITSTATUS(*status) == 3;
            const std::vector<wxString> left = FolderNames(d);

            fio::Faults::setQuirks(disk.quirks);
            fc.clear();
            ASSERT_TRUE(fc.fill(d, false));
            fio::Faults::reset();
            const std::vector<wxString> names = FolderNames(d);
            ASSERT_EQ(1u, names.size());
            EXPECT_TRUE(names[0] == wxS("a.mp3") || names[0] == wxS("A.mp3")) << names[0];
            ASSERT_EQ(1, fc.count());
            EXPECT_EQ(names[0], fc.file(0)->getField(MP3FieldCode::Filename));
            EXPECT_EQ(bytes, ReadAll(d + wxS("/") + names[0]));
            EXPECT_TRUE(FolderNames(fio::SaveJournal::Folder()).empty());
            if (done)
            {
                EXPECT_EQ(wxS("A.mp3"), names[0]);
            }
            // What the kill left under the temporary name is told, once.
            const bool hidden = std::any_of(left.begin(), left.end(),
                                            [](const wxString& name) { return name.StartsWith(wxS(".lumivox-")); });
            ASSERT_EQ(hidden ? 1u : 0u, fc.loadNotes().size());
            if (hidden)
            {
                const SaveNote& note = fc.loadNotes()[0].note;
                EXPECT_EQ(d + wxS("/") + names[0], fc.loadNotes()[0].path);
                if (names[0] == wxS("A.mp3"))
                {
                    EXPECT_EQ(SaveNote::RenameFinished, note.kind);
                    EXPECT_EQ(wxS("1 file whose rename was interrupted was given its new name:\n") + d +
                                  wxS("/A.mp3 (was a.mp3)"),
                              LoadNotesMessage(fc.loadNotes()));
                    ++finished;
                }
                else
                {
                    EXPECT_EQ(SaveNote::RenameUndone, note.kind);
                    EXPECT_EQ(wxS("1 file whose rename was interrupted has its old name again:\n") + d +
                                  wxS("/a.mp3 (not renamed to A.mp3)"),
                              LoadNotesMessage(fc.loadNotes()));
                    ++undone;
                }
            }
        }
        EXPECT_TRUE(n > 5 && n < 200);   // the save went through its steps, and ended
        EXPECT_GT(finished, 0);
        EXPECT_EQ(std::string(disk.name) == "without RENAME_NOREPLACE", undone > 0);
    }
}

// Two names of one file in the folder, the file's rewrite in place interrupted
// (its entry committed) and its save's lock held by another window at first:
// that window dies at each checked call of the folder load in turn. A name read
// while the lock is held is named as not read because another program is saving
// it; once a later name of the file puts it back, that name is read after all,
// so the load tells of the file once.
TEST_F(Collection, FileNotReadWhileSavedIsReadOnceItsOtherNamePutsItBack)
{
    TempDir state;
    EnvVar stateHome("XDG_STATE_HOME", state.path());
    const wxString d = tmp.file(wxS("two"));
    MakeDir(d);
    const wxString a = d + wxS("/a.mp3"), b = d + wxS("/b.mp3");
    const std::string good = mp3maker::TaggedFile(1);
    std::string torn = good;
    torn.replace(0, 64, std::string(64, 'x'));
    const std::chrono::milliseconds savedWait = fio::Faults::lockWait();
    fio::Faults::setLockWait(std::chrono::milliseconds(0));
    struct Reset
    {
        std::chrono::milliseconds wait;
        ~Reset()
        {
            fio::Faults::reset();
            fio::Faults::setLockWait(wait);
        }
    } reset{savedWait};
    int toldWhole = 0;
    long n = 1;
    for (bool hit = true; hit && n < 200; ++n)
    {
        SCOPED_TRACE(n);
        for (const wxString& name : FolderNames(d))
            ::unlink(fio::PathBytes(d + wxS("/") + name).c_str());
        File(a, good);
        ASSERT_EQ(0, ::link(fio::PathBytes(a).c_str(), fio::PathBytes(b).c_str()));
        // What a save through a.mp3 killed during its rewrite leaves.
        LeaveInterruptedSave(a, good, torn);
        // The other window's save lock, let go at the n-th call of the load.
        const int holder = HoldAsAnotherWindowsSave(a);
        ASSERT_GE(holder, 0);
        bool released = false;
        fio::Faults::runAt(n, [&] {
            ::close(holder);
            released = true;
        });
        fc.clear();
        ASSERT_TRUE(fc.fill(d, false));
        hit = released;
        fio::Faults::reset();
        if (!released)
            ::close(holder);

        const bool putBack = std::any_of(fc.loadNotes().begin(), fc.loadNotes().end(),
                                          [](const FileNote& note) { return note.note.kind == SaveNote::PutBack; });
        if (putBack)
        {
            // Told once: both names read, none named as not read.
            EXPECT_EQ(2, fc.count());
            EXPECT_TRUE(fc.skipped().empty()) << fc.skipped()[0].path << ": " << fc.skipped()[0].reason;
            EXPECT_EQ(1u, fc.loadNotes().size());
            EXPECT_EQ(RelPaths(fc), (std::vector<std::string>{"a.mp3", "b.mp3"}));
            EXPECT_EQ(good, ReadAll(a));
            toldWhole += fc.file(0)->getField(MP3FieldCode::Title) == fc.file(1)->getField(MP3FieldCode::Title);
        }
        else
        {
            // Saved by the other program all along: named as not read, put back by nothing.
            EXPECT_EQ(0, fc.count());
            EXPECT_EQ(2u, fc.skipped().size());
            EXPECT_EQ(torn, ReadAll(a));
        }
        for (const FilesCollection::SkippedFile& skipped : fc.skipped())
            EXPECT_EQ(wxS("open: another program is saving it"), skipped.reason);
        for (const wxString& name : FolderNames(fio::SaveJournal::Folder()))
            ::unlink(fio::PathBytes(fio::SaveJournal::Folder() + wxS("/") + name).c_str());
    }
    EXPECT_GT(n, 5);
    EXPECT_GT(toldWhole, 1);
}

// Lists a file that is not there after each real one: its load fails.
class GhostLister : public DirLister
{
public:
    bool list(const std::string& path, uint64_t& dev, uint64_t& ino, std::vector<Entry>& entries) override
    {
        if (!DirLister::list(path, dev, ino, entries))
            return false;
        const size_t real = entries.size();
        for (size_t i = 0; i < real; ++i)
            entries.push_back({entries[i].name.substr(0, 4) + "x.mp3", File});
        return true;
    }
};

// More files than one block of the slab holds, with files that cannot be read
// between them: every file read keeps its own place, also after a clear.
TEST_F(Collection, FilesOverSeveralBlocksAmongUnreadableOnes)
{
    const wxString d = tmp.file(wxS("d"));
    MakeDir(d);
    const int n = int(FileSlab::kFilesPerBlock) + 44;
    Files(d, n);
    GhostLister ghosts;
    fc.setDirLister(&ghosts);
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        fc.clear();
        ASSERT_TRUE(fc.fill(d, false));
        ASSERT_EQ(n, fc.count());
        EXPECT_EQ(size_t(n), fc.skipped().size());
        std::set<const MP3File*> distinct;
        for (int i = 0; i < n; ++i)
        {
            distinct.insert(fc.file(i));
            EXPECT_EQ(wxString::Format(wxS("f%03d.mp3"), i), fc.file(i)->relativePath());
            EXPECT_EQ(wxString::Format(wxS("Title number %d"), i), fc.file(i)->getField(MP3FieldCode::Title));
        }
        EXPECT_EQ(size_t(n), distinct.size());
    }
}
} // namespace

namespace
{
TEST(NormaliseFolder, AbsoluteWithoutDotsOrTrailingSeparator)
{
    char cwd[4096];
    ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
    const wxString here(cwd, *wxConvFileName);
    struct Case
    {
        wxString in, out;
    } cases[] = {
        {wxS("/"), wxS("/")},
        {wxS("/a/b/../c/./"), wxS("/a/c")},
        {wxS("/a//b"), wxS("/a/b")},
        {wxS("/.."), wxS("/")},
        {wxS("x/y"), here + wxS("/x/y")},
        {wxString(), wxString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out, NormaliseFolder(c.in)) << c.in;
}

// Reached through a symbolic link, the folder keeps the text it was opened by: the
// relative paths and the Directory field come from it, not from the resolved folder.
TEST_F(Collection, FolderThroughASymbolicLinkKeepsItsText)
{
    const wxString real = tmp.file(wxS("real"));
    MakeDir(real);
    MakeDir(real + wxS("/cd1"));
    File(real + wxS("/cd1/x.mp3"));
    const wxString via = tmp.file(wxS("via"));
    ASSERT_EQ(0, ::symlink(fio::PathBytes(real).c_str(), fio::PathBytes(via).c_str()));
    ASSERT_TRUE(fc.fill(via, true));
    ASSERT_EQ(1, fc.count());
    EXPECT_EQ(via, fc.folder());
    EXPECT_EQ(wxS("cd1/x.mp3"), fc.file(0)->relativePath());
    EXPECT_EQ(via + wxS("/cd1/x.mp3"), fc.filePath(0));
    EXPECT_EQ(wxS("via/cd1"), fc.file(0)->getField(MP3FieldCode::Directory));
    fc.file(0)->setField(MP3FieldCode::Title, wxS("Saved"));
    EXPECT_TRUE(fc.save(0));
    EXPECT_TRUE(fc.reload(0));
    EXPECT_EQ(wxS("Saved"), fc.file(0)->getField(MP3FieldCode::Title));
}
} // namespace
