#pragma once

#include <cerrno>
#include <cstddef>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>
#include <wx/string.h>

struct stat;

// Checked file access: every call reports failure instead of hiding it, and keeps
// the errno of the call that failed (LastError).
namespace fio
{

// The errno of the last checked call that failed in this thread (0 after ClearLastError).
int LastError();
void ClearLastError();
// The system's words for an errno value.
wxString ErrorText(int error);
// Notes `err` (EIO for 0) as the thread's last error; false, for the caller to return.
bool Failed(int err);

// An allocator whose new elements are left uninitialised: a buffer that a read
// fills next is not cleared first.
template <class T>
struct UninitAllocator : std::allocator<T>
{
    template <class U>
    struct rebind
    {
        using other = UninitAllocator<U>;
    };
    UninitAllocator() = default;
    template <class U>
    UninitAllocator(const UninitAllocator<U>&) noexcept
    {
    }
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible<U>::value)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
// Bytes read from a file: resize() does not clear them.
using ReadBuffer = std::vector<uint8_t, UninitAllocator<uint8_t>>;

// Bytes of a path as the file system takes them.
std::string PathBytes(const wxString& path);
// The same into `out` (whose storage is reused); false for a path without bytes.
bool PathBytes(const wxString& path, std::string& out);

class File
{
public:
    enum Mode
    {
        Read,
        ReadWrite
    };

    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;

    bool open(const wxString& path, Mode mode);
    // What openRegular tells about the file besides its length.
    struct RegularInfo
    {
        bool isLink = false;            // the path named a symbolic link (to the file)
        bool rewrittenInPlace = false;  // a save would rewrite the file in place (RewriteFile)
        uint64_t device = 0;            // the file's device and inode
        uint64_t inode = 0;
        int64_t modified = 0;           // its modification time in nanoseconds
    };
    // Opens a regular file for reading; anything else (a FIFO, a device, a folder) is
    // refused without blocking. `length` gets its size. The path is not kept
    // (path() is empty): such a file is only read.
    bool openRegular(const wxString& path, int64_t* length = nullptr, RegularInfo* info = nullptr);
    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const wxString& path() const { return m_path; }

    // Reads exactly n bytes; false on error or a short read.
    bool readExact(void* buf, size_t n);
    // Reads up to n bytes; the count read, 0 at the end, -1 on error.
    long long readSome(void* buf, size_t n);
    // Reads exactly n bytes at the offset without moving the position (from the
    // bytes read ahead when they hold them).
    bool readAt(int64_t offset, void* buf, size_t n);
    // How many bytes from the start a reader wants, given the first `n` of them
    // (0 or at most `n`: no more).
    typedef size_t (*HeadWanted)(const uint8_t* bytes, size_t n);
    // Reads the first `head` and the last `tail` bytes of the file (one read when
    // they meet) and keeps them, so that later readAt calls inside them make no
    // system call. When `wanted` asks for more of the start, that much is read
    // with one more read before the tail. For a file only read: a write or
    // truncate drops them. The buffer is handed on to the next file of the thread
    // when this one is closed. False when a read failed; the file is then read
    // call by call.
    bool readAhead(size_t head, size_t tail, HeadWanted wanted = nullptr);
    // The count of bytes held from `offset` on (0 when none are).
    size_t heldFrom(int64_t offset) const;
    // The `n` bytes at `offset` when they are held (valid until the next call that
    // reads ahead, writes or closes), else none.
    const uint8_t* held(int64_t offset, size_t n) const;
    bool writeAll(const void* buf, size_t n);
    bool writeAt(int64_t offset, const void* buf, size_t n);
    bool seek(int64_t offset, int whence = SEEK_SET);
    int64_t tell();      // -1 on error
    int64_t length();    // -1 on error
    // fstat of the open file; length() then answers from it.
    bool status(struct stat& st);
    // Whether the open file's disk may give it another inode number while no
    // program holds it open (vfat, exFAT, SMB without the server's numbers).
    bool inodeMayChange();
    bool truncate(int64_t size);
    bool sync();
    bool close();

    // Owns an already open descriptor.
    void adopt(int fd, const wxString& path);
    // Gives up the descriptor without closing it.
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        m_knownLength = -1;
        dropAhead();
        return fd;
    }

private:
    void dropAhead();

    int m_fd = -1;
    wxString m_path;
    int64_t m_knownLength = -1;   // from the last fstat; dropped by every change
    // Bytes read ahead: [0, m_headSize) then [m_tailStart, m_tailStart + tail size).
    ReadBuffer m_ahead;
    int64_t m_headSize = 0;
    int64_t m_tailStart = -1;
};

// Builds a complete new file beside `target` (same folder, created exclusively)
// and renames it over the target on commit. Destruction without commit removes it.
class ReplaceFile
{
public:
    explicit ReplaceFile(const wxString& target);
    ~ReplaceFile();
    ReplaceFile(const ReplaceFile&) = delete;
    ReplaceFile& operator=(const ReplaceFile&) = delete;

    bool open();
    File& file() { return m_file; }
    const wxString& tempPath() const { return m_tempPath; }
    // fsync, the target's permission bits (or 0666 less the umask for a new file),
    // rename over the target (never over an existing file unless `replace`), fsync the folder.
    bool commit(bool replace = true);
    void abort();
    // The new file took the target's name (commit may still have failed after
    // that, when the folder could not be synchronised).
    bool renamed() const { return m_renamed; }

private:
    wxString m_target;
    wxString m_tempPath;
    File m_file;
    bool m_done = false;
    bool m_renamed = false;
};

// Writes the bytes to a new file and renames it into place.
bool WriteFileAtomic(const wxString& path, const void* data, size_t n, bool replaceExisting = true);

// Reads a whole regular file of at most maxSize bytes; false for anything else.
bool ReadRegularFile(const wxString& path, size_t maxSize, std::string& out);

// Renames within one folder without ever replacing a different existing file.
// Where the file system refuses RENAME_NOREPLACE, a link and an unlink do it, or
// else a check of the target and a plain rename. Where the file itself is found
// under the new name (a change of letter case alone on a case-insensitive disk:
// same device and inode), the rename goes through a temporary name.
bool RenameNoReplace(const wxString& from, const wxString& to);
// Whether RenameNoReplace would find the way free now: no file under the new
// name (or this file under another letter case) and a name the disk can hold.
bool CanRenameNoReplace(const wxString& from, const wxString& to);

bool SyncFolder(const wxString& folder);

// Copies the bytes [begin, end) of one file to offset `at` of another, in large blocks.
bool CopyRange(File& from, int64_t begin, int64_t end, File& to, int64_t at);
// Makes `to` hold the first `length` bytes of `from` and nothing more, synced: a file
// rewritten in place from its new content or put back from its backup.
bool RewriteFrom(File& from, int64_t length, File& to);

// Writes byte patches in place with one sync; when any step fails, the old bytes
// and the old length are put back and false is returned. `failedAt` gets the
// index of the patch whose write failed (the count of patches for the length
// change and the sync).
struct Patch
{
    int64_t offset;
    std::string bytes;
};
bool PatchFile(File& file, const std::vector<Patch>& patches, int64_t newLength, size_t* failedAt = nullptr);

// The lock of a file that a save or a put-back holds while it reads and writes
// it: an exclusive open file description lock (fcntl F_OFD_SETLK) on the whole
// file, which the kernel drops when the process dies, so that a lock never
// outlives its save. Two saves of one file (through any of its names, in any
// process) take turns; a put-back leaves alone a file whose save is alive. The
// thread that holds a file's lock is known to the file layer: its own rewrite in
// place and put-back of that file go on under it.
// The waits between tries at what another program holds for a while: pauses of
// 2 ms, doubling up to 50 ms, until `wait` has passed.
class Backoff
{
public:
    explicit Backoff(std::chrono::milliseconds wait);
    // Pauses once; false, without a pause, once the time is over.
    bool pause();

private:
    std::chrono::steady_clock::time_point m_until;
    std::chrono::milliseconds m_pause{2};
};

class SaveLock
{
public:
    SaveLock() = default;
    ~SaveLock() { release(); }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // Takes the lock of the file open in `file`, or of the file at `path` (a
    // symbolic link followed), waiting for another holder at most `wait`
    // (Faults::lockWait() by default). False when it cannot be taken; errno
    // EWOULDBLOCK (fio::LastError) when another save holds it (BusyReason).
    bool take(const File& file);
    bool take(const File& file, std::chrono::milliseconds wait);
    bool take(const wxString& path);
    void release();
    bool held() const { return m_fd >= 0; }

    // Whether this thread holds the lock of the file `dev`/`ino`.
    static bool HeldByThisThread(uint64_t dev, uint64_t ino);
    // Whether another holder (another process, or another descriptor) holds the
    // lock of the file open at `fd`; false when this thread holds it.
    static bool HeldByAnother(int fd, uint64_t dev, uint64_t ino);
    // Why a file whose lock another holds is not read or saved.
    static wxString BusyReason();

private:
    bool lockFd(int fd, std::chrono::milliseconds wait);

    int m_fd = -1;   // a duplicate of the locked descriptor
    uint64_t m_dev = 0;
    uint64_t m_ino = 0;
};

// Builds the complete new content of an existing file and puts it in place,
// keeping what the old file had: owner and group, extended attributes (ACLs
// included) and permission bits. A symbolic link is followed. The new file has no
// name until it is complete (O_TMPFILE, then linkat and rename); where the file
// system has no unnamed files it is built under a hidden name that the next save
// of the same file removes. A file with several hard links, or one whose owner or
// attributes the process may not give a new file, is rewritten in place instead,
// after a complete backup was synced beside it (removed once the rewrite is
// synced). While the file is rewritten in place, a committed entry of the
// SaveJournal names that backup, so that a load or save of any name of the file
// puts an interrupted rewrite back; a backup without one is never put back.
// open() takes the file's SaveLock unless this thread holds it already (the
// caller took it before it read the file), and keeps it until destruction.
// What a save keeps beside a file has a short name made from the file's inode
// (".lumivox-INODE.lvsave", ".lumivox-INODE.lvbackup"), so that it fits beside a
// name of any valid length. commit() false: the file is as it was.
class RewriteFile
{
public:
    enum Stage
    {
        Building,    // open() and the caller's writes into file()
        Syncing,     // flushing and copying owner, attributes and mode
        Replacing    // the rename or the rewrite in place
    };

    explicit RewriteFile(const wxString& target);
    ~RewriteFile();
    RewriteFile(const RewriteFile&) = delete;
    RewriteFile& operator=(const RewriteFile&) = delete;

    bool open();
    // The new content, written from offset 0.
    File& file() { return m_file; }
    bool commit();
    Stage stage() const { return m_stage; }
    const wxString& target() const { return m_target; }
    // Why open() or commit() failed when no system error tells it alone (another
    // save holds the file, the journal of in-place saves could not be written);
    // empty otherwise.
    const wxString& failureReason() const { return m_failureReason; }

    // Before a save of the file at `path`: puts back a rewrite in place through any
    // of its names that was interrupted (its journal entry committed), then
    // removes what else an interrupted save left beside this name (a stale
    // backup, a new file that never took the name; also under an earlier
    // version's names). `putBack` tells whether the file was put back from a
    // backup (and synced). False when a put-back or a removal failed.
    static bool RemoveLeftovers(const wxString& path, bool* putBack = nullptr);
    // The name of the backup an in-place rewrite of the file at `target` keeps
    // beside it (empty when the file cannot be reached).
    static wxString BackupPath(const wxString& target);
    // Whether a save rewrites a file of these properties in place rather than
    // putting a new file in its place: it has several names, or an owner or group
    // a new file of this process would not get.
    static bool RewritesInPlace(const struct stat& st);
    // The file a symbolic link names (the path itself for anything else).
    static wxString ResolveLink(const wxString& path);

private:
    bool replace(const struct stat& st);
    bool rewriteInPlace();

    wxString m_target;
    wxString m_namedNew;
    wxString m_failureReason;
    File m_file;
    SaveLock m_lock;   // unless the thread held the file's lock before open()
    Stage m_stage = Building;
};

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
    // file (vfat, exFAT, SMB). Zero and false: as the disk is. reset() clears them.
    struct Quirks
    {
        int noReplaceErrno = 0;
        int linkErrno = 0;
        bool caseInsensitive = false;
        bool inodesChange = false;   // File::inodeMayChange() answers true
    };
    static void setQuirks(const Quirks& quirks);
    // How long a load or save waits for another save of the same file to end
    // (a few seconds; tests shorten it).
    static void setLockWait(std::chrono::milliseconds wait);
    static std::chrono::milliseconds lockWait();
    static bool hit(bool isWrite = false);   // used by the file layer before each call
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
