/*
 * Tests the freedb reply parsers on text alone, with no server. The query reply parser handles a
 * single match (200), lists (210 and 211) that end at a "." line, and no match (202). The read
 * reply parser handles xmcd records built by FreedbRecord with one part changed per case.
 * XmcdReader splits key=value lines and reads the header comments. Each case states whether an
 * error is reported and, when none is, the fields expected.
 */
#include <gtest/gtest.h>

#include "FreedbTestRecords.h"
#include "core/StringUtils.h"
#include "lookup/FreedbQueryResponse.h"
#include "lookup/FreedbReadResponse.h"
#include "lookup/XmcdReader.h"

#include <vector>

namespace
{

// One expected match, given as UTF-8 text.
struct Row
{
    const char* category;
    const char* discId;
    const char* artist;
    const char* title;
};

// Checks the count with ASSERT first, so indexing expected stays in range; a query match never
// carries a year.
void ExpectRows(const std::vector<Row>& expected, const FreedbQueryResponse& r)
{
    ASSERT_EQ(static_cast<int>(expected.size()), r.size());
    for (int i = 0; i < r.size(); ++i)
    {
        const Row& e = expected[static_cast<size_t>(i)];
        EXPECT_EQ(wxString::FromUTF8(e.category), r.genre(i));
        EXPECT_EQ(wxString::FromUTF8(e.discId), r.discId(i));
        EXPECT_EQ(wxString::FromUTF8(e.artist), r.artist(i));
        EXPECT_EQ(wxString::FromUTF8(e.title), r.album(i));
        EXPECT_EQ(wxS(""), r.year(i));
    }
}

// A 211 header line; the cases append the match lines and the "." line.
const char* const ListHead = "211 Found inexact matches, list follows (until terminating `.')\r\n";

} // namespace

TEST(FreedbQueryReply, Replies)
{
    struct Case
    {
        const char* name;
        std::string reply;
        bool error;
        std::vector<Row> rows;
    };
    const Row some = {"rock", "7a09a709", "Some Artist", "Some Album"};
    const Row acdc = {"blues", "7A09A70B", "AC/DC", "Back in Black"};
    // The last " / " splits artist from title, and a text without one is both. Identifiers of four
    // and eight characters are accepted, one and nine refused. A category with "-", a doubled
    // space or an empty title voids the whole reply. A list needs its "." line, and lines after it
    // are ignored.
    const Case cases[] = {
        {"exact", "200 rock 7a09a709 Some Artist / Some Album\r\n", false, {some}},
        {"exact, a slash in the artist", "200 blues 7A09A70B AC/DC / Back in Black\r\n", false, {acdc}},
        {"exact, LF alone", "200 rock 7a09a709 Some Artist / Some Album\n", false, {some}},
        // Without its line break the line may be cut short.
        {"exact, no line end", "200 rock 7a09a709 Some Artist / Some Album", true, {}},
        {"exact without \" / \": the artist's title", "200 rock 20002005 Single Title Only\r\n", false,
         {{"rock", "20002005", "Single Title Only", "Single Title Only"}}},
        {"exact, no identifier", "200 rock Some Artist / Some Album\r\n", true, {}},
        {"exact, no title", "200 rock 7a09a709 \r\n", true, {}},
        {"no match", "202 No match for disc ID 08025802.\r\n", false, {}},
        {"a list", std::string(ListHead) + "rock 7a09a709 Some Artist / Some Album\r\n"
                                           "blues 7A09A70B AC/DC / Back in Black\r\n.\r\n",
         false, {some, acdc}},
        {"210 is a list too", "210 Found exact matches, list follows (until terminating `.')\n"
                              "rock 7a09a709 Some Artist / Some Album\n.\n",
         false, {some}},
        {"LF alone and blank lines", "211 Found\n\nrock 7a09a709 Some Artist / Some Album\r\n\r\n\n"
                                     "blues 7A09A70B AC/DC / Back in Black\n\n.\n",
         false, {some, acdc}},
        {"without its \".\" line", std::string(ListHead) + "rock 7a09a709 Some Artist / Some Album\r\n", true,
         {}},
        {"lines after \".\" are not read", std::string(ListHead) + "rock 7a09a709 Some Artist / Some Album\r\n"
                                                                   ".\r\nnonsense\r\n",
         false, {some}},
        {"an empty list", std::string(ListHead) + ".\r\n", false, {}},
        {"the last \" / \" splits", std::string(ListHead) + "misc 0a0b0c0d A / B / C\r\n.\r\n", false,
         {{"misc", "0a0b0c0d", "A / B", "C"}}},
        {"a slash in the title", std::string(ListHead) + "misc 0a0b AB / CD/EF\r\n.\r\n", false,
         {{"misc", "0a0b", "AB", "CD/EF"}}},
        {"a line of a category only", std::string(ListHead) + "rock 7a09a709 Some Artist / Some Album\r\n"
                                                              "blues 7A09A70B AC/DC / Back in Black\r\nrock\r\n.\r\n",
         true, {}},
        {"a line without \" / \"", std::string(ListHead) + "rock 7a09a709 Some Album\r\n.\r\n", false,
         {{"rock", "7a09a709", "Some Album", "Some Album"}}},
        {"an identifier of nine digits", std::string(ListHead) + "rock 7a09a709a A / B\r\n.\r\n", true, {}},
        {"an identifier of one digit", std::string(ListHead) + "rock 7 A / B\r\n.\r\n", true, {}},
        {"a category with a sign", std::string(ListHead) + "ro-ck 7a09a709 A / B\r\n.\r\n", true, {}},
        {"an empty title", std::string(ListHead) + "rock 7a09a709 A / \r\n.\r\n", true, {}},
        {"two spaces", std::string(ListHead) + "rock  7a09a709 A / B\r\n.\r\n", true, {}},
        {"another status", "403 Database entry is corrupt.\r\n", true, {}},
        {"a server error", "500 Command syntax error.\r\n", true, {}},
        {"two characters", "21", true, {}},
        {"empty", "", true, {}},
        {"not a number", "2x1 Found\r\nrock 7a09a709 A / B\r\n", true, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const FreedbQueryResponse r(wxString::FromUTF8(c.reply.c_str()));
        EXPECT_EQ(c.error, r.error());
        // A reply with an error exposes no rows.
        ExpectRows(c.rows, r);
    }
}

TEST(FreedbQueryReply, UnicodeTextsKeepTheirCharacters)
{
    // The "b" after "\xa9" is written as "\x62" because a hex escape would otherwise swallow the
    // digit-like "b" into "\xa9".
    const FreedbQueryResponse r(wxString::FromUTF8("200 misc 0a0b0c0d Bj\xc3\xb6rk / D\xc3\xa9\x62ut\r\n"));
    ExpectRows({{"misc", "0a0b0c0d", "Bj\xc3\xb6rk", "D\xc3\xa9\x62ut"}}, r);
    // An index past the last match gives an empty genre.
    EXPECT_EQ(wxS(""), r.genre(1));
}

TEST(FreedbReadReply, ATwoTrackRecord)
{
    const FreedbReadResponse r(wxString::FromUTF8(FreedbRecord().text().c_str()));
    ASSERT_FALSE(r.hasError());
    // Durations: (15000 - 150) / 75 = 198 s gives 03:18, and (400 * 75 - 15000) / 75 = 200 s gives
    // 03:20.
    EXPECT_EQ(210, r.status());
    EXPECT_EQ(wxS("Some Artist"), r.artist());
    EXPECT_EQ(wxS("Some Album"), r.album());
    EXPECT_EQ(wxS("1999"), r.year());
    EXPECT_EQ(wxS("Rock"), r.genre());
    EXPECT_EQ(wxS("400"), r.discLength());
    ASSERT_EQ(2, r.trackCount());
    // (15000 - 150) / 75 and (400 * 75 - 15000) / 75 seconds.
    const wxString titles[] = {wxS("Song"), wxS("Other")};
    const wxString artists[] = {wxS(""), wxS("Guest")};
    const wxString durations[] = {wxS("03:18"), wxS("03:20")};
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(titles[i], r.trackTitle(i));
        EXPECT_EQ(artists[i], r.trackArtist(i));
        EXPECT_EQ(durations[i], r.trackDuration(i));
        EXPECT_EQ(i + 1, r.trackNumber(i));
    }
    // An index past the last track gives an empty title and track number 0.
    EXPECT_EQ(wxS(""), r.trackTitle(2));
    EXPECT_EQ(0, r.trackNumber(2));
    EXPECT_EQ(wxS(""), r.releaseId());
    EXPECT_EQ(0, r.coverCount());
}

// The year is what Apply writes into the Year field: its first digits, full-width ones
// as ASCII; a year 0, one no tag holds or a text without digits is no year.
TEST(FreedbReadReply, YearsAreTheDigitsTheYearFieldTakes)
{
    // Surrounding spaces are dropped. Leading zeros are kept ("0999"). A run of five digits or
    // only zeros gives no year. Text before or after the digits is skipped ("c. 1975", "1990s").
    const std::pair<const char*, const char*> cases[] = {
        {"1999", "1999"},   {" 1987 ", "1987"}, {"0", ""},          {"0000", ""},
        {"99999", ""},      {"", ""},           {"0999", "0999"},   {"1990s", "1990"},
        {"unknown", ""},    {"c. 1975", "1975"},
        {"\xef\xbc\x92\xef\xbc\x90\xef\xbc\x90\xef\xbc\x91", "2001"},   // full-width
        {"\xef\xbc\x90\xef\xbc\x90", ""},
    };
    for (const auto& [dyear, year] : cases)
    {
        FreedbRecord record;
        record.dyear = std::string("DYEAR=") + dyear;
        const FreedbReadResponse r(wxString::FromUTF8(record.text().c_str()));
        ASSERT_FALSE(r.hasError()) << dyear;
        EXPECT_EQ(wxString::FromUTF8(year), r.year()) << dyear;
    }
}

// A NUL in a text becomes a space, as a tab does: the text is one line, whole.
TEST(FreedbReadReply, ANulInATextIsASpace)
{
    using namespace std::string_literals;
    FreedbRecord record;
    // The s suffix keeps the embedded NULs in the string. "\\t" is an xmcd escape for a tab; it
    // becomes a space, and beside the NUL's space that leaves two spaces.
    record.dtitle = "DTITLE=Some\0Artist / Some\\t\0Album"s;
    // "\x31" writes "1" so it is not read as part of the octal escape "\01".
    record.tracks = {"TTITLE0=Nul\0title\0\x31"s, "TTITLE1=Guest\0One / Other"s};
    const std::string text = record.text();
    // Passing the size keeps the NULs, which a C string would end at.
    const FreedbReadResponse r(wxString::FromUTF8(text.data(), text.size()));
    ASSERT_FALSE(r.hasError());
    EXPECT_EQ(wxS("Some Artist"), r.artist());
    EXPECT_EQ(wxS("Some  Album"), r.album());
    EXPECT_EQ(wxS("Nul title 1"), r.trackTitle(0));
    EXPECT_EQ(wxS("Guest One"), r.trackArtist(1));

    // In a query line, a raw tab and a NUL each become one space.
    const std::string matches = "200 rock 7a09a709 Some\0Artist / Some\tAlbum\r\n"s;
    const FreedbQueryResponse q(wxString::FromUTF8(matches.data(), matches.size()));
    ASSERT_FALSE(q.error());
    EXPECT_EQ(wxS("Some Artist"), q.artist(0));
    EXPECT_EQ(wxS("Some Album"), q.album(0));
}

TEST(FreedbReadReply, Records)
{
    struct Case
    {
        const char* name;
        FreedbRecord record;
        bool error;
        std::vector<const char*> titles;     // when parsed
        std::vector<const char*> artists;
        std::vector<wxString> durations;
        const char* album = "Some Album";
        const char* artist = "Some Artist";
    };
    const std::vector<const char*> two = {"Song", "Other"};
    const std::vector<const char*> guest = {"", "Guest"};
    const std::vector<wxString> twoDurations = {wxS("03:18"), wxS("03:20")};
    // Returns a default record with the one change a case makes.
    auto with = [](auto change) {
        FreedbRecord r;
        change(r);
        return r;
    };
    // Lines with a repeated key are joined, even across an escape. "\\", "\t" and "\n" decode, and
    // unknown escapes stay as written. A disc length or offset too large counts as 0: offsets 150
    // and 0 give (0 - 150) / 75 = -2 s and (30000 - 0) / 75 = 400 s (06:40). With no disc length
    // the last duration is (0 - 15000) / 75 = -200 s.
    const Case cases[] = {
        {"CR LF", with([](FreedbRecord& r) { r.lineEnd = "\r\n"; }), false, two, guest, twoDurations},
        {"blank lines", with([](FreedbRecord& r) { r.lineEnd = "\n\n\r\n"; }), false, two, guest, twoDurations},
        {"without the \".\" line", with([](FreedbRecord& r) { r.tail = {"PLAYORDER="}; }), true, {}, {}, {}},
        {"a title over two lines",
         with([](FreedbRecord& r) { r.tracks = {"TTITLE0=Long ti", "TTITLE0=tle", "TTITLE1=Guest / Other"}; }),
         false, {"Long title", "Other"}, guest, twoDurations},
        {"more titles than offsets",
         with([](FreedbRecord& r) {
             // Three titles on two offsets: the third duration is empty.
             r.tracks = {"TTITLE0=A", "TTITLE1=B", "TTITLE2=C"};
             r.ext = {"EXTT0=", "EXTT1=", "EXTT2="};
         }),
         false, {"A", "B", "C"}, {"", "", ""}, {wxS("03:18"), wxS("03:20"), wxS("")}},
        {"a title without \" / \" in DTITLE", with([](FreedbRecord& r) { r.dtitle = "DTITLE=Only Title"; }), false,
         two, guest, twoDurations, "Only Title", "Only Title"},
        {"AC/DC in DTITLE", with([](FreedbRecord& r) { r.dtitle = "DTITLE=AC/DC / Back in Black"; }), false, two,
         guest, twoDurations, "Back in Black", "AC/DC"},
        {"three parts split after the second",
         with([](FreedbRecord& r) { r.tracks = {"TTITLE0=A / B / C", "TTITLE1=Other"}; }), false, {"C", "Other"},
         {"A / B", ""}, twoDurations},
        {"escapes",
         with([](FreedbRecord& r) { r.tracks = {"TTITLE0=a\\\\b\\tc\\nd", "TTITLE1=\\\\n \\x \\"}; }), false,
         {"a\\b c d", "\\n \\x \\"}, {"", ""}, twoDurations},
        {"a raw tab", with([](FreedbRecord& r) { r.tracks = {"TTITLE0=a\tb", "TTITLE1=Guest\t/ Other"}; }), false,
         {"a b", "Other"}, {"", "Guest"}, twoDurations},
        {"an escape across two lines",
         with([](FreedbRecord& r) { r.tracks = {"TTITLE0=a\\", "TTITLE0=nb", "TTITLE1=c"}; }),
         false, {"a b", "c"}, {"", ""}, twoDurations},
        {"no disc length: the last duration is negative",
         with([](FreedbRecord& r) { r.discLength = ""; }), false, two, guest, {wxS("03:18"), FormatSeconds(-200)}},
        {"a disc length too large counts as 0",
         with([](FreedbRecord& r) { r.discLength = "# Disc length: 99999999999 seconds"; }), false, two, guest,
         {wxS("03:18"), FormatSeconds(-200)}},
        {"the largest disc length, in 64 bits",
         with([](FreedbRecord& r) { r.discLength = "# Disc length: 2147483647 seconds"; }), false, two, guest,
         {wxS("03:18"), FormatSeconds((2147483647LL * 75 - 15000) / 75)}},
        {"an offset too large counts as 0",
         with([](FreedbRecord& r) { r.offsets = {"#\t150", "#\t4294967296"}; }), false, two, guest,
         {FormatSeconds(-2), wxS("06:40")}},
        {"offsets with blanks after them",
         with([](FreedbRecord& r) { r.offsets = {"#  150  ", "# 15000\t"}; }), false, two, guest, twoDurations},
        {"no offsets", with([](FreedbRecord& r) { r.offsets = {}; }), false, two, guest, {wxS(""), wxS("")}},
        {"another key after EXTT", with([](FreedbRecord& r) { r.tail = {"PLAYORDER=1,2", "X=y", "."}; }), false, two,
         guest, twoDurations},

        {"the key order broken",
         with([](FreedbRecord& r) { std::swap(r.dtitle, r.dyear); }), true, {}, {}, {}},
        {"a skipped track number", with([](FreedbRecord& r) { r.tracks = {"TTITLE0=A", "TTITLE2=C"}; }), true, {}, {},
         {}},
        {"a track number too large",
         with([](FreedbRecord& r) { r.tracks = {"TTITLE0=A", "TTITLE99999999999=C"}; }), true, {}, {}, {}},
        {"no track", with([](FreedbRecord& r) { r.tracks = {}; }), true, {}, {}, {}},
        {"no EXTD", with([](FreedbRecord& r) { r.extd = ""; }), true, {}, {}, {}},
        {"no EXTT", with([](FreedbRecord& r) { r.ext = {}; }), true, {}, {}, {}},
        {"a skipped EXTT", with([](FreedbRecord& r) { r.ext = {"EXTT1="}; }), true, {}, {}, {}},
        {"another status", with([](FreedbRecord& r) { r.status = "401 rock 7a09a709 No such CD entry in database."; }),
         true, {}, {}, {}},
        {"a line without \"=\" in the middle",
         with([](FreedbRecord& r) { r.dyear = "DYEAR"; }), true, {}, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // c_str() is enough here because no record in this table holds a NUL.
        const FreedbReadResponse r(wxString::FromUTF8(c.record.text().c_str()));
        EXPECT_EQ(c.error, r.hasError());
        if (c.error)
            continue;
        EXPECT_EQ(wxString::FromUTF8(c.artist), r.artist());
        EXPECT_EQ(wxString::FromUTF8(c.album), r.album());
        // ASSERT keeps the per-track indexes in range for the expected vectors.
        ASSERT_EQ(static_cast<int>(c.titles.size()), r.trackCount());
        for (int i = 0; i < r.trackCount(); ++i)
        {
            const size_t k = static_cast<size_t>(i);
            EXPECT_EQ(wxString::FromUTF8(c.titles[k]), r.trackTitle(i));
            EXPECT_EQ(wxString::FromUTF8(c.artists[k]), r.trackArtist(i));
            EXPECT_EQ(c.durations[k], r.trackDuration(i));
        }
    }
    // A status line alone, or text without a status, is an error.
    for (const char* text : {"", "21", "210", "hello"})
        EXPECT_TRUE(FreedbReadResponse(wxString::FromUTF8(text)).hasError()) << text;
}

TEST(XmcdReader, KeysIndexesAndTheEnd)
{
    // The digits after a key's leading letters become its index only when everything after those
    // letters is digits: "TTITLE12" gives TTITLE and 12, "A1B2" keeps its whole name with -1, and
    // a bare "12" gives an empty key with 12. An index too large gives -1 but still strips the
    // key.
    XmcdReader r(wxS("210 x\n# Disc length: 12\nTTITLE12=a\nA1B2=b\nTTITLE99999999999=c\n12=d\nEXTD\nX=y\n"));
    // Taken from the header line even without "seconds" after the number.
    EXPECT_EQ(wxS("12"), r.discLength());
    ASSERT_TRUE(r.next());
    EXPECT_EQ(wxS("TTITLE"), r.key());
    EXPECT_EQ(12, r.index());
    ASSERT_TRUE(r.next());
    EXPECT_EQ(wxS("A1B2"), r.key());
    EXPECT_EQ(-1, r.index());
    ASSERT_TRUE(r.next());
    EXPECT_EQ(wxS("TTITLE"), r.key());
    EXPECT_EQ(-1, r.index());
    ASSERT_TRUE(r.next());
    EXPECT_EQ(wxS(""), r.key());
    EXPECT_EQ(12, r.index());
    EXPECT_EQ(wxS("d"), r.value());
    // A line without "=" ends the reading.
    EXPECT_FALSE(r.next());
    // After the end the key is empty, and later calls stay at the end.
    EXPECT_EQ(wxS(""), r.key());
    EXPECT_FALSE(r.next());

    // A line with an empty key and no index ends the reading at once.
    XmcdReader blank(wxS("210 x\n=v\n"));
    EXPECT_FALSE(blank.next());
    XmcdReader statusOnly(wxS("210 x"));
    EXPECT_FALSE(statusOnly.next());
    EXPECT_TRUE(statusOnly.frameOffsets().empty());
}

TEST(XmcdReader, TheHeader)
{
    // Offsets are collected from the "#" lines after "Track frame offsets:" and stop at the disc
    // length line, so 20000 is not one of them. The last "# Disc length:" line wins, giving 601,
    // and "#Disc length:" without the space is not recognized.
    XmcdReader r(wxS("210 x\r\n# xmcd\r\n#\r\n# Track frame offsets:\r\n#\t150\r\n#       18000 \r\n"
                     "# Disc length: 600 seconds\r\n#\t20000\r\n#\r\n# Disc length: 601\r\n#Disc length: 7\r\n"
                     "# Revision: 3\r\nDISCID=1\r\n"));
    EXPECT_EQ((std::vector<wxString>{wxS("150"), wxS("18000")}), r.frameOffsets());
    EXPECT_EQ(wxS("601"), r.discLength());
    ASSERT_TRUE(r.next());
    EXPECT_EQ(wxS("DISCID"), r.key());
}
