/*
 * Tests the rename preview against songs written into a test folder. PreviewName gives the name a
 * rename task would give one file, PreviewRows lists the tag fields its pattern uses with their
 * values, and RenamedName gives the name Apply writes. The fixture builds TaskRename objects with
 * a filename pattern, a length bound and an optional space replacement, and hands them to the
 * CoreTestEnv's files changer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreTestEnv.h"
#include "Mp3Maker.h"
#include "core/CommandTask.h"
#include "core/FilesChanger.h"
#include "core/StringUtils.h"
#include "core/Task.h"
#include "panels/processor/RenamePreview.h"

namespace
{
// Builds an MP3 with an ID3v2.3 tag, three MPEG frames and an ID3v1 tag. An empty title or artist
// leaves its frame out, so that field reads as empty; album and year are always set.
std::string Song(const std::string& title, const std::string& artist)
{
    std::vector<std::pair<std::string, std::string>> frames;
    if (!title.empty())
        frames.push_back({"TIT2", title});
    if (!artist.empty())
        frames.push_back({"TPE1", artist});
    frames.push_back({"TALB", "Album"});
    frames.push_back({"TYER", "2001"});
    return mp3maker::Id3v23(frames, 64) + mp3maker::MpegFrames(3) + mp3maker::Id3v1(title, artist, "Album");
}

class RenamePreviewTest : public CoreTestEnv
{
protected:
    // A maxLength of 0 means no bound, as the cases show. The replacement " _" turns each space
    // into an underscore.
    TaskRename task(const wxString& pattern, int maxLength = 0, bool spaces = false, TagMode mode = CommonTag)
    {
        TaskRename t(mode);
        t.add(MP3FieldCode::Filename, pattern);
        t.m_maxLength = maxLength;
        if (spaces)
            t.m_replace = wxS(" _");
        return t;
    }
    wxString name(const TaskRename& t, int fnum = 0) { return PreviewName(*m_changer, fnum, t); }
};
} // namespace

TEST_F(RenamePreviewTest, NameAndRowsOfArtistAndTitle)
{
    fill({{wxS("01.mp3"), Song("First Song", "Ann Lee")}});
    EXPECT_EQ(wxS("Ann Lee - First Song.mp3"), name(task(wxS("%A - %T"))));
    EXPECT_EQ(wxS("Ann_Lee_-_First_Song.mp3"), name(task(wxS("%A - %T"), 0, true)));
    // Rows follow the pattern's order, so %A gives the first row.
    const std::vector<PreviewRow> rows = PreviewRows(*m_changer, 0, wxS("%A - %T"), CommonTag);
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(PreviewRow(wxS("Artist:"), wxS("Ann Lee")), rows[0]);
    EXPECT_EQ(PreviewRow(wxS("Title:"), wxS("First Song")), rows[1]);
}

TEST_F(RenamePreviewTest, NamesAsApplyWritesThem)
{
    fill({{wxS("01.mp3"), Song("abcdefghij", "Ann Lee")}, {wxS("02.mp3"), Song("a/b", "")}});
    const struct
    {
        const wchar_t* pattern;
        int maxLength;
        int fnum;
        const wchar_t* expected;
    } cases[] = {
        {L"%#%T", 0, 0, L"abcdefghij.mp3"},     // no row number in a preview
        {L"%T", 8, 0, L"abcd.mp3"},             // four characters and the extension
        {L"%T", 0, 1, L"a_b.mp3"},              // no folder in a name
        {L"%A", 0, 1, L"02.mp3"},               // expands to nothing: the present name
        {L"", 0, 0, L"01.mp3"},                 // no pattern: the present name
        {L"%T.mp3", 0, 0, L"abcdefghij.mp3"},   // the extension once
    };
    // The bound counts the extension: "abcd" plus ".mp3" makes 8. A slash in a title becomes an
    // underscore, so the name never names a folder.
    for (const auto& c : cases)
        EXPECT_EQ(wxString(c.expected), name(task(c.pattern, c.maxLength), c.fnum)) << wxString(c.pattern);
}

// Apply leaves a file with an empty required field alone: the preview shows its
// present name, whatever the pattern and the other options would give.
TEST_F(RenamePreviewTest, EmptyRequiredFieldKeepsThePresentName)
{
    fill({{wxS("01.mp3"), Song("First Song", "Ann Lee")}, {wxS("02.mp3"), Song("No Artist", "")}});
    using F = MP3FieldCode;
    const struct
    {
        int fnum;
        std::vector<MP3FieldCode> required;
        const wchar_t* expected;
    } cases[] = {
        {0, {F::Artist, F::Title}, L"Ann_Lee_-_First_Song.mp3"},
        {1, {F::Artist, F::Title}, L"02.mp3"},
        {1, {F::Title}, L"_-_No_Artist.mp3"},
        {1, {}, L"_-_No_Artist.mp3"},
        {0, {F::Comment}, L"01.mp3"},        // required, though not in the pattern
        {0, {F::Album, F::Year}, L"Ann_Lee_-_First_Song.mp3"},
    };
    // A required field that is empty keeps the file's present name, even when the pattern does not
    // use that field, as with Comment. If only Title is required, the missing artist expands to
    // nothing and leaves "_-_No_Artist".
    for (const auto& c : cases)
    {
        RenameOptions options;
        options.spacesToUnderscores = true;
        options.required = c.required;
        EXPECT_EQ(wxString(c.expected), name(*MakeRenameTask(CommonTag, wxS("%A - %T"), options), c.fnum))
            << c.fnum << " " << c.required.size();
    }
    // Case and length come after: the kept name is left as it is.
    RenameOptions upper;
    upper.caseMode = CaseUpper;
    upper.maxLength = 7;
    upper.required = {F::Artist};
    // Uppercasing gives "ANN LEE - FIRST SONG.MP3", and the bound of 7 cuts it to "ANN" plus
    // ".MP3", which is 3 + 4 characters.
    EXPECT_EQ(wxS("ANN.MP3"), name(*MakeRenameTask(CommonTag, wxS("%A - %T"), upper), 0));
    // The kept name of file 02 is not uppercased.
    EXPECT_EQ(wxS("02.mp3"), name(*MakeRenameTask(CommonTag, wxS("%A - %T"), upper), 1));
}

TEST_F(RenamePreviewTest, AtMostThreeRowsAndNoFileName)
{
    fill({{wxS("01.mp3"), Song("First Song", "Ann Lee")}});
    // %F gives no row, a repeated %A gives one row, and the rows stop at three, so Year is left
    // out.
    const std::vector<PreviewRow> rows = PreviewRows(*m_changer, 0, wxS("%F %A %T %A %L %Y"), CommonTag);
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ(wxS("Artist:"), rows[0].first);
    EXPECT_EQ(wxS("Title:"), rows[1].first);
    EXPECT_EQ(wxS("Album:"), rows[2].first);
    EXPECT_TRUE(PreviewRows(*m_changer, 0, wxS("%# plain text"), CommonTag).empty());
}

TEST_F(RenamePreviewTest, Id3v1TextInTheViewEncoding)
{
    const std::string privet = "\xCF\xF0\xE8\xE2\xE5\xF2";
    fill({{wxS("01.mp3"), mp3maker::MpegFrames(3) + mp3maker::Id3v1(privet, "", "")}});
    // The ID3v1 bytes are read in the encoding set for the view, in both the name and the rows.
    setEncoding("windows-1251");
    setAppMode(Id3v1Tag);
    EXPECT_EQ(wxString(L"Привет.mp3"), name(task(wxS("%T"), 0, false, Id3v1Tag)));
    const std::vector<PreviewRow> rows = PreviewRows(*m_changer, 0, wxS("%T"), Id3v1Tag);
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(wxString(L"Привет"), rows[0].second);
}

// A pasted megabyte title: the preview builds the name from the title's start and
// marks that it goes on; with a length option it is the name Apply writes. The rows
// show the title's first line.
TEST_F(RenamePreviewTest, MegabyteTitleIsNotExpandedWhole)
{
    fill({{wxS("01.mp3"), Song("Short", "Ann")}});
    wxString title;
    // Each line is "Line nnnnn " plus 88 x's plus a newline, 100 characters, so the title is
    // 1,000,000 characters long.
    for (int i = 0; i < 10000; ++i)
        title += wxString::Format(wxS("Line %05d "), i) + wxString(wxS('x'), 88) + wxS("\n");
    // The title is stored unexpanded; the next line checks that nothing was cut on the way in.
    m_changer->setValid(CommonTag, title, 0, MP3FieldCode::Title, FilesChanger::Expand::None);
    ASSERT_EQ(title.length(), m_changer->getRaw(0, MP3FieldCode::Title, CommonTag).length());

    // With no bound, only the title's start is expanded: the name stays within kPreviewValueLimit
    // + 20 characters, holds no newline and ends in "...".
    const wxString cut = name(task(wxS("%A - %T")));
    EXPECT_LE(cut.length(), kPreviewValueLimit + 20);
    EXPECT_TRUE(cut.StartsWith(wxS("Ann - Line 00000 xxx")));
    EXPECT_TRUE(cut.EndsWith(wxS("...")));
    EXPECT_EQ(wxString::npos, cut.find(wxS('\n')));

    // Each bound is shorter than the title, so the preview is exactly that many characters long
    // and equals the name Apply would write.
    for (int maxLength : {5, 255, 512})
    {
        const TaskRename limited = task(wxS("%A - %T"), maxLength, true);
        EXPECT_EQ(RenamedName(*m_changer, 0, limited, -1), name(limited)) << maxLength;
        EXPECT_EQ(size_t(maxLength), name(limited).length());
    }

    const std::vector<PreviewRow> rows = PreviewRows(*m_changer, 0, wxS("%T"), CommonTag);
    ASSERT_EQ(1u, rows.size());
    // A row shows only the title's first line, 11 + 88 characters without its newline, then "...".
    EXPECT_EQ(wxS("Line 00000 ") + wxString(wxS('x'), 88) + wxS("..."), rows[0].second);
}
