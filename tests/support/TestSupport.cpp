/*
 * Gives the tests shared helpers: time bounds stretched by an environment factor, temporary
 * folders and files, scoped environment variables, and child processes that run python3 or run as
 * the nobody user. It also stages the saving states that the fio code must recover from. Child
 * output comes through a pipe that ReadChild reads to end of file before reaping the child and
 * returning its exit status. TempDir, EnvVar and ImmutableFile undo in their destructors what
 * their constructors did. The gtest assertions inside the void helpers record a failure and return
 * only from the helper, not from the test.
 */
#include "TestSupport.h"

#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <linux/fs.h>
#include <pwd.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sstream>
#include <thread>
#include <time.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "fio/SaveJournal.h"

namespace
{
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    // A non-fatal failure at the assertion's own file and line, so the test goes on.
    ADD_FAILURE_AT(file.utf8_str(), line) << "wx assertion in " << func.utf8_str() << ": " << cond.utf8_str()
                                          << " " << msg.utf8_str();
}
} // namespace

double TestTimeScale()
{
    // Read once, on the first call. A value that does not parse completely or lies outside the
    // open range 0 to 1e6 gives 1. Example: "2.5" gives 2.5, while "3x", "0" or an unset variable
    // give 1.
    static const double scale = [] {
        const char* text = std::getenv("LV_TEST_TIME_SCALE");
        char* end = nullptr;
        const double value = text ? std::strtod(text, &end) : 0.0;
        return end && end != text && *end == '\0' && value > 0.0 && value < 1e6 ? value : 1.0;
    }();
    return scale;
}

std::chrono::milliseconds ScaledBound(std::chrono::milliseconds bound)
{
    // Example: 200 ms at scale 2.5 gives 500 ms; fractions are truncated.
    return std::chrono::milliseconds(static_cast<long long>(static_cast<double>(bound.count()) * TestTimeScale()));
}

bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds bound)
{
    const auto until = std::chrono::steady_clock::now() + ScaledBound(bound);
    // Checks every 5 ms. After the deadline done() gets one last call, so a condition met right at
    // the end still counts.
    while (!done())
    {
        if (std::chrono::steady_clock::now() >= until)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void FailTestsOnToolkitAsserts()
{
    wxSetAssertHandler(FailOnAssert);
}

void MakeDir(const wxString& path)
{
    // Also fails when the folder already exists.
    ASSERT_EQ(0, ::mkdir(fio::PathBytes(path).c_str(), 0755)) << path;
}

TempDir::TempDir()
{
    char tmpl[] = "/tmp/lvtest.XXXXXX";
    const char* p = ::mkdtemp(tmpl);
    // If mkdtemp fails the path is /tmp itself, which the destructor leaves alone because it lacks
    // the prefix.
    m_path = wxString::FromUTF8(p ? p : "/tmp");
}

TempDir::~TempDir()
{
    if (m_path.StartsWith(wxS("/tmp/lvtest.")))
    {
        // Write permission is restored first so folders a test made read-only can be removed.
        const std::string cmd = "chmod -R u+rwx '" + std::string(m_path.utf8_str()) + "' 2>/dev/null; rm -rf '" +
                                std::string(m_path.utf8_str()) + "'";
        (void)std::system(cmd.c_str());
    }
}

std::vector<wxString> FolderNames(const wxString& folder)
{
    std::vector<wxString> out;
    if (!wxDirExists(folder))
        return out;
    wxDir dir(folder);
    wxString name;
    // Lists files only, hidden ones included, never subfolders.
    for (bool more = dir.IsOpened() && dir.GetFirst(&name, wxString(), wxDIR_FILES | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name))
        out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
}

std::string ReadAll(const wxString& path)
{
    std::ifstream in(std::string(path.utf8_str()), std::ios::binary);
    std::ostringstream ss;
    // A file that cannot be opened gives an empty string.
    ss << in.rdbuf();
    return ss.str();
}

bool WriteAll(const wxString& path, const std::string& bytes)
{
    std::ofstream out(std::string(path.utf8_str()), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // True only if opening and writing both succeeded.
    return static_cast<bool>(out);
}

void Backdate(const wxString& path)
{
    struct timespec times[2];
    ASSERT_EQ(0, ::clock_gettime(CLOCK_REALTIME, &times[0]));
    // Access and modification times become an hour ago, so a later write is sure to change the
    // modification time.
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.fn_str(), times, 0));
}

wxString FixturePath(const wxString& name)
{
    return wxString::FromUTF8(LV_FIXTURES_DIR) + wxS("/") + name;
}

namespace
{
// Reads what a child writes to `fd` until it closes it, then waits for the child;
// its exit status, -1 when it did not exit.
int ReadChild(int fd, pid_t pid, std::string& out)
{
    out.clear();
    char buf[4096];
    ssize_t r;
    // The caller must have closed its own write end, or read never sees end of file.
    while ((r = ::read(fd, buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(r));
    ::close(fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

int RunPython(const std::string& script, const std::vector<std::string>& args, std::string& out)
{
    int pipefd[2];
    if (::pipe(pipefd) != 0)
        return -1;
    const pid_t pid = ForkTestChild();
    if (pid == 0)
    {
        ::dup2(pipefd[1], 1);
        ::close(pipefd[0]);
        ::close(pipefd[1]);
        // The script follows -c, and the extra arguments become sys.argv[1:]. Only stdout is
        // captured; 127 means execv failed.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>("/usr/bin/python3"));
        argv.push_back(const_cast<char*>("-c"));
        argv.push_back(const_cast<char*>(script.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv("/usr/bin/python3", argv.data());
        ::_exit(127);
    }
    ::close(pipefd[1]);
    return ReadChild(pipefd[0], pid, out);
}

std::string PythonLine(const std::string& script, const std::vector<std::string>& args)
{
    std::string out;
    // A fixed marker instead of the output makes a failed run show up in the compared value.
    if (RunPython(script, args, out) != 0)
        return "<python failed>";
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

bool EndsWithTag(const std::string& bytes)
{
    // True when the last 128 bytes start with "TAG", the layout of an ID3v1 tag at the end of an
    // MP3.
    return bytes.size() >= 128 && bytes.compare(bytes.size() - 128, 3, "TAG") == 0;
}

WorkFile::WorkFile(const std::string& bytes, fio::File::Mode mode)
{
    // The file song.mp3 is created in the object's own dir and opened in the requested mode.
    path = dir.file(wxS("song.mp3"));
    EXPECT_TRUE(WriteAll(path, bytes));
    EXPECT_TRUE(file.open(path, mode));
}

EnvVar::EnvVar(const char* name, const wxString& value) : m_name(name)
{
    if (const char* old = std::getenv(name))
        m_old = old;
    ::setenv(name, value.utf8_str(), 1);
}

EnvVar::~EnvVar()
{
    // Restores the earlier value, or removes the variable if there was none.
    if (m_old)
        ::setenv(m_name, m_old->c_str(), 1);
    else
        ::unsetenv(m_name);
}

std::optional<std::string> RunAsNobody(const std::function<std::string()>& work)
{
    // Only root forks and drops rights; other users run work here directly.
    if (::geteuid() != 0)
        return work();
    const struct passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
        return std::nullopt;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    int pipefd[2];
    if (::pipe(pipefd) != 0)
        return std::nullopt;
    // Flushing first keeps buffered output from being written twice, once by each process.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
    {
        ::close(pipefd[0]);
        ::close(pipefd[1]);
        return std::nullopt;
    }
    if (pid == 0)
    {
        ::close(pipefd[0]);
        // Groups, then gid, then uid: after setuid the process could no longer change its groups
        // or gid. Exit 3 means dropping rights failed, and 4 that sending the result failed.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(3);
        const std::string out = work();
        size_t done = 0;
        while (done < out.size())
        {
            const ssize_t w = ::write(pipefd[1], out.data() + done, out.size() - done);
            if (w <= 0)
                ::_exit(4);
            done += static_cast<size_t>(w);
        }
        ::_exit(0);
    }
    ::close(pipefd[1]);
    std::string out;
    // Any exit other than 0, including 3 and 4, gives nullopt.
    if (ReadChild(pipefd[0], pid, out) != 0)
        return std::nullopt;
    return out;
}

namespace
{
bool SetImmutable(const std::string& path, bool on)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The type the requests declare (ext4 reads and writes an int within it).
    long flags = 0;
    // Changing the immutable flag needs privileges, so the set call usually fails for other users
    // and false comes back.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok)
    {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}
} // namespace

ImmutableFile::ImmutableFile(const wxString& path) : m_path(fio::PathBytes(path))
{
    // The destructor clears the flag only when this call set it.
    m_set = SetImmutable(m_path, true);
}

ImmutableFile::~ImmutableFile()
{
    if (m_set)
        SetImmutable(m_path, false);
}

std::string MutagenTitle(const wxString& path)
{
    // Prints the first text of the TIT2 frame; a python error gives "<python failed>".
    return PythonLine("import sys, mutagen.id3\n"
                      "print(mutagen.id3.ID3(sys.argv[1])['TIT2'].text[0])\n",
                      {std::string(path.utf8_str())});
}

std::string HexOf(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Two lowercase digits per byte. Example: "\x01\xab" gives "01ab".
    for (unsigned char c : bytes)
        out += std::string{digits[c >> 4], digits[c & 15]};
    return out;
}

void LeaveInterruptedSave(const wxString& target, const std::string& before, const std::string& now, bool written)
{
    // The backup holds `before`, and the target's stat is taken before `now` replaces its content.
    const wxString backup = fio::RewriteFile::BackupPath(target);
    ASSERT_TRUE(WriteAll(backup, before));
    struct stat file, b;
    ASSERT_EQ(0, ::stat(fio::PathBytes(target).c_str(), &file));
    ASSERT_EQ(0, ::stat(fio::PathBytes(backup).c_str(), &b));
    // The rewrite recorded what it was to write: `now`, or, where another program
    // wrote `now`, something else.
    std::string rewrite = now;
    if (!written)
        for (char& c : rewrite)
            c = char(c ^ 0x5a);
    ASSERT_TRUE(fio::SaveJournal::Record(target, file, backup.AfterLast(wxS('/')), b.st_ino, b.st_size, rewrite));
    ASSERT_TRUE(WriteAll(target, now));
}

bool GiveToAnotherUser(const wxString& path)
{
    const struct passwd* nobody = ::getpwnam("nobody");
    // Needs root and a nobody user other than root. lchown changes a symbolic link itself, not its
    // target.
    return ::geteuid() == 0 && nobody && nobody->pw_uid != 0 &&
           ::lchown(fio::PathBytes(path).c_str(), nobody->pw_uid, nobody->pw_gid) == 0;
}

std::vector<wxString> HiddenNames(const wxString& folder)
{
    std::vector<wxString> out;
    // Only files whose names start with a dot, kept in sorted order.
    for (const wxString& name : FolderNames(folder))
        if (name.StartsWith(wxS(".")))
            out.push_back(name);
    return out;
}

void ClearJournal()
{
    // Removes the files in the journal folder; subfolders stay.
    for (const wxString& name : FolderNames(fio::SaveJournal::Folder()))
        ::unlink(fio::PathBytes(fio::SaveJournal::Folder() + wxS("/") + name).c_str());
}

int HoldAsAnotherWindowsSave(const wxString& path)
{
    fio::File file;
    // Returns -1 when the file cannot be opened or the lock is not taken.
    if (!file.open(path, fio::File::ReadWrite))
        return -1;
    // Taken in a thread of its own, the lock is not this thread's: it stands for
    // another window's. The descriptor leaves the file before the lock goes, so
    // the lock stays with it.
    int fd = -1;
    std::thread([&] {
        fio::SaveLock lock;
        if (lock.take(file))
            fd = file.release();
    }).join();
    // The released descriptor now belongs to the caller.
    return fd;
}
