/*
 * Exercises Id3v1TagParser against real files in a temporary directory: each test writes bytes to
 * disk, opens them through fio::File, runs load or store on a fresh parser, then checks the view's
 * fields and the raw bytes. Load and Store each wrap one open and one call. Block builds a
 * 128-byte tag by hand. MutagenV1 runs a Python script with mutagen, so that what the parser reads
 * and writes is checked against an independent reader. Failure paths use fio::Faults to make the
 * nth checked file call fail, and reset it before touching the file again.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "TestSupport.h"
#include "fio/FileIO.h"
#include "tag/Id3v1TagParser.h"
#include "tag/Text8bit.h"

namespace
{

const MP3FieldCode kTitle = MP3FieldCode::Title;
const MP3FieldCode kArtist = MP3FieldCode::Artist;
const MP3FieldCode kAlbum = MP3FieldCode::Album;
const MP3FieldCode kYear = MP3FieldCode::Year;
const MP3FieldCode kGenre = MP3FieldCode::Genre;
const MP3FieldCode kTrack = MP3FieldCode::Track;
const MP3FieldCode kComment = MP3FieldCode::Comment;

// The same n always gives the same bytes (byte i is 0x11 + 7*i cut to 8 bits, so byte 2 is 0x1F),
// which lets a test compare a file byte for byte after a store.
std::string Audio(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(0x11 + i * 7);
    return s;
}

// A raw ID3v1 block from its parts; `comment` holds 28 or 30 bytes.
std::string Block(const std::string& title, const std::string& comment, unsigned char track, unsigned char genre)
{
    // Layout: 3-byte marker, title 30, artist and album 30 zero bytes each, year fixed to 1999 (4
    // bytes), comment 30, genre 1, for 128 bytes in all; title and comment must not exceed 30
    // bytes.
    std::string b = "TAG";
    b += title + std::string(30 - title.size(), '\0');
    b += std::string(30, '\0') + std::string(30, '\0') + std::string("1999");
    b += comment + std::string(30 - comment.size(), '\0');
    // Index 126 is the last comment byte (3+30+30+30+4+29), so a comment of at most 28 bytes
    // leaves a zero and then the track there, the ID3v1.1 layout, while a longer comment keeps the
    // ID3v1.0 layout with no track.
    if (comment.size() <= 28)
        b[126] = static_cast<char>(track);
    b += static_cast<char>(genre);
    return b;
}

// What a parser reports after load; the defaults mark a result that has not been filled in.
struct LoadResult
{
    bool found = false;
    int size = -1;
};

// Read-only is enough for load, and each call uses a fresh file and parser, so only the view
// carries anything from one load to the next.
LoadResult Load(const wxString& path, Id3v1TagView& view)
{
    fio::File f;
    EXPECT_TRUE(f.open(path, fio::File::Read));
    Id3v1TagParser p;
    p.load(f, view);
    return {p.isPresent(), p.sizeOnDisk()};
}

// Read-write because store may append, overwrite or cut the tag; the result is store's own success
// flag.
bool Store(const wxString& path, Id3v1TagView& view, bool forced)
{
    fio::File f;
    EXPECT_TRUE(f.open(path, fio::File::ReadWrite));
    Id3v1TagParser p;
    return p.store(f, view, forced);
}

// The ID3v1 fields as mutagen's own ID3v1 reader sees the last 128 bytes.
std::map<std::string, wxString> MutagenV1(const wxString& path)
{
    // The script takes the file path as its only argument, parses only the last 128 bytes and
    // prints one UTF-8 KEY=value line per frame mutagen found, so absent fields are simply missing
    // from the map.
    static const char* script = R"PY(
import sys
from mutagen.id3._id3v1 import ParseID3v1
with open(sys.argv[1], 'rb') as f:
    data = f.read()[-128:]
frames = ParseID3v1(data) or {}
out = sys.stdout.buffer
for k in ('TIT2', 'TPE1', 'TALB', 'TDRC', 'COMM', 'TRCK', 'TCON'):
    if k in frames:
        out.write((k + '=' + str(frames[k].text[0]) + '\n').encode('utf-8'))
)PY";
    std::string out;
    EXPECT_EQ(0, RunPython(script, {std::string(path.utf8_str())}, out));
    std::map<std::string, wxString> fields;
    size_t start = 0;
    // Each line is split at its first '=' so a value may contain '='; a last line without a
    // newline is still read, and lines without '=' are skipped.
    while (start < out.size())
    {
        size_t end = out.find('\n', start);
        if (end == std::string::npos)
            end = out.size();
        const std::string line = out.substr(start, end - start);
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            fields[line.substr(0, eq)] = wxString::FromUTF8(line.substr(eq + 1).c_str());
        start = end + 1;
    }
    return fields;
}

// Our view in mutagen's terms: no track is track 0, a genre is its number.
void ExpectSameAsMutagen(const std::map<std::string, wxString>& m, const Id3v1TagView& v)
{
    // A missing key reads as an empty text, which matches an empty field in the view.
    auto get = [&](const char* k) {
        auto it = m.find(k);
        return it == m.end() ? wxString() : it->second;
    };
    EXPECT_EQ(get("TIT2"), v.getField(kTitle));
    EXPECT_EQ(get("TPE1"), v.getField(kArtist));
    EXPECT_EQ(get("TALB"), v.getField(kAlbum));
    EXPECT_EQ(get("TDRC"), v.getField(kYear));
    EXPECT_EQ(get("COMM"), v.getField(kComment));
    // mutagen gives no TRCK when the track byte is 0, while the view shows "0", so an absent key
    // is compared as "0".
    EXPECT_EQ(get("TRCK").empty() ? wxString(wxS("0")) : get("TRCK"), v.getField(kTrack));
    // mutagen gives the genre as its number, so the view's genre text goes through GenreByte and
    // is formatted; an absent TCON stands for byte 255.
    EXPECT_EQ(get("TCON").empty() ? wxString(wxS("255")) : get("TCON"),
              FormatInt(Id3v1TagParser::GenreByte(v.getField(kGenre))));
}

// Tests that store work on this copy, so the fixture itself is not written.
wxString CopyFixture(const TempDir& dir, const wxString& name)
{
    const wxString path = dir.file(name);
    EXPECT_TRUE(WriteAll(path, ReadAll(FixturePath(name))));
    return path;
}

} // namespace

TEST(Id3v1, ReadsMutagenTagsAsMutagenDoes)
{
    TempDir dir;
    // Both fixtures are only read, so they are used in place; each must hold a 128-byte tag that
    // matches mutagen field by field.
    for (const wxChar* name : {wxS("id3v1.mp3"), wxS("v1v2.mp3")})
    {
        SCOPED_TRACE(wxString(name).utf8_str().data());
        const wxString path = FixturePath(name);
        Id3v1TagView v;
        const LoadResult r = Load(path, v);
        ASSERT_TRUE(r.found);
        EXPECT_EQ(128, r.size);
        ExpectSameAsMutagen(MutagenV1(path), v);
    }

    Id3v1TagView v;
    // Writer is not an ID3v1 field; its surviving the load shows that load sets only the ID3v1
    // fields and leaves the rest of the view as it was.
    v.setField(MP3FieldCode::Writer, wxS("kept"));
    Load(FixturePath(wxS("id3v1.mp3")), v);
    EXPECT_EQ(wxS("Test Title"), v.getField(kTitle));
    // The artist's 8-bit bytes decode to accented letters, not to replacement characters.
    EXPECT_EQ(wxString(L"Caf\u00e9 \u00d1and\u00fa"), v.getField(kArtist));
    EXPECT_EQ(wxS("Test Album"), v.getField(kAlbum));
    EXPECT_EQ(wxS("2001"), v.getField(kYear));
    EXPECT_EQ(wxS("A short comment"), v.getField(kComment));
    EXPECT_EQ(wxS("7"), v.getField(kTrack));
    EXPECT_EQ(wxS("Rock"), v.getField(kGenre));
    EXPECT_EQ(wxS("kept"), v.getField(MP3FieldCode::Writer));
}

TEST(Id3v1, WrittenTagReadsBackInMutagen)
{
    TempDir dir;
    // This fixture has no ID3v1 tag, so a forced store must append exactly 128 bytes and leave
    // every earlier byte unchanged.
    const wxString path = CopyFixture(dir, wxS("mpeg2_mono.mp3"));
    const std::string before = ReadAll(path);

    Id3v1TagView v;
    v.setField(kTitle, wxString(L"\u00c9crit par nous \u00ff"));
    v.setField(kArtist, wxS("Artist"));
    v.setField(kAlbum, wxS("An album name of thirty bytes!"));
    v.setField(kYear, wxS("1987"));
    v.setField(kComment, wxS("Comment text"));
    // "7/12" keeps only its leading number and the genre name is stored as its byte, so they read
    // back as "7" and as the same name.
    v.setField(kTrack, wxS("7/12"));
    v.setField(kGenre, wxS("JazzPlusFunk"));
    ASSERT_TRUE(Store(path, v, true));

    const std::string after = ReadAll(path);
    ASSERT_EQ(before.size() + 128, after.size());
    EXPECT_EQ(before, after.substr(0, before.size()));

    Id3v1TagView back;
    ASSERT_TRUE(Load(path, back).found);
    EXPECT_EQ(wxS("7"), back.getField(kTrack));
    EXPECT_EQ(wxS("JazzPlusFunk"), back.getField(kGenre));
    EXPECT_EQ(v.getField(kTitle), back.getField(kTitle));
    ExpectSameAsMutagen(MutagenV1(path), back);

    // Rewriting replaces the tag in place.
    back.setField(kTitle, wxS("Second"));
    // The second store finds the tag written above and overwrites those 128 bytes, so the file
    // size stays the same.
    ASSERT_TRUE(Store(path, back, true));
    EXPECT_EQ(after.size(), ReadAll(path).size());
    ExpectSameAsMutagen(MutagenV1(path), back);
}

TEST(Id3v1, EveryNonZeroByteRoundTrips)
{
    TempDir dir;
    const wxString path = dir.file(wxS("a.mp3"));
    ASSERT_TRUE(WriteAll(path, Audio(300)));
    std::string all;
    // Byte 0 is left out because a zero ends a field's text on reading.
    for (int b = 1; b <= 255; ++b)
        all += static_cast<char>(b);
    // The title holds 30 bytes: the bytes go through in slices.
    for (size_t at = 0; at < all.size(); at += 30)
    {
        const std::string bytes = all.substr(at, 30);
        Id3v1TagView v;
        v.setField(kTitle, Latin1ToString(bytes));
        // Not forced, but a non-empty title keeps the tag; each pass overwrites the previous
        // pass's tag, so the file stays at 300 + 128 bytes.
        ASSERT_TRUE(Store(path, v, false));
        const std::string file = ReadAll(path);
        ASSERT_EQ(300u + 128u, file.size());
        // Offset 303 is the first title byte: 300 bytes of audio, then the 3-byte TAG marker.
        EXPECT_EQ(bytes, file.substr(300 + 3, bytes.size()));

        Id3v1TagView back;
        ASSERT_TRUE(Load(path, back).found);
        std::string got;
        // Converted back to bytes, the title must equal the exact slice, including the bytes from
        // 128 to 255.
        ASSERT_TRUE(StringToLatin1(back.getField(kTitle), got));
        EXPECT_EQ(bytes, got) << "slice at " << at;
    }
}

TEST(Id3v1, TrackAndGenreBytes)
{
    // A number the byte cannot hold is no track, as a text is.
    const std::pair<const wxChar*, int> tracks[] = {
        {wxS("7/12"), 7}, {wxS("300"), 0},      {wxS(""), 0},    {wxS(" \t12abc"), 12},
        {wxS("+5"), 5},   {wxS("-1"), 0},       {wxS("abc"), 0}, {wxS("99999999999999999999"), 0},
        {wxS("255"), 255}, {wxS("256"), 0},     {wxS("99999999999"), 0}, {wxS("0255/300"), 255},
    };
    // Per these cases, TrackByte skips leading blanks, accepts '+', and reads digits up to the
    // first other character, so " \t12abc" gives 12 and "0255/300" gives 255, while 256, "-1" and
    // numbers too large to parse give 0.
    for (const auto& t : tracks)
        EXPECT_EQ(t.second, Id3v1TagParser::TrackByte(t.first)) << wxString(t.first).utf8_str().data();

    // A genre maps to a byte by exact, case-sensitive name (Rock is 17 but rock is 255) or by a
    // plain decimal from 0 to 255; anything else, a trailing blank included, gives 255, the
    // no-genre byte.
    const std::pair<const wxChar*, int> genres[] = {
        {wxS("Rock"), 17}, {wxS("80"), 80},  {wxS("Unknown style"), 255}, {wxS(""), 255},
        {wxS("255"), 255}, {wxS("256"), 255}, {wxS("-1"), 255},           {wxS("rock"), 255},
        {wxS("0"), 0},     {wxS("200"), 200}, {wxS("DanceHall"), 125},    {wxS("12 "), 255},
    };
    for (const auto& g : genres)
        EXPECT_EQ(g.second, Id3v1TagParser::GenreByte(g.first)) << wxString(g.first).utf8_str().data();

    // A genre byte reads as its name; 255 (no genre) as an empty text, other bytes
    // outside the list as their number; each is written back unchanged.
    const std::pair<int, const wxChar*> bytes[] = {
        {17, wxS("Rock")}, {0, wxS("Blues")}, {255, wxS("")}, {200, wxS("200")}, {126, wxS("126")},
    };
    TempDir dir;
    // Each pass rewrites the same file g.mp3 with 10 audio bytes and a block that carries that
    // genre byte and track 1.
    for (const auto& [byte, text] : bytes)
    {
        SCOPED_TRACE(byte);
        EXPECT_EQ(text, Id3v1TagParser::GenreText(static_cast<unsigned char>(byte)));
        const wxString path = dir.file(wxS("g.mp3"));
        ASSERT_TRUE(WriteAll(path, Audio(10) + Block("T", "C", 1, static_cast<unsigned char>(byte))));
        Id3v1TagView v;
        ASSERT_TRUE(Load(path, v).found);
        EXPECT_EQ(text, v.getField(kGenre));
        EXPECT_EQ(wxS("1"), v.getField(kTrack));
        ASSERT_TRUE(Store(path, v, false));
        // The genre is the file's last byte, so this checks that the unforced store wrote the same
        // byte back, including 126 and 200, which have no name.
        EXPECT_EQ(byte, static_cast<unsigned char>(ReadAll(path).back()));
    }
}

TEST(Id3v1, Id3v10CommentIsKept)
{
    TempDir dir;
    // The fixture's tag has the 30-byte comment and genre 80; saving it unchanged
    // leaves the file as it was.
    const wxString path = CopyFixture(dir, wxS("id3v10_longcomment.mp3"));
    const std::string original = ReadAll(path);
    Id3v1TagView v;
    ASSERT_TRUE(Load(path, v).found);
    EXPECT_EQ(wxS("abcdefghijklmnopqrstuvwxyz0123"), v.getField(kComment));
    // The comment fills all 30 bytes, so there is no track slot and the track reads as 0.
    EXPECT_EQ(wxS("0"), v.getField(kTrack));
    EXPECT_EQ(wxS("Folk"), v.getField(kGenre));
    EXPECT_EQ(wxS("Old Title"), v.getField(kTitle));
    EXPECT_EQ(wxS("1999"), v.getField(kYear));
    ASSERT_TRUE(Store(path, v, true));
    // Byte-for-byte equality proves that the 30-byte comment was written back in the ID3v1.0
    // layout rather than cut to make room for a track.
    EXPECT_EQ(original, ReadAll(path));

    struct Case
    {
        const wxChar* comment;
        const wxChar* track;
        const wxChar* readComment;
        const wxChar* readTrack;
    };
    // The view v keeps the fixture's other fields across cases, and each case overwrites the same
    // tag. Track "0" counts as no track, so a 29-byte comment is not cut, and a 33-byte comment is
    // cut only to the 30-byte field.
    const Case cases[] = {
        // No track: the whole comment stays (ID3v1.0).
        {wxS("abcdefghijklmnopqrstuvwxyz0123"), wxS(""), wxS("abcdefghijklmnopqrstuvwxyz0123"), wxS("0")},
        {wxS("abcdefghijklmnopqrstuvwxyz012"), wxS("0"), wxS("abcdefghijklmnopqrstuvwxyz012"), wxS("0")},
        {wxS("abcdefghijklmnopqrstuvwxyz0123456"), wxS(""), wxS("abcdefghijklmnopqrstuvwxyz0123"), wxS("0")},
        // A track needs the ID3v1.1 layout: the comment is cut to 28 bytes.
        {wxS("abcdefghijklmnopqrstuvwxyz0123"), wxS("3"), wxS("abcdefghijklmnopqrstuvwxyz01"), wxS("3")},
        {wxS("abcdefghijklmnopqrstuvwxyz01"), wxS(""), wxS("abcdefghijklmnopqrstuvwxyz01"), wxS("0")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(wxString(c.comment).utf8_str().data());
        v.setField(kComment, c.comment);
        v.setField(kTrack, c.track);
        ASSERT_TRUE(Store(path, v, true));
        Id3v1TagView back;
        ASSERT_TRUE(Load(path, back).found);
        EXPECT_EQ(wxString(c.readComment), back.getField(kComment));
        EXPECT_EQ(wxString(c.readTrack), back.getField(kTrack));
    }
}

TEST(Id3v1, SmallFilesAndMissingTags)
{
    TempDir dir;
    const wxString tagOnly = dir.file(wxS("128.mp3"));
    // A file that is all tag, exactly 128 bytes, still counts: the tag may start at offset 0.
    ASSERT_TRUE(WriteAll(tagOnly, Block("Only", "tag", 2, 17)));
    Id3v1TagView v;
    LoadResult r = Load(tagOnly, v);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(128, r.size);
    EXPECT_EQ(wxS("Only"), v.getField(kTitle));
    EXPECT_EQ(wxS("Rock"), v.getField(kGenre));

    const wxString shortFile = dir.file(wxS("127.mp3"));
    // One byte short of a tag: load must find nothing, report size 0 and leave the view's fields
    // as they were.
    const std::string shortBytes = Block("Only", "tag", 2, 17).substr(0, 127);
    ASSERT_TRUE(WriteAll(shortFile, shortBytes));
    Id3v1TagView untouched;
    untouched.setField(kTitle, wxS("before"));
    r = Load(shortFile, untouched);
    EXPECT_FALSE(r.found);
    EXPECT_EQ(0, r.size);
    EXPECT_EQ(wxS("before"), untouched.getField(kTitle));
    // Even when forced, store returns false for this 127-byte file and writes nothing.
    EXPECT_FALSE(Store(shortFile, untouched, true));
    EXPECT_EQ(shortBytes, ReadAll(shortFile));

    const wxString noTag = dir.file(wxS("none.mp3"));
    ASSERT_TRUE(WriteAll(noTag, Audio(500)));
    // 500 bytes with no TAG marker at the end: no tag is found and the view is again unchanged.
    r = Load(noTag, untouched);
    EXPECT_FALSE(r.found);
    EXPECT_EQ(wxS("before"), untouched.getField(kTitle));
}

TEST(Id3v1, EmptyFieldsRemoveOrForceTheTag)
{
    TempDir dir;
    const wxString path = dir.file(wxS("a.mp3"));
    const std::string audio = Audio(400);
    ASSERT_TRUE(WriteAll(path, audio + Block("T", "C", 1, 2)));

    // Not forced: the tag goes.
    Id3v1TagView empty;
    {
        fio::File f;
        ASSERT_TRUE(f.open(path, fio::File::ReadWrite));
        Id3v1TagParser p;
        p.load(f, empty);
        ASSERT_TRUE(p.isPresent());
        empty.clear();
        ASSERT_TRUE(p.store(f, empty, false));
        // After the removal the parser itself reports no tag and size 0, as well as the file being
        // cut back to the audio.
        EXPECT_EQ(0, p.sizeOnDisk());
        EXPECT_FALSE(p.isPresent());
    }
    EXPECT_EQ(audio, ReadAll(path));
    EXPECT_FALSE(Load(path, empty).found);
    // Nothing to remove: still true, nothing written.
    EXPECT_TRUE(Store(path, empty, false));
    EXPECT_EQ(audio, ReadAll(path));

    // Forced: a tag with the comment " " is appended, and the view shows it.
    ASSERT_TRUE(Store(path, empty, true));
    EXPECT_EQ(wxS(" "), empty.getField(kComment));
    const std::string file = ReadAll(path);
    ASSERT_EQ(audio.size() + 128, file.size());
    const std::string tag = file.substr(audio.size());
    // The forced empty tag: the 3-byte marker, 94 zero bytes for title, artist, album and year,
    // the comment " " followed by 29 zeros, then genre 255; the track byte stays zero.
    EXPECT_EQ(std::string("TAG") + std::string(94, '\0') + " " + std::string(29, '\0') + "\xff", tag);

    // The Lyrics3-only fields count: a Writer keeps the tag.
    ASSERT_TRUE(WriteAll(path, audio));
    Id3v1TagView writer;
    writer.setField(MP3FieldCode::Writer, wxS("W"));
    // With only Writer set, the unforced store still writes a 128-byte tag, and the view's comment
    // is not filled with " " here.
    ASSERT_TRUE(Store(path, writer, false));
    EXPECT_EQ(audio.size() + 128, ReadAll(path).size());
    EXPECT_TRUE(writer.getField(kComment).empty());
}

TEST(Id3v1, LongAndUnconvertibleTexts)
{
    TempDir dir;
    const wxString path = dir.file(wxS("a.mp3"));
    ASSERT_TRUE(WriteAll(path, Audio(200)));
    Id3v1TagView v;
    // Each field checks one conversion: 40 characters are cut to 30, a character with no 8-bit
    // form becomes '?', an embedded NUL ends the text, the year keeps its first 4 characters, and
    // trailing blanks are kept.
    v.setField(kTitle, wxS("0123456789012345678901234567890123456789"));
    v.setField(kArtist, wxString(L"Cyrillic \u041f"));
    // The length 9 keeps the NUL and the 5 characters after it inside the string: 3 + 1 + 5.
    v.setField(kAlbum, wxString(L"Nul\u0000after", 9));
    v.setField(kYear, wxS("2001-02-03"));
    v.setField(kComment, wxS("Trailing spaces  "));
    ASSERT_TRUE(Store(path, v, false));
    Id3v1TagView back;
    ASSERT_TRUE(Load(path, back).found);
    EXPECT_EQ(wxS("012345678901234567890123456789"), back.getField(kTitle));
    EXPECT_EQ(wxS("Cyrillic ?"), back.getField(kArtist));   // never blanked
    EXPECT_EQ(wxS("Nul"), back.getField(kAlbum));
    EXPECT_EQ(wxS("2001"), back.getField(kYear));
    EXPECT_EQ(wxS("Trailing spaces  "), back.getField(kComment));
    // No genre was set, so 255 is stored, and it reads back as an empty text.
    EXPECT_EQ(wxS(""), back.getField(kGenre));
}

TEST(Id3v1, FailedStoreLeavesFileUnchanged)
{
    TempDir dir;
    const wxString path = dir.file(wxS("a.mp3"));
    const std::string audio = Audio(300);
    Id3v1TagView v;
    v.setField(kTitle, wxS("New"));
    // Each checked call of an append fails in turn: length, seek, read, seek, write, sync.
    for (long n = 1; n <= 6; ++n)
    {
        ASSERT_TRUE(WriteAll(path, audio));
        fio::File f;
        ASSERT_TRUE(f.open(path, fio::File::ReadWrite));
        Id3v1TagParser p;
        // failAt(n) makes the nth checked file call fail; reset comes right after the store so
        // that ReadAll below is not affected.
        fio::Faults::failAt(n);
        const bool ok = p.store(f, v, false);
        fio::Faults::reset();
        EXPECT_FALSE(ok) << n;
        // Whichever step fails, the 300 audio bytes must be exactly what is on disk, with no
        // partial tag left behind.
        EXPECT_EQ(audio, ReadAll(path)) << n;
    }

    // A failed cut reports failure and keeps the tag.
    const std::string tagged = audio + Block("T", "C", 1, 2);
    ASSERT_TRUE(WriteAll(path, tagged));
    fio::File f;
    ASSERT_TRUE(f.open(path, fio::File::ReadWrite));
    Id3v1TagParser p;
    Id3v1TagView empty;
    // With an empty view and no forcing, store removes the tag; making its fourth checked call
    // fail must leave all 128 tag bytes in place.
    fio::Faults::failAt(4);
    const bool ok = p.store(f, empty, false);
    fio::Faults::reset();
    EXPECT_FALSE(ok);
    EXPECT_EQ(tagged, ReadAll(path));
}
