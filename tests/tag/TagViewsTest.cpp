/*
 * Exercises the two tag views, MP3TagId3v1 and MP3TagId3v2, through their shared MP3Tag interface:
 * cover and lyric containers, the isPresent and isModified flags, copy assignment, memory size,
 * and loading and storing against fixture files. Load copies a fixture into a read-only WorkFile
 * and clears the tag before loading, so a loaded tag starts unmodified and holds only that
 * fixture's data. The store tests check the bytes written back, failures injected through
 * fio::Faults, and, for a version 2.4 fixture, that the Python mutagen library reads the saved
 * tag.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "TagItems.h"
#include "TestSupport.h"
#include "fio/FileIO.h"
#include "tag/Id3v1TagParser.h"
#include "tag/MP3TagId3v1.h"
#include "tag/MP3TagId3v2.h"

namespace
{
std::string Fixture(const wxString& name)
{
    return ReadAll(FixturePath(name));
}

template <class Tag>
void Load(Tag& tag, const wxString& fixture)
{
    // Clearing first drops anything the tag held before, since the tests reuse one object for
    // several fixtures.
    WorkFile w(Fixture(fixture), fio::File::Read);
    tag.clear();
    tag.load(w.file);
}

// The same container steps on either view.
template <class Tag>
void CheckContainerRules()
{
    // Names the view in a failure message, as both views run this same template.
    SCOPED_TRACE(typeid(Tag).name());
    {
        Tag tag;
        const Cover c = Link(wxS("a.jpg"));
        // addCover returns the new cover's index, 0 for the first; the Art field then reports the
        // cover count as text.
        EXPECT_EQ(0, tag.addCover(c));
        EXPECT_TRUE(tag.isPresent());
        EXPECT_TRUE(tag.isModified());
        EXPECT_EQ(wxS("1"), tag.getField(MP3FieldCode::Art));
        EXPECT_TRUE(tag.getCover(0).isSame(c));

        // Identity, not content: a clone is not found, a copy is.
        EXPECT_EQ(-1, tag.removeCover(c.clone()));
        // A copy keeps the identity of c, so removing by the copy below finds index 0.
        const Cover copy = c;
        tag.insertCover(1, Link(wxS("b.jpg")));   // at the count: appended
        EXPECT_EQ(wxS("b.jpg"), tag.getCover(1).url());
        EXPECT_EQ(0, tag.removeCover(copy));
        // After the removal above, b.jpg has moved to index 0; removing it empties the covers and
        // the Art field, yet the tag stays present.
        tag.removeCover(0);
        EXPECT_EQ(0, tag.coversCount());
        EXPECT_EQ(wxString(), tag.getField(MP3FieldCode::Art));
        EXPECT_TRUE(tag.isPresent());
    }
    {
        // Removal by identity marks the tag modified even when nothing is found.
        Tag tag;
        // Both removals return -1 for an item that is not there.
        EXPECT_EQ(-1, tag.removeCover(Link(wxS("x"))));
        EXPECT_EQ(-1, tag.removeLyric(MakeLyric(wxS("x"))));
        EXPECT_TRUE(tag.isModified());
    }
    {
        Tag tag;
        const Lyric l = MakeLyric(wxS("words"));
        tag.addLyric(l);
        EXPECT_TRUE(tag.isPresent());
        // The Lyrics field reports the lyric count as text, like Art for covers.
        EXPECT_EQ(wxS("1"), tag.getField(MP3FieldCode::Lyrics));
        EXPECT_EQ(1, tag.lyricsCount());
        EXPECT_TRUE(tag.getLyric(0).isSame(l));
        EXPECT_EQ(0, tag.removeLyric(l));
        EXPECT_EQ(0, tag.lyricsCount());
        EXPECT_EQ(wxString(), tag.getField(MP3FieldCode::Lyrics));
    }
}
} // namespace

TEST(TagViews, ContainerRulesOfBothViews)
{
    CheckContainerRules<MP3TagId3v1>();
    CheckContainerRules<MP3TagId3v2>();
}

TEST(TagViews, RemovingAllPicturesOfAnEmptyId3v2TagDoesNotMakeItPresent)
{
    MP3TagId3v2 v2;
    // Removing from empty containers sets the modified flag but does not make the tag present.
    v2.removeAllCovers();
    v2.removeAllLyrics();
    EXPECT_TRUE(v2.isModified());
    EXPECT_FALSE(v2.isPresent());
}

TEST(TagViews, Id3v1HoldsOneLyricCountedWhileItHasText)
{
    MP3TagId3v1 v1;
    EXPECT_EQ(0, v1.lyricsCount());   // the built lyric has no text
    // A lyric without text is not counted, so adding one leaves the count at 0.
    v1.addLyric(MakeLyric(wxString()));
    EXPECT_EQ(0, v1.lyricsCount());
    const Lyric first = MakeLyric(wxS("a"));
    v1.insertLyric(5, first);   // the index does not matter
    EXPECT_EQ(1, v1.lyricsCount());
    v1.addLyric(MakeLyric(wxS("b")));   // replaces the one lyric
    EXPECT_EQ(1, v1.lyricsCount());
    // Any index reaches the single lyric, so index 3 returns the replacing text "b".
    EXPECT_EQ(wxS("b"), v1.getLyric(3).text());
    // The first lyric was replaced, so searching by its identity finds nothing.
    EXPECT_EQ(-1, v1.removeLyric(first));
    // Only index 0 removes the lyric; index 1 leaves it in place.
    v1.removeLyric(1);
    EXPECT_EQ(1, v1.lyricsCount());
    v1.removeLyric(0);
    EXPECT_EQ(0, v1.lyricsCount());
    // With no lyric left, getLyric returns one that is not ok.
    EXPECT_FALSE(v1.getLyric(0).isOk());
    EXPECT_EQ(wxString(), v1.getField(MP3FieldCode::Lyrics));
}

TEST(TagViews, UnicodeFlags)
{
    MP3TagId3v1 v1;
    MP3TagId3v2 v2;
    for (MP3FieldCode c : MP3FieldCodes(MP3FieldCode::Title, MP3FieldCode::Art))
    {
        EXPECT_FALSE(v1.isFieldInUnicode(c));
        EXPECT_FALSE(v1.isFieldToWriteInUnicode(c));
    }
    // Version 2 writes every field up to PaymentUrl in Unicode, whatever encoding was read.
    for (MP3FieldCode c : MP3FieldCodes(MP3FieldCode::Title, MP3FieldCode::PaymentUrl))
        EXPECT_TRUE(v2.isFieldToWriteInUnicode(c));

    Load(v2, wxS("id3v23.mp3"));
    EXPECT_FALSE(v2.isFieldInUnicode(MP3FieldCode::Title));   // ISO-8859-1 frame
    EXPECT_TRUE(v2.isFieldInUnicode(MP3FieldCode::Artist));   // UTF-16 frame
    // The write flag stays on for Title even though the frame was read as ISO-8859-1.
    EXPECT_TRUE(v2.isFieldToWriteInUnicode(MP3FieldCode::Title));
}

TEST(TagViews, SetCoverAndSetLyricStoreCopiesAndLeaveTheFlags)
{
    MP3TagId3v1 v1;
    Load(v1, wxS("lyrics3/v2.mp3"));
    MP3TagId3v2 v2;
    Load(v2, wxS("apic.mp3"));
    // Adding a lyric marks v2 modified; loading the fixture again clears the flag, so the loop
    // below starts from unmodified tags.
    v2.addLyric(MakeLyric(wxS("x")));
    WorkFile w(Fixture(wxS("apic.mp3")));
    v2.clear();
    v2.load(w.file);   // loaded again: not modified
    ASSERT_EQ(1, v2.coversCount());
    Lyric lyric = MakeLyric(wxS("y"));

    for (MP3Tag* tag : {static_cast<MP3Tag*>(&v1), static_cast<MP3Tag*>(&v2)})
    {
        ASSERT_FALSE(tag->isModified());
        ASSERT_GT(tag->coversCount(), 0);
        const Cover other = Link(wxS("other.jpg"));
        // setCover stores a copy: same URL, different identity, and the modified flag is left as
        // it was.
        tag->setCover(0, other);
        EXPECT_FALSE(tag->getCover(0).isSame(other));
        EXPECT_EQ(wxS("other.jpg"), tag->getCover(0).url());
        if (tag->lyricsCount() > 0)
        {
            tag->setLyric(0, lyric);
            EXPECT_FALSE(tag->getLyric(0).isSame(lyric));
            EXPECT_EQ(wxS("y"), tag->getLyric(0).text());
        }
        EXPECT_FALSE(tag->isModified());
    }
}

TEST(TagViews, RemoveAndClear)
{
    MP3TagId3v1 v1;
    Load(v1, wxS("lyrics3/v2.mp3"));
    ASSERT_TRUE(v1.isPresent());
    ASSERT_EQ(1, v1.lyricsCount());
    // A lyric handed to the other tag by sharing must survive this tag's removal.
    MP3TagId3v2 v2;
    v2.addLyric(v1.getLyric(0));
    const wxString text = v1.getLyric(0).text();
    // remove empties fields and containers and clears presence, marking the tag modified.
    v1.remove();
    EXPECT_FALSE(v1.isPresent());
    EXPECT_TRUE(v1.isModified());
    EXPECT_EQ(0, v1.lyricsCount());
    EXPECT_EQ(0, v1.coversCount());
    for (MP3FieldCode c : MP3FieldCodes(MP3FieldCode::Title, MP3FieldCode::Art))
        EXPECT_EQ(wxString(), v1.getField(c)) << c;
    EXPECT_EQ(text, v2.getLyric(0).text());

    // Removing an absent tag changes no flag.
    MP3TagId3v1 absent;
    absent.remove();
    EXPECT_FALSE(absent.isModified());

    Load(v2, wxS("id3v23.mp3"));
    ASSERT_FALSE(v2.rawView().frames().empty());
    v2.clear();   // the frames stay
    EXPECT_FALSE(v2.rawView().frames().empty());
    EXPECT_EQ(wxString(), v2.getField(MP3FieldCode::Title));
    Load(v2, wxS("id3v23.mp3"));
    // Unlike clear, remove also drops the raw frames.
    v2.remove();
    EXPECT_TRUE(v2.rawView().frames().empty());
    EXPECT_EQ(wxString(), v2.getField(MP3FieldCode::Title));
    EXPECT_FALSE(v2.isPresent());
    EXPECT_TRUE(v2.isModified());
}

TEST(TagViews, CopyTakesContentNotFlags)
{
    MP3TagId3v1 src1;
    Load(src1, wxS("lyrics3/v2.mp3"));
    MP3TagId3v1 dst1;
    // Assignment copies fields and covers, keeping cover identity; the lyric is copied with equal
    // text but a new identity, and presence and on-disk size are not copied.
    dst1 = src1;
    EXPECT_EQ(src1.getField(MP3FieldCode::Title), dst1.getField(MP3FieldCode::Title));
    EXPECT_EQ(src1.getField(MP3FieldCode::Writer), dst1.getField(MP3FieldCode::Writer));
    EXPECT_EQ(src1.coversCount(), dst1.coversCount());
    EXPECT_TRUE(dst1.getCover(0).isSame(src1.getCover(0)));
    EXPECT_FALSE(dst1.getLyric(0).isSame(src1.getLyric(0)));
    EXPECT_EQ(src1.getLyric(0).text(), dst1.getLyric(0).text());
    EXPECT_FALSE(dst1.isPresent());
    EXPECT_EQ(0, dst1.sizeOnDisk());

    MP3TagId3v2 src2;
    Load(src2, wxS("apic.mp3"));
    MP3TagId3v2 dst2;
    dst2 = src2;
    EXPECT_EQ(wxS("With Cover"), dst2.getField(MP3FieldCode::Title));
    EXPECT_TRUE(dst2.getCover(0).isSame(src2.getCover(0)));
    // Raw frames are not copied either, so only the mapped fields carry over.
    EXPECT_TRUE(dst2.rawView().frames().empty());
    EXPECT_FALSE(dst2.isPresent());
}

TEST(TagViews, MemSize)
{
    MP3TagId3v1 v1;
    // Each view's memSize is checked as its inner parts' memSize plus a fixed amount per class.
    EXPECT_EQ(v1.view().memSize() + v1.lyrics3().memSize() + 272, v1.memSize());
    MP3TagId3v2 v2;
    EXPECT_EQ(v2.view().memSize() + 32 + 260, v2.memSize());
}

TEST(TagViewsFile, Id3v1LoadsTagAndLyrics3Block)
{
    MP3TagId3v1 plain;
    Load(plain, wxS("id3v1.mp3"));
    EXPECT_TRUE(plain.isPresent());
    EXPECT_FALSE(plain.isModified());
    // A plain ID3v1 tag takes its fixed 128 bytes.
    EXPECT_EQ(128, plain.sizeOnDisk());
    EXPECT_EQ(wxS("Test Title"), plain.getField(MP3FieldCode::Title));

    const std::string bytes = Fixture(wxS("lyrics3/v2.mp3"));
    MP3TagId3v1 withBlock;
    Load(withBlock, wxS("lyrics3/v2.mp3"));
    const size_t begin = bytes.find("LYRICSBEGIN");
    ASSERT_NE(std::string::npos, begin);
    // The size on disk runs from LYRICSBEGIN to the end of the file, covering the Lyrics3 block
    // and the ID3v1 tag after it.
    EXPECT_EQ(static_cast<int>(bytes.size() - begin), withBlock.sizeOnDisk());
    // A title longer than 30 characters can only come from the Lyrics3 block.
    EXPECT_EQ(wxS("A Title Much Longer Than Thirty Characters"), withBlock.getField(MP3FieldCode::Title));
    EXPECT_EQ(wxS("1"), withBlock.getField(MP3FieldCode::Lyrics));
    EXPECT_EQ(wxS("1"), withBlock.getField(MP3FieldCode::Art));

    MP3TagId3v1 blockOnly;
    Load(blockOnly, wxS("lyrics3/v2_no_id3v1.mp3"));
    // A Lyrics3 block alone, with no ID3v1 tag, still counts as present.
    EXPECT_TRUE(blockOnly.isPresent());

    MP3TagId3v1 none;
    Load(none, wxS("id3v23.mp3"));
    EXPECT_FALSE(none.isPresent());
    EXPECT_EQ(0, none.sizeOnDisk());
}

TEST(TagViewsFile, Id3v1StoreWritesBlockAndTag)
{
    WorkFile w(Fixture(wxS("id3v1.mp3")));
    MP3TagId3v1 v1;
    v1.load(w.file);
    // A title past 30 bytes makes the store write a Lyrics3 block, checked below by finding
    // LYRICSBEGIN.
    v1.setField(MP3FieldCode::Title, wxS("A title longer than the thirty bytes of ID3v1"));
    v1.setField(MP3FieldCode::Writer, wxS("Writer"));
    ASSERT_TRUE(v1.store(w.file));
    EXPECT_FALSE(v1.isModified());
    const std::string bytes = w.bytes();
    EXPECT_TRUE(EndsWithTag(bytes));
    const size_t begin = bytes.find("LYRICSBEGIN");
    ASSERT_NE(std::string::npos, begin);
    EXPECT_EQ(static_cast<int>(bytes.size() - begin), v1.sizeOnDisk());

    MP3TagId3v1 again;
    again.load(w.file);
    EXPECT_EQ(wxS("A title longer than the thirty bytes of ID3v1"), again.getField(MP3FieldCode::Title));
    EXPECT_EQ(wxS("Writer"), again.getField(MP3FieldCode::Writer));
    // The album, not edited, is carried over from the original tag.
    EXPECT_EQ(wxS("Test Album"), again.getField(MP3FieldCode::Album));

    // An emptied tag after a completed block step is written with the comment " ".
    again.remove();
    ASSERT_TRUE(again.store(w.file));
    const std::string emptied = w.bytes();
    EXPECT_EQ(std::string::npos, emptied.find("LYRICSBEGIN"));
    ASSERT_TRUE(EndsWithTag(emptied));
    // In the 128-byte ID3v1 tag, byte 97 is where the comment field starts.
    EXPECT_EQ(' ', emptied[emptied.size() - 128 + 97]);
    EXPECT_EQ(128, again.sizeOnDisk());
}

// A failed block step stops the save: the ID3v1 tag is never cut off behind a
// block that was put back, and the tag stays modified.
TEST(TagViewsFile, Id3v1StoreStopsWhenTheBlockStepFails)
{
    const std::string before = Fixture(wxS("lyrics3/v2.mp3"));
    bool succeeded = false;
    // Each pass injects a failure at point n; the loop tries later points until a store succeeds,
    // checking every failing pass on the way.
    for (long n = 1; n < 60 && !succeeded; ++n)
    {
        WorkFile w(before);
        MP3TagId3v1 v1;
        v1.load(w.file);
        v1.remove();   // every field empty: the ID3v1 writer would cut the tag off without forcing
        fio::Faults::failAt(n);
        succeeded = v1.store(w.file);
        // Faults are reset before reading the bytes back, so the checks themselves are not
        // disturbed.
        fio::Faults::reset();
        const std::string after = w.bytes();
        EXPECT_TRUE(EndsWithTag(after)) << "fault " << n;
        if (!succeeded)
        {
            EXPECT_TRUE(v1.isModified()) << "fault " << n;
            // If the block is still there, the file must match the original byte for byte.
            if (after.find("LYRICSBEGIN") != std::string::npos)
            {
                EXPECT_EQ(before, after) << "fault " << n;
            }
        }
        else
        {
            EXPECT_EQ(std::string::npos, after.find("LYRICSBEGIN"));
            EXPECT_FALSE(v1.isModified());
        }
    }
    EXPECT_TRUE(succeeded);
}

TEST(TagViewsFile, Id3v2LoadAndStore)
{
    WorkFile w(Fixture(wxS("id3v23.mp3")));
    MP3TagId3v2 v2;
    v2.load(w.file);
    EXPECT_TRUE(v2.isPresent());
    EXPECT_FALSE(v2.isModified());
    // The fixture's tag takes 1199 bytes on disk.
    EXPECT_EQ(1199, v2.sizeOnDisk());
    EXPECT_EQ(wxS("Title v2.3"), v2.getField(MP3FieldCode::Title));
    EXPECT_EQ(wxS("2003"), v2.getField(MP3FieldCode::Year));
    EXPECT_EQ(wxS("Comment v2.3"), v2.getField(MP3FieldCode::Comment));

    v2.setField(MP3FieldCode::Title, wxString::FromUTF8("Новое"));
    v2.setField(MP3FieldCode::Publisher, wxS("Label"));
    v2.addCover(Cover::fromBytes(Fixture(wxS("cover.png")), wxS("image/png")));
    ASSERT_TRUE(v2.store(w.file));
    EXPECT_FALSE(v2.isModified());
    EXPECT_EQ(1199, v2.sizeOnDisk());   // fits the old extent

    MP3TagId3v2 again;
    again.load(w.file);
    EXPECT_EQ(wxString::FromUTF8("Новое"), again.getField(MP3FieldCode::Title));
    EXPECT_EQ(wxS("Label"), again.getField(MP3FieldCode::Publisher));
    // The track, not edited, is kept through the save.
    EXPECT_EQ(wxS("3/10"), again.getField(MP3FieldCode::Track));
    ASSERT_EQ(1, again.coversCount());
    EXPECT_EQ(Fixture(wxS("cover.png")), again.getCover(0).bytes());
}

// The year of a version 2.4 tag survives its first save as version 2.3.
TEST(TagViewsFile, Id3v24YearSurvivesTheSave)
{
    WorkFile w(Fixture(wxS("id3v24_tdrc.mp3")));
    MP3TagId3v2 v2;
    v2.load(w.file);
    EXPECT_EQ(wxS("2004"), v2.getField(MP3FieldCode::Year));
    v2.setField(MP3FieldCode::Title, wxS("Edited"));
    ASSERT_TRUE(v2.store(w.file));

    const std::string bytes = w.bytes();
    // The header starts with "ID3" and version byte 3, so the tag was saved as version 2.3.
    EXPECT_EQ(0, bytes.compare(0, 4, "ID3\x03"));
    EXPECT_NE(std::string::npos, bytes.find("TYER"));
    // The year is written as TYER and no TDRC frame is left.
    EXPECT_EQ(std::string::npos, bytes.find("TDRC"));
    MP3TagId3v2 again;
    again.load(w.file);
    EXPECT_EQ(wxS("2004"), again.getField(MP3FieldCode::Year));
    EXPECT_EQ(wxS("Edited"), again.getField(MP3FieldCode::Title));

    // Another program reads the year too.
    const char* script = R"PY(
import sys, mutagen.id3
t = mutagen.id3.ID3(sys.argv[1])
sys.stdout.write('%d %s %s' % (t.version[1], t['TDRC'].text[0], t['TIT2'].text[0]))
)PY";
    std::string out;
    // mutagen converts a version 2.3 year to TDRC when reading, so the script asks for TDRC.
    ASSERT_EQ(0, RunPython(script, {std::string(w.path.utf8_str())}, out));
    EXPECT_EQ("3 2004 Edited", out);
}

TEST(TagViewsFile, Id3v2StoreReportsFailure)
{
    // Opened read-only, so the store fails; the tag stays modified and the file bytes are
    // unchanged.
    WorkFile w(Fixture(wxS("id3v23.mp3")), fio::File::Read);
    MP3TagId3v2 v2;
    v2.load(w.file);
    v2.setField(MP3FieldCode::Title, wxS("Never written"));
    EXPECT_FALSE(v2.store(w.file));
    EXPECT_TRUE(v2.isModified());
    EXPECT_EQ(Fixture(wxS("id3v23.mp3")), w.bytes());

    // The ID3v1 view behaves the same on the same read-only file.
    MP3TagId3v1 v1;
    v1.load(w.file);
    v1.setField(MP3FieldCode::Title, wxS("Never written"));
    EXPECT_FALSE(v1.store(w.file));
    EXPECT_TRUE(v1.isModified());
    EXPECT_EQ(Fixture(wxS("id3v23.mp3")), w.bytes());
}
