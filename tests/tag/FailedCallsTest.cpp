#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "TestSupport.h"
#include "fio/FileIO.h"
#include "tag/MP3File.h"
#include "fio/SaveJournal.h"

#include <cerrno>
#include <cstddef>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <optional>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// From now on, in this process, every system call of the list fails with `err`
// before the kernel runs it (as `strace -e inject=...:error=...` makes it).
bool FailSystemCalls(const std::vector<long>& calls, int err)
{
#if defined(__x86_64__)
    const unsigned arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    const unsigned arch = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
    std::vector<sock_filter> f;
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0));
    f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    for (long nr : calls)
    {
        f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(nr), 0, 1));
        f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(err) & SECCOMP_RET_DATA)));
    }
    f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    sock_fprog prog{static_cast<unsigned short>(f.size()), f.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &prog) == 0;
}

// Every way a process renames or changes a file's mode.
std::vector<long> Renames()
{
    std::vector<long> out{SYS_renameat, SYS_renameat2};
#ifdef SYS_rename
    out.push_back(SYS_rename);
#endif
    return out;
}

std::vector<long> ModeChanges()
{
    std::vector<long> out{SYS_fchmod, SYS_fchmodat};
#ifdef SYS_chmod
    out.push_back(SYS_chmod);
#endif
    return out;
}
} // namespace

// A system call of a save that fails for real (not through the file layer's fault
// hooks, which stop before the call): the save reports failure, the file is byte
// for byte as it was, and nothing is left beside it nor in the journal.
TEST(FailedSystemCall, FailsTheSaveAndChangesNothing)
{
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    struct Case
    {
        const char* name;
        std::vector<long> calls;
        bool hardLinked;       // rewritten in place: the journal entry's commit is a rename
        FileFailure::Step step;
    } cases[] = {
        {"the rename of the new file over the name", Renames(), false, FileFailure::Rename},
        {"the permission bits of the new file", ModeChanges(), false, FileFailure::Permissions},
        {"the commit of the journal entry", Renames(), true, FileFailure::Sync},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const wxString path = dir.file(wxS("a.mp3"));
        ASSERT_TRUE(WriteAll(path, original));
        ASSERT_EQ(0, ::chmod(fio::PathBytes(path).c_str(), 0644));
        std::vector<wxString> names{wxS("a.mp3")};
        if (c.hardLinked)
        {
            ASSERT_EQ(0, ::link(fio::PathBytes(path).c_str(), fio::PathBytes(dir.file(wxS("b.mp3"))).c_str()));
            names.push_back(wxS("b.mp3"));
        }
        ChildProcess child([&] {
            MP3File f(CommonTag);
            if (!f.load(path))
                return 2;
            f.setField(MP3FieldCode::Comment, wxString(wxS('q'), 3000));   // the tag grows
            if (!FailSystemCalls(c.calls, EIO))
                return 5;
            if (f.save())
                return 3;
            return f.lastFailure().step == c.step && f.isModified() ? 4 : 6;
        });
        ASSERT_TRUE(child.started());
        const std::optional<int> status = child.wait(ScaledBound(std::chrono::seconds(60)));
        ASSERT_TRUE(status && WIFEXITED(*status));
        EXPECT_EQ(4, WEXITSTATUS(*status)) << "3: saved, 6: another step failed";
        EXPECT_TRUE(original == ReadAll(path));
        struct stat st {};
        ASSERT_EQ(0, ::stat(fio::PathBytes(path).c_str(), &st));
        EXPECT_EQ(0644u, st.st_mode & 07777);
        EXPECT_EQ(names, FolderNames(dir.path()));
        EXPECT_TRUE(FolderNames(fio::SaveJournal::Folder()).empty());
    }
}
