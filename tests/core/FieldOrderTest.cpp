/*
 * Tests the field comparators and the sort built on them. A table of value pairs checks each of
 * four less functions in both orders. The per-code table must map each field code to its function,
 * and the in-place view form must give the same answers. A fixture of six copies of one MP3 checks
 * two things through FilesChanger: comparisons read stored values, and SortFnumsByField is stable
 * ascending and descending.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Singleton.h"
#include "TestSupport.h"
#include "core/CurrentFile.h"
#include "core/FieldOrder.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/ProgressUi.h"
#include "tag/CurrentEncoding.h"
#include "tag/CurrentTagMode.h"
#include "tag/MP3File.h"

namespace
{
// One comparator, a label for traces, two values, and the expected results of less(a, b) and
// less(b, a). Both false means the values count as equal.
struct LessCase
{
    LessFieldFunc less;
    const char* name;
    const wchar_t* a;
    const wchar_t* b;
    bool aBeforeB;
    bool bBeforeA;
};

// Equal keys give false both ways: "007" and "7" as numbers, "2" and "02" as tracks. Track "02/10"
// follows "2/9" because equal track numbers fall back to the totals, and 9 is below 10.
const LessCase kLessCases[] = {
    {LessText, "text", L"Zebra", L"apple", true, false},
    {LessText, "text", L"ab", L"abc", true, false},
    {LessText, "text", L"abc", L"abd", true, false},
    {LessText, "text", L"", L"", false, false},
    {LessText, "text", L"\u00e9", L"z", false, true}, // by code value
    {LessText, "text", L"10", L"9", true, false},

    {LessNumber, "number", L"0128", L"96", false, true},
    {LessNumber, "number", L"96", L"128", true, false},
    {LessNumber, "number", L"", L"0", false, false},
    {LessNumber, "number", L"007", L"7", false, false},
    {LessNumber, "number", L"3600000", L"600000", false, true},
    {LessNumber, "number", L"44100", L"48000", true, false},

    {LessLeadingNumber, "leading", L"1999-2000", L"2001", true, false},
    {LessLeadingNumber, "leading", L"c. 1999", L"1998", false, true},
    {LessLeadingNumber, "leading", L"", L"1999", true, false},
    {LessLeadingNumber, "leading", L"", L"0", false, false},
    {LessLeadingNumber, "leading", L"01999", L"1999", false, false},
    {LessLeadingNumber, "leading", L"1999a", L"1999b", true, false},
    {LessLeadingNumber, "leading", L"200", L"1999", true, false},
    {LessLeadingNumber, "leading", L"120 bpm", L"96", false, true},

    {LessTrack, "track", L"02/10", L"2/9", false, true},
    {LessTrack, "track", L"3/10", L"3/12", true, false},
    {LessTrack, "track", L"3", L"3/12", true, false},
    {LessTrack, "track", L"10", L"9", false, true},
    {LessTrack, "track", L"2", L"02", false, false},
    {LessTrack, "track", L"", L"1", true, false},
    {LessTrack, "track", L"3/x", L"3/10", false, true}, // totals by leading number: x is text
    {LessTrack, "track", L"A", L"1", false, true},
};
} // namespace

TEST(FieldOrder, LessFunctions)
{
    for (const LessCase& c : kLessCases)
    {
        // Names the comparator and both values, so a failing check shows its row.
        SCOPED_TRACE(testing::Message() << c.name << " '" << wxString(c.a) << "' '" << wxString(c.b) << "'");
        EXPECT_EQ(c.less(c.a, c.b), c.aBeforeB);
        EXPECT_EQ(c.less(c.b, c.a), c.bBeforeA);
    }
}

TEST(FieldOrder, TableByCode)
{
    for (MP3FieldCode code : MP3FieldCodes(MP3FieldCode::Filename, MP3FieldCode::PaymentUrl))
    {
        LessFieldFunc expected = LessText;
        // The expected comparator is chosen by the code's numeric value; every code not listed
        // here must use LessText.
        if (code == 2 || code == 3 || code == 5 || code == 6)
            expected = LessNumber;
        else if (code == 10 || (code >= 18 && code <= 21))
            expected = LessLeadingNumber;
        else if (code == 12)
            expected = LessTrack;
        EXPECT_EQ(LessFunc[code], expected) << "code " << code;
        // The in-place form of the code's order gives the same answers.
        const LessViewFunc view = GetLessViewFunc(code);
        // Only the rows of the expected comparator are replayed through the view form.
        for (const LessCase& c : kLessCases)
            if (c.less == expected)
            {
                EXPECT_EQ(view(c.a, c.b), c.aBeforeB) << "code " << code << " " << c.name;
                EXPECT_EQ(view(c.b, c.a), c.bBeforeA) << "code " << code << " " << c.name;
            }
    }
}

namespace
{
// Six untagged files; their fields are set by the tests.
class FieldOrderFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every file gets the same fixture bytes; they differ only in the fields the tests set.
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE(WriteAll(m_dir.file(wxString::Format(wxS("f%d.mp3"), i)), ReadAll(FixturePath(wxS("cbr128.mp3")))));
        m_fc = std::make_unique<FilesCollection>(m_progress);
        ASSERT_TRUE(m_fc->fill(m_dir.path(), false));
        ASSERT_EQ(m_fc->count(), 6);
        // File number i must be fi.mp3, so the tests can give values by position.
        for (int i = 0; i < 6; ++i)
            ASSERT_EQ(m_fc->file(i)->relativePath(), wxString::Format(wxS("f%d.mp3"), i));
        m_changer = std::make_unique<FilesChanger>(*m_fc);
    }

    void TearDown() override
    {
        // The changer was built over *m_fc, so it is released before the collection.
        m_changer.reset();
        m_fc.reset();
        CurrentFile::Destroy();
        CurrentTagMode::Destroy();
        Singleton<CurrentEncoding>::Destroy();
    }

    void setAll(MP3FieldCode code, const std::vector<const wchar_t*>& values)
    {
        // values[i] goes to file i; a shorter list leaves the later files unchanged.
        for (size_t i = 0; i < values.size(); ++i)
            m_changer->set(int(i), code, values[i]);
    }

    // Takes the numbers by value and returns the sorted copy, so one input list can be sorted both
    // ways.
    std::vector<int> sorted(std::vector<int> fnums, MP3FieldCode code, bool ascending)
    {
        SortFnumsByField(fnums, GetLessFieldFunc(*m_changer, code), ascending);
        return fnums;
    }

    TempDir m_dir;
    HeadlessProgress m_progress;
    std::unique_ptr<FilesCollection> m_fc;
    std::unique_ptr<FilesChanger> m_changer;
};
} // namespace

// The comparator reads the stored values, not the shown ones: one hour sorts
// after twenty minutes although "1:00:00" is before "20:00" as text.
TEST_F(FieldOrderFiles, ComparesRawValues)
{
    m_changer->set(0, MP3FieldCode::Duration, wxS("3600000"));
    m_changer->set(1, MP3FieldCode::Duration, wxS("1200000"));
    // As read back, file 0's value sorts before file 1's as text, so the comparator's opposite
    // answer shows it reads the stored numbers.
    ASSERT_TRUE(LessText(m_changer->get(0, MP3FieldCode::Duration), m_changer->get(1, MP3FieldCode::Duration)));
    const FieldLess less = GetLessFieldFunc(*m_changer, MP3FieldCode::Duration);
    EXPECT_EQ(less.code, MP3FieldCode::Duration);
    EXPECT_TRUE(less(1, 0));
    EXPECT_FALSE(less(0, 1));
    // Irreflexive: a file is never before itself.
    EXPECT_FALSE(less(0, 0));

    // Through the file's current tag: Original year (30) sorts as text, Year by number.
    m_changer->set(2, MP3FieldCode::Year, wxS("200"));
    m_changer->set(3, MP3FieldCode::Year, wxS("1999"));
    m_changer->set(2, MP3FieldCode::OriginalYear, wxS("200"));
    m_changer->set(3, MP3FieldCode::OriginalYear, wxS("1999"));
    // Year compares by leading number (200 before 1999); Original year compares as text ("1999"
    // before "200").
    EXPECT_TRUE(GetLessFieldFunc(*m_changer, MP3FieldCode::Year)(2, 3));
    EXPECT_TRUE(GetLessFieldFunc(*m_changer, MP3FieldCode::OriginalYear)(3, 2));
}

// A stable sort: equal values keep their previous relative order, ascending and
// descending alike; descending is the ascending sort of the reversed sequence,
// read backwards.
TEST_F(FieldOrderFiles, StableSortBothDirections)
{
    setAll(MP3FieldCode::Track, {L"2", L"10", L"02", L"1", L"", L"9"});

    // Ascending: "" (4), "1" (3), then "2" (0) and "02" (2) in input order, then "9" (5) and "10"
    // (1).
    EXPECT_EQ(sorted({0, 1, 2, 3, 4, 5}, MP3FieldCode::Track, true), (std::vector<int>{4, 3, 0, 2, 5, 1}));
    // Descending reverses the key order, but 0 still precedes 2 as in the input.
    EXPECT_EQ(sorted({0, 1, 2, 3, 4, 5}, MP3FieldCode::Track, false), (std::vector<int>{1, 5, 0, 2, 3, 4}));
    // 2 before 0 in the previous order: so in both results.
    EXPECT_EQ(sorted({5, 2, 4, 0, 3, 1}, MP3FieldCode::Track, true), (std::vector<int>{4, 3, 2, 0, 5, 1}));
    EXPECT_EQ(sorted({5, 2, 4, 0, 3, 1}, MP3FieldCode::Track, false), (std::vector<int>{1, 5, 2, 0, 3, 4}));

    // Many equal keys: descending equals the reverse of the ascending sort of the
    // reversed input, for every starting order tried.
    setAll(MP3FieldCode::Title, {L"b", L"a", L"b", L"a", L"b", L"a"});
    std::vector<int> order{0, 1, 2, 3, 4, 5};
    // next_permutation from the sorted start visits all 720 orders of the six files.
    do
    {
        std::vector<int> reversed(order.rbegin(), order.rend());
        std::vector<int> expected = sorted(reversed, MP3FieldCode::Title, true);
        std::reverse(expected.begin(), expected.end());
        ASSERT_EQ(sorted(order, MP3FieldCode::Title, false), expected);
        // Equal titles keep their order in the input.
        const std::vector<int> asc = sorted(order, MP3FieldCode::Title, true);
        std::vector<int> as, bs;
        // Odd file numbers hold "a" and even ones "b". Ascending must therefore be the a-files in
        // input order, then the b-files in input order.
        for (int f : order)
            (f % 2 ? as : bs).push_back(f);
        std::vector<int> joined = as;
        joined.insert(joined.end(), bs.begin(), bs.end());
        ASSERT_EQ(asc, joined);
    } while (std::next_permutation(order.begin(), order.end()));

    // With distinct keys the two directions are exact reverses.
    setAll(MP3FieldCode::Title, {L"d", L"a", L"f", L"c", L"b", L"e"});
    std::vector<int> asc = sorted({3, 1, 4, 0, 5, 2}, MP3FieldCode::Title, true);
    std::vector<int> desc = sorted({3, 1, 4, 0, 5, 2}, MP3FieldCode::Title, false);
    std::reverse(desc.begin(), desc.end());
    EXPECT_EQ(asc, desc);
    // a (1), b (4), c (3), d (0), e (5), f (2).
    EXPECT_EQ(asc, (std::vector<int>{1, 4, 3, 0, 5, 2}));
}
