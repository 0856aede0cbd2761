/*
 * Tests the task records that carry a tag operation's parameters. It checks their reported memory
 * size and their defaults, and the helpers that build fill-tag items, apply a replace pair and
 * shorten a file name. RenameTask and FillTask build records with the same "%A - %T" filename
 * pattern, so their sizes can be compared with fixed values.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/StringUtils.h"
#include "core/Task.h"

namespace
{
TaskRename RenameTask()
{
    TaskRename t(CommonTag);
    t.add(MP3FieldCode::Filename, wxS("%A - %T"));
    // Required fields and the replace pair are set directly on the public members after add.
    t.m_requiredFields = {MP3FieldCode::Artist, MP3FieldCode::Title};
    t.m_replace = wxS(" _");
    return t;
}

TaskFillTag FillTask()
{
    TaskFillTag t(CommonTag);
    t.add(MP3FieldCode::Filename, wxS("%A - %T"));
    return t;
}
} // namespace

TEST(TaskRecords, MemorySizes)
{
    TaskEditor empty(CommonTag);
    TaskEditor one(Id3v2Tag);
    one.add(MP3FieldCode::Title, wxS("abc"));
    const TaskRename rename = RenameTask();
    const TaskFillTag fill = FillTask();

    EXPECT_EQ(32, empty.memSize());
    EXPECT_EQ(96, one.memSize());
    EXPECT_EQ(224, rename.memSize());
    EXPECT_EQ(173, fill.memSize());
    // Kept once computed: a record does not change after it was handed over.
    EXPECT_EQ(224, rename.memSize());
}

TEST(TaskRecords, DefaultsAndChanges)
{
    TaskFillTag fill(Id3v1Tag);
    EXPECT_TRUE(fill.m_onlyBlank);
    EXPECT_EQ(0, fill.m_case);
    EXPECT_EQ(Id3v1Tag, fill.m_tagMode);
    TaskRename rename(Id3v2Tag);
    EXPECT_EQ(0, rename.m_maxLength);
    EXPECT_TRUE(rename.m_requiredFields.empty());

    TaskEditor editor(CommonTag);
    editor.add(MP3FieldCode::Artist, wxS("%T"));
    editor.add(MP3FieldCode::Title, wxS("%A"));
    ASSERT_EQ(2, editor.count());
    // Entries keep the order of add, so index 1 holds the second call's Title and index 0 the
    // first call's text.
    EXPECT_EQ(MP3FieldCode::Title, int(editor.fieldCode(1)));
    EXPECT_EQ(wxS("%T"), editor.text(0));
}

TEST(TaskRecords, BuildFillTagItems)
{
    struct Case
    {
        std::vector<int> codes;
        std::vector<const char*> values;
        std::vector<std::pair<int, const char*>> expected;
    };
    // Codes and values are paired by position up to the shorter list, so extra codes or extra
    // values are ignored. An empty string still counts as a value, and only the first of a
    // repeated code makes an item.
    const Case cases[] = {
        // Repeated, file and skip codes.
        {{8, 7, 8, 0, 47, 2}, {"a", "b", "c", "d", "e", "f"}, {{8, "a"}, {7, "b"}}},
        // Three codes, two values: two positions looked at.
        {{8, 7, 9}, {"a", "b"}, {{8, "a"}, {7, "b"}}},
        // Two codes, three values.
        {{9, 10}, {"x", "y", "z"}, {{9, "x"}, {10, "y"}}},
        // No match: no values.
        {{8, 7}, {}, {}},
        // An empty value is a value.
        {{7, 8}, {"", "b"}, {{7, ""}, {8, "b"}}},
    };
    for (const Case& c : cases)
    {
        std::vector<MP3FieldCode> codes(c.codes.begin(), c.codes.end());
        wxArrayString values;
        for (const char* v : c.values)
            values.Add(wxString::FromUTF8(v));
        // The Album entry is already in out to show that results are appended after it rather than
        // replacing it.
        std::vector<TaskChange> out = {{MP3FieldCode::Album, wxS("kept")}};
        BuildFillTagItems(codes, values, out);
        ASSERT_EQ(c.expected.size() + 1, out.size());
        EXPECT_EQ(wxS("kept"), out[0].text) << "appended, not cleared";
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_EQ(c.expected[i].first, int(out[i + 1].code));
            EXPECT_EQ(wxString::FromUTF8(c.expected[i].second), out[i + 1].text);
        }
    }
}

TEST(TaskRecords, ReplacePair)
{
    struct Case
    {
        const char* pair;
        const char* expected;
    };
    // Only a pair of exactly two characters does anything: each occurrence of the first becomes
    // the second. Any other length returns the text unchanged.
    const Case cases[] = {
        {" _", "a_b_c"},
        {"_ ", "a b c"},
        {" ", "a b c"},   // one character: nothing
        {" _-", "a b c"}, // three characters: nothing
        {"", "a b c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wxString::FromUTF8(c.expected), ApplyReplacePair(wxS("a b c"), wxString::FromUTF8(c.pair)))
            << c.pair;
    EXPECT_EQ(wxS("a b c"), ApplyReplacePair(wxS("a_b_c"), wxS("_ ")));
}

TEST(TaskRecords, TruncateFileName)
{
    // With a limit of 10, four characters go to ".mp3" and the stem keeps six. A limit of 18
    // equals the full length and changes nothing.
    const wxString name = wxS("abcdefghijklmn.mp3"); // 14 characters and ".mp3"
    EXPECT_EQ(wxS("abcdef.mp3"), TruncateFileName(name, 10));
    EXPECT_EQ(wxS(".mp3"), TruncateFileName(name, 3));
    EXPECT_EQ(name, TruncateFileName(name, 18));
}
