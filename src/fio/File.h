#pragma once

#include <cstddef>
#include <cstdint>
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
// The same for the errno of the call that just failed.
bool Failed();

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
        int64_t changed = 0;            // its change time in nanoseconds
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
    bool m_truncated = false;     // for Faults::Quirks::growAfterTruncateErrno
    // Bytes read ahead: [0, m_headSize) then [m_tailStart, m_tailStart + tail size).
    ReadBuffer m_ahead;
    int64_t m_headSize = 0;
    int64_t m_tailStart = -1;
};

// The call of the file layer that failed, for the words that tell a failure.
enum class FileCall
{
    None,
    Open,
    Read,
    Write,
    Truncate,
    Sync,
    Rename
};
// "open", "read", "write", "truncate", "sync", "rename" (empty for None).
wxString FileCallName(FileCall call);

bool SyncFolder(const wxString& folder);
// ioctl(2) of a request that reads a value into `value` of `size` bytes, which
// must be the size the request declares (_IOC_SIZE): a FUSE disk writes that many
// bytes even when it refuses the request. A value of another size is refused
// (EINVAL). 0, or -1 with errno.
int IoctlRead(int fd, unsigned long request, void* value, size_t size);
// Makes the folder and the missing ones above it (mode 0700); a folder made is
// synced into its parent. A file in the way fails with ENOTDIR.
bool MakeFolders(const std::string& path);
// The folder of a path ("." for a bare name).
wxString FolderOf(const wxString& path);

// Reads a whole regular file of at most maxSize bytes; false for anything else.
bool ReadRegularFile(const wxString& path, size_t maxSize, std::string& out);

// Copies the bytes [begin, end) of one file to offset `at` of another, in large blocks;
// `failed` (when given) gets the call that failed (Read or Write).
bool CopyRange(File& from, int64_t begin, int64_t end, File& to, int64_t at, FileCall* failed = nullptr);
// Makes `to` hold the first `length` bytes of `from` and nothing more, synced: a file
// rewritten in place from its new content or put back from its backup.
bool RewriteFrom(File& from, int64_t length, File& to);

} // namespace fio
