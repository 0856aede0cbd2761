/*
 * Tests the rules that decide whether a keystroke starts a text or filename cell's editor, and the
 * rating renderer's mapping from stored text to a star count. Each case gives a character, a key
 * code and the Ctrl and Alt state, together with the expected verdict. A failing case is reported
 * under its own label. The two key rules differ on a key that has no character: the text rule
 * rejects F2, while the filename rule accepts it.
 */
#include <gtest/gtest.h>

#include <wx/defs.h>

#include "grid/CellKeyRules.h"
#include "grid/FTGridCellRenderers.h"

namespace
{
// One keystroke as the rules receive it: ch is the character produced (WXK_NONE or 0 when there is
// none), keyCode is the physical key, and accepted is the verdict expected.
struct KeyCase
{
    const char* what;
    int ch;
    int keyCode;
    bool ctrl;
    bool alt;
    bool accepted;
};
} // namespace

// Ctrl alone or Alt alone rejects the key, but both together are accepted because AltGr arrives
// that way. Non-Latin letters with key code 0 are accepted, while Escape, Tab, Delete, F2 and a C1
// control are rejected.
TEST(CellKeyRulesTest, TextRule)
{
    const KeyCase cases[] = {
        {"a", 'a', 'A', false, false, true},
        {"Ctrl+A", 'A', 'A', true, false, false},
        {"Alt+A", 'A', 'A', false, true, false},
        {"Ctrl+Alt+Q (AltGr on Windows)", '@', 'Q', true, true, true},
        {"@ (AltGr on GTK)", '@', '2', false, false, true},
        {"Backspace", WXK_BACK, WXK_BACK, false, false, true},
        {"Cyrillic zhe", 0x0436, 0, false, false, true},
        {"Greek alpha", 0x03B1, 0, false, false, true},
        {"space", ' ', WXK_SPACE, false, false, true},
        {"F2", WXK_NONE, WXK_F2, false, false, false},
        {"Escape", WXK_ESCAPE, WXK_ESCAPE, false, false, false},
        {"Tab", WXK_TAB, WXK_TAB, false, false, false},
        {"Delete", WXK_DELETE, WXK_DELETE, false, false, false},
        {"C1 control", 0x85, 0, false, false, false},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(c.accepted, TextKeyAccepted(c.ch, c.keyCode, c.ctrl, c.alt)) << c.what;
}

// Backspace and the characters a name cannot hold are accepted, but a control character is not.
// Unlike the text rule, a key with no character and a key code above 31 is accepted.
TEST(CellKeyRulesTest, FilenameRule)
{
    const KeyCase cases[] = {
        {"a", 'a', 'A', false, false, true},
        // Characters a name cannot hold start the editor; the written name has "_".
        {"?", '?', '/', false, false, true},
        {":", ':', ';', false, false, true},
        {"<", '<', ',', false, false, true},
        {"backslash", '\\', '\\', false, false, true},
        {"slash", '/', '/', false, false, true},
        {"quote", '"', '\'', false, false, true},
        {"control character", 1, 1, false, false, false},
        {"Backspace", WXK_BACK, WXK_BACK, false, false, true},
        {"Ctrl+A", 'A', 'A', true, false, false},
        {"Alt+A", 'A', 'A', false, true, false},
        {"Ctrl+Alt+Q", '@', 'Q', true, true, true},
        {"Cyrillic zhe", 0x0436, 0, false, false, true},
        {"F2 (key code above 31)", WXK_NONE, WXK_F2, false, false, true},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(c.accepted, FilenameKeyAccepted(c.ch, c.keyCode, c.ctrl, c.alt)) << c.what;
}

TEST(CellKeyRulesTest, StarsOfARatingCell)
{
    struct Case
    {
        const char* text;
        int stars;
    };
    // These cases pin the thresholds: 20 gives 0 stars and 21 gives 1, 71 gives 1 and 72 gives 2,
    // 128 gives 3, 224 gives 4, and 225 and 255 give 5. Text that is not a whole number, including
    // the empty string and "12x", gives 0.
    const Case cases[] = {{"20", 0}, {"21", 1}, {"71", 1}, {"72", 2}, {"128", 3}, {"224", 4},
                          {"225", 5}, {"255", 5}, {"abc", 0}, {"", 0}, {"12x", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.stars, FTGridCellRatingRenderer::StarsForText(wxString::FromAscii(c.text))) << c.text;
}
