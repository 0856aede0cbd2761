#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "FailingLister.h"
#include "TestSupport.h"
#include "core/Mp3FolderWalk.h"
#include "core/ProgressUi.h"
#include "core/WorkingDirScope.h"
#include "fio/FileIO.h"

#include <set>
#include <wx/filefn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
std::string B(const wxString& s)
{
    return fio::PathBytes(s);
}

void File(const wxString& p)
{
    ASSERT_TRUE(WriteAll(p, "x")) << p;
}

void Link(const wxString& target, const wxString& p)
{
    ASSERT_EQ(0, ::symlink(B(target).c_str(), B(p).c_str())) << p;
}

void Socket(const wxString& p)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = B(p);
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    path.copy(addr.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    ::close(fd);
    ASSERT_EQ(0, bound) << p;
}

std::vector<std::string> Utf8(const std::vector<wxString>& v)
{
    std::vector<std::string> out;
    for (const wxString& s : v)
        out.push_back(std::string(s.utf8_str()));
    return out;
}

// root: files of every kind, hidden ones, a folder loop, a link to a folder met twice,
// a link to a folder outside, an unreadable folder; MP3 names that are no regular
// file: a pipe, a socket, links to nothing, to themselves and to a device.
class WalkTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = tmp.file(wxS("music"));
        outside = tmp.file(wxS("outside"));
        MakeDir(root);
        MakeDir(outside);
        File(outside + wxS("/o.mp3"));
        for (const wxChar* f : {wxS("a.mp3"), wxS("B.MP3"), wxS("c.txt"), wxS(".hidden.mp3"), wxS("mp3"),
                                wxS("x.mp3.bak"), wxS("\u00e9t\u00e9.Mp3")})
            File(root + wxS("/") + f);
        ASSERT_EQ(0, ::mkfifo(B(root + wxS("/pipe.mp3")).c_str(), 0644));
        Link(wxS("a.mp3"), root + wxS("/link.mp3"));
        Link(wxS("missing"), root + wxS("/dangling.mp3"));
        Link(wxS("loop1.mp3"), root + wxS("/loop1.mp3"));
        Link(wxS("/dev/zero"), root + wxS("/x.mp3"));
        Socket(root + wxS("/sock.mp3"));
        MakeDir(root + wxS("/dir.mp3"));
        MakeDir(root + wxS("/sub1"));
        File(root + wxS("/sub1/x.mp3"));
        MakeDir(root + wxS("/sub1/deep"));
        File(root + wxS("/sub1/deep/y.mp3"));
        MakeDir(root + wxS("/sub2"));
        File(root + wxS("/sub2/z.mP3"));
        Link(wxS(".."), root + wxS("/sub2/loop"));
        Link(wxS("b.mp3"), root + wxS("/sub2/a.mp3"));
        Link(wxS("a.mp3"), root + wxS("/sub2/b.mp3"));
        Link(wxS("sub1"), root + wxS("/zz-again"));
        Link(outside, root + wxS("/alias"));
        MakeDir(root + wxS("/.hid"));
        File(root + wxS("/.hid/h.mp3"));
        MakeDir(root + wxS("/locked"));
        File(root + wxS("/locked/l.mp3"));
    }

    TempDir tmp;
    wxString root, outside;
};

TEST(Mp3FolderWalkNames, Mp3ExtensionInAnyCase)
{
    struct Case
    {
        const char* name;
        bool mp3;
    } cases[] = {{"a.mp3", true},  {"A.MP3", true},   {"a.Mp3", true}, {".mp3", true},     {"mp3", false},
                 {"a.mp4", false}, {"a.mp3 ", false}, {"amp3", false}, {"a.mp3.x", false}, {"a.m p3", false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.mp3, Mp3FolderWalk::IsMp3Name(c.name)) << c.name;
}

TEST_F(WalkTree, RecursiveSubfoldersFirstInByteOrderEachFolderOnce)
{
    HeadlessProgress ui;
    FailingLister lister;
    lister.refused = {"/locked"};
    std::vector<wxString> found;
    Mp3FolderWalk walk(ui, found, lister);
    EXPECT_EQ(10, walk.walk(root, true));
    const std::vector<std::string> expected = {
        ".hid/h.mp3",       // hidden folders are entered
        "alias/o.mp3",      // a link to a folder not seen before is followed
        "sub1/deep/y.mp3",  // depth first, subfolders before files
        "sub1/x.mp3",
        "sub2/z.mP3",       // sub2/loop leads back to the root: not entered
        ".hidden.mp3",      // zz-again is sub1 again: not entered; locked is skipped
        "B.MP3",
        "a.mp3",
        "link.mp3",         // a link to a regular file is a file
        "\xc3\xa9t\xc3\xa9.Mp3",
    };
    EXPECT_EQ(expected, Utf8(found));
    EXPECT_EQ(6u, walk.foldersEntered()); // .hid alias dir.mp3 sub1 sub1/deep sub2
    EXPECT_FALSE(ui.isProgressShown()); // fewer than ten folders
}

TEST_F(WalkTree, NotRecursiveListsOnlyTheFolderItself)
{
    HeadlessProgress ui;
    std::vector<wxString> found;
    Mp3FolderWalk walk(ui, found);
    EXPECT_EQ(5, walk.walk(root + wxS("/"), false));
    const std::vector<std::string> expected = {".hidden.mp3", "B.MP3", "a.mp3", "link.mp3",
                                               "\xc3\xa9t\xc3\xa9.Mp3"};
    EXPECT_EQ(expected, Utf8(found));
    EXPECT_EQ(0u, walk.foldersEntered());
}

TEST_F(WalkTree, UnlistableFolderItselfIsAFailure)
{
    HeadlessProgress ui;
    std::vector<wxString> found;
    FailingLister lister;
    lister.refused = {"/music"};
    EXPECT_EQ(-1, Mp3FolderWalk(ui, found, lister).walk(root, true));
    EXPECT_EQ(-1, Mp3FolderWalk(ui, found).walk(root + wxS("/missing"), true));
    EXPECT_EQ(-1, Mp3FolderWalk(ui, found).walk(root + wxS("/a.mp3"), false));
    EXPECT_TRUE(found.empty());
}

// MP3 names that are no regular file are named with why, in the order of the paths
// found, and never opened: reading /dev/zero or the pipe would never end.
TEST_F(WalkTree, NamesThatAreNoRegularFileAreLeftOutWithWhy)
{
    const std::string loop = "open: Too many levels of symbolic links";
    const std::string other = "not a regular file";
    const std::vector<std::pair<std::string, std::string>> top = {
        {"dangling.mp3", "open: No such file or directory"},
        {"loop1.mp3", loop},
        {"pipe.mp3", other},
        {"sock.mp3", other},
        {"x.mp3", other},
    };
    for (bool recursive : {false, true})
    {
        SCOPED_TRACE(recursive);
        HeadlessProgress ui;
        std::vector<wxString> found;
        Mp3FolderWalk walk(ui, found);
        walk.walk(root, recursive);
        std::vector<std::pair<std::string, std::string>> leftOut;
        for (const Mp3FolderWalk::LeftOut& l : walk.leftOut())
            leftOut.emplace_back(std::string(l.path.utf8_str()), std::string(l.reason.utf8_str()));
        std::vector<std::pair<std::string, std::string>> expected;
        if (recursive)
            expected = {{"sub2/a.mp3", loop}, {"sub2/b.mp3", loop}};
        expected.insert(expected.end(), top.begin(), top.end());
        EXPECT_EQ(expected, leftOut);
    }
}

// With the rights of an ordinary user a folder of mode 000 really cannot be read.
TEST_F(WalkTree, FolderWithoutPermissionIsSkippedForAnOrdinaryUser)
{
    if (::geteuid() != 0)
    {
        ASSERT_EQ(0, ::chmod(B(root + wxS("/locked")).c_str(), 0));
    }
    else
    {
        // Root reads any folder: walk in a child that gives up root for "nobody".
        ASSERT_EQ(0, ::chmod(B(tmp.path()).c_str(), 0755));
        ASSERT_EQ(0, ::chmod(B(root + wxS("/locked")).c_str(), 0));
    }
    int fds[2];
    ASSERT_EQ(0, ::pipe(fds));
    const pid_t pid = ForkTestChild();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        ::close(fds[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(77);
        HeadlessProgress ui;
        std::vector<wxString> found;
        Mp3FolderWalk walk(ui, found);
        walk.walk(root, true);
        std::string out;
        for (const wxString& s : found)
            out += std::string(s.utf8_str()) + "\n";
        const bool ok = ::write(fds[1], out.data(), out.size()) == ssize_t(out.size());
        ::_exit(ok ? 0 : 1);
    }
    ::close(fds[1]);
    std::string out;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::chmod(B(root + wxS("/locked")).c_str(), 0755);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "cannot give up root here";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(std::string::npos, out.find("locked/")) << out;
    EXPECT_NE(std::string::npos, out.find("sub2/z.mP3\n")) << out;
    EXPECT_NE(std::string::npos, out.find("\nB.MP3\n")) << out;
}

// 25 folders with one file each: the dialog appears at the tenth folder, counts and
// names the folders, and Stop ends the search before the next folder.
TEST(Mp3FolderWalkProgress, EveryTenthFolderReportsAndStopEndsTheSearch)
{
    TempDir tmp;
    for (int i = 0; i < 25; ++i)
    {
        const wxString d = tmp.file(wxString::Format(wxS("d%02d"), i));
        MakeDir(d);
        File(d + wxS("/t.mp3"));
    }
    File(tmp.file(wxS("top.mp3")));

    {
        HeadlessProgress ui;
        ui.setSearchingStage();
        std::vector<wxString> found;
        std::vector<std::string> details;
        ui.onEvents = [&] { details.push_back(std::string(ui.detail().utf8_str())); };
        Mp3FolderWalk walk(ui, found);
        EXPECT_EQ(26, walk.walk(tmp.path(), true));
        EXPECT_EQ(25u, walk.foldersEntered());
        EXPECT_EQ((std::vector<uint32_t>{9, 19}), ui.shownCounts());
        EXPECT_EQ((std::vector<std::string>{"d09", "d19"}), details);
        EXPECT_TRUE(ui.isProgressShown());
        EXPECT_FALSE(ui.uiEnabled());
    }
    {
        HeadlessProgress ui;
        ui.setSearchingStage();
        ui.pressStopAt(19); // during the event round at the 20th folder
        std::vector<wxString> found;
        Mp3FolderWalk walk(ui, found);
        EXPECT_EQ(19, walk.walk(tmp.path(), true));
        EXPECT_TRUE(walk.stopped());
        EXPECT_EQ(20u, walk.foldersEntered());
        ASSERT_EQ(19u, found.size());
        EXPECT_EQ(wxS("d18/t.mp3"), found.back()); // nothing of d19 or of the top folder
    }
}

TEST(WorkingDirScope, EntersAndRestoresEvenWhenTheOldFolderWasRenamed)
{
    TempDir tmp;
    const wxString a = tmp.file(wxS("a")), b = tmp.file(wxS("b"));
    MakeDir(a);
    MakeDir(b);
    char before[4096];
    ASSERT_TRUE(::getcwd(before, sizeof before));
    {
        WorkingDirScope outer(a);
        ASSERT_TRUE(outer.ok());
        {
            WorkingDirScope inner(b);
            ASSERT_TRUE(inner.ok());
            File(wxS("here"));
            ASSERT_EQ(0, ::rename(B(a).c_str(), B(tmp.file(wxS("a2"))).c_str()));
        }
        EXPECT_TRUE(WriteAll(wxS("back"), "x"));
        WorkingDirScope missing(tmp.file(wxS("nope")));
        EXPECT_FALSE(missing.ok());
        WorkingDirScope file(tmp.file(wxS("b/here")));
        EXPECT_FALSE(file.ok());
    }
    char after[4096];
    ASSERT_TRUE(::getcwd(after, sizeof after));
    EXPECT_STREQ(before, after);
    EXPECT_TRUE(wxFileExists(tmp.file(wxS("b/here"))));
    EXPECT_TRUE(wxFileExists(tmp.file(wxS("a2/back")))); // the renamed folder was current again
}
} // namespace
