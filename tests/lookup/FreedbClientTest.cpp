/*
 * Tests the freedb client against a local HTTP server. Each test scripts replies under the exact
 * query and read targets, builds a fresh client from the fixture's settings, and checks three
 * things: the targets the server logged, the returned response (null on failure), and the
 * lastError and lastErrorReason texts. Settings are changed before calling client(), so each case
 * runs on a new client whose error state starts empty. The stall test also drives stop() and a
 * nested read from the wait hook while a reply is still incomplete.
 */
#include <gtest/gtest.h>

#include "FreedbTestRecords.h"
#include "LookupTestSupport.h"
#include "TestHttpServer.h"
#include "lookup/CDToc.h"
#include "lookup/FreedbClient.h"
#include "lookup/LookupErrors.h"

#include <chrono>

namespace
{

using Server = TestHttpServer;

// The target a query for the fixture's table and the default hello reaches the server with; a
// reply scripted under it answers the query.
const std::string QueryPath =
    "/~cddb/cddb.cgi?cmd=cddb+query+08025802+2+150+18000+600&hello=user+localhost+LVX+v1.8&proto=6";
// The target of a read of the rock entry 7a09a709 with the default hello.
const std::string ReadPath = "/~cddb/cddb.cgi?cmd=cddb+read+rock+7a09a709&hello=user+localhost+LVX+v1.8&proto=6";

// Declares the body as UTF-8 plain text, so a decoding failure in a case comes from the body
// bytes, not from the header.
std::string Ok(const std::string& body)
{
    return Server::Reply("200 OK", "Content-Type: text/plain; charset=UTF-8\r\n", body);
}

// ASCII text as UTF-16, without a byte-order mark.
std::string Utf16(const std::string& ascii, bool bigEndian)
{
    std::string out;
    for (char c : ascii)
    {
        // Big-endian puts the zero byte before each character and little-endian after it: "ab"
        // becomes "\0a\0b" or "a\0b\0".
        out += bigEndian ? '\0' : c;
        out += bigEndian ? c : '\0';
    }
    return out;
}

wxString Url(const Server& server)
{
    return wxString::FromUTF8(server.baseUrl().c_str());
}

// A freedb client whose default server is a local one, with the table of two tracks
// at 150 and 18000 and the lead-out at 45150 (disc identifier 08025802).
class FreedbClientTest : public ::testing::Test
{
protected:
    // The ASSERT stops the test if the local server is not listening. The alternative is a
    // .invalid host, which never resolves, so only the local server can answer unless a test sets
    // another.
    void SetUp() override
    {
        ASSERT_TRUE(m_server.ok());
        m_settings.freedbServer = Url(m_server);
        m_settings.freedbAltServer = wxS("http://alternative.invalid");
    }

    // Builds from m_settings as they stand at the call. Tests that need hooks or other time limits
    // pass their own options.
    std::unique_ptr<FreedbClient> client(HttpOptions options = LocalOptions())
    {
        auto c = std::make_unique<FreedbClient>(m_settings, std::move(options));
        c->setTable(CDToc(MakeMcdi({150, 18000, 45150})));
        return c;
    }

    // The request targets in arrival order; tests compare them whole, so an extra, missing or
    // reordered request fails.
    std::vector<std::string> targets(const Server& server) const
    {
        std::vector<std::string> out;
        for (const Server::Request& r : server.requests())
            out.push_back(r.target());
        return out;
    }

    Server m_server;
    LookupSettings m_settings;
};

} // namespace

// Nothing is scripted for these targets: only what the server receives is checked, not the
// replies.
TEST_F(FreedbClientTest, RequestsAsTheServerReceivesThem)
{
    auto c = client();
    EXPECT_EQ(wxS("08025802"), c->discId());
    EXPECT_EQ(wxS("08025802+2+150+18000+600"), c->queryString());
    c->query();
    c->read(wxS("7a09a709"), wxS("rock"));
    EXPECT_EQ((std::vector<std::string>{QueryPath, ReadPath}), targets(m_server));

    // Within a field, "+" and "&" are percent-encoded (%2B, %26) and a space becomes %20. The
    // hello fields themselves are joined by literal "+", so a "+" inside a field cannot be read as
    // a separator. The "é" goes out as its UTF-8 bytes, %C3%A9.
    m_settings.helloUser = wxS("a+b&c");
    m_settings.helloHost = wxString::FromUTF8("h\xc3\xa9 st");
    client()->query();
    EXPECT_EQ("/~cddb/cddb.cgi?cmd=cddb+query+08025802+2+150+18000+600&hello=a%2Bb%26c+h%C3%A9%20st+LVX+v1.8&proto=6",
              m_server.requests().back().target());
}

// A hello no server takes is refused before anything is sent, naming it.
TEST_F(FreedbClientTest, AHelloTooLongIsRefusedBeforeARequest)
{
    // 1 << 20 is 1048576 characters, far past the limit in either field.
    const wxString mega(wxS('u'), 1 << 20);
    const wxString longest(wxS('u'), 255);   // the longest taken
    const struct
    {
        wxString user, host;
        bool sent;
    } cases[] = {
        {mega, wxS("localhost"), false},
        {wxS("user"), mega, false},
        {longest + wxS("u"), wxS("localhost"), false},
        {longest, longest, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.user.length());
        SCOPED_TRACE(c.host.length());
        m_settings.helloUser = c.user;
        m_settings.helloHost = c.host;
        auto cl = client();
        // Counted before the call, so each case checks only the requests it adds.
        const size_t before = m_server.requests().size();
        const bool answered = cl->query() != nullptr;
        if (c.sent)
        {
            ASSERT_EQ(before + 1, m_server.requests().size());
            // The whole 255-character user must appear after "&hello=", so it is sent untruncated.
            EXPECT_NE(std::string::npos, m_server.requests().back().target().find("&hello=" + std::string(255, 'u')));
        }
        else
        {
            EXPECT_FALSE(answered);
            EXPECT_EQ(wxString(LookupError::Connect), cl->lastError());
            EXPECT_EQ(wxS("the hello user or host in the settings is longer than 255 characters"),
                      cl->lastErrorReason());
            // A read on the same client is refused for the same reason, and the check after it
            // confirms neither call sent anything.
            EXPECT_EQ(nullptr, cl->read(wxS("7a09a709"), wxS("rock")));
            EXPECT_EQ(wxString(LookupError::Connect), cl->lastError());
            EXPECT_EQ(before, m_server.requests().size());
        }
    }
}

TEST_F(FreedbClientTest, TheServerTextChoosesTheServer)
{
    Server alternative;
    ASSERT_TRUE(alternative.ok());
    m_settings.freedbAltServer = Url(alternative);
    auto c = client();
    // Server names are shown as host:port without a scheme when the two hosts differ.
    const wxString altName = wxString::Format(wxS("127.0.0.1:%d"), alternative.port());
    EXPECT_EQ(altName, c->alternativeServerName());
    EXPECT_EQ(wxString::Format(wxS("127.0.0.1:%d"), m_server.port()), c->defaultServerName());

    const struct
    {
        wxString text;
        bool toAlternative;
    } steps[] = {
        {altName, true},
        {wxS("musicbrainz.org"), false},
        {altName, true},
        {c->defaultServerName(), false},
        {altName + wxS(" "), false},
        {wxS(""), false},
    };
    // Expected request counts per server. Each step adds one to the server it should reach, so
    // after every step both servers' logs must match exactly.
    size_t toDefault = 0;
    size_t toAlternative = 0;
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.text);
        c->setServer(s.text);
        c->query();
        (s.toAlternative ? toAlternative : toDefault)++;
        EXPECT_EQ(toDefault, m_server.requests().size());
        EXPECT_EQ(toAlternative, alternative.requests().size());
    }
    // The alternative receives the same target the default would.
    EXPECT_EQ(QueryPath, alternative.requests().back().target());

    // The names the two defaults are offered under.
    FreedbClient defaults{LookupSettings()};
    // Only names are read from this client; no request is made.
    EXPECT_EQ(wxS("gnudb.gnudb.org"), defaults.defaultServerName());
    EXPECT_EQ(wxS("freedb.dbpoweramp.com"), defaults.alternativeServerName());

    // One host over http and https: told apart by their addresses, each text its own server.
    m_settings.freedbAltServer = wxString::Format(wxS("https://127.0.0.1:%d"), m_server.port());
    auto same = client();
    EXPECT_EQ(wxString::Format(wxS("http://127.0.0.1:%d"), m_server.port()), same->defaultServerName());
    EXPECT_EQ(m_settings.freedbAltServer, same->alternativeServerName());
    const size_t before = m_server.requests().size();
    // Both texts name the same host and port, so they are told apart by their full addresses;
    // choosing the default sends exactly one request to the local server.
    same->setServer(same->defaultServerName());
    same->query();
    EXPECT_EQ(before + 1, m_server.requests().size());
}

TEST_F(FreedbClientTest, FailuresGiveNullAndTheirText)
{
    // 0x80000 is 524288 bytes of 'x' after the list header; the case expects TooLarge with an
    // empty reason.
    const std::string bigList = "211 Found\r\n" + std::string(0x80000, 'x');
    FreedbRecord noTrack;
    // A record with no TTITLE lines, used by the read checks below.
    noTrack.tracks = {};
    struct Case
    {
        const char* name;
        std::string query;   // the query's reply, or "" for none (a 404)
        const wxChar* error; // null: a response
        int matches;
        const char* reason;  // the line below the error
    };
    const Case cases[] = {
        {"not found", "", LookupError::NoData, 0, "the server refused the request: 404 Not Found"},
        {"too large", Ok(bigList), LookupError::TooLarge, 0, ""},
        {"not UTF-8", Ok("200 rock 7a09a709 A / \xff\r\n"), LookupError::NoData, 0, "the reply is not UTF-8 text"},
        {"UTF-16", Ok(Utf16("200 rock 7a09a709 A / B\r\n", false)), LookupError::NoData, 0,
         "the reply is not UTF-8 text"},
        {"UTF-16, big-endian", Ok(Utf16("200 rock 7a09a709 A / B\r\n", true)), LookupError::NoData, 0,
         "the reply is not UTF-8 text"},
        {"UTF-16 after its byte-order mark", Ok("\xff\xfe" + Utf16("200 rock 7a09a709 A / B\r\n", false)),
         LookupError::NoData, 0, "the reply is not UTF-8 text"},
        {"compressed, not asked for",
         Server::Reply("200 OK", "Content-Encoding: gzip\r\n", Gzip("200 rock 7a09a709 A / B\r\n")),
         LookupError::NoData, 0, "the reply is compressed (gzip), which the request did not ask for"},
        {"another status", Ok("403 Database entry is corrupt.\r\n"), LookupError::NoData, 0,
         "the server refused the request: 403 Database entry is corrupt."},
        {"a hello the server does not accept", Ok("409 No handshake\r\n"), LookupError::NoData, 0,
         "the server refused the request: 409 No handshake"},
        {"a bad list line", Ok("211 Found\r\nrock 7a09a709 A / B\r\nrock\r\n.\r\n"), LookupError::NoData, 0,
         "the reply is not one the lookup reads"},
        {"a redirection", Server::Reply("302 Found", "Location: https://elsewhere.invalid/\r\n", "Moved"),
         LookupError::NoData, 0, "the server redirected the request to elsewhere.invalid, and redirects are not "
                                 "followed"},
        // The body ends when the server closes: the match line lacks its end.
        {"a 200 line cut short", Server::Reply("200 OK", "", "200 rock 20002005 Some Art", false),
         LookupError::NoData, 0, "the server closed the connection before the reply was complete"},
        {"a list cut short", Server::Reply("200 OK", "", "211 Found\r\nrock 7a09a709 A / B\r\nblues 7a", false),
         LookupError::NoData, 0, "the server closed the connection before the reply was complete"},
        {"a title without artist", Ok("200 rock 20002005 Single Title Only\r\n"), nullptr, 1, ""},
        {"after a byte-order mark", Ok("\xef\xbb\xbf" "200 rock 20002005 Single Title Only\r\n"), nullptr, 1, ""},
        // Nothing reaches the parsers.
        {"empty", Ok(""), LookupError::Parse, 0, "the reply is empty"},
        {"white space", Ok("\r\n \t\r\n"), LookupError::Parse, 0, "the reply is empty"},
        {"no match", Ok("202 No match for disc ID 08025802.\r\n"), nullptr, 0, ""},
        {"two matches", Ok("211 Found\r\nrock 7a09a709 A / B\r\nblues 7a09a70a AC/DC / Back in Black\r\n.\r\n"),
         nullptr, 2, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // An empty query field stands for a 404 with an empty body.
        if (c.query.empty())
            m_server.script(QueryPath, Server::Reply("404 Not Found", "", ""));
        else
            m_server.script(QueryPath, c.query);
        auto cl = client();
        const std::unique_ptr<QueryResponse> r = cl->query();
        // A response is returned exactly when the case expects no error.
        EXPECT_EQ(c.error == nullptr, r != nullptr);
        // Every case uses a fresh client, so an empty lastError on success is not hiding an
        // earlier failure.
        EXPECT_EQ(wxString(c.error ? c.error : wxS("")), cl->lastError());
        EXPECT_EQ(wxString::FromUTF8(c.reason), cl->lastErrorReason());
        // Counts matches only when there is a response; otherwise zero is expected.
        EXPECT_EQ(c.matches, r ? r->size() : 0);
    }

    // Reads: a blank reply, a record without a track, and arguments that are not a reply's.
    auto cl = client();
    // A reply of white space alone is a parse error, like an empty one.
    m_server.script(ReadPath, Ok(" \n"));
    EXPECT_EQ(nullptr, cl->read(wxS("7a09a709"), wxS("rock")));
    EXPECT_EQ(wxString(LookupError::Parse), cl->lastError());
    EXPECT_EQ(wxS("the reply is empty"), cl->lastErrorReason());
    m_server.script(ReadPath, Ok(noTrack.text()));
    EXPECT_EQ(nullptr, cl->read(wxS("7a09a709"), wxS("rock")));
    EXPECT_EQ(wxString(LookupError::NoData), cl->lastError());
    EXPECT_EQ(wxS("the reply is not one the lookup reads"), cl->lastErrorReason());
    const std::string whole = FreedbRecord().text();
    // The record is cut before the EXTT1 line and the server closes the connection, so the reply
    // is incomplete.
    m_server.script(ReadPath, Server::Reply("200 OK", "", whole.substr(0, whole.find("EXTT1")), false));
    EXPECT_EQ(nullptr, cl->read(wxS("7a09a709"), wxS("rock")));
    EXPECT_EQ(wxString(LookupError::NoData), cl->lastError());
    EXPECT_EQ(wxS("the server closed the connection before the reply was complete"), cl->lastErrorReason());
    const size_t sent = m_server.requests().size();
    // Each pair is refused before sending: "&" or "+" in the category, an empty category, a path
    // in the identifier, and identifiers of one or nine characters.
    for (const auto& [id, category] : {std::make_pair(wxS("7a09a709"), wxS("rock&x")),
                                       std::make_pair(wxS("7a09a709"), wxS("rock+x")),
                                       std::make_pair(wxS("7a09a709"), wxS("")),
                                       std::make_pair(wxS("7a09a709/../x"), wxS("rock")),
                                       std::make_pair(wxS("7"), wxS("rock")),
                                       std::make_pair(wxS("7a09a709a"), wxS("rock"))})
    {
        // A fresh client per pair, so each lastError comes from that pair alone.
        auto fresh = client();
        EXPECT_EQ(nullptr, fresh->read(id, category)) << id << " " << category;
        EXPECT_EQ(wxString(LookupError::NoData), fresh->lastError());
    }
    EXPECT_EQ(sent, m_server.requests().size());

    // Servers that cannot be reached.
    for (const char* server : {"http://no-such-host.invalid", "", "ftp://127.0.0.1"})
    {
        // An unresolvable host, an empty address and an ftp scheme all fail as Connect.
        m_settings.freedbServer = wxString::FromUTF8(server);
        auto unreachable = client();
        EXPECT_EQ(nullptr, unreachable->query()) << server;
        EXPECT_EQ(wxString(LookupError::Connect), unreachable->lastError());
    }
}

// A match and a record whose title lacks " / " use the whole text as both artist and album, with
// and without a leading UTF-8 byte-order mark.
TEST_F(FreedbClientTest, ATitleWithoutArtistIsListedAndRead)
{
    const std::string query = "200 rock 20002005 Single Title Only\r\n";
    FreedbRecord record;
    record.dtitle = "DTITLE=Single Title Only";
    const std::string readPath =
        "/~cddb/cddb.cgi?cmd=cddb+read+rock+20002005&hello=user+localhost+LVX+v1.8&proto=6";
    // Plain, and in UTF-8 with a byte-order mark.
    for (const std::string bom : {"", "\xef\xbb\xbf"})
    {
        // Traces 0 for the plain pass and 3 for the byte-order-mark pass.
        SCOPED_TRACE(bom.size());
        m_server.script(QueryPath, Ok(bom + query));
        m_server.script(readPath, Ok(bom + record.text()));
        auto c = client();
        const std::unique_ptr<QueryResponse> matches = c->query();
        ASSERT_NE(nullptr, matches);
        ASSERT_EQ(1, matches->size());
        EXPECT_EQ(wxS("Single Title Only"), matches->artist(0));
        EXPECT_EQ(wxS("Single Title Only"), matches->album(0));
        // Reads with the identifier and genre taken from the match, so the request reaches
        // readPath.
        const std::unique_ptr<ReadResponse> album = c->read(matches->discId(0), matches->genre(0));
        ASSERT_NE(nullptr, album) << c->lastErrorReason();
        EXPECT_EQ(wxS("Single Title Only"), album->artist());
        EXPECT_EQ(wxS("Single Title Only"), album->album());
        // The default FreedbRecord has two tracks.
        EXPECT_EQ(2, album->trackCount());
    }
}

// A successful call does not clear the previous error, so callers must test the returned pointer,
// not lastError, to tell success.
TEST_F(FreedbClientTest, ASuccessKeepsThePreviousError)
{
    m_server.script(ReadPath, Ok(FreedbRecord().text()));
    auto c = client();
    // The query is not scripted, so the server answers 404 and the client records NoData.
    EXPECT_EQ(nullptr, c->query()); // 404
    EXPECT_EQ(wxString(LookupError::NoData), c->lastError());
    const std::unique_ptr<ReadResponse> r = c->read(wxS("7a09a709"), wxS("rock"));
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(2, r->trackCount());
    EXPECT_EQ(wxString(LookupError::NoData), c->lastError());

    // Without a table nothing is asked.
    c->setToc(nullptr);
    EXPECT_EQ(wxS(""), c->discId());
    const size_t sent = m_server.requests().size();
    EXPECT_EQ(nullptr, c->query());
    EXPECT_EQ(sent, m_server.requests().size());
}

TEST_F(FreedbClientTest, StopEndsAStalledReplyAtOnce)
{
    // The header promises 100 bytes but fewer are sent before the server stalls, so the client
    // keeps waiting for the rest.
    m_server.script(QueryPath, {Server::Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n211 Found\r\n"),
                                Server::Stall()});
    m_server.script(ReadPath, Ok(FreedbRecord().text()));
    // A time limit far beyond the wait bound: an end within the bound is the stop's.
    HttpOptions options = LocalOptions(600);
    FreedbClient* running = nullptr;
    int polls = 0;
    bool nested = true;
    // Runs on each poll while the client waits. On the fifth poll it tries a read on the same
    // client, which must fail at once, and then calls stop().
    options.waitHook = [&] {
        if (++polls == 5)
        {
            // A read asked for meanwhile (a click in the albums grid) fails at once.
            nested = running->read(wxS("7a09a709"), wxS("rock")) != nullptr;
            running->stop();
        }
    };
    auto c = client(options);
    running = c.get();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(nullptr, c->query());
    // The query must end within the bound, far sooner than the 600 time limit allows.
    EXPECT_LT(std::chrono::steady_clock::now() - start, ScaledBound(kWaitBound));
    EXPECT_FALSE(nested);
    EXPECT_EQ(wxString(LookupError::NoData), c->lastError());
    // Exactly five polls: the hook is not called again after stop().
    EXPECT_EQ(5, polls);
    // The next request runs as usual.
    EXPECT_NE(nullptr, c->read(wxS("7a09a709"), wxS("rock")));
}
