#pragma once

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <functional>

namespace fio
{

// Fault injection for tests: the n-th checked call from now on fails (1 = the next
// one) with the given errno; with WritesOnly only calls that change the disk count.
struct Faults
{
    enum Kind
    {
        AnyCall,
        WritesOnly
    };
    static void failAt(long n, int err = EIO, Kind kind = AnyCall);
    // The n-th checked call from now on ends the process at once (_exit), as a
    // kill would: for tests of interrupted saves, in a child process.
    static void exitAt(long n);
    // From the n-th checked call from now on (1 = the next one), every read fails
    // with `err`, as on a disk that was pulled out or whose server is gone.
    static void readsFailFrom(long n, int err = EIO);
    static void reset();
    static long calls();   // counted calls since the last failAt/reset
    // The n-th checked call from now on runs `action` first (a test holds a save
    // there while another process works on the file).
    static void runAt(long n, std::function<void()> action);
    // Makes the file layer act as on a file system without unnamed files (O_TMPFILE).
    static void setUnnamedFiles(bool available);
    // Makes renames act as on file systems that lack what local Linux disks have:
    // renameat2 with RENAME_NOREPLACE answers `noReplaceErrno` (NFS, some FUSE:
    // EINVAL), link() answers `linkErrno` (vfat: EPERM), and with `caseInsensitive`
    // a name that differs from an existing one in letter case alone names that
    // file (vfat, exFAT, SMB); renameat2 with RENAME_EXCHANGE answers
    // `exchangeErrno` (NFS, FUSE: EINVAL); the locks of a file answer `lockErrno`.
    // Zero and false: as the disk is.
    // reset() clears them.
    struct Quirks
    {
        int noReplaceErrno = 0;
        int linkErrno = 0;
        bool caseInsensitive = false;
        bool inodesChange = false;   // File::inodeMayChange() answers true
        int exchangeErrno = 0;
        int lockErrno = 0;           // fcntl locks of the user's files answer this (NFS
                                     // without a lock daemon: ENOLCK; FUSE: EOPNOTSUPP)
        // FUSE vfat (fusefat): after a truncate through a File, a write past the
        // file's end answers this errno (ENODATA there), and a truncate that does
        // not shrink the file answers EPERM.
        int growAfterTruncateErrno = 0;
    };
    static void setQuirks(const Quirks& quirks);
    static const Quirks& quirks();
    static bool unnamedFiles();
    // Makes IoctlRead hand its calls to `call` (as a file system that answers them
    // its own way would), with the size of the value it was given; none: the
    // system's. reset() clears it.
    using IoctlCall = std::function<int(int fd, unsigned long request, void* value, size_t size)>;
    static void setIoctl(IoctlCall call);
    static const IoctlCall& ioctl();
    // How long a load or save waits for another save of the same file to end
    // (a few seconds; tests shorten it).
    static void setLockWait(std::chrono::milliseconds wait);
    static std::chrono::milliseconds lockWait();
    static bool hit(bool isWrite = false);   // used by the file layer before each call
    static bool hitRead();                   // the same before each read
};

// Read statistics for benchmarks: read system calls made through File and the
// bytes they returned, since the last reset.
struct ReadStats
{
    static void reset();
    static long long calls();
    static long long bytes();
    static void add(long long bytesRead);   // used by the file layer
};

// Counts of the system calls the file layer made since the last reset, for
// benchmarks and for tests that assert how a load or save reaches the disk.
struct IoStats
{
    enum Kind
    {
        Open,      // open, mkostemp, O_TMPFILE
        Stat,      // stat, fstat, lstat
        Read,      // read, pread
        Write,     // write, pwrite, ftruncate
        Seek,
        FileSync,
        FolderSync,
        Rename,    // rename, renameat2
        Link,      // linkat: a name for an unnamed file
        Other,     // close, unlink, fchmod, fchown, attributes
        KindCount
    };
    static void reset();
    static long long calls();           // all kinds
    static long long calls(Kind kind);
    // Writes made since the last rename (all writes when there was none).
    static long long writesAfterRename();
    static void add(Kind kind);         // used by the file layer
};

} // namespace fio
