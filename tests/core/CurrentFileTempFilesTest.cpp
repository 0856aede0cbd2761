/*
 * Tests for `TempFiles`, the singleton that makes private temporary files and deletes them all on
 * shutdown. It uses the folder named by `XDG_RUNTIME_DIR` when that is usable, and otherwise a
 * folder under /tmp. `Destroy` before `Instance` forces a fresh instance under the environment
 * each test sets, and `Env` restores the variable afterwards.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/TempFiles.h"
#include "fio/FileIO.h"

#include <cstdlib>
#include <sys/stat.h>

namespace
{
mode_t ModeOf(const wxString& p)
{
    struct stat st;
    // `lstat` does not follow symlinks. The mask keeps the permission, setuid, setgid and sticky
    // bits, and `mode_t(-1)` on failure never equals an expected mode.
    return ::lstat(fio::PathBytes(p).c_str(), &st) == 0 ? (st.st_mode & 07777) : mode_t(-1);
}

bool Exists(const wxString& p)
{
    struct stat st;
    return ::lstat(fio::PathBytes(p).c_str(), &st) == 0;
}

// Sets an environment variable for one scope.
struct Env
{
    std::string name;
    std::string old;
    bool had;
    // A null value unsets the variable for the scope, and the destructor puts back the old value
    // or the absence of one.
    Env(const char* n, const char* value) : name(n)
    {
        const char* o = std::getenv(n);
        had = o != nullptr;
        if (o)
            old = o;
        if (value)
            ::setenv(n, value, 1);
        else
            ::unsetenv(n);
    }
    ~Env()
    {
        if (had)
            ::setenv(name.c_str(), old.c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
};

TEST(TempFiles, PlayListsAreMadeExclusivelyInAPrivateFolderAndGoAtShutdown)
{
    TempDir runtime;
    Env env("XDG_RUNTIME_DIR", fio::PathBytes(runtime.path()).c_str());
    TempDir other;
    const wxString foreign = other.file(wxS("added.pls"));
    ASSERT_TRUE(WriteAll(foreign, "x"));

    // Destroying first makes `Instance` build a new object that reads this test's
    // `XDG_RUNTIME_DIR`.
    TempFiles::Destroy();
    TempFiles* tf = TempFiles::Instance();
    EXPECT_TRUE(tf->paths().empty());

    fio::File f1, f2;
    wxString p1, p2;
    ASSERT_TRUE(tf->create(wxS(".m3u"), f1, p1));
    ASSERT_TRUE(tf->create(wxS(".m3u"), f2, p2));
    // Two creates with the same extension must give distinct paths.
    EXPECT_NE(p1, p2);
    EXPECT_TRUE(p1.StartsWith(runtime.path() + wxS("/"))) << p1;
    EXPECT_TRUE(p1.EndsWith(wxS(".m3u")));
    const wxString folder = tf->folder();
    EXPECT_EQ(folder, p1.BeforeLast(wxS('/')));
    EXPECT_EQ(0700u, ModeOf(folder));
    EXPECT_EQ(0600u, ModeOf(p1));
    EXPECT_TRUE(f1.writeAll("#EXTM3U\n", 8));
    EXPECT_TRUE(f1.close());
    // A file the class did not create is added to its list and must be deleted at shutdown too.
    tf->add(foreign);
    // The listed order is creation order, followed by added paths.
    EXPECT_EQ((std::vector<wxString>{p1, p2, foreign}), tf->paths());

    TempFiles::Destroy();
    EXPECT_FALSE(TempFiles::Exists());
    EXPECT_FALSE(Exists(p1));
    EXPECT_FALSE(Exists(p2));
    EXPECT_FALSE(Exists(foreign));
    EXPECT_FALSE(Exists(folder));
}

// A runtime folder that is missing, relative or one others may write (a login
// that sets it to a shared folder) is not used.
TEST(TempFiles, WithoutAUsableRuntimeFolderTheFolderIsMadeInTmp)
{
    TempDir open;
    // A world-writable folder, the fourth case below, must be rejected like a missing one.
    ASSERT_EQ(0, ::chmod(fio::PathBytes(open.path()).c_str(), 0777));
    const std::string openPath = fio::PathBytes(open.path());
    // The cases are unset, relative, nonexistent and world-writable; every one must fall back to
    // /tmp.
    for (const char* value : {(const char*)nullptr, "relative/dir", "/nonexistent/run", openPath.c_str()})
    {
        Env env("XDG_RUNTIME_DIR", value);
        TempFiles::Destroy();
        fio::File f;
        wxString p;
        ASSERT_TRUE(TempFiles::Instance()->create(wxS(".pls"), f, p));
        EXPECT_TRUE(p.StartsWith(wxS("/tmp/lumivox-"))) << p;
        EXPECT_EQ(0700u, ModeOf(TempFiles::Instance()->folder()));
        // `clear` deletes the files and empties the list without destroying the instance.
        TempFiles::Instance()->clear();
        EXPECT_FALSE(Exists(p));
        EXPECT_TRUE(TempFiles::Instance()->paths().empty());
        TempFiles::Destroy();
    }
}
} // namespace
