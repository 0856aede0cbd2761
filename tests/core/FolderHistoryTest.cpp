/*
 * Checks the two-string history format. The entries and the text of the folder box are joined into
 * one string, and a second string holds their character lengths separated by commas. Decoding
 * gives back every piece or none, reads at most sixteen lengths, and ignores text left over. The
 * settings-file round trip runs Write, reopens the file and runs Read, so escaping done on the way
 * out must be undone on the way in.
 */
#include <gtest/gtest.h>

#include "TempSettings.h"
#include "core/FolderHistory.h"

#include <optional>
#include <vector>

namespace
{
using Pieces = std::vector<wxString>;

// Turns the UTF-8 literals into wxString so the case table can stay as plain char strings.
std::optional<Pieces> Decode(const char* dirs, const char* lens)
{
    return FolderHistory::Decode(wxString::FromUTF8(dirs), wxString::FromUTF8(lens));
}
} // namespace

TEST(FolderHistory, EncodesEntriesThenTheBoxText)
{
    // The box text comes last. "/music" is 6 characters, "/mp3" is 4 and the box "/music" is 6
    // again, giving "6,4,6" over the joined text.
    FolderHistory::Stored s = FolderHistory::Encode({wxS("/music"), wxS("/mp3")}, wxS("/music"));
    EXPECT_EQ(wxS("/music/mp3/music"), s.dirs);
    EXPECT_EQ(wxS("6,4,6"), s.lens);

    // An empty box text still gets its own length, 0, so decoding gives an empty last piece.
    s = FolderHistory::Encode({wxS("/a")}, wxString());
    EXPECT_EQ(wxS("/a"), s.dirs);
    EXPECT_EQ(wxS("2,0"), s.lens);

    // Lengths count characters, not bytes.
    s = FolderHistory::Encode({}, wxString::FromUTF8("/Musik/Bj\xc3\xb6rk"));
    // "/Musik/Bj\xc3\xb6rk" is 13 bytes in UTF-8 but 12 characters, because the umlaut takes two
    // bytes.
    EXPECT_EQ(wxS("12"), s.lens);
}

TEST(FolderHistory, DecodesAllOrNothing)
{
    struct Case
    {
        const char* dirs;
        const char* lens;
        std::optional<Pieces> pieces;
    };
    // Any token that is not plain digits fails the whole decode, as do a sum past the text and
    // lengths at or beyond the 32- and 64-bit unsigned limits.
    const Case cases[] = {
        {"/music/mp3/music", "6,4,6", Pieces{wxS("/music"), wxS("/mp3"), wxS("/music")}},
        {"/a", "2,0", Pieces{wxS("/a"), wxString()}},
        {"/a/bc", "2", Pieces{wxS("/a")}},          // text left over is ignored
        {"/music/mp3/music", "6,x,6", std::nullopt},
        {"/music", "6,", std::nullopt},              // an empty token
        {"/music", "", std::nullopt},
        {"/music", "+6", std::nullopt},
        {"/music", " 6", std::nullopt},
        {"/music", "7", std::nullopt},               // longer than the text
        {"/music", "4,3", std::nullopt},             // the second reaches past the end
        {"/music", "4294967296", std::nullopt},
        {"/music", "18446744073709551615", std::nullopt},
        {"/music", "18446744073709551616", std::nullopt},
        {"/music", "1,18446744073709551615", std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.dirs) + " | " + c.lens);
        // Comparing optionals checks both whether decoding succeeded and, if it did, every piece.
        EXPECT_EQ(c.pieces, Decode(c.dirs, c.lens));
    }
}

TEST(FolderHistory, UsesTheFirstSixteenLengths)
{
    wxString dirs, lens;
    // Builds twenty entries "/d00" to "/d19", each 4 characters, with twenty matching lengths.
    for (int i = 0; i < 20; ++i)
    {
        dirs += wxString::Format(wxS("/d%02d"), i);
        lens += i ? wxS(",4") : wxS("4");
    }
    const std::optional<Pieces> pieces = FolderHistory::Decode(dirs, lens);
    ASSERT_TRUE(pieces);
    ASSERT_EQ(16u, pieces->size());
    EXPECT_EQ(wxS("/d00"), pieces->front());
    EXPECT_EQ(wxS("/d15"), pieces->back());

    // A bad token after the sixteenth is never looked at.
    EXPECT_TRUE(FolderHistory::Decode(dirs, lens + wxS(",x")));
}

// What the settings file does to the text (escapes, quotes, no expansion) is undone
// when it is read again.
TEST(FolderHistory, RoundTripsThroughTheSettingsFile)
{
    TempSettings settings;
    // Entries with commas, semicolons, newlines, tabs, a dollar variable, leading and trailing
    // spaces, non-ASCII text, a backslash and quotes.
    const Pieces entries = {wxS("/a,b;c"),      wxS("/line\nbreak"),  wxS("$HOME/x"),
                            wxS("  /lead"),     wxS("/tab\there "),    wxString::FromUTF8("/\xc3\xa9t\xc3\xa9/\xe6\x97\xa5"),
                            wxS("/back\\slash"), wxS("\"quoted\"")};
    const wxString box = wxS(" ${PATH} %x% ");
    FolderHistory::Write(ConfigEx::Get(), entries, box);
    // Reopening makes Read go to the file on disk instead of values still held in memory.
    settings.reopen();

    std::optional<Pieces> read = FolderHistory::Read(ConfigEx::Get());
    ASSERT_TRUE(read);
    Pieces expected = entries;
    expected.push_back(box);
    EXPECT_EQ(expected, *read);

    // Missing keys: nothing.
    ConfigEx::Get().deleteEntry(FolderHistory::kLensKey);
    // Deleting only the lengths key is enough for Read to give nothing.
    EXPECT_FALSE(FolderHistory::Read(ConfigEx::Get()));
}
