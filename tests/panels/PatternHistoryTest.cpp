/*
 * Tests the pattern list helpers. AddToPatternHistory puts a new pattern first and keeps at most
 * six. WritePatternHistory and ReadPatternHistory keep the list in settings under a prefix as one
 * joined text and a comma-separated list of lengths that cuts it back into pieces. The settings
 * tests run on a fixture whose TempSettings gives each test its own settings store.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TempSettings.h"
#include "core/ConfigEx.h"
#include "panels/processor/PatternHistory.h"

namespace
{
// Turns wide literals into a vector of wxString, so an expected list can be written inline and
// compared whole.
std::vector<wxString> List(std::initializer_list<const wchar_t*> items)
{
    std::vector<wxString> out;
    for (const wchar_t* item : items)
        out.emplace_back(item);
    return out;
}
} // namespace

TEST(PatternHistory, ApplyPutsANewPatternFirstOnce)
{
    std::vector<wxString> entries = List({L"%A - %T", L"%T - %A", L"%A - %T - %Y"});
    // A pattern that is already first returns false, and the list keeps its order.
    EXPECT_FALSE(AddToPatternHistory(entries, wxS("%A - %T")));
    EXPECT_EQ(List({L"%A - %T", L"%T - %A", L"%A - %T - %Y"}), entries);

    // The empty pattern counts as a pattern of its own and goes first like any other.
    EXPECT_TRUE(AddToPatternHistory(entries, wxString()));
    EXPECT_EQ(List({L"", L"%A - %T", L"%T - %A", L"%A - %T - %Y"}), entries);
    // Compared exactly: another letter case is another pattern.
    EXPECT_TRUE(AddToPatternHistory(entries, wxS("%a - %t")));
    EXPECT_EQ(5u, entries.size());
}

TEST(PatternHistory, ASeventhPatternPushesTheLastOut)
{
    // Six entries are the most: the seventh goes first, and the last one, "6", drops out, so the
    // size stays six.
    std::vector<wxString> entries = List({L"1", L"2", L"3", L"4", L"5", L"6"});
    EXPECT_TRUE(AddToPatternHistory(entries, wxS("7")));
    EXPECT_EQ(List({L"7", L"1", L"2", L"3", L"4", L"5"}), entries);
}

class PatternHistorySettings : public ::testing::Test
{
protected:
    // Writes the two keys a read under the /FRC/ prefix looks for: the joined patterns and their
    // lengths.
    void store(const wxString& pats, const wxString& lens)
    {
        ConfigEx::Get().writeString(wxS("/FRC/pats/"), pats);
        ConfigEx::Get().writeString(wxS("/FRC/lens/"), lens);
    }

    TempSettings m_settings;
};

TEST_F(PatternHistorySettings, DamagedTextsLoadNothing)
{
    const struct
    {
        const wchar_t* pats;
        const wchar_t* lens;
    } cases[] = {
        {L"%A - %T%T - %Ax", L"7,7,x"},
        {L"%A - %T%T - %A%Y%Y%Y", L"7,7,40"},
        {L"%A", L""},
        {L"%A", L"-1"},
    };
    // Each case must load nothing: a length that is no number, lengths of 7+7+40 that run past a
    // text of 20 characters, an empty length list, and a negative length.
    for (const auto& c : cases)
    {
        store(c.pats, c.lens);
        EXPECT_FALSE(ReadPatternHistory(ConfigEx::Get(), wxS("/FRC/"))) << wxString(c.lens);
    }
    // With no lengths key at all, even a stored pattern text loads nothing.
    ConfigEx::Get().deleteEntry(wxS("/FRC/lens/"));
    EXPECT_FALSE(ReadPatternHistory(ConfigEx::Get(), wxS("/FRC/")));
}

TEST_F(PatternHistorySettings, ThreeStoredStringsAndLeftovers)
{
    // Cutting at 7, 2 and 2 characters gives three pieces; the "extra" left after them is ignored,
    // not an error.
    store(wxS("%A - %T%T%Yextra"), wxS("7,2,2"));
    const auto pieces = ReadPatternHistory(ConfigEx::Get(), wxS("/FRC/"));
    ASSERT_TRUE(pieces);
    EXPECT_EQ(List({L"%A - %T", L"%T", L"%Y"}), *pieces);
}

TEST_F(PatternHistorySettings, RoundTripThroughTheFile)
{
    const std::vector<wxString> entries = List({L"%A, %T; №1", L"Песня %T", L""});
    // The fourth argument is read back as the last piece. Commas, semicolons, Cyrillic and an
    // empty entry survive the round trip because each piece is cut by its length, not by a
    // separator.
    WritePatternHistory(ConfigEx::Get(), wxS("/TBFC/"), entries, wxS("%A;%L,"));
    m_settings.reopen();
    const auto pieces = ReadPatternHistory(ConfigEx::Get(), wxS("/TBFC/"));
    ASSERT_TRUE(pieces);
    EXPECT_EQ(List({L"%A, %T; №1", L"Песня %T", L"", L"%A;%L,"}), *pieces);
    // Writing under /TBFC/ leaves /FRC/ empty, so each prefix keeps its own list.
    EXPECT_FALSE(ReadPatternHistory(ConfigEx::Get(), wxS("/FRC/")));
}
