#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "TestSupport.h"
#include "fio/FileFaults.h"
#include "fio/FileIO.h"
#include "fio/SaveLock.h"
#include "fio/SideNames.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The disk refuses locks (NFS without its lock daemon, many FUSE disks) for one scope.
struct NoLocks
{
    NoLocks()
    {
        fio::Faults::Quirks quirks;
        quirks.lockErrno = ENOLCK;
        fio::Faults::setQuirks(quirks);
    }
    ~NoLocks() { fio::Faults::reset(); }
};

uint64_t InodeOf(const wxString& path)
{
    struct stat st {};
    EXPECT_EQ(0, ::stat(fio::PathBytes(path).c_str(), &st));
    return st.st_ino;
}
} // namespace

// A machine made from the image of this one keeps its machine id, with a boot of
// its own: its record, written after this boot began, is not taken for an earlier
// boot's on a disk without locks, until it was left for longer than the bound.
TEST(WriterGone, RecordOfAnotherMachineWithThisMachinesIdIsNotAnEarlierBoot)
{
    TempDir dir;
    fio::SideMark clone = fio::SideMark::Own();
    ASSERT_FALSE(clone.machine.empty()) << "no machine id here";
    clone.pid = 1;
    clone.start = 1;
    clone.boot = clone.boot == "0badf00d" ? "0badf00e" : "0badf00d";
    const wxString record = fio::SideName(dir.path(), 12, ".lvrecord", clone);
    ASSERT_TRUE(WriteAll(record, "a record"));
    const NoLocks noLocks;
    EXPECT_FALSE(fio::RecordWriterGone(fio::PathBytes(record), clone));
    const struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 2 * fio::kSideFileBound, 0}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, fio::PathBytes(record).c_str(), times, 0));
    EXPECT_TRUE(fio::RecordWriterGone(fio::PathBytes(record), clone));
}

// The sign beside a file: made where none is, a save's that runs keeps the next
// out (also in this process), one whose writer is gone is put aside, one that is
// not the user's (a folder, here) is left alone, and it goes with its save.
TEST(SaveSign, KeepsSavesApartAndOutlivesNoWriter)
{
    TempDir dir;
    const wxString path = dir.file(wxS("song.mp3"));
    ASSERT_TRUE(WriteAll(path, "audio"));
    const uint64_t ino = InodeOf(path);
    const wxString signPath = dir.file(wxString::Format(wxS(".lumivox-%llu.lvsaving"), (unsigned long long)ino));
    const NoLocks noLocks;
    {
        fio::SaveSign first;
        ASSERT_EQ(fio::SaveSign::Made, first.make(path, 1, ino));
        EXPECT_TRUE(wxFileExists(signPath));
        EXPECT_TRUE(first.stillThere());
        EXPECT_EQ(fio::SaveSign::Found::Live, fio::SaveSign::Beside(path, ino));
        fio::SaveSign second;
        EXPECT_EQ(fio::SaveSign::Busy, second.make(path, 1, ino));
        // Another process's, which still runs.
        ChildProcess other([&] {
            fio::SaveSign theirs;
            return theirs.make(path, 1, ino) == fio::SaveSign::Busy ? 3 : 4;
        });
        ASSERT_TRUE(other.started());
        const std::optional<int> status = other.wait(ScaledBound(kWaitBound));
        ASSERT_TRUE(status && WIFEXITED(*status));
        EXPECT_EQ(3, WEXITSTATUS(*status));
    }
    EXPECT_FALSE(wxFileExists(signPath));
    EXPECT_EQ(fio::SaveSign::Found::None, fio::SaveSign::Beside(path, ino));

    // A process of this machine that ended while it held the sign.
    ChildProcess killed([&] {
        fio::SaveSign theirs;
        if (theirs.make(path, 1, ino) != fio::SaveSign::Made)
            return 4;
        ::_exit(3);
    });
    ASSERT_TRUE(killed.started());
    const std::optional<int> status = killed.wait(ScaledBound(kWaitBound));
    ASSERT_TRUE(status && WIFEXITED(*status));
    EXPECT_EQ(3, WEXITSTATUS(*status));
    ASSERT_TRUE(wxFileExists(signPath));
    EXPECT_EQ(fio::SaveSign::Found::Left, fio::SaveSign::Beside(path, ino));
    {
        fio::SaveSign after;
        EXPECT_EQ(fio::SaveSign::Made, after.make(path, 1, ino));
        std::string folder;
        EXPECT_TRUE(fio::SaveSign::TookLeft(ino, folder));
        EXPECT_EQ(fio::PathBytes(dir.path()), folder);
    }
    EXPECT_EQ(std::vector<wxString>{wxS("song.mp3")}, FolderNames(dir.path()));

    // Not a sign of the user's: left as it is, and none is made.
    MakeDir(signPath);
    fio::SaveSign beside;
    EXPECT_EQ(fio::SaveSign::None, beside.make(path, 1, ino));
    EXPECT_TRUE(wxDirExists(signPath));
}
