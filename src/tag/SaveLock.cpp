#include "tag/SaveLock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tag/FileFaults.h"

namespace fio
{

namespace
{
// The files whose lock this thread holds (device, inode), once per SaveLock.
thread_local std::vector<std::pair<uint64_t, uint64_t>> t_heldLocks;

// The last byte of this program's lock: far beyond any file's end, and below the
// largest offset every file system takes.
constexpr off_t kMarkByte = off_t(1) << 62;

void Range(struct flock& fl, short type)
{
    fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = kMarkByte + 1;
}

enum class Holder
{
    Nobody,
    ThisProgram,
    AnotherProgram
};

// Who holds a lock that keeps this program's lock of the file at `fd` out.
Holder HolderOf(int fd)
{
    struct flock fl;
    Range(fl, F_WRLCK);
    IoStats::add(IoStats::Other);
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0 || fl.l_type == F_UNLCK)
        return Holder::Nobody;
    return fl.l_type == F_WRLCK && fl.l_start == 0 && fl.l_len == kMarkByte + 1 ? Holder::ThisProgram
                                                                                : Holder::AnotherProgram;
}

// The innermost SaveWaits of this thread.
thread_local SaveWaits* t_waits = nullptr;
} // namespace

bool SetProgramLock(int fd, short type)
{
    struct flock fl;
    Range(fl, type);
    IoStats::add(IoStats::Other);
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

bool SaveLock::take(File& file, struct stat* st)
{
    return takeFile(file, true, st);
}

bool SaveLock::tryTake(File& file)
{
    return takeFile(file, false, nullptr);
}

bool SaveLock::takeFile(File& file, bool wait, struct stat* st)
{
    release();
    if (!file.isOpen())
        return Failed(EBADF);
    if (Faults::hit())
        return false;
    m_file = &file;
    return lockFd(file.fd(), wait, &file, st);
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
    m_ownsFd = true;
    if (lockFd(fd, true, nullptr, nullptr))
        return true;
    const int err = LastError();
    ::close(fd);
    m_ownsFd = false;
    return Failed(err);
}

bool SaveLock::lockFd(int fd, bool wait, File* file, struct stat* out)
{
    struct stat st;
    bool known = false;
    const auto status = [&] {
        IoStats::add(IoStats::Stat);
        known = ::fstat(fd, &st) == 0;
        return known || Failed(errno);
    };
    bool locked = false;
    SaveWaits::Wait pauses;
    for (int tries = 0;; ++tries)
    {
        if (SetProgramLock(fd, F_WRLCK))
        {
            locked = true;
            break;
        }
        const int err = errno;
        // A file system without such locks saves as before.
        if (err == ENOLCK || err == EINVAL || err == EOPNOTSUPP || err == ENOSYS)
            break;
        if (err != EAGAIN && err != EACCES && err != EINTR)
            return Failed(err);
        // This thread holds it already (through another descriptor): so does this object.
        if (!known && !status())
            return false;
        if (HeldByThisThread(st.st_dev, st.st_ino))
            break;
        const Holder holder = HolderOf(fd);
        if (holder == Holder::AnotherProgram)
            return Failed(EBUSY);
        // A holder that let go between the two calls: tried again at once, a few times.
        if (holder == Holder::Nobody && tries < 10)
            continue;
        if (!wait || !pauses.pause())
            return Failed(EWOULDBLOCK);
    }
    // The status under the lock, which the caller and the file share.
    if ((locked || !known) && !(file ? (known = file->status(st)) : status()))
    {
        const int err = LastError();
        if (locked)
            SetProgramLock(fd, F_UNLCK);
        return Failed(err);
    }
    if (out)
        *out = st;
    m_fd = fd;
    m_held = true;
    m_locked = locked;
    m_dev = st.st_dev;
    m_ino = st.st_ino;
    t_heldLocks.emplace_back(m_dev, m_ino);
    return true;
}

void SaveLock::release()
{
    if (m_held)
    {
        const auto it = std::find(t_heldLocks.begin(), t_heldLocks.end(), std::make_pair(m_dev, m_ino));
        if (it != t_heldLocks.end())
            t_heldLocks.erase(it);
        // A file closed since has let its lock go with its descriptor.
        if (m_locked && (m_ownsFd || (m_file->isOpen() && m_file->fd() == m_fd)))
            SetProgramLock(m_fd, F_UNLCK);
    }
    if (m_ownsFd)
    {
        IoStats::add(IoStats::Other);
        ::close(m_fd);
    }
    m_fd = -1;
    m_ownsFd = false;
    m_file = nullptr;
    m_held = false;
    m_locked = false;
}

bool SaveLock::HeldByThisThread(uint64_t dev, uint64_t ino)
{
    return std::find(t_heldLocks.begin(), t_heldLocks.end(), std::make_pair(dev, ino)) != t_heldLocks.end();
}

bool SaveLock::HeldByAnother(int fd, uint64_t dev, uint64_t ino)
{
    return !HeldByThisThread(dev, ino) && HolderOf(fd) == Holder::ThisProgram;
}

wxString SaveLock::BusyReason()
{
    return wxS("another program is saving it");
}

wxString SaveLock::LockedReason()
{
    return wxS("locked by another program");
}

wxString SaveLock::RefusalReason(int error)
{
    if (error == EWOULDBLOCK)
        return BusyReason();
    if (error == EBUSY)
        return LockedReason();
    return wxString();
}

SaveWaits::SaveWaits(std::function<bool()> meanwhile)
    : m_meanwhile(std::move(meanwhile)), m_left(Faults::lockWait()), m_outer(t_waits)
{
    t_waits = this;
}

SaveWaits::~SaveWaits()
{
    t_waits = m_outer;
}

SaveWaits::Wait::Wait() : m_scope(t_waits) {}

bool SaveWaits::Wait::pause()
{
    using namespace std::chrono;
    // A wait of a tenth of a second passes unseen; a longer one keeps the window alive.
    constexpr milliseconds kUnseen{100};
    if (!m_scope)
    {
        if (!m_backoff)
            m_backoff.emplace(Faults::lockWait());
        return m_backoff->pause();
    }
    if (m_scope->m_over)
        return false;
    const steady_clock::time_point before = steady_clock::now();
    if (!m_backoff)
    {
        m_backoff.emplace(ceil<milliseconds>(m_scope->m_left));
        m_started = before;
    }
    bool more = m_backoff->pause();
    if (more && m_scope->m_meanwhile && steady_clock::now() - m_started >= kUnseen)
        more = m_scope->m_meanwhile();
    m_scope->m_left -= steady_clock::now() - before;
    if (!more || m_scope->m_left <= steady_clock::duration::zero())
        m_scope->m_over = true;
    return more;
}

} // namespace fio
