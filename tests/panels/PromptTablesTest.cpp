/*
 * Tests the fixed prompt tables, each of which is shown as a page of eleven rows. PromptRows gives
 * a table's rows for renaming or for filenames. PromptHasTable and PromptOffersTable say whether a
 * table is there for a mode and tag, and PromptTableByWord maps a stored word to a table index, or
 * -1.
 */
#include <gtest/gtest.h>

#include <vector>

#include "panels/processor/PromptTables.h"

namespace
{
// Collects the captions of one page, so a whole page can be compared as one vector.
std::vector<wxString> Captions(int table, bool forFilenames)
{
    std::vector<wxString> out;
    for (const PromptEntry& row : PromptRows(table, forFilenames))
        out.emplace_back(row.caption);
    return out;
}
} // namespace

TEST(PromptTables, RenameMainShowsTenRowsAndOneEmpty)
{
    const std::vector<wxString> expected = {wxS("Table row"), wxS("Title"), wxS("Artist"),   wxS("Album"),
                                            wxS("Year"),      wxS("Genre"), wxS("Track"),    wxS("Comment"),
                                            wxS("Filename"),  wxS("Directory"), wxString()};
    // On the main page for renaming, ten named rows come first and the eleventh is empty.
    EXPECT_EQ(expected, Captions(PromptMain, false));
}

TEST(PromptTables, FileNameMainSkipsFileFieldsAndShowsSkip)
{
    const std::vector<wxString> expected = {wxS("Title"), wxS("Artist"),  wxS("Album"), wxS("Year"),
                                            wxS("Genre"), wxS("Track"),   wxS("Comment"), wxS("Skip"),
                                            wxString(),   wxString(),     wxString()};
    // For filenames the main page drops Table row, Filename and Directory, adds Skip and is padded
    // with empty rows to eleven; the file table does not exist there.
    EXPECT_EQ(expected, Captions(PromptMain, true));
    EXPECT_FALSE(PromptHasTable(PromptFile, true));
}

TEST(PromptTables, EveryPageHasElevenRows)
{
    // Checks every table in both modes, so a table added with fewer or more rows fails here.
    for (bool forFilenames : {false, true})
        for (int table = 0; table < PromptTableCount; ++table)
            EXPECT_EQ(11u, PromptRows(table, forFilenames).size()) << table << " " << forFilenames;
}

TEST(PromptTables, InsertedTexts)
{
    // Each slot holds the text it inserts next to its caption; the web page's second caption
    // starts with a space.
    EXPECT_EQ(wxString(wxS("%T")), kPromptTables[PromptMain].slots[1].inserted);
    EXPECT_EQ(wxString(wxS("%web_file%")), kPromptTables[PromptWeb].slots[0].inserted);
    EXPECT_EQ(wxString(wxS(" Artist")), kPromptTables[PromptWeb].slots[1].caption);
}

TEST(PromptTables, StoredWords)
{
    struct Case
    {
        const wchar_t* word;
        bool forFilenames;
        TagMode mode;
        int table;
    } cases[] = {
        {L"main", false, CommonTag, PromptMain},
        {L"web", false, Id3v2Tag, PromptWeb},
        {L"Web", false, CommonTag, -1},
        {L"file", false, CommonTag, PromptFile},
        {L"file", true, CommonTag, -1},
        {L"file", false, Id3v1Tag, PromptFile},
        {L"extra", false, Id3v1Tag, -1},
        {L"", false, CommonTag, -1},
    };
    // Words are matched exactly, so "Web" finds nothing. "file" finds nothing for filenames, but
    // in ID3v1 mode it still finds the file table.
    for (const Case& c : cases)
        EXPECT_EQ(c.table, PromptTableByWord(c.word, c.forFilenames, c.mode)) << wxString(c.word);
}

TEST(PromptTables, Id3v1OffersMainAndFileOnly)
{
    std::vector<int> offered;
    for (int table = 0; table < PromptTableCount; ++table)
        if (PromptOffersTable(table, false, Id3v1Tag))
            offered.push_back(table);
    // In ID3v1 mode only the main and file tables are offered, in index order; in common mode the
    // web table is offered even for filenames.
    EXPECT_EQ((std::vector<int>{PromptMain, PromptFile}), offered);
    EXPECT_TRUE(PromptOffersTable(PromptWeb, true, CommonTag));
}
