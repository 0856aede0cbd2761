#include <gtest/gtest.h>

#include <wx/tokenzr.h>

#include "shell/MessageDialog.h"

namespace
{
const wxString kEllipsis(L"\u2026");

size_t LongestLine(const wxString& text)
{
    size_t longest = 0;
    for (const wxString& line : wxStringTokenize(text, wxS("\n"), wxTOKEN_RET_EMPTY_ALL))
        longest = std::max(longest, line.length());
    return longest;
}
} // namespace

TEST(ShortenLongLines, ShortLinesStayAsTheyAre)
{
    const wxString text = wxS("2 files could not be saved and stay modified:\n/music/a.mp3: open: Permission denied\n");
    EXPECT_EQ(text, ShortenLongLines(text, 60));
    EXPECT_EQ(wxString(), ShortenLongLines(wxString(), 60));
}

// A refused name of 20,000 characters: the names are cut in their middle, what is said
// of them stays whole, and the line fits.
TEST(ShortenLongLines, NamesAreCutInTheirMiddle)
{
    const wxString old = wxS("/music/") + wxString(wxS('a'), 20000) + wxS("-end.mp3");
    const wxString name = wxString(wxS('b'), 20000) + wxS("-new.mp3");
    const wxString line = old + wxS(": not renamed to \"") + name + wxS("\" (rename: File name too long)");
    const wxString shown = ShortenLongLines(wxS("1 file could not be saved and stays modified:\n") + line, 120);

    const wxArrayString lines = wxStringTokenize(shown, wxS("\n"), wxTOKEN_RET_EMPTY_ALL);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(wxS("1 file could not be saved and stays modified:"), lines[0]);
    EXPECT_EQ(120u, lines[1].length());
    EXPECT_TRUE(lines[1].StartsWith(wxS("/music/aaa"))) << lines[1];
    EXPECT_TRUE(lines[1].EndsWith(wxS("-new.mp3\" (rename: File name too long)"))) << lines[1];
    EXPECT_NE(wxString::npos, lines[1].find(wxS("-end.mp3: not renamed to \"bbb"))) << lines[1];
    EXPECT_EQ(2u, lines[1].Freq(kEllipsis.GetChar(0))) << lines[1];
}

TEST(ShortenLongLines, EveryLineFitsWhateverItHolds)
{
    const struct
    {
        wxString line;
        const wchar_t* start;
        const wchar_t* end;
    } cases[] = {
        // One part: cut in its middle.
        {wxString(wxS('x'), 500) + wxS("yz"), L"xxx", L"xyz"},
        // Many short parts: the line itself is cut.
        {[] {
             wxString many;
             for (int i = 0; i < 200; ++i)
                 many += wxS("'ab' ");
             return many + wxS("end");
         }(),
         L"'ab' 'ab'", L"'ab' end"},
        // A name with spaces between quotes.
        {[] {
             wxString name;
             for (int i = 0; i < 300; ++i)
                 name += wxS("Ann Lee - First Song ");
             return wxS("'") + name + wxS("' : Can not write the file.");
         }(),
         L"'Ann Lee", L"Song ' : Can not write the file."},
    };
    for (const auto& c : cases)
    {
        const wxString shown = ShortenLongLines(c.line, 80);
        EXPECT_LE(shown.length(), 80u) << shown;
        EXPECT_TRUE(shown.StartsWith(c.start)) << shown;
        EXPECT_TRUE(shown.EndsWith(c.end)) << shown;
    }
}

// The shown text grows with the number of lines, not with their lengths: a list of
// 200 names of 20,000 characters shows as 200 lines of at most the limit.
TEST(ShortenLongLines, ShownTextIsBoundedByTheLimitPerLine)
{
    wxString text;
    for (int i = 0; i < 200; ++i)
        text += wxString::Format(wxS("/music/%d-"), i) + wxString(wxS('n'), 20000) + wxS(".mp3: open: Permission denied\n");
    const wxString shown = ShortenLongLines(text, 100);
    EXPECT_EQ(200u, shown.Freq(wxS('\n')));
    EXPECT_LE(LongestLine(shown), 100u);
    EXPECT_LE(shown.length(), 200u * 101u);
    EXPECT_NE(wxString::npos, shown.find(wxS("/music/199-nnn")));
}

// A sentence longer than a line is wrapped between its words, whole; a line of names
// too long to wrap into a few lines is still cut.
TEST(ShortenLongLines, SentencesAreWrappedWhole)
{
    const wxString sentence = wxS("Nothing was changed: a text of 70,000,000 characters is more than one change writes "
                                  "(16,777,216 characters, 64 MB in memory). Use a shorter text.");
    bool cut = true;
    const wxString shown = ShortenLongLines(wxS("First line\n") + sentence, 80, &cut);
    EXPECT_FALSE(cut);
    EXPECT_LE(LongestLine(shown), 80u);
    EXPECT_EQ(wxString::npos, shown.find(kEllipsis)) << shown;
    wxString joined = shown;
    joined.Replace(wxS("\n"), wxS(" "));
    EXPECT_EQ(wxS("First line ") + sentence, joined);
    EXPECT_EQ(2u, shown.Freq(wxS('\n'))) << shown;

    ShortenLongLines(wxS("/music/") + wxString(wxS('a'), 500) + wxS(".mp3: open: Permission denied"), 80, &cut);
    EXPECT_TRUE(cut);
}
