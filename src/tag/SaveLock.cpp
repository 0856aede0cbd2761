#include "tag/SaveLock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tag/Backoff.h"
#include "tag/FileFaults.h"

namespace fio
{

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

} // namespace fio
