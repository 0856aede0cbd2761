/*
 * Mounts folders through FUSE programs for tests. FuseMount mounts a bindfs passthrough of a
 * backing folder, and FatMount mounts a freshly formatted 4 MiB FAT image with fusefat. Each
 * program runs in the foreground as a ChildProcess, and a mount counts as made only once statfs
 * reports FUSE at the mount point. When /dev/fuse or a program is unusable, or mounting fails,
 * m_why holds the reason and no child is kept. Unmounting detaches the mount lazily, then waits
 * for the program to end.
 */
#include "FuseMount.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
const char Bindfs[] = "/usr/bin/bindfs";
const char Fusefat[] = "/usr/bin/fusefat";
const char MkfsFat[] = "/usr/sbin/mkfs.fat";
const char Fusermount[] = "/usr/bin/fusermount";
constexpr long FuseMagic = 0x65735546;

// True only when statfs succeeds and reports the FUSE type.
bool IsFuse(const std::string& path)
{
    struct statfs fs;
    return ::statfs(path.c_str(), &fs) == 0 && long(fs.f_type) == FuseMagic;
}

// In a child: runs the program with its output dropped (127 when it cannot).
int ExecQuiet(const char* program, const std::vector<std::string>& args)
{
    // If /dev/null cannot be opened, both dup2 calls fail and the output is kept.
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 1);
    ::dup2(null, 2);
    // execv takes non-const pointers; the strings belong to the caller's args, which the forked
    // copy still holds at exec time.
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program, argv.data());
    // This is reached only when execv fails.
    return 127;
}

// Runs a program with its output dropped; its exit status (-1 when it did not end
// within the bound).
int Run(const char* program, const std::vector<std::string>& args)
{
    ChildProcess child([&] { return ExecQuiet(program, args); });
    const std::optional<int> status = child.wait(ScaledBound(kWaitBound));
    // A signal death or a timeout both give -1; a child still running is stopped by the
    // ChildProcess destructor.
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

// Runs a FUSE program in the foreground (output dropped) until `to` is a FUSE
// folder; null, with `why` set, when it ended first or did not mount in time.
std::unique_ptr<ChildProcess> MountFuse(const char* program, const std::vector<std::string>& args,
                                        const std::string& to, std::string& why)
{
    auto child = std::make_unique<ChildProcess>([&] { return ExecQuiet(program, args); });
    bool ended = false;
    // Polls until the program either exits or the mount point turns into a FUSE mount.
    PollUntil([&] {
        ended = child->wait(std::chrono::milliseconds(0)).has_value();
        return ended || IsFuse(to);
    });
    // The mount is checked again after polling, so a mount that shows up just as polling stops
    // still counts.
    if (IsFuse(to))
        return child;
    why = std::string(program) + (ended ? " could not mount (no permission to mount FUSE here)" : " did not mount in time");
    return nullptr;
}

// Detaches the mount at once; the program then ends by itself, else it is ended.
void UnmountFuse(std::unique_ptr<ChildProcess>& child, const std::string& to)
{
    if (!child)
        return;
    // A lazy unmount through umount2 may be refused to an unprivileged user, so fusermount -u -z
    // is tried in its place.
    if (::umount2(to.c_str(), MNT_DETACH) != 0)
        Run(Fusermount, {"-u", "-z", to});
    // Once unmounted, the foreground program normally exits by itself; reset then stops it with
    // SIGTERM and SIGKILL if it has not.
    child->wait(ScaledBound(std::chrono::seconds(10)));
    child.reset();
}
} // namespace

FuseMount::FuseMount() : m_backing(m_dir.file(wxS("backing"))), m_mounted(m_dir.file(wxS("mounted")))
{
    MakeDir(m_backing);
    MakeDir(m_mounted);
    mount();
}

FuseMount::FuseMount(const wxString& backing, const wxString& mountPoint) : m_backing(backing), m_mounted(mountPoint)
{
    struct stat st;
    // An existing mount point is reused; only a missing one is created.
    if (::stat(fio::PathBytes(m_mounted).c_str(), &st) != 0)
        MakeDir(m_mounted);
    mount();
}

void FuseMount::mount()
{
    // m_why explains why no mount was made, and m_passthrough stays null.
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
    {
        m_why = "no /dev/fuse that this user may open";
        return;
    }
    if (::access(Bindfs, X_OK) != 0)
    {
        m_why = "no FUSE passthrough (the bindfs package)";
        return;
    }
    const std::string to = fio::PathBytes(m_mounted);
    m_passthrough = MountFuse(Bindfs, {"-f", fio::PathBytes(m_backing), to}, to, m_why);
}

FuseMount::~FuseMount()
{
    unmount();
}

void FuseMount::unmount()
{
    UnmountFuse(m_passthrough, fio::PathBytes(m_mounted));
}

FatMount::FatMount() : m_mounted(m_dir.file(wxS("fat")))
{
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
    {
        m_why = "no /dev/fuse that this user may open";
        return;
    }
    if (::access(Fusefat, X_OK) != 0 || ::access(MkfsFat, X_OK) != 0)
    {
        m_why = "no fusefat or mkfs.fat (the fusefat and dosfstools packages)";
        return;
    }
    MakeDir(m_mounted);
    const std::string image = fio::PathBytes(m_dir.file(wxS("fat.img"))), to = fio::PathBytes(m_mounted);
    const int fd = ::open(image.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    // 4 << 20 makes a 4 MiB image; O_EXCL makes the open fail if an image already exists.
    const bool sized = fd >= 0 && ::ftruncate(fd, 4 << 20) == 0;
    if (fd >= 0)
        ::close(fd);
    // The image is formatted before mounting; a failed size step or mkfs run leaves m_why set and
    // nothing mounted.
    if (!sized || Run(MkfsFat, {image}) != 0)
    {
        m_why = "mkfs.fat could not make a FAT image";
        return;
    }
    m_fusefat = MountFuse(Fusefat, {"-f", "-o", "rw+", image, to}, to, m_why);
}

FatMount::~FatMount()
{
    // Skips straight to the end when mounting never succeeded, because UnmountFuse returns at once
    // for a null child.
    UnmountFuse(m_fusefat, fio::PathBytes(m_mounted));
}
