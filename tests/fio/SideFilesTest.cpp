#include <gtest/gtest.h>

#include "JournalTesting.h"
#include "PeakMemory.h"
#include "TestSupport.h"
#include "fio/FileIO.h"
#include "fio/JournalEntry.h"
#include "fio/RewriteFile.h"
#include "fio/SaveJournal.h"
#include "fio/SaveNames.h"
#include "fio/SaveNotes.h"
#include "fio/SideNames.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
::testing::Environment* const g_stateFolder = ::testing::AddGlobalTestEnvironment(new PrivateStateFolder);

std::string Bytes(char c, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i)
        out += char(c + i % 7);
    return out;
}

struct stat LstatOf(const wxString& path)
{
    struct stat st {};
    EXPECT_EQ(0, ::lstat(fio::PathBytes(path).c_str(), &st)) << path;
    return st;
}

bool Exists(const wxString& path)
{
    struct stat st;
    return ::lstat(fio::PathBytes(path).c_str(), &st) == 0;
}

// A load of the folder: what it noted.
std::vector<FileNote> LoadFolder(const wxString& folder)
{
    std::vector<FileNote> notes;
    const fio::SaveJournal::LoadScope scope(folder, &notes);
    return notes;
}

// What another user's save leaves beside `target`, made by hand: the record of
// a rewrite in place of it to what the file holds now (so that the file looks as
// that rewrite left it; its page sums are the file's, which anyone who may read
// it can compute), naming the backup `backupName` of the folder (made holding
// `backup` where it is not there), both given to the user "nobody". The record's
// path in `record`.
void PlantOthersRecord(const wxString& target, const wxString& backupName, const std::string& backup,
                       wxString& record)
{
    const wxString folder = target.BeforeLast(wxS('/'));
    const wxString backupPath = folder + wxS("/") + backupName;
    if (!Exists(backupPath))
    {
        ASSERT_TRUE(WriteAll(backupPath, backup));
        ASSERT_TRUE(GiveToAnotherUser(backupPath));
    }
    const struct stat file = LstatOf(target), b = LstatOf(backupPath);
    const std::string now = ReadAll(target);
    fio::journal::Entry e;
    e.ino = file.st_ino;
    e.target = fio::PathBytes(target);
    e.backupName = fio::PathBytes(backupName);
    e.backupIno = b.st_ino;
    e.backupSize = b.st_size;
    e.newSize = int64_t(now.size());
    e.writer = fio::SideMark{1, 1, fio::SideMark::Own().boot, "", 0};
    record = folder + wxS("/") + wxString::FromUTF8(fio::SideNameOf(file.st_ino, ".lvrecord", e.writer).c_str());
    ASSERT_TRUE(WriteAll(record, fio::journal::FormatRecord(e, fio::journal::BlockLines(0, now.data(), now.size()))));
    ASSERT_TRUE(GiveToAnotherUser(record));
}

// The name of this process's backup of the file, and its record.
wxString OwnBackup(const wxString& target)
{
    return fio::RewriteFile::BackupPath(target);
}
} // namespace

// A folder that another user may write too (a group's, mode 2775, or a sticky one,
// 1777): that user's record and backup beside the user's file, naming it by name
// and inode, or naming the backup of the user's own interrupted save. Another
// user's side files are never read into the file, renamed or removed: the file
// stays as it is (or is put back by the user's own record), and the load says
// once that beside it lies another user's record.
TEST(SideFiles, AnotherUsersRecordIsLeftAlone)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting another user's files needs root";
    const std::string good = Bytes('a', 10000), torn = Bytes('k', 10000), theirs = Bytes('T', 20);
    const wxString others = wxS("others.lvbackup");
    for (const mode_t mode : {mode_t(02775), mode_t(01777)})
        for (const bool ownBackup : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << std::oct << mode << (ownBackup ? " naming the user's backup" : ""));
            TempDir dir;
            ASSERT_EQ(0, ::chmod(fio::PathBytes(dir.path()).c_str(), mode));
            const wxString file = dir.file(wxS("notes.txt"));
            ASSERT_TRUE(WriteAll(file, ownBackup ? good : torn));
            wxString backupName = others;
            if (ownBackup)
            {
                // The user's own save of it was interrupted in its rewrite.
                LeaveInterruptedSave(file, good, torn);
                backupName = OwnBackup(file).AfterLast(wxS('/'));
            }
            // The other user's own backup is made with another process's name.
            const wxString theirBackup = dir.file(ownBackup ? backupName
                                                            : wxString::FromUTF8(fio::SideNameOf(
                                                                  LstatOf(file).st_ino, ".lvbackup",
                                                                  fio::SideMark{1, 1, fio::SideMark::Own().boot, "", 0})
                                                                                     .c_str()));
            wxString record;
            PlantOthersRecord(file, theirBackup.AfterLast(wxS('/')), theirs, record);
            if (::testing::Test::HasFatalFailure())
                return;

            const std::vector<FileNote> notes = LoadFolder(dir.path());
            // The user's own interrupted save is put back from the user's record; the
            // other user's bytes never reach the file.
            EXPECT_TRUE((ownBackup ? good : torn) == ReadAll(file));
            const std::vector<SaveNote::Kind> expected =
                ownBackup ? std::vector<SaveNote::Kind>{SaveNote::PutBack, SaveNote::OthersRecord}
                          : std::vector<SaveNote::Kind>{SaveNote::OthersRecord};
            std::vector<SaveNote::Kind> kinds = NoteKinds(notes);
            std::sort(kinds.begin(), kinds.end());
            EXPECT_EQ(expected, kinds);
            for (const FileNote& n : notes)
            {
                EXPECT_EQ(file, n.path);
                if (n.note.kind == SaveNote::OthersRecord)
                    EXPECT_EQ(record, n.note.detail);
            }
            // The other user's files stay, theirs, where they were.
            EXPECT_TRUE(Exists(record));
            EXPECT_NE(0u, LstatOf(record).st_uid);
            if (!ownBackup)
            {
                EXPECT_TRUE(theirs == ReadAll(theirBackup));
                EXPECT_NE(0u, LstatOf(theirBackup).st_uid);
            }
            // Said once.
            EXPECT_TRUE(LoadFolder(dir.path()).empty());
            EXPECT_TRUE((ownBackup ? good : torn) == ReadAll(file));
            ClearJournal();
        }
}

// The record of a rewrite in place that cannot be read (cut at its end, a bit of
// its end line flipped, grown past its bound, a FIFO, a folder, a symbolic link, a
// file of 1 GiB, removed by another program): its complete backup goes only once
// the file is judged against it. A file that holds the backup's bytes (its rewrite
// never began) is left and the backup goes, said nothing; any other keeps it as it
// is, with the backup beside it under its visible name, and the load or the start
// says that the file may be damaged and where its old content is. Nothing stays
// hidden but a folder in a record's place.
TEST(SideFiles, UnreadableRecordLeavesTheBackupVisibleWhereTheFileDiffers)
{
    const std::string good = Bytes('a', 10000), torn = Bytes('k', 10000);
    struct Case
    {
        const char* name;
        std::function<void(const wxString& record)> damage;
        bool atStart = false;   // told by the program's start rather than a load
        bool recordStays = false;
    };
    const auto replaceWith = [](const wxString& record, const std::function<int(const char*)>& make) {
        ASSERT_EQ(0, ::unlink(fio::PathBytes(record).c_str()));
        ASSERT_EQ(0, make(fio::PathBytes(record).c_str()));
    };
    const Case cases[] = {
        {"cut at its end",
         [](const wxString& record) {
             std::string text = ReadAll(record);
             ASSERT_TRUE(WriteAll(record, text.substr(0, text.size() - 2)));
         }},
        {"a bit of its end line flipped",
         [](const wxString& record) {
             std::string text = ReadAll(record);
             text[text.size() - 2] ^= 0x08;
             ASSERT_TRUE(WriteAll(record, text));
         }},
        {"grown past its bound",
         [](const wxString& record) { ASSERT_TRUE(WriteAll(record, ReadAll(record) + std::string(200000, '#'))); }},
        {"another inode inside than its name says",
         [](const wxString& record) {
             std::string text = ReadAll(record);
             const size_t at = text.find("\ninode ") + 7;
             text[at] = text[at] == '9' ? '8' : char(text[at] + 1);
             ASSERT_TRUE(WriteAll(record, text));
         }},
        {"a FIFO", [&](const wxString& record) { replaceWith(record, [](const char* p) { return ::mkfifo(p, 0600); }); }},
        {"a folder", [&](const wxString& record) { replaceWith(record, [](const char* p) { return ::mkdir(p, 0700); }); },
         false, true},
        {"a symbolic link",
         [&](const wxString& record) {
             const std::string elsewhere = fio::PathBytes(record) + "-elsewhere";
             ASSERT_EQ(0, ::rename(fio::PathBytes(record).c_str(), elsewhere.c_str()));
             ASSERT_EQ(0, ::symlink(elsewhere.c_str(), fio::PathBytes(record).c_str()));
         }},
        {"a file of 1 GiB",
         [](const wxString& record) { ASSERT_EQ(0, ::truncate(fio::PathBytes(record).c_str(), 1LL << 30)); }},
        {"removed by another program, then a load",
         [](const wxString& record) { ASSERT_EQ(0, ::unlink(fio::PathBytes(record).c_str())); }},
        {"removed by another program, then the start",
         [](const wxString& record) { ASSERT_EQ(0, ::unlink(fio::PathBytes(record).c_str())); }, true},
    };
    for (const Case& c : cases)
        for (const bool begun : {true, false})
        {
            SCOPED_TRACE(::testing::Message() << c.name << (begun ? "" : ", the rewrite not begun"));
            TempDir dir;
            const wxString file = dir.file(wxS("song.mp3"));
            const std::string now = begun ? torn : good;
            ASSERT_TRUE(WriteAll(file, now));
            LeaveInterruptedSave(file, good, now);
            const wxString backup = OwnBackup(file);
            const wxString record = fio::SaveJournal::RecordName(backup);
            c.damage(record);
            if (::testing::Test::HasFatalFailure())
                return;

            std::vector<FileNote> notes;
            if (c.atStart)
                fio::SaveJournal::TidyAtStart(&notes);
            else
                notes = LoadFolder(dir.path());
            EXPECT_TRUE(now == ReadAll(file));
            const wxString kept = dir.file(fio::savenames::KeptBackup(wxS("song.mp3")));
            if (begun)
            {
                ASSERT_EQ(std::vector<SaveNote::Kind>{SaveNote::MayBeDamaged}, NoteKinds(notes));
                EXPECT_EQ(file, notes[0].path);
                EXPECT_EQ(kept, notes[0].note.detail);
                EXPECT_TRUE(good == ReadAll(kept));
            }
            else
            {
                EXPECT_TRUE(notes.empty());
                EXPECT_FALSE(Exists(kept));
            }
            EXPECT_FALSE(Exists(backup));
            EXPECT_EQ(c.recordStays, Exists(record));
            EXPECT_TRUE(FolderNames(fio::SaveJournal::Folder()).empty());
            if (c.recordStays)
                ::rmdir(fio::PathBytes(record).c_str());
            ::unlink((fio::PathBytes(record) + "-elsewhere").c_str());
            ClearJournal();
        }
}

// A record is looked at by its name and inode before its blocks: one of 49 MiB
// that names no file of its folder is not read whole (it goes, as the record of a
// save that ended).
TEST(SideFiles, LargeRecordOfNoFileIsNotReadWhole)
{
    TempDir dir;
    const uint64_t ino = 987654321;
    fio::journal::Entry e;
    e.ino = ino;
    e.target = fio::PathBytes(dir.file(wxS("gone.mp3")));
    e.backupName = fio::SideNameOf(ino, ".lvbackup");
    e.backupIno = 5;
    e.backupSize = 100;
    e.newSize = int64_t(49) << 29;   // 24.5 GiB: blocks of 49 MiB
    e.writer = fio::SideMark::Own();
    std::string text = fio::journal::FormatRecord(e, std::string());
    text.insert(text.size() - 4, std::string(49 << 20, '0'));
    const wxString record = dir.file(wxString::FromUTF8(fio::SideNameOf(ino, ".lvrecord").c_str()));
    ASSERT_TRUE(WriteAll(record, text));
    text = std::string();
    ResetPeak();
    const int64_t before = PeakBytes();
    if (before < 0)
        GTEST_SKIP() << "no peak memory to read";
    EXPECT_TRUE(LoadFolder(dir.path()).empty());
    EXPECT_LT(PeakBytes() - before, int64_t(8) << 20);
    EXPECT_FALSE(Exists(record));
}
