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

bool IsFuse(const std::string& path)
{
    struct statfs fs;
    return ::statfs(path.c_str(), &fs) == 0 && long(fs.f_type) == FuseMagic;
}

// Runs a program with its output dropped; its exit status (-1 when it did not end
// within the bound).
int Run(const char* program, const std::vector<std::string>& args)
{
    ChildProcess child([&] {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        std::vector<char*> argv{const_cast<char*>(program)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program, argv.data());
        return 127;
    });
    const std::optional<int> status = child.wait(ScaledBound(kWaitBound));
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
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
    if (::stat(fio::PathBytes(m_mounted).c_str(), &st) != 0)
        MakeDir(m_mounted);
    mount();
}

void FuseMount::mount()
{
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
    const std::string from = fio::PathBytes(m_backing), to = fio::PathBytes(m_mounted);
    m_passthrough = std::make_unique<ChildProcess>([&] {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        const char* argv[] = {Bindfs, "-f", from.c_str(), to.c_str(), nullptr};
        ::execv(Bindfs, const_cast<char* const*>(argv));
        return 127;
    });
    // Mounted once the folder is a FUSE one; refused when the passthrough ends first.
    bool ended = false;
    PollUntil([&] {
        ended = m_passthrough->wait(std::chrono::milliseconds(0)).has_value();
        return ended || IsFuse(to);
    });
    if (!IsFuse(to))
    {
        m_why = ended ? "bindfs could not mount (no permission to mount FUSE here)" : "bindfs did not mount in time";
        m_passthrough.reset();
    }
}

FuseMount::~FuseMount()
{
    unmount();
}

void FuseMount::unmount()
{
    if (!m_passthrough)
        return;
    const std::string to = fio::PathBytes(m_mounted);
    // Detached at once; the passthrough then ends by itself, else it is ended.
    if (::umount2(to.c_str(), MNT_DETACH) != 0)
        Run(Fusermount, {"-u", "-z", to});
    m_passthrough->wait(ScaledBound(std::chrono::seconds(10)));
    m_passthrough.reset();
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
    const bool sized = fd >= 0 && ::ftruncate(fd, 4 << 20) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!sized || Run(MkfsFat, {image}) != 0)
    {
        m_why = "mkfs.fat could not make a FAT image";
        return;
    }
    m_fusefat = std::make_unique<ChildProcess>([&] {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        const char* argv[] = {Fusefat, "-f", "-o", "rw+", image.c_str(), to.c_str(), nullptr};
        ::execv(Fusefat, const_cast<char* const*>(argv));
        return 127;
    });
    bool ended = false;
    PollUntil([&] {
        ended = m_fusefat->wait(std::chrono::milliseconds(0)).has_value();
        return ended || IsFuse(to);
    });
    if (!IsFuse(to))
    {
        m_why = ended ? "fusefat could not mount (no permission to mount FUSE here)" : "fusefat did not mount in time";
        m_fusefat.reset();
    }
}

FatMount::~FatMount()
{
    if (!m_fusefat)
        return;
    const std::string to = fio::PathBytes(m_mounted);
    if (::umount2(to.c_str(), MNT_DETACH) != 0)
        Run(Fusermount, {"-u", "-z", to});
    m_fusefat->wait(ScaledBound(std::chrono::seconds(10)));
    m_fusefat.reset();
}
