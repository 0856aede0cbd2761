#include "fio/OwnFolder.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <grp.h>
#include <map>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "fio/File.h"
#include "fio/FileFaults.h"

namespace fio
{

namespace
{
// The names of a path, in order ("" and "." left out).
void PushNames(const std::string& path, std::deque<std::string>& names, bool front)
{
    std::vector<std::string> found;
    size_t at = 0;
    while (at <= path.size())
    {
        const size_t slash = std::min(path.find('/', at), path.size());
        const std::string name = path.substr(at, slash - at);
        if (!name.empty() && name != ".")
            found.push_back(name);
        at = slash + 1;
    }
    if (front)
        names.insert(names.begin(), found.begin(), found.end());
    else
        names.insert(names.end(), found.begin(), found.end());
}

// The process's user: the checks below hold for the user the process runs as.
uid_t User()
{
    static const uid_t uid = ::geteuid();
    return uid;
}

bool OwnedByUserOrRoot(const struct stat& st)
{
    return st.st_uid == User() || st.st_uid == 0;
}

// Whether group `gid` is the user's private group (named after the user, the user's
// primary group, no other member listed), as many systems make one for each user:
// its write permission lets no one else in.
bool GroupOfTheUserAlone(gid_t gid)
{
    static std::mutex mutex;
    static std::map<gid_t, bool> known;
    const std::lock_guard<std::mutex> guard(mutex);
    const auto it = known.find(gid);
    if (it != known.end())
        return it->second;
    bool alone = false;
    std::vector<char> buf(16384);
    struct passwd pw;
    struct passwd* user = nullptr;
    struct group gr;
    struct group* group = nullptr;
    if (gid == ::getegid() && ::getpwuid_r(User(), &pw, buf.data(), buf.size() / 2, &user) == 0 && user &&
        user->pw_gid == gid &&
        ::getgrgid_r(gid, &gr, buf.data() + buf.size() / 2, buf.size() / 2, &group) == 0 && group &&
        group->gr_name && std::string(group->gr_name) == user->pw_name)
    {
        alone = true;
        for (char** member = group->gr_mem; member && *member; ++member)
            alone = alone && std::string(*member) == user->pw_name;
    }
    known[gid] = alone;
    return alone;
}

// Whether no one but the owner may write what the status tells.
bool NoOtherWriter(const struct stat& st)
{
    return (st.st_mode & 002) == 0 && ((st.st_mode & 020) == 0 || GroupOfTheUserAlone(st.st_gid));
}

// A folder on the way: no one but the user and root may rename what is in it.
bool PassableFolder(const struct stat& st)
{
    return S_ISDIR(st.st_mode) && OwnedByUserOrRoot(st) && (NoOtherWriter(st) || (st.st_mode & S_ISVTX));
}

int OpenRoot()
{
    IoStats::add(IoStats::Open);
    return ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The folder itself: the user's, and not one others may write.
bool OwnFolderItself(const struct stat& st)
{
    return S_ISDIR(st.st_mode) && st.st_uid == User() && NoOtherWriter(st);
}

// Closes `fd` and answers -1, with `err` as the thread's last error.
int Refuse(int fd, int err)
{
    if (fd >= 0)
    {
        IoStats::add(IoStats::Other);
        ::close(fd);
    }
    Failed(err);
    return -1;
}
} // namespace

// The walk of OpenOwnFolder. Where it met no link, `missing` gets the path of the
// first folder on the way that is not there (when that is why it failed).
int WalkOwnFolder(const std::string& path, MakeFolder make, std::string& missing)
{
    missing.clear();
    std::string walked;
    if (path.empty() || path[0] != '/')
        return Refuse(-1, ENOENT);
    std::deque<std::string> names;
    PushNames(path, names, false);
    int dir = OpenRoot();
    if (dir < 0)
        return Refuse(-1, errno);
    struct stat st;
    IoStats::add(IoStats::Stat);
    if (::fstat(dir, &st) != 0)
        return Refuse(dir, errno);
    if (!PassableFolder(st))
        return Refuse(dir, EPERM);
    int links = 0;
    int made = 0;
    while (!names.empty())
    {
        const std::string name = names.front();
        IoStats::add(IoStats::Stat);
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        {
            // A folder made that is gone again at once, time after time, is given up.
            constexpr int kMaxMade = 100;
            if (errno == ENOENT && make == MakeFolder::No && links == 0)
                missing = walked + "/" + name;
            if (errno != ENOENT || make == MakeFolder::No || ++made > kMaxMade)
                return Refuse(dir, errno);
            if (make == MakeFolder::Synced && Faults::hit(true))
                return Refuse(dir, LastError());
            IoStats::add(IoStats::Other);
            if (::mkdirat(dir, name.c_str(), 0700) != 0 && errno != EEXIST)
                return Refuse(dir, errno);
            if (make == MakeFolder::Synced)
            {
                if (Faults::hit(true))
                    return Refuse(dir, LastError());
                IoStats::add(IoStats::FolderSync);
                if (::fsync(dir) != 0)
                    return Refuse(dir, errno);
            }
            continue;   // looked at again, as made (or as another made it meanwhile)
        }
        names.pop_front();
        walked += "/" + name;
        if (S_ISLNK(st.st_mode))
        {
            // Another user's link would lead the user's files where that user chose.
            constexpr int kMaxLinks = 40;
            if (!OwnedByUserOrRoot(st))
                return Refuse(dir, EPERM);
            if (++links > kMaxLinks)
                return Refuse(dir, ELOOP);
            // The link's size is the disk's word: the target goes into a buffer
            // of the longest path the system takes.
            char target[PATH_MAX];
            IoStats::add(IoStats::Read);
            const ssize_t n = ::readlinkat(dir, name.c_str(), target, sizeof target);
            if (n < 0 || size_t(n) >= sizeof target)
                return Refuse(dir, n < 0 ? errno : ENAMETOOLONG);
            const std::string to(target, size_t(n));
            PushNames(to, names, true);
            if (!to.empty() && to[0] == '/')
            {
                IoStats::add(IoStats::Other);
                ::close(dir);
                dir = OpenRoot();
                if (dir < 0)
                    return Refuse(-1, errno);
            }
            continue;
        }
        IoStats::add(IoStats::Open);
        const int next = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
            return Refuse(dir, errno);
        IoStats::add(IoStats::Other);
        ::close(dir);
        dir = next;
        IoStats::add(IoStats::Stat);
        if (::fstat(dir, &st) != 0)
            return Refuse(dir, errno);
        if (!PassableFolder(st))
            return Refuse(dir, EPERM);
    }
    // The folder itself (also one a link led to): the user's, and not one others may write.
    IoStats::add(IoStats::Stat);
    if (::fstat(dir, &st) != 0)
        return Refuse(dir, errno);
    if (!OwnFolderItself(st))
        return Refuse(dir, EPERM);
    return dir;
}

namespace
{
// The folders the walk passed in this run, by path: the folder found (device and
// inode), or the first folder on the way that was missing. What passed cannot be
// changed by another user, so a later call checks only that the path still leads
// to that folder, still the user's alone (or that the missing one is still
// missing); anything else walks again.
struct Walked
{
    uint64_t dev = 0, ino = 0;
    std::string missing;   // not empty: the path was missing there
};
std::mutex g_walkedMutex;
std::map<std::string, Walked> g_walked;

bool Known(const std::string& path, Walked& w)
{
    const std::lock_guard<std::mutex> guard(g_walkedMutex);
    const auto it = g_walked.find(path);
    if (it == g_walked.end())
        return false;
    w = it->second;
    return true;
}

void Remember(const std::string& path, const Walked& w)
{
    const std::lock_guard<std::mutex> guard(g_walkedMutex);
    constexpr size_t kMaxKept = 64;
    if (g_walked.size() >= kMaxKept)
        g_walked.clear();
    g_walked[path] = w;
}

void Forget(const std::string& path)
{
    const std::lock_guard<std::mutex> guard(g_walkedMutex);
    g_walked.erase(path);
}

bool SameFolder(const struct stat& st, const Walked& w)
{
    return w.missing.empty() && uint64_t(st.st_dev) == w.dev && uint64_t(st.st_ino) == w.ino && OwnFolderItself(st);
}

// Whether the folder that was missing is missing still.
bool StillMissing(const Walked& w)
{
    struct stat st;
    IoStats::add(IoStats::Stat);
    return !w.missing.empty() && ::lstat(w.missing.c_str(), &st) != 0 && errno == ENOENT;
}

// The walk, remembered for the next call.
int Walk(const std::string& path, MakeFolder make)
{
    std::string missing;
    const int dir = WalkOwnFolder(path, make, missing);
    const int err = LastError();
    struct stat st;
    IoStats::add(IoStats::Stat);
    if (dir >= 0 && ::fstat(dir, &st) == 0)
        Remember(path, Walked{uint64_t(st.st_dev), uint64_t(st.st_ino), std::string()});
    else if (dir < 0 && err == ENOENT && !missing.empty())
        Remember(path, Walked{0, 0, missing});
    else
        Forget(path);
    if (dir < 0)
        Failed(err);
    return dir;
}
} // namespace

int OpenOwnFolder(const std::string& path, MakeFolder make)
{
    Walked w;
    if (Known(path, w))
    {
        if (!w.missing.empty())
        {
            if (make == MakeFolder::No && StillMissing(w))
                return Refuse(-1, ENOENT);
        }
        else
        {
            IoStats::add(IoStats::Open);
            const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            struct stat st;
            IoStats::add(IoStats::Stat);
            if (fd >= 0 && ::fstat(fd, &st) == 0 && SameFolder(st, w))
                return fd;
            if (fd >= 0)
            {
                IoStats::add(IoStats::Other);
                ::close(fd);
            }
        }
    }
    return Walk(path, make);
}

bool IsOwnFolder(const std::string& path, MakeFolder make)
{
    Walked w;
    if (Known(path, w))
    {
        struct stat st;
        if (!w.missing.empty())
        {
            if (make == MakeFolder::No && StillMissing(w))
                return Failed(ENOENT);
        }
        else
        {
            IoStats::add(IoStats::Stat);
            if (::stat(path.c_str(), &st) == 0 && SameFolder(st, w))
                return true;
        }
    }
    const int fd = Walk(path, make);
    if (fd < 0)
        return false;
    IoStats::add(IoStats::Other);
    ::close(fd);
    return true;
}

bool IsOwnFile(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_uid == User() && (st.st_mode & 022) == 0 && st.st_nlink == 1;
}

} // namespace fio
