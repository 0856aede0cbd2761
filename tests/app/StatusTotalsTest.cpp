/*
 * Checks in a table of cases how FormatStatusTotals turns a file count, a size in kilobytes, a
 * duration in milliseconds and a loaded flag into the count text and the size-and-duration text,
 * and how MarkTitle and TitleKeepingMarker add, drop and carry the " *" title marker.
 */
#include <gtest/gtest.h>

#include "shell/StatusLine.h"

TEST(StatusTotals, FilesSizeAndDuration)
{
    struct Case
    {
        int files;
        int64_t kb;
        int64_t ms;
        bool loaded;
        const char* count;
        const char* totals;
    };
    // First case: 976 + 1953 = 2929 Kb, and 2929 / 1024 gives 2.86 Mb. 3662500 ms is 3662 whole
    // seconds, shown as 1:01:02. Cases 5 and 6 show 10 Kb staying in Kb while 11 Kb becomes 0.01
    // Mb. When not loaded, both texts are empty whatever the counts.
    const Case cases[] = {
        {3, 976 + 1953 + 0, 3662500, true, "3 Files", "2.86 Mb (1:01:02)"},
        {0, 0, 0, true, "0 Files", "0 Kb (00:00)"},
        {0, 0, 0, false, "", ""},
        {5, 4000, 9000, false, "", ""},
        {1, 10, 1000, true, "1 Files", "10 Kb (00:01)"},
        {1, 11, 1000, true, "1 Files", "0.01 Mb (00:01)"},
        {2, 2000 * 1024, 60000, true, "2 Files", "1.95 Gb (01:00)"},
        // Past the 32-bit range of milliseconds.
        {3, 3, int64_t(3) * 2000000000, true, "3 Files", "3 Kb (1666:40:00)"},
    };
    for (const Case& c : cases)
    {
        const StatusTotals t = FormatStatusTotals(c.files, c.kb, c.ms, c.loaded);
        // The totals text is streamed so that a failure names its case.
        EXPECT_EQ(wxString::FromUTF8(c.count), t.files) << c.totals;
        EXPECT_EQ(wxString::FromUTF8(c.totals), t.sizeAndDuration) << c.totals;
    }
}

// Marking twice gives one marker, and unmarking an unmarked title leaves it as it is.
// TitleKeepingMarker gives the new title the marker only when the old title has one.
TEST(TitleMarker, AddedOnceRemovedOnceKeptOnANewTitle)
{
    wxString title = wxS("T");
    title = MarkTitle(title, true);
    EXPECT_EQ(wxS("T *"), title);
    title = MarkTitle(title, true);
    EXPECT_EQ(wxS("T *"), title);
    EXPECT_EQ(wxS("U *"), TitleKeepingMarker(title, wxS("U")));
    title = MarkTitle(title, false);
    EXPECT_EQ(wxS("T"), title);
    EXPECT_EQ(wxS("T"), MarkTitle(title, false));
    EXPECT_EQ(wxS("U"), TitleKeepingMarker(title, wxS("U")));
}
