/*
 * Checks the docking shell's layout helpers on tables of cases: the shrinking of side docks, the
 * placement of floating panes, colour stepping, caption shortening and the icon chosen for a
 * caption.
 */
#include <gtest/gtest.h>

#include "shell/AuiDockArt.h"
#include "shell/AuiManager.h"

TEST(FitSideDocks, ShrinksOnlyDocksPastNinetyPercent)
{
    struct Case
    {
        int width, left, right;
        bool changed;
        int newLeft, newRight;
    };
    // Two docks that together take more than 90 % of the width are scaled by limit / sum and
    // truncated: at 1000 the limit is 900, so 300 and 700 become 270 and 630, and 0 and 1000
    // become 0 and 900.
    const Case cases[] = {
        {1000, 300, 700, true, 270, 630},
        {1009, 300, 700, true, 272, 635}, // limit 908: 300*908/1000, 700*908/1000
        {1000, 300, 600, false, 300, 600}, // exactly 90 %
        {1000, 100, 100, false, 100, 100},
        {1000, 0, 1000, true, 0, 900},
    };
    for (const Case& c : cases)
    {
        int left = c.left, right = c.right;
        // The streamed values name the failing row, which the loop line alone would not show.
        EXPECT_EQ(c.changed, FitSideDocks(c.width, left, right)) << c.width << " " << c.left << " " << c.right;
        EXPECT_EQ(c.newLeft, left) << c.width;
        EXPECT_EQ(c.newRight, right) << c.width;
    }
}

TEST(FloatingPlace, CentredOnTheClientAreaBelowTheBarsAndOnTheScreen)
{
    const wxRect screen(0, 0, 1280, 1024);
    const struct
    {
        wxRect client;
        wxSize size;
        wxPoint expected;
    } cases[] = {
        {{0, 67, 1280, 935}, {328, 305}, {476, 382}},     // maximised frame
        {{100, 100, 600, 400}, {300, 200}, {250, 200}},   // a smaller frame
        {{0, 67, 1280, 300}, {328, 305}, {476, 67}},      // taller than the client area: its top below the bars
        {{1100, 80, 600, 400}, {328, 305}, {952, 127}},   // frame half off the screen: on the screen
        {{0, 700, 1280, 600}, {328, 305}, {476, 709}},    // centred on the part on the screen
        {{0, 800, 1280, 600}, {328, 305}, {476, 800}},    // never above the client area, even off the bottom
        {{2000, 100, 600, 400}, {328, 305}, {476, 359}},  // frame off the screen: centred on the screen
    };
    // Each pane is centred on the client area, then kept on the screen and below the bars: a
    // 300x200 pane in the frame at 100,100 of size 600x400 lands at 100 + 150, 100 + 100, that is
    // 250,200.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, FloatingPlace(c.client, screen, c.size)) << c.client.x << "," << c.client.y;
}

TEST(StepColour, BlendsTowardsBlackOrWhite)
{
    const wxColour c(100, 150, 200);
    // 100 leaves the colour as it is, 0 gives black and 200 gives white.
    EXPECT_EQ(c, StepColour(c, 100));
    EXPECT_EQ(wxColour(0, 0, 0), StepColour(c, 0));
    EXPECT_EQ(wxColour(255, 255, 255), StepColour(c, 200));
    // 120: a = 0.8 towards 255: 255 + 0.8 * (x - 255), truncated.
    EXPECT_EQ(wxColour(131, 171, 211), StepColour(c, 120));
    // 70: a = 0.7 towards 0: 0.7 * x, truncated.
    EXPECT_EQ(wxColour(70, 105, 140), StepColour(c, 70));
    // Steps beyond either end give the same result as that end.
    EXPECT_EQ(wxColour(0, 0, 0), StepColour(c, -5));
    EXPECT_EQ(wxColour(255, 255, 255), StepColour(c, 250));
}

TEST(ShortenCaption, KeepsTheLongestFittingPrefix)
{
    // Ten pixels per character: "Folders" needs 70, "Fol..." 60 and "Fo..." 50. At 5, even "..."
    // (30) does not fit, yet it is still the answer.
    const auto width = [](const wxString& s) { return static_cast<int>(s.length()) * 10; };
    EXPECT_EQ(wxS("Folders"), ShortenCaption(wxS("Folders"), 70, width));
    EXPECT_EQ(wxS("Fol..."), ShortenCaption(wxS("Folders"), 69, width));
    EXPECT_EQ(wxS("Fol..."), ShortenCaption(wxS("Folders"), 60, width));
    EXPECT_EQ(wxS("Fo..."), ShortenCaption(wxS("Folders"), 59, width));
    EXPECT_EQ(wxS("F..."), ShortenCaption(wxS("Folders"), 45, width));
    EXPECT_EQ(wxS("..."), ShortenCaption(wxS("Folders"), 5, width));
}

TEST(CaptionIconName, ByWholeCaptionWithCase)
{
    // Only the exact caption matches: a lower-case first letter, a trailing space or "tag 2" finds
    // no icon, while "Tag 3" and "Tags" share one.
    const std::pair<const char*, const char*> cases[] = {
        {"Folders", "dirtree_16.png"},   {"Processor", "processor_16.png"}, {"Patterns prompt", "help_16.png"},
        {"Tag 3", "tag_16.png"},         {"Tags", "tag_16.png"},            {"processor", ""},
        {"Folders ", ""},                {"tag 2", ""},                     {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wxString::FromUTF8(c.second), CaptionIconName(wxString::FromUTF8(c.first))) << c.first;
}
