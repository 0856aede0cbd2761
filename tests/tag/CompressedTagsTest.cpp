#include <gtest/gtest.h>

#include "CompressedTags.h"
#include "TestSupport.h"
#include "tag/Id3v2Frames.h"
#include "tag/MP3File.h"
#include "fio/SaveNotes.h"

#include <algorithm>
#include <time.h>

namespace
{
using namespace compressedtags;

std::string Utf8(const wxString& s)
{
    return std::string(s.utf8_str());
}

// The frames of the version 2.3 tag at the start of a file: id and data size.
std::vector<std::pair<std::string, uint32_t>> Frames23(const std::string& file)
{
    std::vector<std::pair<std::string, uint32_t>> out;
    if (file.size() < 10 || file.compare(0, 4, std::string("ID3\x03", 4)) != 0)
        return out;
    const auto byte = [&](size_t i) { return uint32_t(uint8_t(file[i])); };
    const size_t end = 10 + ((byte(6) << 21) | (byte(7) << 14) | (byte(8) << 7) | byte(9));
    for (size_t pos = 10; pos + 10 <= end && file[pos] != 0;)
    {
        const uint32_t n = (byte(pos + 4) << 24) | (byte(pos + 5) << 16) | (byte(pos + 6) << 8) | byte(pos + 7);
        out.emplace_back(file.substr(pos, 4), n);
        pos += 10 + size_t(n);
    }
    return out;
}
} // namespace

// A tag of 1,000 frames of 8 KB, each inflating to 8 MiB and a byte (without a data
// length indicator that would tell), inflates at most 8 MiB in all at its load and
// at its save, and costs little time either way: comments read at the load, and a
// chapter's sub-frames read at the save. Without a version 2.3 form, they are left
// out of the saved tag.
TEST(CompressedTags, ThousandFramesPastTheBoundCostOneInflation)
{
    const uint32_t over = (8u << 20) + 1;
    const struct
    {
        const char* name;
        std::string frames;
    } cases[] = {
        {"comments", PastTheBound(false)},
        {"a chapter's sub-frames", PastTheBound(true)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const wxString path = dir.file(wxS("crafted.mp3"));
        ASSERT_TRUE(WriteAll(path, File24(c.frames)));
        ASSERT_LT(c.frames.size(), 8u << 20);

        const double cpu = ThreadCpuSeconds();
        long long inflated = InflatedBytesTotal();
        MP3File f(CommonTag);
        ASSERT_TRUE(f.load(path));
        EXPECT_EQ(wxS("Old title"), f.getField(MP3FieldCode::Title));
        // And the first bytes of each comment kept unread, for its description.
        EXPECT_LE(InflatedBytesTotal() - inflated, over + 8 * 1000);

        inflated = InflatedBytesTotal();
        f.setField(MP3FieldCode::Title, wxS("New"));
        ASSERT_TRUE(f.save()) << Utf8(f.lastFailure().text());
        EXPECT_LE(InflatedBytesTotal() - inflated, over);
        // The goal is a fifth of a second; the bound only tells a few from thousands.
        EXPECT_LT(ThreadCpuSeconds() - cpu, 3.0 * TestTimeScale());

        MP3File back(CommonTag);
        ASSERT_TRUE(back.load(path));
        EXPECT_EQ(wxS("New"), back.getField(MP3FieldCode::Title));
        std::vector<std::pair<std::string, uint32_t>> expected = {{"TIT2", 9}};
        if (c.frames.find("CHAP") != std::string::npos)
            expected.emplace_back("CHAP", uint32_t(Chapter(std::string()).size()));
        std::vector<std::pair<std::string, uint32_t>> saved = Frames23(ReadAll(path));
        saved.erase(std::remove_if(saved.begin(), saved.end(), [](const auto& f) { return f.first == "TLEN"; }),
                    saved.end());   // the audio length the load adds
        EXPECT_EQ(expected, saved);
    }
}

// A tag of compressed frames that inflate to 7.5 MiB (over 11 MiB as written plain,
// texts in UTF-16) is saved: the frames read compressed are written compressed, and
// mutagen reads every frame of the saved tag as it read the original.
TEST(CompressedTags, NearlyEightMiBInflatedSavesCompressed)
{
    const std::string frames = FramesOf7AndAHalfMiB();
    TempDir dir;
    const wxString original = dir.file(wxS("original.mp3"));
    const wxString path = dir.file(wxS("saved.mp3"));
    ASSERT_TRUE(WriteAll(original, File24(frames)));
    ASSERT_TRUE(WriteAll(path, File24(frames)));

    MP3File f(CommonTag);
    ASSERT_TRUE(f.load(path));
    EXPECT_EQ(wxS("Old title"), f.getField(MP3FieldCode::Title));
    f.setField(MP3FieldCode::Title, wxString::FromUTF8("New text \xC3\xA9"));
    ASSERT_TRUE(f.save()) << Utf8(f.lastFailure().text());
    EXPECT_LT(ReadAll(path).size(), 2 * ReadAll(original).size());
    std::string out;
    EXPECT_EQ(0, RunPython(ReadAll(FixturePath(wxS("writers/compare.py"))),
                           {Utf8(original), Utf8(path), "New text \xC3\xA9", "TIT2"}, out));
    EXPECT_EQ("OK\n", out);
    for (const auto& [id, size] : Frames23(ReadAll(path)))
        EXPECT_LT(size, 1u << 19) << id << " is written compressed";
    // Read again, it shows what it showed.
    MP3File back(CommonTag);
    ASSERT_TRUE(back.load(path));
    EXPECT_EQ(wxString::FromUTF8("New text \xC3\xA9"), back.getField(MP3FieldCode::Title));
    MP3Tag* tag = back.chooseTag(Id3v2Tag);
    EXPECT_EQ(1, tag->coversCount());
    ASSERT_EQ(1, tag->lyricsCount());
    EXPECT_EQ(f.getLyric(0, Id3v2Tag).text(), back.getLyric(0, Id3v2Tag).text());
}

// 40,000 user texts read compressed or grouped cost as little as plain ones at a load
// and at a save (the flags each keeps are found by its key, not by a search through
// all kept so far), and each keeps its flags through the save.
TEST(CompressedTags, ManyFlaggedUserTextsCostLittle)
{
    const int count = 40000;
    for (uint8_t flags : {uint8_t(Compression), uint8_t(Grouping)})
    {
        SCOPED_TRACE(flags == Compression ? "compressed" : "grouped");
        TempDir dir;
        const wxString path = dir.file(wxS("many.mp3"));
        ASSERT_TRUE(WriteAll(path, File24(UserTexts(count, flags))));
        const double cpu = ThreadCpuSeconds();
        MP3File f(CommonTag);
        ASSERT_TRUE(f.load(path));
        EXPECT_EQ(size_t(count), f.id3v2().view().txxx().size());
        f.setField(MP3FieldCode::Title, wxS("New"));
        ASSERT_TRUE(f.save()) << Utf8(f.lastFailure().text());
        // A second or so under load; before, the load alone took 18 s. The
        // sanitizer's build spends its own time on every allocation of the many frames.
#if defined(__SANITIZE_ADDRESS__)
        (void)cpu;
#else
        EXPECT_LT(ThreadCpuSeconds() - cpu, 3.0 * TestTimeScale());
#endif

        MP3File back(CommonTag);
        ASSERT_TRUE(back.load(path));
        EXPECT_EQ(wxS("New"), back.getField(MP3FieldCode::Title));
        EXPECT_EQ(f.id3v2().view().txxx(), back.id3v2().view().txxx());
        size_t written = 0;
        for (const auto& [id, size] : Frames23(ReadAll(path)))
            written += id == "TXXX";
        EXPECT_EQ(size_t(count), written);
        EXPECT_EQ(size_t(count), back.id3v2().rawView().itemFlags().size());
    }
}

// What a load shows of compressed frames near a tag's bound (8 MiB inflated) a save
// of another field writes so that the next load shows the same: texts that UTF-16
// would double are written in ISO-8859-1, and of frames past the bound (kept
// compressed, hidden) the one shown stays the one shown.
TEST(CompressedTags, ASaveOfTextsNearTheBoundShowsTheSameAfterReload)
{
    const std::string nul(1, '\0');
    const std::string big = Text((8u << 20) - 64);
    std::string fiveTexts = Title24("Old title");
    for (int i = 0; i < 5; ++i)
        fiveTexts += Compressed24("TXXX", nul + "note " + std::to_string(i) + nul + big);
    const struct
    {
        const char* name;
        std::string frames;
    } cases[] = {
        {"a comment", Title24("Old title") + Compressed24("COMM", nul + "eng" + nul + big)},
        {"lyrics", Title24("Old title") + Compressed24("USLT", nul + "eng" + nul + big)},
        {"a user text", Title24("Old title") + Compressed24("TXXX", nul + "note" + nul + big)},
        {"five user texts", fiveTexts},
    };
    const auto lyricText = [](MP3File& f) {
        return f.chooseTag(Id3v2Tag)->lyricsCount() > 0 ? f.getLyric(0, Id3v2Tag).text() : wxString();
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const wxString path = dir.file(wxS("near.mp3"));
        ASSERT_TRUE(WriteAll(path, File24(c.frames)));
        MP3File f(CommonTag);
        ASSERT_TRUE(f.load(path));
        const Id3v2TagView shown = f.id3v2().view();
        ASSERT_FALSE(shown.getField(MP3FieldCode::Comment).empty() && shown.txxx().empty() &&
                     lyricText(f).empty());
        f.setField(MP3FieldCode::Title, wxS("New"));
        ASSERT_TRUE(f.save()) << Utf8(f.lastFailure().text());

        MP3File back(CommonTag);
        ASSERT_TRUE(back.load(path));
        EXPECT_EQ(wxS("New"), back.getField(MP3FieldCode::Title));
        EXPECT_TRUE(shown.getField(MP3FieldCode::Comment) == back.id3v2().view().getField(MP3FieldCode::Comment));
        EXPECT_TRUE(shown.txxx() == back.id3v2().view().txxx());
        EXPECT_TRUE(lyricText(f) == lyricText(back));
    }
}

// A compressed frame whose size before compression (its data length indicator)
// claims more than a load inflates is not inflated at the load, so its field shows
// nothing; nor is it at a save of another field, which would write it so that the
// next load shows it.
TEST(CompressedTags, AFrameClaimingTooMuchStaysUnshownAfterASave)
{
    const std::string data = std::string(1, '\0') + "Hidden artist";
    const std::string claim = mp3maker::SyncSafe(100u << 20) + Deflate(data);
    TempDir dir;
    const wxString path = dir.file(wxS("claim.mp3"));
    ASSERT_TRUE(WriteAll(path, File24(Title24("Old title") + Frame24("TPE1", claim, Compression | DataLength))));
    MP3File f(CommonTag);
    ASSERT_TRUE(f.load(path));
    EXPECT_EQ(wxString(), f.getField(MP3FieldCode::Artist));
    f.setField(MP3FieldCode::Title, wxS("New"));
    ASSERT_TRUE(f.save()) << Utf8(f.lastFailure().text());
    MP3File back(CommonTag);
    ASSERT_TRUE(back.load(path));
    EXPECT_EQ(wxS("New"), back.getField(MP3FieldCode::Title));
    EXPECT_EQ(wxString(), back.getField(MP3FieldCode::Artist));
}

// A comment kept compressed and unread (it inflates past the bound) leaves the
// Comment field empty: a comment typed there replaces it, saying so, instead of
// going beside it as a second comment of the same language and description.
TEST(CompressedTags, ACommentTypedOverAnUnreadOneReplacesIt)
{
    const std::string nul(1, '\0');
    TempDir dir;
    const wxString path = dir.file(wxS("unread.mp3"));
    ASSERT_TRUE(WriteAll(path, File24(Title24("Old title") +
                                      Compressed24("COMM", nul + "eng" + nul + Text((8u << 20) + 100)) +
                                      Compressed24("COMM", nul + "eng" + "other" + nul + Text((8u << 20) + 100)))));
    MP3File f(CommonTag);
    ASSERT_TRUE(f.load(path));
    EXPECT_EQ(wxString(), f.getField(MP3FieldCode::Comment));
    f.setField(MP3FieldCode::Comment, wxS("typed"));
    ASSERT_TRUE(f.save()) << Utf8(f.lastFailure().text());
    const std::vector<SaveNote> notes = f.takeSaveNotes();
    ASSERT_EQ(1u, notes.size());
    EXPECT_EQ(SaveNote::UnreadReplaced, notes[0].kind);
    EXPECT_EQ(std::vector<std::string>{"COMM"}, notes[0].ids);

    MP3File back(CommonTag);
    ASSERT_TRUE(back.load(path));
    EXPECT_EQ(wxS("typed"), back.getField(MP3FieldCode::Comment));
    size_t comments = 0;
    for (const auto& [id, size] : Frames23(ReadAll(path)))
        comments += id == "COMM";
    EXPECT_EQ(2u, comments);   // the typed one, and the one with a description
}

// Once the files loaded hold 64 MiB inflated, the next file's compressed frames are
// kept compressed and not shown: its load says so (once for the file, naming them).
TEST(CompressedTags, FramesLeftUnshownByTheFolderBoundAreNoted)
{
    TempDir dir;
    const wxString path = dir.file(wxS("comment.mp3"));
    ASSERT_TRUE(WriteAll(path, File24(CommentOf8MiB())));
    std::vector<std::unique_ptr<MP3File>> held;
    std::vector<SaveNote> notes;
    for (int i = 0; i < 9 && notes.empty(); ++i)
    {
        held.push_back(std::make_unique<MP3File>(CommonTag));
        SaveNotes collect(notes);
        ASSERT_TRUE(held.back()->load(path));
    }
    EXPECT_EQ(wxString(), held.back()->getField(MP3FieldCode::Comment));
    ASSERT_EQ(1u, notes.size());
    EXPECT_EQ(SaveNote::FramesUnshown, notes[0].kind);
    EXPECT_EQ(std::vector<std::string>{"COMM"}, notes[0].ids);
    EXPECT_FALSE(held.front()->getField(MP3FieldCode::Comment).empty());
}

// A picture or a user URL read compressed whose frame inflates to the whole bound
// (8 MiB), its description in ISO-8859-1: a save of another field writes that
// description in ISO-8859-1 again (UTF-16 would grow the frame past the bound and
// refuse every save of the file), and mutagen reads the frame as it was.
TEST(CompressedTags, APictureOrAUrlAtTheBoundStaysSaveable)
{
    const std::string nul(1, '\0');
    const uint32_t bound = 8u << 20;
    const std::string jpegHeader = {char(0xFF), char(0xD8), char(0xFF), char(0xC0), 0, 17, 8, 1, 44, 1, 44,
                                    3,          1,          0x22,       0,          2, 0x11, 1, 3, 0x11, 1};
    const std::string apicHead = nul + "image/jpeg" + nul + "\x03" + "Front" + nul;
    const std::string wxxxHead = nul + "Home page" + nul;
    const struct
    {
        const char* name;
        std::string frame;
    } cases[] = {
        {"a picture",
         Compressed24("APIC", apicHead + jpegHeader + std::string(bound - apicHead.size() - jpegHeader.size(), 'U'))},
        {"a user URL", Compressed24("WXXX", wxxxHead + "http://" + Text(bound - wxxxHead.size() - 7))},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const wxString original = dir.file(wxS("original.mp3"));
        const wxString path = dir.file(wxS("saved.mp3"));
        ASSERT_TRUE(WriteAll(original, File24(Title24("Old title") + c.frame)));
        ASSERT_TRUE(WriteAll(path, File24(Title24("Old title") + c.frame)));
        MP3File f(CommonTag);
        ASSERT_TRUE(f.load(path));
        const Id3v2TagView::TextMap urls = f.id3v2().view().wxxx();
        const int covers = f.chooseTag(Id3v2Tag)->coversCount();
        ASSERT_EQ(1u, urls.size() + covers);
        f.setField(MP3FieldCode::Title, wxS("New"));
        ASSERT_TRUE(f.save()) << Utf8(f.lastFailure().text());

        std::string out;
        EXPECT_EQ(0, RunPython(ReadAll(FixturePath(wxS("writers/compare.py"))), {Utf8(original), Utf8(path), "New"},
                               out));
        EXPECT_EQ("OK\n", out);
        MP3File back(CommonTag);
        ASSERT_TRUE(back.load(path));
        EXPECT_EQ(wxS("New"), back.getField(MP3FieldCode::Title));
        EXPECT_TRUE(urls == back.id3v2().view().wxxx());
        ASSERT_EQ(covers, back.chooseTag(Id3v2Tag)->coversCount());
        if (covers == 1)
        {
            EXPECT_EQ(wxS("Front"), back.getCover(0, Id3v2Tag).description());
            EXPECT_TRUE(f.getCover(0, Id3v2Tag).bytes() == back.getCover(0, Id3v2Tag).bytes());
        }
    }
}
