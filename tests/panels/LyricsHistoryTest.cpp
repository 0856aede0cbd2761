#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panels/lyrics/LyricsHistory.h"

namespace
{
// The states of a history as "a|b|[c]|d" (the current one in brackets), found by
// stepping a copy back to the first state and forward to the last.
std::string HistoryLayout(LyricsHistory h)
{
    size_t pos = 0;
    while (h.canUndo())
    {
        h.undo();
        ++pos;
    }
    const size_t current = pos;
    std::string out;
    for (size_t i = 0;; ++i)
    {
        if (i)
            out += '|';
        const std::string text = h.current().utf8_string();
        out += i == current ? "[" + text + "]" : text;
        if (!h.canRedo())
            break;
        h.redo();
    }
    return out;
}

// Steps: "r:x" sets x from the tag, "p:x" a change to x, "u" undo, "d" redo.
void ApplySteps(LyricsHistory& h, const std::vector<std::string>& steps)
{
    for (const std::string& s : steps)
    {
        if (s == "u")
            h.undo();
        else if (s == "d")
            h.redo();
        else if (s.rfind("r:", 0) == 0)
            h.reset(wxString::FromUTF8(s.substr(2)));
        else if (s.rfind("p:", 0) == 0)
            h.push(wxString::FromUTF8(s.substr(2)));
    }
}
} // namespace

TEST(LyricsHistory, StatesAsATable)
{
    const struct
    {
        const char* what;
        size_t maxStates;
        size_t maxChars;
        std::vector<std::string> steps;
        const char* layout;
        size_t chars;
    } cases[] = {
        {"a new history holds the empty text", 5, 100, {}, "[]", 0},
        {"a state per change", 5, 100, {"r:a", "p:ab", "p:abc"}, "a|ab|[abc]", 6},
        {"the same text again adds no state", 5, 100, {"r:a", "p:a", "p:ab", "p:ab"}, "a|[ab]", 3},
        {"undo steps back, redo forward", 5, 100, {"r:a", "p:ab", "p:abc", "u", "u", "d"}, "a|[ab]|abc", 6},
        {"undo stops at the first state", 5, 100, {"r:a", "p:ab", "u", "u", "u"}, "[a]|ab", 3},
        {"redo stops at the last state", 5, 100, {"r:a", "p:ab", "d", "d"}, "a|[ab]", 3},
        {"a change drops the redo states", 5, 100, {"r:a", "p:ab", "p:abc", "u", "u", "p:x"}, "a|[x]", 2},
        {"setting the text empties the history", 5, 100, {"r:a", "p:ab", "u", "r:tag"}, "[tag]", 3},
        {"past the count the oldest state goes", 3, 100, {"r:a", "p:b", "p:c", "p:d"}, "b|c|[d]", 3},
        {"past the characters the oldest states go", 10, 5, {"r:aa", "p:bb", "p:cc", "p:dd"}, "cc|[dd]", 4},
        {"the current state stays whatever its size", 10, 3, {"r:a", "p:abcdefgh"}, "[abcdefgh]", 8},
        {"a bound of one keeps no undo", 1, 100, {"r:a", "p:b", "u"}, "[b]", 1},
    };
    for (const auto& c : cases)
    {
        LyricsHistory h(c.maxStates, c.maxChars);
        ApplySteps(h, c.steps);
        EXPECT_EQ(c.layout, HistoryLayout(h)) << c.what;
        EXPECT_EQ(c.chars, h.chars()) << c.what;
    }
}

TEST(LyricsHistory, UndoAndRedoAnswerTheTextTheyReach)
{
    LyricsHistory h;
    h.reset(wxS("Line"));
    EXPECT_FALSE(h.canUndo());
    EXPECT_EQ(wxS("Line"), h.undo());
    h.push(wxS("Line 1"));
    EXPECT_TRUE(h.canUndo());
    EXPECT_FALSE(h.canRedo());
    EXPECT_EQ(wxS("Line"), h.undo());
    EXPECT_TRUE(h.canRedo());
    EXPECT_EQ(wxS("Line 1"), h.redo());
    EXPECT_EQ(wxS("Line 1"), h.redo());
}

// A text set from the tag and the text a store takes are shared, not copied: a text
// of millions of characters is stored without a copy.
TEST(LyricsHistory, TextsFromAndForTheTagAreShared)
{
    const auto tagText = std::make_shared<const wxString>(wxS("words of the tag"));
    LyricsHistory h;
    h.reset(tagText);
    EXPECT_EQ(tagText.get(), h.shared().get());
    h.push(wxS("typed"));
    const std::shared_ptr<const wxString> stored = h.shared();
    h.push(wxS("typed more"));
    EXPECT_EQ(wxS("typed"), *stored);   // a state is never changed in place
    EXPECT_EQ(wxS("words of the tag|typed|[typed more]"), wxString::FromUTF8(HistoryLayout(h)));
    h.reset(std::shared_ptr<const wxString>());
    EXPECT_EQ(wxString(), h.current());
}
