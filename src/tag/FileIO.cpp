#include "tag/FileIO.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <wx/filename.h>
#include <wx/strconv.h>

namespace fio
{

namespace
{
long g_failAt = 0;
long g_calls = 0;
long long g_readCalls = 0;
long long g_readBytes = 0;
} // namespace

void ReadStats::reset()
{
    g_readCalls = 0;
    g_readBytes = 0;
}

long long ReadStats::calls() { return g_readCalls; }
long long ReadStats::bytes() { return g_readBytes; }

void ReadStats::add(long long bytesRead)
{
    ++g_readCalls;
    if (bytesRead > 0)
        g_readBytes += bytesRead;
}

void Faults::failAt(long n)
{
    g_failAt = n;
    g_calls = 0;
}

void Faults::reset()
{
    g_failAt = 0;
    g_calls = 0;
}

long Faults::calls() { return g_calls; }

bool Faults::hit()
{
    ++g_calls;
    if (g_failAt > 0 && g_calls == g_failAt)
    {
        errno = EIO;
        return true;
    }
    return false;
}

std::string PathBytes(const wxString& path)
{
    // An ASCII path is its own bytes; others go through the file-name conversion.
    // A NUL would cut the path short, so such a path has no bytes at all.
    std::string out;
    out.reserve(path.length());
    for (wxString::const_iterator it = path.begin(); it != path.end(); ++it)
    {
        const wxUint32 c = (*it).GetValue();
        if (c == 0)
            return std::string();
        if (c >= 0x80)
        {
            const wxCharBuffer b = path.fn_str();
            return b.data() ? std::string(b.data()) : std::string();
        }
        out.push_back(static_cast<char>(c));
    }
    return out;
}

File::~File()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

File::File(File&& other) noexcept : m_fd(other.m_fd), m_path(other.m_path), m_knownLength(other.m_knownLength)
{
    other.m_fd = -1;
}

File& File::operator=(File&& other) noexcept
{
    if (this != &other)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_path = other.m_path;
        m_knownLength = other.m_knownLength;
        other.m_fd = -1;
    }
    return *this;
}

bool File::open(const wxString& path, Mode mode)
{
    m_knownLength = -1;
    if (m_fd >= 0)
        close();
    if (Faults::hit())
        return false;
    const std::string p = PathBytes(path);
    if (p.empty())
        return false;
    const int fd = ::open(p.c_str(), (mode == Read ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0)
        return false;
    m_fd = fd;
    m_path = path;
    return true;
}

void File::adopt(int fd, const wxString& path)
{
    m_knownLength = -1;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    m_path = path;
}

bool File::openRegular(const wxString& path, int64_t* length)
{
    if (m_fd >= 0)
        close();
    if (Faults::hit())
        return false;
    const std::string p = PathBytes(path);
    if (p.empty())
        return false;
    // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below.
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    adopt(fd, path);
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        close();
        return false;
    }
    m_knownLength = st.st_size;
    if (length)
        *length = st.st_size;
    return true;
}

bool File::readExact(void* buf, size_t n)
{
    char* p = static_cast<char*>(buf);
    while (n > 0)
    {
        const long long got = readSome(p, n);
        if (got <= 0)
            return false;
        p += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

long long File::readSome(void* buf, size_t n)
{
    if (m_fd < 0 || Faults::hit())
        return -1;
    for (;;)
    {
        const ssize_t r = ::read(m_fd, buf, n);
        ReadStats::add(r);
        if (r < 0 && errno == EINTR)
            continue;
        return r;
    }
}

bool File::readAt(int64_t offset, void* buf, size_t n)
{
    if (m_fd < 0 || offset < 0 || Faults::hit())
        return false;
    char* p = static_cast<char*>(buf);
    while (n > 0)
    {
        const ssize_t r = ::pread(m_fd, p, n, offset);
        ReadStats::add(r);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        n -= static_cast<size_t>(r);
        offset += r;
    }
    return true;
}

bool File::writeAll(const void* buf, size_t n)
{
    m_knownLength = -1;
    if (m_fd < 0 || Faults::hit())
        return false;
    const char* p = static_cast<const char*>(buf);
    while (n > 0)
    {
        const ssize_t r = ::write(m_fd, p, n);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

bool File::writeAt(int64_t offset, const void* buf, size_t n)
{
    m_knownLength = -1;
    if (m_fd < 0 || offset < 0 || Faults::hit())
        return false;
    const char* p = static_cast<const char*>(buf);
    while (n > 0)
    {
        const ssize_t r = ::pwrite(m_fd, p, n, offset);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        n -= static_cast<size_t>(r);
        offset += r;
    }
    return true;
}

bool File::seek(int64_t offset, int whence)
{
    if (m_fd < 0 || Faults::hit())
        return false;
    return ::lseek(m_fd, offset, whence) >= 0;
}

int64_t File::tell()
{
    if (m_fd < 0)
        return -1;
    return ::lseek(m_fd, 0, SEEK_CUR);
}

int64_t File::length()
{
    if (m_fd < 0 || Faults::hit())
        return -1;
    if (m_knownLength >= 0)
        return m_knownLength;
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        return -1;
    m_knownLength = st.st_size;
    return st.st_size;
}

bool File::truncate(int64_t size)
{
    m_knownLength = -1;
    if (m_fd < 0 || size < 0 || Faults::hit())
        return false;
    return ::ftruncate(m_fd, size) == 0;
}

bool File::sync()
{
    if (m_fd < 0 || Faults::hit())
        return false;
    return ::fsync(m_fd) == 0;
}

bool File::close()
{
    m_knownLength = -1;
    if (m_fd < 0)
        return true;
    const int fd = m_fd;
    m_fd = -1;
    const bool injected = Faults::hit();
    const bool ok = ::close(fd) == 0;
    return ok && !injected;
}

bool SyncFolder(const wxString& folder)
{
    if (Faults::hit())
        return false;
    const std::string p = PathBytes(folder.empty() ? wxString(wxS(".")) : folder);
    const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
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
    const wxFileName fn(m_target);
    wxString base = FolderOf(m_target) + wxS("/.") + fn.GetFullName() + wxS(".XXXXXX");
    std::string tmpl = PathBytes(base);
    if (tmpl.empty())
        return false;
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    const int fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    m_tempPath = wxString(buf.data(), *wxConvFileName);
    m_file.adopt(fd, m_tempPath);
    m_done = false;
    return true;
}

void ReplaceFile::abort()
{
    m_file.close();
    if (!m_tempPath.empty())
        ::unlink(PathBytes(m_tempPath).c_str());
    m_tempPath.clear();
    m_done = true;
}

bool ReplaceFile::commit(bool replace)
{
    if (!m_file.isOpen())
        return false;
    mode_t mode;
    struct stat st;
    if (::stat(PathBytes(m_target).c_str(), &st) == 0)
        mode = st.st_mode & 07777;
    else
    {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = !Faults::hit() && ::fchmod(m_file.fd(), mode) == 0;
    ok = ok && m_file.sync();
    ok = ok && m_file.close();
    if (ok)
    {
        if (replace)
            ok = !Faults::hit() && ::rename(PathBytes(m_tempPath).c_str(), PathBytes(m_target).c_str()) == 0;
        else
            ok = !Faults::hit() &&
                 ::renameat2(AT_FDCWD, PathBytes(m_tempPath).c_str(), AT_FDCWD, PathBytes(m_target).c_str(),
                             RENAME_NOREPLACE) == 0;
    }
    if (!ok)
    {
        abort();
        return false;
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
    if (!f.openRegular(path, &size) || static_cast<uint64_t>(size) > maxSize)
        return false;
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
        return false;   // grew while we read
    buf.resize(total);
    out.swap(buf);
    return true;
}

// The target exists: only the same file under another letter case may be renamed
// (a hard link under another name is not this file's new name).
static bool IsCaseChangeOfSameFile(const wxString& from, const wxString& to, const std::string& a,
                                   const std::string& b)
{
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino && from.CmpNoCase(to) == 0;
}

bool RenameNoReplace(const wxString& from, const wxString& to)
{
    if (Faults::hit())
        return false;
    const std::string a = PathBytes(from), b = PathBytes(to);
    if (a.empty() || b.empty())
        return false;
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EEXIST || !IsCaseChangeOfSameFile(from, to, a, b))
        return false;
    return ::rename(a.c_str(), b.c_str()) == 0;
}

bool CanRenameNoReplace(const wxString& from, const wxString& to)
{
    const std::string a = PathBytes(from), b = PathBytes(to);
    if (a.empty() || b.empty())
        return false;
    struct stat sb;
    if (::lstat(b.c_str(), &sb) != 0)
        return errno == ENOENT; // a name too long for the disk fails here too
    return IsCaseChangeOfSameFile(from, to, a, b);
}

} // namespace fio
