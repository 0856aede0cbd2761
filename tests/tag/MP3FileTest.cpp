#include <gtest/gtest.h>

#include "TestSupport.h"
#include "fio/FileIO.h"
#include "tag/MP3File.h"

#include <cmath>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/dir.h>

namespace
{
const MP3FieldCode AudioLength(18);

wxString Dec(long v)
{
    return wxString::Format(wxS("%ld"), v);
}

std::string Utf8(const wxString& s)
{
    const wxScopedCharBuffer b = s.utf8_str();
    return std::string(b.data(), b.length());
}

wxString Copy(const TempDir& dir, const wxString& fixture, const wxString& name)
{
    const wxString path = dir.file(name);
    EXPECT_TRUE(WriteAll(path, ReadAll(FixturePath(fixture))));
    return path;
}

struct StatId
{
    dev_t dev = 0;
    ino_t ino = 0;
    bool ok = false;
};

StatId Stat(const wxString& path)
{
    struct stat st;
    StatId id;
    if (::stat(fio::PathBytes(path).c_str(), &st) == 0)
    {
        id.dev = st.st_dev;
        id.ino = st.st_ino;
        id.ok = true;
    }
    return id;
}

bool Exists(const wxString& path)
{
    return Stat(path).ok;
}

// Size of the ID3v2 tag at the start of the bytes (header and footer included).
size_t Id3v2Size(const std::string& b)
{
    if (b.size() < 10 || b.compare(0, 3, "ID3") != 0)
        return 0;
    const uint8_t* h = reinterpret_cast<const uint8_t*>(b.data());
    return 10 + ((size_t(h[6]) << 21) | (size_t(h[7]) << 14) | (size_t(h[8]) << 7) | h[9]) +
           ((h[3] == 4 && (h[5] & 0x10)) ? 10 : 0);
}

// The bytes between the ID3v2 tag and an ID3v1 tag at the end.
std::string AudioOf(const std::string& b)
{
    const size_t start = Id3v2Size(b);
    size_t end = b.size();
    if (end >= 128 && b.compare(end - 128, 3, "TAG") == 0)
        end -= 128;
    return start <= end ? b.substr(start, end - start) : std::string();
}

// Loads a file through a fresh object.
std::unique_ptr<MP3File> Load(const wxString& path, TagMode mode = CommonTag, const wxString& folder = wxString())
{
    std::unique_ptr<MP3File> f(new MP3File(mode));
    EXPECT_TRUE(f->load(path, folder)) << Utf8(path);
    return f;
}

// Restores the working directory at the end of a test.
class CwdGuard
{
public:
    CwdGuard() : m_saved(wxGetCwd()) {}
    ~CwdGuard() { wxSetWorkingDirectory(m_saved); }

private:
    wxString m_saved;
};
} // namespace

// Mode, Frequency, Bitrate and Duration of every audio fixture as mutagen reads them.
TEST(MP3File, AudioPropertiesMatchMutagen)
{
    std::vector<wxString> files;
    for (const wxString& sub : {wxString(), wxString(wxS("audio")), wxString(wxS("id3v2tag"))})
    {
        wxArrayString names;
        const wxString folder = sub.empty() ? FixturePath(wxS("")) : FixturePath(sub);
        wxDir::GetAllFiles(folder, &names, wxS("*.mp3"), wxDIR_FILES);
        for (const wxString& n : names)
            files.push_back(n);
    }
    ASSERT_GE(files.size(), 20u);

    std::vector<std::string> args;
    for (const wxString& f : files)
        args.push_back(Utf8(f));
    std::string out;
    ASSERT_EQ(0, RunPython("import sys, mutagen.mp3\n"
                           "for p in sys.argv[1:]:\n"
                           "    i = mutagen.mp3.MP3(p).info\n"
                           "    spf = 1152 if i.version == 1 else 576\n"
                           "    print(i.mode, i.sample_rate, i.bitrate, round(i.length * 1000), spf)\n",
                           args, out));
    std::istringstream ss(out);
    for (const wxString& path : files)
    {
        SCOPED_TRACE(Utf8(path));
        int mode = -1, rate = 0, bitrate = 0, ms = 0, spf = 0;
        ss >> mode >> rate >> bitrate >> ms >> spf;
        ASSERT_TRUE(ss) << "mutagen output ended early";
        std::unique_ptr<MP3File> f = Load(path);
        EXPECT_EQ(MP3AudioFrameHeader::ChannelModeName(mode), f->getField(MP3FieldCode::Mode));
        EXPECT_EQ(Dec(rate), f->getField(MP3FieldCode::Frequency));
        long bps = 0;
        ASSERT_TRUE(f->getField(MP3FieldCode::Bitrate).ToLong(&bps));
        EXPECT_NEAR(bitrate, bps, bitrate / 200 + 1);
        const double frameMs = 1000.0 * spf / rate;
        EXPECT_NEAR(ms, f->duration(), frameMs);
        EXPECT_EQ(Dec(f->duration()), f->getField(MP3FieldCode::Duration));
        EXPECT_EQ(Dec(long(ReadAll(path).size())), f->getField(MP3FieldCode::FileSize));
        EXPECT_EQ(long(ReadAll(path).size()), f->fileSize());
        EXPECT_FALSE(f->isModified());
    }
}

TEST(MP3File, FileFieldsAndDirectoryText)
{
    TempDir dir;
    ASSERT_TRUE(wxMkdir(dir.file(wxS("Live"))));
    const wxString path = Copy(dir, wxS("id3v23.mp3"), wxS("Live/a b.mp3"));
    std::unique_ptr<MP3File> f = Load(path, CommonTag, dir.path());
    EXPECT_EQ(wxS("Live/a b.mp3"), f->relativePath());
    EXPECT_EQ(path, f->fullPath());
    EXPECT_EQ(wxS("a b.mp3"), f->getField(MP3FieldCode::Filename));
    const wxString folderName = dir.path().AfterLast(wxS('/'));
    EXPECT_EQ(folderName + wxS("/Live"), f->getField(MP3FieldCode::Directory));
    EXPECT_EQ(wxS("Title v2.3"), f->getField(MP3FieldCode::Title));

    // A file directly in the folder shows the folder's name; a folder text with a
    // trailing separator is the same folder.
    const wxString top = Copy(dir, wxS("id3v1.mp3"), wxS("top.mp3"));
    std::unique_ptr<MP3File> g = Load(top, Id3v1Tag, dir.path() + wxS("/"));
    EXPECT_EQ(wxS("top.mp3"), g->relativePath());
    EXPECT_EQ(folderName, g->getField(MP3FieldCode::Directory));
    EXPECT_EQ(wxS("Test Title"), g->getField(MP3FieldCode::Title));

    // In the root folder the text is the file's own folder part; a missing file
    // still gets its name fields but does not load.
    MP3File missing(CommonTag);
    EXPECT_FALSE(missing.load(wxS("/no-such-folder-lv/x.mp3"), wxS("/")));
    EXPECT_EQ(wxS("no-such-folder-lv"), missing.getField(MP3FieldCode::Directory));
    EXPECT_EQ(wxS("x.mp3"), missing.getField(MP3FieldCode::Filename));

    // Not a regular file: refused without blocking (a FIFO would block an open).
    ASSERT_EQ(0, ::mkfifo(fio::PathBytes(dir.file(wxS("fifo.mp3"))).c_str(), 0600));
    MP3File fifo(CommonTag);
    EXPECT_FALSE(fifo.load(dir.file(wxS("fifo.mp3")), dir.path()));
}

// A folder reached through a symbolic link: the relative path is cut at the
// folder text the caller used, also when the working directory is that folder.
TEST(MP3File, SymlinkedFolder)
{
    TempDir dir;
    ASSERT_TRUE(wxMkdir(dir.file(wxS("real"))));
    ASSERT_TRUE(wxMkdir(dir.file(wxS("real/sub"))));
    ASSERT_EQ(0, ::symlink("real", fio::PathBytes(dir.file(wxS("link"))).c_str()));
    const wxString link = dir.file(wxS("link"));
    Copy(dir, wxS("v1v2.mp3"), wxS("real/sub/a.mp3"));
    Copy(dir, wxS("v1v2.mp3"), wxS("real/b.mp3"));

    CwdGuard cwd;
    ASSERT_TRUE(wxSetWorkingDirectory(link));   // getcwd() now answers .../real

    std::unique_ptr<MP3File> f = Load(link + wxS("/sub/a.mp3"), CommonTag, link);
    EXPECT_EQ(wxS("sub/a.mp3"), f->relativePath());
    EXPECT_EQ(wxS("link/sub"), f->getField(MP3FieldCode::Directory));
    EXPECT_EQ(wxS("Both Tags"), f->getField(MP3FieldCode::Title));

    // Without a folder text the file still loads, addressed from its own folder.
    std::unique_ptr<MP3File> g = Load(link + wxS("/b.mp3"));
    EXPECT_EQ(wxS("b.mp3"), g->relativePath());

    // Edit and rename through the link.
    f->setField(MP3FieldCode::Title, wxS("Via Link"));
    f->setField(MP3FieldCode::Filename, wxS("c.mp3"));
    EXPECT_TRUE(f->save());
    EXPECT_EQ(wxS("sub/c.mp3"), f->relativePath());
    EXPECT_EQ(link + wxS("/sub/c.mp3"), f->fullPath());
    EXPECT_TRUE(Exists(dir.file(wxS("real/sub/c.mp3"))));
    EXPECT_FALSE(Exists(dir.file(wxS("real/sub/a.mp3"))));
    EXPECT_EQ(wxS("Via Link"), Load(dir.file(wxS("real/sub/c.mp3")))->getField(MP3FieldCode::Title));

    // A relative path is taken relative to the working directory.
    std::unique_ptr<MP3File> h = Load(wxS("sub/c.mp3"));
    EXPECT_EQ(wxS("sub/c.mp3"), h->relativePath());
    EXPECT_EQ(wxS("Via Link"), h->getField(MP3FieldCode::Title));
}

// The Audio length field decides the duration when it holds a whole number; a text
// without a leading number other than 0 is replaced by the duration found.
TEST(MP3File, DurationFromAudioLength)
{
    struct Case
    {
        const wchar_t* text;
        int duration;          // -1: the header's duration
        bool exact;
        const wchar_t* after;  // Audio length after the load; null: the duration
    };
    const Case cases[] = {
        {L"215", 215, true, L"215"},
        {L" +215", 215, true, L" +215"},
        {L"215 ms", -1, true, L"215 ms"},   // the Xing header's frame count is exact
        {L"abc", -1, true, nullptr},
        {L"0", 0, true, L"0"},
        {L"-5", -1, true, L"-5"},           // not a duration
        {L"99999999999", -1, true, L"99999999999"},
    };
    TempDir dir;
    const int headerMs = Load(FixturePath(wxS("audio/vbr_xing.mp3")))->duration();
    ASSERT_GT(headerMs, 1000);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf8(c.text));
        const wxString path = Copy(dir, wxS("audio/vbr_xing.mp3"), wxS("t.mp3"));
        {
            std::unique_ptr<MP3File> w = Load(path, Id3v2Tag);
            w->setField(AudioLength, c.text);
            ASSERT_TRUE(w->save());
        }
        std::unique_ptr<MP3File> f = Load(path);
        EXPECT_EQ(c.duration < 0 ? headerMs : c.duration, f->duration());
        EXPECT_EQ(c.exact, f->isDurationExact());
        EXPECT_EQ(c.after ? wxString(c.after) : Dec(f->duration()), f->getTagField(AudioLength, Id3v2Tag));
        EXPECT_FALSE(f->isModified());
    }
}

// Without an Audio length field: the estimated duration, remembered in the ID3v2
// tag (present and modified) without marking the file modified.
TEST(MP3File, EstimatedDurationAndAccurateScan)
{
    TempDir dir;
    const wxString path = Copy(dir, wxS("audio/vbr_noxing.mp3"), wxS("n.mp3"));
    std::unique_ptr<MP3File> f = Load(path);
    EXPECT_FALSE(f->id3v2().isPresent() && f->id3v2().sizeOnDisk() > 0);
    EXPECT_FALSE(f->isDurationExact());
    EXPECT_TRUE(f->id3v2().isPresent());
    EXPECT_TRUE(f->id3v2().isModified());
    EXPECT_FALSE(f->isModified());
    EXPECT_EQ(Dec(f->duration()), f->getTagField(AudioLength, Id3v2Tag));
    const int estimate = f->duration();
    EXPECT_NEAR(444, estimate, 36);

    // The scan counts the 35 frames of 1152 samples at 32 kHz: 1260 ms.
    f->calcAccurateDuration();
    EXPECT_TRUE(f->isDurationExact());
    EXPECT_EQ(1260, f->duration());
    EXPECT_EQ(wxS("1260"), f->getField(MP3FieldCode::Duration));
    EXPECT_EQ(wxS("1260"), f->getTagField(AudioLength, Id3v2Tag));
    EXPECT_FALSE(f->getField(MP3FieldCode::Bitrate).empty());
    EXPECT_FALSE(f->isModified());
    // Exact already: nothing more happens.
    f->setTagField(AudioLength, wxS("5"), Id3v2Tag);
    f->calcAccurateDuration();
    EXPECT_EQ(1260, f->duration());

    // A MusicMatch block and an APEv2 tag in front of the ID3v1 tag are not audio.
    const std::string audio = ReadAll(path);
    std::string mm(8204, '\0');
    memcpy(&mm[mm.size() - 48], "Brava Software Inc.", 19);
    std::string id3v1(128, '\0');
    memcpy(&id3v1[0], "TAG", 3);
    ASSERT_TRUE(WriteAll(path, audio + mm + id3v1));
    EXPECT_EQ(estimate, Load(path)->duration());

    // No MPEG frame at all: the file loads with empty audio fields.
    ASSERT_TRUE(WriteAll(path, std::string(5000, 'x')));
    std::unique_ptr<MP3File> none = Load(path);
    EXPECT_EQ(wxS(""), none->getField(MP3FieldCode::Mode));
    EXPECT_EQ(wxS(""), none->getField(MP3FieldCode::Duration));
    EXPECT_EQ(wxS("5000"), none->getField(MP3FieldCode::FileSize));
    EXPECT_EQ(0, none->duration());
    EXPECT_FALSE(none->id3v2().isPresent());
}

// Mutagen writes an ID3v2.4 and an ID3v1 tag; the program changes the title in the
// common view; mutagen reads the new title and the other fields as they were, and
// the audio bytes stay the same.
TEST(MP3File, MutagenRoundTrip)
{
    TempDir dir;
    const wxString path = Copy(dir, wxS("audio/cbr128.mp3"), wxS("m.mp3"));
    std::string out;
    ASSERT_EQ(0, RunPython("import sys\n"
                           "from mutagen.id3 import ID3, TIT2, TPE1, TALB, TRCK, COMM, TCON\n"
                           "t = ID3()\n"
                           "t.add(TIT2(encoding=3, text='Alter Titel'))\n"
                           "t.add(TPE1(encoding=3, text='K\\u00fcnstler \\u65e5\\u672c'))\n"
                           "t.add(TALB(encoding=3, text='Album'))\n"
                           "t.add(TRCK(encoding=3, text='4/9'))\n"
                           "t.add(TCON(encoding=3, text='Jazz'))\n"
                           "t.add(COMM(encoding=3, lang='eng', desc='', text='Kommentar'))\n"
                           "t.save(sys.argv[1], v1=2, v2_version=4)\n",
                           {Utf8(path)}, out));
    const std::string before = ReadAll(path);
    ASSERT_EQ(4, before[3]);
    ASSERT_EQ("TAG", before.substr(before.size() - 128, 3));

    std::unique_ptr<MP3File> f = Load(path, CommonTag, dir.path());
    EXPECT_EQ(wxS("Alter Titel"), f->getField(MP3FieldCode::Title));
    f->setField(MP3FieldCode::Title, wxString::FromUTF8("Neuer Titel \xc3\xa9"));
    EXPECT_TRUE(f->isModified());
    ASSERT_TRUE(f->save());
    EXPECT_FALSE(f->isModified());

    ASSERT_EQ(0, RunPython("import sys\n"
                           "from mutagen.id3 import ID3\n"
                           "t = ID3(sys.argv[1])\n"
                           "for k in ('TIT2', 'TPE1', 'TALB', 'TRCK', 'TCON'):\n"
                           "    print(k, t[k].text[0])\n"
                           "print('COMM', t.getall('COMM')[0].text[0])\n"
                           "print('TLEN', t['TLEN'].text[0])\n"
                           "print('VER', t.version[1])\n",
                           {Utf8(path)}, out));
    EXPECT_EQ("TIT2 Neuer Titel \xc3\xa9\n"
              "TPE1 K\xc3\xbcnstler \xe6\x97\xa5\xe6\x9c\xac\n"
              "TALB Album\n"
              "TRCK 4/9\n"
              "TCON Jazz\n"
              "COMM Kommentar\n"
              "TLEN 500\n"
              "VER 3\n",
              out);

    const std::string after = ReadAll(path);
    EXPECT_EQ(AudioOf(before), AudioOf(after));
    ASSERT_EQ("TAG", after.substr(after.size() - 128, 3));
    EXPECT_EQ(std::string("Neuer Titel \xe9", 13), after.substr(after.size() - 125, 13));
    EXPECT_EQ(before.substr(before.size() - 95, 95), after.substr(after.size() - 95, 95));   // artist onwards
    EXPECT_EQ(Dec(long(after.size())), f->getField(MP3FieldCode::FileSize));
}

// Fields written in each tag mode reach the tags that mode addresses.
TEST(MP3File, EditInEveryTagMode)
{
    struct Case
    {
        TagMode mode;
        bool v1, v2;
    };
    const Case cases[] = {{CommonTag, true, true}, {Id3v1Tag, true, false}, {Id3v2Tag, false, true}};
    TempDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.mode));
        const wxString path = Copy(dir, wxS("v1v2.mp3"), wxS("e.mp3"));
        {
            std::unique_ptr<MP3File> f = Load(path, c.mode);
            f->setField(MP3FieldCode::Artist, wxS("Edited"));
            EXPECT_TRUE(f->isModified());
            ASSERT_TRUE(f->save());
        }
        std::unique_ptr<MP3File> g = Load(path);
        EXPECT_EQ(c.v1 ? wxS("Edited") : wxS("Both Artist"), g->getTagField(MP3FieldCode::Artist, Id3v1Tag));
        EXPECT_EQ(c.v2 ? wxS("Edited") : wxS("Both Artist"), g->getTagField(MP3FieldCode::Artist, Id3v2Tag));
        EXPECT_EQ(wxS("Both Album"), g->getTagField(MP3FieldCode::Album, Id3v1Tag));
        EXPECT_EQ(wxS("Both Album"), g->getTagField(MP3FieldCode::Album, Id3v2Tag));

        // The per-call mode of setTagField and the current tag of setCurrentTag.
        g->setTagField(MP3FieldCode::Year, wxS("1977"), c.mode);
        g->setCurrentTag(c.mode == Id3v2Tag ? Id3v1Tag : Id3v2Tag);
        g->setField(MP3FieldCode::Album, wxS("Other"));
        ASSERT_TRUE(g->save());
        std::unique_ptr<MP3File> h = Load(path);
        EXPECT_EQ(c.v1 ? wxS("1977") : wxS("2005"), h->getTagField(MP3FieldCode::Year, Id3v1Tag));
        EXPECT_EQ(c.v2 ? wxS("1977") : wxS("2005"), h->getTagField(MP3FieldCode::Year, Id3v2Tag));
        EXPECT_EQ(c.mode == Id3v2Tag ? wxS("Other") : wxS("Both Album"), h->getTagField(MP3FieldCode::Album, Id3v1Tag));
        EXPECT_EQ(c.mode == Id3v2Tag ? wxS("Both Album") : wxS("Other"), h->getTagField(MP3FieldCode::Album, Id3v2Tag));
    }
}

// A tag that grows makes the ID3v2 writer build a new file; the Lyrics3 block and
// the ID3v1 tag written after it must land in that new file.
TEST(MP3File, LaterStepsFollowTheReplacedFile)
{
    TempDir dir;
    const wxString path = Copy(dir, wxS("v1v2.mp3"), wxS("r.mp3"));
    const std::string before = ReadAll(path);
    const StatId old = Stat(path);
    std::unique_ptr<MP3File> f = Load(path);
    f->setField(MP3FieldCode::Comment, wxString(wxS('c'), 5000));
    f->setField(MP3FieldCode::Writer, wxS("Schreiber"));   // makes a Lyrics3 block
    f->setField(MP3FieldCode::Title, wxS("Grown"));
    ASSERT_TRUE(f->save());
    const StatId now = Stat(path);
    EXPECT_FALSE(old.ino == now.ino && old.dev == now.dev);   // replaced, not rewritten in place

    std::unique_ptr<MP3File> g = Load(path);
    EXPECT_EQ(wxS("Grown"), g->getTagField(MP3FieldCode::Title, Id3v1Tag));
    EXPECT_EQ(wxS("Grown"), g->getTagField(MP3FieldCode::Title, Id3v2Tag));
    EXPECT_EQ(wxString(wxS('c'), 5000), g->getTagField(MP3FieldCode::Comment, Id3v2Tag));
    EXPECT_EQ(wxS("Schreiber"), g->getTagField(MP3FieldCode::Writer, Id3v1Tag));
    EXPECT_TRUE(g->id3v1().lyrics3().isLoaded());
    EXPECT_EQ(Dec(long(ReadAll(path).size())), f->getField(MP3FieldCode::FileSize));
    // Audio is unchanged: it starts right after the tag and runs up to the Lyrics3 block.
    const std::string after = ReadAll(path);
    const std::string oldAudio = AudioOf(before);
    EXPECT_EQ(oldAudio, after.substr(Id3v2Size(after), oldAudio.size()));
    EXPECT_EQ("LYRICSBEGIN", after.substr(Id3v2Size(after) + oldAudio.size(), 11));
}

TEST(MP3File, SaveWithoutChangesTouchesNothing)
{
    TempDir dir;
    const wxString path = Copy(dir, wxS("audio/vbr_noxing.mp3"), wxS("s.mp3"));
    const std::string before = ReadAll(path);
    std::unique_ptr<MP3File> f = Load(path);
    ASSERT_TRUE(f->id3v2().isModified());   // the duration waits for a save
    fio::Faults::failAt(1);                 // any file access would fail
    EXPECT_TRUE(f->save());
    fio::Faults::reset();
    EXPECT_EQ(before, ReadAll(path));
}

// A tag writer that fails makes the save fail and keeps the file modified.
TEST(MP3File, FailedWriterKeepsModified)
{
    TempDir dir;
    // An ID3v2 tag of an unknown version is never overwritten.
    const std::string audio = ReadAll(FixturePath(wxS("audio/mpeg2_mono.mp3")));
    const std::string bad = std::string("ID3\x05\x00\x00\x00\x00\x00\x10", 10) + std::string(16, 'z') + audio;
    const wxString path = dir.file(wxS("bad.mp3"));
    ASSERT_TRUE(WriteAll(path, bad));
    std::unique_ptr<MP3File> f = Load(path, Id3v2Tag);
    EXPECT_EQ(wxS("Mono"), f->getField(MP3FieldCode::Mode));
    f->setField(MP3FieldCode::Title, wxS("Lost?"));
    f->setField(MP3FieldCode::Filename, wxS("renamed.mp3"));
    EXPECT_FALSE(f->save());
    EXPECT_TRUE(f->isModified());
    EXPECT_EQ(bad.substr(0, 26 + audio.size()), ReadAll(path).substr(0, 26 + audio.size()));
    EXPECT_TRUE(Exists(path));   // no rename after a failed write
    EXPECT_FALSE(Exists(dir.file(wxS("renamed.mp3"))));

    // The file vanished: false, still modified.
    const wxString gone = Copy(dir, wxS("id3v1.mp3"), wxS("gone.mp3"));
    std::unique_ptr<MP3File> g = Load(gone);
    g->setField(MP3FieldCode::Title, wxS("x"));
    ASSERT_EQ(0, ::unlink(fio::PathBytes(gone).c_str()));
    EXPECT_FALSE(g->save());
    EXPECT_TRUE(g->isModified());
}

// Every checked file call of a save fails in turn: a save that reports success has
// written everything, one that reports failure keeps the file modified, and the
// file on disk is always either the old or the new one with its audio intact.
TEST(MP3File, InjectedFaultsDuringSave)
{
    TempDir dir;
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    const std::string audio = AudioOf(original);
    for (long n = 1; n < 200; ++n)
    {
        SCOPED_TRACE(n);
        const wxString path = dir.file(wxS("f.mp3"));
        ASSERT_TRUE(WriteAll(path, original));
        std::unique_ptr<MP3File> f = Load(path);
        f->setField(MP3FieldCode::Title, wxS("New"));
        f->setField(MP3FieldCode::Comment, wxString(wxS('k'), 3000));   // the tag grows
        fio::Faults::failAt(n);
        const bool ok = f->save();
        const bool hit = fio::Faults::calls() >= n;
        fio::Faults::reset();
        EXPECT_EQ(!ok, f->isModified());

        const std::string now = ReadAll(path);
        EXPECT_EQ(audio, now.substr(Id3v2Size(now), audio.size()));
        std::unique_ptr<MP3File> g = Load(path);
        const wxString v2 = g->getTagField(MP3FieldCode::Title, Id3v2Tag);
        const wxString v1 = g->getTagField(MP3FieldCode::Title, Id3v1Tag);
        if (ok)
        {
            EXPECT_EQ(wxS("New"), v2);
            EXPECT_EQ(wxS("New"), v1);
        }
        else
        {
            EXPECT_TRUE(v2 == wxS("New") || v2 == wxS("Both Tags"));
            EXPECT_TRUE(v1 == wxS("New") || v1 == wxS("Both Tags"));
            // A second save without faults completes the work.
            EXPECT_TRUE(f->save());
            std::unique_ptr<MP3File> h = Load(path);
            EXPECT_EQ(wxS("New"), h->getTagField(MP3FieldCode::Title, Id3v2Tag));
            EXPECT_EQ(wxS("New"), h->getTagField(MP3FieldCode::Title, Id3v1Tag));
        }
        if (!hit)
            break;
    }
}

// The same with tags as other writers make them (several values in a frame, a
// compressed title, chapters in UTF-8, version 2.2 frames, encrypted and grouped
// version 2.4 frames): after a save that
// reports failure the file is byte for byte the old one, after one that reports
// success the new one, whichever call failed.
TEST(MP3File, InjectedFaultsDuringSaveOfOtherWritersTags)
{
    TempDir dir;
    for (const wxString name : {wxS("v23_multi_values.mp3"), wxS("v23_compressed_title.mp3"),
                                wxS("v24_chapter_links.mp3"), wxS("v22_set_and_link.mp3"),
                                wxS("v24_encrypted_grouped.mp3")})
    {
        SCOPED_TRACE(Utf8(name));
        const std::string original = ReadAll(FixturePath(wxS("writers/") + name));
        const wxString path = dir.file(wxS("w.mp3"));
        const auto edit = [&]() {
            std::unique_ptr<MP3File> f = Load(path);
            f->setField(MP3FieldCode::Title, wxS("New"));
            f->setField(MP3FieldCode::Comment, wxString(wxS('k'), 3000));   // the tag grows
            return f;
        };
        ASSERT_TRUE(WriteAll(path, original));
        ASSERT_TRUE(edit()->save());
        const std::string saved = ReadAll(path);
        for (long n = 1; n < 200; ++n)
        {
            SCOPED_TRACE(n);
            ASSERT_TRUE(WriteAll(path, original));
            std::unique_ptr<MP3File> f = edit();
            fio::Faults::failAt(n);
            const bool ok = f->save();
            const bool hit = fio::Faults::calls() >= n;
            fio::Faults::reset();
            EXPECT_EQ(ok ? saved : original, ReadAll(path));
            if (!hit)
                break;
        }
    }
}

TEST(MP3File, Rename)
{
    struct Case
    {
        const wchar_t* name;
        bool ok;
    };
    const Case cases[] = {
        {L"A.MP3", true},       // letter case only
        {L"new name.mp3", true},
        {L"other.mp3", false},  // another file of that name exists
        {L"sub/x.mp3", false},  // more than one path component
        {L"../x.mp3", false},
        {L"..", false},
        {L".", false},
        {L"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf8(c.name));
        TempDir dir;
        ASSERT_TRUE(wxMkdir(dir.file(wxS("sub"))));
        const wxString path = Copy(dir, wxS("id3v1.mp3"), wxS("a.mp3"));
        const std::string other = ReadAll(FixturePath(wxS("v1v2.mp3")));
        ASSERT_TRUE(WriteAll(dir.file(wxS("other.mp3")), other));

        std::unique_ptr<MP3File> f = Load(path, CommonTag, dir.path());
        f->setField(MP3FieldCode::Filename, c.name);
        f->setField(MP3FieldCode::Title, wxS("Renamed"));
        EXPECT_EQ(c.ok, f->save());
        const wxString expectedName = c.ok ? wxString(c.name) : wxString(wxS("a.mp3"));
        // A refused name stays in the field, to be saved or undone.
        EXPECT_EQ(c.name, f->getField(MP3FieldCode::Filename));
        EXPECT_EQ(expectedName, f->relativePath());
        EXPECT_EQ(dir.file(expectedName), f->fullPath());
        EXPECT_EQ(!c.ok, f->isModified());
        EXPECT_TRUE(Exists(dir.file(expectedName)));
        if (c.ok)
        {
            EXPECT_FALSE(Exists(path));
            // The renamed file is read again under its new name.
            EXPECT_TRUE(f->doLoad());
        }
        EXPECT_EQ(wxS("Renamed"), f->getField(MP3FieldCode::Title));
        EXPECT_EQ(other, ReadAll(dir.file(wxS("other.mp3"))));
        EXPECT_FALSE(Exists(dir.file(wxS("x.mp3"))));
        EXPECT_FALSE(Exists(dir.file(wxS("sub/x.mp3"))));
        // A refused rename stops the save before the tags are written; it is
        // refused again until the name is undone, and then the tags are written.
        EXPECT_EQ(c.ok, wxS("Renamed") == Load(dir.file(expectedName))->getField(MP3FieldCode::Title));
        if (!c.ok)
        {
            EXPECT_FALSE(f->save());
            EXPECT_EQ(FileFailure::Rename, f->lastFailure().step);
            f->setField(MP3FieldCode::Filename, wxS("a.mp3"));
            EXPECT_TRUE(f->save());
            EXPECT_FALSE(f->isModified());
            EXPECT_EQ(wxS("Renamed"), Load(dir.file(expectedName))->getField(MP3FieldCode::Title));
        }
    }
}

TEST(MP3File, RenameInSubfolder)
{
    TempDir dir;
    ASSERT_TRUE(wxMkdir(dir.file(wxS("B"))));
    Copy(dir, wxS("id3v1.mp3"), wxS("B/x.mp3"));
    std::unique_ptr<MP3File> f = Load(dir.file(wxS("B/x.mp3")), CommonTag, dir.path());
    EXPECT_EQ(wxS("B/x.mp3"), f->relativePath());
    f->setField(MP3FieldCode::Filename, wxS("y.mp3"));
    ASSERT_TRUE(f->save());
    EXPECT_EQ(wxS("B/y.mp3"), f->relativePath());
    EXPECT_EQ(dir.file(wxS("B/y.mp3")), f->fullPath());
    EXPECT_TRUE(Exists(dir.file(wxS("B/y.mp3"))));
}

TEST(MP3File, TagChoiceCopySyncAndMemSize)
{
    MP3File bare(CurrentTag);
    EXPECT_EQ(nullptr, bare.chooseTag(CurrentTag));
    EXPECT_EQ(wxS(""), bare.getField(MP3FieldCode::Title));
    bare.setField(MP3FieldCode::Title, wxS("x"));   // no tag: not stored
    EXPECT_FALSE(bare.isModified());
    bare.setCurrentTag(Id3v2Tag);
    EXPECT_EQ(bare.chooseTag(Id3v2Tag), bare.chooseTag(CurrentTag));

    std::unique_ptr<MP3File> src = Load(FixturePath(wxS("v1v2.mp3")));
    MP3File copy(CommonTag);
    copy.copyTag(*src, Id3v1Tag);
    EXPECT_TRUE(copy.isModified());
    EXPECT_EQ(wxS("Both Tags"), copy.getTagField(MP3FieldCode::Title, Id3v1Tag));
    EXPECT_EQ(wxS(""), copy.getTagField(MP3FieldCode::Title, Id3v2Tag));
    copy.copyTag(*src, Id3v2Tag);
    EXPECT_EQ(wxS("Both Tags"), copy.getTagField(MP3FieldCode::Title, Id3v2Tag));
    EXPECT_FALSE(copy.id3v2().isPresent());   // flags are not copied

    MP3File sync(CommonTag);
    sync.setTagField(MP3FieldCode::Artist, wxS("Only v2"), Id3v2Tag);
    sync.setModified(false);
    sync.syncTag(SyncId3v2ToId3v1, false);
    EXPECT_TRUE(sync.isModified());
    EXPECT_EQ(wxS("Only v2"), sync.getTagField(MP3FieldCode::Artist, Id3v1Tag));
    sync.setModified(false);
    sync.syncTag(SyncBothWays, false);   // neither tag lacks anything
    EXPECT_FALSE(sync.isModified());

    const int64_t size = src->memSize();
    EXPECT_GT(size, 178);
    src->setField(MP3FieldCode::Comment, wxString(wxS('m'), 1000));
    EXPECT_EQ(size, src->memSize());

    EXPECT_TRUE(src->setFileField(MP3FieldCode::Duration, wxS("7")));
    EXPECT_EQ(wxS("7"), src->getField(MP3FieldCode::Duration));
}

// Damaged and odd files load without a crash (the sanitizer build runs this too).
TEST(MP3File, DamagedFilesLoad)
{
    wxArrayString names;
    wxDir::GetAllFiles(FixturePath(wxS("damaged")), &names, wxS("*.mp3"), wxDIR_FILES);
    wxDir::GetAllFiles(FixturePath(wxS("lyrics3")), &names, wxS("*.mp3"), wxDIR_FILES);
    ASSERT_GE(names.size(), 20u);
    TempDir dir;
    for (const wxString& name : names)
    {
        SCOPED_TRACE(Utf8(name));
        // Loaded and saved from a copy: the save must not fail in a way that harms the audio.
        const wxString path = dir.file(wxS("d.mp3"));
        ASSERT_TRUE(WriteAll(path, ReadAll(name)));
        MP3File f(CommonTag);
        EXPECT_TRUE(f.load(path));
        f.calcAccurateDuration();
        for (MP3FieldCode code : MP3FieldCodes(MP3FieldCode::Filename, MP3FieldCode::PaymentUrl))
            (void)f.getField(code);
        f.setField(MP3FieldCode::Title, wxS("t"));
        const bool saved = f.save();
        EXPECT_EQ(!saved, f.isModified());
        MP3File again(CommonTag);
        EXPECT_TRUE(again.load(path));
        if (saved)
        {
            EXPECT_EQ(wxS("t"), again.getField(MP3FieldCode::Title));
        }
    }
}

// A reload shows the file as it is now: frames of a tag removed from the disk since
// the last read are not written back by the next save.
TEST(MP3File, ReloadForgetsFramesOfARemovedTag)
{
    TempDir dir;
    const wxString path = Copy(dir, wxS("audio/cbr128.mp3"), wxS("r.mp3"));
    std::string out;
    ASSERT_EQ(0, RunPython("import sys\n"
                           "from mutagen.id3 import ID3, TIT2, PRIV, COMM\n"
                           "t = ID3()\n"
                           "t.add(TIT2(encoding=3, text='Old'))\n"
                           "t.add(PRIV(owner='me', data=b'secret'))\n"
                           "t.add(COMM(encoding=3, lang='eng', desc='note', text='old note'))\n"
                           "t.save(sys.argv[1], v2_version=3)\n",
                           {Utf8(path)}, out));
    std::unique_ptr<MP3File> f = Load(path, Id3v2Tag, dir.path());
    ASSERT_EQ(wxS("Old"), f->getField(MP3FieldCode::Title));

    ASSERT_EQ(0, RunPython("import sys\n"
                           "from mutagen.id3 import delete\n"
                           "delete(sys.argv[1])\n",
                           {Utf8(path)}, out));
    ASSERT_TRUE(f->doLoad());
    EXPECT_EQ(wxString(), f->getField(MP3FieldCode::Title));
    f->setField(MP3FieldCode::Title, wxS("New"));
    f->setField(MP3FieldCode::Comment, wxS("c"));
    ASSERT_TRUE(f->save());

    ASSERT_EQ(0, RunPython("import sys\n"
                           "from mutagen.id3 import ID3\n"
                           "t = ID3(sys.argv[1])\n"
                           "print(' '.join(sorted(f.FrameID for f in t.values())))\n",
                           {Utf8(path)}, out));
    EXPECT_EQ("COMM TIT2 TLEN\n", out);
}

namespace
{
const MP3FieldCode kFaultCodes[] = {MP3FieldCode::Title, MP3FieldCode::Comment, MP3FieldCode::Writer,
                                    MP3FieldCode::Duration, MP3FieldCode::Bitrate};

// The fields of a load without faults, by code and tag mode.
std::map<std::pair<int, int>, wxString> FieldsOf(const MP3File& f)
{
    std::map<std::pair<int, int>, wxString> out;
    for (const MP3FieldCode code : kFaultCodes)
        for (const TagMode mode : {Id3v1Tag, Id3v2Tag, CommonTag})
            out[{int(code), int(mode)}] = f.getTagField(code, mode);
    return out;
}

// Loads the file with the n-th checked call failing, for n = 1, 2, ...: each field
// is the one read without faults (`want`), or empty.
void ExpectNoWrongValueUnderFaults(const wxString& path, const wxString& folder,
                                   const std::map<std::pair<int, int>, wxString>& want)
{
    for (long n = 1; n < 100; ++n)
    {
        SCOPED_TRACE(n);
        fio::Faults::failAt(n);
        MP3File f(CommonTag);
        f.load(path, folder);
        const bool hit = fio::Faults::calls() >= n;
        fio::Faults::reset();
        for (const auto& field : FieldsOf(f))
        {
            EXPECT_TRUE(field.second.empty() || field.second == want.at(field.first)) << field.first.first;
        }
        if (!hit)
            break;
    }
}

// Copies of `one` up to at least `size` bytes.
std::string Repeated(const std::string& one, size_t size)
{
    std::string out;
    while (!one.empty() && out.size() < size)
        out += one;
    return out;
}

// The 128 bytes of an ID3v1 tag with a title.
std::string Id3v1Block(const char* title)
{
    std::string block = std::string("TAG") + title;
    block.resize(127, '\0');
    return block + '\xff';
}
} // namespace

// A load reads a file's head and tail once each and serves every reader from them;
// a tag larger than the head is read on, a file shorter than both is read at once.
// A failed call at any step never gives a wrong value: each field is the one read
// without faults, or empty.
TEST(MP3File, LoadReadsHeadAndTailOnceAndSurvivesFaults)
{
    TempDir dir;
    const std::string one = ReadAll(FixturePath(wxS("audio/cbr128.mp3")));
    const std::string audio = Repeated(one, 40 * 1024);
    struct Case
    {
        const char* name;
        size_t comment;   // ID3v2 comment length
        size_t writer;    // writer length (the Lyrics3 block)
        long long maxCalls;
    } cases[] = {
        // open, fstat, the sign of a save beside it, head, tail, close
        {"tags within the first 4 KiB and the last 1 KiB", 20, 20, 6},
        // open, fstat, the sign, head, the rest of the tag with the first audio
        // block in one read, tail, close; the Lyrics3 block is longer than the tail block
        {"tag larger than the head", 20000, 6000, 8},
        // the tag's body and the first audio block each with a read of its own
        {"tag larger than what is read on at once", 40000, 20, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const wxString path = dir.file(wxS("f.mp3"));
        ASSERT_TRUE(WriteAll(path, audio));
        {
            std::unique_ptr<MP3File> f(new MP3File(CommonTag));
            ASSERT_TRUE(f->load(path, dir.path()));
            f->setField(MP3FieldCode::Title, wxS("Title"));
            f->setField(MP3FieldCode::Comment, wxString(wxS('c'), c.comment));
            f->setField(MP3FieldCode::Writer, wxString(wxS('w'), c.writer));
            ASSERT_TRUE(f->save());
        }
        std::map<std::pair<int, int>, wxString> want;
        fio::IoStats::reset();
        {
            MP3File f(CommonTag);
            ASSERT_TRUE(f.load(path, dir.path()));
            EXPECT_LE(fio::IoStats::calls(), c.maxCalls);
            want = FieldsOf(f);
        }
        EXPECT_EQ(wxString(wxS('c'), c.comment), (want[{int(MP3FieldCode::Comment), int(Id3v2Tag)}]));
        EXPECT_EQ(wxString(wxS('w'), c.writer), (want[{int(MP3FieldCode::Writer), int(CommonTag)}]));
        ExpectNoWrongValueUnderFaults(path, dir.path(), want);
    }
    // A file shorter than the head and tail blocks together: one read.
    const wxString small = dir.file(wxS("small.mp3"));
    ASSERT_TRUE(WriteAll(small, one.substr(0, 3000) + Id3v1Block("Small")));
    fio::IoStats::reset();
    MP3File f(CommonTag);
    ASSERT_TRUE(f.load(small, dir.path()));
    EXPECT_EQ(1, fio::IoStats::calls(fio::IoStats::Read));
    EXPECT_EQ(wxS("Small"), f.getTagField(MP3FieldCode::Title, Id3v1Tag));
}

// Files whose duration is estimated from the audio bytes, so that the end probes
// run: the estimate and the ID3v1 title survive a failed call at any step (or are
// left empty), wherever the blocks lie against the head and tail blocks.
TEST(MP3File, EstimatedDurationSurvivesFaults)
{
    TempDir dir;
    const std::string one = ReadAll(FixturePath(wxS("audio/vbr_noxing.mp3")));
    const std::string audio = Repeated(one, 40 * 1024);
    // An APEv2 tag of `size` bytes (items and footer), without header.
    auto ape = [](uint32_t size) {
        std::string footer("APETAGEX");
        for (const uint32_t v : {2000u, size, 1u, 0u})
            for (int i = 0; i < 4; ++i)
                footer.push_back(static_cast<char>(v >> (8 * i)));
        footer.append(8, '\0');
        return std::string(size - 32, 'i') + footer;
    };
    struct Case
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"file shorter than the tail block", one.substr(0, 2000) + Id3v1Block("Short")},
        {"APEv2 tag that the tail block cuts", audio + ape(6000) + Id3v1Block("Ape")},
        {"APEv2 tag within the tail block", audio + ape(1000) + Id3v1Block("Ape")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const wxString path = dir.file(wxS("e.mp3"));
        ASSERT_TRUE(WriteAll(path, c.bytes));
        std::map<std::pair<int, int>, wxString> want;
        {
            MP3File f(CommonTag);
            ASSERT_TRUE(f.load(path, dir.path()));
            ASSERT_FALSE(f.isDurationExact());
            EXPECT_FALSE(f.getField(MP3FieldCode::Duration).empty());
            want = FieldsOf(f);
        }
        EXPECT_FALSE((want[{int(MP3FieldCode::Title), int(Id3v1Tag)}].empty()));
        ExpectNoWrongValueUnderFaults(path, dir.path(), want);
    }
}
