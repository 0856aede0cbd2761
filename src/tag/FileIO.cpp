#include "tag/FileIO.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <new>
#include <thread>
#include <vector>
#include <wx/log.h>
#include <wx/filename.h>
#include <wx/strconv.h>

#include "tag/SaveJournal.h"
#include "tag/SaveNotes.h"

namespace fio
{

namespace
{
long g_failAt = 0;
long g_exitAt = 0;
long g_calls = 0;
int g_faultErrno = EIO;
bool g_writesOnly = false;
bool g_unnamedFiles = true;
// What Faults::setQuirks asks the file layer to act as.
int g_noReplaceErrno = 0;
int g_linkErrno = 0;
bool g_caseInsensitive = false;
bool g_inodesChange = false;
long g_runAt = 0;
std::function<void()> g_action;
std::chrono::milliseconds g_lockWait{5000};
long long g_readCalls = 0;
long long g_readBytes = 0;
long long g_ioCalls[IoStats::KindCount] = {};
long long g_writesAfterRename = 0;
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
    g_lastError = err ? err : EIO;
    return false;
}

bool Failed() { return Failed(errno); }

void ReadStats::reset()
{
    g_readCalls = 0;
    g_readBytes = 0;
}

long long ReadStats::calls() { return g_readCalls; }
long long ReadStats::bytes() { return g_readBytes; }

void ReadStats::add(long long bytesRead)
{
    IoStats::add(IoStats::Read);
    ++g_readCalls;
    if (bytesRead > 0)
        g_readBytes += bytesRead;
}

void IoStats::reset()
{
    std::fill(g_ioCalls, g_ioCalls + KindCount, 0);
    g_writesAfterRename = 0;
}

long long IoStats::calls()
{
    long long n = 0;
    for (long long c : g_ioCalls)
        n += c;
    return n;
}

long long IoStats::calls(Kind kind) { return g_ioCalls[kind]; }

long long IoStats::writesAfterRename() { return g_writesAfterRename; }

void IoStats::add(Kind kind)
{
    ++g_ioCalls[kind];
    if (kind == Rename)
        g_writesAfterRename = 0;
    else if (kind == Write)
        ++g_writesAfterRename;
}

void Faults::failAt(long n, int err, Kind kind)
{
    g_failAt = n;
    g_calls = 0;
    g_faultErrno = err;
    g_writesOnly = kind == WritesOnly;
}

void Faults::exitAt(long n)
{
    reset();
    g_exitAt = n;
}

void Faults::runAt(long n, std::function<void()> action)
{
    reset();
    g_runAt = n;
    g_action = std::move(action);
}

void Faults::setLockWait(std::chrono::milliseconds wait) { g_lockWait = wait; }

std::chrono::milliseconds Faults::lockWait() { return g_lockWait; }

void Faults::reset()
{
    g_runAt = 0;
    g_action = nullptr;
    g_failAt = 0;
    g_exitAt = 0;
    g_calls = 0;
    g_faultErrno = EIO;
    g_writesOnly = false;
    g_noReplaceErrno = 0;
    g_linkErrno = 0;
    g_caseInsensitive = false;
    g_inodesChange = false;
}

void Faults::setQuirks(const Quirks& quirks)
{
    g_noReplaceErrno = quirks.noReplaceErrno;
    g_linkErrno = quirks.linkErrno;
    g_caseInsensitive = quirks.caseInsensitive;
    g_inodesChange = quirks.inodesChange;
}

long Faults::calls() { return g_calls; }

void Faults::setUnnamedFiles(bool available) { g_unnamedFiles = available; }

bool Faults::hit(bool isWrite)
{
    if (g_writesOnly && !isWrite)
        return false;
    ++g_calls;
    if (g_runAt > 0 && g_calls == g_runAt && g_action)
        g_action();
    if (g_exitAt > 0 && g_calls == g_exitAt)
        ::_exit(0);
    if (g_failAt > 0 && g_calls == g_failAt)
    {
        errno = g_faultErrno;
        Failed(g_faultErrno);
        return true;
    }
    return false;
}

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
    PathBytes(path, out);
    return out;
}

namespace
{
// The read-ahead buffer of the last file closed in this thread, for the next one:
// loading file after file reuses one block instead of allocating and freeing it.
thread_local ReadBuffer t_spareAhead;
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
    other.m_fd = -1;
    other.m_headSize = 0;
    other.m_tailStart = -1;
}

void File::dropAhead()
{
    m_headSize = 0;
    m_tailStart = -1;
    if (m_ahead.capacity() > 0 && t_spareAhead.capacity() == 0 && m_ahead.capacity() <= MaxSpareAhead)
        m_ahead.swap(t_spareAhead);
    m_ahead.clear();
}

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

bool File::readAhead(size_t head, size_t tail, HeadWanted wanted)
{
    dropAhead();
    const int64_t length = this->length();
    if (length < 0)
        return false;
    if (m_ahead.capacity() == 0)
        m_ahead.swap(t_spareAhead);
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
    if (ok && rest > 0 && rest <= static_cast<int64_t>(tail))
    {
        ok = fill(headN, static_cast<int64_t>(headN), static_cast<size_t>(rest));
        headN += static_cast<size_t>(rest);
    }
    else if (ok && rest > 0)
    {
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
    dropAhead();
    if (m_fd >= 0)
        close();
    if (Faults::hit())
        return false;
    const std::string p = PathBytes(path);
    if (p.empty())
        return Failed(ENOENT);
    IoStats::add(IoStats::Open);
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
    adopt(fd, wxString());
    struct stat st;
    IoStats::add(IoStats::Stat);
    if (::fstat(fd, &st) != 0)
    {
        const int err = errno;
        close();
        return Failed(err);
    }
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
        info->modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    return true;
}

bool File::readExact(void* buf, size_t n)
{
    char* p = static_cast<char*>(buf);
    while (n > 0)
    {
        const long long got = readSome(p, n);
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
    if (Faults::hit())
        return -1;
    for (;;)
    {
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
    if (const uint8_t* p = held(offset, n))
    {
        if (n > 0)
            std::memcpy(buf, p, n);
        return true;
    }
    if (Faults::hit())
        return false;
    char* p = static_cast<char*>(buf);
    while (n > 0)
    {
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
    return ::lseek(m_fd, offset, whence) >= 0 || Failed();
}

int64_t File::tell()
{
    if (m_fd < 0)
        return -1;
    IoStats::add(IoStats::Seek);
    return ::lseek(m_fd, 0, SEEK_CUR);
}

int64_t File::length()
{
    if (m_fd < 0)
        return Failed(EBADF), -1;
    if (Faults::hit())
        return -1;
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
    if (g_inodesChange)
        return true;
    // These give a file that drops out of the kernel's cache a new number.
    constexpr long kMsdos = 0x4d44, kExfat = 0x2011bab0, kSmb = 0x517b, kCifs = 0xff534d42, kSmb2 = 0xfe534d42;
    struct statfs fs;
    IoStats::add(IoStats::Stat);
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
    IoStats::add(IoStats::Write);
    return ::ftruncate(m_fd, size) == 0 || Failed();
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
    m_fd = -1;
    const bool injected = Faults::hit();
    IoStats::add(IoStats::Other);
    const bool ok = ::close(fd) == 0 || Failed();
    return ok && !injected;
}

bool SyncFolder(const wxString& folder)
{
    if (Faults::hit(true))
        return false;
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

namespace
{
wxString FolderOf(const wxString& path)
{
    wxFileName fn(path);
    wxString dir = fn.GetPath();
    return dir.empty() ? wxString(wxS(".")) : dir;
}
} // namespace

ReplaceFile::ReplaceFile(const wxString& target) : m_target(target) {}

ReplaceFile::~ReplaceFile()
{
    if (!m_done)
        abort();
}

bool ReplaceFile::open()
{
    if (Faults::hit())
        return false;
    // A short name: it fits beside a name of any length.
    std::string tmpl = PathBytes(FolderOf(m_target) + wxS("/.lumivox-XXXXXX"));
    if (tmpl.empty())
        return Failed(ENOENT);
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    IoStats::add(IoStats::Open);
    const int fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0)
        return Failed();
    m_tempPath = wxString(buf.data(), *wxConvFileName);
    m_file.adopt(fd, m_tempPath);
    m_done = false;
    return true;
}

void ReplaceFile::abort()
{
    m_file.close();
    if (!m_tempPath.empty())
    {
        IoStats::add(IoStats::Other);
        ::unlink(PathBytes(m_tempPath).c_str());
    }
    m_tempPath.clear();
    m_done = true;
}

namespace
{
bool RenameStep(const std::string& from, const std::string& to);
} // namespace

bool ReplaceFile::commit(bool replace)
{
    if (!m_file.isOpen())
        return Failed(EBADF);
    mode_t mode;
    struct stat st;
    IoStats::add(IoStats::Stat);
    if (::stat(PathBytes(m_target).c_str(), &st) == 0)
        mode = st.st_mode & 07777;
    else
    {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    IoStats::add(IoStats::Other);
    bool ok = !Faults::hit() && (::fchmod(m_file.fd(), mode) == 0 || Failed());
    ok = ok && m_file.sync();
    ok = ok && m_file.close();
    if (ok && replace)
    {
        IoStats::add(IoStats::Rename);
        ok = !Faults::hit() && (::rename(PathBytes(m_tempPath).c_str(), PathBytes(m_target).c_str()) == 0 || Failed());
    }
    else if (ok)
        ok = !Faults::hit() && RenameStep(PathBytes(m_tempPath), PathBytes(m_target));   // never over a file
    if (!ok)
    {
        const int err = LastError();
        abort();
        return Failed(err);
    }
    m_done = true;
    m_renamed = true;
    m_tempPath.clear();
    // The new content is in place; a failed folder sync is still reported.
    return SyncFolder(FolderOf(m_target));
}

bool WriteFileAtomic(const wxString& path, const void* data, size_t n, bool replaceExisting)
{
    ReplaceFile rf(path);
    if (!rf.open())
        return false;
    if (!rf.file().writeAll(data, n))
        return false;
    return rf.commit(replaceExisting);
}

bool ReadRegularFile(const wxString& path, size_t maxSize, std::string& out)
{
    out.clear();
    File f;
    int64_t size = 0;
    if (!f.openRegular(path, &size))
        return false;
    if (static_cast<uint64_t>(size) > maxSize)
        return Failed(EFBIG);
    std::string buf;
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

namespace
{
// With the case-insensitive quirk: the entry of the path's folder whose name differs
// from the path's only in letter case (empty for none, or when the path exists).
std::string CaseTwin(const std::string& path)
{
    struct stat st;
    if (!g_caseInsensitive || ::lstat(path.c_str(), &st) == 0)
        return std::string();
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const wxString name = wxString::FromUTF8(slash == std::string::npos ? path : path.substr(slash + 1));
    std::string twin;
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        while (const dirent* e = ::readdir(dir))
            if (name.CmpNoCase(wxString::FromUTF8(e->d_name)) == 0)
            {
                twin = slash == std::string::npos ? std::string(e->d_name) : folder + e->d_name;
                break;
            }
        ::closedir(dir);
    }
    return twin;
}

// The system calls a rename makes, through the quirks the tests may ask for.
int Lstat(const std::string& path, struct stat* st)
{
    IoStats::add(IoStats::Stat);
    const std::string twin = CaseTwin(path);
    return ::lstat(twin.empty() ? path.c_str() : twin.c_str(), st);
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int SysRenameNoReplace(const std::string& from, const std::string& to)
{
    IoStats::add(IoStats::Rename);
    if (g_noReplaceErrno != 0)
    {
        errno = g_noReplaceErrno;
        return -1;
    }
    if (!CaseTwin(to).empty())
    {
        errno = EEXIST;
        return -1;
    }
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
}

int SysLink(const std::string& from, const std::string& to)
{
    IoStats::add(IoStats::Link);
    if (g_linkErrno != 0)
    {
        errno = g_linkErrno;
        return -1;
    }
    if (!CaseTwin(to).empty())
    {
        errno = EEXIST;
        return -1;
    }
    return ::link(from.c_str(), to.c_str());
}

int SysRename(const std::string& from, const std::string& to)
{
    IoStats::add(IoStats::Rename);
    // A case-insensitive file system finds the file itself under the new name and
    // leaves it as it is.
    const std::string twin = CaseTwin(to);
    if (!twin.empty())
    {
        struct stat a, b;
        if (::lstat(from.c_str(), &a) == 0 && ::lstat(twin.c_str(), &b) == 0 && SameFile(a, b))
            return 0;
    }
    return ::rename(from.c_str(), to.c_str());
}

int SysUnlink(const std::string& path)
{
    IoStats::add(IoStats::Other);
    return ::unlink(path.c_str());
}

// A file system that has no RENAME_NOREPLACE (NFS, FUSE without it) answers so.
bool NoReplaceRefused(int err)
{
    return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP;
}

// Gives the file `from` the new name `to` in the same folder, never replacing a file
// that has that name; EEXIST when one has it.
bool RenameStep(const std::string& from, const std::string& to)
{
    if (SysRenameNoReplace(from, to) == 0)
        return true;
    if (!NoReplaceRefused(errno))
        return Failed();
    // Without the flag: a new link fails when the name is taken, so the file holds
    // both names for a moment and then loses the old one.
    if (SysLink(from, to) == 0)
    {
        struct stat a, b;
        if (Lstat(from, &a) == 0 && Lstat(to, &b) == 0 && SameFile(a, b))
        {
            if (SysUnlink(from) == 0)
                return true;
            const int err = errno;
            SysUnlink(to);
            return Failed(err);
        }
        // Not a link to the file (a file system that copies): the new name goes.
        SysUnlink(to);
    }
    else if (errno == EEXIST)
        return Failed(EEXIST);
    // No hard links here (vfat, SMB): the target is checked, then a plain rename.
    // Another program that creates the name between the two could lose its file:
    // a small race that these file systems leave no way to close.
    struct stat st;
    if (Lstat(to, &st) == 0)
        return Failed(EEXIST);
    if (errno != ENOENT)
        return Failed();
    return SysRename(from, to) == 0 || Failed();
}

// A case-insensitive file system finds the file itself under a name that differs
// in letter case alone, so such a rename goes through a temporary name in the same
// folder, taken only when free; a failure of the second step puts the old name back.
// The temporary name ends in ".mp3": a kill between the two steps leaves the file
// where the next load of its folder lists it.
bool RenameThroughTemporary(const std::string& from, const std::string& to, const struct stat& st)
{
    const size_t slash = from.rfind('/');
    const std::string temp = (slash == std::string::npos ? std::string() : from.substr(0, slash + 1)) +
                             ".lumivox-" + std::to_string(static_cast<unsigned long long>(st.st_ino)) +
                             ".lvrename.mp3";
    if (!RenameStep(from, temp))
        return false;
    // An injected fault stands for a disk that refuses both renames that follow.
    const bool injected = Faults::hit(true);
    if (!injected && RenameStep(temp, to))
        return true;
    const int err = LastError();
    if (injected || !RenameStep(temp, from))
        SaveNotes::Note(SaveNote{SaveNote::NameLeft, {}, wxString::FromUTF8(temp)},
                        wxString::Format(wxS("\"%s\" could not be renamed nor given its name back; it is now \"%s\"."),
                                         wxString::FromUTF8(from), wxString::FromUTF8(temp)),
                        true);
    return Failed(err);
}
} // namespace

bool RenameNoReplace(const wxString& from, const wxString& to)
{
    if (Faults::hit())
        return false;
    const std::string a = PathBytes(from), b = PathBytes(to);
    if (a.empty() || b.empty())
        return Failed(ENOENT);
    if (a == b)
        return true;
    if (RenameStep(a, b))
        return true;
    // The file itself found under the new name: a change of letter case alone on a
    // case-insensitive disk.
    struct stat sa, sb;
    if (LastError() == EEXIST && Lstat(a, &sa) == 0 && Lstat(b, &sb) == 0 && SameFile(sa, sb))
        return RenameThroughTemporary(a, b, sa);
    return false;
}

// Patches

bool PatchFile(File& file, const std::vector<Patch>& patches, int64_t newLength, size_t* failedAt)
{
    const int64_t oldLength = file.length();
    if (oldLength < 0)
        return false;
    // The bytes that the patches and a shorter length take away, to be put back
    // when a later step fails.
    std::vector<Patch> old;
    auto keep = [&](int64_t offset, int64_t end) {
        end = std::min(end, oldLength);
        if (end <= offset)
            return true;
        old.push_back(Patch{offset, std::string(static_cast<size_t>(end - offset), '\0')});
        return file.readAt(offset, &old.back().bytes[0], old.back().bytes.size());
    };
    for (const Patch& p : patches)
        if (!keep(p.offset, p.offset + int64_t(p.bytes.size())))
            return false;
    if (!keep(newLength, oldLength))
        return false;

    size_t at = 0;
    bool ok = true;
    for (; at < patches.size(); ++at)
    {
        const Patch& p = patches[at];
        if (!p.bytes.empty() && !file.writeAt(p.offset, p.bytes.data(), p.bytes.size()))
        {
            ok = false;
            break;
        }
    }
    if (failedAt)
        *failedAt = at;
    if (ok && newLength != oldLength)
        ok = file.truncate(newLength);
    ok = ok && file.sync();
    if (ok)
        return true;
    const int err = LastError();
    bool restored = file.truncate(oldLength);
    for (const Patch& p : old)
        restored = file.writeAt(p.offset, p.bytes.data(), p.bytes.size()) && restored;
    restored = file.sync() && restored;
    if (!restored)
        SaveNotes::Note(SaveNote{SaveNote::NotRestored, {}, wxString(), 0},
                        wxString::Format(wxS("\"%s\" could not be written nor restored."), file.path()), true);
    return Failed(err);
}

bool CopyRange(File& from, int64_t begin, int64_t end, File& to, int64_t at)
{
    std::vector<char> buf;
    try
    {
        buf.resize(static_cast<size_t>(std::min<int64_t>(1 << 20, std::max<int64_t>(end - begin, 1))));
    }
    catch (const std::bad_alloc&)
    {
        return Failed(ENOMEM);
    }
    for (int64_t pos = begin; pos < end;)
    {
        const size_t n = static_cast<size_t>(std::min<int64_t>(int64_t(buf.size()), end - pos));
        if (!from.readAt(pos, buf.data(), n) || !to.writeAt(at + (pos - begin), buf.data(), n))
            return false;
        pos += n;
    }
    return true;
}

bool RewriteFrom(File& from, int64_t length, File& to)
{
    return CopyRange(from, 0, length, to, 0) && to.truncate(length) && to.sync();
}

// The lock of a file that is being saved

namespace
{
// The files whose lock this thread holds (device, inode), once per SaveLock.
thread_local std::vector<std::pair<uint64_t, uint64_t>> t_heldLocks;

// An open file description lock on the whole file; false (errno) when it cannot be set.
bool SetLock(int fd, short type, int command = F_OFD_SETLK)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    IoStats::add(IoStats::Other);
    return ::fcntl(fd, command, &fl) == 0;
}
} // namespace

bool SaveLock::take(const File& file)
{
    return take(file, Faults::lockWait());
}

bool SaveLock::take(const File& file, std::chrono::milliseconds wait)
{
    release();
    if (!file.isOpen())
        return Failed(EBADF);
    if (Faults::hit())
        return false;
    // A duplicate shares the lock with `file` and lets it go when this object goes.
    IoStats::add(IoStats::Open);
    const int fd = ::fcntl(file.fd(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return Failed();
    return lockFd(fd, wait);
}

bool SaveLock::take(const wxString& path)
{
    release();
    if (Faults::hit())
        return false;
    const std::string p = PathBytes(path);
    IoStats::add(IoStats::Open);
    const int fd = p.empty() ? -1 : ::open(p.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return Failed(p.empty() ? ENOENT : errno);
    return lockFd(fd, Faults::lockWait());
}

Backoff::Backoff(std::chrono::milliseconds wait) : m_until(std::chrono::steady_clock::now() + wait) {}

bool Backoff::pause()
{
    if (std::chrono::steady_clock::now() >= m_until)
        return false;
    std::this_thread::sleep_for(m_pause);
    m_pause = std::min(m_pause * 2, std::chrono::milliseconds(50));
    return true;
}

bool SaveLock::lockFd(int fd, std::chrono::milliseconds wait)
{
    struct stat st;
    IoStats::add(IoStats::Stat);
    if (::fstat(fd, &st) != 0)
    {
        const int err = errno;
        ::close(fd);
        return Failed(err);
    }
    // This thread holds it already (through another descriptor): so does this object.
    if (!HeldByThisThread(st.st_dev, st.st_ino))
    {
        Backoff backoff(wait);
        while (!SetLock(fd, F_WRLCK))
        {
            const int err = errno;
            // A file system without such locks saves as before.
            if (err == ENOLCK || err == EINVAL || err == EOPNOTSUPP || err == ENOSYS)
                break;
            if ((err != EAGAIN && err != EACCES && err != EINTR) || !backoff.pause())
            {
                ::close(fd);
                return Failed(err == EAGAIN || err == EACCES ? EWOULDBLOCK : err);
            }
        }
    }
    m_fd = fd;
    m_dev = st.st_dev;
    m_ino = st.st_ino;
    t_heldLocks.emplace_back(m_dev, m_ino);
    return true;
}

void SaveLock::release()
{
    if (m_fd < 0)
        return;
    const auto it = std::find(t_heldLocks.begin(), t_heldLocks.end(), std::make_pair(m_dev, m_ino));
    if (it != t_heldLocks.end())
        t_heldLocks.erase(it);
    // The file's own descriptor shares the lock: it is let go explicitly, unless
    // this thread still holds the file's lock through another object.
    if (!HeldByThisThread(m_dev, m_ino))
        SetLock(m_fd, F_UNLCK);
    IoStats::add(IoStats::Other);
    ::close(m_fd);
    m_fd = -1;
}

bool SaveLock::HeldByThisThread(uint64_t dev, uint64_t ino)
{
    return std::find(t_heldLocks.begin(), t_heldLocks.end(), std::make_pair(dev, ino)) != t_heldLocks.end();
}

bool SaveLock::HeldByAnother(int fd, uint64_t dev, uint64_t ino)
{
    if (HeldByThisThread(dev, ino))
        return false;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    IoStats::add(IoStats::Other);
    return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

wxString SaveLock::BusyReason()
{
    return wxS("another program is saving it");
}

// Rewriting a whole file

namespace
{
wxString NameOf(const wxString& path)
{
    return wxFileName(path).GetFullName();
}

// The names of what a save keeps beside a file, made from the file's inode: short
// beside a name of any length, the same for every name of the file in a folder.
wxString SideName(const wxString& folder, uint64_t inode, const char* suffix)
{
    char name[64];
    std::snprintf(name, sizeof name, "/.lumivox-%llu%s", static_cast<unsigned long long>(inode), suffix);
    return folder + wxString::FromAscii(name);
}

// The complete new file of a save, before it takes the file's name.
wxString NewName(const wxString& folder, uint64_t inode)
{
    return SideName(folder, inode, ".lvsave");
}

wxString BackupName(const wxString& folder, uint64_t inode)
{
    return SideName(folder, inode, ".lvbackup");
}

// What an earlier version left beside a name: ".NAME" with these endings (none
// where such a name would be too long to exist).
const char* const EarlierEndings[] = {".lvsave", ".lvbackup", ".lvbackup-part"};

wxString EarlierName(const wxString& target, const char* ending)
{
    const wxString name = NameOf(target);
    if (PathBytes(name).size() + 1 + std::strlen(ending) > NAME_MAX)
        return wxString();
    return FolderOf(target) + wxS("/.") + name + wxString::FromAscii(ending);
}

// An unnamed file in the folder (O_TMPFILE), or -1 where the file system has none.
int OpenUnnamed(const wxString& folder, bool& unsupported)
{
    unsupported = !g_unnamedFiles;
    if (unsupported)
        return -1;
    IoStats::add(IoStats::Open);
    const int fd = ::open(PathBytes(folder).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    unsupported = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
    return -1;
}

// Gives an unnamed file a name (which must not exist).
bool LinkUnnamed(int fd, const wxString& name)
{
    if (Faults::hit(true))
        return false;
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    IoStats::add(IoStats::Link);
    return ::linkat(AT_FDCWD, proc, AT_FDCWD, PathBytes(name).c_str(), AT_SYMLINK_FOLLOW) == 0 || Failed();
}

bool Unlink(const wxString& path)
{
    struct stat st;
    IoStats::add(IoStats::Stat);
    if (::lstat(PathBytes(path).c_str(), &st) != 0 && errno == ENOENT)
        return true;   // nothing to remove
    if (Faults::hit(true))
        return false;
    IoStats::add(IoStats::Other);
    return ::unlink(PathBytes(path).c_str()) == 0 || errno == ENOENT || Failed();
}

// The extended attributes of one file (ACLs included) onto another. Namespaces the
// process may not write (security, trusted) are left to the system.
bool CopyXattrs(int from, int to)
{
    if (Faults::hit(true))
        return false;
    IoStats::add(IoStats::Other);
    ssize_t n = ::flistxattr(from, nullptr, 0);
    if (n < 0)
        return errno == ENOTSUP || Failed();
    std::vector<char> names(static_cast<size_t>(n) + 1);
    IoStats::add(IoStats::Other);
    n = ::flistxattr(from, names.data(), names.size());
    if (n < 0)
        return Failed();
    for (ssize_t i = 0; i < n;)
    {
        const char* name = names.data() + i;
        i += static_cast<ssize_t>(std::strlen(name)) + 1;
        IoStats::add(IoStats::Other);
        const ssize_t size = ::fgetxattr(from, name, nullptr, 0);
        if (size < 0)
            return Failed();
        std::vector<char> value(static_cast<size_t>(size) + 1);
        IoStats::add(IoStats::Other);
        const ssize_t got = ::fgetxattr(from, name, value.data(), value.size());
        if (got < 0)
            return Failed();
        IoStats::add(IoStats::Other);
        if (::fsetxattr(to, name, value.data(), static_cast<size_t>(got), 0) != 0)
        {
            const bool privileged = std::strncmp(name, "security.", 9) == 0 || std::strncmp(name, "trusted.", 8) == 0;
            if (!(privileged && (errno == EPERM || errno == ENOTSUP)))
                return Failed();
        }
    }
    return true;
}

// RewriteFrom for a rewrite in place: the journal entry of the file `st` is
// touched before the first write and after each block, so that a change made
// after the rewrite stopped is later than the entry.
bool RewriteTouching(File& from, int64_t length, File& to, const struct stat& st)
{
    const int64_t block = 1 << 20;
    SaveJournal::Touch(st);
    for (int64_t pos = 0; pos < length; pos += block)
    {
        if (!CopyRange(from, pos, std::min(length, pos + block), to, pos))
            return false;
        SaveJournal::Touch(st);
    }
    if (!to.truncate(length))
        return false;
    SaveJournal::Touch(st);
    return to.sync();
}
} // namespace

bool RewriteFile::RemoveLeftovers(const wxString& path, bool* putBack)
{
    if (putBack)
        *putBack = false;
    const wxString target = ResolveLink(path);
    struct stat st;
    IoStats::add(IoStats::Stat);
    if (::stat(PathBytes(target).c_str(), &st) != 0)
        return true;   // no file: nothing was left for it
    // A rewrite in place through any name of the file that was interrupted (its
    // entry was committed) is put back first: no save is made on top of it.
    const SaveJournal::Outcome journalled = SaveJournal::PutBack(st.st_dev, st.st_ino);
    if (journalled == SaveJournal::Outcome::Failed)
        return false;
    // A save of the file is running (another process holds its lock): what
    // lies beside the name may be its backup.
    if (journalled == SaveJournal::Outcome::Busy)
        return Failed(EWOULDBLOCK);
    if (putBack && journalled == SaveJournal::Outcome::PutBack)
        *putBack = true;
    // Whatever else lies beside the name is stale: a backup no committed entry
    // names is never put back, a new file that never took the name is dropped.
    const wxString folder = FolderOf(target);
    if (!Unlink(BackupName(folder, st.st_ino)) || !Unlink(NewName(folder, st.st_ino)))
        return false;
    for (const char* ending : EarlierEndings)
    {
        const wxString earlier = EarlierName(target, ending);
        if (!earlier.empty() && !Unlink(earlier))
            return false;
    }
    return true;
}

wxString RewriteFile::BackupPath(const wxString& target)
{
    const wxString resolved = ResolveLink(target);
    struct stat st;
    if (::stat(PathBytes(resolved).c_str(), &st) != 0)
        return wxString();
    return BackupName(FolderOf(resolved), st.st_ino);
}

bool RewriteFile::RewritesInPlace(const struct stat& st)
{
    // The process's owner and group do not change while it runs.
    static const uid_t uid = ::geteuid();
    static const gid_t gid = ::getegid();
    // A new file gets the old owner and group only where the process may give
    // them (replace() then falls back to a rewrite in place); a group other than
    // the process's own is counted in, whether or not it may give it.
    return st.st_nlink > 1 || (uid != 0 && (st.st_uid != uid || st.st_gid != gid));
}

wxString RewriteFile::ResolveLink(const wxString& path)
{
    const std::string p = PathBytes(path);
    struct stat st;
    IoStats::add(IoStats::Stat);
    if (p.empty() || ::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char* real = ::realpath(p.c_str(), nullptr);
    if (!real)
        return path;
    const wxString out(real, *wxConvFileName);
    std::free(real);
    return out;
}

RewriteFile::RewriteFile(const wxString& target) : m_target(ResolveLink(target)) {}

RewriteFile::~RewriteFile()
{
    if (!m_namedNew.empty())
        ::unlink(PathBytes(m_namedNew).c_str());
}

bool RewriteFile::open()
{
    m_stage = Building;
    m_failureReason.clear();
    // The file's lock, unless this thread's caller holds it already: another
    // save of the file waits for this one, or this one for it.
    struct stat locked;
    IoStats::add(IoStats::Stat);
    const bool exists = ::stat(PathBytes(m_target).c_str(), &locked) == 0;
    if ((exists && !SaveLock::HeldByThisThread(locked.st_dev, locked.st_ino) && !m_lock.take(m_target)) ||
        !RemoveLeftovers(m_target))
    {
        if (LastError() == EWOULDBLOCK)
            m_failureReason = SaveLock::BusyReason();
        return false;
    }
    if (Faults::hit(true))
        return false;
    bool unsupported = false;
    const int fd = OpenUnnamed(FolderOf(m_target), unsupported);
    if (fd >= 0)
    {
        m_file.adopt(fd, m_target);
        return true;
    }
    if (!unsupported)
        return Failed();
    // No unnamed files here: a hidden name that the next save removes if we die.
    struct stat st;
    IoStats::add(IoStats::Stat);
    if (::stat(PathBytes(m_target).c_str(), &st) != 0)
        return Failed();
    const wxString name = NewName(FolderOf(m_target), st.st_ino);
    IoStats::add(IoStats::Open);
    const int named = ::open(PathBytes(name).c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    if (named < 0)
        return Failed();
    m_namedNew = name;
    m_file.adopt(named, m_target);
    return true;
}

bool RewriteFile::commit()
{
    m_stage = Syncing;
    struct stat st;
    IoStats::add(IoStats::Stat);
    if (Faults::hit() || ::stat(PathBytes(m_target).c_str(), &st) != 0)
        return Failed(errno);
    // The new file is synced once, after its owner and mode were set; a rewrite
    // in place only reads it.
    return st.st_nlink > 1 ? rewriteInPlace() : replace(st);
}

bool RewriteFile::replace(const struct stat& st)
{
    // What the old file had: owner and group, extended attributes, then the
    // permission bits (a change of owner clears set-id bits). Where the process
    // may not give the new file the old owner or attributes (a file of another
    // user in a shared folder), the file itself is rewritten instead.
    IoStats::add(IoStats::Other);
    if (::fchown(m_file.fd(), st.st_uid, st.st_gid) != 0)
        return rewriteInPlace();
    File old;
    if (!old.open(m_target, File::Read))
        return false;
    if (!CopyXattrs(old.fd(), m_file.fd()))
    {
        if (LastError() == EPERM || LastError() == EACCES)
            return rewriteInPlace();
        return false;
    }
    IoStats::add(IoStats::Other);
    if (Faults::hit(true) || ::fchmod(m_file.fd(), st.st_mode & 07777) != 0)
        return Failed(errno);
    if (!m_file.sync())
        return false;
    m_stage = Replacing;
    const wxString name = m_namedNew.empty() ? NewName(FolderOf(m_target), st.st_ino) : m_namedNew;
    if (m_namedNew.empty())
    {
        if (!Unlink(name) || !LinkUnnamed(m_file.fd(), name))
            return false;
        m_namedNew = name;
    }
    IoStats::add(IoStats::Rename);
    if (Faults::hit(true) || ::rename(PathBytes(name).c_str(), PathBytes(m_target).c_str()) != 0)
        return Failed(errno);
    m_namedNew.clear();
    if (!SyncFolder(FolderOf(m_target)))
        SaveNotes::Note(SaveNote{SaveNote::FolderNotSynced, {}, wxString(), LastError()},
                        wxString::Format(wxS("The folder of \"%s\" could not be synchronised after the file was "
                                             "written."),
                                         m_target));
    return true;
}

bool RewriteFile::rewriteInPlace()
{
    // Every name of the file must see the new content, so the file itself is
    // rewritten, from a complete backup beside it. The journal names the backup
    // before it has a name, and is committed once the backup is complete, named
    // and synced: only a committed entry ever puts the file back.
    File target;
    if (!target.open(m_target, File::ReadWrite))
        return false;
    struct stat targetSt;
    IoStats::add(IoStats::Stat);
    if (::fstat(target.fd(), &targetSt) != 0)
        return Failed(errno);
    // The lock taken by open() or the caller; a file that took the name since
    // is not written under another save.
    SaveLock lock;
    if (!SaveLock::HeldByThisThread(targetSt.st_dev, targetSt.st_ino) &&
        !lock.take(target, std::chrono::milliseconds(0)))
    {
        if (LastError() == EWOULDBLOCK)
            m_failureReason = SaveLock::BusyReason();
        return false;
    }
    const int64_t oldLength = targetSt.st_size;
    const int64_t newLength = m_file.length();
    if (newLength < 0)
        return false;
    const wxString folder = FolderOf(m_target);
    const wxString backupName = BackupName(folder, targetSt.st_ino);
    bool unsupported = false;
    int fd = OpenUnnamed(folder, unsupported);
    bool named = false;   // the backup has its name
    if (fd < 0 && unsupported)
    {
        // Named from the start: before the journal names it, it is stale, and the
        // next save through a name in this folder removes it.
        if (Faults::hit(true))
            return false;
        IoStats::add(IoStats::Open);
        fd = ::open(PathBytes(backupName).c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
        named = fd >= 0;
    }
    if (fd < 0)
        return Failed();
    File backup;
    backup.adopt(fd, backupName);
    struct stat backupSt;
    IoStats::add(IoStats::Stat);
    bool ok = ::fstat(backup.fd(), &backupSt) == 0 || Failed(errno);
    bool journalFailed = false;
    if (ok && !SaveJournal::Prepare(m_target, targetSt, NameOf(backupName), backupSt.st_ino, oldLength, newLength,
                                    SaveJournal::Generation(target.fd())))
        ok = false, journalFailed = true;
    ok = ok && CopyRange(target, 0, oldLength, backup, 0) && backup.sync();
    if (ok && !named)
        named = ok = LinkUnnamed(backup.fd(), backupName);
    ok = ok && SyncFolder(folder);
    if (ok && !SaveJournal::Commit(targetSt))
        ok = false, journalFailed = true;
    if (!ok)
    {
        const int err = LastError();
        if (journalFailed)
            m_failureReason = wxString::Format(wxS("the journal of in-place saves in %s could not be written (%s)"),
                                               SaveJournal::Folder(), ErrorText(err));
        if (named)
            ::unlink(PathBytes(backupName).c_str());
        SaveJournal::Forget(targetSt);
        return Failed(err);
    }

    m_stage = Replacing;
    if (RewriteTouching(m_file, newLength, target, targetSt))
    {
        // The backup goes first: an entry left over without it is removed by the
        // next load. A backup that cannot be removed (tried twice) is stale once
        // its entry is gone, never put back, and the next save removes it.
        const bool removed = Unlink(backupName) || ::unlink(PathBytes(backupName).c_str()) == 0;
        if (SaveJournal::Forget(targetSt) || removed || SaveJournal::Forget(targetSt))
        {
            if (removed && !SyncFolder(folder))
                SaveNotes::Note(SaveNote{SaveNote::FolderNotSynced, {}, wxString(), LastError()},
                                wxString::Format(wxS("The folder of \"%s\" could not be synchronised after the file "
                                                     "was written."),
                                                 m_target));
            return true;
        }
        // Both are left: the next load would put the backup back, so it is put
        // back now and the save fails.
    }
    const int err = LastError();
    if (RewriteFrom(backup, oldLength, target))
    {
        ::unlink(PathBytes(backupName).c_str());
        SaveJournal::Forget(targetSt);
    }
    else
        SaveNotes::Note(SaveNote{SaveNote::NotRestored, {}, backupName},
                        wxString::Format(wxS("\"%s\" could not be written nor restored; its old content is in "
                                             "\"%s\"."),
                                         m_target, backupName),
                        true);
    return Failed(err);
}

bool CanRenameNoReplace(const wxString& from, const wxString& to)
{
    const std::string a = PathBytes(from), b = PathBytes(to);
    if (a.empty() || b.empty())
        return false;
    struct stat sb;
    if (Lstat(b, &sb) != 0)
        return errno == ENOENT; // a name too long for the disk fails here too
    // Taken, unless by this file under another letter case.
    struct stat sa;
    return from.CmpNoCase(to) == 0 && Lstat(a, &sa) == 0 && SameFile(sa, sb);
}

} // namespace fio
