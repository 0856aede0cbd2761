/*
 * Tests MP3TagCommon, the view that joins a file's ID3v1 and ID3v2 tags. It reads a field from
 * ID3v2 first and ID3v1 second, and writes into whichever tags are present. It lists pictures and
 * lyrics with ID3v2's entries ahead of ID3v1's, so a view index past the ID3v2 count falls into
 * ID3v1. It also synchronises one tag from the other, converting 8-bit ID3v1 text through the view
 * encoding held by the CurrentEncoding singleton. Each test builds a fresh Tags, so no tag state
 * carries over between tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "Singleton.h"
#include "TagItems.h"
#include "TestSupport.h"
#include "tag/CurrentEncoding.h"
#include "tag/MP3TagCommon.h"
#include "tag/MP3TagId3v1.h"
#include "tag/MP3TagId3v2.h"
#include "tag/Text8bit.h"

namespace
{
// The bytes are only the PNG file signature. This stands for a picture embedded in the tag, as
// opposed to a Link, which only names a file.
Cover Embedded()
{
    return Cover::fromBytes(std::string("\x89PNG\r\n\x1A\n", 8), wxS("image/png"));
}

// The two tags of one file with the common view over them.
struct Tags
{
    MP3TagId3v1 v1;
    MP3TagId3v2 v2;
    // Declared after v1 and v2, so both tags are constructed before the view is built over them.
    MP3TagCommon common{v1, v2};
};

// A test that sets the view encoding puts the default back afterwards.
struct ViewEncoding
{
    explicit ViewEncoding(const wxString& name) { Singleton<CurrentEncoding>::Instance().set(name); }
    ~ViewEncoding() { Singleton<CurrentEncoding>::Destroy(); }
};

const wxString Privet = wxString::FromUTF8("Привет");
// The six windows-1251 bytes of Privet, each widened by Latin1ToString to one character from 0 to
// 255. This is how an ID3v1 field holds its raw 8-bit text.
const wxString PrivetBytes = Latin1ToString(std::string("\xCF\xF0\xE8\xE2\xE5\xF2"));
} // namespace

TEST(CommonView, ReadsId3v2FirstThenId3v1)
{
    Tags t;
    t.v1.setField(MP3FieldCode::Title, wxS("A"));
    t.v1.setField(MP3FieldCode::Artist, wxS("v1 artist"));
    t.v2.setField(MP3FieldCode::Artist, wxS("v2 artist"));
    // PlayCounter is not an ID3v1 field, so only ID3v2 can answer for it, and it answers with the
    // empty value set here.
    t.v2.setField(MP3FieldCode::PlayCounter, wxString());
    EXPECT_EQ(wxS("A"), t.common.getField(MP3FieldCode::Title));
    EXPECT_EQ(wxS("v2 artist"), t.common.getField(MP3FieldCode::Artist));
    EXPECT_EQ(wxString(), t.common.getField(MP3FieldCode::PlayCounter));

    // The Unicode flags come from the tag that gives the value.
    EXPECT_FALSE(t.common.isFieldInUnicode(MP3FieldCode::Title));
    EXPECT_FALSE(t.common.isFieldToWriteInUnicode(MP3FieldCode::Title));
    EXPECT_TRUE(t.common.isFieldInUnicode(MP3FieldCode::Artist));
    // Empty in both: the ID3v1 tag answers for its fields, ID3v2 for the others.
    EXPECT_FALSE(t.common.isFieldToWriteInUnicode(MP3FieldCode::Album));
    EXPECT_TRUE(t.common.isFieldToWriteInUnicode(MP3FieldCode::PlayCounter));
    EXPECT_FALSE(t.common.isModified());
    EXPECT_FALSE(t.common.isPresent());
    EXPECT_EQ(0, t.common.sizeOnDisk());
    EXPECT_EQ(28, t.common.memSize());
}

TEST(CommonView, WritesIntoTheTagsThatExist)
{
    const wxString longTitle(wxS('x'), 300);
    struct Case
    {
        const char* name;
        bool v1Present, v2Present;
        MP3FieldCode code;
        wxString value;
        // v1 is compared only for ID3v1 field codes, as the loop below shows.
        wxString v1, v2;           // expected values
        bool v1After, v2After;     // expected presence
    };
    // From these cases: a 300-character title is cut to 250 in ID3v1, track values leave ID3v1
    // empty, and genre "17" reads back from ID3v1 as "Rock". A field outside ID3v1 creates the
    // ID3v2 tag, and with no tag at all only ID3v2 is created.
    const Case cases[] = {
        {"both, long title", true, true, MP3FieldCode::Title, longTitle, longTitle.Left(250), longTitle, true, true},
        {"both, track 7/12", true, true, MP3FieldCode::Track, wxS("7/12"), wxString(), wxS("7/12"), true, true},
        {"both, track 300", true, true, MP3FieldCode::Track, wxS("300"), wxString(), wxS("300"), true, true},
        {"both, genre number", true, true, MP3FieldCode::Genre, wxS("17"), wxS("Rock"), wxS("17"), true, true},
        {"only ID3v1, title", true, false, MP3FieldCode::Title, wxS("T"), wxS("T"), wxString(), true, false},
        {"only ID3v1, field above 16", true, false, MP3FieldCode::PlayCounter, wxS("5"), wxString(), wxS("5"), true, true},
        {"no tag", false, false, MP3FieldCode::Title, wxS("T"), wxString(), wxS("T"), false, true},
        {"only ID3v2", false, true, MP3FieldCode::Album, wxS("Album"), wxString(), wxS("Album"), false, true},
    };
    for (const Case& c : cases)
    {
        Tags t;
        if (c.v1Present)
            t.v1.addCover(Link(wxS("a.jpg")));   // makes the tag present
        if (c.v2Present)
            t.v2.addCover(Link(wxS("b.jpg")));
        EXPECT_TRUE(t.common.setField(c.code, c.value)) << c.name;
        if (c.code.isId3v1Code())
        {
            EXPECT_EQ(c.v1, t.v1.getField(c.code)) << c.name;
        }
        EXPECT_EQ(c.v2, t.v2.getField(c.code)) << c.name;
        EXPECT_EQ(c.v1After, t.v1.isPresent()) << c.name;
        EXPECT_EQ(c.v2After, t.v2.isPresent()) << c.name;
    }
}

TEST(CommonView, PicturesAndLyricsOfId3v2ComeFirst)
{
    Tags t;
    const Cover e = Embedded();
    t.v2.addCover(e);
    t.v1.addCover(Link(wxS("1.jpg")));
    t.v1.addCover(Link(wxS("2.jpg")));
    // The view order is ID3v2's [e], then ID3v1's [1.jpg, 2.jpg], so view index 2 is ID3v1 index
    // 1.
    ASSERT_EQ(3, t.common.coversCount());
    EXPECT_TRUE(t.common.getCover(0).isSame(e));
    EXPECT_EQ(wxS("2.jpg"), t.common.getCover(2).url());

    t.common.insertCover(1, Link(wxS("v2.jpg")));   // at the ID3v2 count: appended to ID3v2
    EXPECT_EQ(2, t.v2.coversCount());
    // ID3v2 now holds 2 pictures, so view index 3 maps to ID3v1 index 3 − 2 = 1, between 1.jpg and
    // 2.jpg.
    t.common.insertCover(3, Link(wxS("v1.jpg")));   // ID3v1 index 1
    EXPECT_EQ(wxS("v1.jpg"), t.v1.getCover(1).url());
    t.common.setCover(2, Link(wxS("set.jpg")));
    EXPECT_EQ(wxS("set.jpg"), t.v1.getCover(0).url());
    EXPECT_EQ(2, t.common.addCover(Link(wxS("added.jpg"))));   // the ID3v2 index
    EXPECT_EQ(3, t.v2.coversCount());

    // Removal by identity answers the index within the tag holding the picture.
    const Cover inV1 = t.v1.getCover(1);
    // inV1 is v1.jpg at ID3v1 index 1, so the view answers 1 rather than its view index 4.
    EXPECT_EQ(1, t.common.removeCover(inV1));
    EXPECT_EQ(-1, t.common.removeCover(Link(wxS("nowhere"))));
    // With 3 pictures in ID3v2, view index 3 is set.jpg at ID3v1 index 0; only 2.jpg is left.
    t.common.removeCover(3);   // ID3v1 index 0
    EXPECT_EQ(1, t.v1.coversCount());
    t.common.removeAllCovers();
    EXPECT_EQ(0, t.common.coversCount());
    EXPECT_EQ(wxString(), t.v2.getField(MP3FieldCode::Art));
    EXPECT_EQ(wxString(), t.v1.getField(MP3FieldCode::Art));

    const Lyric l = MakeLyric(wxS("words"));
    t.common.addLyric(l);   // into both tags; ID3v1 gets its own copy
    EXPECT_EQ(2, t.common.lyricsCount());
    EXPECT_TRUE(t.v2.getLyric(0).isSame(l));
    EXPECT_FALSE(t.v1.getLyric(0).isSame(l));
    EXPECT_EQ(wxS("words"), t.common.getLyric(1).text());
    EXPECT_EQ(0, t.common.removeLyric(t.v1.getLyric(0)));   // found in ID3v1
    EXPECT_EQ(1, t.common.lyricsCount());
    // ID3v2 holds one lyric, so view index 1 is at its count and the lyric is appended to ID3v2.
    t.common.insertLyric(1, MakeLyric(wxS("second")));
    EXPECT_EQ(2, t.v2.lyricsCount());
    // View index 0 is ID3v2's "words", so "second" moves up to index 0.
    t.common.removeLyric(0);
    EXPECT_EQ(wxS("second"), t.common.getLyric(0).text());
    t.common.removeAllLyrics();
    EXPECT_EQ(0, t.common.lyricsCount());
}

TEST(CommonView, ClearAndRemoveReachBothTags)
{
    Tags t;
    t.v1.setField(MP3FieldCode::Title, wxS("1"));
    t.v2.setField(MP3FieldCode::Title, wxS("2"));
    t.common.clear();
    EXPECT_EQ(wxString(), t.common.getField(MP3FieldCode::Title));
    // clear empties the fields but leaves the tag present; only remove takes presence away.
    EXPECT_TRUE(t.v1.isPresent());
    t.common.remove();
    EXPECT_FALSE(t.v1.isPresent());
    EXPECT_FALSE(t.v2.isPresent());
    EXPECT_TRUE(t.v1.isModified());
    EXPECT_TRUE(t.v2.isModified());
}

// With a windows-1251 view encoding the ID3v1 bytes CF F0 E8 E2 E5 F2 read
// "Привет" in ID3v2 and come back as the same bytes, in each direction.
TEST(CommonViewSync, ConvertsThroughTheViewEncoding)
{
    // Declared before the blocks so that all four convert through windows-1251.
    ViewEncoding enc(wxS("windows-1251"));
    {
        Tags t;
        t.v1.setField(MP3FieldCode::Title, PrivetBytes);
        // false means existing values in the target tag are overwritten, not kept.
        EXPECT_TRUE(t.common.syncId3v1ToId3v2(false));
        EXPECT_EQ(Privet, t.v2.getField(MP3FieldCode::Title));
        // Removing ID3v1 means the reverse sync must rebuild its title from ID3v2 alone.
        t.v1.remove();
        EXPECT_TRUE(t.common.syncId3v2ToId3v1(false));
        EXPECT_EQ(PrivetBytes, t.v1.getField(MP3FieldCode::Title));
    }
    {
        Tags t;
        t.v1.setField(MP3FieldCode::Artist, PrivetBytes);
        t.v2.setField(MP3FieldCode::Title, Privet);
        // Artist exists only in ID3v1 and title only in ID3v2, so each flows to the tag lacking
        // it.
        EXPECT_TRUE(t.common.syncBothWays());
        EXPECT_EQ(Privet, t.v2.getField(MP3FieldCode::Artist));
        EXPECT_EQ(PrivetBytes, t.v1.getField(MP3FieldCode::Title));
    }
    {
        // Typed in the common mode: each tag gets the text in its own form.
        Tags t;
        t.v1.setField(MP3FieldCode::Album, wxS("x"));
        // Both tags need a field so that both are present, and the common setField then writes the
        // title into each.
        t.v2.setField(MP3FieldCode::Album, wxS("x"));
        t.common.setField(MP3FieldCode::Title, Privet);
        EXPECT_EQ(Privet, t.v2.getField(MP3FieldCode::Title));
        EXPECT_EQ(PrivetBytes, t.v1.getField(MP3FieldCode::Title));
    }
    {
        // A character the ID3v1 tag cannot hold in that encoding reaches it as
        // "?"; an 8-bit text with a byte the encoding lacks keeps the rest.
        Tags t;
        // ☺ has no windows-1251 byte, so ID3v1 gets CF F0 E8, then '?', then E2 E5 F2.
        t.v2.setField(MP3FieldCode::Title, wxString::FromUTF8("При☺вет"));
        t.v2.setField(MP3FieldCode::Album, wxS("Plain"));
        // Overwritten because the sync is called with false.
        t.v1.setField(MP3FieldCode::Title, wxS("old"));
        EXPECT_TRUE(t.common.syncId3v2ToId3v1(false));
        EXPECT_EQ(Latin1ToString(std::string("\xCF\xF0\xE8?\xE2\xE5\xF2")), t.v1.getField(MP3FieldCode::Title));
        EXPECT_EQ(wxS("Plain"), t.v1.getField(MP3FieldCode::Album));

        Tags u;
        u.v1.setField(MP3FieldCode::Title, Latin1ToString(std::string("\xCF\x98\xF0", 3)));   // 0x98 is unassigned
        u.common.syncId3v1ToId3v2(false);
        const wxString title = u.v2.getField(MP3FieldCode::Title);
        // The unassigned middle byte still yields a character rather than being dropped, so the
        // length stays 3. Only the two ends are checked exactly.
        EXPECT_EQ(3u, title.length());
        EXPECT_EQ(wxString::FromUTF8("П"), title.Left(1));
        EXPECT_EQ(wxString::FromUTF8("р"), title.Right(1));
    }
}

TEST(CommonViewSync, Id3v2ToId3v1ShapesValues)
{
    Tags t;
    // The trace runs: 300 characters become 250, "2004-05-06" becomes "2004", "3/12" becomes
    // empty, and "(17)" becomes "Rock".
    t.v2.setField(MP3FieldCode::Title, wxString(wxS('t'), 300));
    t.v2.setField(MP3FieldCode::Year, wxS("2004-05-06"));
    t.v2.setField(MP3FieldCode::Track, wxS("3/12"));
    t.v2.setField(MP3FieldCode::Genre, wxS("(17)"));
    EXPECT_TRUE(t.common.syncId3v2ToId3v1(false));
    EXPECT_EQ(250u, t.v1.getField(MP3FieldCode::Title).length());
    EXPECT_EQ(wxS("2004"), t.v1.getField(MP3FieldCode::Year));
    EXPECT_EQ(wxString(), t.v1.getField(MP3FieldCode::Track));
    EXPECT_EQ(wxS("Rock"), t.v1.getField(MP3FieldCode::Genre));
}

TEST(CommonViewSync, KeepExistingLeavesFieldsButCopiesNewLinks)
{
    Tags t;
    for (MP3FieldCode c : MP3FieldCodes(MP3FieldCode::Title, MP3FieldCode::Art))
        t.v2.setField(c, wxS("v2"));
    t.v2.addCover(Link(wxS("same.jpg")));
    t.v2.addLyric(MakeLyric(wxS("v2 words")));
    for (MP3FieldCode c : MP3FieldCodes(MP3FieldCode::Title, MP3FieldCode::Writer))
        t.v1.setField(c, wxS("v1"));
    t.v1.addCover(Link(wxS("same.jpg")));
    t.v1.addCover(Link(wxS("new.jpg")));
    t.v1.addLyric(MakeLyric(wxS("v1 words")));

    // With keepExisting, every ID3v1 field is already filled in ID3v2, so no field changes. Of the
    // links, same.jpg already exists and only new.jpg is copied. ID3v2's own lyric stays.
    EXPECT_TRUE(t.common.syncId3v1ToId3v2(true));
    for (MP3FieldCode c : MP3FieldCodes(MP3FieldCode::Title, MP3FieldCode::Writer))
        EXPECT_EQ(wxS("v2"), t.v2.getField(c)) << c;
    ASSERT_EQ(2, t.v2.coversCount());
    EXPECT_EQ(wxS("new.jpg"), t.v2.getCover(1).url());
    EXPECT_FALSE(t.v2.getCover(1).isSame(t.v1.getCover(1)));   // an independent copy
    ASSERT_EQ(1, t.v2.lyricsCount());
    EXPECT_EQ(wxS("v2 words"), t.v2.getLyric(0).text());

    // Nothing new at all: no change.
    EXPECT_FALSE(t.common.syncId3v1ToId3v2(true));

    // Without keepExisting every field and the lyric are replaced.
    EXPECT_TRUE(t.common.syncId3v1ToId3v2(false));
    EXPECT_EQ(wxS("v1"), t.v2.getField(MP3FieldCode::Title));
    ASSERT_EQ(1, t.v2.lyricsCount());
    EXPECT_TRUE(t.v2.getLyric(0).isSame(t.v1.getLyric(0)));   // shared, as synchronisation hands it over
    // same.jpg and new.jpg are already there, so the sync that replaces everything adds no
    // duplicate pictures.
    EXPECT_EQ(2, t.v2.coversCount());
}

TEST(CommonViewSync, OnlyLinkedPicturesReachId3v1)
{
    Tags t;
    t.v2.addCover(Embedded());
    t.v2.addLyric(MakeLyric(wxS("first")));
    t.v2.addLyric(MakeLyric(wxS("second")));
    // Only the first ID3v2 lyric reaches ID3v1, and the embedded picture does not reach it at all.
    t.common.syncId3v2ToId3v1(false);
    EXPECT_EQ(0, t.v1.coversCount());
    EXPECT_EQ(wxS("first"), t.v1.getLyric(0).text());
    // The list fields follow the lists, not the values copied from the other tag.
    EXPECT_EQ(wxString(), t.v1.getField(MP3FieldCode::Art));
    EXPECT_EQ(wxS("1"), t.v1.getField(MP3FieldCode::Lyrics));

    t.v2.addCover(Link(wxS("link.jpg")));
    // Even with keepExisting, a link ID3v1 lacks is copied, while its existing lyric stays.
    EXPECT_TRUE(t.common.syncId3v2ToId3v1(true));
    ASSERT_EQ(1, t.v1.coversCount());
    EXPECT_EQ(wxS("link.jpg"), t.v1.getCover(0).url());
    EXPECT_EQ(wxS("first"), t.v1.getLyric(0).text());

    // ID3v1 without pictures does not empty the Art field of an ID3v2 tag that has some.
    Tags u;
    u.v2.addCover(Embedded());
    u.v1.setField(MP3FieldCode::Title, wxS("t"));
    u.common.syncId3v1ToId3v2(false);
    EXPECT_EQ(wxS("1"), u.v2.getField(MP3FieldCode::Art));
    EXPECT_EQ(1, u.v2.coversCount());
}

TEST(CommonViewSync, BothWaysFillsWhatEachLacks)
{
    {
        Tags t;
        // Nothing to copy either way gives false, yet both tags end up present and modified.
        EXPECT_FALSE(t.common.syncBothWays());
        EXPECT_TRUE(t.v1.isPresent());
        EXPECT_TRUE(t.v2.isPresent());
        EXPECT_TRUE(t.v1.isModified());
        EXPECT_TRUE(t.v2.isModified());
    }
    {
        Tags t;
        t.v1.setField(MP3FieldCode::Title, wxS("v1 title"));
        t.v1.setField(MP3FieldCode::Album, wxS("v1 album"));
        t.v2.setField(MP3FieldCode::Album, wxS("v2 album"));
        t.v2.setField(MP3FieldCode::Artist, wxS("v2 artist"));
        t.v1.addCover(Link(wxS("a.jpg")));
        t.v2.addCover(Link(wxS("b.jpg")));
        t.v1.addLyric(MakeLyric(wxS("v1 words")));
        // Each tag keeps its own album, because only empty fields are filled. Each tag gains the
        // other's link, giving 2 pictures apiece, and the lyric reaches ID3v2 without doubling in
        // ID3v1.
        EXPECT_TRUE(t.common.syncBothWays());
        EXPECT_EQ(wxS("v1 title"), t.v2.getField(MP3FieldCode::Title));
        EXPECT_EQ(wxS("v2 artist"), t.v1.getField(MP3FieldCode::Artist));
        EXPECT_EQ(wxS("v1 album"), t.v1.getField(MP3FieldCode::Album));
        EXPECT_EQ(wxS("v2 album"), t.v2.getField(MP3FieldCode::Album));
        EXPECT_EQ(2, t.v1.coversCount());
        EXPECT_EQ(2, t.v2.coversCount());
        EXPECT_EQ(wxS("v1 words"), t.v2.getLyric(0).text());
        EXPECT_EQ(1, t.v1.lyricsCount());
    }
}

