/*
 * Tests Lyrics3, the block that sits after the audio and before an optional 128-byte ID3v1 tag.
 * doLoad reads version 1 and version 2 blocks from fixtures, including damaged ones, into a lyric,
 * extended texts and linked pictures. toView puts those values into an Id3v1TagView. pack builds
 * version 2 bytes from the held values and the view. store adds, replaces or removes the block in
 * a file, keeping the audio and the ID3v1 tag, and refuses a block it cannot place without
 * changing the file. The last tests save through MP3File: a block whose fields did not change
 * stays byte for byte, and a changed text rewrites only its own field. The local helpers build
 * fake audio, ID3v1 tags, link pictures and version 2 fields.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "LogCapture.h"
#include "TestSupport.h"
#include "fio/FileIO.h"
#include "tag/Id3v1TagParser.h"
#include "tag/Id3v1TagView.h"
#include "tag/Lyrics3.h"
#include "tag/MP3File.h"
#include "tag/MP3FieldCode.h"
#include "tag/Text8bit.h"

namespace
{

std::string Fixture(const char* name)
{
    // Reads a fixture from the lyrics3 folder whole, as raw bytes.
    return ReadAll(FixturePath(wxS("lyrics3/") + wxString::FromAscii(name)));
}

// Four fixed bytes, then n - 4 filler bytes from (i * 37 + 11) % 256, for n bytes in all when n is
// at least 4. The fixtures start with the same 300 bytes, so expected files can be built as
// FakeAudio(300) plus a block plus a tag.
std::string FakeAudio(size_t n)
{
    // The same filler as the fixture script.
    std::string a("\xFF\xFB\x90\x64", 4);
    for (size_t i = 0; i + 4 < n; ++i)
        a += static_cast<char>((i * 37 + 11) % 256);
    return a;
}

std::string Id3v1Bytes(const char* title)
{
    // 128 bytes: "TAG", the title from offset 3 (it must fit the 30-byte title field), zeros, and
    // 255 in the last byte, the genre byte.
    std::string tag(128, '\0');
    tag.replace(0, 3, "TAG");
    tag.replace(3, std::strlen(title), title);
    tag[127] = static_cast<char>(255);
    return tag;
}

// A picture given by link: the "-->" mime type is what covers read from IMG lines report as a
// link, and links are what store writes as IMG lines.
Cover Link(const wxString& url, const wxString& description, const wxString& stamp)
{
    Cover c;
    c.setMimeType(wxS("-->"));
    c.setUrl(url);
    c.setDescription(description);
    c.setTimeStamp(stamp);
    return c;
}

// Three CR LF lines, two with [mm:ss] stamps. The third has one byte outside ASCII, so expected
// texts go through Latin1ToString, the 8-bit form the block holds.
const char* const FullLyrics = "[00:12]First line\r\n[01:23]Second line\r\nCaf\xe9 au lait\r\n";

} // namespace

TEST(Lyrics3Read, BlocksOfBothVersions)
{
    struct Case
    {
        const char* file;
        bool id3v1;
        bool read;
        int version;
        // The whole block's size. Version 1 adds 20 bytes to its text, "LYRICSBEGIN" (11) plus
        // "LYRICSEND" (9). Version 2 adds 15 bytes, the 6 size digits plus "LYRICS200", after the
        // counted part. So a LYR field of "abc" gives 11 + 8 + 3 = 22, plus 15.
        int size;
        std::string lyrics;   // text when read
        bool lyric = true;    // a lyric read (empty: a lyric with no text)
    };
    const std::string x5100(5100, 'x');
    // version is set even when the block is not read, as soon as the end marker is known: 1 for
    // too_far, 2 for the damaged version 2 files. A text with a second "LYRICSBEGIN" shows the
    // block starts at the first one. The 5100-character text is read whole.
    const Case cases[] = {
        {"v1.mp3", true, true, 1, 20 + static_cast<int>(std::strlen(FullLyrics)), FullLyrics},
        {"v1_no_id3v1.mp3", false, true, 1, 20 + 16, "Only lyrics here"},
        {"v1_empty.mp3", true, true, 1, 20, ""},
        {"v1_5100.mp3", true, true, 1, 20 + 5100, x5100},
        {"v1_too_far.mp3", true, false, 1, 0, ""},
        {"v1_two_begins.mp3", true, true, 1, 20 + 23, "first LYRICSBEGINsecond"},
        {"v2_lyrics_only.mp3", true, true, 2, 22 + 15, "abc"},
        {"short_148.mp3", true, false, 0, 0, ""},
        {"v2_size_not_number.mp3", true, false, 2, 0, ""},
        {"v2_size_before_start.mp3", true, false, 2, 0, ""},
        {"v2_size_too_small.mp3", true, false, 2, 0, ""},
        {"v2_no_begin.mp3", true, false, 2, 0, ""},
        // An IND field of no bytes reads as no field: the block is kept as it is.
        {"v2_ind_zero.mp3", true, true, 2, 22 + 23, "", false},
    };
    for (const Case& c : cases)
    {
        fio::File f;
        ASSERT_TRUE(f.open(FixturePath(wxS("lyrics3/") + wxString::FromAscii(c.file)), fio::File::Read)) << c.file;
        Lyrics3 block;
        // The slot starts empty, so isOk afterwards shows that doLoad gave it a record again.
        block.lyric().reset();   // the reader gives the slot data again
        EXPECT_EQ(c.read, block.doLoad(f, c.id3v1)) << c.file;
        EXPECT_EQ(c.version, block.version()) << c.file;
        EXPECT_EQ(c.size, block.size()) << c.file;
        if (c.read && c.lyric)
        {
            ASSERT_TRUE(block.lyric().isOk()) << c.file;
            EXPECT_EQ(Latin1ToString(c.lyrics), block.lyric().text()) << c.file;
            EXPECT_EQ(wxS("eng"), block.lyric().language()) << c.file;
        }
    }
}

TEST(Lyrics3Read, Version2FieldsPicturesAndView)
{
    for (const char* name : {"v2.mp3", "v2_no_id3v1.mp3"})
    {
        // The flag tells doLoad whether a 128-byte ID3v1 tag follows the block. v2.mp3 has one and
        // v2_no_id3v1.mp3 does not.
        const bool id3v1 = std::string(name) == "v2.mp3";
        fio::File f;
        ASSERT_TRUE(f.open(FixturePath(wxS("lyrics3/") + wxString::FromAscii(name)), fio::File::Read));
        Lyrics3 block;
        ASSERT_TRUE(block.doLoad(f, id3v1)) << name;
        EXPECT_EQ(2, block.version());
        // The fixture is 300 bytes of audio, then the block, then the tag when present, so the
        // block is whatever is left.
        EXPECT_EQ(static_cast<int>(Fixture(name).size()) - 300 - (id3v1 ? 128 : 0), block.size());
        EXPECT_EQ(Latin1ToString(FullLyrics), block.lyric().text());
        EXPECT_EQ(wxS("A Title Much Longer Than Thirty Characters"), block.extTitle());
        EXPECT_EQ(wxS("An Artist Whose Name Exceeds Thirty"), block.extArtist());
        EXPECT_EQ(wxS("An Album Name Beyond The ID3v1 Field"), block.extAlbum());
        EXPECT_EQ(wxS("A comment that is longer than twenty-eight bytes"), block.info());
        EXPECT_EQ(wxS("J. Writer"), block.author());

        // Each IMG line is url||description||timestamp. Each gives a link of picture type 0 whose
        // data size is its url's length, and empty parts stay empty.
        ASSERT_EQ(3u, block.covers().size());
        const wxString urls[] = {wxS("cover.jpg"), wxS("../art/back.png"), wxS("http://example.org/x.gif")};
        const wxString descs[] = {wxS("Front cover"), wxS("Back"), wxString()};
        const wxString stamps[] = {wxS("[00:00]"), wxString(), wxS("[01:00]")};
        for (size_t i = 0; i < 3; ++i)
        {
            const Cover& c = block.covers()[i];
            EXPECT_TRUE(c.isLink());
            EXPECT_EQ(0, c.pictureType());
            EXPECT_EQ(urls[i], c.url());
            EXPECT_EQ(descs[i], c.description());
            EXPECT_EQ(stamps[i], c.timeStamp());
            EXPECT_EQ(static_cast<int>(urls[i].length()), c.dataSize());
        }

        // The view holds what ID3v1 read: the cut-off beginnings get their full texts.
        Id3v1TagView view;
        view.setField(MP3FieldCode::Title, wxS("A Title Much Longer Than Thirt"));
        view.setField(MP3FieldCode::Artist, wxS("Another artist"));
        view.setField(MP3FieldCode::Comment, wxS("A comment that is longer tha"));
        block.toView(view);
        EXPECT_EQ(block.extTitle(), view.getField(MP3FieldCode::Title));
        EXPECT_EQ(wxS("Another artist"), view.getField(MP3FieldCode::Artist));   // no common beginning
        EXPECT_EQ(block.extAlbum(), view.getField(MP3FieldCode::Album));         // empty is a beginning
        EXPECT_EQ(block.info(), view.getField(MP3FieldCode::Comment));
        EXPECT_EQ(wxS("J. Writer"), view.getField(MP3FieldCode::Writer));
        EXPECT_EQ(wxS("1"), view.getField(MP3FieldCode::Lyrics));
        EXPECT_EQ(wxS("1"), view.getField(MP3FieldCode::Art));
    }
}

TEST(Lyrics3Read, DamagedFieldsAndImageLines)
{
    // The fields before the damage are read; the block is read whole (its size).
    for (const char* name : {"v2_field_overrun.mp3", "v2_field_size_bad.mp3", "v2_junk_after_fields.mp3"})
    {
        fio::File f;
        ASSERT_TRUE(f.open(FixturePath(wxS("lyrics3/") + wxString::FromAscii(name)), fio::File::Read));
        Lyrics3 block;
        EXPECT_TRUE(block.doLoad(f, true)) << name;
        // Even with a damaged field, the size covers the whole block between the 300 bytes of
        // audio and the ID3v1 tag.
        EXPECT_EQ(static_cast<int>(Fixture(name).size()) - 300 - 128, block.size()) << name;
        // Bytes after the last field that read as no field do not stop the fields before them from
        // being read.
        if (std::string(name) == "v2_junk_after_fields.mp3")
        {
            EXPECT_EQ(wxS("J. Writer"), block.author());
            EXPECT_EQ(wxS("A comment that is longer than twenty-eight bytes"), block.info());
            EXPECT_EQ(Latin1ToString(FullLyrics), block.lyric().text());
            continue;
        }
        // In the other two files, reading stops at the damaged field: the author before it is kept
        // and the artist after it is left empty.
        EXPECT_EQ(wxS("Writer"), block.author()) << name;
        EXPECT_TRUE(block.extArtist().empty()) << name;
    }
    {
        fio::File f;
        ASSERT_TRUE(f.open(FixturePath(wxS("lyrics3/v2_img_broken_line.mp3")), fio::File::Read));
        Lyrics3 block;
        ASSERT_TRUE(block.doLoad(f, true));
        // Only the well-formed first line of the IMG field becomes a picture.
        ASSERT_EQ(1u, block.covers().size());
        EXPECT_EQ(wxS("one.jpg"), block.covers()[0].url());
        EXPECT_EQ(wxS("first"), block.covers()[0].description());
        Id3v1TagView view;
        block.toView(view);
        // This block gives no lyric text, so Lyrics stays empty while its one picture sets Art.
        EXPECT_EQ(wxString(), view.getField(MP3FieldCode::Lyrics));
        EXPECT_EQ(wxS("1"), view.getField(MP3FieldCode::Art));
    }
    {
        // An empty version 1 body: a lyric with an empty text, no Lyrics field.
        fio::File f;
        ASSERT_TRUE(f.open(FixturePath(wxS("lyrics3/v1_empty.mp3")), fio::File::Read));
        Lyrics3 block;
        ASSERT_TRUE(block.doLoad(f, true));
        Id3v1TagView view;
        block.toView(view);
        // A lyric with empty text sets no Lyrics flag.
        EXPECT_EQ(wxString(), view.getField(MP3FieldCode::Lyrics));
        EXPECT_EQ(wxString(), view.getField(MP3FieldCode::Art));
    }
    {
        // Not even an image line with an empty target makes a picture.
        Lyrics3 block;
        // The IMG field is 19 bytes: "||a||" (5), two CR LF (4) and "b.png||||x" (10). The size
        // 000038 is 11 + 8 + 19. The block has no IND field. The line with an empty url and the
        // empty line make no picture, so only b.png with stamp "x" and an empty description
        // remains.
        WorkFile w(FakeAudio(200) + "LYRICSBEGINIMG00019||a||\r\n\r\nb.png||||x000038LYRICS200" + Id3v1Bytes("t"));
        ASSERT_TRUE(block.doLoad(w.file, true));
        ASSERT_EQ(1u, block.covers().size());
        EXPECT_EQ(wxS("b.png"), block.covers()[0].url());
        EXPECT_EQ(wxS("x"), block.covers()[0].timeStamp());
    }
}

TEST(Lyrics3Pack, ByteExampleAndIndicators)
{
    Lyrics3 block;
    block.lyric().setText(wxS("abc"));
    // IND holds two flags: a lyric text exists, and it holds a time stamp. For "abc" that is "10",
    // and the size is 11 + 10 + 11 = 32.
    EXPECT_EQ("LYRICSBEGININD0000210LYR00003abc000032LYRICS200", block.pack());

    block.lyric().setText(wxS("x [01:23] y"));
    // A [mm:ss] stamp in the text sets the second flag, giving "11". The size is 11 + 10 + 19 =
    // 40.
    EXPECT_EQ("LYRICSBEGININD0000211LYR00011x [01:23] y000040LYRICS200", block.pack());

    block.lyric().reset();
    // With no lyric, IND is "00", no LYR field is written, and the size is 11 + 10 = 21.
    EXPECT_EQ("LYRICSBEGININD0000200000021LYRICS200", block.pack());

    const struct
    {
        const wxChar* text;
        bool stamp;
    } stamps[] = {{wxS("[01:23]"), true},  {wxS("a\r\n[00:00]b"), true}, {wxS("[1:23]"), false},
                  {wxS("[01:2]"), false},  {wxS("01:23"), false},        {wxS("[01-23]"), false},
                  {wxS("[ab:cd]"), false}, {wxS("[01:23"), false}};
    // A stamp is "[", two digits, ":", two digits and "]" anywhere in the text, also after a line
    // end. One digit, another separator, letters or a missing bracket do not count.
    for (const auto& s : stamps)
        EXPECT_EQ(s.stamp, HasLyricsTimeStamp(s.text)) << wxString(s.text);
}

TEST(Lyrics3Pack, FieldsTooLongForTheirDigitsAreLeftOut)
{
    LogCapture log;
    Lyrics3 block;
    // 100000 characters need six digits, one more than the 5-digit field size holds. LYR is left
    // out and logged, and IND falls back to "00".
    block.lyric().setText(wxString(100000, wxS('l')));
    const std::string packed = block.pack();
    EXPECT_EQ("LYRICSBEGININD0000200000021LYRICS200", packed);
    EXPECT_TRUE(log.contains(wxS("LYR")));

    block.lyric().setText(wxString(99999, wxS('l')));
    // 99999 characters still fit: 11 (begin) + 10 (IND) + 8 (LYR header) + 99999 + 15 (size and
    // end).
    EXPECT_EQ(11u + 10 + 8 + 99999 + 15, block.pack().size());

    // Text that has no 8-bit form is left out, not written with a wrong size.
    log.clear();
    block.lyric().setText(wxString(L"\u041f"));
    EXPECT_EQ("LYRICSBEGININD0000200000021LYRICS200", block.pack());
    EXPECT_TRUE(log.contains(wxS("LYR")));
}

TEST(Lyrics3Store, AddReplaceShrinkAndRemoveKeepAudioAndId3v1)
{
    const std::string audio = FakeAudio(300);
    const std::string tag = Id3v1Bytes("Title");

    Id3v1TagView view;
    view.setField(MP3FieldCode::Writer, wxS("Someone"));
    // The Writer value goes into AUT. IND is "00" since there is no lyric, and the size is 11 + 10
    // + 15 = 36.
    const std::string authorBlock = "LYRICSBEGININD0000200AUT00007Someone000036LYRICS200";

    // Added before the ID3v1 tag, and at the end of a file without one.
    for (const bool withTag : {true, false})
    {
        WorkFile w(audio + (withTag ? tag : std::string()));
        Lyrics3 block;
        ASSERT_TRUE(block.store(view, w.file));
        EXPECT_EQ(audio + authorBlock + (withTag ? tag : std::string()), w.bytes());
        EXPECT_EQ(static_cast<int>(authorBlock.size()), block.size());
        // No old block was found, so version stays 0.
        EXPECT_EQ(0, block.version());
    }

    // Replacing the full version 2 block with a smaller one, then a larger one.
    WorkFile w(Fixture("v2.mp3"));
    const std::string oldTag = w.bytes().substr(w.bytes().size() - 128);
    Lyrics3 block;
    // The old block is replaced even though the new one holds less. Version 2 comes from the block
    // found in the file.
    block.lyric().reset();
    ASSERT_TRUE(block.store(view, w.file));
    EXPECT_EQ(2, block.version());
    EXPECT_EQ(audio + authorBlock + oldTag, w.bytes());

    // renew is needed after reset so setText has a record to change.
    block.lyric().renew();
    block.lyric().setText(wxString('z', 2000));
    block.covers().push_back(Link(wxS("a.jpg"), wxS("front"), wxS("[00:01]")));
    Cover embedded;
    embedded.setMimeType(wxS("image/png"));
    block.covers().push_back(embedded);   // only links are written
    ASSERT_TRUE(block.store(view, w.file));
    // pack rebuilds the same bytes that store wrote. The IMG field is "a.jpg||front||[00:01]\r\n",
    // 5 + 2 + 5 + 2 + 7 + 2 = 23 bytes, and the embedded cover adds no line.
    const std::string grown = block.pack();
    EXPECT_EQ(audio + grown + oldTag, w.bytes());
    EXPECT_NE(std::string::npos, grown.find("IMG00023a.jpg||front||[00:01]\r\n"));

    // Replacing a version 1 block.
    WorkFile w1(Fixture("v1.mp3"));
    Lyrics3 fromV1;
    ASSERT_TRUE(fromV1.store(view, w1.file));
    EXPECT_EQ(1, fromV1.version());
    // A version 1 block is replaced by the packed block, and the reported version stays 1.
    EXPECT_EQ(audio + fromV1.pack() + Fixture("v1.mp3").substr(Fixture("v1.mp3").size() - 128), w1.bytes());

    // Nothing to write: the block goes and the ID3v1 tag moves up.
    Id3v1TagView shortView;
    // A 30-character title and a 28-character comment fit the ID3v1 tag whole, so the block has
    // nothing to hold.
    shortView.setField(MP3FieldCode::Title, wxString('t', 30));
    shortView.setField(MP3FieldCode::Comment, wxString('c', 28));
    for (const char* name : {"v2.mp3", "v1.mp3", "v2_no_id3v1.mp3"})
    {
        const std::string before = Fixture(name);
        WorkFile r(before);
        Lyrics3 empty;
        empty.lyric().reset();
        ASSERT_TRUE(empty.store(shortView, r.file)) << name;
        const bool withTag = EndsWithTag(before);
        // Without the block the audio is followed directly by the old ID3v1 tag, if the file had
        // one, and the reported size is 0.
        EXPECT_EQ(audio + (withTag ? before.substr(before.size() - 128) : std::string()), r.bytes()) << name;
        EXPECT_EQ(0, empty.size());
    }
}

TEST(Lyrics3Store, ShortFieldsLiveInId3v1Only)
{
    struct Case
    {
        MP3FieldCode code;
        size_t length;
        const char* id;
        bool written;
    };
    const Case cases[] = {
        {MP3FieldCode::Title, 30, "ETT", false},   {MP3FieldCode::Title, 31, "ETT", true},
        {MP3FieldCode::Artist, 31, "EAR", true},   {MP3FieldCode::Album, 31, "EAL", true},
        {MP3FieldCode::Comment, 28, "INF", false}, {MP3FieldCode::Comment, 29, "INF", true},
    };
    for (const Case& c : cases)
    {
        WorkFile w(FakeAudio(300) + Id3v1Bytes("x"));
        Id3v1TagView view;
        view.setField(c.code, wxString('v', c.length));
        Lyrics3 block;
        ASSERT_TRUE(block.store(view, w.file));
        const std::string bytes = w.bytes();
        const std::string field = std::string(c.id) + "000" + std::to_string(c.length);
        EXPECT_EQ(c.written, bytes.find(field + std::string(c.length, 'v')) != std::string::npos)
            << c.id << " " << c.length;
        // Nothing worth a block means no block is written at all, not even one holding only IND.
        if (!c.written)   // nothing else to say: no block at all
        {
            EXPECT_EQ(FakeAudio(300) + Id3v1Bytes("x"), bytes);
        }
    }

    // A comment beyond the field size is cut to it; the block is still written.
    WorkFile w(FakeAudio(300) + Id3v1Bytes("x"));
    Id3v1TagView view;
    // 100005 characters are cut to 99999 so the 5-digit size still holds them. The file becomes
    // 300 + 11 + 10 + 8 + 99999 + 15 + 128 bytes.
    view.setField(MP3FieldCode::Comment, wxString('c', 100005));
    Lyrics3 block;
    ASSERT_TRUE(block.store(view, w.file));
    EXPECT_NE(std::string::npos, w.bytes().find("INF99999ccc"));
    EXPECT_EQ(300u + 11 + 10 + 8 + 99999 + 15 + 128, w.bytes().size());
}

TEST(Lyrics3Store, WrittenBlockReadsBack)
{
    WorkFile w(FakeAudio(300) + Id3v1Bytes("x"));
    Id3v1TagView view;
    view.setField(MP3FieldCode::Title, wxS("A title that does not fit in thirty"));
    // The Writer's non-ASCII character must survive the 8-bit form the block stores.
    view.setField(MP3FieldCode::Writer, wxString(L"\u00c9crivain"));
    Lyrics3 block;
    block.lyric().setText(wxS("[00:01]la\r\nla\r\n"));
    block.covers().push_back(Link(wxS("pics/front.jpg"), wxS("Front"), wxS("[00:00]")));
    ASSERT_TRUE(block.store(view, w.file));

    Lyrics3 read;
    ASSERT_TRUE(read.doLoad(w.file, true));
    EXPECT_EQ(block.size() + 0, read.size());
    EXPECT_EQ(wxS("[00:01]la\r\nla\r\n"), read.lyric().text());
    EXPECT_EQ(wxS("A title that does not fit in thirty"), read.extTitle());
    EXPECT_EQ(wxString(L"\u00c9crivain"), read.author());
    ASSERT_EQ(1u, read.covers().size());
    EXPECT_EQ(wxS("pics/front.jpg"), read.covers()[0].url());
    EXPECT_EQ(wxS("[00:00]"), read.covers()[0].timeStamp());
    // The lyric holds a stamp, so both IND flags are set.
    EXPECT_NE(std::string::npos, w.bytes().find("IND0000211"));
}

TEST(Lyrics3Store, RefusesWhatItCannotPlaceAndLeavesTheFile)
{
    Id3v1TagView view;
    view.setField(MP3FieldCode::Writer, wxS("w"));
    for (const char* name : {"v2_size_not_number.mp3", "v2_size_before_start.mp3", "v2_size_too_small.mp3"})
    {
        WorkFile w(Fixture(name));
        Lyrics3 block;
        // A block whose size field cannot be read or does not fit the file is refused, and the
        // file's bytes are left as they were.
        EXPECT_FALSE(block.store(view, w.file)) << name;
        EXPECT_EQ(Fixture(name), w.bytes()) << name;
    }
    // Too short for an ID3v1 probe.
    WorkFile tiny(std::string(127, 'a'));
    Lyrics3 block;
    // 127 bytes cannot hold a 128-byte ID3v1 tag, so store refuses.
    EXPECT_FALSE(block.store(view, tiny.file));
    EXPECT_EQ(std::string(127, 'a'), tiny.bytes());

    // A version 2 end marker without its begin: the old bytes stay, the new block goes before ID3v1.
    const std::string before = Fixture("v2_no_begin.mp3");
    WorkFile w(before);
    ASSERT_TRUE(block.store(view, w.file));
    // An end marker with no begin is left in place as audio, and the new block goes between it and
    // the ID3v1 tag.
    EXPECT_EQ(before.substr(0, before.size() - 128) + block.pack() + before.substr(before.size() - 128), w.bytes());
}

TEST(Lyrics3Store, AFailedFileOperationRestoresTheOldBytes)
{
    Id3v1TagView view;
    view.setField(MP3FieldCode::Writer, wxS("New writer"));
    for (const char* name : {"v2.mp3", "v1_no_id3v1.mp3", "v2_lyrics_only.mp3"})
    {
        const std::string before = Fixture(name);
        bool succeeded = false;
        // Faults are injected at step 1, 2 and so on, until one run succeeds. Every failed run
        // must leave the file exactly as before. The loop must reach a run with no fault hit
        // before n reaches 50.
        for (long n = 1; n < 50 && !succeeded; ++n)
        {
            WorkFile w(before);
            Lyrics3 block;
            if (std::string(name) == "v2_lyrics_only.mp3")
                block.lyric().setText(wxString('q', 1000));   // grows the file
            fio::Faults::failAt(n);
            succeeded = block.store(view, w.file);
            fio::Faults::reset();
            if (!succeeded)
            {
                EXPECT_EQ(before, w.bytes()) << name << " fault " << n;
            }
            else
            {
                EXPECT_NE(before, w.bytes()) << name;
            }
        }
        EXPECT_TRUE(succeeded) << name;
    }
}

TEST(Lyrics3, CopyClearAndMemSize)
{
    Lyrics3 a;
    // An empty Lyrics3 counts 232 bytes plus its default lyric's 132.
    EXPECT_EQ(232 + 132, a.memSize());

    a.lyric().setText(wxS("ab"));
    Cover link = Link(wxS("a.jpg"), wxS("d"), wxString());
    a.covers().push_back(link);
    a.setSize(77);
    a.setVersion(2);

    Lyrics3 b;
    // Assignment clones the lyric but shares each picture's data, and copies size and version.
    b = a;
    EXPECT_FALSE(b.lyric().isSame(a.lyric()));   // the lyric is an independent copy
    EXPECT_EQ(wxS("ab"), b.lyric().text());
    ASSERT_EQ(1u, b.covers().size());
    EXPECT_TRUE(b.covers()[0].isSame(link));   // pictures share their data
    EXPECT_EQ(77, b.size());
    EXPECT_EQ(2, b.version());
    // The lyric "ab" with language "eng" counts 120 + 4 * 5, plus the shared picture's own size.
    EXPECT_EQ(232 + (120 + 4 * 5) + link.memSize(), b.memSize());

    const Lyric held = b.lyric();
    // clear empties the record b holds, language included, rather than replacing it. It drops the
    // pictures but keeps size and version, and a's clone is left alone.
    b.clear();
    EXPECT_TRUE(held.isSame(b.lyric()));   // the record stays, emptied
    EXPECT_TRUE(held.text().empty());
    EXPECT_TRUE(held.language().empty());
    EXPECT_TRUE(b.covers().empty());
    EXPECT_EQ(77, b.size());
    EXPECT_EQ(wxS("ab"), a.lyric().text());
}

// The order of a save: the block first, then the ID3v1 tag with `forced` from the block's result.
TEST(Lyrics3Store, FollowedByTheId3v1WriterBothReadBack)
{
    for (const char* name : {"v2.mp3", "v1_no_id3v1.mp3"})
    {
        WorkFile w(Fixture(name));
        Id3v1TagView view;
        view.setField(MP3FieldCode::Title, wxS("Title that is longer than thirty chars"));
        view.setField(MP3FieldCode::Writer, wxS("Writer"));
        Lyrics3 block;
        block.lyric().setText(wxS("words"));
        const bool stored = block.store(view, w.file);
        ASSERT_TRUE(stored) << name;
        Id3v1TagParser id3v1;
        // The block's result is passed as `forced` to the ID3v1 writer. A file with no ID3v1 tag
        // before still ends with 300 bytes of audio, the block and a new 128-byte tag.
        ASSERT_TRUE(id3v1.store(w.file, view, stored)) << name;
        EXPECT_EQ(300u + block.pack().size() + 128, w.bytes().size()) << name;
        EXPECT_EQ(FakeAudio(300), w.bytes().substr(0, 300)) << name;

        Id3v1TagParser reader;
        Id3v1TagView readView;
        reader.load(w.file, readView);
        ASSERT_TRUE(reader.isPresent()) << name;
        // ID3v1 alone gives the title cut to 30 characters, and toView then puts back the full
        // title from the block.
        EXPECT_EQ(wxString(wxS("Title that is longer than thirty chars")).Left(30), readView.getField(MP3FieldCode::Title));
        Lyrics3 read;
        ASSERT_TRUE(read.doLoad(w.file, true)) << name;
        read.toView(readView);
        EXPECT_EQ(wxS("Title that is longer than thirty chars"), readView.getField(MP3FieldCode::Title));
        EXPECT_EQ(wxS("Writer"), readView.getField(MP3FieldCode::Writer));
        EXPECT_EQ(wxS("words"), read.lyric().text());
    }
}

// A save into a file whose Lyrics3 block cannot be placed fails naming why, and leaves
// the file byte for byte as it was.
TEST(Lyrics3Store, AFailedSaveNamesTheDamage)
{
    const struct
    {
        const char* name;
        const char* reason;
    } cases[] = {
        {"v2_size_not_number.mp3", "Lyrics3: the size field of the Lyrics3 block is damaged"},
        {"v2_size_too_small.mp3", "Lyrics3: the size field of the Lyrics3 block is damaged"},
        {"v2_size_before_start.mp3", "read tag: the Lyrics3 block at the end claims more bytes than the file holds"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const wxString path = dir.file(wxS("damaged.mp3"));
        const std::string before = Fixture(c.name);
        ASSERT_TRUE(WriteAll(path, before));
        MP3File f(Id3v1Tag);
        ASSERT_TRUE(f.load(path));
        f.setField(MP3FieldCode::Title, wxS("A title longer than thirty characters, for Lyrics3"));
        EXPECT_FALSE(f.save());
        // The failure text names the cause, and the file stays byte for byte as it was.
        EXPECT_EQ(c.reason, std::string(f.lastFailure().text().utf8_str()));
        EXPECT_EQ(before, ReadAll(path));
    }
}

// A save of a field outside the Lyrics3 block keeps the block byte for byte: one
// without lyrics that another program wrote beside an APEv2 tag, whose short texts
// (all an ID3v1 tag holds whole) a block written anew would leave out, so that
// none would be written; one with fields of unknown ids; one of version 1. A
// change of a field the block holds writes it anew. The APEv2 tag stays, and
// mutagen reads it and the saved tags.
TEST(Lyrics3Save, ABlockNothingWasChangedInStaysAsItWas)
{
    const struct
    {
        const char* name;
        const char* fixture;
        TagMode mode;
        MP3FieldCode code;
        const char* value;
        bool kept;
        const char* album;   // shown after the save
    } cases[] = {
        {"no lyrics, beside APEv2", "lyrics3/v2_no_lyrics_ape.mp3", CommonTag, MP3FieldCode::Year, "2024", true,
         "Album of the block"},
        {"no lyrics, beside APEv2, ID3v1 alone", "lyrics3/v2_no_lyrics_ape.mp3", Id3v1Tag, MP3FieldCode::Genre,
         "Jazz", true, "Album of the block"},
        {"its album changed", "lyrics3/v2_no_lyrics_ape.mp3", CommonTag, MP3FieldCode::Album,
         "An album longer than thirty characters", false, "An album longer than thirty characters"},
        {"unknown fields", "lyrics3/v2.mp3", Id3v1Tag, MP3FieldCode::Year, "2024", true,
         "An Album Name Beyond The ID3v1 Field"},
        {"version 1", "lyrics3/v1.mp3", Id3v1Tag, MP3FieldCode::Year, "2024", true,
         "An Album Name Beyond The ID3v1"},
    };
    // The bytes between the ID3v2 tag and the ID3v1 tag.
    const auto middle = [](const std::string& b) {
        // The ID3v2 size is four 7-bit bytes at offsets 6 to 9, plus the 10-byte header. Bytes 0,
        // 0, 2, 1 give 2 * 128 + 1 + 10 = 267.
        size_t size = 0;   // the ID3v2 tag's, header included
        if (b.compare(0, 3, "ID3") == 0)
        {
            for (int i = 6; i < 10; ++i)
                size = size * 128 + uint8_t(b[i]);
            size += 10;
        }
        // What is left before the last 128 bytes holds the audio, any APEv2 tag and the Lyrics3
        // block.
        return b.substr(size, b.size() - 128 - size);
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const wxString path = dir.file(wxS("saved.mp3"));
        const std::string before = ReadAll(FixturePath(wxString::FromAscii(c.fixture)));
        ASSERT_TRUE(WriteAll(path, before));
        MP3File f(c.mode);
        ASSERT_TRUE(f.load(path));
        f.setField(c.code, wxString::FromAscii(c.value));
        ASSERT_TRUE(f.save()) << f.lastFailure().text().utf8_string();
        // A save that keeps or rewrites the block gives no notes.
        EXPECT_TRUE(f.takeSaveNotes().empty());
        const std::string after = ReadAll(path);
        EXPECT_EQ(c.kept, middle(before) == middle(after));
        // An ID3v1 tag still ends the file.
        EXPECT_EQ(0, after.compare(after.size() - 128, 3, "TAG"));

        MP3File back(Id3v1Tag);
        ASSERT_TRUE(back.load(path));
        EXPECT_EQ(wxString::FromAscii(c.value), back.getField(c.code));
        EXPECT_EQ(wxString::FromAscii(c.album), back.getField(MP3FieldCode::Album));
        if (std::strcmp(c.fixture, "lyrics3/v2_no_lyrics_ape.mp3") == 0)
        {
            EXPECT_EQ(wxS("Old title"), back.getField(MP3FieldCode::Title));
            EXPECT_EQ(wxS("Artist"), back.getField(MP3FieldCode::Artist));
            // Title and Artist come from the block and the ID3v1 tag. mutagen then checks the
            // APEv2 tag is intact and the ID3v2 frames hold what was saved.
            EXPECT_EQ("Ape title|Ape artist|Old title|Artist",
                      PythonLine(R"(
import sys
from mutagen.apev2 import APEv2
from mutagen.id3 import ID3
ape = APEv2(sys.argv[1])
id3 = ID3(sys.argv[1])
print("|".join([str(ape["Title"]), str(ape["Artist"]), str(id3["TIT2"]), str(id3["TPE1"])]))
)",
                                 {std::string(path.utf8_str())}));
        }
    }
}

// A tag copied from another file brings the values its block was read into: a save
// writes them into the file's own block, which held other values (no lyrics), and
// does not keep that block as if nothing in it had changed.
TEST(Lyrics3Save, ATagCopiedFromAnotherFileWritesItsBlock)
{
    TempDir dir;
    const wxString path = dir.file(wxS("target.mp3"));
    ASSERT_TRUE(WriteAll(path, Fixture("v2_no_lyrics_ape.mp3")));
    MP3File from(Id3v1Tag);
    ASSERT_TRUE(from.load(FixturePath(wxS("lyrics3/v2.mp3"))));
    MP3File f(Id3v1Tag);
    ASSERT_TRUE(f.load(path));
    // The copied tag brings v2.mp3's block values, lyrics included, into a file whose own block
    // held no lyric.
    f.copyTag(from, Id3v1Tag);
    ASSERT_TRUE(f.save()) << f.lastFailure().text().utf8_string();

    MP3File back(Id3v1Tag);
    ASSERT_TRUE(back.load(path));
    EXPECT_EQ(wxS("An Album Name Beyond The ID3v1 Field"), back.getField(MP3FieldCode::Album));
    // One lyric must be read back, so the block was written anew with the copied lyric.
    ASSERT_EQ(1, back.chooseTag(Id3v1Tag)->lyricsCount());
    EXPECT_EQ(Latin1ToString(FullLyrics), back.getLyric(0, Id3v1Tag).text());
}

namespace
{
std::string Field(const char* id, const std::string& value)
{
    // A field is a 3-letter id, a 5-digit size and the value. Field("IND", "00") is "IND0000200".
    char size[8];
    std::snprintf(size, sizeof size, "%05zu", value.size());
    return id + std::string(size) + value;
}

std::string V2(const std::vector<std::string>& fields)
{
    std::string block = "LYRICSBEGIN";
    for (const std::string& f : fields)
        block += f;
    char size[8];
    // The 6-digit size counts "LYRICSBEGIN" and the fields, not itself or "LYRICS200".
    std::snprintf(size, sizeof size, "%06zu", block.size());
    return block + size + "LYRICS200";
}
} // namespace

// A save of one text rewrites the field that holds it (or drops it, where the ID3v1
// tag holds it whole) and keeps every other field byte for byte in its place: IND
// (whose flags change with the lyrics only), unknown ids, bytes after the last field
// that read as no field; a text the block lengthened stays as the ID3v1 tag held it.
TEST(Lyrics3Save, AChangedTextRewritesItsFieldAloneAndKeepsTheRest)
{
    const std::string lyrics = FullLyrics;
    const std::string comment = "A comment that is longer than twenty-eight bytes";
    const std::string newTitle = "A new title that is longer than thirty";
    const std::string imgs =
        "cover.jpg||Front cover||[00:00]\r\n../art/back.png||Back||\r\nhttp://example.org/x.gif||||[01:00]\r\n";
    const struct
    {
        const char* name;
        const char* fixture;
        TagMode mode;
        MP3FieldCode code;   // Lyrics: a lyric added
        std::string value;
        // The first case drops EAR because "New artist" fits ID3v1 whole. The second keeps the
        // fields in their order and adds LYR after them, with IND "11" for a stamped lyric. The
        // last two rewrite ETT in place and keep LYR, INF, AUT, the unknown XYZ and IMG, and the
        // trailing bytes that read as no field.
        std::string block;   // after the save
    } cases[] = {
        {"no lyrics, beside APEv2, artist saved", "v2_no_lyrics_ape.mp3", CommonTag, MP3FieldCode::Artist,
         "New artist", V2({Field("IND", "00"), Field("EAL", "Album of the block"), Field("ETT", "Old title")})},
        {"no lyrics, beside APEv2, lyrics added", "v2_no_lyrics_ape.mp3", Id3v1Tag, MP3FieldCode::Lyrics,
         "[00:01]la", V2({Field("IND", "11"), Field("EAL", "Album of the block"), Field("EAR", "Artist"),
                          Field("ETT", "Old title"), Field("LYR", "[00:01]la")})},
        {"an unknown field, title saved", "v2.mp3", Id3v1Tag, MP3FieldCode::Title, newTitle,
         V2({Field("IND", "11"), Field("LYR", lyrics), Field("INF", comment), Field("AUT", "J. Writer"),
             Field("EAL", "An Album Name Beyond The ID3v1 Field"), Field("EAR", "An Artist Whose Name Exceeds Thirty"),
             Field("ETT", newTitle), Field("XYZ", "unknown field"), Field("IMG", imgs)})},
        {"bytes after the last field, title saved", "v2_junk_after_fields.mp3", Id3v1Tag, MP3FieldCode::Title,
         newTitle, V2({Field("IND", "11"), Field("LYR", lyrics), Field("INF", comment), Field("AUT", "J. Writer"),
                       Field("ETT", newTitle), "\r\nno field here"})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const wxString path = dir.file(wxS("saved.mp3"));
        const std::string before = Fixture(c.fixture);
        ASSERT_TRUE(WriteAll(path, before));
        MP3File f(c.mode);
        ASSERT_TRUE(f.load(path));
        // What the block holds is shown, also where bytes after its fields read as no field.
        EXPECT_EQ(Latin1ToString(c.fixture == std::string("v2_no_lyrics_ape.mp3") ? "" : "J. Writer"),
                  f.getField(MP3FieldCode::Writer));
        if (c.code == MP3FieldCode::Lyrics)
        {
            Lyric lyric;
            lyric.setText(wxString::FromAscii(c.value.c_str()));
            f.chooseTag(Id3v1Tag)->addLyric(lyric);
            // The test marks the file modified itself after adding the lyric, so save writes the
            // tags.
            f.setModified(true);
        }
        else
        {
            f.setField(c.code, Latin1ToString(c.value));
        }
        ASSERT_TRUE(f.save()) << f.lastFailure().text().utf8_string();
        EXPECT_TRUE(f.takeSaveNotes().empty());

        const std::string after = ReadAll(path);
        // The last "LYRICSBEGIN" starts the saved block, which runs up to the ID3v1 tag.
        const size_t at = after.rfind("LYRICSBEGIN");
        ASSERT_NE(std::string::npos, at);
        EXPECT_EQ(c.block, after.substr(at, after.size() - 128 - at));
        // The bytes before the block other than the ID3v2 tag (the audio, an APEv2 tag) stay.
        const size_t oldAt = before.rfind("LYRICSBEGIN");
        // The 300 bytes just before the block, audio or APEv2 tag, are the same before and after.
        EXPECT_EQ(before.substr(oldAt - 300, 300), after.substr(at - 300, 300));
        // The album is the 30 bytes at offset 63 of the ID3v1 tag, after "TAG", the title and the
        // artist. The block's longer album must not replace it there.
        EXPECT_EQ(before.substr(before.size() - 128 + 63, 30), after.substr(after.size() - 128 + 63, 30))
            << "the ID3v1 album";

        MP3File back(Id3v1Tag);
        ASSERT_TRUE(back.load(path));
        if (c.code != MP3FieldCode::Lyrics)
        {
            EXPECT_EQ(Latin1ToString(c.value), back.getField(c.code));
        }
        EXPECT_EQ(f.getField(MP3FieldCode::Album), back.getField(MP3FieldCode::Album));
        EXPECT_EQ(f.getField(MP3FieldCode::Comment), back.getField(MP3FieldCode::Comment));
        EXPECT_EQ(f.getField(MP3FieldCode::Writer), back.getField(MP3FieldCode::Writer));
        if (c.fixture == std::string("v2_no_lyrics_ape.mp3"))
        {
            // Only the CommonTag save writes the new artist into the ID3v2 tag. With Id3v1Tag
            // alone, the ID3v2 frame keeps "Artist".
            EXPECT_EQ(c.mode == CommonTag ? "Ape title|Ape artist|New artist" : "Ape title|Ape artist|Artist",
                      PythonLine(R"(
import sys
from mutagen.apev2 import APEv2
from mutagen.id3 import ID3
ape = APEv2(sys.argv[1])
print("|".join([str(ape["Title"]), str(ape["Artist"]), str(ID3(sys.argv[1])["TPE1"])]))
)",
                                 {std::string(path.utf8_str())}));
        }
    }
}
