/*
 * Checks that loading three MP3 fixtures yields a CD table built from their durations, and that
 * this table's freedb query and read pass through a local TLS test server. The first test builds
 * the query path straight from the table and sends it with a bare HttpClient. The second test
 * computes the disc identifier and query arguments independently and scripts both the query and
 * the read replies. It then drives FreedbClient and checks each field that the query list and the
 * album read give back.
 */
#include <gtest/gtest.h>

#include "CoreTestEnv.h"
#include "LookupTestSupport.h"
#include "TestHttpServer.h"
#include "FreedbTestRecords.h"
#include "core/StringUtils.h"
#include "lookup/CDTocCreator.h"
#include "lookup/FreedbClient.h"

// Three loaded files give the table of their durations, and a CDDB query made of it
// reaches the TLS server with exactly that path.
class LookupEndToEnd : public CoreTestEnv
{
};

TEST_F(LookupEndToEnd, TheQueryOfThreeFilesReachesTheServer)
{
    fill({{wxS("1.mp3"), ReadAll(FixturePath(wxS("audio/cbr128.mp3")))},
          {wxS("2.mp3"), ReadAll(FixturePath(wxS("audio/mpeg2_mono.mp3")))},
          {wxS("3.mp3"), ReadAll(FixturePath(wxS("audio/vbr_noxing.mp3")))}});
    auto creator = std::make_shared<CDTocCreator>(*m_changer);
    const std::vector<int> fnums = {0, 1, 2};
    // fromMcdi must fail here, so the table comes only from fromDurations.
    ASSERT_FALSE(creator->fromMcdi(fnums));
    ASSERT_TRUE(creator->fromDurations(fnums));
    const CDToc& toc = *creator->toc();
    ASSERT_EQ(3, toc.trackCount());
    // The first track starts at frame 150, which is the standard two-second lead-in at 75 frames
    // per second.
    int64_t position = 150;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(position, toc.entries()[size_t(i)].offset);
        // Treats duration as milliseconds and rounds up to whole frames, so 2500 ms gives (187500
        // + 999) / 1000 = 188 frames.
        position += (int64_t(file(i)->duration()) * 75 + 999) / 1000;
    }
    // Entries hold the three tracks plus a lead-out, whose offset is the sum of all three lengths.
    EXPECT_EQ(position, toc.entries().back().offset);

    TestHttpServer server(TestHttpServer::Tls::Local);
    ASSERT_TRUE(server.ok());
    // The path uses the table's own identifier and arguments, so the request line below shows the
    // client sends it unchanged.
    const wxString path = wxS("/~cddb/cddb.cgi?cmd=cddb+query+") + toc.freedbDiscId() + wxS("+") +
                          toc.freedbQueryArgs() + wxS("&hello=user+localhost+LVX+v1.8&proto=6");
    const std::string target(path.utf8_str());
    // The server answers only this exact target, so any change to the path would fail the request.
    server.script(target, TestHttpServer::Reply("200 OK", "", "202 No match found\r\n"));

    HttpOptions options = LocalOptions();
    // The client checks the server's certificate against the server's own CA file.
    options.caFile = wxString::FromUTF8(server.caFile().c_str());
    HttpClient client(wxString::FromUTF8(server.baseUrl().c_str()), options);
    wxString reply;
    ASSERT_TRUE(client.getText(path, reply));
    EXPECT_EQ(wxS("202 No match found\r\n"), reply);
    const std::vector<TestHttpServer::Request> log = server.requests();
    ASSERT_EQ(1u, log.size());
    // The '+' separators and the query string reach the server as written, not re-encoded.
    EXPECT_EQ("GET " + target + " HTTP/1.1", log[0].line);
}

// The freedb lookup of three loaded files: the table of their durations goes to the
// server as the query, whose list gives two matches; the read of the second gives the
// album as the grids will show it.
TEST_F(LookupEndToEnd, AFreedbLookupOfThreeFiles)
{
    fill({{wxS("1.mp3"), ReadAll(FixturePath(wxS("audio/cbr128.mp3")))},
          {wxS("2.mp3"), ReadAll(FixturePath(wxS("audio/mpeg2_mono.mp3")))},
          {wxS("3.mp3"), ReadAll(FixturePath(wxS("audio/vbr_noxing.mp3")))}});
    auto creator = std::make_shared<CDTocCreator>(*m_changer);
    ASSERT_TRUE(creator->fromDurations({0, 1, 2}));
    const CDToc& toc = *creator->toc();
    ASSERT_EQ(3, toc.trackCount());
    std::vector<int64_t> offsets;
    for (const CDToc::Entry& e : toc.entries())
        offsets.push_back(e.offset);
    // This is the lead-out offset in whole seconds, truncated, as the record's disc length states
    // it.
    const int64_t discSeconds = offsets.back() / 75;

    // The disc identifier as the published algorithm gives it for these durations.
    int64_t digitSum = 0;
    // Sums the decimal digits of each track's start in seconds, lead-in included; an offset of 150
    // gives 2 seconds and adds 2.
    for (size_t i = 0; i < 3; ++i)
        for (int64_t s = offsets[i] / 75; s > 0; s /= 10)
            digitSum += s % 10;
    // Gives the playing time in whole seconds, from the first track's start to the lead-out.
    const int64_t seconds = offsets.back() / 75 - offsets.front() / 75;
    // Packs the digit sum mod 255 into the top byte, the seconds into the next 16 bits and the
    // track count 3 into the low byte.
    const wxString discId = wxString::Format(wxS("%08x"), unsigned((digitSum % 255) << 24 | seconds << 8 | 3));

    TestHttpServer server(TestHttpServer::Tls::Local);
    ASSERT_TRUE(server.ok());
    const std::string hello = "&hello=user+localhost+LVX+v1.8&proto=6";
    std::string queryArgs = "3";
    for (size_t i = 0; i < 3; ++i)
        queryArgs += "+" + std::to_string(offsets[i]);
    // The query ends with the track count, each offset and then toc.length().
    queryArgs += "+" + std::to_string(toc.length());
    const std::string queryPath =
        "/~cddb/cddb.cgi?cmd=cddb+query+" + std::string(discId.utf8_str()) + "+" + queryArgs + hello;
    // Only the second match carries the computed identifier and genre "rock", which the scripted
    // read below expects.
    server.script(queryPath, TestHttpServer::Reply(
                                 "200 OK", "Content-Type: text/plain; charset=UTF-8\r\n",
                                 "211 Found inexact matches, list follows (until terminating `.')\r\n"
                                 "misc 0a0b0c03 Some Artist / Some Album\r\n"
                                 "rock " + std::string(discId.utf8_str()) + " AC/DC / Back in Black\r\n"
                                 ".\r\n"));
    FreedbRecord record;
    record.status = "210 rock " + std::string(discId.utf8_str()) + " CD database entry follows (until terminating `.')";
    record.offsets.clear();
    for (size_t i = 0; i < 3; ++i)
        record.offsets.push_back("#\t" + std::to_string(offsets[i]));
    record.discLength = "# Disc length: " + std::to_string(discSeconds) + " seconds";
    record.discId = "DISCID=" + std::string(discId.utf8_str());
    record.dtitle = "DTITLE=AC/DC / Back in Black";
    record.dyear = "DYEAR=1980";
    record.dgenre = "DGENRE=Hard Rock";
    // TTITLE2 spans two lines that the reader must join, keeping the trailing space; "Guest /
    // Song" must split into a track artist and a title.
    record.tracks = {"TTITLE0=Hells Bells", "TTITLE1=Guest / Song", "TTITLE2=A title continued ",
                     "TTITLE2=over two lines"};
    record.extd = "EXTD=YEAR: 1980";
    record.ext = {"EXTT0=", "EXTT1=", "EXTT2="};
    record.tail = {"PLAYORDER=", "."};
    record.lineEnd = "\r\n";
    server.script("/~cddb/cddb.cgi?cmd=cddb+read+rock+" + std::string(discId.utf8_str()) + hello,
                  TestHttpServer::Reply("200 OK", "", record.text()));

    LookupSettings settings;
    settings.freedbServer = wxString::FromUTF8(server.baseUrl().c_str());
    settings.caFile = wxString::FromUTF8(server.caFile().c_str());
    HttpOptions options = settings.httpOptions();
    options.mayResolve = LocalOptions().mayResolve;
    FreedbClient client(settings, options);
    client.setServer(client.defaultServerName());
    client.setToc(creator);
    // The client's identifier must equal the one computed above from the same offsets.
    EXPECT_EQ(discId, client.discId());

    const std::unique_ptr<QueryResponse> matches = client.query();
    ASSERT_NE(nullptr, matches) << client.lastError();
    ASSERT_EQ(2, matches->size());
    EXPECT_EQ(wxS("Some Artist"), matches->artist(0));
    EXPECT_EQ(wxS("AC/DC"), matches->artist(1));
    EXPECT_EQ(wxS("Back in Black"), matches->album(1));
    EXPECT_EQ(wxS("rock"), matches->genre(1));
    // A query list line has no year, so the year stays empty until the read.
    EXPECT_EQ(wxS(""), matches->year(1));

    const std::unique_ptr<ReadResponse> album = client.read(matches->discId(1), matches->genre(1));
    ASSERT_NE(nullptr, album) << client.lastError();
    EXPECT_EQ(wxS("AC/DC"), album->artist());
    EXPECT_EQ(wxS("Back in Black"), album->album());
    EXPECT_EQ(wxS("1980"), album->year());
    EXPECT_EQ(wxS("Hard Rock"), album->genre());
    ASSERT_EQ(3, album->trackCount());
    const wxString titles[] = {wxS("Hells Bells"), wxS("Song"), wxS("A title continued over two lines")};
    const wxString artists[] = {wxS(""), wxS("Guest"), wxS("")};
    // The lead-out is cut to whole seconds, so the last track's duration is measured against the
    // record's disc length; for example, frame 1000 becomes 13 × 75 = 975.
    offsets.back() = discSeconds * 75;
    for (int i = 0; i < 3; ++i)
    {
        const size_t k = size_t(i);
        EXPECT_EQ(titles[k], album->trackTitle(i));
        EXPECT_EQ(artists[k], album->trackArtist(i));
        // Each duration is the gap to the next offset in whole seconds, formatted by
        // FormatSeconds.
        EXPECT_EQ(FormatSeconds((offsets[k + 1] - offsets[k]) / 75), album->trackDuration(i));
        EXPECT_EQ(i + 1, album->trackNumber(i));
        EXPECT_EQ(wxS(""), album->trackUniqueId(i));
        EXPECT_EQ(wxS(""), album->trackPuid(i));
    }
    // A freedb record supplies none of these fields or covers.
    EXPECT_EQ(wxS(""), album->asin());
    EXPECT_EQ(wxS(""), album->releaseId());
    EXPECT_EQ(wxS(""), album->commercialWebPage());
    EXPECT_EQ(wxS(""), album->audioFileWebPage());
    EXPECT_EQ(wxS(""), album->publisher());
    EXPECT_EQ(0, album->coverCount());
    EXPECT_FALSE(album->cover(0).isOk());

    const std::vector<TestHttpServer::Request> log = server.requests();
    ASSERT_EQ(2u, log.size());
    // Two requests are made, a query then a read; only the query's target is checked.
    EXPECT_EQ(queryPath, log[0].target());
}
