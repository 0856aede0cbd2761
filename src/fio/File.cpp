/*
 * Wraps POSIX descriptors. Every failing call goes through Failed, which stores an errno in a
 * per-thread last error that LastError reads back. A File owns one descriptor and caches its
 * length until a write, a truncate or a reopen. It can also hold the file's head and tail in one
 * buffer, and readAt serves from that buffer before going to disk; writes drop the buffer, so
 * readAhead must run again after one. Most calls first ask Faults whether to fail without touching
 * the file, and count themselves in IoStats. The free functions build on File for path bytes,
 * folders, whole-file reads and range copies.
 */
#include "fio/File.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>
#include <wx/filename.h>
#include <wx/strconv.h>

#include "fio/FileFaults.h"
#include "fio/RewriteFile.h"

namespace fio
{

namespace
{
// Each thread has its own value, so a failure in one thread never shows in another's LastError.
thread_local int g_lastError = 0;
} // namespace

int LastError() { return g_lastError; }

void ClearLastError() { g_lastError = 0; }

wxString ErrorText(int error)
{
    return wxString(std::strerror(error), wxConvUTF8);
}

// Notes errno of a call that failed; answers false for the caller to return.
bool Failed(int err)
{
    // An err of 0 is stored as EIO, so a failure never leaves LastError at 0.
    g_lastError = err ? err : EIO;
    return false;
}

// errno is read at once, before any later call can change it.
bool Failed() { return Failed(errno); }

bool PathBytes(const wxString& path, std::string& out)
{
    // An ASCII path is its own bytes; others go through the file-name conversion.
    // A NUL would cut the path short, so such a path has no bytes at all.
    out.clear();
    out.reserve(path.length());
    for (wxString::const_iterator it = path.begin(); it != path.end(); ++it)
    {
        const wxUint32 c = (*it).GetValue();
        if (c == 0)
        {
            out.clear();
            return false;
        }
        // The first non-ASCII character throws away the bytes gathered and converts the whole
        // path. A conversion that gives nothing leaves the path empty, so the answer is false.
        if (c >= 0x80)
        {
            const wxCharBuffer b = path.fn_str();
            out.assign(b.data() ? b.data() : "");
            return !out.empty();
        }
        out.push_back(static_cast<char>(c));
    }
    return !out.empty();
}

std::string PathBytes(const wxString& path)
{
    std::string out;
    // On failure the string is empty, which callers check instead of a flag.
    PathBytes(path, out);
    return out;
}

namespace
{
// The read-ahead buffer of the last file closed in this thread, for the next one:
// loading file after file reuses one block instead of allocating and freeing it.
thread_local ReadBuffer t_spareAhead;
// The spare buffer is kept only up to 1 MiB.
constexpr size_t MaxSpareAhead = 1 << 20;
} // namespace

File::~File()
{
    if (m_fd >= 0)
    {
        IoStats::add(IoStats::Other);
        ::close(m_fd);
    }
    dropAhead();
}

File::File(File&& other) noexcept
    : m_fd(other.m_fd), m_path(other.m_path), m_knownLength(other.m_knownLength), m_ahead(std::move(other.m_ahead)),
      m_headSize(other.m_headSize), m_tailStart(other.m_tailStart)
{
    // The moved-from File forgets the descriptor, so its destructor does not close it.
    other.m_fd = -1;
    other.m_headSize = 0;
    other.m_tailStart = -1;
}

void File::dropAhead()
{
    m_headSize = 0;
    m_tailStart = -1;
    // The buffer goes to the thread's spare only when the spare is empty and the buffer is at most
    // 1 MiB.
    if (m_ahead.capacity() > 0 && t_spareAhead.capacity() == 0 && m_ahead.capacity() <= MaxSpareAhead)
        m_ahead.swap(t_spareAhead);
    m_ahead.clear();
}

// m_ahead holds the file's bytes from 0 to m_headSize, then the bytes from m_tailStart to the end.
// Example: head 4096, tail start 10000, buffer size 4224. Offset 10050 with n 20 lies in the tail,
// giving data + 4096 + 50. A range that is only partly held gives null.
const uint8_t* File::held(int64_t offset, size_t n) const
{
    if (offset < 0)
        return nullptr;
    const int64_t end = offset + static_cast<int64_t>(n);
    if (end <= m_headSize)
        return m_ahead.data() + offset;
    const int64_t tailEnd = m_tailStart + (static_cast<int64_t>(m_ahead.size()) - m_headSize);
    if (m_tailStart >= 0 && offset >= m_tailStart && end <= tailEnd)
        return m_ahead.data() + m_headSize + (offset - m_tailStart);
    return nullptr;
}

// This is the count of held bytes that run on without a gap from offset, in the head or in the
// tail.
size_t File::heldFrom(int64_t offset) const
{
    if (offset < 0)
        return 0;
    if (offset < m_headSize)
        return static_cast<size_t>(m_headSize - offset);
    const int64_t tailEnd = m_tailStart + (static_cast<int64_t>(m_ahead.size()) - m_headSize);
    if (m_tailStart >= 0 && offset >= m_tailStart && offset < tailEnd)
        return static_cast<size_t>(tailEnd - offset);
    return 0;
}

// Example: length 10000, head 4096, tail 128. That is more than 4224, so 4096 bytes are read from
// 0 and 128 from 9872. A length of 4200 is at most 4224, so all of it is read in one go.
bool File::readAhead(size_t head, size_t tail, HeadWanted wanted)
{
    dropAhead();
    const int64_t length = this->length();
    if (length < 0)
        return false;
    // A File with no buffer of its own takes the thread's spare.
    if (m_ahead.capacity() == 0)
        m_ahead.swap(t_spareAhead);
    // fill grows the buffer to at + n and reads into place. dropAhead has left nothing held, so
    // readAt goes to the disk. A failed allocation is noted as ENOMEM.
    const auto fill = [this](size_t at, int64_t offset, size_t n) {
        try
        {
            m_ahead.resize(at + n);
        }
        catch (const std::bad_alloc&)
        {
            return Failed(ENOMEM);
        }
        return n == 0 || readAt(offset, m_ahead.data() + at, n);
    };
    // One read for the whole file when head and tail meet.
    size_t headN = length <= static_cast<int64_t>(head + tail) ? static_cast<size_t>(length) : head;
    bool ok = fill(0, 0, headN);
    if (ok && wanted && static_cast<int64_t>(headN) < length)
    {
        // wanted sees the head read so far and returns how many head bytes it needs. The answer is
        // clamped to the length, and only growth is read.
        const size_t more = std::min<int64_t>(wanted(m_ahead.data(), headN), length);
        if (more > headN)
        {
            ok = fill(headN, static_cast<int64_t>(headN), more - headN);
            headN = more;
        }
    }
    // The tail, or the rest when it reaches the head.
    const int64_t rest = length - static_cast<int64_t>(headN);
    size_t tailN = 0;
    // A rest that fits in the tail is appended to the head, so the whole file is head and
    // m_tailStart stays -1.
    if (ok && rest > 0 && rest <= static_cast<int64_t>(tail))
    {
        ok = fill(headN, static_cast<int64_t>(headN), static_cast<size_t>(rest));
        headN += static_cast<size_t>(rest);
    }
    else if (ok && rest > 0)
    {
        // Otherwise the last `tail` bytes follow the head in the buffer, and the bytes between the
        // two are not held.
        tailN = tail;
        ok = fill(headN, length - static_cast<int64_t>(tailN), tailN);
    }
    if (!ok)
    {
        dropAhead();
        return false;
    }
    m_headSize = static_cast<int64_t>(headN);
    m_tailStart = tailN > 0 ? length - static_cast<int64_t>(tailN) : -1;
    return true;
}

File& File::operator=(File&& other) noexcept
{
    if (this != &other)
    {
        if (m_fd >= 0)
        {
            IoStats::add(IoStats::Other);
            ::close(m_fd);
        }
        m_fd = other.m_fd;
        m_path = other.m_path;
        m_knownLength = other.m_knownLength;
        // The own buffer may go to the thread's spare before the other's buffer takes its place.
        dropAhead();
        m_ahead = std::move(other.m_ahead);
        m_headSize = other.m_headSize;
        m_tailStart = other.m_tailStart;
        other.m_fd = -1;
        other.m_headSize = 0;
        other.m_tailStart = -1;
    }
    return *this;
}

bool File::open(const wxString& path, Mode mode)
{
    m_knownLength = -1;
    m_truncated = false;
    dropAhead();
    if (m_fd >= 0)
        close();
    // When Faults::hit is true the call fails before any system call, and the other calls treat it
    // the same way.
    if (Faults::hit())
        return false;
    const std::string p = PathBytes(path);
    // A path without bytes, whether empty, holding a NUL or failing conversion, is reported as
    // ENOENT.
    if (p.empty())
        return Failed(ENOENT);
    IoStats::add(IoStats::Open);
    // Any mode other than Read opens for both reading and writing. O_CLOEXEC keeps the descriptor
    // out of programs started by exec.
    const int fd = ::open(p.c_str(), (mode == Read ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0)
        return Failed();
    m_fd = fd;
    m_path = path;
    return true;
}

void File::adopt(int fd, const wxString& path)
{
    m_knownLength = -1;
    m_truncated = false;
    dropAhead();
    if (m_fd >= 0)
    {
        IoStats::add(IoStats::Other);
        ::close(m_fd);
    }
    m_fd = fd;
    m_path = path;
}

bool File::openRegular(const wxString& path, int64_t* length, RegularInfo* info)
{
    if (m_fd >= 0)
        close();
    if (Faults::hit())
        return false;
    // Files are opened one after another while a folder loads: one buffer serves.
    thread_local std::string p;
    if (!PathBytes(path, p))
        return Failed(ENOENT);
    // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below.
    IoStats::add(IoStats::Open);
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    // With info, O_NOFOLLOW makes the open of a symbolic link fail with ELOOP.
    int fd = ::open(p.c_str(), info ? flags | O_NOFOLLOW : flags);
    if (info)
    {
        // A link is told by the refusal, and then followed.
        info->isLink = fd < 0 && errno == ELOOP;
        if (info->isLink)
        {
            IoStats::add(IoStats::Open);
            fd = ::open(p.c_str(), flags);
        }
    }
    if (fd < 0)
        return Failed();
    // adopt resets the cached length and the read-ahead, and leaves no path.
    adopt(fd, wxString());
    struct stat st;
    IoStats::add(IoStats::Stat);
    // fstat checks what was opened, not whatever the name points to by now.
    if (::fstat(fd, &st) != 0)
    {
        const int err = errno;
        close();
        return Failed(err);
    }
    // A folder fails with EISDIR; any other non-regular file, such as a FIFO or a device, fails
    // with EINVAL.
    if (!S_ISREG(st.st_mode))
    {
        close();
        return Failed(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    }
    m_knownLength = st.st_size;
    if (length)
        *length = st.st_size;
    if (info)
    {
        info->rewrittenInPlace = RewriteFile::RewritesInPlace(st);
        info->device = st.st_dev;
        info->inode = st.st_ino;
        // The times are in nanoseconds. Example: 2 s and 5 ns give 2000000005.
        info->modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        info->changed = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    }
    return true;
}

bool File::readExact(void* buf, size_t n)
{
    char* p = static_cast<char*>(buf);
    while (n > 0)
    {
        const long long got = readSome(p, n);
        // read may return fewer bytes than asked, so the loop goes on until n bytes arrive.
        if (got == 0)
            return Failed(ENODATA);   // the file ended early
        if (got < 0)
            return false;
        p += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

long long File::readSome(void* buf, size_t n)
{
    if (m_fd < 0)
        return Failed(EBADF), -1;
    if (Faults::hitRead())
        return -1;
    for (;;)
    {
        // read uses and advances the descriptor's offset, unlike readAt. A read interrupted by a
        // signal is tried again.
        const ssize_t r = ::read(m_fd, buf, n);
        ReadStats::add(r);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            Failed();
        return r;
    }
}

bool File::readAt(int64_t offset, void* buf, size_t n)
{
    if (m_fd < 0 || offset < 0)
        return Failed(EINVAL);
    // Only a range held as a whole is copied from the buffer; a partly held one is read from the
    // disk in full.
    if (const uint8_t* p = held(offset, n))
    {
        if (n > 0)
            std::memcpy(buf, p, n);
        return true;
    }
    if (Faults::hitRead())
        return false;
    char* p = static_cast<char*>(buf);
    while (n > 0)
    {
        // pread leaves the descriptor's offset alone, so readAt and readSome do not disturb each
        // other.
        const ssize_t r = ::pread(m_fd, p, n, offset);
        ReadStats::add(r);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return Failed();
        if (r == 0)
            return Failed(ENODATA);
        p += r;
        n -= static_cast<size_t>(r);
        offset += r;
    }
    return true;
}

bool File::writeAll(const void* buf, size_t n)
{
    // The cached length and the buffered bytes would be stale after the write, so both are dropped
    // first.
    m_knownLength = -1;
    dropAhead();
    if (m_fd < 0)
        return Failed(EBADF);
    if (Faults::hit(true))
        return false;
    const char* p = static_cast<const char*>(buf);
    while (n > 0)
    {
        IoStats::add(IoStats::Write);
        const ssize_t r = ::write(m_fd, p, n);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return Failed();
        // A write that accepts no bytes is taken as a full disk.
        if (r == 0)
            return Failed(ENOSPC);
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

bool File::writeAt(int64_t offset, const void* buf, size_t n)
{
    m_knownLength = -1;
    dropAhead();
    if (m_fd < 0 || offset < 0)
        return Failed(EINVAL);
    if (Faults::hit(true))
        return false;
    struct stat st;
    // When the quirks set growAfterTruncateErrno and this File was truncated, a write reaching
    // past the current size fails with that errno.
    if (m_truncated && Faults::quirks().growAfterTruncateErrno != 0 && ::fstat(m_fd, &st) == 0 &&
        offset + int64_t(n) > int64_t(st.st_size))
        return Failed(Faults::quirks().growAfterTruncateErrno);
    const char* p = static_cast<const char*>(buf);
    while (n > 0)
    {
        IoStats::add(IoStats::Write);
        const ssize_t r = ::pwrite(m_fd, p, n, offset);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return Failed();
        if (r == 0)
            return Failed(ENOSPC);
        p += r;
        n -= static_cast<size_t>(r);
        offset += r;
    }
    return true;
}

bool File::seek(int64_t offset, int whence)
{
    if (m_fd < 0)
        return Failed(EBADF);
    if (Faults::hit())
        return false;
    IoStats::add(IoStats::Seek);
    // Failed records errno and gives the false returned.
    return ::lseek(m_fd, offset, whence) >= 0 || Failed();
}

int64_t File::tell()
{
    if (m_fd < 0)
        return -1;
    IoStats::add(IoStats::Seek);
    // The Faults check is skipped and no error is noted; -1 is returned for a closed File.
    return ::lseek(m_fd, 0, SEEK_CUR);
}

int64_t File::length()
{
    if (m_fd < 0)
        return Failed(EBADF), -1;
    if (Faults::hit())
        return -1;
    // The length is cached by openRegular, status or an earlier call, and reset by writes,
    // truncate, open and close.
    if (m_knownLength >= 0)
        return m_knownLength;
    struct stat st;
    IoStats::add(IoStats::Stat);
    if (::fstat(m_fd, &st) != 0)
        return Failed(), -1;
    m_knownLength = st.st_size;
    return st.st_size;
}

bool File::status(struct stat& st)
{
    if (m_fd < 0)
        return Failed(EBADF);
    if (Faults::hit())
        return false;
    IoStats::add(IoStats::Stat);
    if (::fstat(m_fd, &st) != 0)
        return Failed();
    m_knownLength = st.st_size;
    return true;
}

bool File::inodeMayChange()
{
    if (Faults::quirks().inodesChange)
        return true;
    // These give a file that drops out of the kernel's cache a new number.
    constexpr long kMsdos = 0x4d44, kExfat = 0x2011bab0, kSmb = 0x517b, kCifs = 0xff534d42, kSmb2 = 0xfe534d42;
    struct statfs fs;
    IoStats::add(IoStats::Stat);
    // A closed File, or a failed fstatfs, answers false.
    if (m_fd < 0 || ::fstatfs(m_fd, &fs) != 0)
        return false;
    const long type = long(fs.f_type);
    return type == kMsdos || type == kExfat || type == kSmb || type == kCifs || type == kSmb2;
}

bool File::truncate(int64_t size)
{
    m_knownLength = -1;
    dropAhead();
    if (m_fd < 0 || size < 0)
        return Failed(EINVAL);
    if (Faults::hit(true))
        return false;
    struct stat st;
    // When the quirk is set, truncating to the current size or beyond fails with EPERM.
    if (Faults::quirks().growAfterTruncateErrno != 0 && ::fstat(m_fd, &st) == 0 && size >= int64_t(st.st_size))
        return Failed(EPERM);
    IoStats::add(IoStats::Write);
    if (::ftruncate(m_fd, size) != 0)
        return Failed();
    // writeAt checks this flag for its quirk.
    m_truncated = true;
    return true;
}

bool File::sync()
{
    if (m_fd < 0)
        return Failed(EBADF);
    if (Faults::hit(true))
        return false;
    IoStats::add(IoStats::FileSync);
    return ::fsync(m_fd) == 0 || Failed();
}

bool File::close()
{
    m_knownLength = -1;
    dropAhead();
    if (m_fd < 0)
        return true;
    const int fd = m_fd;
    // The descriptor is forgotten before close, so the File counts as closed even if close fails.
    // A fault from Faults still closes it but reports failure.
    m_fd = -1;
    const bool injected = Faults::hit();
    IoStats::add(IoStats::Other);
    const bool ok = ::close(fd) == 0 || Failed();
    return ok && !injected;
}

wxString FileCallName(FileCall call)
{
    switch (call)
    {
    // None, and any value not listed, gives an empty name.
    case FileCall::None:
        break;
    case FileCall::Open:
        return wxS("open");
    case FileCall::Read:
        return wxS("read");
    case FileCall::Write:
        return wxS("write");
    case FileCall::Truncate:
        return wxS("truncate");
    case FileCall::Sync:
        return wxS("sync");
    case FileCall::Rename:
        return wxS("rename");
    }
    return wxString();
}

bool SyncFolder(const wxString& folder)
{
    if (Faults::hit(true))
        return false;
    // An empty folder means the current one. Calling fsync on the folder's descriptor makes
    // changes to its entries, such as creations and renames, reach the disk.
    const std::string p = PathBytes(folder.empty() ? wxString(wxS(".")) : folder);
    IoStats::add(IoStats::Open);
    const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Failed();
    IoStats::add(IoStats::FolderSync);
    const bool ok = ::fsync(fd) == 0 || Failed();
    IoStats::add(IoStats::Other);
    ::close(fd);
    return ok;
}

int IoctlRead(int fd, unsigned long request, void* value, size_t size)
{
    IoStats::add(IoStats::Other);
    // An installed Faults::ioctl handler takes the place of the real call.
    if (Faults::ioctl())
        return Faults::ioctl()(fd, request, value, size);
    // The buffer must be the size that the request encodes.
    if (size != _IOC_SIZE(request))
    {
        errno = EINVAL;
        return -1;
    }
    return ::ioctl(fd, request, value);
}

bool MakeFolders(const std::string& path)
{
    struct stat st;
    IoStats::add(IoStats::Stat);
    // Recursion stops at the first folder that exists; an existing non-folder fails with ENOTDIR.
    if (::stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) || Failed(ENOTDIR);
    const size_t slash = path.rfind('/');
    // Example: for "/a/b" with no "/a", the recursion reaches "/a", whose slash is at 0, and fails
    // with ENOENT. A name without a slash fails the same way.
    if (slash == std::string::npos || slash == 0)
        return Failed(ENOENT);
    const std::string parent = path.substr(0, slash);
    if (!MakeFolders(parent))
        return false;
    if (Faults::hit(true))
        return false;
    IoStats::add(IoStats::Other);
    // EEXIST is accepted for a folder created in the meantime. The new folder gets mode 0700, and
    // its parent is then synced so the new entry persists.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return Failed(errno);
    return SyncFolder(wxString(parent.c_str(), *wxConvFileName));
}

wxString FolderOf(const wxString& path)
{
    wxFileName fn(path);
    wxString dir = fn.GetPath();
    // Example: "song.mp3" has no folder part and gives ".".
    return dir.empty() ? wxString(wxS(".")) : dir;
}

bool ReadRegularFile(const wxString& path, size_t maxSize, std::string& out)
{
    out.clear();
    File f;
    int64_t size = 0;
    if (!f.openRegular(path, &size))
        return false;
    // A file already larger than maxSize is refused before any read.
    if (static_cast<uint64_t>(size) > maxSize)
        return Failed(EFBIG);
    std::string buf;
    // The buffer is one byte larger than the stated size, so a file that grew while being read
    // fills more than that size.
    buf.resize(static_cast<size_t>(size) + 1);
    size_t total = 0;
    while (total < buf.size())
    {
        const long long r = f.readSome(&buf[total], buf.size() - total);
        if (r < 0)
            return false;
        if (r == 0)
            break;
        total += static_cast<size_t>(r);
    }
    if (total > maxSize)
        return Failed(EFBIG);   // grew while we read
    buf.resize(total);
    out.swap(buf);
    return true;
}

bool CopyRange(File& from, int64_t begin, int64_t end, File& to, int64_t at, FileCall* failed)
{
    std::vector<char> buf;
    try
    {
        // Chunks are at most 1 MiB; an empty range still gets a 1-byte buffer. Example: a 3 MiB
        // range is copied in three chunks.
        buf.resize(static_cast<size_t>(std::min<int64_t>(1 << 20, std::max<int64_t>(end - begin, 1))));
    }
    catch (const std::bad_alloc&)
    {
        return Failed(ENOMEM);
    }
    for (int64_t pos = begin; pos < end;)
    {
        const size_t n = static_cast<size_t>(std::min<int64_t>(int64_t(buf.size()), end - pos));
        if (!from.readAt(pos, buf.data(), n))
            return failed && (*failed = FileCall::Read, false);
        // Each chunk lands at the same distance from `at` as it lies from `begin`.
        if (!to.writeAt(at + (pos - begin), buf.data(), n))
            return failed && (*failed = FileCall::Write, false);
        pos += n;
    }
    return true;
}

bool RewriteFrom(File& from, int64_t length, File& to)
{
    // The truncate drops any old bytes beyond the new length before the sync. Each step runs only
    // if the one before it succeeded.
    return CopyRange(from, 0, length, to, 0) && to.truncate(length) && to.sync();
}

} // namespace fio
