#include <gtest/gtest.h>

#include "LookupTestSupport.h"
#include "lookup/CDToc.h"

#include <discid/discid.h>
#include <optional>

namespace
{

std::vector<int64_t> Offsets(const CDToc& toc)
{
    std::vector<int64_t> out;
    for (const CDToc::Entry& e : toc.entries())
        out.push_back(e.offset);
    return out;
}

CDToc FromDurations(const std::vector<int32_t>& durations)
{
    CDToc toc;
    toc.fromDurations(durations);
    return toc;
}

// libdiscid's own freedb identifier of a table it accepts.
std::optional<wxString> DiscIdFreedb(const CDToc& toc)
{
    const int n = toc.trackCount();
    std::vector<int> table(100, 0);
    table[0] = static_cast<int>(toc.entries().back().offset);
    for (int i = 0; i < n; ++i)
        table[size_t(i) + 1] = static_cast<int>(toc.entries()[size_t(i)].offset);
    std::unique_ptr<DiscId, decltype(&discid_free)> disc(discid_new(), &discid_free);
    if (!discid_put(disc.get(), 1, n, table.data()))
        return std::nullopt;
    return wxString::FromAscii(discid_get_freedb_id(disc.get()));
}

} // namespace

// The MusicBrainz identifiers below were computed with the published algorithm (SHA-1
// of the hexadecimal table, base64 with ".", "_" and "-"), not with libdiscid.
TEST(CDToc, TablesAndTheirIdentifiers)
{
    struct Case
    {
        const char* name;
        CDToc toc;
        std::vector<int64_t> offsets;
        int64_t length;
        const wchar_t* freedbId;
        const wchar_t* queryArgs;
        const wchar_t* mbToc;
        const wchar_t* mbId;
    };
    const Case cases[] = {
        {"two tracks from a record", CDToc(MakeMcdi({150, 18000, 45150})), {150, 18000, 45150}, 600, L"08025802",
         L"2+150+18000+600", L"1+2+45150+150+18000", L"9I4b0kUykJHpXL1ebWYkTbtZY5w-"},
        {"every part of a frame counts", FromDurations({1, 1000, 1001}), {150, 151, 226, 302}, 3, L"07000203",
         L"3+150+151+226+3", L"1+3+302+150+151+226", L"4xVlfbHDocdp1lPj7h8heT13gxg-"},
        {"no durations", FromDurations({}), {150}, 0, L"00000000", L"0+0", L"1+0+150", L""},
        {"three files", FromDurations({200000, 180000, 240000}), {150, 15150, 28650, 46650}, 620, L"13026c03",
         L"3+150+15150+28650+620", L"1+3+46650+150+15150+28650", L"rqUjW.svkbacdwSrxng__Eqn2XU-"},
        // The lead-out's seconds (1) are below the first track's (2): t = 60 - 1.
        {"seconds below the first", CDToc(MakeMcdi({150, 4575})), {150, 4575}, 59, L"02003b01", L"1+150+59",
         L"1+1+4575+150", L"HlvWI7s4Iu3I0qP1GEQgRo6OBZ0-"},
        // Starts within the first second add nothing to the digit sum.
        {"starts at second 0", CDToc(MakeMcdi({0, 74, 9000})), {0, 74, 9000}, 120, L"00007802", L"2+0+74+120",
         L"1+2+9000+0+74", L"rizRrbRPBwoVAGwlwCDcF9eahV0-"},
        {"90 minutes", CDToc(MakeMcdi({150, 405000})), {150, 405000}, 5398, L"02151601", L"1+150+5398",
         L"1+1+405000+150", L"nUnEL_suMW.Ry.kDRT1ii4BBw.k-"},
        {"past 90 minutes", CDToc(MakeMcdi({150, 405001})), {150, 405001}, 5399, L"02151601", L"1+150+5399",
         L"1+1+405001+150", L""},
        // An audio book: d x 75 overflows 32 bits.
        {"nine hours", FromDurations({32400000}), {150, 2430150}, 32400, L"027e9001", L"1+150+32400",
         L"1+1+2430150+150", L""},
        {"the longest durations", FromDurations({2147483647, 2147483647}), {150, 161061424, 322122698}, 4294968,
         L"61893702", L"2+150+161061424+4294968", L"1+2+322122698+150+161061424", L""},
        // A damaged record: the identifier wraps in 32 bits instead of overflowing.
        {"a record past 32 bits", CDToc(MakeMcdi({150, 0xFFFFFFFFu})), {150, 4294967295}, 57266229, L"6bd03401",
         L"1+150+57266229", L"1+1+4294967295+150", L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.offsets, Offsets(c.toc));
        EXPECT_EQ(static_cast<int>(c.offsets.size()) - 1, c.toc.trackCount());
        EXPECT_EQ(c.length, c.toc.length());
        EXPECT_EQ(wxString(c.freedbId), c.toc.freedbDiscId());
        EXPECT_EQ(wxString(c.queryArgs), c.toc.freedbQueryArgs());
        EXPECT_EQ(wxString(c.mbToc), c.toc.musicBrainzToc());
        EXPECT_EQ(wxString(c.mbId), c.toc.musicBrainzDiscId());
        if (!wxString(c.mbId).empty())
        {
            const std::optional<wxString> theirs = DiscIdFreedb(c.toc);
            ASSERT_TRUE(theirs.has_value());
            EXPECT_EQ(*theirs, c.toc.freedbDiscId());
        }
    }
}

TEST(CDToc, EntriesSplitTheOffset)
{
    const CDToc toc(MakeMcdi({150, 18000, 45150}));
    const std::vector<CDToc::Entry> expected = {{0, 2, 0, 150}, {4, 0, 0, 18000}, {10, 2, 0, 45150}};
    EXPECT_EQ(expected, toc.entries());
    EXPECT_EQ((CDToc::Entry{540, 2, 0, 2430150}), FromDurations({32400000}).entries().back());
}

TEST(CDToc, MusicBrainzTakesAtMost99Tracks)
{
    EXPECT_FALSE(FromDurations(std::vector<int32_t>(99, 1000)).musicBrainzDiscId().empty());
    EXPECT_TRUE(FromDurations(std::vector<int32_t>(100, 1000)).musicBrainzDiscId().empty());
    // Offsets out of order.
    EXPECT_TRUE(CDToc(MakeMcdi({18000, 150, 45150})).musicBrainzDiscId().empty());
}

TEST(CDToc, AnEmptyRecordGivesAnEmptyTable)
{
    const CDToc toc(std::make_shared<Mcdi>());
    EXPECT_EQ(0, toc.trackCount());
    EXPECT_EQ(0, toc.length());
    EXPECT_EQ(wxS("00000000"), toc.freedbDiscId());
    EXPECT_EQ(wxS("0+0"), toc.freedbQueryArgs());
    EXPECT_EQ(wxS(""), toc.musicBrainzDiscId());
}
