#include <gtest/gtest.h>

#include "FuseMount.h"
#include "TestSupport.h"
#include "fio/FileIO.h"
#include "tag/MP3File.h"
#include "fio/SaveJournal.h"
#include "fio/SaveNotes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace
{
// File systems as a rename meets them.
struct Disk
{
    const char* name;
    fio::Faults::Quirks quirks;
};
const Disk kDisks[] = {
    {"local", {}},
    {"NFS (no RENAME_NOREPLACE, links)", {EINVAL, 0, false}},
    {"FUSE without the flag (ENOSYS)", {ENOSYS, 0, false}},
    {"no flag, no links (EOPNOTSUPP, EPERM)", {EOPNOTSUPP, EPERM, false}},
    {"vfat (case-insensitive)", {0, EPERM, true}},
    {"SMB (case-insensitive, no flag, no links)", {EINVAL, EOPNOTSUPP, true}},
};

std::vector<wxString> Names(std::initializer_list<const wchar_t*> names)
{
    return std::vector<wxString>(names.begin(), names.end());
}

struct QuirksScope
{
    explicit QuirksScope(const fio::Faults::Quirks& q) { fio::Faults::setQuirks(q); }
    ~QuirksScope() { fio::Faults::reset(); }
};
} // namespace

// On every disk a rename takes a free name, refuses a taken one (another file, a
// link to the file, another file differing in letter case on a case-sensitive
// disk) with "File exists", and changes the letter case of the file's own name;
// nothing else in the folder changes, and no temporary name is left.
TEST(RenameQuirks, RenamesNeverReplaceAndCaseChangesTakeOnEveryDisk)
{
    struct Case
    {
        const wchar_t* from;
        const wchar_t* to;
        bool ok;
    };
    // The folder: a.mp3, other.mp3, c.mp3 and C.mp3 (on a case-sensitive disk only),
    // link.mp3 -> other.mp3 and L.mp3 -> l.mp3.
    const Case cases[] = {
        {L"a.mp3", L"b.mp3", true},
        {L"a.mp3", L"A.mp3", true},         // letter case alone
        {L"a.mp3", L"A.MP3", true},
        {L"a.mp3", L"other.mp3", false},    // another file
        {L"link.mp3", L"other.mp3", false}, // the file the link leads to
        {L"l.mp3", L"L.mp3", false},        // a link to this file under that name
        {L"L.mp3", L"l.mp3", false},        // the file this link leads to
        {L"c.mp3", L"C.mp3", false},        // another file differing in case
    };
    for (const Disk& disk : kDisks)
        for (const Case& c : cases)
        {
            const bool caseInsensitive = disk.quirks.caseInsensitive;
            if (caseInsensitive && (wxString(c.from) == wxS("c.mp3") || wxString(c.from).CmpNoCase(wxS("l.mp3")) == 0))
                continue; // two names differing in case alone cannot both exist there
            SCOPED_TRACE(std::string(disk.name) + ": " + wxString(c.from).utf8_string() + " -> " +
                         wxString(c.to).utf8_string());
            TempDir dir;
            ASSERT_TRUE(WriteAll(dir.file(wxS("a.mp3")), "a"));
            ASSERT_TRUE(WriteAll(dir.file(wxS("other.mp3")), "other"));
            ASSERT_EQ(0, ::symlink("other.mp3", fio::PathBytes(dir.file(wxS("link.mp3"))).c_str()));
            if (!caseInsensitive)
            {
                ASSERT_TRUE(WriteAll(dir.file(wxS("c.mp3")), "c"));
                ASSERT_TRUE(WriteAll(dir.file(wxS("C.mp3")), "C"));
                ASSERT_TRUE(WriteAll(dir.file(wxS("l.mp3")), "l"));
                ASSERT_EQ(0, ::symlink("l.mp3", fio::PathBytes(dir.file(wxS("L.mp3"))).c_str()));
            }
            const std::vector<wxString> before = FolderNames(dir.path());
            const std::string bytes = ReadAll(dir.file(c.from));

            QuirksScope quirks(disk.quirks);
            const bool free = fio::CanRenameNoReplace(dir.file(c.from), dir.file(c.to));
            const bool ok = fio::RenameNoReplace(dir.file(c.from), dir.file(c.to));
            const int error = fio::LastError();
            fio::Faults::reset();

            EXPECT_EQ(c.ok, free);
            ASSERT_EQ(c.ok, ok) << fio::ErrorText(error);
            std::vector<wxString> after = before;
            if (ok)
            {
                after.erase(std::find(after.begin(), after.end(), wxString(c.from)));
                after.push_back(c.to);
                std::sort(after.begin(), after.end());
                EXPECT_EQ(bytes, ReadAll(dir.file(c.to)));
            }
            else
            {
                EXPECT_EQ(EEXIST, error) << fio::ErrorText(error);
                EXPECT_EQ(bytes, ReadAll(dir.file(c.from)));
            }
            EXPECT_EQ(after, FolderNames(dir.path()));
            EXPECT_EQ("other", ReadAll(dir.file(wxS("other.mp3"))));
        }
}

// A save through MP3File renames on each disk, a change of letter case included,
// and writes the tags with it.
TEST(RenameQuirks, SaveRenamesOnEveryDisk)
{
    for (const Disk& disk : kDisks)
        for (const wchar_t* name : {L"New name.mp3", L"A.MP3"})
        {
            SCOPED_TRACE(std::string(disk.name) + ": " + wxString(name).utf8_string());
            TempDir dir;
            ASSERT_TRUE(WriteAll(dir.file(wxS("a.mp3")), ReadAll(FixturePath(wxS("id3v23.mp3")))));
            MP3File f(CommonTag);
            ASSERT_TRUE(f.load(dir.file(wxS("a.mp3")), dir.path()));
            f.setField(MP3FieldCode::Filename, name);
            f.setField(MP3FieldCode::Title, wxS("Renamed"));
            QuirksScope quirks(disk.quirks);
            ASSERT_TRUE(f.save()) << f.lastFailure().text();
            fio::Faults::reset();
            EXPECT_FALSE(f.isModified());
            EXPECT_EQ(Names({name}), FolderNames(dir.path()));
            EXPECT_EQ(dir.file(name), f.fullPath());
            MP3File again(CommonTag);
            ASSERT_TRUE(again.load(dir.file(name), dir.path()));
            EXPECT_EQ(wxS("Renamed"), again.getField(MP3FieldCode::Title));
        }
}

// On a FAT disk through fusefat, which finds the file under any letter case of its
// name with an inode of its own for each spelling, a change of letter case alone is
// free and a save makes it; a name another file holds in another case stays refused.
TEST(RenameQuirks, CaseChangeOnFusefat)
{
    FatMount fat;
    if (!fat.unavailable().empty())
        GTEST_SKIP() << "no FAT disk through FUSE: " << fat.unavailable();
    const std::string original = ReadAll(FixturePath(wxS("id3v23.mp3")));
    ASSERT_TRUE(WriteAll(fat.file(wxS("a.mp3")), original));
    ASSERT_TRUE(WriteAll(fat.file(wxS("other.mp3")), "other"));
    EXPECT_TRUE(fio::CanRenameNoReplace(fat.file(wxS("a.mp3")), fat.file(wxS("A.MP3"))));

    MP3File f(CommonTag);
    ASSERT_TRUE(f.load(fat.file(wxS("a.mp3")), fat.path()));
    f.setField(MP3FieldCode::Filename, wxS("A.MP3"));
    f.setField(MP3FieldCode::Title, wxS("Renamed"));
    ASSERT_TRUE(f.save()) << f.lastFailure().text();
    EXPECT_EQ(Names({L"A.MP3", L"other.mp3"}), FolderNames(fat.path()));
    MP3File again(CommonTag);
    ASSERT_TRUE(again.load(fat.file(wxS("A.MP3")), fat.path()));
    EXPECT_EQ(wxS("Renamed"), again.getField(MP3FieldCode::Title));

    EXPECT_FALSE(fio::CanRenameNoReplace(fat.file(wxS("A.MP3")), fat.file(wxS("OTHER.mp3"))));
    EXPECT_FALSE(fio::RenameNoReplace(fat.file(wxS("A.MP3")), fat.file(wxS("OTHER.mp3"))));
    EXPECT_EQ(EEXIST, fio::LastError());
    EXPECT_EQ(Names({L"A.MP3", L"other.mp3"}), FolderNames(fat.path()));
    EXPECT_EQ("other", ReadAll(fat.file(wxS("other.mp3"))));
}

// A rename that fails after the tags were written keeps the wanted name in the
// Filename field and the file modified, so that the next save renames it.
TEST(RenameQuirks, FailedRenameKeepsTheWantedName)
{
    const std::string original = ReadAll(FixturePath(wxS("id3v23.mp3")));
    bool reached = false;
    // The n-th call of the save fails: the first n for which that is the rename.
    for (long n = 1; n < 200 && !reached; ++n)
    {
        TempDir dir;
        ASSERT_TRUE(WriteAll(dir.file(wxS("a.mp3")), original));
        MP3File f(CommonTag);
        ASSERT_TRUE(f.load(dir.file(wxS("a.mp3")), dir.path()));
        f.setField(MP3FieldCode::Filename, wxS("b.mp3"));
        f.setField(MP3FieldCode::Title, wxS("New"));
        bool saved;
        {
            QuirksScope quirks({EINVAL, EPERM, false});
            fio::Faults::failAt(n, EACCES);
            saved = f.save();
        }
        if (saved || f.lastFailure().step != FileFailure::Rename)
            continue;
        reached = true;
        EXPECT_EQ(wxS("rename: Permission denied"), f.lastFailure().text());
        EXPECT_TRUE(f.isModified());
        EXPECT_EQ(wxS("b.mp3"), f.getField(MP3FieldCode::Filename));
        EXPECT_EQ(dir.file(wxS("a.mp3")), f.fullPath());
        EXPECT_EQ(Names({L"a.mp3"}), FolderNames(dir.path()));

        ASSERT_TRUE(f.save()) << f.lastFailure().text();
        EXPECT_FALSE(f.isModified());
        EXPECT_EQ(Names({L"b.mp3"}), FolderNames(dir.path()));
        MP3File again(CommonTag);
        ASSERT_TRUE(again.load(dir.file(wxS("b.mp3")), dir.path()));
        EXPECT_EQ(wxS("New"), again.getField(MP3FieldCode::Title));
    }
    EXPECT_TRUE(reached);
}

// Where the disk refuses RENAME_NOREPLACE, a rename links the file under the new
// name, checks that the name holds it, then removes the old name. A file that
// another program renamed to the new name between those steps is never removed:
// the rename fails with "another file took the name", and the file keeps its old
// name and its wanted one, to be saved again. The same on a FUSE passthrough,
// which refuses the flag itself.
TEST(RenameQuirks, FileThatTookTheNameBetweenTheStepsStays)
{
    const std::string original = ReadAll(FixturePath(wxS("id3v23.mp3")));
    FuseMount fuse;
    for (const int variant : {0, 1, 2})
    {
        const bool bySave = variant > 0, onFuse = variant == 2;
        SCOPED_TRACE(onFuse ? "a save on a FUSE disk" : bySave ? "a save" : "the rename alone");
        if (onFuse && !fuse.unavailable().empty())
        {
            std::printf("skipped: %s\n", fuse.unavailable().c_str());
            continue;
        }
        TempDir local;
        const wxString folder = onFuse ? fuse.path() : local.path();
        const wxString from = folder + wxS("/a.mp3"), to = folder + wxS("/b.mp3");
        const wxString incoming = folder + wxS("/incoming");
        ASSERT_TRUE(WriteAll(from, original));
        ASSERT_TRUE(WriteAll(incoming, "another program's file"));
        MP3File f(CommonTag);
        ASSERT_TRUE(f.load(from, folder));
        f.setField(MP3FieldCode::Filename, wxS("b.mp3"));
        // The rename's own checked call, then the one after its link.
        fio::Faults::runAt(2, [&] { ::rename(fio::PathBytes(incoming).c_str(), fio::PathBytes(to).c_str()); });
        QuirksScope quirks(onFuse ? fio::Faults::Quirks() : fio::Faults::Quirks{EINVAL, 0, false});
        wxString reason;
        const bool ok = bySave ? f.save() : fio::RenameNoReplace(from, to, &reason);
        fio::Faults::reset();
        EXPECT_FALSE(ok);
        if (bySave)
        {
            EXPECT_EQ(wxS("rename: another file took the name"), f.lastFailure().text());
            EXPECT_TRUE(f.isModified());
            EXPECT_EQ(from, f.fullPath());
        }
        else
        {
            EXPECT_EQ(wxS("another file took the name"), reason);
        }
        EXPECT_TRUE(ReadAll(to) == "another program's file");
        EXPECT_TRUE(original == ReadAll(from));
        EXPECT_EQ(Names({L"a.mp3", L"b.mp3"}), FolderNames(folder));
    }
}

// A change of letter case through a temporary name on a case-insensitive disk,
// killed after the temporary name was linked and before the old name was unlinked
// (a disk without RENAME_NOREPLACE): the file holds its old spelling and the
// temporary name. The wanted name finds the old spelling there, so only the
// spelling the folder lists tells the rename was not finished: the folder load
// says what the file is named now.
TEST(RenameQuirks, CaseChangeKilledBetweenItsLinkAndItsUnlinkIsToldAsListed)
{
    TempDir state;
    EnvVar stateHome("XDG_STATE_HOME", state.path());
    TempDir dir;
    const wxString from = dir.file(wxS("Song.mp3")), to = dir.file(wxS("song.mp3"));
    ASSERT_TRUE(WriteAll(from, "song"));
    struct stat st;
    ASSERT_EQ(0, ::stat(fio::PathBytes(from).c_str(), &st));
    const wxString temp = dir.file(wxString::Format(wxS(".lumivox-%llu.lvrename.mp3"), (unsigned long long)st.st_ino));
    {
        fio::SaveJournal::RenameRecord record;
        ASSERT_TRUE(record.write(fio::PathBytes(from), fio::PathBytes(to), fio::PathBytes(temp), st));
        ASSERT_EQ(0, ::link(fio::PathBytes(from).c_str(), fio::PathBytes(temp).c_str()));
        record.keep();
    }
    std::vector<FileNote> notes;
    {
        QuirksScope disk({EINVAL, 0, true});
        const fio::SaveJournal::LoadScope load(dir.path(), &notes);
    }
    const std::vector<wxString> names = FolderNames(dir.path());
    ASSERT_EQ(1u, names.size());
    ASSERT_EQ(1u, notes.size());
    EXPECT_EQ(dir.file(names[0]), notes[0].path);
    EXPECT_EQ(names[0] == wxS("song.mp3") ? SaveNote::RenameFinished : SaveNote::RenameUndone, notes[0].note.kind)
        << names[0];
    EXPECT_EQ("song", ReadAll(dir.file(names[0])));
    EXPECT_TRUE(FolderNames(fio::SaveJournal::Folder()).empty());
}

// A case change killed between its two steps, its folder away (a disk unplugged, a
// folder renamed) when the program starts: the record waits, and the load of the
// folder once it is back finishes the rename, so the file is not left under its
// temporary name.
TEST(RenameQuirks, CaseChangeKilledWhileItsFolderIsAwayIsFinishedWhenItIsBack)
{
    TempDir state;
    EnvVar stateHome("XDG_STATE_HOME", state.path());
    TempDir dir, elsewhere;
    const wxString album = dir.file(wxS("Album")), away = elsewhere.file(wxS("Album"));
    MakeDir(album);
    const wxString from = album + wxS("/Song.mp3"), to = album + wxS("/song.mp3");
    ASSERT_TRUE(WriteAll(from, "song"));
    struct stat st;
    ASSERT_EQ(0, ::stat(fio::PathBytes(from).c_str(), &st));
    const wxString temp = album + wxString::Format(wxS("/.lumivox-%llu.lvrename.mp3"), (unsigned long long)st.st_ino);
    {
        fio::SaveJournal::RenameRecord record;
        ASSERT_TRUE(record.write(fio::PathBytes(from), fio::PathBytes(to), fio::PathBytes(temp), st));
        ASSERT_EQ(0, ::rename(fio::PathBytes(from).c_str(), fio::PathBytes(temp).c_str()));
        record.keep();
    }
    ASSERT_EQ(0, ::rename(fio::PathBytes(album).c_str(), fio::PathBytes(away).c_str()));
    std::vector<FileNote> notes;
    fio::SaveJournal::TidyAtStart(&notes);
    ASSERT_EQ(0, ::rename(fio::PathBytes(away).c_str(), fio::PathBytes(album).c_str()));
    notes.clear();
    {
        const fio::SaveJournal::LoadScope load(album, &notes);
    }
    EXPECT_EQ(std::vector<wxString>{wxS("song.mp3")}, FolderNames(album));
    EXPECT_EQ("song", ReadAll(to));
    ASSERT_EQ(1u, notes.size());
    EXPECT_EQ(SaveNote::RenameFinished, notes[0].note.kind);
    EXPECT_TRUE(FolderNames(fio::SaveJournal::Folder()).empty());
}
