/*
 * Checks that the rename page of the panels notebook keeps its settings: the pattern history, the
 * pattern text, the spaces and length options, the maximum length, the case mode and the collapsed
 * panes. Each test either works on the fixture's freshly built notebook or writes raw config
 * values, reopens the settings and builds the notebook again. It then reads the controls back
 * through rename(). When values are written by hand, the old notebook must go first and reopen()
 * must come after the writes, so that build() sees exactly what the test stored.
 */
#include "PanelsFixture.h"

#include <wx/radiobut.h>

#include "core/ConfigEx.h"

namespace
{
class RenameSettings : public PanelsFixture
{
protected:
    // Shorthand for the shared config object the rename page reads its settings from.
    ConfigEx& cfg() { return ConfigEx::Get(); }
    // Stores the values and builds the notebook again over them.
    void storeAndRebuild(const std::vector<std::pair<wxString, wxString>>& texts)
    {
        // Tearing down first makes the test's writes the last ones before reopen(). reopen() then
        // lets build() read them.
        destroy();
        for (const auto& [key, value] : texts)
            cfg().writeString(key, value);
        m_settings->reopen();
        build();
    }
    // Turns wide literals into wxStrings, so EXPECT_EQ compares vectors of the same element type
    // that history() returns.
    std::vector<wxString> list(std::initializer_list<const wchar_t*> items)
    {
        std::vector<wxString> out;
        for (const wchar_t* item : items)
            out.emplace_back(item);
        return out;
    }
    // Applying a pattern is what changes the history, so the tests go through this helper rather
    // than only setting the box.
    void applyPattern(const wxString& pattern)
    {
        // ChangeValue sets the text without sending a text event, so the page sees the new pattern
        // only when the rename is applied.
        rename().patternBox()->ChangeValue(pattern);
        m_tools->applyRename();
    }
    // The case mode as an index. The case test maps stored words onto 0 to 4.
    int caseOnPage()
    {
        return rename().caseMode();
    }
};
} // namespace

TEST_F(RenameSettings, DefaultsAtTheFirstStart)
{
    EXPECT_EQ(list({L"%A - %T", L"%T - %A", L"%A - %T - %Y"}), rename().history());
    EXPECT_EQ(wxS("%A - %T"), rename().patternBox()->GetValue());
    EXPECT_TRUE(rename().spacesCheck()->GetValue());
    EXPECT_FALSE(rename().lengthCheck()->GetValue());
    EXPECT_EQ(64, rename().lengthSpin()->GetValue());
    EXPECT_EQ(0, caseOnPage());
    // Without stored states both panes are open.
    EXPECT_FALSE(rename().resultPane()->IsCollapsed());
    EXPECT_FALSE(rename().promptPane()->IsCollapsed());
}

// Applying puts the pattern at the front of the history, even an empty one. Applying the front
// pattern again adds nothing. The list holds at most six entries, so a seventh drops the oldest.
TEST_F(RenameSettings, HistoryRulesAndTheirWayBack)
{
    // An empty pattern still enters the history, but it renames no file and records no undo step.
    applyPattern(wxString());
    EXPECT_EQ(list({L"", L"%A - %T", L"%T - %A", L"%A - %T - %Y"}), rename().history());
    EXPECT_EQ(wxS("01.mp3"), name(0)) << "an empty pattern renames nothing";
    EXPECT_EQ(0u, UndoHistory::Instance().count());

    applyPattern(wxS("%T"));
    applyPattern(wxS("%T"));
    // The second '%T' added nothing because it already stood first.
    EXPECT_EQ(list({L"%T", L"", L"%A - %T", L"%T - %A", L"%A - %T - %Y"}), rename().history());
    applyPattern(wxS("%A"));
    applyPattern(wxS("%L, %T; №"));
    // After '', '%T', '%A' and the last pattern the list is seven long, so its oldest entry, '%A -
    // %T - %Y', falls off.
    EXPECT_EQ(list({L"%L, %T; №", L"%A", L"%T", L"", L"%A - %T", L"%T - %A"}), rename().history())
        << "a seventh pattern goes first, the last goes";

    // Text that is only typed survives a rebuild in the box but does not join the history, because
    // only applying adds to it.
    rename().patternBox()->ChangeValue(wxString(L"Песня %T"));
    rebuild();
    EXPECT_EQ(list({L"%L, %T; №", L"%A", L"%T", L"", L"%A - %T", L"%T - %A"}), rename().history());
    EXPECT_EQ(wxString(L"Песня %T"), rename().patternBox()->GetValue());
}

// The stored patterns are one joined string, cut into pieces by the comma-separated lengths. In
// the first case 7, 7 and 2 characters give '%A - %T', '%T - %A' and '%Y'; the test expects the
// first two pieces in the history and the third in the box. A length that is not a number, or one
// running past the end of the string (40 with five characters left), gives the defaults seen at
// the first start.
TEST_F(RenameSettings, StoredHistories)
{
    const struct
    {
        const wchar_t* pats;
        const wchar_t* lens;
        std::vector<const wchar_t*> entries;
        const wchar_t* text;
    } cases[] = {
        {L"%A - %T%T - %A%Y", L"7,7,2", {L"%A - %T", L"%T - %A"}, L"%Y"},
        {L"%A - %T%T - %Ax", L"7,7,x", {L"%A - %T", L"%T - %A", L"%A - %T - %Y"}, L"%A - %T"},
        {L"%A - %T%T - %A%Y%Y%", L"7,7,40", {L"%A - %T", L"%T - %A", L"%A - %T - %Y"}, L"%A - %T"},
    };
    for (const auto& c : cases)
    {
        storeAndRebuild({{wxS("/FRC/pats/"), c.pats}, {wxS("/FRC/lens/"), c.lens}});
        std::vector<wxString> entries(c.entries.begin(), c.entries.end());
        EXPECT_EQ(entries, rename().history()) << wxString(c.lens);
        EXPECT_EQ(wxString(c.text), rename().patternBox()->GetValue()) << wxString(c.lens);
    }
}

// The cases bracket the accepted range. 5 and 512 are shown as stored, 100 lies within, and 4 and
// 513 lie outside and give the default 64.
TEST_F(RenameSettings, MaximumLengthWithinTheSpinRange)
{
    const struct
    {
        long stored;
        int shown;
    } cases[] = {{5, 5}, {512, 512}, {4, 64}, {513, 64}, {100, 100}};
    for (const auto& c : cases)
    {
        destroy();
        cfg().writeLong(wxS("/FRC/maxs/"), c.stored);
        m_settings->reopen();
        build();
        EXPECT_EQ(c.shown, rename().lengthSpin()->GetValue()) << c.stored;
    }
}

// Option states, the spin value and a collapsed result pane must all come back after a rebuild,
// while the prompt pane stays open.
TEST_F(RenameSettings, OptionsPanesAndCaseComeBack)
{
    rename().spacesCheck()->SetValue(false);
    rename().lengthCheck()->SetValue(true);
    rename().lengthSpin()->SetValue(512);
    rename().resultPane()->Collapse(true);
    rebuild();
    EXPECT_FALSE(rename().spacesCheck()->GetValue());
    EXPECT_TRUE(rename().lengthCheck()->GetValue());
    EXPECT_EQ(512, rename().lengthSpin()->GetValue()) << "the program's own 512 comes back";
    EXPECT_TRUE(rename().resultPane()->IsCollapsed());
    EXPECT_FALSE(rename().promptPane()->IsCollapsed());
    wxString word;
    ASSERT_TRUE(cfg().readString(wxS("/FRC/registerBox"), word));
    EXPECT_EQ(wxS("no"), word);

    // The case mode is stored as a word and matched case-sensitively. 'UPPER' and the unknown 'x'
    // both give mode 0, while 'upper' gives 1.
    const struct
    {
        const wchar_t* word;
        int mode;
    } cases[] = {{L"UPPER", 0}, {L"upper", 1}, {L"lower", 2}, {L"all", 3}, {L"first", 4}, {L"x", 0}};
    for (const auto& c : cases)
    {
        storeAndRebuild({{wxS("/FRC/registerBox"), c.word}});
        EXPECT_EQ(c.mode, caseOnPage()) << wxString(c.word);
    }
}
