#include "fio/SideNames.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <atomic>
#include <mutex>
#include <pthread.h>
#include <set>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "fio/File.h"
#include "fio/FileFaults.h"

namespace fio
{

namespace
{
// A small file of /proc, whole.
std::string ReadProc(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::string();
    char buf[1024];
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

// The start time of the process `pid` (field 22 of its stat, after the name in
// parentheses); 0 when it does not run.
unsigned long long StartOf(const std::string& statPath)
{
    const std::string text = ReadProc(statPath);
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    const char* p = text.c_str() + close + 1;
    // Fields 3 to 21, then the start time.
    for (int field = 3; field <= 21; ++field)
    {
        while (*p == ' ')
            ++p;
        while (*p && *p != ' ')
            ++p;
    }
    unsigned long long start = 0;
    return std::sscanf(p, " %llu", &start) == 1 ? start : 0;
}

const std::string& Boot()
{
    static const std::string boot = [] {
        const std::string id = ReadProc("/proc/sys/kernel/random/boot_id");
        std::string hex;
        for (char c : id)
            if (((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) && hex.size() < 8)
                hex += c;
        return hex.size() == 8 ? hex : std::string("00000000");
    }();
    return boot;
}
// The machine's id, as /etc/machine-id holds it; empty where there is none.
const std::string& Machine()
{
    static const std::string machine = [] {
        const std::string id = ReadProc("/etc/machine-id");
        std::string hex;
        for (char c : id)
            if (((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) && hex.size() < 32)
                hex += c;
        return hex.size() == 32 ? hex : std::string();
    }();
    return machine;
}

// When this boot began (seconds since the epoch; 0 when not known).
time_t BootTime()
{
    static const time_t booted = [] {
        const std::string text = ReadProc("/proc/stat");
        const size_t at = text.find("\nbtime ");
        long long seconds = 0;
        return at != std::string::npos && std::sscanf(text.c_str() + at + 7, "%lld", &seconds) == 1
                   ? time_t(seconds)
                   : time_t(0);
    }();
    return booted;
}

// Whether the file at `path` last changed before this boot began: a record that
// changed since cannot be an earlier boot's, whatever machine id it names (a
// machine cloned with its id).
bool ChangedBeforeBoot(const std::string& path)
{
    struct stat st;
    IoStats::add(IoStats::Stat);
    return BootTime() != 0 && ::lstat(path.c_str(), &st) == 0 && st.st_ctim.tv_sec < BootTime() &&
           st.st_mtim.tv_sec < BootTime();
}

// This process's id, asked again only after a fork.
unsigned long CurrentPid()
{
    static std::atomic<unsigned long> s_pid{0};
    static const int registered = ::pthread_atfork(nullptr, nullptr, [] { s_pid = 0; });
    (void)registered;
    unsigned long pid = s_pid.load();
    if (pid == 0)
        s_pid = pid = static_cast<unsigned long>(::getpid());
    return pid;
}

// The pid namespace of this process (0 when not known).
uint64_t PidNamespace()
{
    struct stat st;
    return ::stat("/proc/self/ns/pid", &st) == 0 ? uint64_t(st.st_ino) : 0;
}

// Whether the file at `path` was last written longer than kSideFileBound ago.
bool Aged(const std::string& path)
{
    struct stat st;
    IoStats::add(IoStats::Stat);
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    return std::time(nullptr) - st.st_mtim.tv_sec > kSideFileBound;
}

// Whether a file system of type `type` lies on a disk that one machine alone
// mounts at a time (its locks are all this machine's).
bool OneMachineType(unsigned long type)
{
    switch (type)
    {
    case 0xEF53:       // ext2, ext3, ext4
    case 0x58465342:   // xfs
    case 0x9123683E:   // btrfs
    case 0xF2F52010:   // f2fs
    case 0x4d44:       // vfat, msdos
    case 0x2011BAB0:   // exfat
    case 0x5346544e:   // ntfs
    case 0x7366746e:   // ntfs3
    case 0x482b:       // hfs+
    case 0x01021994:   // tmpfs
        return true;
    default:
        return false;   // a network or FUSE disk may be another machine's at the same time
    }
}

bool OnLocalDisk(const std::string& path)
{
    struct statfs fs;
    IoStats::add(IoStats::Stat);
    return ::statfs(path.c_str(), &fs) == 0 && OneMachineType(static_cast<unsigned long>(fs.f_type));
}

bool Running(const SideMark& mark)
{
    return StartOf("/proc/" + std::to_string(mark.pid) + "/stat") == mark.start;
}

std::mutex g_heldMutex;
std::set<std::string> g_held;

bool Held(const std::string& path)
{
    const std::lock_guard<std::mutex> guard(g_heldMutex);
    return g_held.count(path) != 0;
}
} // namespace

void SideNameHold::hold(const wxString& path)
{
    drop();
    m_path = PathBytes(path);
    const std::lock_guard<std::mutex> guard(g_heldMutex);
    g_held.insert(m_path);
}

void SideNameHold::drop()
{
    if (m_path.empty())
        return;
    const std::lock_guard<std::mutex> guard(g_heldMutex);
    g_held.erase(m_path);
    m_path.clear();
}

SideMark SideMark::Own()
{
    // Kept per process: a forked child makes its own.
    static thread_local SideMark own;
    const unsigned long pid = CurrentPid();
    if (own.pid != pid)
    {
        own.pid = pid;
        own.start = StartOf("/proc/self/stat");
        own.boot = Boot();
        own.machine = Machine();
        own.pidNamespace = PidNamespace();
    }
    return own;
}

std::string SideNameOf(uint64_t inode, const char* ending, const SideMark& mark)
{
    char name[128];
    std::snprintf(name, sizeof name, ".lumivox-%" PRIu64 "-%lx-%llx-%s%s", inode, mark.pid, mark.start,
                  mark.boot.c_str(), ending);
    return name;
}

wxString SideName(const wxString& folder, uint64_t inode, const char* ending, const SideMark& mark)
{
    return folder + wxS("/") + wxString::FromAscii(SideNameOf(inode, ending, mark).c_str());
}

wxString EarlierSideName(const wxString& folder, uint64_t inode, const char* ending)
{
    char name[96];
    std::snprintf(name, sizeof name, "/.lumivox-%" PRIu64 "%s", inode, ending);
    return folder + wxString::FromAscii(name);
}

bool ParseSideName(const char* name, uint64_t& inode, std::string& ending, SideMark& mark)
{
    unsigned long long ino = 0, start = 0;
    unsigned long pid = 0;
    char boot[9] = {};
    int end = 0;
    if (std::sscanf(name, ".lumivox-%llu-%lx-%llx-%8[0-9a-f]%n", &ino, &pid, &start, boot, &end) != 4 ||
        std::strlen(boot) != 8 || name[end] != '.')
        return false;
    inode = ino;
    ending = name + end;
    mark.pid = pid;
    mark.start = start;
    mark.boot = boot;
    return true;
}

bool OnOneMachineDisk(int fd)
{
    struct statfs fs;
    IoStats::add(IoStats::Stat);
    return ::fstatfs(fd, &fs) == 0 && OneMachineType(static_cast<unsigned long>(fs.f_type));
}

SideLock ProbeSideLock(const std::string& path)
{
    IoStats::add(IoStats::Open);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return SideLock::Unknown;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    IoStats::add(IoStats::Other);
    int result = -1;
    if (const int refused = Faults::quirks().lockErrno)
        errno = refused;
    else
        result = ::fcntl(fd, F_OFD_GETLK, &fl);
    ::close(fd);
    if (result != 0)
        return SideLock::Unknown;
    return fl.l_type == F_UNLCK ? SideLock::Free : SideLock::Held;
}

bool SideWriterGone(const std::string& path, const char* name)
{
    uint64_t inode = 0;
    std::string ending;
    SideMark mark;
    if (!ParseSideName(name, inode, ending, mark))
        return false;
    const SideMark own = SideMark::Own();
    if (mark.boot == own.boot && mark.pid == own.pid && mark.start == own.start)
        return !Held(path);
    if (ProbeSideLock(path) == SideLock::Held)
        return false;
    // An earlier version's save takes no such lock: its process is asked too.
    return mark.boot == own.boot ? !Running(mark) : Aged(path);
}

bool RecordWriterGone(const std::string& path, const SideMark& mark)
{
    const SideMark own = SideMark::Own();
    if (mark.boot == own.boot && mark.pid == own.pid && mark.start == own.start &&
        mark.pidNamespace == own.pidNamespace)
        return !Held(path);
    const SideLock lock = ProbeSideLock(path);
    if (lock == SideLock::Held)
        return false;
    if (mark.boot == own.boot)
    {
        // Every lock of this machine is seen here, whatever the process's namespace.
        if (lock == SideLock::Free)
            return true;
        if (mark.pidNamespace != 0 && mark.pidNamespace == own.pidNamespace)
            return !Running(mark);
        return Aged(path);
    }
    // An earlier boot of this machine: its processes are all gone, unless the
    // record changed since this boot began (another machine with this one's id).
    // Another machine's save holds its lock where this machine sees it, on a disk
    // that only one machine mounts at a time.
    return (!mark.machine.empty() && mark.machine == own.machine && ChangedBeforeBoot(path)) ||
           (lock == SideLock::Free && OnLocalDisk(path)) || Aged(path);
}

} // namespace fio
