/*
 * Checks the ID3 genre tables in Id3Genres and the conversions between genre numbers, names and
 * TCON field text. GenresSorted is the name list in UTF-16 code-unit order. Nums maps each sorted
 * position to the genre number, so Genres[Nums[i]] must equal GenresSorted[i]. The TCON tests
 * check that what TextToTcon writes, TconToText shows as the plain name again. They also check
 * that malformed or unknown references are shown unchanged.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "tag/Id3Genres.h"

namespace
{

// Splits code points above U+FFFF into surrogate pairs. For example, U+1F600 minus 0x10000 is
// 0xF600; shifted right by 10 that is 0x3D, giving D83D, and its low 10 bits are 0x200, giving
// DE00.
std::vector<unsigned> Utf16Units(const wxString& s)
{
    std::vector<unsigned> units;
    for (wxString::const_iterator it = s.begin(); it != s.end(); ++it)
    {
        const unsigned c = static_cast<unsigned>((*it).GetValue());
        if (c > 0xFFFF)
        {
            units.push_back(0xD800 + ((c - 0x10000) >> 10));
            units.push_back(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        else
            units.push_back(c);
    }
    return units;
}

} // namespace

TEST(Genres, TablesAgree)
{
    std::set<unsigned> nums;
    for (unsigned i = 0; i < Id3Genres::Count; ++i)
    {
        ASSERT_LT(Id3Genres::Nums[i], Id3Genres::Count);
        nums.insert(Id3Genres::Nums[i]);
        EXPECT_EQ(wxString(Id3Genres::Genres[Id3Genres::Nums[i]]), wxString(Id3Genres::GenresSorted[i])) << i;
        if (i > 0)
        {
            // Vectors compare lexicographically. Strictly less means the order holds and no name
            // appears twice.
            EXPECT_LT(Utf16Units(Id3Genres::GenresSorted[i - 1]), Utf16Units(Id3Genres::GenresSorted[i])) << i;
        }
    }
    // A set as large as Count means Nums holds each number exactly once: it is a permutation.
    EXPECT_EQ(static_cast<size_t>(Id3Genres::Count), nums.size());

    // Every name is found again by its number.
    for (unsigned n = 0; n < Id3Genres::Count; ++n)
        EXPECT_EQ(static_cast<int>(n), Id3Genres::Num(Id3Genres::Name(n))) << n;
}

TEST(Genres, NamesAndNumbers)
{
    EXPECT_EQ(wxS("Blues"), Id3Genres::Name(0));
    EXPECT_EQ(wxS("Rock"), Id3Genres::Name(17));
    EXPECT_EQ(wxS("DanceHall"), Id3Genres::Name(125));
    // Names exist for 0 through 125. 126, and -1 cast to unsigned, give the empty string.
    EXPECT_EQ(wxString(), Id3Genres::Name(126));
    EXPECT_EQ(wxString(), Id3Genres::Name(static_cast<unsigned>(-1)));

    EXPECT_EQ(wxS("Acapella"), Id3Genres::SortedName(0));
    EXPECT_EQ(wxS("Alternative"), Id3Genres::SortedName(6));
    EXPECT_EQ(wxS("Latin"), Id3Genres::SortedName(66));
    EXPECT_EQ(wxS("Lo_Fi"), Id3Genres::SortedName(67));
    EXPECT_EQ(wxS("Meditative"), Id3Genres::SortedName(68));
    EXPECT_EQ(wxS("Vocal"), Id3Genres::SortedName(125));
    EXPECT_EQ(wxString(), Id3Genres::SortedName(126));

    EXPECT_EQ(17, Id3Genres::Num(wxS("Rock")));
    EXPECT_EQ(71, Id3Genres::Num(wxS("Lo_Fi")));
    // The match is exact: a different case, a trailing space, another spelling or a non-ASCII
    // first letter all give -1.
    EXPECT_EQ(-1, Id3Genres::Num(wxS("rock")));
    EXPECT_EQ(-1, Id3Genres::Num(wxS("Hip-Hop")));
    EXPECT_EQ(-1, Id3Genres::Num(wxS("Rock ")));
    EXPECT_EQ(-1, Id3Genres::Num(wxString()));
    EXPECT_EQ(-1, Id3Genres::Num(wxString(L"\u00c9lectro")));

    // A known number gives its name, and any other number, negative included, gives its decimal
    // text.
    EXPECT_EQ(wxS("255"), Id3Genres::NumToText(255));
    EXPECT_EQ(wxS("126"), Id3Genres::NumToText(126));
    EXPECT_EQ(wxS("-1"), Id3Genres::NumToText(-1));
    EXPECT_EQ(wxS("Rock"), Id3Genres::NumToText(17));
}

TEST(Genres, TconConversions)
{
    // A known name gets its "(n)" prefix; unknown or empty text stays as it is.
    EXPECT_EQ(wxS("(29)JazzPlusFunk"), Id3Genres::TextToTcon(wxS("JazzPlusFunk")));
    EXPECT_EQ(wxS("(17)Rock"), Id3Genres::TextToTcon(wxS("Rock")));
    EXPECT_EQ(wxString(), Id3Genres::TextToTcon(wxString()));
    EXPECT_EQ(wxS("Rock-ish"), Id3Genres::TextToTcon(wxS("Rock-ish")));

    struct Case
    {
        const wxChar* value;
        const wxChar* shown;
    };
    // The name is shown only for a bare number, "(n)", "(n)" followed by the same name, or
    // "(n)(name)". Anything else stays as it is: "(17)Jazz" because the name differs, "(126)"
    // because it is out of range, "(2147483648)" because it is above the int range.
    const Case cases[] = {
        {wxS(""), wxS("")},
        {wxS("17"), wxS("Rock")},
        {wxS("0"), wxS("Blues")},
        {wxS("126"), wxS("126")},
        {wxS("(17)"), wxS("Rock")},
        {wxS("(17)Rock"), wxS("Rock")},
        {wxS("(17)Rock-ish"), wxS("(17)Rock-ish")},
        {wxS("(17)Jazz"), wxS("(17)Jazz")},
        {wxS("(17)(Rock)"), wxS("Rock")},
        {wxS("(17)(18)"), wxS("(17)(18)")},
        {wxS("(abc)"), wxS("(abc)")},
        {wxS("(17"), wxS("(17")},
        {wxS("()"), wxS("()")},
        {wxS("(126)"), wxS("(126)")},
        {wxS("(2147483648)"), wxS("(2147483648)")},
        {wxS("Custom style"), wxS("Custom style")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wxString(c.shown), Id3Genres::TconToText(c.value)) << wxString(c.value).utf8_str().data();

    // What the writer stores is shown as the name again.
    for (unsigned n = 0; n < Id3Genres::Count; ++n)
        EXPECT_EQ(Id3Genres::Name(n), Id3Genres::TconToText(Id3Genres::TextToTcon(Id3Genres::Name(n))));
}

TEST(Genres, SplitToNumAndRefinement)
{
    struct Case
    {
        const wxChar* field;
        int number;
        const wxChar* refinement;
    };
    // A leading "(digits)" gives the number, and the rest becomes the refinement. Parentheses
    // around the rest are dropped only when closed and not empty, so "()" and "(x" stay. Without a
    // valid leading number the result is -1 and the whole field.
    const Case cases[] = {
        {wxS("(17)"), 17, wxS("")},
        {wxS("(17)Rock"), 17, wxS("Rock")},
        {wxS("(17)(Rock)"), 17, wxS("Rock")},
        {wxS("(17)()"), 17, wxS("()")},
        {wxS("(17)(x"), 17, wxS("(x")},
        {wxS("(0)x)"), 0, wxS("x)")},
        {wxS("Rock"), -1, wxS("Rock")},
        {wxS("(x)"), -1, wxS("(x)")},
        {wxS("(17"), -1, wxS("(17")},
        {wxS("(99999999999)y"), -1, wxS("(99999999999)y")},
    };
    for (const Case& c : cases)
    {
        // The outputs start with stale values to prove that both are always overwritten.
        int number = 1234;
        wxString refinement = wxS("stale");
        Id3Genres::SplitToNumAndRefinement(c.field, number, refinement);
        EXPECT_EQ(c.number, number) << wxString(c.field).utf8_str().data();
        EXPECT_EQ(wxString(c.refinement), refinement) << wxString(c.field).utf8_str().data();
    }
}
