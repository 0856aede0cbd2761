/*
 * Tests how placeholders in patterns are looked up, expanded against a loaded MP3File, listed, and
 * turned back into regular expressions that match file names into field values. Lookups use the
 * one long table that is currently selected: the full table or its ID3v1 part. That selection, the
 * CurrentTagMode singleton and the CurrentEncoding singleton are global state. The fixture's
 * TearDown resets all three, so one test's SelectPlaceholderTable or encoding never reaches the
 * next. ConnectPlaceholderTable ties the selection to CurrentTagMode's changed signal until
 * DisconnectPlaceholderTable cuts it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/filename.h>

#include "Singleton.h"
#include "TestSupport.h"
#include "core/Placeholders.h"
#include "core/StringUtils.h"
#include "tag/CurrentEncoding.h"
#include "tag/CurrentTagMode.h"
#include "tag/MP3File.h"
#include "tag/Text8bit.h"

namespace
{
// Builds a wxString from UTF-8 bytes, so the Cyrillic and accented literals reach the code as the
// characters written.
wxString U(const char* utf8) { return wxString::FromUTF8(utf8); }
// Converts back to UTF-8 so results compare with plain char literals and print readably on
// failure.
std::string S(const wxString& s) { return std::string(s.utf8_str()); }

std::vector<int> Ints(const std::vector<MP3FieldCode>& codes)
{
    // Relies on MP3FieldCode converting to int, so expected codes can be written as plain int
    // lists.
    return std::vector<int>(codes.begin(), codes.end());
}

std::vector<std::string> Strings(const wxArrayString& a)
{
    std::vector<std::string> out;
    for (const wxString& s : a)
        out.push_back(S(s));
    return out;
}

// Copies a fixture to dir/folderName/name and loads it from there.
std::unique_ptr<MP3File> LoadCopy(const TempDir& dir, const char* fixture, const char* folderName, const char* name,
                                  TagMode mode, const std::function<void(std::string&)>& patch = {})
{
    // Each call gets its own subfolder of the test's TempDir; the file-name test passes a counter
    // as the folder name so its cases never share a folder.
    const wxString folder = dir.file(U(folderName));
    EXPECT_TRUE(wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL));
    const wxString path = folder + wxS("/") + U(name);
    std::string bytes = ReadAll(FixturePath(U(fixture)));
    // An empty read means the fixture is missing; the test goes on and fails at the load instead.
    EXPECT_FALSE(bytes.empty()) << fixture;
    // The patch runs before the write, so the loaded file sees the changed bytes.
    if (patch)
        patch(bytes);
    EXPECT_TRUE(WriteAll(path, bytes));
    auto file = std::make_unique<MP3File>(mode);
    // The folder is passed along with the path; the "%D/%F" case below expects "Music/Song", i.e.
    // %D yields this folder's name.
    EXPECT_TRUE(file->load(path, folder)) << name;
    return file;
}

// v1v2.mp3 as Music/Song.MP3 with Artist X, Title Y, BPM 120 and a Duration
// field of one hour, two minutes and five seconds.
std::unique_ptr<MP3File> SampleFile(const TempDir& dir)
{
    std::unique_ptr<MP3File> f = LoadCopy(dir, "v1v2.mp3", "Music", "Song.MP3", CommonTag);
    f->setField(MP3FieldCode::Artist, wxS("X"));
    f->setField(MP3FieldCode::Title, wxS("Y"));
    f->setField(MP3FieldCode::Bpm, wxS("120"));
    // The Duration file field is in milliseconds: 3725000 ms is 3725 s, which is 1 h 2 min 5 s,
    // hence "1:02:05" in the expansions.
    f->setFileField(MP3FieldCode::Duration, wxS("3725000"));
    return f;
}

// Puts the long table back to the full one after each test.
class Placeholders : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Disconnects first, so destroying and re-creating the tag mode cannot fire a change into
        // the table.
        DisconnectPlaceholderTable();
        CurrentTagMode::Destroy();
        SelectPlaceholderTable(CommonTag);
        // The encoding test sets windows-1251; destroying the singleton drops it for later tests.
        Singleton<CurrentEncoding>::Destroy();
    }

    TempDir m_dir;
};
} // namespace

TEST_F(Placeholders, TablesAreSortedAndComplete)
{
    // Strictly increasing order, so neither table holds a duplicate character or key.
    for (size_t i = 1; i < ShortPlaceholderTableSize; ++i)
        EXPECT_LT(ShortPlaceholderTable[i - 1].character, ShortPlaceholderTable[i].character);
    for (size_t i = 1; i < LongPlaceholderTableSize; ++i)
        EXPECT_LT(std::wcscmp(LongPlaceholderTable[i - 1].key, LongPlaceholderTable[i].key), 0) << i;
    for (size_t i = 1; i < LongPlaceholderTableV1Size; ++i)
        EXPECT_LT(std::wcscmp(LongPlaceholderTableV1[i - 1].key, LongPlaceholderTableV1[i].key), 0) << i;

    // The ID3v1 table is exactly the part of the full table for codes 0 to 14.
    size_t v1 = 0;
    // v1 walks the ID3v1 table in step with the full one. Each full entry with code 14 or below
    // must be its next entry with the same key and code. The final check proves the ID3v1 table
    // has nothing beyond them.
    for (const LongPlaceholder& r : LongPlaceholderTable)
    {
        EXPECT_TRUE(r.code != 15 && r.code != 16 && r.code != 18 && r.code != 20 && r.code != 21) << r.key;
        if (r.code <= 14)
        {
            ASSERT_LT(v1, LongPlaceholderTableV1Size);
            EXPECT_EQ(std::wcscmp(LongPlaceholderTableV1[v1].key, r.key), 0);
            EXPECT_EQ(LongPlaceholderTableV1[v1].code, r.code);
            ++v1;
        }
    }
    EXPECT_EQ(v1, LongPlaceholderTableV1Size);
}

TEST_F(Placeholders, Lookups)
{
    struct Case
    {
        const char* name;
        int full;
        int v1;
    };
    // full is the code under the Id3v2 table, v1 the code under the ID3v1 table. 47 is the result
    // for a name the selected table lacks, as the LongPlaceholderExists check ties it. Names are
    // matched exactly and case-sensitively: "Title", "titl" and "titles" all miss. bpm, oalb,
    // web_payment and of carry codes above 14, so only the full table knows them.
    const Case cases[] = {
        {"filename", 0, 0}, {"dir", 1, 1},        {"dr", 2, 2},          {"br", 3, 3},
        {"freq", 5, 5},     {"fs", 6, 6},         {"title", 7, 7},       {"writer", 14, 14},
        {"bpm", 19, 47},    {"oalb", 29, 47},     {"web_payment", 42, 47}, {"of", 17, 47},
        {"Title", 47, 47},  {"titl", 47, 47},     {"titles", 47, 47},    {"", 47, 47},
        {"lyrics", 47, 47}, {"a", 47, 47},        {"zzz", 47, 47},
    };
    for (const Case& c : cases)
    {
        // The selection is global, so it is set again before each lookup.
        SelectPlaceholderTable(Id3v2Tag);
        EXPECT_EQ(LookupLongPlaceholder(U(c.name)), c.full) << c.name;
        EXPECT_EQ(LongPlaceholderExists(U(c.name)), c.full != 47) << c.name;
        SelectPlaceholderTable(Id3v1Tag);
        EXPECT_EQ(LookupLongPlaceholder(U(c.name)), c.v1) << c.name;
    }
    // A name with an embedded NUL is not its prefix.
    SelectPlaceholderTable(CommonTag);
    // The wxString is 7 characters long with a NUL inside; the lookup compares the whole length,
    // not the C string before the NUL.
    EXPECT_EQ(LookupLongPlaceholder(wxString(L"title\0x", 7)), 47);

    // Short placeholders are upper-case letters only; 'B' has no entry and lower-case letters
    // miss.
    const std::pair<char, int> shorts[] = {{'A', 8}, {'C', 13}, {'D', 1}, {'F', 0}, {'G', 11}, {'L', 9},
                                           {'R', 12}, {'T', 7}, {'Y', 10}, {'B', 47}, {'a', 47}, {'t', 47}};
    for (const auto& s : shorts)
        EXPECT_EQ(LookupShortPlaceholder(wxUniChar(s.first)), s.second) << s.first;
}

TEST_F(Placeholders, ExpandPattern)
{
    const std::unique_ptr<MP3File> f = SampleFile(m_dir);
    const MP3File& file = *f;
    struct Case
    {
        const char* pattern;
        int row;
        const char* expected;
    };
    // Traced examples: "%Title%" gives "Yitle%" because "Title" is no long key, so %T expands and
    // the rest stays text. "%a%T" stays as written because "%a%" is read as an unknown long name
    // and kept, leaving a bare T. "%_ - %T" likewise reads "%_ - %" as one unknown long name.
    // "%%%T" gives "%" then Y. %# is empty for row -1 and the row number otherwise. %C is empty
    // because the sample sets no value for code 13.
    const Case cases[] = {
        {"%A - %T", -1, "X - Y"},
        {"%artist% - %title%", -1, "X - Y"},
        {"100%%", -1, "100%"},
        {"50%", -1, "50%"},
        {"%", -1, "%"},
        {"", -1, ""},
        {"%Q", -1, "%Q"},
        {"%foo%", -1, "%foo%"},
        {"%foo", -1, "%foo"},
        {"%F", -1, "Song"},
        {"%filename%", -1, "Song"},
        {"%D/%F", -1, "Music/Song"},
        {"%Title%", -1, "Yitle%"},
        {"%_ - %T", -1, "%_ - %T"},
        {"%a%T", -1, "%a%T"},
        {"%%T", -1, "%T"},
        {"%%%T", -1, "%Y"},
        {"%#", -1, ""},
        {"%#. %T", 5, "5. Y"},
        {"%#", 0, "0"},
        {"%duration%", -1, "1:02:05"},
        {"[%br%]", -1, "[ 64 kbps]"},
        {"%freq% %mode%", -1, "22.05 kHz Mono"},
        {"%R/%Y %L", -1, "5/2005 Both Album"},
        {"%bpm%", -1, "120"},
        {"%C", -1, ""},
        {"\xC3\x84%\xC3\x84", -1, "\xC3\x84%\xC3\x84"}, // an unknown upper-case letter
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(ExpandPattern(U(c.pattern), file, c.row)), c.expected) << c.pattern;

    // The ID3v1 table knows no %bpm%.
    SelectPlaceholderTable(Id3v1Tag);
    // Under the ID3v1 table "%bpm%" is unknown and kept verbatim, while %title% still expands.
    EXPECT_EQ(S(ExpandPattern(wxS("%bpm% %title%"), file, -1)), "%bpm% Y");
}

TEST_F(Placeholders, InsertedValuesAreNotExpandedAgain)
{
    const std::unique_ptr<MP3File> f = SampleFile(m_dir);
    const MP3File& file = *f;
    // The title holds placeholder syntax; the expected output shows inserted values are never
    // scanned again.
    f->setField(MP3FieldCode::Title, wxS("%A %artist% 100%%"));
    EXPECT_EQ(S(ExpandPattern(wxS("%T"), file, 1)), "%A %artist% 100%%");
    EXPECT_EQ(S(ExpandPattern(wxS("%title%|%A"), file, 1)), "%A %artist% 100%%|X");
}

TEST_F(Placeholders, EscapedTextExpandsToItself)
{
    const std::unique_ptr<MP3File> f = SampleFile(m_dir);
    const MP3File& file = *f;
    const char* texts[] = {"%A - %T", "50%", "%title%", "%%", "%#", "%", "plain", "%_x%"};
    for (const char* t : texts)
    {
        // Escaping must round-trip for any text, including lone '%' and sequences that look like
        // placeholders. No placeholder fields may be found in the escaped form.
        EXPECT_EQ(S(ExpandPattern(EscapePatternText(U(t)), file, 3)), t);
        EXPECT_TRUE(GetPatternFields(EscapePatternText(U(t))).empty()) << t;
    }
}

TEST_F(Placeholders, SinglePlaceholders)
{
    const std::unique_ptr<MP3File> f = SampleFile(m_dir);
    const MP3File& file = *f;
    // Receives the code of the looked-up letter: 0 for F, and 47 for the unknown Q, whose
    // expansion keeps "%Q".
    MP3FieldCode code;
    EXPECT_EQ(S(ExpandShortPlaceholder('F', file, code)), "Song");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(S(ExpandShortPlaceholder('Q', file, code)), "%Q");
    EXPECT_EQ(code, 47);
    EXPECT_EQ(S(ExpandLongPlaceholder(wxS("dr"), file)), "1:02:05");
    EXPECT_EQ(S(ExpandLongPlaceholder(wxS("nope"), file)), "%nope%");
}

TEST_F(Placeholders, ExpandForFieldConvertsThroughViewEncoding)
{
    // The view encoding applies to every conversion below until TearDown destroys it.
    Singleton<CurrentEncoding>::Instance().set(wxS("windows-1251"));
    ASSERT_EQ(Singleton<CurrentEncoding>::Instance().name(), wxS("windows-1251"));
    // An ID3v1 tag written in windows-1251: Title "Привет", Artist "Абва".
    const std::unique_ptr<MP3File> f =
        LoadCopy(m_dir, "id3v1.mp3", "Папка", "Мир.mp3", Id3v1Tag, [](std::string& bytes) {
            // An ID3v1 tag is the last 128 bytes, starting with "TAG". The title is 30 bytes at
            // offset 3 and the artist 30 bytes at offset 33. Each value is padded with NULs to the
            // full 30 so the tag keeps its length.
            ASSERT_GE(bytes.size(), 128u);
            const size_t tag = bytes.size() - 128;
            ASSERT_EQ(bytes.compare(tag, 3, "TAG"), 0);
            bytes.replace(tag + 3, 30, std::string("\xCF\xF0\xE8\xE2\xE5\xF2") + std::string(24, '\0'));
            bytes.replace(tag + 33, 30, std::string("\xC0\xE1\xE2\xE0") + std::string(26, '\0'));
        });
    const MP3File& file = *f;
    // getField returns the tag's raw bytes widened one to one (Latin1ToString), not decoded
    // through the view encoding.
    ASSERT_EQ(file.getField(MP3FieldCode::Title), Latin1ToString(std::string("\xCF\xF0\xE8\xE2\xE5\xF2")));

    struct Case
    {
        const char* pattern;
        MP3FieldCode target;
        // Filename targets (code 0) are compared as UTF-8. For the other targets the result is
        // narrowed back to one byte per character and compared as raw bytes.
        std::string expected; // UTF-8 for Unicode targets, raw bytes for ID3v1 fields
    };
    const Case cases[] = {
        // Tag values decoded for a file name.
        {"%T - %F", MP3FieldCode::Filename, "Привет - Мир"},
        {"%title% (%artist%)", MP3FieldCode::Filename, "Привет (Абва)"},
        {"%#. %A", MP3FieldCode::Filename, "2. Абва"},
        // Literals and unknown placeholders stay as typed.
        {"café %café% %Q", MP3FieldCode::Filename, "café %café% %Q"},
        // File fields encoded for an ID3v1 field; tag values stay bytes.
        {"%F", MP3FieldCode::Title, "\xCC\xE8\xF0"},
        {"%filename%", MP3FieldCode::Title, "\xCC\xE8\xF0"},
        {"%dir%/%T", MP3FieldCode::Artist, "\xCF\xE0\xEF\xEA\xE0/\xCF\xF0\xE8\xE2\xE5\xF2"},
        // A file field into a file field: unchanged.
        {"%F", MP3FieldCode::Filename, "Мир"},
    };
    for (const Case& c : cases)
    {
        // Row 2 is what %# expands to in the "2. " case.
        const wxString out = ExpandPatternForField(U(c.pattern), file, 2, c.target);
        // MP3FieldCode compares with 0, the Filename code.
        if (c.target == 0)
            EXPECT_EQ(S(out), c.expected) << c.pattern;
        else
        {
            std::string bytes;
            EXPECT_TRUE(StringToLatin1(out, bytes)) << c.pattern;
            EXPECT_EQ(bytes, c.expected) << c.pattern;
        }
    }

    // A character the view encoding lacks is replaced; the rest is kept.
    f->setFileField(MP3FieldCode::Filename, U("Мир 日本.mp3"));
    std::string bytes;
    // %F drops the ".mp3" extension. The two characters outside the view encoding become two '?'
    // while the Cyrillic part is kept.
    ASSERT_TRUE(StringToLatin1(ExpandPatternForField(wxS("%F"), file, 0, MP3FieldCode::Title), bytes));
    EXPECT_EQ(bytes, "\xCC\xE8\xF0 ??");
}

TEST_F(Placeholders, Listings)
{
    // GetPatternFields keeps order and repeats. The unique form keeps the first occurrence's
    // order, and the NoFilename form also drops code 0.
    EXPECT_EQ(Ints(GetPatternFields(wxS("%A %T %A %F"))), (std::vector<int>{8, 7, 8, 0}));
    EXPECT_EQ(Ints(GetUniquePatternFields(wxS("%A %T %A %F"))), (std::vector<int>{8, 7, 0}));
    EXPECT_EQ(Ints(GetUniquePatternFieldsNoFilename(wxS("%A %T %A %F"))), (std::vector<int>{8, 7}));
    EXPECT_EQ(Strings(GetUniquePlaceholders(wxS("%A %T %A %F"))), (std::vector<std::string>{"%A", "%T", "%F"}));

    const wxString mixed = wxS("%artist% %A %# %% %Q %foo% %filename% %_x% %artist% %bpm%");
    // %#, %%, %Q, %foo% and %_x% add no field codes; only known placeholders with a field count.
    EXPECT_EQ(Ints(GetPatternFields(mixed)), (std::vector<int>{8, 8, 0, 8, 19}));
    EXPECT_EQ(Ints(GetUniquePatternFieldsNoFilename(mixed)), (std::vector<int>{8, 19}));
    EXPECT_EQ(Strings(GetPatternPlaceholders(mixed)),
              (std::vector<std::string>{"%artist%", "%A", "%filename%", "%artist%", "%bpm%"}));
    EXPECT_EQ(Strings(GetUniquePlaceholders(mixed)), (std::vector<std::string>{"%artist%", "%A", "%filename%", "%bpm%"}));

    SelectPlaceholderTable(Id3v1Tag);
    EXPECT_EQ(Ints(GetPatternFields(mixed)), (std::vector<int>{8, 8, 0, 8}));
    // Under the ID3v1 table "%Title 50%% %%A" yields only %T. The rest is text: "itle 50", "%%" as
    // a percent sign, and "%%A" as a percent sign then A.
    EXPECT_EQ(Ints(GetPatternFields(wxS("%Title 50%% %%A"))), (std::vector<int>{7})); // %Title is %T and text
}

TEST_F(Placeholders, BuildPatternRegex)
{
    struct Case
    {
        const char* pattern;
        const char* regex;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"%R. %A - %T", "\\([[:digit:]]*\\)\\. \\(.*\\) - \\(.*\\)", {12, 8, 7}},
        {"%_ - %T", "\\(.*\\) - \\(.*\\)", {47, 7}},
        {"%year%-%bpm%-%oy%-%track%", "\\([[:digit:]]*\\)-\\([[:digit:]]*\\)-\\([[:digit:]]*\\)-\\([[:digit:]]*\\)",
         {10, 19, 30, 12}},
        {"%#%A%%%Q", "\\(.*\\)%%Q", {8}},
        {"%foo%x", "%foo%x", {}},
        {"%a.b%", "%a\\.b%", {}},
        {"%A (live) [%T]", "\\(.*\\) (live) \\[\\(.*\\)]", {8, 7}},
        {"*^$\\.+?{}|", "\\*\\^\\$\\\\\\.+?{}|", {}},
        {"%T%", "\\(.*\\)%", {7}},
        {"%T%x.", "\\(.*\\)%x\\.", {7}},
    };
    for (const Case& c : cases)
    {
        // Prefilled codes must be replaced by the pattern's own, never appended to.
        std::vector<MP3FieldCode> codes{1, MP3FieldCode::Duration}; // replaced, not appended to
        EXPECT_EQ(S(BuildPatternRegex(U(c.pattern), codes)), c.regex) << c.pattern;
        EXPECT_EQ(Ints(codes), c.codes) << c.pattern;
    }
}

TEST_F(Placeholders, MatchPattern)
{
    struct Case
    {
        const char* pattern;
        const char* name;
        bool matches;
        std::vector<std::string> values;
        std::vector<int> codes;
    };
    // Matches are greedy from the left, so in "a - b - c" the first group takes "a - b". The match
    // need not start at the name's beginning, as in "Track 03". Codes are reported even when the
    // match fails.
    const Case cases[] = {
        {"%A - %T", "Abba - Waterloo", true, {"Abba", "Waterloo"}, {8, 7}},
        {"%A - %T", "Waterloo", false, {}, {8, 7}},
        {"%_ - %T", "01 - Intro", true, {"01", "Intro"}, {47, 7}},
        {"%artist% - %title%", "Abba - Waterloo", true, {"Abba", "Waterloo"}, {8, 7}},
        // The leftmost group takes the most.
        {"%A - %T", "a - b - c", true, {"a - b", "c"}, {8, 7}},
        // Digit groups take digits only; the match need not start at the beginning.
        {"%R - %T", "Track 03 - Song", true, {"03", "Song"}, {12, 7}},
        {"%R. %T", "7. Seven", true, {"7", "Seven"}, {12, 7}},
        // Literal text with characters special to regular expressions.
        {"%A (live) [%T]", "Queen (live) [Innuendo]", true, {"Queen", "Innuendo"}, {8, 7}},
        {"%A (live) [%T]", "Queen live Innuendo", false, {}, {8, 7}},
        {"%A.%T", "AxB", false, {}, {8, 7}},
        {"%A.%T", "A.B", true, {"A", "B"}, {8, 7}},
        {"%A*%T", "AAAB", false, {}, {8, 7}},
        {"%A+%T?", "C+D?", true, {"C", "D"}, {8, 7}},
        {"%A [live", "X [live", true, {"X"}, {8}},
        {"%A ^$\\ %T", "X ^$\\ Y", true, {"X", "Y"}, {8, 7}},
        {"%A{2}%T", "X{2}Y", true, {"X", "Y"}, {8, 7}},
        // Unknown placeholders, "%%" and a trailing '%' are literal text.
        {"%A %Q %foo% 100%% %T%", "a %Q %foo% 100% b%", true, {"a", "b"}, {8, 7}},
        {"%A%#-%T", "x-y", true, {"x", "y"}, {8, 7}},
        // Letter case counts.
        {"%A - Live", "x - live", false, {}, {8}},
        // Repeated codes are kept.
        {"%A - %A", "p - q", true, {"p", "q"}, {8, 8}},
        // Values are taken as they are: placeholders inside a name stay text.
        {"%A - %T", "%T - %artist%", true, {"%T", "%artist%"}, {8, 7}},
        {"%A - %T", "Кино - Группа крови", true, {"Кино", "Группа крови"}, {8, 7}},
        {"", "anything", true, {}, {}},
    };
    for (const Case& c : cases)
    {
        wxArrayString values;
        // The stale entry checks that values are replaced on every call, and left empty when the
        // match fails.
        values.Add(wxS("stale"));
        std::vector<MP3FieldCode> codes;
        EXPECT_EQ(MatchPattern(U(c.pattern), U(c.name), values, codes), c.matches) << c.pattern << " / " << c.name;
        EXPECT_EQ(Strings(values), c.values) << c.pattern << " / " << c.name;
        EXPECT_EQ(Ints(codes), c.codes) << c.pattern;
    }
}

TEST_F(Placeholders, FileNamesMatchedIntoFields)
{
    struct Case
    {
        const char* fileName;
        const char* pattern;
        std::vector<std::string> values;
        const char* expanded; // "%A|%T|%Y" after writing the values
    };
    const Case cases[] = {
        {"Abba - Waterloo.mp3", "%A - %T", {"Abba", "Waterloo"}, "Abba|Waterloo|2005"},
        {"03. Queen (live) [1986].MP3", "%_. %A (live) [%Y]", {"03", "Queen", "1986"}, "Queen|Both Tags|1986"},
        // Parts of the name that look like placeholders are values, never expanded.
        {"%T - 100%.mp3", "%A - %T", {"%T", "100%"}, "%T|100%|2005"},
        {"%artist% - %%.mp3", "%A - %T", {"%artist%", "%%"}, "%artist%|%%|2005"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        const std::unique_ptr<MP3File> file =
            LoadCopy(m_dir, "v1v2.mp3", std::to_string(n++).c_str(), c.fileName, CommonTag);
        // The second case ends in ".MP3", so the strip ignores letter case, else the year group
        // would not end in "1986".
        const wxString name = StripMp3Extension(file->getField(MP3FieldCode::Filename));
        wxArrayString values;
        std::vector<MP3FieldCode> codes;
        ASSERT_TRUE(MatchPattern(U(c.pattern), name, values, codes)) << c.fileName;
        EXPECT_EQ(Strings(values), c.values) << c.fileName;
        // File codes and the %_ marker get no tag write; only real tag fields take the matched
        // values, the rest keep the fixture's own.
        for (size_t i = 0; i < codes.size(); ++i)
            if (!codes[i].isFileCode() && codes[i] != MP3FieldCode::Marker)
                file->setField(codes[i], values[i]);
        EXPECT_EQ(S(ExpandPattern(wxS("%A|%T|%Y"), *file, -1)), c.expanded) << c.fileName;
    }
}

TEST_F(Placeholders, FieldsTheId3v1TagLacksReadEmpty)
{
    // A file in ID3v1 mode (as a task's copy is) while the full table is in force.
    const std::unique_ptr<MP3File> file = LoadCopy(m_dir, "id3v1.mp3", "v1", "a.mp3", Id3v1Tag);
    // With the full table in force, fields the ID3v1 tag cannot hold (bpm, composer, web_file)
    // expand to empty rather than staying as text.
    EXPECT_EQ(S(ExpandPattern(wxS("[%bpm%][%composer%][%T][%R]"), *file, -1)), "[][][Test Title][7]");
    EXPECT_EQ(S(ExpandPatternForField(wxS("[%web_file%][%A]"), *file, -1, MP3FieldCode::Filename)), "[][Café Ñandú]");
}

TEST_F(Placeholders, CompiledPatternIsBuiltOncePerPatternAndTable)
{
    const std::shared_ptr<const PatternMatcher> a = CompiledPattern(wxS("%A - %bpm%"));
    // A repeated pattern under the same table returns the very same shared object from the cache.
    EXPECT_EQ(CompiledPattern(wxS("%A - %bpm%")), a);
    for (int i = 0; i < 3; ++i)
        CompiledPattern(wxString::Format(wxS("%%A %d"), i));
    EXPECT_EQ(CompiledPattern(wxS("%A - %bpm%")), a);
    EXPECT_EQ(Ints(a->codes()), (std::vector<int>{8, 19}));

    // In ID3v1 mode %bpm% is literal text: another compiled form.
    SelectPlaceholderTable(Id3v1Tag);
    // The cache key includes the selected table: under ID3v1 "%bpm%" is literal, giving a
    // different matcher with one group.
    const std::shared_ptr<const PatternMatcher> b = CompiledPattern(wxS("%A - %bpm%"));
    EXPECT_NE(b, a);
    EXPECT_EQ(Ints(b->codes()), (std::vector<int>{8}));
    wxArrayString values;
    std::vector<MP3FieldCode> codes;
    EXPECT_TRUE(MatchPattern(wxS("%A - %bpm%"), wxS("X - %bpm%"), values, codes));
    EXPECT_EQ(Strings(values), (std::vector<std::string>{"X"}));
    // "%bpm%" must now appear literally, so "X - 120" no longer matches.
    EXPECT_FALSE(MatchPattern(wxS("%A - %bpm%"), wxS("X - 120"), values, codes));

    // A held matcher keeps working whatever the cache does.
    for (int i = 0; i < 20; ++i)
        CompiledPattern(wxString::Format(wxS("p%d"), i));
    // The caller's shared_ptr keeps the matcher alive after other patterns have been compiled.
    EXPECT_TRUE(a->isValid());
    EXPECT_TRUE(a->match(wxS("X - 120"), values));
    EXPECT_EQ(Strings(values), (std::vector<std::string>{"X", "120"}));
}

TEST_F(Placeholders, TableFollowsTagModeWhileConnected)
{
    CurrentTagMode* tm = CurrentTagMode::Instance();
    tm->set(Id3v1Tag);
    // 53 is the full table's size, 19 the ID3v1 table's. Setting the mode alone changes nothing
    // while no slot is connected.
    EXPECT_EQ(CurrentLongPlaceholderTableSize(), 53u); // not yet connected
    ConnectPlaceholderTable();
    // Connecting applies the current mode at once, not only at its next change.
    EXPECT_EQ(CurrentLongPlaceholderTableSize(), 19u); // applies the current mode
    tm->set(Id3v2Tag);
    EXPECT_EQ(CurrentLongPlaceholderTableSize(), 53u);
    tm->set(Id3v1Tag);
    EXPECT_EQ(CurrentLongPlaceholderTableSize(), 19u);
    EXPECT_FALSE(LongPlaceholderExists(wxS("bpm")));
    ConnectPlaceholderTable(); // connecting again does not add a second slot
    // A second connect must leave exactly one slot, so one mode change never selects twice.
    EXPECT_EQ(tm->changed.num_slots(), 1u);
    DisconnectPlaceholderTable();
    tm->set(CommonTag);
    // After disconnecting, a mode change no longer moves the table, so it stays at the ID3v1 size.
    EXPECT_EQ(CurrentLongPlaceholderTableSize(), 19u);
    EXPECT_EQ(tm->changed.num_slots(), 0u);
}
