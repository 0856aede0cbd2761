#include <gtest/gtest.h>

#include "ChildHold.h"
#include "ChildProcess.h"
#include "FuseMount.h"
#include "Mp3Maker.h"
#include "LogCapture.h"
#include "Mp3Maker.h"
#include "TestSupport.h"
#include "fio/FileIO.h"
#include "tag/MP3File.h"
#include "tag/MusicMatchTag.h"
#include "fio/PathText.h"
#include "fio/SaveJournal.h"
#include "fio/SideNames.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <functional>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <wx/dir.h>
#include <wx/filefn.h>

namespace
{
std::unique_ptr<MP3File> Load(const wxString& path, TagMode mode = CommonTag)
{
    std::unique_ptr<MP3File> f(new MP3File(mode));
    EXPECT_TRUE(f->load(path));
    return f;
}

// Bytes of the ID3v2 tag at the start (header included).
size_t Id3v2Size(const std::string& b)
{
    if (b.size() < 10 || b.compare(0, 3, "ID3") != 0)
        return 0;
    const auto* h = reinterpret_cast<const uint8_t*>(b.data());
    return 10 + ((size_t(h[6]) << 21) | (size_t(h[7]) << 14) | (size_t(h[8]) << 7) | h[9]);
}

// A file with an ID3v2 tag, a Lyrics3 block and an ID3v1 tag.
std::string ThreeTagFile()
{
    TempDir dir;
    const wxString path = dir.file(wxS("t.mp3"));
    EXPECT_TRUE(WriteAll(path, ReadAll(FixturePath(wxS("v1v2.mp3")))));
    std::unique_ptr<MP3File> f = Load(path);
    f->setField(MP3FieldCode::Writer, wxS("Old writer"));
    EXPECT_TRUE(f->save());
    return ReadAll(path);
}

// One edit of all three blocks; `grow` makes the ID3v2 tag outgrow its room.
void EditAll(MP3File& f, bool grow)
{
    f.setField(MP3FieldCode::Title, wxS("New"));
    f.setField(MP3FieldCode::Writer, wxS("A writer whose name is long enough for the block"));
    if (grow)
        f.setField(MP3FieldCode::Comment, wxString(wxS('k'), 3000));
}
} // namespace

// Every counted call of a save that changes the ID3v2 tag, the Lyrics3 block and
// the ID3v1 tag fails in turn, with EIO at any call or ENOSPC at each write: the
// file is byte for byte the old one after a failed save, the new one after a
// successful one, and no other file is left in the folder.
TEST(Save, AllOrNothingAtEveryFault)
{
    const std::string original = ThreeTagFile();
    struct Case
    {
        const char* name;
        bool grow;
        int err;
        fio::Faults::Kind kind;
        bool unnamed;   // the file system has unnamed files
    } cases[] = {
        {"in place, EIO", false, EIO, fio::Faults::AnyCall, true},
        {"grown, EIO", true, EIO, fio::Faults::AnyCall, true},
        {"in place, ENOSPC", false, ENOSPC, fio::Faults::WritesOnly, true},
        {"grown, ENOSPC", true, ENOSPC, fio::Faults::WritesOnly, true},
        {"grown without unnamed files, EIO", true, EIO, fio::Faults::AnyCall, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fio::Faults::setUnnamedFiles(c.unnamed);
        TempDir dir;
        const wxString path = dir.file(wxS("f.mp3"));
        std::string expected;
        long n = 1;
        for (; n < 300; ++n)
        {
            SCOPED_TRACE(n);
            ASSERT_TRUE(WriteAll(path, original));
            std::unique_ptr<MP3File> f = Load(path);
            EditAll(*f, c.grow);
            fio::Faults::failAt(n, c.err, c.kind);
            const bool ok = f->save();
            const bool hit = fio::Faults::calls() >= n;
            fio::Faults::reset();
            EXPECT_EQ(std::vector<wxString>{wxS("f.mp3")}, FolderNames(dir.path()));
            if (!ok)
            {
                EXPECT_EQ(original, ReadAll(path));
                EXPECT_TRUE(f->isModified());
                EXPECT_NE(FileFailure::None, f->lastFailure().step);
                EXPECT_EQ(c.err, f->lastFailure().error) << f->lastFailure().text();
                continue;
            }
            const std::string now = ReadAll(path);
            if (expected.empty())
            {
                // The first save that was let through is the reference.
                std::unique_ptr<MP3File> g = Load(path);
                EXPECT_EQ(wxS("New"), g->getTagField(MP3FieldCode::Title, Id3v2Tag));
                EXPECT_EQ(wxS("New"), g->getTagField(MP3FieldCode::Title, Id3v1Tag));
                EXPECT_EQ(wxS("A writer whose name is long enough for the block"),
                          g->getTagField(MP3FieldCode::Writer, Id3v1Tag));
                EXPECT_TRUE(g->id3v1().lyrics3().isLoaded());
                expected = now;
            }
            EXPECT_EQ(expected, now);
            if (!hit)
                break;
        }
        EXPECT_GT(n, 10);   // the save really passed through the fault points
        EXPECT_FALSE(expected.empty());
        fio::Faults::setUnnamedFiles(true);
    }
}

// A save that fails names its step and the errno text.
// A save reaches the disk with as few syncs as keep it safe: in place one sync of
// the file; a grown file one sync of the new file, one rename and one sync of the
// folder, with nothing written after the rename.
TEST(Save, SyncsOnceAndWritesNothingAfterTheRename)
{
    const std::string original = ThreeTagFile();
    struct Case
    {
        const char* name;
        bool grow;
        bool unnamed;
        long long fileSyncs, folderSyncs, renames;
    } cases[] = {
        {"in place", false, true, 1, 0, 0},
        {"grown", true, true, 1, 1, 1},
        {"grown without unnamed files", true, false, 1, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fio::Faults::setUnnamedFiles(c.unnamed);
        TempDir dir;
        const wxString path = dir.file(wxS("f.mp3"));
        ASSERT_TRUE(WriteAll(path, original));
        std::unique_ptr<MP3File> f = Load(path);
        if (c.grow)
            EditAll(*f, true);
        else
            f->setField(MP3FieldCode::Title, wxS("New"));
        fio::IoStats::reset();
        ASSERT_TRUE(f->save());
        EXPECT_EQ(c.fileSyncs, fio::IoStats::calls(fio::IoStats::FileSync));
        EXPECT_EQ(c.folderSyncs, fio::IoStats::calls(fio::IoStats::FolderSync));
        EXPECT_EQ(c.renames, fio::IoStats::calls(fio::IoStats::Rename));
        if (c.renames > 0)
        {
            EXPECT_EQ(0, fio::IoStats::writesAfterRename());
        }
        EXPECT_EQ(original.size() == ReadAll(path).size(), !c.grow);
        // The size the collection's totals add up follows the file.
        EXPECT_EQ(int(ReadAll(path).size()), f->fileSize());
        EXPECT_EQ(wxString::Format(wxS("%d"), int(ReadAll(path).size())), f->getField(MP3FieldCode::FileSize));
        std::unique_ptr<MP3File> g = Load(path);
        EXPECT_EQ(wxS("New"), g->getTagField(MP3FieldCode::Title, Id3v2Tag));
        EXPECT_EQ(wxS("New"), g->getTagField(MP3FieldCode::Title, Id3v1Tag));
        fio::Faults::setUnnamedFiles(true);
    }
}

TEST(Save, FailuresNameTheirStepAndReason)
{
    TempDir dir;
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));

    const wxString gone = dir.file(wxS("gone.mp3"));
    ASSERT_TRUE(WriteAll(gone, original));
    std::unique_ptr<MP3File> g = Load(gone);
    g->setField(MP3FieldCode::Title, wxS("x"));
    ASSERT_EQ(0, ::unlink(fio::PathBytes(gone).c_str()));
    EXPECT_FALSE(g->save());
    EXPECT_EQ(FileFailure::Open, g->lastFailure().step);
    EXPECT_EQ(ENOENT, g->lastFailure().error);
    EXPECT_EQ(wxS("open: No such file or directory"), g->lastFailure().text());
    // A folder of its name in its place is no file to write; nor a new name to give.
    MakeDir(gone);
    g->setField(MP3FieldCode::Filename, wxS("new.mp3"));
    EXPECT_FALSE(g->save());
    EXPECT_EQ(wxS("open: not a regular file"), g->lastFailure().text());
    EXPECT_FALSE(wxFileExists(dir.file(wxS("new.mp3"))) || wxDirExists(dir.file(wxS("new.mp3"))));
    // Its folder renamed by another program.
    MakeDir(dir.file(wxS("sub")));
    const wxString inSub = dir.file(wxS("sub/a.mp3"));
    ASSERT_TRUE(WriteAll(inSub, original));
    std::unique_ptr<MP3File> s = Load(inSub);
    s->setField(MP3FieldCode::Filename, wxS("b.mp3"));
    s->setField(MP3FieldCode::Title, wxS("x"));
    ASSERT_TRUE(wxRenameFile(dir.file(wxS("sub")), dir.file(wxS("moved"))));
    EXPECT_FALSE(s->save());
    EXPECT_EQ(wxS("open: No such file or directory"), s->lastFailure().text());
    EXPECT_TRUE(s->isModified());
    EXPECT_EQ(std::vector<wxString>{wxS("a.mp3")}, FolderNames(dir.file(wxS("moved"))));

    const wxString full = dir.file(wxS("full.mp3"));
    ASSERT_TRUE(WriteAll(full, original));
    std::unique_ptr<MP3File> f = Load(full);
    f->setField(MP3FieldCode::Title, wxS("y"));
    fio::Faults::failAt(1, ENOSPC, fio::Faults::WritesOnly);
    EXPECT_FALSE(f->save());
    fio::Faults::reset();
    EXPECT_EQ(FileFailure::WriteId3v2, f->lastFailure().step);
    EXPECT_EQ(wxS("write ID3v2: No space left on device"), f->lastFailure().text());
    EXPECT_EQ(original, ReadAll(full));

    // A tag the reader refuses is never overwritten, and nothing else is written.
    const std::string audio = ReadAll(FixturePath(wxS("audio/mpeg2_mono.mp3")));
    const std::string bad = std::string("ID3\x05\x00\x00\x00\x00\x00\x10", 10) + std::string(16, 'z') + audio;
    const wxString refused = dir.file(wxS("bad.mp3"));
    ASSERT_TRUE(WriteAll(refused, bad));
    std::unique_ptr<MP3File> b = Load(refused);
    b->setField(MP3FieldCode::Title, wxS("z"));
    EXPECT_FALSE(b->save());
    EXPECT_EQ(bad, ReadAll(refused));   // no ID3v1 tag appended
    EXPECT_EQ(FileFailure::WriteId3v2, b->lastFailure().step);
    EXPECT_EQ(wxS("write ID3v2: unknown version"), b->lastFailure().text());

    // A Lyrics3 block with a damaged size field stops the save before the ID3v2
    // tag is written.
    const std::string withBlock = original.substr(0, original.size() - 128) + "LYRICSBEGININD00002" +
                                  "00" + "0000ZZLYRICS200" + original.substr(original.size() - 128);
    const wxString damaged = dir.file(wxS("lyrics.mp3"));
    ASSERT_TRUE(WriteAll(damaged, withBlock));
    std::unique_ptr<MP3File> l = Load(damaged);
    l->setField(MP3FieldCode::Title, wxS("w"));
    EXPECT_FALSE(l->save());
    EXPECT_EQ(withBlock, ReadAll(damaged));
    EXPECT_EQ(FileFailure::Lyrics3, l->lastFailure().step);
}

// A grown save in a folder without write permission cannot place its new file.
TEST(Save, FolderWithoutWritePermission)
{
    TempDir dir;
    const wxString sub = dir.file(wxS("ro"));
    ASSERT_EQ(0, ::mkdir(fio::PathBytes(sub).c_str(), 0755));
    const wxString path = sub + wxS("/a.mp3");
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    ASSERT_TRUE(WriteAll(path, original));
    const bool root = ::geteuid() == 0;
    const uid_t nobody = 65534;
    if (root)
    {
        ASSERT_EQ(0, ::chmod(fio::PathBytes(dir.path()).c_str(), 0711));
        ASSERT_EQ(0, ::chown(fio::PathBytes(sub).c_str(), nobody, nobody));
        ASSERT_EQ(0, ::chown(fio::PathBytes(path).c_str(), nobody, nobody));
    }
    ASSERT_EQ(0, ::chmod(fio::PathBytes(sub).c_str(), 0555));

    // Root writes anywhere: the save runs in a child under another user.
    const pid_t pid = root ? ForkTestChild() : 0;
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        if (root && (::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(2);
        std::unique_ptr<MP3File> f(new MP3File(CommonTag));
        bool ok = f->load(path);
        f->setField(MP3FieldCode::Comment, wxString(wxS('c'), 4000));
        ok = ok && !f->save() && f->lastFailure().step == FileFailure::WriteId3v2 &&
             f->lastFailure().error == EACCES &&
             f->lastFailure().text() == wxS("write ID3v2: Permission denied");
        if (root)
        {
            if (!ok)
                fprintf(stderr, "%s\n", static_cast<const char*>(f->lastFailure().text().utf8_str()));
            ::_exit(ok ? 0 : 1);
        }
        EXPECT_TRUE(ok) << f->lastFailure().text();
    }
    else
    {
        int status = 0;
        ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(original, ReadAll(path));
}

// A save that builds a new file keeps owner, group, mode and extended attributes;
// one of a file with two names rewrites the file that both names share.
TEST(Save, GrownSaveKeepsWhatTheFileHad)
{
    TempDir dir;
    const wxString path = dir.file(wxS("a.mp3"));
    ASSERT_TRUE(WriteAll(path, ReadAll(FixturePath(wxS("v1v2.mp3")))));
    const std::string p = fio::PathBytes(path);
    const bool root = ::geteuid() == 0;
    if (root)
    {
        ASSERT_EQ(0, ::chown(p.c_str(), 1234, 5678));
    }
    ASSERT_EQ(0, ::chmod(p.c_str(), 0604));
    const bool xattrs = ::setxattr(p.c_str(), "user.lv", "kept", 4, 0) == 0;
    if (!xattrs)
        std::fprintf(stderr, "no user extended attributes here: %s\n", std::strerror(errno));
    struct stat before;
    ASSERT_EQ(0, ::stat(p.c_str(), &before));

    std::unique_ptr<MP3File> f = Load(path);
    f->setField(MP3FieldCode::Comment, wxString(wxS('c'), 4000));
    ASSERT_TRUE(f->save()) << f->lastFailure().text();
    struct stat after;
    ASSERT_EQ(0, ::stat(p.c_str(), &after));
    EXPECT_NE(before.st_ino, after.st_ino);   // a new file took the name
    EXPECT_EQ(0604u, after.st_mode & 07777);
    EXPECT_EQ(before.st_uid, after.st_uid);
    EXPECT_EQ(before.st_gid, after.st_gid);
    if (xattrs)
    {
        char value[16] = {};
        EXPECT_EQ(4, ::getxattr(p.c_str(), "user.lv", value, sizeof value));
        EXPECT_STREQ("kept", value);
    }
    EXPECT_EQ(std::vector<wxString>{wxS("a.mp3")}, FolderNames(dir.path()));

    // Two names of one file: saving through one shows the new tag through the other.
    const wxString other = dir.file(wxS("b.mp3"));
    ASSERT_EQ(0, ::link(p.c_str(), fio::PathBytes(other).c_str()));
    std::unique_ptr<MP3File> g = Load(path);
    g->setField(MP3FieldCode::Title, wxS("Linked"));
    g->setField(MP3FieldCode::Comment, wxString(wxS('d'), 9000));
    ASSERT_TRUE(g->save()) << g->lastFailure().text();
    EXPECT_EQ(wxS("Linked"), Load(other)->getTagField(MP3FieldCode::Title, Id3v2Tag));
    EXPECT_EQ(ReadAll(path), ReadAll(other));
    EXPECT_EQ((std::vector<wxString>{wxS("a.mp3"), wxS("b.mp3")}), FolderNames(dir.path()));

    // A failure while the shared file is rewritten puts the old content back,
    // with and without unnamed files for the backup.
    for (bool unnamed : {true, false})
    {
        SCOPED_TRACE(unnamed ? "unnamed backup" : "named backup");
        fio::Faults::setUnnamedFiles(unnamed);
        const std::string linked = ReadAll(path);
        const wxString comment(unnamed ? wxS('e') : wxS('f'), unnamed ? 20000 : 40000);   // grows each time
        long n = 1;
        for (; n < 200; ++n)
        {
            SCOPED_TRACE(n);
            std::unique_ptr<MP3File> h = Load(path);
            h->setField(MP3FieldCode::Comment, comment);
            fio::Faults::failAt(n);
            const bool ok = h->save();
            const bool hit = fio::Faults::calls() >= n;
            fio::Faults::reset();
            EXPECT_EQ((std::vector<wxString>{wxS("a.mp3"), wxS("b.mp3")}), FolderNames(dir.path()));
            EXPECT_EQ(ReadAll(path), ReadAll(other));
            if (!ok)
            {
                EXPECT_EQ(linked, ReadAll(path));
            }
            else
            {
                EXPECT_EQ(comment, Load(other)->getTagField(MP3FieldCode::Comment, Id3v2Tag));
            }
            if (ok || !hit)
                break;
        }
        EXPECT_GT(n, 10);
    }
    fio::Faults::setUnnamedFiles(true);

    // A save interrupted while it rewrote the shared file left its complete
    // backup and its journal entry: the next save puts it back first. The file
    // is then no longer the one loaded (the put-back wrote it), so that save is
    // refused; after a reload the save starts from the file put back.
    const std::string good = ReadAll(path);
    Backdate(path);
    std::unique_ptr<MP3File> k = Load(path);
    std::string torn = good;
    torn[Id3v2Size(good) + 100] ^= 0x55;   // a byte of the audio was being rewritten
    LeaveInterruptedSave(path, good, torn);
    k->setField(MP3FieldCode::Title, wxS("After the crash"));
    EXPECT_FALSE(k->save());
    EXPECT_EQ(FileFailure::Changed, k->lastFailure().step);
    EXPECT_TRUE(ReadAll(path) == good);
    ASSERT_TRUE(k->doLoad());
    k->setField(MP3FieldCode::Title, wxS("After the crash"));
    ASSERT_TRUE(k->save()) << k->lastFailure().text();
    EXPECT_EQ((std::vector<wxString>{wxS("a.mp3"), wxS("b.mp3")}), FolderNames(dir.path()));
    const std::string restored = ReadAll(other);
    EXPECT_EQ(good.substr(Id3v2Size(good), 1000), restored.substr(Id3v2Size(restored), 1000));
    EXPECT_EQ(wxS("After the crash"), Load(other)->getTagField(MP3FieldCode::Title, Id3v2Tag));
}

// A save killed at a random point leaves the old or the new file, and at most the
// leftover of a complete new file, which the next save removes. A file with two
// names is rewritten in place: killed during that (its journal entry committed),
// it may hold a torn mix until it is loaded again, which puts it back from the
// backup beside it and says so once.
TEST(Save, KilledSaveLeavesOldOrNew)
{
    TempDir dir;
    const wxString path = dir.file(wxS("k.mp3"));
    const wxString other = dir.file(wxS("l.mp3"));
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    std::string saved;
    long micros[2] = {};   // how long a load and a save take here, with one name and two
    for (bool linked : {false, true})
    {
        TempDir ref;
        const wxString r = ref.file(wxS("k.mp3"));
        ASSERT_TRUE(WriteAll(r, original));
        if (linked)
        {
            ASSERT_EQ(0, ::link(fio::PathBytes(r).c_str(), fio::PathBytes(ref.file(wxS("l.mp3"))).c_str()));
        }
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<MP3File> f = Load(r);
        f->setField(MP3FieldCode::Comment, wxString(wxS('q'), 200000));
        ASSERT_TRUE(f->save());
        micros[linked] = long(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
        saved = ReadAll(r);
    }
    std::mt19937 random(42);
    for (bool linked : {false, true})
    {
        SCOPED_TRACE(linked ? "two names" : "one name");
        int olds = 0, news = 0, restored = 0;
        for (int round = 0; round < (linked ? 40 : 50); ++round)
        {
            SCOPED_TRACE(round);
            ::unlink(fio::PathBytes(other).c_str());
            ASSERT_TRUE(WriteAll(path, original));
            if (linked)
            {
                ASSERT_EQ(0, ::link(fio::PathBytes(path).c_str(), fio::PathBytes(other).c_str()));
            }
            const pid_t pid = ForkTestChild();
            ASSERT_GE(pid, 0);
            if (pid == 0)
            {
                std::unique_ptr<MP3File> f(new MP3File(CommonTag));
                if (f->load(path))
                {
                    f->setField(MP3FieldCode::Comment, wxString(wxS('q'), 200000));
                    f->save();
                }
                ::_exit(0);
            }
            // The first measure also holds what a first save costs once.
            const long window = linked ? 3 * std::max(micros[0], micros[1]) : micros[0] * 3 / 2;
            ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<long>(0, window)(random)));
            ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
            if (linked)
            {
                // A backup is put back when its journal entry was committed and the
                // rewrite wrote.
                const std::vector<wxString> journal = FolderNames(fio::SaveJournal::Folder());
                // (A rewrite killed before its first write left the file whole.)
                const bool backup =
                    std::count_if(journal.begin(), journal.end(), [](const wxString& n) { return !n.EndsWith(wxS(".new")); }) &&
                    wxFileExists(fio::RewriteFile::BackupPath(path)) && ReadAll(path) != original;
                LogCapture log;
                {
                    const fio::SaveJournal::LoadScope folderLoad;
                    Load(path);
                }
                EXPECT_EQ(backup ? 1u : 0u, log.messages().size());
                EXPECT_EQ(backup, log.contains(wxS("was put back as it was before a save that was interrupted")));
                EXPECT_TRUE(FolderNames(fio::SaveJournal::Folder()).empty());
                restored += backup;
                EXPECT_EQ((std::vector<wxString>{wxS("k.mp3"), wxS("l.mp3")}), FolderNames(dir.path()));
                EXPECT_EQ(ReadAll(path), ReadAll(other));
            }
            const std::string now = ReadAll(path);
            EXPECT_TRUE(now == original || now == saved);
            (now == original ? olds : news)++;
            const std::vector<wxString> names = FolderNames(dir.path());
            if (!linked && names.size() > 1)
            {
                ASSERT_EQ(2u, names.size());
                struct stat st, left;
                ASSERT_EQ(0, ::stat(fio::PathBytes(path).c_str(), &st));
                ASSERT_EQ(0, ::stat(fio::PathBytes(dir.file(names[0])).c_str(), &left));
                // What the killed save left: a hidden name of its own, with the inode
                // of the file it was made for.
                uint64_t madeFor = 0;
                std::string ending;
                fio::SideMark mark;
                ASSERT_TRUE(fio::ParseSideName(names[0].utf8_str().data(), madeFor, ending, mark)) << names[0];
                ASSERT_EQ(".lvsave", ending);
                if (madeFor == uint64_t(left.st_ino))
                {
                    // Killed right after the new file took the name by exchange: the old
                    // content is left under the new file's name, which the next folder
                    // load removes.
                    EXPECT_EQ(saved, now);
                    EXPECT_EQ(original, ReadAll(dir.file(names[0])));
                    {
                        const fio::SaveJournal::LoadScope folderLoad(dir.path());
                    }
                    EXPECT_EQ(std::vector<wxString>{wxS("k.mp3")}, FolderNames(dir.path()));
                    continue;
                }
                // The complete new file, named after the inode of the file it was to replace.
                const wxString leftover = names[0];
                EXPECT_EQ(uint64_t(st.st_ino), madeFor);
                EXPECT_EQ(wxS("k.mp3"), names[1]);
                EXPECT_EQ(saved, ReadAll(dir.file(leftover)));
                std::unique_ptr<MP3File> f = Load(path);
                f->setField(MP3FieldCode::Title, wxS("again"));
                EXPECT_TRUE(f->save());
                // Its writer is gone: the next load of the folder removes it.
                {
                    const fio::SaveJournal::LoadScope folderLoad(dir.path());
                }
                EXPECT_EQ(std::vector<wxString>{wxS("k.mp3")}, FolderNames(dir.path()));
            }
        }
        RecordProperty(linked ? "linked old" : "old", olds);
        RecordProperty(linked ? "linked new" : "new", news);
        if (linked)
            RecordProperty("restored from the backup", restored);
    }
}

// Loading a file whose save was interrupted while it rewrote the file in place (a
// file with two names) puts the file back from the complete backup its journal
// entry names (through a symbolic link too), says so once, and reads what was put
// back.
TEST(Save, LoadPutsBackAFileWhoseRewriteWasInterrupted)
{
    TempDir dir;
    const std::string good = ReadAll(FixturePath(wxS("v1v2.mp3")));
    std::string torn = good;
    torn.replace(0, 64, std::string(64, 'x'));   // the start was being rewritten
    const wxString path = dir.file(wxS("a.mp3"));
    const wxString second = dir.file(wxS("b.mp3"));
    ASSERT_TRUE(WriteAll(path, good));
    ASSERT_EQ(0, ::link(fio::PathBytes(path).c_str(), fio::PathBytes(second).c_str()));
    for (bool throughLink : {false, true})
    {
        SCOPED_TRACE(throughLink ? "through a link" : "by its name");
        const wxString link = dir.file(wxS("link.mp3"));
        LeaveInterruptedSave(path, good, torn);
        if (throughLink)
        {
            ASSERT_EQ(0, ::symlink("a.mp3", fio::PathBytes(link).c_str()));
        }
        LogCapture log;
        std::unique_ptr<MP3File> f = Load(throughLink ? link : path);
        ASSERT_EQ(1u, log.messages().size());
        EXPECT_TRUE(log.contains(wxS("a.mp3\" was put back as it was before a save that was interrupted.")));
        EXPECT_EQ(wxS("Both Tags"), f->getTagField(MP3FieldCode::Title, Id3v2Tag));
        EXPECT_EQ(good, ReadAll(second));
        Load(path);
        EXPECT_EQ(1u, log.messages().size());   // once
        ::unlink(fio::PathBytes(link).c_str());
        EXPECT_EQ((std::vector<wxString>{wxS("a.mp3"), wxS("b.mp3")}), FolderNames(dir.path()));
    }

    // A failure while the file is put back leaves it torn (or put back as far as
    // its last whole page, cut there) with its backup, which the next load uses;
    // it says so once either way.
    for (long n = 1; n < 50; ++n)
    {
        SCOPED_TRACE(n);
        LeaveInterruptedSave(path, good, torn);
        const wxString backup = fio::RewriteFile::BackupPath(path);
        LogCapture log;
        fio::Faults::failAt(n);
        MP3File f(CommonTag);
        f.load(path);
        const bool hit = fio::Faults::calls() >= n;
        fio::Faults::reset();
        EXPECT_LE(log.messages().size(), 1u);
        const std::vector<wxString> names = FolderNames(dir.path());
        if (ReadAll(path) == good)
        {
            // Put back (or copied back without the sync that makes it sure); a
            // backup that could not be removed holds the same bytes.
            EXPECT_EQ(1u, log.messages().size());
            if (wxFileExists(backup))
            {
                EXPECT_EQ(good, ReadAll(backup));
            }
        }
        else
        {
            const std::string now = ReadAll(path);
            EXPECT_TRUE(now == torn || now == good.substr(0, good.size() / 4096 * 4096));
            EXPECT_EQ((std::vector<wxString>{NameOfPath(backup), NameOfPath(fio::SaveJournal::RecordName(backup)),
                                             wxS("a.mp3"), wxS("b.mp3")}),
                      names);
            EXPECT_TRUE(log.messages().empty() || log.contains(wxS("could not be put back")));
        }
        Load(path);
        EXPECT_EQ(good, ReadAll(path));
        EXPECT_EQ((std::vector<wxString>{wxS("a.mp3"), wxS("b.mp3")}), FolderNames(dir.path()));
        EXPECT_TRUE(FolderNames(fio::SaveJournal::Folder()).empty());
        if (!hit)
            break;
    }
}

// Text typed in the common mode: ID3v2 holds it as it is, ID3v1 with "?" for what
// it cannot hold.
TEST(Save, CommonModeTextInBothTags)
{
    TempDir dir;
    const wxString path = dir.file(wxS("u.mp3"));
    ASSERT_TRUE(WriteAll(path, ReadAll(FixturePath(wxS("v1v2.mp3")))));
    std::unique_ptr<MP3File> f = Load(path);
    f->setField(MP3FieldCode::Title, wxString::FromUTF8("Tëst ✓"));
    ASSERT_TRUE(f->save());
    std::unique_ptr<MP3File> g = Load(path);
    EXPECT_EQ(wxString::FromUTF8("Tëst ✓"), g->getTagField(MP3FieldCode::Title, Id3v2Tag));
    EXPECT_EQ(wxString::FromUTF8("Tëst ?"), g->getTagField(MP3FieldCode::Title, Id3v1Tag));
    const std::string bytes = ReadAll(path);
    EXPECT_EQ(std::string("T\xEBst ?", 6), bytes.substr(bytes.size() - 125, 6));
}

// A value set in the common mode is on disk after a save that returned true, also
// in a file that holds an ID3v1 tag and no measurable audio.
TEST(Save, Id3v1OnlyFilesKeepTheNewValue)
{
    const std::string withTag = ReadAll(FixturePath(wxS("id3v1.mp3")));
    const std::string tag = withTag.substr(withTag.size() - 128);
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"the tag alone", tag},
        {"a few bytes and the tag", std::string(10, '\0') + tag},
        {"fixture", ReadAll(FixturePath(wxS("damaged/id3v1_only.mp3")))},
        {"a frame header in the tag", tag.substr(0, 97) + std::string("\xFF\xFB\x90\x64", 4) + tag.substr(101)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const wxString path = dir.file(wxS("o.mp3"));
        ASSERT_TRUE(WriteAll(path, c.bytes));
        std::unique_ptr<MP3File> f = Load(path);
        f->setField(MP3FieldCode::Title, wxS("Kept"));
        const bool ok = f->save();
        std::unique_ptr<MP3File> g = Load(path);
        EXPECT_TRUE(ok) << f->lastFailure().text();
        EXPECT_EQ(wxS("Kept"), g->getTagField(MP3FieldCode::Title, Id3v1Tag));
        EXPECT_EQ(g->id3v2().isPresent() ? wxS("Kept") : wxS(""), g->getTagField(MP3FieldCode::Title, Id3v2Tag));
    }
}

// A grown save of another user's file (writable to us) cannot give a new file
// that owner: the file itself is rewritten and keeps owner and inode.
TEST(Save, AnotherUsersFileKeepsItsOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs a second user";
    TempDir dir;
    ASSERT_EQ(0, ::chmod(fio::PathBytes(dir.path()).c_str(), 0777));
    // The journal of in-place saves in a state folder of the saving user's own.
    TempDir state;
    ASSERT_EQ(0, ::chown(fio::PathBytes(state.path()).c_str(), 65534, 65534));
    EnvVar stateHome("XDG_STATE_HOME", state.path());
    const wxString path = dir.file(wxS("theirs.mp3"));
    ASSERT_TRUE(WriteAll(path, ReadAll(FixturePath(wxS("v1v2.mp3")))));
    const std::string p = fio::PathBytes(path);
    ASSERT_EQ(0, ::chown(p.c_str(), 1234, 1234));
    ASSERT_EQ(0, ::chmod(p.c_str(), 0666));
    struct stat before;
    ASSERT_EQ(0, ::stat(p.c_str(), &before));
    const pid_t pid = ForkTestChild();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        std::unique_ptr<MP3File> f(new MP3File(CommonTag));
        bool ok = f->load(path);
        f->setField(MP3FieldCode::Comment, wxString(wxS('c'), 4000));
        ok = ok && f->save();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    struct stat after;
    ASSERT_EQ(0, ::stat(p.c_str(), &after));
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(1234u, after.st_uid);
    EXPECT_EQ(1234u, after.st_gid);
    EXPECT_EQ(wxString(wxS('c'), 4000), Load(path)->getTagField(MP3FieldCode::Comment, Id3v2Tag));
    EXPECT_EQ(std::vector<wxString>{wxS("theirs.mp3")}, FolderNames(dir.path()));
}

namespace
{
// A copy of the cbr128 fixture tagged by mutagen with `script` (the path is its
// first argument).
wxString MutagenFile(const TempDir& dir, const wxString& name, const char* script)
{
    const wxString path = dir.file(name);
    EXPECT_TRUE(WriteAll(path, ReadAll(FixturePath(wxS("audio/cbr128.mp3")))));
    std::string out;
    EXPECT_EQ(0, RunPython(script, {std::string(path.utf8_str())}, out)) << out;
    return path;
}

// Latin-1 frames in ID3v2.3 and an ID3v1 tag whose title field holds bytes after
// its end, as some writers leave them.
const char* const kLatin1Tags = R"(
import sys
from mutagen.id3 import ID3, TIT2, TPE1, TALB
path = sys.argv[1]
t = ID3()
t.add(TIT2(encoding=0, text='Caf\u00e9'))
t.add(TPE1(encoding=0, text='Band'))
t.add(TALB(encoding=0, text='Album'))
t.save(path, v1=2, v2_version=3)
data = bytearray(open(path, 'rb').read())
data[-125 + 5:-125 + 9] = b'\0old'
open(path, 'wb').write(bytes(data))
)";
} // namespace

// A save whose only change is the file's name renames it and writes nothing: the
// bytes under the new name are those of the old, whatever the tags (no audio
// length is added, no frame is written in another encoding).
TEST(Save, NewNameAloneWritesNothing)
{
    TempDir dir;
    const struct
    {
        const char* name;
        wxString path;
    } cases[] = {
        {"ID3v1 in windows-1251 alone", dir.file(wxS("privet.mp3"))},
        {"Latin-1 ID3v2.3 and ID3v1 by mutagen", MutagenFile(dir, wxS("latin1.mp3"), kLatin1Tags)},
        {"UTF-8 ID3v2.4 by mutagen", MutagenFile(dir, wxS("utf8.mp3"), R"(
import sys
from mutagen.id3 import ID3, TIT2, TPE1
t = ID3()
t.add(TIT2(encoding=3, text='\u041f\u0440\u0438\u0432\u0435\u0442'))
t.add(TPE1(encoding=3, text='Band'))
t.save(sys.argv[1])
)")},
        {"no tag at all", dir.file(wxS("bare.mp3"))},
    };
    ASSERT_TRUE(WriteAll(cases[0].path, ReadAll(wxS(LV_SOURCE_DIR "/samples/07 - Privet.mp3"))));
    ASSERT_TRUE(WriteAll(cases[3].path, ReadAll(FixturePath(wxS("audio/vbr_noxing.mp3")))));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string before = ReadAll(c.path);
        std::unique_ptr<MP3File> f = Load(c.path);
        const wxString renamed = NameOfPath(c.path) + wxS(".renamed.mp3");
        f->setField(MP3FieldCode::Filename, renamed);
        fio::IoStats::reset();
        ASSERT_TRUE(f->save()) << f->lastFailure().text();
        EXPECT_EQ(0, fio::IoStats::calls(fio::IoStats::Write));
        EXPECT_EQ(0, fio::IoStats::calls(fio::IoStats::FileSync));
        EXPECT_EQ(1, fio::IoStats::calls(fio::IoStats::Rename));
        EXPECT_EQ(1, fio::IoStats::calls(fio::IoStats::FolderSync));
        EXPECT_FALSE(wxFileExists(c.path));
        EXPECT_TRUE(before == ReadAll(dir.file(renamed)));
        EXPECT_FALSE(f->isModified());
    }
}

// A save writes the tag that was changed and leaves the other's bytes as they
// were: a title changed in the ID3v1 tag keeps mutagen's ID3v2 tag byte for byte
// (Latin-1 frames, no audio length), one changed in ID3v2 keeps the ID3v1 block
// with the bytes behind its title.
TEST(Save, OnlyTheChangedTagIsWritten)
{
    for (TagMode mode : {Id3v1Tag, Id3v2Tag})
    {
        SCOPED_TRACE(mode == Id3v1Tag ? "ID3v1" : "ID3v2");
        TempDir dir;
        const wxString path = MutagenFile(dir, wxS("m.mp3"), kLatin1Tags);
        const std::string before = ReadAll(path);
        const size_t head = Id3v2Size(before);
        std::unique_ptr<MP3File> f = Load(path, mode);
        f->setField(MP3FieldCode::Title, wxS("New"));
        ASSERT_TRUE(f->save()) << f->lastFailure().text();
        const std::string after = ReadAll(path);
        ASSERT_EQ(before.size(), after.size());
        if (mode == Id3v1Tag)
        {
            EXPECT_TRUE(before.substr(0, head) == after.substr(0, head));
            EXPECT_EQ("New", after.substr(after.size() - 125, 3));
        }
        else
        {
            EXPECT_TRUE(before.substr(before.size() - 128) == after.substr(after.size() - 128));
            std::string out;
            ASSERT_EQ(0, RunPython(R"(
import sys
from mutagen.id3 import ID3
t = ID3(sys.argv[1], load_v1=False)
print(t['TIT2'].text[0], int(t['TIT2'].encoding), t['TPE1'].text[0], int(t['TPE1'].encoding), 'TLEN' in t)
)",
                                   {std::string(path.utf8_str())}, out));
            // The changed tag is written whole, as the program writes ID3v2 (user text
            // in UTF-16, the audio length).
            EXPECT_EQ("New 1 Band 1 True\n", out);
        }
    }
}

// A save of another field writes what the view shows: an artist shown empty
// because a later, empty frame hides an earlier one stays empty, for this program
// and for mutagen, after one save and after two.
TEST(Save, AFieldShownEmptyStaysEmpty)
{
    TempDir dir;
    const wxString path = dir.file(wxS("e.mp3"));
    ASSERT_TRUE(WriteAll(path, mp3maker::Id3v23({{"TIT2", "Old"}, {"TPE1", "Earlier"}, {"TPE1", ""}}) +
                                   mp3maker::MpegFrames(3)));
    std::unique_ptr<MP3File> f = Load(path, Id3v2Tag);
    ASSERT_EQ(wxString(), f->getField(MP3FieldCode::Artist));
    for (const wxString& title : {wxString(wxS("New")), wxString(wxS("Again"))})
    {
        SCOPED_TRACE(std::string(title.utf8_str()));
        f->setField(MP3FieldCode::Title, title);
        ASSERT_TRUE(f->save()) << f->lastFailure().text();
        std::unique_ptr<MP3File> g = Load(path, Id3v2Tag);
        EXPECT_EQ(title, g->getField(MP3FieldCode::Title));
        EXPECT_EQ(wxString(), g->getField(MP3FieldCode::Artist));
        EXPECT_EQ("False", PythonLine("import sys\n"
                                      "from mutagen.id3 import ID3\n"
                                      "print('TPE1' in ID3(sys.argv[1]))\n",
                                      {std::string(path.utf8_str())}));
    }
}

// A picture frame whose encoding no version knows is not shown (where its picture
// starts is unknown), and a save of another field loses it not without a word: a
// version 2.3 tag keeps it byte for byte, and a version 2.4 tag, whose frames are
// written in their version 2.3 forms, leaves it out and names it.
TEST(Save, APictureFrameOfAnUnknownEncodingIsKeptOrNamed)
{
    const std::string body = std::string("\x07image/png\0\x03\xFF\xFE" "d\0\0\0\x89PNG\r\n\x1a\n", 26);
    const std::string apic = mp3maker::Frame("APIC", body);
    const std::string title = mp3maker::Frame("TIT2", std::string("\0Old", 4));
    const std::string frames24 = title + apic;   // sizes below 128 read the same in both versions
    const std::string v24 = "ID3" + std::string{4, 0, 0} + mp3maker::SyncSafe(uint32_t(frames24.size())) + frames24;
    const struct
    {
        const char* name;
        std::string tag;
        bool kept;
    } cases[] = {
        {"version 2.3", mp3maker::Id3v23({{"TIT2", "Old"}}, 0, apic), true},
        {"version 2.4", v24, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const wxString path = dir.file(wxS("p.mp3"));
        ASSERT_TRUE(WriteAll(path, c.tag + mp3maker::MpegFrames(3)));
        std::unique_ptr<MP3File> f = Load(path, Id3v2Tag);
        EXPECT_EQ(0, f->id3v2().view().coversCount());
        f->setField(MP3FieldCode::Title, wxS("New"));
        ASSERT_TRUE(f->save()) << f->lastFailure().text();
        const std::string saved = ReadAll(path);
        EXPECT_EQ(c.kept, saved.substr(0, Id3v2Size(saved)).find(apic) != std::string::npos);
        std::vector<SaveNote> leftOut;
        if (!c.kept)
            leftOut.push_back(SaveNote{SaveNote::FramesLeftOut, {"APIC"}, wxString()});
        EXPECT_EQ(leftOut, f->takeSaveNotes());
        EXPECT_EQ("New", MutagenTitle(path));
    }
}

// Every kind of change the commands make reaches the disk, also those that do not
// go through a field: a tag pasted from another file, a cut (emptied) tag, a
// picture's properties, the Lyrics3 lyric replaced, an identifier, a removed tag.
TEST(Save, EveryKindOfChangeIsWritten)
{
    const struct
    {
        const char* name;
        const wchar_t* fixture;
        std::function<void(MP3File&)> change;
        std::function<bool(MP3File&)> found;   // asked of the file loaded again
    } cases[] = {
        {"ID3v2 pasted", L"id3v23.mp3",
         [](MP3File& f) {
             MP3File from(CommonTag);
             from.setTagField(MP3FieldCode::Title, wxS("Pasted"), Id3v2Tag);
             f.copyTag(from, Id3v2Tag);
         },
         [](MP3File& f) { return f.getTagField(MP3FieldCode::Title, Id3v2Tag) == wxS("Pasted"); }},
        {"ID3v1 pasted", L"v1v2.mp3",
         [](MP3File& f) {
             MP3File from(CommonTag);
             from.setTagField(MP3FieldCode::Title, wxS("Pasted"), Id3v1Tag);
             f.copyTag(from, Id3v1Tag);
         },
         [](MP3File& f) { return f.getTagField(MP3FieldCode::Title, Id3v1Tag) == wxS("Pasted"); }},
        {"both tags cut", L"v1v2.mp3",
         [](MP3File& f) {
             f.chooseTag(CommonTag)->clear();
             f.setModified(true);
         },
         [](MP3File& f) { return f.getField(MP3FieldCode::Title).empty(); }},
        {"picture properties", L"apic.mp3",
         [](MP3File& f) {
             Cover c = f.chooseTag(Id3v2Tag)->getCover(0).clone();
             c.setDescription(wxS("Changed"));
             f.chooseTag(Id3v2Tag)->setCover(0, c);
             f.setModified(true);
         },
         [](MP3File& f) { return f.getCover(0, Id3v2Tag).description() == wxS("Changed"); }},
        {"Lyrics3 lyric replaced", L"lyrics3/v2.mp3",
         [](MP3File& f) {
             Lyric l = f.getLyric(0, Id3v1Tag).clone();
             l.setText(wxS("Other words"));
             f.chooseTag(Id3v1Tag)->setLyric(0, l);
             f.setModified(true);
         },
         [](MP3File& f) { return f.getLyric(0, Id3v1Tag).text() == wxS("Other words"); }},
        {"unique identifier", L"id3v23.mp3",
         [](MP3File& f) {
             f.setUfid(wxS("http://musicbrainz.org"), std::make_shared<Ufid>(wxS("abc")));
             f.setModified(true);
         },
         [](MP3File& f) { return f.id3v2().view().ufids().count(wxS("http://musicbrainz.org")) == 1; }},
        {"ID3v1 removed", L"v1v2.mp3",
         [](MP3File& f) {
             f.chooseTag(Id3v1Tag)->remove();
             f.setModified(true);
         },
         [](MP3File& f) { return f.getTagField(MP3FieldCode::Title, Id3v1Tag).empty(); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const wxString path = dir.file(wxS("c.mp3"));
        ASSERT_TRUE(WriteAll(path, ReadAll(FixturePath(c.fixture))));
        std::unique_ptr<MP3File> f = Load(path);
        ASSERT_FALSE(c.found(*f));
        c.change(*f);
        ASSERT_TRUE(f->save()) << f->lastFailure().text();
        std::unique_ptr<MP3File> g = Load(path);
        EXPECT_TRUE(c.found(*g));
    }
}

namespace
{
// The bytes with the ID3v2 tag at the start made to end at `end`.
std::string WithId3v2EndingAt(std::string bytes, size_t end)
{
    const size_t size = end - 10;
    bytes[6] = char((size >> 21) & 0x7f);
    bytes[7] = char((size >> 14) & 0x7f);
    bytes[8] = char((size >> 7) & 0x7f);
    bytes[9] = char(size & 0x7f);
    return bytes;
}

std::string Le32(uint32_t v)
{
    return std::string{char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
}

// An APEv2 tag with a header, two items and a footer.
std::string ApeTag()
{
    std::string items;
    for (const auto& item : {std::make_pair("Title", "Ape title"), std::make_pair("Artist", "Ape artist")})
        items += Le32(uint32_t(std::strlen(item.second))) + Le32(0) + item.first + '\0' + item.second;
    const auto frame = [&items](bool header) {
        return "APETAGEX" + Le32(2000) + Le32(uint32_t(items.size() + 32)) + Le32(2) +
               Le32(0x80000000u | (header ? 0x20000000u : 0)) + std::string(8, '\0');
    };
    return frame(true) + items + frame(false);
}

// A MusicMatch tag: its 8204 bytes end with the footer the probe knows.
std::string MusicMatchBlock()
{
    std::string block(8204, ' ');
    block.replace(block.size() - 48, 19, "Brava Software Inc.");
    return block;
}
} // namespace

// An ID3v2 tag whose size reaches into a tag at the end (the ID3v1 tag, an APEv2
// tag in front of the ID3v1 tag, at the very end or in front of a Lyrics3 block, a
// MusicMatch tag): a save of either tag or of both is refused with the reason, and
// the file stays as it was (the other tag's bytes are not written over nor cut).
// With the ID3v2 size as it was the same saves go through and keep the audio and
// the tags they do not write byte for byte.
TEST(Save, OverlappingTagsAreNotWrittenOneAtATime)
{
    const std::string v1v2 = ReadAll(FixturePath(wxS("v1v2.mp3")));
    ASSERT_EQ(0, v1v2.compare(v1v2.size() - 128, 3, "TAG"));
    const std::string lyrics = ThreeTagFile();
    const size_t lyricsAt = lyrics.rfind("LYRICSBEGIN");
    ASSERT_NE(std::string::npos, lyricsAt);
    const std::string ape = ApeTag();
    const std::string apeBeforeId3v1 = v1v2.substr(0, v1v2.size() - 128) + ape + v1v2.substr(v1v2.size() - 128);
    const std::string apeAtEnd = v1v2.substr(0, v1v2.size() - 128) + ape;
    const std::string apeBeforeLyrics3 = lyrics.substr(0, lyricsAt) + ape + lyrics.substr(lyricsAt);
    const std::string musicMatch =
        v1v2.substr(0, v1v2.size() - 128) + MusicMatchBlock() + v1v2.substr(v1v2.size() - 128);
    const std::string tagsAtEnd = "the tags at the end overlap the ID3v2 tag";
    const std::string apeTag = "the APEv2 tag at the end overlaps the ID3v2 tag";
    struct Layout
    {
        const char* name;
        const std::string& sound;
        size_t reached;   // where the tag at the end starts
        size_t reach;     // bytes of it inside the damaged ID3v2 tag
        size_t tailAt;    // where the tags a save writes at the end start
        std::string reason;
    };
    const Layout layouts[] = {
        {"ID3v1 reached", v1v2, v1v2.size() - 128, 64, v1v2.size() - 128, tagsAtEnd},
        {"APEv2 header reached", apeBeforeId3v1, v1v2.size() - 128, 16, v1v2.size() - 128 + ape.size(), apeTag},
        {"APEv2 item reached", apeBeforeId3v1, v1v2.size() - 128, 40, v1v2.size() - 128 + ape.size(), apeTag},
        {"APEv2 at the end, item reached", apeAtEnd, v1v2.size() - 128, 48, apeAtEnd.size(), apeTag},
        {"APEv2 before Lyrics3, header reached", apeBeforeLyrics3, lyricsAt, 1, lyricsAt + ape.size(), apeTag},
        {"MusicMatch reached", musicMatch, v1v2.size() - 128, 100, musicMatch.size() - 128,
         "the MusicMatch tag at the end overlaps the ID3v2 tag"},
    };
    struct Edit
    {
        const char* name;
        TagMode mode;
        wxString title;
        bool grows;
    };
    const Edit edits[] = {
        {"ID3v2 in place", Id3v2Tag, wxS("Changed"), false},
        {"ID3v2 grown", Id3v2Tag, wxString(wxS('x'), 20000), true},
        {"ID3v1 in place", Id3v1Tag, wxS("Changed"), false},
        {"ID3v1 grown", Id3v1Tag, wxString(wxS('y'), 60), true},   // a Lyrics3 block takes the long title
        {"both in place", CommonTag, wxS("Changed"), false},
        {"both grown", CommonTag, wxString(wxS('z'), 20000), true},
    };
    TempDir dir;
    std::vector<std::string> withApe;
    int n = 0;
    for (const Layout& l : layouts)
    {
        SCOPED_TRACE(l.name);
        const std::string reached = WithId3v2EndingAt(l.sound, l.reached + l.reach);
        const size_t audioAt = Id3v2Size(l.sound);
        for (const Edit& e : edits)
        {
            SCOPED_TRACE(e.name);
            const wxString path = dir.file(wxString::Format(wxS("o%d.mp3"), n++));
            ASSERT_TRUE(WriteAll(path, reached));
            std::unique_ptr<MP3File> f = Load(path, e.mode);
            ASSERT_TRUE(f->id3v2().isPresent());
            f->setField(MP3FieldCode::Title, e.title);
            EXPECT_FALSE(f->save());
            EXPECT_EQ(FileFailure::ReadTag, f->lastFailure().step);
            EXPECT_EQ(l.reason, std::string(f->lastFailure().reason.utf8_str()));
            EXPECT_TRUE(ReadAll(path) == reached);

            const wxString soundPath = dir.file(wxString::Format(wxS("s%d.mp3"), n++));
            ASSERT_TRUE(WriteAll(soundPath, l.sound));
            std::unique_ptr<MP3File> g = Load(soundPath, e.mode);
            g->setField(MP3FieldCode::Title, e.title);
            ASSERT_TRUE(g->save()) << g->lastFailure().text();
            const std::string saved = ReadAll(soundPath);
            EXPECT_TRUE(saved.compare(Id3v2Size(saved), l.tailAt - audioAt, l.sound, audioAt, l.tailAt - audioAt) == 0);
            if (e.grows)
            {
                EXPECT_NE(l.sound.size(), saved.size());
            }
            else if (l.tailAt < l.sound.size() || e.mode == Id3v2Tag)
            {
                EXPECT_EQ(l.sound.size(), saved.size());
            }
            if (l.reason == apeTag)
                withApe.push_back(std::string(soundPath.utf8_str()));
        }
    }
    // Another program still finds the APEv2 tag of every file saved.
    std::string out;
    ASSERT_EQ(0, RunPython(R"(
import sys
from mutagen.apev2 import APEv2
for p in sys.argv[1:]:
    t = APEv2(p)
    print(t['Title'], t['Artist'])
)",
                           withApe, out));
    std::string expected;
    for (size_t i = 0; i < withApe.size(); ++i)
        expected += "Ape title Ape artist\n";
    EXPECT_EQ(expected, out);
}

// A tag that the load passes over because it claims more bytes than the file holds
// (an ID3v2 tag cut short, an APEv2, MusicMatch or Lyrics3 tag at the end whose size
// reaches past the start) stays passed over: a save whose new file would be long
// enough for the claim, so that the old tag came back over the one written, is
// refused with the reason and the file stays as it was. A save that leaves the
// claim beyond the file goes through; the file then loads with the values saved,
// and a second save goes through too. A Lyrics3 end whose size reaches back into
// the ID3v2 tag, where no block begins, is refused by every save, and one reaching
// past the start by every save that writes the tags at the end.
TEST(Save, TagsClaimingBytesBeyondTheFileStayBeyondIt)
{
    const std::string v1v2 = ReadAll(FixturePath(wxS("v1v2.mp3")));
    const std::string id3v1 = ReadAll(FixturePath(wxS("id3v1.mp3")));
    ASSERT_EQ(0, v1v2.compare(0, 3, "ID3"));
    ASSERT_EQ(0, id3v1.compare(id3v1.size() - 128, 3, "TAG"));
    const std::string v1 = id3v1.substr(id3v1.size() - 128);
    const std::string audio = id3v1.substr(0, id3v1.size() - 128);
    // The ID3v2 tag of v1v2.mp3 made to end `beyond` bytes after the file.
    const auto cutId3v2 = [&](size_t beyond) { return WithId3v2EndingAt(v1v2, v1v2.size() + beyond); };
    // The same as version 2.4 with a footer, which the claim counts.
    std::string v24 = WithId3v2EndingAt(v1v2, v1v2.size() - 5);
    v24[3] = 4;
    v24[5] = char(0x10);
    // An ID3v2 tag just beyond the file, in front of bytes that hold no audio
    // frame: the load learns no audio length, so the ID3v2 tag stays absent and a
    // save in the common mode writes the ID3v1 tag alone.
    std::string noAudio = v1v2.substr(0, 10) + std::string(3000, '\0') + v1;
    noAudio = WithId3v2EndingAt(noAudio, noAudio.size() + 20);
    // An APEv2 tag in front of the ID3v1 tag claiming `beyond` bytes more than
    // there are in front of its footer's end.
    const auto apeBeyond = [&](uint32_t beyond) {
        std::string ape = ApeTag();
        const uint32_t end = uint32_t(audio.size() + ape.size());
        ape.replace(ape.size() - 32 + 12, 4, Le32(end + beyond - 32));
        return audio + ape + v1;
    };
    // A MusicMatch footer in a file too short for the whole tag.
    const std::string musicMatchShort =
        audio.substr(0, 4000) + MusicMatchBlock().substr(MusicMatchTag::Size - 68) + v1;
    // A Lyrics3 end in front of the ID3v1 tag whose size reaches back to `begin`,
    // where no block begins.
    const auto lyrics3End = [&](const std::string& bytes, long long begin) {
        const size_t at = bytes.size() - 128;
        char size[7];
        std::snprintf(size, sizeof size, "%06lld", static_cast<long long>(at) - begin);
        return bytes.substr(0, at) + size + "LYRICS200" + bytes.substr(at);
    };
    const std::string lyrics3Into = lyrics3End(v1v2, 20);
    const std::string lyrics3Before = lyrics3End(id3v1, -1000);
    const std::string lyrics3Far = lyrics3End(id3v1, -100000);
    const wxString longTitle(wxS('t'), 20000);   // an ID3v2 tag of over 20 KB in front
    const wxString lyrics3Title(wxS('y'), 60);   // a Lyrics3 block takes the long title
    const std::string id3v2Claim = "the ID3v2 tag claims more bytes than the file holds";
    const std::string apeClaim = "the APEv2 tag at the end claims more bytes than the file holds";
    const std::string lyrics3Overlap = "the Lyrics3 block at the end overlaps the ID3v2 tag";
    const std::string lyrics3Claim = "the Lyrics3 block at the end claims more bytes than the file holds";
    struct Case
    {
        const char* name;
        std::string bytes;
        TagMode mode;
        wxString title;
        std::string refused;   // empty: saved
    };
    const Case cases[] = {
        {"ID3v2 just beyond, Lyrics3 appended", cutId3v2(20), Id3v1Tag, lyrics3Title, id3v2Claim},
        {"ID3v2 just beyond, no audio, common save", noAudio, CommonTag, lyrics3Title, id3v2Claim},
        {"ID3v2.4 with its footer just beyond", v24, Id3v1Tag, lyrics3Title, id3v2Claim},
        {"ID3v2 far beyond, Lyrics3 appended", cutId3v2(100000), Id3v1Tag, lyrics3Title, ""},
        {"ID3v2 just beyond, ID3v1 rewritten in place", cutId3v2(20), Id3v1Tag, wxS("Short"), ""},
        {"APEv2 just beyond, ID3v2 put in front", apeBeyond(1000), Id3v2Tag, longTitle, apeClaim},
        {"APEv2 just beyond, both tags written", apeBeyond(1000), CommonTag, lyrics3Title, apeClaim},
        {"APEv2 just beyond, Lyrics3 appended", apeBeyond(1000), Id3v1Tag, lyrics3Title, ""},
        {"APEv2 far beyond, ID3v2 put in front", apeBeyond(1000000), Id3v2Tag, longTitle, ""},
        {"MusicMatch in a short file, ID3v2 put in front", musicMatchShort, Id3v2Tag, longTitle,
         "the MusicMatch tag at the end claims more bytes than the file holds"},
        {"MusicMatch in a short file, ID3v1 in place", musicMatchShort, Id3v1Tag, wxS("Short"), ""},
        {"Lyrics3 into the ID3v2 tag, both tags written", lyrics3Into, CommonTag, wxS("Short"), lyrics3Overlap},
        {"Lyrics3 into the ID3v2 tag, Lyrics3 appended", lyrics3Into, Id3v1Tag, lyrics3Title, lyrics3Overlap},
        {"Lyrics3 into the ID3v2 tag, ID3v2 grown", lyrics3Into, Id3v2Tag, longTitle, lyrics3Overlap},
        {"Lyrics3 just beyond, ID3v2 put in front", lyrics3Before, Id3v2Tag, longTitle, lyrics3Claim},
        {"Lyrics3 just beyond, ID3v1 in place", lyrics3Before, Id3v1Tag, wxS("Short"), lyrics3Claim},
        {"Lyrics3 far beyond, ID3v2 put in front", lyrics3Far, Id3v2Tag, longTitle, ""},
    };
    TempDir dir;
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const wxString path = dir.file(wxString::Format(wxS("c%d.mp3"), n++));
        ASSERT_TRUE(WriteAll(path, c.bytes));
        std::unique_ptr<MP3File> f = Load(path, c.mode);
        f->setField(MP3FieldCode::Title, c.title);
        if (!c.refused.empty())
        {
            EXPECT_FALSE(f->save());
            EXPECT_EQ(FileFailure::ReadTag, f->lastFailure().step);
            EXPECT_EQ(c.refused, std::string(f->lastFailure().reason.utf8_str()));
            EXPECT_TRUE(ReadAll(path) == c.bytes);
            EXPECT_TRUE(f->isModified());
            continue;
        }
        ASSERT_TRUE(f->save()) << f->lastFailure().text();
        EXPECT_EQ(c.title, Load(path, c.mode)->getField(MP3FieldCode::Title));
        f->setField(MP3FieldCode::Title, wxS("Again"));
        ASSERT_TRUE(f->save()) << f->lastFailure().text();
        EXPECT_EQ(wxS("Again"), Load(path, c.mode)->getField(MP3FieldCode::Title));
    }
}

namespace
{
// The names a FUSE disk keeps for files removed while they are open
// (".fuse_hidden...") left out.
std::vector<wxString> Visible(std::vector<wxString> names)
{
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const wxString& n) { return n.StartsWith(wxS(".fuse_hidden")); }),
                names.end());
    return names;
}

const char* const kChangedOnDisk = "changed on disk since it was loaded; Rescan folder shows the new content";
} // namespace

// A file changed on disk after it was loaded is not written over: another object
// loaded from it (a second window) saved a new album, in place or grown, or
// through the file's other name; mutagen retagged it; the same bytes with one
// byte of the audio changed were written over it (same inode and size); another
// file was renamed over it. The save of a new title is refused with the reason,
// the file stays modified and keeps what the other wrote; after a reload the save
// goes through and the file holds both changes.
TEST(Save, FileChangedSinceTheLoadIsNotWrittenOver)
{
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    struct Case
    {
        const char* name;
        std::function<void(const wxString& path)> change;
        const char* album;   // the album after the change
    };
    const auto otherWindow = [](const wxString& path, const wxString& comment) {
        std::unique_ptr<MP3File> first = Load(path);
        first->setField(MP3FieldCode::Album, wxS("First's album"));
        first->setField(MP3FieldCode::Comment, comment);
        ASSERT_TRUE(first->save()) << first->lastFailure().text();
    };
    const Case cases[] = {
        {"another window saved in place", [&](const wxString& p) { otherWindow(p, wxS("c")); }, "First's album"},
        {"another window saved a grown tag",
         [&](const wxString& p) { otherWindow(p, wxString(wxS('c'), 20000)); }, "First's album"},
        {"another window saved through the other name",
         [&](const wxString& p) { otherWindow(p + wxS(".other.mp3"), wxString(wxS('c'), 20000)); },
         "First's album"},
        {"mutagen retagged it",
         [](const wxString& p) {
             std::string out;
             ASSERT_EQ(0, RunPython(R"(
import sys
from mutagen.id3 import ID3, TALB
t = ID3(sys.argv[1])
t.add(TALB(encoding=3, text='Mutagen album'))
t.save(sys.argv[1], v2_version=3)
)",
                                    {std::string(p.utf8_str())}, out))
                 << out;
         },
         "Mutagen album"},
        {"the same size written over it",
         [&](const wxString& p) {
             std::string bytes = original;
             bytes[Id3v2Size(bytes) + 200] ^= 0x55;
             ASSERT_TRUE(WriteAll(p, bytes));
         },
         nullptr},
        {"another file renamed over it",
         [&](const wxString& p) {
             ASSERT_TRUE(WriteAll(p + wxS(".new"), original + std::string(100, '\0')));
             ASSERT_EQ(0, ::rename(fio::PathBytes(p + wxS(".new")).c_str(), fio::PathBytes(p).c_str()));
         },
         nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const wxString path = dir.file(wxS("song.mp3"));
        ASSERT_TRUE(WriteAll(path, original));
        if (std::strstr(c.name, "other name"))
        {
            ASSERT_EQ(0, ::link(fio::PathBytes(path).c_str(), fio::PathBytes(path + wxS(".other.mp3")).c_str()));
        }
        Backdate(path);
        std::unique_ptr<MP3File> second = Load(path);
        const wxString album = second->getField(MP3FieldCode::Album);
        c.change(path);
        const std::string changed = ReadAll(path);

        second->setField(MP3FieldCode::Title, wxS("Second's title"));
        EXPECT_FALSE(second->save());
        EXPECT_EQ(FileFailure::Changed, second->lastFailure().step);
        EXPECT_EQ(kChangedOnDisk, std::string(second->lastFailure().text().utf8_str()));
        EXPECT_TRUE(second->isModified());
        EXPECT_TRUE(ReadAll(path) == changed);

        ASSERT_TRUE(second->doLoad());
        second->setField(MP3FieldCode::Title, wxS("Second's title"));
        ASSERT_TRUE(second->save()) << second->lastFailure().text();
        std::unique_ptr<MP3File> after = Load(path);
        EXPECT_EQ(wxS("Second's title"), after->getField(MP3FieldCode::Title));
        EXPECT_EQ(c.album ? wxString::FromUTF8(c.album) : album, after->getField(MP3FieldCode::Album));
    }
}

// The same bytes under another inode number, with the same size and time (cp -p over
// a new name, then renamed over the file): on a disk that keeps its numbers that is
// another file, and the save is refused; on one that numbers a file anew when it
// drops out of the cache (vfat, exFAT, SMB), the size and the time tell, and the
// save goes on.
TEST(Save, AnotherInodeNumberIsAChangeOnlyWhereNumbersLast)
{
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    for (const bool numbersChange : {false, true})
    {
        SCOPED_TRACE(numbersChange ? "numbers change" : "numbers last");
        TempDir dir;
        const wxString path = dir.file(wxS("song.mp3"));
        ASSERT_TRUE(WriteAll(path, original));
        Backdate(path);
        std::unique_ptr<MP3File> file = Load(path);
        const wxString oldTitle = file->getField(MP3FieldCode::Title);
        struct stat before;
        ASSERT_EQ(0, ::stat(fio::PathBytes(path).c_str(), &before));
        const wxString twin = dir.file(wxS("twin"));
        ASSERT_TRUE(WriteAll(twin, original));
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(0, ::utimensat(AT_FDCWD, fio::PathBytes(twin).c_str(), times, 0));
        ASSERT_EQ(0, ::rename(fio::PathBytes(twin).c_str(), fio::PathBytes(path).c_str()));

        fio::Faults::Quirks quirks;
        quirks.inodesChange = numbersChange;
        fio::Faults::setQuirks(quirks);
        file->setField(MP3FieldCode::Title, wxS("New title"));
        const bool saved = file->save();
        fio::Faults::reset();
        EXPECT_EQ(numbersChange, saved) << file->lastFailure().text();
        EXPECT_EQ(numbersChange ? wxS("New title") : oldTitle, Load(path)->getField(MP3FieldCode::Title));
    }
}

// Two windows save one name: the first (a process of its own) holds the file's lock
// while it builds a grown tag; the second has opened the file and waits for the
// lock, and takes it once the first's new file has taken the name, its descriptor
// left with the old file, which no name names any more. The second save, in place
// or grown, is refused as a change and writes nothing: the file holds the first's
// change alone, and nothing is left beside it.
TEST(Save, SaveWaitingForTheLockDoesNotWriteOverTheOneBefore)
{
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    const std::chrono::milliseconds savedWait = fio::Faults::lockWait();
    fio::Faults::setLockWait(ScaledBound(kWaitBound));
    for (const bool grown : {false, true})
    {
        SCOPED_TRACE(grown ? "the second grows the tag" : "the second writes in place");
        TempDir dir;
        const wxString path = dir.file(wxS("song.mp3"));
        ASSERT_TRUE(WriteAll(path, original));
        std::unique_ptr<MP3File> second = Load(path);
        const wxString title = second->getField(MP3FieldCode::Title);
        Hold hold;
        ChildProcess first([&] {
            MP3File f(CommonTag);
            if (!f.load(path))
                return 2;
            f.setField(MP3FieldCode::Album, wxS("First's album"));
            f.setField(MP3FieldCode::Comment, wxString(wxS('c'), 20000));
            hold.holdAt(3);   // the open, the lock, then held with the lock
            return f.save() ? 3 : 4;
        });
        ASSERT_TRUE(first.started());
        hold.nonBlocking();
        ASSERT_TRUE(hold.held());

        second->setField(MP3FieldCode::Title, wxS("Second's title"));
        if (grown)
            second->setField(MP3FieldCode::Comment, wxString(wxS('s'), 30000));
        // The second opens the file (its first checked call) and lets the first
        // go as it comes to the lock (its second).
        fio::Faults::runAt(2, [&] { hold.release(); });
        const bool saved = second->save();
        fio::Faults::reset();
        const std::optional<int> status = first.wait(ScaledBound(kWaitBound));
        ASSERT_TRUE(status && WIFEXITED(*status));
        EXPECT_EQ(3, WEXITSTATUS(*status));

        EXPECT_FALSE(saved);
        EXPECT_EQ(kChangedOnDisk, std::string(second->lastFailure().text().utf8_str()));
        EXPECT_TRUE(second->isModified());
        std::unique_ptr<MP3File> after = Load(path);
        EXPECT_EQ(wxS("First's album"), after->getField(MP3FieldCode::Album));
        EXPECT_EQ(title, after->getField(MP3FieldCode::Title));
        EXPECT_EQ(std::vector<wxString>{wxS("song.mp3")}, FolderNames(dir.path()));
    }
    fio::Faults::setLockWait(savedWait);
}

// A change that keeps the size and the modification time (a tagger set to keep
// file times, touch -r, cp -p or rsync -t of a same-size file) still gives the
// file a new change time, which no program can set: the save reads the bytes of
// the tags it writes again, and refuses when they are not the ones loaded. A
// change of the change time alone (a mode, a new link, an extended attribute, a
// rename by this window) saves. Where the tag is larger than what a load reads
// at once (a picture), its bytes are not known, and such a change is a change.
TEST(Save, ChangeTimeAloneIsJudgedByTheTagBytes)
{
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    const std::string large = mp3maker::Id3v23({{"TIT2", "Large"}}, 40000) + mp3maker::MpegFrames(20) +
                              mp3maker::Id3v1("Large", "Artist", "Album");
    const std::string lyrics3 = ReadAll(FixturePath(wxS("lyrics3/v1_5100.mp3")));   // 5,100 bytes of lyrics
    // The same bytes with the tags' text changed, then the times put back.
    const auto keepingTimes = [](const std::function<void(std::string&)>& edit) {
        return [edit](const wxString& p) {
            struct stat before;
            ASSERT_EQ(0, ::stat(fio::PathBytes(p).c_str(), &before));
            std::string bytes = ReadAll(p);
            edit(bytes);
            fio::File w;
            ASSERT_TRUE(w.open(p, fio::File::ReadWrite));
            ASSERT_TRUE(w.writeAt(0, bytes.data(), bytes.size()));
            const struct timespec times[2] = {before.st_atim, before.st_mtim};
            ASSERT_EQ(0, ::futimens(w.fd(), times));
        };
    };
    const auto replaceText = [](std::string& bytes, const std::string& from, const std::string& to) {
        const size_t at = bytes.find(from);
        ASSERT_NE(std::string::npos, at);
        bytes.replace(at, to.size(), to);
    };
    struct Case
    {
        const char* name;
        const std::string* bytes;
        TagMode mode;
        std::function<void(const wxString& path, MP3File& f)> change;
        bool saved;
    };
    const auto plain = [](std::function<void(const wxString&)> change) {
        return [change](const wxString& p, MP3File&) { change(p); };
    };
    const std::string oldTitle = std::string(Load(FixturePath(wxS("v1v2.mp3")), Id3v2Tag)
                                                 ->getField(MP3FieldCode::Title)
                                                 .utf8_str());
    const std::string oldV1Title = std::string(Load(FixturePath(wxS("v1v2.mp3")), Id3v1Tag)
                                                   ->getField(MP3FieldCode::Title)
                                                   .utf8_str());
    const Case cases[] = {
        {"the ID3v2 tag changed, the times kept", &original, Id3v2Tag,
         plain(keepingTimes([&](std::string& b) { replaceText(b, oldTitle, std::string(oldTitle.size(), 'X')); })),
         false},
        {"the ID3v1 tag changed, the times kept", &original, Id3v1Tag,
         plain(keepingTimes([&](std::string& b) {
             const size_t at = b.size() - 125;
             ASSERT_EQ(oldV1Title.substr(0, 4), b.substr(at, 4));
             b.replace(at, 4, "YYYY");
         })),
         false},
        {"the mode changed", &original, CommonTag,
         plain([](const wxString& p) { ASSERT_EQ(0, ::chmod(fio::PathBytes(p).c_str(), 0600)); }), true},
        {"a new link", &original, CommonTag,
         plain([](const wxString& p) {
             ASSERT_EQ(0, ::link(fio::PathBytes(p).c_str(), fio::PathBytes(p + wxS(".link.mp3")).c_str()));
         }),
         true},
        {"an extended attribute", &original, CommonTag,
         plain([](const wxString& p) {
             ASSERT_EQ(0, ::setxattr(fio::PathBytes(p).c_str(), "user.lumivox.test", "1", 1, 0)) << errno;
         }),
         true},
        {"a large tag renamed by this window, then a new title", &large, CommonTag,
         [](const wxString&, MP3File& f) {
             f.setField(MP3FieldCode::Filename, wxS("renamed.mp3"));
             ASSERT_TRUE(f.save()) << f.lastFailure().text();
         },
         true},
        {"a large tag whose mode changed", &large, CommonTag,
         plain([](const wxString& p) { ASSERT_EQ(0, ::chmod(fio::PathBytes(p).c_str(), 0600)); }), true},
        {"a large Lyrics3 block whose mode changed", &lyrics3, Id3v1Tag,
         plain([](const wxString& p) { ASSERT_EQ(0, ::chmod(fio::PathBytes(p).c_str(), 0600)); }), true},
        {"a large Lyrics3 block changed, the times kept", &lyrics3, Id3v1Tag,
         plain(keepingTimes([&](std::string& b) {
             const size_t at = b.find("LYRICSBEGIN");
             ASSERT_NE(std::string::npos, at);
             b[at + 3000] = b[at + 3000] == 'Z' ? 'Y' : 'Z';
         })),
         false},
        {"a large tag changed, the times kept", &large, Id3v2Tag,
         plain(keepingTimes([&](std::string& b) { replaceText(b, "Large", "LARGE"); })), false},
        {"a large tag changed in its last byte, the times kept", &large, Id3v2Tag,
         plain(keepingTimes([&](std::string& b) {
             const size_t last = mp3maker::Id3v23({{"TIT2", "Large"}}, 40000).size() - 1;
             ASSERT_EQ('\0', b[last]);
             b[last] = 'x';
         })),
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const wxString path = dir.file(wxS("song.mp3"));
        ASSERT_TRUE(WriteAll(path, *c.bytes));
        Backdate(path);
        std::unique_ptr<MP3File> f = Load(path, c.mode);
        c.change(path, *f);
        const wxString now = f->fullPath();
        const std::string changed = ReadAll(now);

        f->setField(MP3FieldCode::Title, wxS("New title"));
        const bool saved = f->save();
        EXPECT_EQ(c.saved, saved) << f->lastFailure().text();
        if (c.saved)
        {
            EXPECT_EQ(wxS("New title"), Load(now, c.mode)->getField(MP3FieldCode::Title));
        }
        else
        {
            EXPECT_EQ(kChangedOnDisk, std::string(f->lastFailure().text().utf8_str()));
            EXPECT_TRUE(ReadAll(now) == changed);
        }
    }
}

// Another program renames its file over the name while a grown tag's new file is
// built (at each checked call of the save in turn): that file is never replaced.
// Renamed in before the save replaces the file, it refuses as a change with
// nothing left beside the name; after, the save is done and the other file came
// later. The same where the disk cannot swap two names (NFS, FUSE; and on a FUSE
// passthrough where there is one), and for a file with two names, rewritten in
// place (the other name then holds the save).
TEST(Save, FileRenamedOverTheNameWhileTheNewFileIsBuiltStays)
{
    FuseMount fuse;
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    const std::string other = mp3maker::Id3v23({{"TIT2", "Other program"}}, 0) + mp3maker::MpegFrames(5);
    const wxString oldTitle = Load(FixturePath(wxS("v1v2.mp3")))->getTagField(MP3FieldCode::Title, Id3v2Tag);
    struct Variant
    {
        const char* name;
        bool twoNames;
        int exchangeErrno;
        bool unnamedFiles;
        bool onFuse;
    } variants[] = {
        {"one name", false, 0, true, false},
        {"one name, no swap of two names", false, EINVAL, true, false},
        {"one name, no swap nor unnamed files", false, EINVAL, false, false},
        {"two names", true, 0, true, false},
        {"one name on a FUSE disk", false, 0, true, true},
    };
    for (const Variant& v : variants)
    {
        SCOPED_TRACE(v.name);
        if (v.onFuse && !fuse.unavailable().empty())
        {
            std::printf("skipped: %s\n", fuse.unavailable().c_str());
            continue;
        }
        int refused = 0, saved = 0;
        long n = 1;
        for (bool finished = false; !finished && n < 400; ++n)
        {
            SCOPED_TRACE(n);
            TempDir local;
            const wxString folder = v.onFuse ? fuse.file(wxString::Format(wxS("%ld"), n)) : local.path();
            if (v.onFuse)
                MakeDir(folder);
            const wxString path = folder + wxS("/song.mp3");
            const wxString second = folder + wxS("/second.mp3");
            const wxString incoming = folder + wxS("/incoming");
            ASSERT_TRUE(WriteAll(path, original));
            if (v.twoNames)
            {
                ASSERT_EQ(0, ::link(fio::PathBytes(path).c_str(), fio::PathBytes(second).c_str()));
            }
            ASSERT_TRUE(WriteAll(incoming, other));
            std::unique_ptr<MP3File> f = Load(path);
            f->setField(MP3FieldCode::Title, wxS("Saved"));
            f->setField(MP3FieldCode::Comment, wxString(wxS('q'), 3000));
            bool renamed = false;
            fio::Faults::runAt(n, [&] {
                renamed = ::rename(fio::PathBytes(incoming).c_str(), fio::PathBytes(path).c_str()) == 0;
            });
            fio::Faults::Quirks quirks;
            quirks.exchangeErrno = v.exchangeErrno;
            fio::Faults::setQuirks(quirks);
            fio::Faults::setUnnamedFiles(v.unnamedFiles);
            const bool ok = f->save();
            fio::Faults::reset();
            fio::Faults::setUnnamedFiles(true);
            finished = !renamed;
            if (finished)
            {
                EXPECT_TRUE(ok) << f->lastFailure().text();
                continue;
            }
            EXPECT_TRUE(ReadAll(path) == other);
            std::vector<wxString> names{wxS("song.mp3")};
            if (v.twoNames)
            {
                names.push_back(wxS("second.mp3"));
                // Rewritten in place, or as it was.
                EXPECT_EQ(ok ? wxString(wxS("Saved")) : oldTitle,
                          Load(second)->getTagField(MP3FieldCode::Title, Id3v2Tag));
            }
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, Visible(FolderNames(folder)));
            if (ok)
                ++saved;
            else
            {
                ++refused;
                EXPECT_EQ(kChangedOnDisk, std::string(f->lastFailure().text().utf8_str()));
                EXPECT_TRUE(f->isModified());
            }
        }
        EXPECT_GT(n, 10);
        EXPECT_GT(refused, 0);
        EXPECT_GT(saved, 0);
    }
}

// An object's own saves never stop its next one: in place, grown (a new file takes
// the name), grown with a second name (the file rewritten in place), after a write
// that failed and put the old bytes back, after a reload. A new name alone is
// given to a file changed since the load (the rename keeps that content); the
// tags of that file are still not written over.
TEST(Save, OwnSavesAreNotTakenForChanges)
{
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    for (const bool linked : {false, true})
    {
        SCOPED_TRACE(linked ? "two names" : "one name");
        TempDir dir;
        const wxString path = dir.file(wxS("song.mp3"));
        ASSERT_TRUE(WriteAll(path, original));
        if (linked)
        {
            ASSERT_EQ(0, ::link(fio::PathBytes(path).c_str(), fio::PathBytes(dir.file(wxS("other.mp3"))).c_str()));
        }
        std::unique_ptr<MP3File> f = Load(path);
        int n = 0;
        const auto saveTitle = [&](const wxString& comment) {
            const wxString title = wxString::Format(wxS("Title %d"), ++n);
            f->setField(MP3FieldCode::Title, title);
            f->setField(MP3FieldCode::Comment, comment);
            ASSERT_TRUE(f->save()) << f->lastFailure().text();
            EXPECT_EQ(title, Load(path)->getField(MP3FieldCode::Title));
        };
        saveTitle(wxS("in place"));
        saveTitle(wxString(wxS('g'), 5000));
        saveTitle(wxString(wxS('h'), 20000));
        saveTitle(wxS("in place again"));
        const std::string before = ReadAll(path);
        f->setField(MP3FieldCode::Title, wxS("Not written"));
        fio::Faults::failAt(1, EIO, fio::Faults::WritesOnly);
        EXPECT_FALSE(f->save());
        fio::Faults::reset();
        EXPECT_TRUE(ReadAll(path) == before);
        saveTitle(wxS("after the failure"));
        ASSERT_TRUE(f->doLoad());
        saveTitle(wxS("after the reload"));
    }

    TempDir dir;
    const wxString path = dir.file(wxS("song.mp3"));
    ASSERT_TRUE(WriteAll(path, original));
    Backdate(path);
    std::unique_ptr<MP3File> f = Load(path);
    std::unique_ptr<MP3File> other = Load(path);
    other->setField(MP3FieldCode::Album, wxS("Other album"));
    ASSERT_TRUE(other->save());
    const std::string changed = ReadAll(path);
    f->setField(MP3FieldCode::Filename, wxS("renamed.mp3"));
    ASSERT_TRUE(f->save()) << f->lastFailure().text();
    EXPECT_TRUE(ReadAll(dir.file(wxS("renamed.mp3"))) == changed);
    f->setField(MP3FieldCode::Title, wxS("Not written"));
    EXPECT_FALSE(f->save());
    EXPECT_EQ(FileFailure::Changed, f->lastFailure().step);
    EXPECT_TRUE(ReadAll(dir.file(wxS("renamed.mp3"))) == changed);
}
