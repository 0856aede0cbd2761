#include <gtest/gtest.h>

#include "LookupTestSupport.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "lookup/CDToc.h"
#include "lookup/LookupErrors.h"
#include "lookup/MusicBrainzClient.h"
#include "lookup/MusicBrainzResponses.h"
#include "core/Prompter.h"
#include "ScriptedPrompter.h"

#include <atomic>
#include <chrono>
#include <dirent.h>
#include <musicbrainz5/Metadata.h>
#include <system_error>

namespace
{

using Server = TestHttpServer;
using Clock = std::chrono::steady_clock;

constexpr std::time_t StoreTime = 1314090303;
const char* const ReleaseId = "0f3a6c53-8d2e-4b8a-9b61-3c1f0e7d2a41";
const char* const Asin = "B0001XAMPL";

std::string Fixture(const std::string& name, const std::vector<std::pair<std::string, std::string>>& fills)
{
    std::string text = ReadAll(FixturePath(wxS("musicbrainz/") + wxString::FromUTF8(name.c_str())));
    EXPECT_FALSE(text.empty()) << name;
    for (const auto& [key, value] : fills)
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
            text.replace(at, key.size(), value);
    return text;
}

std::string XmlAnswer(const std::string& body)
{
    return Server::Reply("200 OK", "Content-Type: application/xml; charset=utf-8\r\n", body);
}

std::string PngReply(const std::string& bytes)
{
    return Server::Reply("200 OK", "Content-Type: image/png\r\n", bytes);
}

wxString Address(const Server& server)
{
    return wxString::FromUTF8(server.baseUrl().c_str());
}

std::vector<std::string> Targets(const Server& server)
{
    std::vector<std::string> out;
    for (const Server::Request& r : server.requests())
        out.push_back(r.target());
    return out;
}

// A MusicBrainz server, a Discogs server and a store, all local; the table of two
// tracks at 150 and 18000 with the lead-out at 45150.
class MusicBrainzClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_mb.ok() && m_discogs.ok() && m_store.ok());
        m_settings.musicBrainzServer = Address(m_mb);
        m_settings.discogsServer = Address(m_discogs);
        m_settings.storeServer = Address(m_store);
        m_settings.storeAccessKey = wxS("AKIAIOSFODNN7EXAMPLE");
        m_settings.storeSecretKey = wxS("1234567890abcdefghijklmnopqrstuvwxyzABCD");
        m_settings.storeAssociateTag = wxS("mytag-20");
        m_discId = std::string(m_toc.musicBrainzDiscId().utf8_str());
        ASSERT_EQ(28u, m_discId.size());
    }

    std::unique_ptr<MusicBrainzClient> client(HttpOptions options = LocalOptions())
    {
        auto c = std::make_unique<MusicBrainzClient>(m_settings, std::move(options), [] { return StoreTime; });
        c->setTable(m_toc);
        return c;
    }

    std::string queryPath() const { return "/ws/2/discid/" + m_discId + "?toc=1+2+45150+150+18000&inc=artists&cdstubs=no"; }
    static std::string releasePath(const std::string& id = ReleaseId)
    {
        return "/ws/2/release/" + id + "?inc=artists+recordings+url-rels+discids+artist-credits+labels";
    }

    // The release of two media with its Discogs and store links.
    void scriptRelease(const std::string& discogsPage = "https://www.discogs.com/release/123456")
    {
        m_mb.script(releasePath(), XmlAnswer(Fixture("release-two-media.xml",
                                                    {{"{discid}", m_discId},
                                                     {"{discogs}", discogsPage},
                                                     {"{amazon}", std::string("https://www.amazon.co.uk/gp/product/") + Asin}})));
    }
    // Discogs answers release 123456 with these images, each served as `png`.
    void scriptDiscogs(const std::vector<std::string>& paths, const std::string& png, const std::string& stat = "ok")
    {
        std::string images;
        for (size_t i = 0; i < paths.size(); ++i)
        {
            images += "<image type=\"" + std::string(i == 0 ? "primary" : "secondary") +
                      "\" height=\"300\" width=\"300\" uri=\"https://api.discogs.com" + paths[i] + "\" uri150=\"\"/>";
            m_discogs.script(paths[i], PngReply(png));
        }
        m_discogs.script("/release/123456",
                         XmlAnswer("<resp stat=\"" + stat + "\"><release id=\"123456\"><images>" + images +
                                  "</images></release></resp>"));
    }
    // The store answers the release's ASIN with one image.
    void scriptStore(const std::string& png)
    {
        AmazonCoverLookup signer(m_settings, LocalOptions(), [] { return StoreTime; });
        m_store.script(std::string(signer.signedPath(wxString::FromUTF8(Asin)).utf8_str()),
                       XmlAnswer("<ItemLookupResponse><Items><Item><LargeImage><URL>" + m_store.baseUrl() +
                                "/store.png</URL><Height>500</Height><Width>500</Width></LargeImage></Item></Items>"
                                "</ItemLookupResponse>"));
        m_store.script("/store.png", PngReply(png));
    }

    Server m_mb;
    Server m_discogs;
    Server m_store;
    LookupSettings m_settings;
    CDToc m_toc{MakeMcdi({150, 18000, 45150})};
    std::string m_discId;
    ScriptedPrompter m_prompter;
    PrompterScope m_prompts{m_prompter};
};

} // namespace

TEST_F(MusicBrainzClientTest, ADiscInTwoReleases)
{
    m_mb.script(queryPath(), XmlAnswer(Fixture("discid-two-releases.xml", {{"{discid}", m_discId}})));
    auto c = client();
    EXPECT_EQ(wxString::FromUTF8(m_discId.c_str()), c->discId());
    const std::unique_ptr<QueryResponse> q = c->query();
    ASSERT_TRUE(q);
    ASSERT_EQ(2, q->size());
    EXPECT_EQ(wxString::FromUTF8(ReleaseId), q->discId(0));
    EXPECT_EQ(wxS("7c2d9e10-55b4-4f0e-a3c8-d1e2f3a4b5c6"), q->discId(1));
    EXPECT_EQ(wxS("Orbit Garden"), q->artist(0));
    EXPECT_EQ(wxS("Orbit Garden, Harbour Band"), q->artist(1));
    EXPECT_EQ(wxS("Signals (Japan)"), q->album(1));
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(wxS(""), q->genre(i));
        EXPECT_EQ(wxS("2004"), q->year(i));
    }

    // The request as the server reads it: the table's "+" unescaped.
    ASSERT_EQ(1u, m_mb.requests().size());
    const Server::Request request = m_mb.requests()[0];
    EXPECT_EQ(queryPath(), request.target());
    EXPECT_EQ("LVX/1.8", request.header("User-Agent"));
    EXPECT_EQ(wxS("127.0.0.1:") + wxString::Format(wxS("%d"), m_mb.port()), c->serverName());
}

TEST_F(MusicBrainzClientTest, RepliesThatFindNothingOrFail)
{
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    for (int i = 1; i <= 9; ++i)
        laughs += "<!ENTITY lol" + std::to_string(i) + " \"" + [&] {
            std::string s;
            for (int k = 0; k < 10; ++k)
                s += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
            return s;
        }() + "\">";
    laughs += "]><metadata xmlns=\"http://musicbrainz.org/ns/mmd-2.0#\"><release-list count=\"1\"><release "
              "id=\"x\"><title>&lol9;</title></release></release-list></metadata>";
    // libxml2 compares each attribute with the ones before it.
    std::string attributes = "<metadata";
    for (int i = 0; i < 100000; ++i)
        attributes += " a" + std::to_string(i) + "=\"\"";
    attributes += "/>";
    struct Case
    {
        const char* name;
        std::string reply;
        bool empty;              // an empty response rather than null
        const wxChar* error;     // the error text afterwards (Parse before)
    };
    const Case cases[] = {
        {"not found", Server::Reply("404 Not Found", "", "<error><text>Not Found</text></error>"), true, LookupError::Parse},
        {"a bad request", Server::Reply("400 Bad Request", "", "<error/>"), false, LookupError::NoData},
        {"an empty release list", XmlAnswer("<metadata><release-list count=\"0\"/></metadata>"), true,
         LookupError::Parse},
        {"not XML", XmlAnswer("<metadata><release"), false, LookupError::Parse},
        // Refused before it reaches the parser, naming the coding.
        {"compressed, not asked for",
         Server::Reply("200 OK", "Content-Encoding: gzip\r\n", Gzip("<metadata><release-list count=\"0\"/></metadata>")),
         false, LookupError::NoData},
        {"another root", XmlAnswer("<html><body>Service unavailable</body></html>"), false, LookupError::Parse},
        {"a billion laughs", XmlAnswer(laughs), false, LookupError::Parse},
        {"an element of 100,000 attributes", XmlAnswer(attributes), false, LookupError::Parse},
        {"a redirection", Server::Reply("301 Moved Permanently", "Location: https://elsewhere.example/ws/2/\r\n",
                                        "<metadata/>"),
         false, LookupError::NoData},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Server server;
        ASSERT_TRUE(server.ok());
        m_settings.musicBrainzServer = Address(server);
        auto mb = client();
        // A failure first, so that the error text before is known.
        server.script(releasePath(), XmlAnswer("<metadata><release"));
        EXPECT_FALSE(mb->read(wxString::FromUTF8(ReleaseId), wxString()));
        EXPECT_EQ(wxString(LookupError::Parse), mb->lastError());
        server.script(queryPath(), c.reply);
        const auto start = Clock::now();
        const std::unique_ptr<QueryResponse> q = mb->query();
        EXPECT_LT(Clock::now() - start, ScaledBound(kWaitBound));
        EXPECT_EQ(c.empty, q != nullptr);
        EXPECT_EQ(0, q ? q->size() : 0);
        EXPECT_EQ(wxString(c.error), mb->lastError());
    }
}

// Each element is a node of libxml2's tree and many an object of the library's: a reply
// of more than any real one holds is refused before either is built.
TEST_F(MusicBrainzClientTest, WideRepliesAreRefusedBeforeTheLibraryParsesThem)
{
    const auto repeat = [](const std::string& piece, int count) {
        std::string s;
        for (int i = 0; i < count; ++i)
            s += piece;
        return s;
    };
    const auto releases = [&](int count) {
        return "<metadata><release-list count=\"" + std::to_string(count) + "\">" +
               repeat("<release id=\"r\"><title>t</title></release>", count) + "</release-list></metadata>";
    };
    const std::string million = "<metadata>" + repeat("<a/>", 1000000) + "</metadata>";
    struct Case
    {
        const char* name;
        std::string reply;
        int matches;           // -1: refused
        const char* reason;
    };
    const Case cases[] = {
        {"2,000 releases", releases(2000), 2000, ""},
        {"2,001 releases", releases(2001), -1, "the reply has more than 2000 elements \"release\""},
        {"250,000 elements", "<metadata>" + repeat("<a/>", 249999) + "</metadata>", 0, ""},
        {"a million siblings", million, -1, "the reply has more than 250000 elements"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_mb.script(queryPath(), XmlAnswer(c.reply));
        auto mb = client();
        const std::unique_ptr<QueryResponse> q = mb->query();
        EXPECT_EQ(c.matches >= 0, q != nullptr);
        if (q)
            EXPECT_EQ(c.matches, q->size());
        else
        {
            EXPECT_EQ(wxString(LookupError::Parse), mb->lastError());
            EXPECT_EQ(wxString::FromUTF8(c.reason), mb->lastErrorReason());
        }
    }

    // Each kind the library builds an object of, and the attributes of a reply: at the
    // bound parsed, one more refused.
    const auto within = [&](const std::string& head, const std::string& piece, int count, const std::string& tail) {
        return "<metadata>" + head + repeat(piece, count) + tail + "</metadata>";
    };
    std::string fifty;   // attributes of one element
    for (int i = 0; i < 50; ++i)
        fifty += " a" + std::to_string(i) + "=\"\"";
    const Case parsed[] = {
        {"5,000 media", within("<release><medium-list>", "<medium/>", 5000, "</medium-list></release>"), 1, ""},
        {"5,001 media", within("<release><medium-list>", "<medium/>", 5001, "</medium-list></release>"), -1,
         "the reply has more than 5000 elements \"medium\""},
        {"15,000 tracks", within("<release><medium-list><medium><track-list>", "<track/>", 15000,
                                 "</track-list></medium></medium-list></release>"), 1, ""},
        {"15,001 tracks", within("<release><medium-list><medium><track-list>", "<track/>", 15001,
                                 "</track-list></medium></medium-list></release>"), -1,
         "the reply has more than 15000 elements \"track\""},
        {"15,000 recordings", within("<recording-list>", "<recording/>", 15000, "</recording-list>"), 1, ""},
        {"15,001 recordings", within("<recording-list>", "<recording/>", 15001, "</recording-list>"), -1,
         "the reply has more than 15000 elements \"recording\""},
        {"45,000 name credits", within("<release><artist-credit>", "<name-credit/>", 45000,
                                       "</artist-credit></release>"), 1, ""},
        {"45,001 name credits", within("<release><artist-credit>", "<name-credit/>", 45001,
                                       "</artist-credit></release>"), -1,
         "the reply has more than 45000 elements \"name-credit\""},
        {"100,000 attributes", within("", "<a" + fifty + "/>", 2000, ""), 1, ""},
        {"100,001 attributes", within("", "<a" + fifty + "/>", 2000, "<a b=\"\"/>"), -1,
         "the reply has more than 100000 attributes"},
    };
    for (const Case& c : parsed)
    {
        SCOPED_TRACE(c.name);
        wxString reason = wxS("none");
        EXPECT_EQ(c.matches >= 0, MusicBrainzClient::Parse(c.reply, &reason) != nullptr);
        EXPECT_EQ(wxString::FromUTF8(c.matches >= 0 ? "none" : c.reason), reason);
    }

    m_mb.script(queryPath(), Server::Reply("302 Found", "Location: http://elsewhere.example:8080/x\r\n", ""));
    auto mb = client();
    EXPECT_EQ(nullptr, mb->query());
    EXPECT_EQ(wxString(LookupError::NoData), mb->lastError());
    EXPECT_EQ(wxS("the server redirected the request to elsewhere.example:8080, and redirects are not followed"),
              mb->lastErrorReason());
}

// The library's parser would crash on it: refused before it gets there.
TEST_F(MusicBrainzClientTest, ABlankReplyIsNotParsed)
{
    auto c = client();
    for (const char* body : {"", " \r\n\t"})
    {
        SCOPED_TRACE(testing::PrintToString(body));
        m_mb.script(queryPath(), XmlAnswer(body));
        m_mb.script(releasePath(), XmlAnswer(body));
        EXPECT_FALSE(c->query());
        EXPECT_EQ(wxString(LookupError::Parse), c->lastError());
        EXPECT_EQ(wxS("the reply is empty"), c->lastErrorReason());
        EXPECT_FALSE(c->read(wxString::FromUTF8(ReleaseId), wxString()));
        EXPECT_EQ(wxString(LookupError::Parse), c->lastError());
        EXPECT_EQ(wxS("the reply is empty"), c->lastErrorReason());
    }
    EXPECT_EQ(nullptr, MusicBrainzClient::Parse(""));
}

TEST_F(MusicBrainzClientTest, ACdStubIsHandedOutOnceWithoutCovers)
{
    m_mb.script(queryPath(), XmlAnswer(Fixture("cdstub.xml", {{"{discid}", m_discId}})));
    auto c = client();
    const std::unique_ptr<QueryResponse> q = c->query();
    ASSERT_TRUE(q);
    ASSERT_EQ(1, q->size());
    EXPECT_EQ(wxString::FromUTF8(m_discId.c_str()), q->discId(0));
    EXPECT_EQ(wxString::FromUTF8("Marta Quílez"), q->artist(0));
    EXPECT_EQ(wxS("Kitchen Tapes"), q->album(0));
    EXPECT_EQ(wxS(""), q->year(0));

    const std::unique_ptr<ReadResponse> r = c->read(q->discId(0), q->genre(0));
    ASSERT_TRUE(r);
    ASSERT_EQ(2, r->trackCount());
    EXPECT_EQ(wxS("Kitchen Tapes"), r->album());
    EXPECT_EQ(wxS("Second Take"), r->trackTitle(1));
    EXPECT_EQ(wxS(""), r->trackArtist(1));
    EXPECT_EQ(wxS("02:30"), r->trackDuration(0));
    EXPECT_EQ(2, r->trackNumber(1));
    EXPECT_EQ(0, r->coverCount());
    EXPECT_EQ(wxS(""), r->releaseId());

    // Once: the stub's identifier is no release to ask for.
    EXPECT_FALSE(c->read(q->discId(0), q->genre(0)));
    EXPECT_EQ(wxString(LookupError::NoData), c->lastError());
    EXPECT_EQ(1u, m_mb.requests().size());
}

TEST_F(MusicBrainzClientTest, TheMediumThatHoldsTheDisc)
{
    const std::string png = EncodedPicture(wxBITMAP_TYPE_PNG, 20, 20);
    scriptRelease();
    scriptDiscogs({"/image/R-1.png"}, png);
    auto c = client();
    const std::unique_ptr<ReadResponse> r = c->read(wxString::FromUTF8(ReleaseId), wxS("ignored"));
    ASSERT_TRUE(r) << c->lastError();
    EXPECT_EQ(releasePath(), m_mb.requests().back().target());

    // The second medium carries the disc.
    ASSERT_EQ(2, r->trackCount());
    EXPECT_EQ(wxS("Static Bloom"), r->trackTitle(0));
    EXPECT_EQ(wxS("Orbit Garden, Harbour Band"), r->trackArtist(0));
    EXPECT_EQ(wxS("03:57"), r->trackDuration(0));
    EXPECT_EQ(wxS("f1e2d3c4-b5a6-4978-8899-aabbccddeeff"), r->trackUniqueId(0));
    // A track without a recording: its own title, length and credit.
    EXPECT_EQ(wxS("Slow Satellite"), r->trackTitle(1));
    EXPECT_EQ(wxS("06:02"), r->trackDuration(1));
    EXPECT_EQ(wxS("Orbit Garden"), r->trackArtist(1));
    EXPECT_EQ(wxS(""), r->trackUniqueId(1));
    EXPECT_EQ(2, r->trackNumber(1));
    EXPECT_EQ(wxS(""), r->trackPuid(0));

    EXPECT_EQ(wxS("Signals"), r->album());
    EXPECT_EQ(wxS("Orbit Garden"), r->artist());
    EXPECT_EQ(wxS("2004"), r->year());
    EXPECT_EQ(wxS(""), r->genre());
    EXPECT_EQ(wxS("A / B"), r->publisher());
    EXPECT_EQ(wxString::FromUTF8(Asin), r->asin());
    EXPECT_EQ(wxString::FromUTF8(ReleaseId), r->releaseId());
    EXPECT_EQ(wxS("https://www.discogs.com/release/123456"), r->audioFileWebPage());
    EXPECT_EQ(wxS("https://www.amazon.co.uk/gp/product/B0001XAMPL"), r->commercialWebPage());

    // Without the disc on any medium: the first medium of the table's track count.
    CDToc three;
    three.fromDurations({180000, 180000, 180000});
    c->setTable(three);
    const std::unique_ptr<ReadResponse> bonus = c->read(wxString::FromUTF8(ReleaseId), wxString());
    ASSERT_TRUE(bonus);
    EXPECT_EQ(wxS("Bonus Disc"), bonus->album());
    EXPECT_EQ(wxS("Bonus Three"), bonus->trackTitle(2));
    // No medium of four tracks.
    CDToc four;
    four.fromDurations({1000, 1000, 1000, 1000});
    c->setTable(four);
    EXPECT_FALSE(c->read(wxString::FromUTF8(ReleaseId), wxString()));
    EXPECT_EQ(wxString(LookupError::NoData), c->lastError());
}

TEST_F(MusicBrainzClientTest, RequestsOnlyForWhatAReplyMayName)
{
    // libdiscid gives no identifier for over 99 tracks: the table alone.
    CDToc many;
    many.fromDurations(std::vector<int32_t>(100, 1000));
    ASSERT_TRUE(many.musicBrainzDiscId().empty());
    auto c = client();
    c->setTable(many);
    EXPECT_EQ(wxS("/ws/2/discid/-?toc=") + many.musicBrainzToc() + wxS("&inc=artists&cdstubs=no"), c->discIdPath());
    c->query();
    ASSERT_EQ(1u, m_mb.requests().size());
    EXPECT_EQ(std::string(c->discIdPath().utf8_str()), m_mb.requests()[0].target());

    // A release identifier that is not a UUID goes nowhere.
    for (const wxChar* id : {wxS(""), wxS("../../discid/x"), wxS("0f3a6c53-8d2e-4b8a-9b61-3c1f0e7d2a4"),
                             wxS("0f3a6c53-8d2e-4b8a-9b61-3c1f0e7d2a41?inc=x"), wxS("0f3a6c53x8d2e-4b8a-9b61-3c1f0e7d2a41")})
    {
        EXPECT_FALSE(c->read(id, wxString())) << id;
        EXPECT_EQ(wxString(LookupError::NoData), c->lastError());
    }
    EXPECT_EQ(1u, m_mb.requests().size());
}

TEST_F(MusicBrainzClientTest, CoversFromDiscogsElseFromTheStore)
{
    const std::string discogsPng = EncodedPicture(wxBITMAP_TYPE_PNG, 20, 20, 0, 0, 255);
    const std::string storePng = EncodedPicture(wxBITMAP_TYPE_PNG, 20, 20, 0, 255, 0);
    scriptRelease();
    scriptStore(storePng);
    struct Case
    {
        const char* name;
        std::string stat;
        size_t images;
        std::vector<std::string> bytes;
    };
    const Case cases[] = {
        {"Discogs gives two covers", "ok", 2, {discogsPng, discogsPng}},
        {"Discogs gives none", "ok", 0, {storePng}},
        {"Discogs fails", "fail", 1, {storePng}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        std::vector<std::string> paths;
        for (size_t i = 0; i < k.images; ++i)
            paths.push_back("/image/R-" + std::to_string(i) + ".png");
        scriptDiscogs(paths, discogsPng, k.stat);
        const size_t storeAsked = m_store.requests().size();
        auto c = client();
        const std::unique_ptr<ReadResponse> r = c->read(wxString::FromUTF8(ReleaseId), wxString());
        ASSERT_TRUE(r) << c->lastError();
        ASSERT_EQ(int(k.bytes.size()), r->coverCount());
        for (int i = 0; i < r->coverCount(); ++i)
        {
            EXPECT_EQ(k.bytes[size_t(i)], r->cover(i).bytes());
            EXPECT_EQ(i == 0 ? 3 : 0, r->cover(i).pictureType());
        }
        EXPECT_EQ(k.bytes[0] == storePng ? storeAsked + 2 : storeAsked, m_store.requests().size());
    }
    EXPECT_TRUE(m_prompter.asked.empty());
}

TEST_F(MusicBrainzClientTest, ServicesNotSetUpAreSkippedAndNamedOnce)
{
    scriptRelease();
    m_settings.discogsServer.clear();
    m_settings.storeSecretKey.clear();
    auto c = client();
    for (int i = 0; i < 2; ++i)
    {
        const std::unique_ptr<ReadResponse> r = c->read(wxString::FromUTF8(ReleaseId), wxString());
        ASSERT_TRUE(r);
        EXPECT_EQ(0, r->coverCount());
    }
    ASSERT_EQ(2u, m_prompter.asked.size());
    EXPECT_EQ(wxString(MusicBrainzClient::DiscogsOffNotice), m_prompter.asked[0].text);
    EXPECT_EQ(wxString(MusicBrainzClient::StoreOffNotice), m_prompter.asked[1].text);
    for (const ScriptedPrompter::Asked& a : m_prompter.asked)
        EXPECT_EQ(Prompter::Icon::Information, a.icon);
    EXPECT_TRUE(m_discogs.requests().empty());
    EXPECT_TRUE(m_store.requests().empty());

    // The store alone: only its notice, when Discogs gave nothing.
    m_settings.discogsServer = Address(m_discogs);
    scriptDiscogs({}, std::string());
    m_prompter.asked.clear();
    EXPECT_TRUE(client()->read(wxString::FromUTF8(ReleaseId), wxString()));
    ASSERT_EQ(1u, m_prompter.asked.size());
    EXPECT_EQ(wxString(MusicBrainzClient::StoreOffNotice), m_prompter.asked[0].text);
    EXPECT_TRUE(m_store.requests().empty());
}

// A store key longer than the bound (a megabyte pasted into the settings) is neither
// signed nor sent, by any read: the store is off and the first read says why. A key of
// the bound's length is used.
TEST_F(MusicBrainzClientTest, AStoreKeyLongerThanTheBoundIsNeverSent)
{
    scriptRelease();
    scriptDiscogs({}, std::string());
    const LookupSettings fitting = m_settings;
    wxString LookupSettings::*const keys[] = {&LookupSettings::storeAccessKey, &LookupSettings::storeSecretKey,
                                             &LookupSettings::storeAssociateTag};
    for (wxString LookupSettings::*key : keys)
        for (const size_t length : {size_t(1) << 20, LookupSettings::MaxStoreKeyChars + 1})
        {
            SCOPED_TRACE(testing::Message() << (fitting.*key).Left(4) << " of " << length);
            m_settings = fitting;
            m_settings.*key = wxString(wxS('k'), length);
            m_prompter.asked.clear();
            auto c = client();
            for (int i = 0; i < 2; ++i)
                EXPECT_TRUE(c->read(wxString::FromUTF8(ReleaseId), wxString()));
            EXPECT_TRUE(m_store.requests().empty());
            ASSERT_EQ(1u, m_prompter.asked.size());
            EXPECT_EQ(wxString(MusicBrainzClient::StoreKeyTooLongNotice), m_prompter.asked[0].text);
        }

    m_settings = fitting;
    m_settings.storeSecretKey = wxString(wxS('s'), LookupSettings::MaxStoreKeyChars);
    const std::string png = EncodedPicture(wxBITMAP_TYPE_PNG, 20, 20, 0, 255, 0);
    scriptStore(png);
    m_prompter.asked.clear();
    const std::unique_ptr<ReadResponse> r = client()->read(wxString::FromUTF8(ReleaseId), wxString());
    ASSERT_TRUE(r);
    ASSERT_EQ(1, r->coverCount());
    EXPECT_EQ(png, r->cover(0).bytes());
    EXPECT_TRUE(m_prompter.asked.empty());
}

TEST_F(MusicBrainzClientTest, StopEndsTheCoverDownloads)
{
    scriptRelease();
    // The first picture never comes.
    m_discogs.script("/image/R-0.png", Server::Script{Server::Send("HTTP/1.1 200 OK\r\n"), Server::Stall()});
    const std::string png = EncodedPicture(wxBITMAP_TYPE_PNG, 20, 20);
    std::string images;
    for (int i = 0; i < 3; ++i)
    {
        const std::string path = "/image/R-" + std::to_string(i) + ".png";
        if (i > 0)
            m_discogs.script(path, PngReply(png));
        images += "<image type=\"primary\" height=\"10\" width=\"10\" uri=\"http://x" + path + "\" uri150=\"\"/>";
    }
    m_discogs.script("/release/123456", XmlAnswer("<resp stat=\"ok\"><release><images>" + images + "</images></release></resp>"));
    scriptStore(png);

    MusicBrainzClient* running = nullptr;
    // A time limit far beyond the wait bound: an end within the bound is the stop's.
    HttpOptions options = LocalOptions(600);
    options.waitHook = [&] {
        if (running && m_discogs.requests().size() >= 2)
            running->stop();
    };
    auto c = client(options);
    running = c.get();
    const auto start = Clock::now();
    EXPECT_FALSE(c->read(wxString::FromUTF8(ReleaseId), wxString()));
    EXPECT_LT(Clock::now() - start, ScaledBound(kWaitBound));
    EXPECT_EQ(wxString(LookupError::NoData), c->lastError());
    EXPECT_EQ((std::vector<std::string>{"/release/123456", "/image/R-0.png"}), Targets(m_discogs));
    EXPECT_TRUE(m_store.requests().empty());
}

// Numbers out of range are left out rather than clamped: a track position that does not
// fit (libmusicbrainz5 reads it as INT_MAX), 0 or below, or above the tracks a reply
// holds gives no track number; year 0 and a year of five digits give no year.
// Texts are one line.
TEST(MusicBrainzReadResponse, NumbersOutOfRangeAreLeftOut)
{
    const struct
    {
        const char* position;
        int number;
        const char* date;
        const char* year;
    } cases[] = {
        {"1", 1, "2004-05-17", "2004"},
        {"15000", 15000, "1999", "1999"},
        {"9223372036854775808", 0, "0000", ""},
        {"2147483647", 0, "0000-01-01", ""},
        {"15001", 0, "12345-01-01", ""},
        {"0", 0, "", ""},
        {"-3", 0, "0987-03", "0987"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.position);
        const std::string xml = std::string("<metadata xmlns=\"http://musicbrainz.org/ns/mmd-2.0#\"><release id=\"") +
                                ReleaseId + "\"><title>T</title><date>" + c.date +
                                "</date><medium-list count=\"1\"><medium><position>1</position>"
                                "<track-list count=\"1\" offset=\"0\"><track id=\"t1\"><position>" +
                                c.position + "</position><title>A&#9;B&#10;C</title></track></track-list></medium>"
                                "</medium-list></release></metadata>";
        const auto metadata = MusicBrainzClient::Parse(xml);
        ASSERT_TRUE(metadata);
        const MusicBrainzReadResponse r(*metadata, "", 1);
        ASSERT_FALSE(r.hasError());
        EXPECT_EQ(c.number, r.trackNumber(0));
        EXPECT_EQ(wxString::FromUTF8(c.year), r.year());
        // A tab and a line break as in a freedb record.
        EXPECT_EQ(wxS("A B C"), r.trackTitle(0));
    }
}

// A reply of 2,000 releases is parsed on a thread of its own: the request's waiting hook
// keeps running meanwhile, and a stop during the parse ends the request at once, the
// parse left to finish on its thread.
TEST_F(MusicBrainzClientTest, TheParseRunsBesideTheWaitingRequest)
{
    std::string releases;
    for (int i = 0; i < 2000; ++i)
        releases += "<release id=\"" + std::string(ReleaseId) + "\"><title>Signals " + std::to_string(i) +
                    "</title><date>2004</date></release>";
    const std::string big = "<metadata><disc><release-list count=\"2000\">" + releases + "</release-list></disc></metadata>";
    m_mb.script(queryPath(), XmlAnswer(big));

    for (const bool stop : {false, true})
    {
        SCOPED_TRACE(stop ? "stopped during the parse" : "waited for");
        auto gate = std::make_shared<TestGate>();
        MusicBrainzClient* running = nullptr;
        int hooksDuringParse = 0;
        bool stopNow = stop;
        HttpOptions options = LocalOptions();
        options.waitHook = [&] {
            if (!gate->waiting())
                return;
            if (stopNow)
                running->stop();
            else if (++hooksDuringParse == 3)
                gate->open();
        };
        auto c = client(options);
        running = c.get();
        c->setParseStartHook([gate] { gate->pass(); });
        const std::unique_ptr<QueryResponse> q = c->query();
        EXPECT_NE(std::this_thread::get_id(), gate->thread());
        if (stop)
        {
            EXPECT_EQ(nullptr, q);
            EXPECT_EQ(0, gate->passed());
            EXPECT_EQ(wxString(LookupError::NoData), c->lastError());
            EXPECT_EQ(wxString(LookupReason::Stopped), c->lastErrorReason());
            // The next request of the client waits for the left parse and is answered.
            stopNow = false;
            gate->open();
            m_mb.script(queryPath(), XmlAnswer(Fixture("discid-two-releases.xml", {{"{discid}", m_discId}})));
            const std::unique_ptr<QueryResponse> next = c->query();
            ASSERT_TRUE(next) << c->lastError();
            EXPECT_EQ(2, next->size());
            m_mb.script(queryPath(), XmlAnswer(big));
        }
        else
        {
            ASSERT_TRUE(q) << c->lastError() << " " << c->lastErrorReason();
            EXPECT_EQ(2000, q->size());
            EXPECT_EQ(wxS("Signals 1999"), q->album(1999));
            EXPECT_EQ(3, hooksDuringParse);
        }
    }
}

// Where no thread can be started, the reply is parsed in place.
TEST_F(MusicBrainzClientTest, WithoutAThreadTheParseRunsInPlace)
{
    m_mb.script(queryPath(), XmlAnswer(Fixture("discid-two-releases.xml", {{"{discid}", m_discId}})));
    scriptRelease();
    scriptDiscogs({}, std::string());
    m_settings.storeSecretKey.clear();
    auto c = client();
    int threadsAsked = 0;
    c->setThreadStartHook([&] {
        ++threadsAsked;
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    int threadParses = 0;
    c->setParseStartHook([&] { ++threadParses; });

    const std::unique_ptr<QueryResponse> q = c->query();
    ASSERT_TRUE(q) << c->lastError();
    EXPECT_EQ(2, q->size());
    const std::unique_ptr<ReadResponse> r = c->read(wxString::FromUTF8(ReleaseId), wxString());
    ASSERT_TRUE(r) << c->lastError();
    EXPECT_EQ(wxS("Static Bloom"), r->trackTitle(0));
    EXPECT_EQ(2, threadsAsked);
    EXPECT_EQ(0, threadParses);
}

// Stop after Stop while parses are under way: one parse is left running at most, and
// each new request waits for it (the waiting hook running) rather than starting another.
TEST_F(MusicBrainzClientTest, StopsInARowLeaveOneParseRunning)
{
    const auto threads = [] {
        size_t n = 0;
        if (DIR* dir = opendir("/proc/self/task"))
        {
            while (const dirent* e = readdir(dir))
                n += e->d_name[0] != '.';
            closedir(dir);
        }
        return n;
    };
    m_mb.script(queryPath(), XmlAnswer(Fixture("discid-two-releases.xml", {{"{discid}", m_discId}})));
    auto gate = std::make_shared<TestGate>();
    MusicBrainzClient* running = nullptr;
    bool stopping = true;
    HttpOptions options = LocalOptions();
    // Stops only while the request waits for a parse and the first one is held.
    options.waitHook = [&] {
        if (stopping && running->waitingForParse() && gate->waiting())
            running->stop();
    };
    auto c = client(options);
    running = c.get();
    // However the test ends, the held parse goes on before the client joins it.
    struct OpenAtEnd
    {
        std::shared_ptr<TestGate> gate;
        ~OpenAtEnd() { gate->open(); }
    } openAtEnd{gate};
    std::atomic<int> parses{0};
    c->setParseStartHook([gate, &parses] {
        ++parses;
        gate->pass();
    });

    const size_t before = threads();
    for (int i = 0; i < 30; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(nullptr, c->query());
        EXPECT_EQ(wxString(LookupReason::Stopped), c->lastErrorReason());
        ASSERT_LE(threads(), before + 1);
    }
    EXPECT_EQ(30u, m_mb.requests().size());

    // Once the parse that was left has ended, the next request is answered.
    stopping = false;
    gate->open();
    const std::unique_ptr<QueryResponse> q = c->query();
    ASSERT_TRUE(q) << c->lastError();
    EXPECT_EQ(2, q->size());
    EXPECT_EQ(2, parses.load());
    EXPECT_EQ(before, threads());
}
