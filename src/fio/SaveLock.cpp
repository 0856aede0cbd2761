#include "fio/SaveLock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "fio/FileFaults.h"
#include "fio/JournalEntry.h"
#include "fio/OwnFolder.h"
#include "fio/SaveNotes.h"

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

// A lock call on a file of the user's disk, or the error the fault layer makes
// the disk answer (a disk that refuses locks).
int DiskLockCall(int fd, int command, struct flock* fl)
{
    IoStats::add(IoStats::Other);
    if (const int refused = Faults::quirks().lockErrno)
    {
        errno = refused;
        return -1;
    }
    return ::fcntl(fd, command, fl);
}

// This program's lock on the open file description; false (errno) when it cannot be set.
bool SetLock(int fd, short type)
{
    struct flock fl;
    Range(fl, type);
    return DiskLockCall(fd, F_OFD_SETLK, &fl) == 0;
}

// Whether a lock call's error says the file system has no such locks.
bool NoLocksHere(int err)
{
    return err == ENOLCK || err == EINVAL || err == EOPNOTSUPP || err == ENOSYS;
}

std::mutex g_placesMutex;
std::vector<std::string> g_placesForTests;

// A place of the user's lock file: its folder and name there, and whether the
// folder is made when missing (the user's runtime folder is the system's to make).
struct LockPlace
{
    std::string folder;
    std::string name;
    bool makeFolder;
};

// Where the user's lock file is, in the order tried: chosen from the user id
// alone, so that every window of the user finds the same one whatever its
// environment (a login without XDG_RUNTIME_DIR, su, sudo -u, cron, ssh).
std::vector<LockPlace> LockPlaces()
{
    {
        const std::lock_guard<std::mutex> guard(g_placesMutex);
        if (!g_placesForTests.empty())
        {
            std::vector<LockPlace> places;
            for (const std::string& file : g_placesForTests)
            {
                const size_t slash = file.rfind('/');
                places.push_back(LockPlace{file.substr(0, slash), file.substr(slash + 1), true});
            }
            return places;
        }
    }
    static const std::string uid = std::to_string(static_cast<unsigned long>(::geteuid()));
    return {
        LockPlace{"/run/user/" + uid, "lumivox-saves.lock", false},
        LockPlace{"/tmp/lumivox-" + uid, "saves.lock", true},
        LockPlace{"/var/tmp/lumivox-" + uid, "saves.lock", true},
    };
}

// The byte of the user's lock file that stands for the file of inode `ino`. The
// device plays no part: a FUSE view of a folder reports the inode numbers of the
// disk under it on a device of its own. Two files of one number (on two disks, or
// a rare collision of the mix) only wait for each other.
off_t UserLockByte(uint64_t ino)
{
    uint64_t x = ino + 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return static_cast<off_t>((x ^ (x >> 31)) >> 2);
}

void UserRange(struct flock& fl, short type, uint64_t ino)
{
    fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = UserLockByte(ino);
    fl.l_len = 1;
}

void Close(int fd)
{
    IoStats::add(IoStats::Other);
    ::close(fd);
}

// The user's lock file at `place`, opened (made when `make`) in a folder of the
// user's own: -1 (errno) where there is none to be had. `named` gets its status.
int OpenUserLock(const LockPlace& place, bool make, struct stat& named)
{
    const int dir = OpenOwnFolder(place.folder, make && place.makeFolder ? MakeFolder::Yes : MakeFolder::No);
    if (dir < 0)
        return -1;
    IoStats::add(IoStats::Open);
    const int fd = ::openat(dir, place.name.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (make ? O_CREAT : 0),
                            0600);
    const int err = errno;
    Close(dir);
    if (fd < 0)
    {
        errno = err;
        return -1;
    }
    IoStats::add(IoStats::Stat);
    if (::fstat(fd, &named) == 0 && IsOwnFile(named))
        return fd;
    Close(fd);
    errno = EPERM;
    return -1;
}

// Whether the lock file's name `path` still names the file `dev`/`ino`: one
// removed or replaced since it was opened no longer meets the other windows.
bool StillNamed(const std::string& path, uint64_t dev, uint64_t ino)
{
    struct stat now;
    IoStats::add(IoStats::Stat);
    return ::lstat(path.c_str(), &now) == 0 && uint64_t(now.st_dev) == dev && uint64_t(now.st_ino) == ino;
}

// A cleaner of old files (systemd-tmpfiles in /tmp, /var/tmp) leaves alone a lock
// file that was touched in the last days: it is touched once an hour at most.
void KeepFresh(int fd)
{
    static std::atomic<int64_t> s_touched{0};
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    int64_t last = s_touched.load();
    if (last != 0 && now - last < 3600)
        return;
    if (s_touched.compare_exchange_strong(last, now))
    {
        IoStats::add(IoStats::Other);
        (void)::futimens(fd, nullptr);
    }
}

enum class UserLock
{
    Taken,     // the lock file `fd` holds it
    Busy,      // another save of this user holds it
    None       // no user lock to be had: the save goes on with the disk's alone
};

// The user's lock of inode `ino`, in the first place whose lock file can be had.
// After the byte is locked the name is checked to name the file locked still (one
// put in its place meanwhile is the one other windows meet), else it is taken again.
UserLock TakeUserLock(uint64_t ino, int& fd, std::string& path, struct stat& held)
{
    fd = -1;
    for (const LockPlace& place : LockPlaces())
    {
        const std::string named = place.folder + "/" + place.name;
        constexpr int kTries = 10;
        for (int tries = 0; tries < kTries; ++tries)
        {
            const int lock = OpenUserLock(place, true, held);
            if (lock < 0)
                break;
            struct flock fl;
            UserRange(fl, F_WRLCK, ino);
            IoStats::add(IoStats::Other);
            if (::fcntl(lock, F_OFD_SETLK, &fl) != 0)
            {
                const int err = errno;
                Close(lock);
                if (err == EAGAIN || err == EACCES || err == EINTR)
                    return UserLock::Busy;
                break;   // a disk without such locks: the next place
            }
            if (StillNamed(named, held.st_dev, held.st_ino))
            {
                KeepFresh(lock);
                fd = lock;
                path = named;
                return UserLock::Taken;
            }
            Close(lock);
        }
    }
    return UserLock::None;
}

// Whether another save of this user holds the user's lock of inode `ino`, in any
// place that has a lock file (a save whose first place had none took a later one).
bool UserLockHeld(uint64_t ino)
{
    for (const LockPlace& place : LockPlaces())
    {
        struct stat named;
        const int fd = OpenUserLock(place, false, named);
        if (fd < 0)
            continue;
        struct flock fl;
        UserRange(fl, F_WRLCK, ino);
        IoStats::add(IoStats::Other);
        const bool held = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
        Close(fd);
        if (held)
            return true;
    }
    return false;
}

// How far the saves of other windows are kept out on a disk without locks.
enum class KeptOut
{
    Everywhere,   // the sign beside the file: every window, sandbox and machine that sees it
    ThisComputer, // the user's lock alone: windows on this computer that share its place
    Nowhere
};

// Says once per folder (and again where that changes) that its disk does not
// lock files, at the first save into it whatever becomes of it, and how far other
// windows are kept out there.
void NoteNoLocks(const wxString& path, KeptOut kept)
{
    static std::mutex mutex;
    static std::set<std::pair<wxString, int>> told;
    const wxString folder = FolderOf(path);
    {
        const std::lock_guard<std::mutex> guard(mutex);
        if (!told.emplace(folder, int(kept)).second)
            return;
    }
    const wxString text =
        kept == KeptOut::Everywhere
            ? wxS("The disk of \"%s\" does not lock files: saves of this program wait for each other there through a "
                  "sign beside the file saved, in every window, sandbox and computer that sees it, but other "
                  "programs are not kept out.")
        : kept == KeptOut::ThisComputer
            ? wxS("The disk of \"%s\" does not lock files, and this program cannot leave a sign of its saves beside "
                  "them: saves of this program in other windows on this computer wait for each other there unless "
                  "they run in a sandbox of their own, but other computers and other programs are not kept out.")
            : wxS("The disk of \"%s\" does not lock files, and this program can neither leave a sign of its saves "
                  "beside them nor found a folder of the user's own for its lock file: other windows of this "
                  "program, other programs and other computers are not kept out.");
    SaveNotes::Note(SaveNote{SaveNote::NoLocks, {}, folder,
                             kept == KeptOut::Everywhere      ? 0
                             : kept == KeptOut::ThisComputer ? EACCES
                                                             : EPERM},
                    wxString::Format(text, folder));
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
    if (DiskLockCall(fd, F_OFD_GETLK, &fl) != 0 || fl.l_type == F_UNLCK)
        return Holder::Nobody;
    return fl.l_type == F_WRLCK && fl.l_start == 0 && fl.l_len == kMarkByte + 1 ? Holder::ThisProgram
                                                                                : Holder::AnotherProgram;
}

// The innermost SaveWaits of this thread.
thread_local SaveWaits* t_waits = nullptr;

// The files whose sign this thread made (device, inode).
thread_local std::vector<std::pair<uint64_t, uint64_t>> t_signs;
// The signs whose writer was gone that this thread's signs took the place of
// (folder, inode): their saves may have left a rewrite to put back.
thread_local std::vector<std::pair<std::string, uint64_t>> t_leftSigns;

// The file a name leads to, a symbolic link followed.
std::string Resolved(const std::string& path)
{
    struct stat st;
    IoStats::add(IoStats::Stat);
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    const std::string out(real);
    std::free(real);
    return out;
}

std::string SignPath(const std::string& folder, uint64_t ino)
{
    return (folder == "/" ? std::string() : folder) + "/.lumivox-" + std::to_string(ino) + ".lvsaving";
}

std::string SignText(const SideMark& m)
{
    return "lumivox saving 1\n" + std::to_string(m.pid) + " " + std::to_string(m.start) + " " + m.boot + " " +
           (m.machine.empty() ? std::string("-") : m.machine) + " " + std::to_string(m.pidNamespace) + "\n";
}

bool ParseSign(const std::string& text, SideMark& m)
{
    unsigned long pid = 0;
    unsigned long long start = 0, ns = 0;
    char boot[9] = {}, machine[33] = {};
    int end = 0;
    if (std::sscanf(text.c_str(), "lumivox saving 1\n%lu %llu %8[0-9a-f] %32[-0-9a-f] %llu\n%n", &pid, &start, boot,
                    machine, &ns, &end) != 5 ||
        size_t(end) != text.size() || std::strlen(boot) != 8)
        return false;
    m.pid = pid;
    m.start = start;
    m.boot = boot;
    m.machine = std::string(machine) == "-" ? std::string() : std::string(machine);
    m.pidNamespace = ns;
    return true;
}

enum class Judged
{
    Missing,
    Live,
    Gone,
    Foreign   // not the user's, or not a sign: left alone
};

// The sign found at `path`; `found` gets its status.
Judged JudgeSign(const std::string& path, struct stat& found)
{
    IoStats::add(IoStats::Open);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Judged::Missing : Judged::Foreign;
    char buf[256];
    ssize_t n = -1;
    IoStats::add(IoStats::Stat);
    const bool known = ::fstat(fd, &found) == 0;
    if (known && S_ISREG(found.st_mode) && found.st_uid == ::geteuid())
    {
        IoStats::add(IoStats::Read);
        n = ::pread(fd, buf, sizeof buf, 0);
    }
    Close(fd);
    if (!known || !S_ISREG(found.st_mode) || found.st_uid != ::geteuid())
        return Judged::Foreign;
    SideMark mark;
    if (n < 0 || !ParseSign(std::string(buf, size_t(n)), mark))
    {
        // A sign being written, or not one of ours: gone once it is old.
        const bool old = std::time(nullptr) - found.st_mtim.tv_sec > kSideFileBound;
        return n == 0 && !old ? Judged::Live : old ? Judged::Gone : Judged::Foreign;
    }
    return RecordWriterGone(path, mark) ? Judged::Gone : Judged::Live;
}

// Puts aside the sign at `path` judged gone (`judged`), under a name of this
// process's own, and removes it there; a sign that took its place meanwhile is
// put back. False when it could not be moved.
bool PutAside(const std::string& path, uint64_t ino, const struct stat& judged)
{
    const std::string aside = journal::FolderBytesOf(path) + "/" + SideNameOf(ino, ".lvsaving");
    IoStats::add(IoStats::Rename);
    if (::rename(path.c_str(), aside.c_str()) != 0)
        return errno == ENOENT;
    struct stat moved;
    IoStats::add(IoStats::Stat);
    if (::lstat(aside.c_str(), &moved) == 0 && (moved.st_dev != judged.st_dev || moved.st_ino != judged.st_ino))
    {
        IoStats::add(IoStats::Link);
        (void)::link(aside.c_str(), path.c_str());
    }
    IoStats::add(IoStats::Other);
    ::unlink(aside.c_str());
    return true;
}
} // namespace

SaveSign::Result SaveSign::make(const wxString& path, uint64_t dev, uint64_t ino)
{
    drop();
    const std::string resolved = Resolved(PathBytes(path));
    if (resolved.empty())
        return None;
    const std::string sign = SignPath(journal::FolderBytesOf(resolved), ino);
    m_hold.hold(wxString(sign.c_str(), *wxConvFileName));
    constexpr int kTries = 10;
    for (int tries = 0; tries < kTries; ++tries)
    {
        IoStats::add(IoStats::Open);
        const int fd = ::open(sign.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
        {
            const std::string text = SignText(SideMark::Own());
            struct stat st;
            IoStats::add(IoStats::Write);
            const bool written = ::pwrite(fd, text.data(), text.size(), 0) == ssize_t(text.size());
            IoStats::add(IoStats::Stat);
            if (!written || ::fstat(fd, &st) != 0)
            {
                ::unlink(sign.c_str());
                Close(fd);
                break;
            }
            // Seen by this machine's loads whatever their process numbers, where the disk has locks.
            SetLock(fd, F_WRLCK);
            m_path = sign;
            m_fd = fd;
            m_dev = st.st_dev;
            m_ino = st.st_ino;
            m_fileDev = dev;
            m_fileIno = ino;
            t_signs.emplace_back(dev, ino);
            return Made;
        }
        if (errno != EEXIST)
            break;
        struct stat found;
        switch (JudgeSign(sign, found))
        {
        case Judged::Missing:
            continue;
        case Judged::Live:
            m_hold.drop();
            return Busy;
        case Judged::Foreign:
            m_hold.drop();
            return None;
        case Judged::Gone:
            if (!PutAside(sign, ino, found))
                tries = kTries;
            else
                t_leftSigns.emplace_back(journal::FolderBytesOf(sign), ino);
            continue;
        }
    }
    m_hold.drop();
    return None;
}

bool SaveSign::stillThere() const
{
    return m_fd >= 0 && StillNamed(m_path, m_dev, m_ino);
}

void SaveSign::drop()
{
    if (m_fd >= 0)
    {
        if (StillNamed(m_path, m_dev, m_ino))
        {
            IoStats::add(IoStats::Other);
            ::unlink(m_path.c_str());
        }
        Close(m_fd);
        const auto it = std::find(t_signs.begin(), t_signs.end(), std::make_pair(m_fileDev, m_fileIno));
        if (it != t_signs.end())
            t_signs.erase(it);
    }
    m_fd = -1;
    m_path.clear();
    m_hold.drop();
}

bool SaveSign::HeldByThisThread(uint64_t dev, uint64_t ino)
{
    return std::find(t_signs.begin(), t_signs.end(), std::make_pair(dev, ino)) != t_signs.end();
}

bool SaveSign::TookLeft(uint64_t ino, std::string& folder)
{
    for (auto it = t_leftSigns.begin(); it != t_leftSigns.end(); ++it)
        if (it->second == ino)
        {
            folder = it->first;
            t_leftSigns.erase(it);
            return true;
        }
    return false;
}

SaveSign::Found SaveSign::Beside(const wxString& path, uint64_t ino, std::string* folder, bool isLink)
{
    const std::string resolved = isLink ? Resolved(PathBytes(path)) : PathBytes(path);
    if (resolved.empty())
        return Found::None;
    const std::string dir = journal::FolderBytesOf(resolved);
    if (folder)
        *folder = dir;
    const std::string sign = SignPath(dir, ino);
    struct stat st;
    IoStats::add(IoStats::Stat);
    if (::lstat(sign.c_str(), &st) != 0)
        return Found::None;
    switch (JudgeSign(sign, st))
    {
    case Judged::Live:
        return Found::Live;
    case Judged::Gone:
        return Found::Left;
    default:
        return Found::None;
    }
}

void SaveSign::RemoveLeft(const std::string& folder, uint64_t ino)
{
    const std::string sign = SignPath(folder, ino);
    struct stat found;
    if (JudgeSign(sign, found) == Judged::Gone)
        PutAside(sign, ino, found);
}

void SetUserLockFiles(const std::vector<std::string>& files)
{
    const std::lock_guard<std::mutex> guard(g_placesMutex);
    g_placesForTests = files;
}

bool SetProgramLock(int fd, short type)
{
    return SetLock(fd, type);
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
    return lockFd(file.fd(), wait, &file, file.path(), st);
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
    if (lockFd(fd, true, nullptr, path, nullptr))
        return true;
    const int err = LastError();
    ::close(fd);
    m_ownsFd = false;
    return Failed(err);
}

bool SaveLock::lockFd(int fd, bool wait, File* file, const wxString& path, struct stat* out)
{
    struct stat st;
    bool known = false;
    const auto status = [&] {
        IoStats::add(IoStats::Stat);
        known = ::fstat(fd, &st) == 0;
        return known || Failed(errno);
    };
    bool locked = false;
    bool noLocks = false;
    bool mine = false;
    int userFd = -1;
    std::string userPath;
    struct stat userHeld {};
    SaveWaits::Wait pauses;
    for (int tries = 0;; ++tries)
    {
        // The disk's lock, which other programs and other machines see too.
        mine = false;
        locked = SetLock(fd, F_WRLCK);
        if (!locked)
        {
            const int err = errno;
            // A file system without such locks: the user's lock alone keeps saves apart.
            noLocks = NoLocksHere(err);
            if (!noLocks)
            {
                if (err != EAGAIN && err != EACCES && err != EINTR)
                    return Failed(err);
                // This thread holds it already (through another descriptor): so does this object.
                if (!known && !status())
                    return false;
                mine = HeldByThisThread(st.st_dev, st.st_ino);
                if (!mine)
                {
                    const Holder holder = HolderOf(fd);
                    if (holder == Holder::AnotherProgram)
                        return Failed(EBUSY);
                    // A holder that let go between the two calls: tried again at once, a few times.
                    if (holder == Holder::Nobody && tries < 10)
                        continue;
                    if (!wait || !pauses.pause())
                        return Failed(EWOULDBLOCK);
                    continue;
                }
            }
        }
        // The user's own lock of the inode, on a local disk: every window of the
        // user meets it, whatever the disk's locks and through any view of the file.
        if (!mine && !known && !status())
        {
            const int err = LastError();
            if (locked)
                SetLock(fd, F_UNLCK);
            return Failed(err);
        }
        if (mine || HeldByThisThread(st.st_dev, st.st_ino))
            break;
        UserLock user = TakeUserLock(st.st_ino, userFd, userPath, userHeld);
        // The sign beside the file, where the disk's lock may not reach every window;
        // none while another window of this user holds the file (a sign made for a
        // moment would turn that window's save away).
        SaveSign::Result sign = SaveSign::None;
        if ((noLocks || !OnOneMachineDisk(fd)) && user != UserLock::Busy)
        {
            sign = m_sign.make(path, st.st_dev, st.st_ino);
            if (sign == SaveSign::Busy)
            {
                if (userFd >= 0)
                    Close(userFd);
                userFd = -1;
                user = UserLock::Busy;
            }
        }
        if (noLocks && wait)
            NoteNoLocks(path, sign != SaveSign::None     ? KeptOut::Everywhere
                              : user != UserLock::None ? KeptOut::ThisComputer
                                                       : KeptOut::Nowhere);
        if (user != UserLock::Busy)
            break;
        if (locked)
            SetLock(fd, F_UNLCK);
        locked = false;
        if (!wait || !pauses.pause())
            return Failed(EWOULDBLOCK);
    }
    // The status under the locks, which the caller and the file share. A FUSE
    // disk keeps the attributes of each name apart and may answer with those it
    // had before another name's save changed the file: they are asked for anew.
    if (!mine)
    {
        struct statx fresh;
        IoStats::add(IoStats::Stat);
        ::statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_BASIC_STATS, &fresh);
        if (!(file ? file->status(st) : status()))
        {
            const int err = LastError();
            if (locked)
                SetLock(fd, F_UNLCK);
            if (userFd >= 0)
                ::close(userFd);
            m_sign.drop();
            return Failed(err);
        }
    }
    if (out)
        *out = st;
    m_fd = fd;
    m_userFd = userFd;
    m_userPath = userPath;
    m_userDev = userHeld.st_dev;
    m_userIno = userHeld.st_ino;
    m_held = true;
    m_locked = locked;
    m_dev = st.st_dev;
    m_ino = st.st_ino;
    t_heldLocks.emplace_back(m_dev, m_ino);
    return true;
}

bool SaveLock::keep(File& file, struct stat* st)
{
    if (!m_held)
        return Failed(EBADF);
    return ((m_userFd < 0 || StillNamed(m_userPath, m_userDev, m_userIno)) &&
            (!m_sign.made() || m_sign.stillThere())) ||
           takeFile(file, true, st);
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
    m_sign.drop();
    // The user's lock goes with its descriptor.
    if (m_userFd >= 0)
    {
        IoStats::add(IoStats::Other);
        ::close(m_userFd);
    }
    if (m_ownsFd)
    {
        IoStats::add(IoStats::Other);
        ::close(m_fd);
    }
    m_fd = -1;
    m_userFd = -1;
    m_userPath.clear();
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
    return !HeldByThisThread(dev, ino) && (HolderOf(fd) == Holder::ThisProgram || UserLockHeld(ino));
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
