/*
 * Tests fio::IsOwnFolder, which decides whether a path is a folder of the user's own. Root is
 * needed to make files owned by another user, so most cases skip when not run as root. The table
 * test builds each case in a fresh TempDir and checks both the boolean result and fio::LastError.
 * A second test has missing folders made with mode 0700, and a parent that others may write blocks
 * that. The last test points XDG_STATE_HOME through another user's link and checks that a save in
 * place is refused and writes nothing there.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "fio/FileIO.h"
#include "tag/MP3File.h"
#include "fio/OwnFolder.h"
#include "fio/SaveJournal.h"

#include <cerrno>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

// What the program keeps for the user alone lives only in a folder of the user's
// own that no one else may write, reached through no other user's link.
namespace
{
// Makes the folder, then sets its mode with chmod, which the umask does not filter, so each case
// tests exactly the bits it names.
wxString Folder(const TempDir& dir, const wxString& name, mode_t mode)
{
    const wxString f = dir.file(name);
    MakeDir(f);
    EXPECT_EQ(0, ::chmod(fio::PathBytes(f).c_str(), mode));
    return f;
}

// A group of others ("nogroup").
gid_t GroupOfOthers()
{
    // Falls back to a fixed gid when the group is missing; either way the group is not root's,
    // which the chown case needs.
    const struct group* g = ::getgrnam("nogroup");
    return g ? g->gr_gid : gid_t(65534);
}

void Link(const wxString& target, const wxString& link)
{
    // A relative target is resolved from the link's own folder, as the "a/b" link below relies on.
    EXPECT_EQ(0, ::symlink(fio::PathBytes(target).c_str(), fio::PathBytes(link).c_str()));
}
} // namespace

TEST(OwnFolder, OnlyAFolderOfTheUsersOwnThroughNoOtherUsersLink)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's files are made by root";
    struct Case
    {
        const char* name;
        std::function<wxString(const TempDir&)> make;   // the folder's path
        // The errno fio::LastError must report after the check; IsOwnFolder must return true
        // exactly when this is 0.
        int error;                                       // 0: it passes
    };
    const Case cases[] = {
        {"private", [](const TempDir& d) { return Folder(d, wxS("f"), 0700); }, 0},
        {"others may read", [](const TempDir& d) { return Folder(d, wxS("f"), 0755); }, 0},
        {"others may write", [](const TempDir& d) { return Folder(d, wxS("f"), 0777); }, EPERM},
        {"another group may write",
         [](const TempDir& d) {
             const wxString f = Folder(d, wxS("f"), 0770);
             // A uid of -1 leaves the owner as it is, so only the group changes.
             EXPECT_EQ(0, ::chown(fio::PathBytes(f).c_str(), uid_t(-1), GroupOfOthers()));
             return f;
         },
         EPERM},
        // Root's group is root's alone, as a user's private group is the user's.
        {"the user's own group may write", [](const TempDir& d) { return Folder(d, wxS("f"), 0770); }, 0},
        {"in a folder the user's own group may write",
         [](const TempDir& d) {
             Folder(d, wxS("g"), 0775);
             return Folder(d, wxS("g/f"), 0700);
         },
         0},
        {"another user's",
         [](const TempDir& d) {
             const wxString f = Folder(d, wxS("f"), 0700);
             EXPECT_TRUE(GiveToAnotherUser(f));
             return f;
         },
         EPERM},
        {"through the user's link, relative and on",
         [](const TempDir& d) {
             Folder(d, wxS("a"), 0700);
             Folder(d, wxS("a/b"), 0700);
             // "l" holds the relative "a/b" and leads to d/a/b, so "l/../b" names d/a/b only when
             // the link is followed before ".." is applied; read by its text alone it would be
             // d/b, which does not exist.
             Link(wxS("a/b"), d.file(wxS("l")));
             return d.file(wxS("l/../b"));
         },
         0},
        {"through another user's link",
         [](const TempDir& d) {
             const wxString target = Folder(d, wxS("f"), 0700);
             Link(target, d.file(wxS("l")));
             // The target is still the user's private folder, so the EPERM expected here comes
             // from the link alone.
             EXPECT_TRUE(GiveToAnotherUser(d.file(wxS("l"))));
             return d.file(wxS("l"));
         },
         EPERM},
        {"in a folder others may write",
         [](const TempDir& d) {
             Folder(d, wxS("open"), 0777);
             return Folder(d, wxS("open/f"), 0700);
         },
         EPERM},
        {"in a sticky folder others may write",
         [](const TempDir& d) {
             // The sticky bit (01777) stops others from removing or renaming entries they do not
             // own, which is why this case passes while the plain 0777 case fails.
             Folder(d, wxS("tmp"), 01777);
             return Folder(d, wxS("tmp/f"), 0700);
         },
         0},
        {"in another user's folder",
         [](const TempDir& d) {
             const wxString outer = Folder(d, wxS("o"), 0755);
             const wxString f = Folder(d, wxS("o/f"), 0700);
             // Given away after the inner folder is made, so f itself is still the user's and only
             // its parent fails.
             EXPECT_TRUE(GiveToAnotherUser(outer));
             return f;
         },
         EPERM},
        {"missing", [](const TempDir& d) { return d.file(wxS("missing/f")); }, ENOENT},
        {"not a folder",
         [](const TempDir& d) {
             EXPECT_TRUE(WriteAll(d.file(wxS("file")), "x"));
             return d.file(wxS("file"));
         },
         ENOTDIR},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = fio::PathBytes(c.make(dir));
        // Clears any error left by the setup steps, so the errno checked next comes from
        // IsOwnFolder alone.
        fio::ClearLastError();
        EXPECT_EQ(c.error == 0, fio::IsOwnFolder(path));
        EXPECT_EQ(c.error, fio::LastError());
    }
}

// Missing folders are made (mode 0700) only where the folders above them pass.
TEST(OwnFolder, MissingFoldersAreMadeWhereTheWayPasses)
{
    TempDir dir;
    const std::string made = fio::PathBytes(dir.file(wxS("a/b/c")));
    // Makes a, a/b and a/b/c in turn, since none of them exist yet.
    EXPECT_TRUE(fio::IsOwnFolder(made, fio::MakeFolder::Yes));
    struct stat st;
    ASSERT_EQ(0, ::stat(made.c_str(), &st));
    // The 07777 mask drops the file-type bits and keeps the permission and special bits.
    EXPECT_EQ(0700u, st.st_mode & 07777);
    if (::geteuid() != 0)
        return;
    const wxString open = Folder(dir, wxS("open"), 0777);
    EXPECT_FALSE(fio::IsOwnFolder(fio::PathBytes(open + wxS("/a/b")), fio::MakeFolder::Synced));
    EXPECT_EQ(EPERM, fio::LastError());
    // Nothing may be made under the refused folder, not even its first missing level.
    EXPECT_TRUE(FolderNames(open).empty());
}

// The journal of saves in place is not followed through another user's link in
// the state folder: a save in place (a file with two names) is refused, says why,
// and writes nothing there.
TEST(OwnFolder, JournalIsNotFollowedThroughAnotherUsersLink)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's files are made by root";
    TempDir state, theirs, dir;
    // theirs becomes world-writable and another user's, and state's link to it is then given away
    // too.
    ASSERT_EQ(0, ::chmod(fio::PathBytes(theirs.path()).c_str(), 0777));
    ASSERT_TRUE(GiveToAnotherUser(theirs.path()));
    Link(theirs.path(), state.file(wxS("Lumivox")));
    ASSERT_TRUE(GiveToAnotherUser(state.file(wxS("Lumivox"))));
    // Points the state folder, where the journal is kept, at state for as long as stateHome
    // exists.
    EnvVar stateHome("XDG_STATE_HOME", state.path());

    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    const wxString path = dir.file(wxS("song.mp3"));
    ASSERT_TRUE(WriteAll(path, original));
    // A second hard link gives the file two names, which makes the save an in-place one.
    ASSERT_EQ(0, ::link(fio::PathBytes(path).c_str(), fio::PathBytes(dir.file(wxS("other.mp3"))).c_str()));
    MP3File f(CommonTag);
    ASSERT_TRUE(f.load(path));
    f.setField(MP3FieldCode::Comment, wxString(wxS('q'), 3000));
    EXPECT_FALSE(f.save());
    EXPECT_TRUE(f.lastFailure().text().Contains(wxS("the journal of in-place saves"))) << f.lastFailure().text();
    EXPECT_TRUE(original == ReadAll(path));
    // The refused save must leave no entry at all in the other user's folder.
    EXPECT_TRUE(FolderNames(theirs.path()).empty());
}
