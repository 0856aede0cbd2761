/*
 * Exercises HttpClient against a local TestHttpServer whose replies are scripted per path as
 * steps: Send writes bytes, Stall holds the connection, Pause waits and Trickle paces a reply out.
 * Each test scripts paths, calls getText, getImage or getXml, and checks the returned bool,
 * lastError() (a LookupError constant), errorReason(), error(), and that the caller's output is
 * left unchanged on failure. The fixture owns one plain server and a client pointed at its
 * baseUrl. The TLS and proxy tests build their own servers and clients, and set proxy environment
 * variables that a local destructor clears on scope exit. Table-driven tests give each case its
 * own path, so scripts and the server's request log never mix cases.
 */
#include <gtest/gtest.h>

#include "LookupTestSupport.h"
#include "PictureBytes.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "lookup/HttpClient.h"
#include "lookup/LookupErrors.h"
#include "picture/PictureImage.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

namespace
{

using Clock = std::chrono::steady_clock;
using Server = TestHttpServer;

// 0x80000 is 524,288. It is the most characters a text reply may have and the most bytes a picture
// may have: "0x80000 characters" and "0x80000 bytes" pass, while one more character, or a
// Content-Length of 524,289, is refused.
constexpr size_t Limit = 0x80000;

// Builds count copies of piece. Reserving once keeps the multi-megabyte strings below from being
// regrown on each append. A count of 0 gives an empty string.
std::string Repeat(const std::string& piece, size_t count)
{
    std::string s;
    // The product is the exact final length, e.g. 2 bytes x 524,288 = 1,048,576 for twoByteChars.
    s.reserve(piece.size() * count);
    for (size_t i = 0; i < count; ++i)
        s += piece;
    return s;
}

// A square test picture of side x side pixels in the given format. The default of 16 keeps replies
// small, and 1201 is used for the oversized case.
std::string Encoded(wxBitmapType type, int side = 16)
{
    return EncodedPicture(type, side, side);
}

// A PNG whose header declares 30,000 x 30,000 pixels, followed by filler up to 1 KB.
std::string HugePngHeader()
{
    // Starting from a real PNG keeps the signature and chunk layout valid, so only the declared
    // size is out of range.
    std::string png = Encoded(wxBITMAP_TYPE_PNG);
    const unsigned char side[4] = {0, 0, 0x75, 0x30};   // 30000
    // By the PNG layout (8-byte signature, then the IHDR length and type), bytes 16-19 hold the
    // width and bytes 20-23 the height, both big-endian, so the same four bytes set both sides to
    // 30000.
    png.replace(16, 4, reinterpret_cast<const char*>(side), 4);
    png.replace(20, 4, reinterpret_cast<const char*>(side), 4);
    // Pads the picture to exactly 1024 bytes, so the body stays small while its header claims a
    // picture far larger.
    png.resize(1024, 'x');
    return png;
}

// The picture's compressed data overwritten: its header still reads.
std::string Damaged(std::string png)
{
    // Skips past the four type letters to the first bytes of the compressed data. Every chunk
    // before it, IHDR included, is left as it was.
    const size_t data = png.find("IDAT") + 4;
    // Inverts at most eight bytes and stops at the string's end. The header check still passes but
    // decoding fails, which is why "does not decode" counts one decode below.
    for (size_t i = data; i < data + 8 && i < png.size(); ++i)
        png[i] = static_cast<char>(~png[i]);
    return png;
}

// A 200 reply carrying the given Content-Type. Reply takes its extra headers as CRLF-terminated
// lines.
std::string ImageReply(const std::string& type, const std::string& bytes)
{
    return Server::Reply("200 OK", "Content-Type: " + type + "\r\n", bytes);
}

// The result of one getText call, paired with lastError() read right after it, before a later call
// can change it.
struct Outcome
{
    bool ok = false;
    wxString error;
};

// Fixture with one scripted server and a client built on that server's address.
class HttpClientTest : public ::testing::Test
{
protected:
    // A server that failed to start would make every case fail as a connection error, so the test
    // stops here instead.
    void SetUp() override { ASSERT_TRUE(m_server.ok()); }

    // Runs getText for a path given in UTF-8 and captures the error string in the same step.
    Outcome text(const char* path, wxString& out)
    {
        const bool ok = m_client.getText(wxString::FromUTF8(path), out);
        return {ok, m_client.lastError()};
    }

    // Must stay declared before m_client. Members are initialised in declaration order, and
    // m_client's initialiser reads m_server.baseUrl().
    Server m_server;
    HttpClient m_client{wxString::FromUTF8(m_server.baseUrl().c_str()), LocalOptions()};
};

} // namespace

// Table of text replies. Each one is checked for acceptance, the LookupError, the reason line when
// given, and the character count of what the caller receives.
TEST_F(HttpClientTest, TextReplies)
{
    // Each piece is a two-byte UTF-8 sequence, so this is exactly Limit characters in 1,048,576
    // bytes, the largest text accepted.
    const std::string twoByteChars = Repeat("\xc3\xa9", Limit);           // 1 MiB
    // Four-byte sequences: still Limit characters but 2,097,152 bytes. Passing this case shows the
    // limit counts characters, not bytes.
    const std::string fourByteChars = Repeat("\xf0\x9f\x8e\xb5", Limit);  // 2 MiB
    const std::string onTheServer = "the server redirected the request to 127.0.0.1:" +
                                    std::to_string(m_server.port()) + ", and redirects are not followed";
    struct Case
    {
        const char* name;
        Server::Script script;
        // A null error means the reply must be accepted.
        const wxChar* error;   // null: accepted
        // Expected out.length() on success. For "plain text", 11 is "210 Found" plus CR LF. For
        // the byte-order mark case it is 9, because the three leading bytes are dropped.
        size_t chars;
        // Compared with errorReason() only when set. Cases without it check just the error
        // constant.
        const char* reason = nullptr; // the line below the error, when given
    };
    // Besides refusal reasons, the table pins down that a user name in a Location is not repeated
    // in the reason, that control bytes and non-ASCII bytes are cut from a quoted status line, and
    // that a Retry-After of 3600 seconds reads as 60 minutes.
    const Case cases[] = {
        {"plain text", {Server::Send(Server::Reply("200 OK", "", "210 Found\r\n"))}, nullptr, 11},
        {"an empty body", {Server::Send(Server::Reply("200 OK", "", ""))}, nullptr, 0},
        {"0x80000 characters", {Server::Send(Server::Reply("200 OK", "", twoByteChars))}, nullptr, Limit},
        {"one more character", {Server::Send(Server::Reply("200 OK", "", twoByteChars + "a"))}, LookupError::TooLarge,
         0},
        {"0x80000 characters of four bytes", {Server::Send(Server::Reply("200 OK", "", fourByteChars))}, nullptr, Limit},
        {"one more of four bytes", {Server::Send(Server::Reply("200 OK", "", fourByteChars + "\xf0\x9f\x8e\xb5"))},
         LookupError::TooLarge, 0},
        {"a byte-order mark is dropped", {Server::Send(Server::Reply("200 OK", "", "\xef\xbb\xbf" "210 Found"))},
         nullptr, 9},
        // Redirections are not followed, and say where they lead.
        {"a redirection on the server",
         {Server::Send(Server::Reply("301 Moved Permanently", "Location: /x\r\n", "moved"))}, LookupError::NoData, 0,
         onTheServer.c_str()},
        {"a redirection to another host",
         {Server::Send(Server::Reply("307 Temporary Redirect", "Location: https://user@other.example:8443/x?y\r\n",
                                     ""))},
         LookupError::NoData, 0, "the server redirected the request to other.example:8443, and redirects are not "
                                 "followed"},
        {"a redirection without a place", {Server::Send(Server::Reply("302 Found", "", ""))}, LookupError::NoData, 0,
         "the server redirected the request, and redirects are not followed"},
        {"a chunk size that is not hexadecimal",
         {Server::Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n")},
         LookupError::NoData, 0, "the reply is malformed (its chunked encoding does not read)"},
        {"a chunk of 2^64-1 bytes",
         {Server::Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffff\r\nabc\r\n0\r\n\r\n")},
         LookupError::NoData, 0, "the reply is malformed (its chunked encoding does not read)"},
        {"chunks", {Server::Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n")},
         nullptr, 3},
        {"a trailer", {Server::Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\nX-T: 1\r\n\r\n")},
         nullptr, 3},
        // The server closes after 1 MB of trailer lines.
        {"a trailer that does not end",
         {Server::Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n" +
                       Repeat("X-Filler: 0123456789\r\n", 50000))},
         LookupError::NoData, 0, "the reply's trailer is too long"},
        {"not found", {Server::Send(Server::Reply("404 Not Found", "", "no such page"))}, LookupError::NoData, 0,
         "the server refused the request: 404 Not Found"},
        {"forbidden, the status line's bytes printable only",
         {Server::Send(Server::Reply("403 No\x01 \xc3\xa9" "entry", "", ""))}, LookupError::NoData, 0,
         "the server refused the request: 403 No entry"},
        {"a server error", {Server::Send(Server::Reply("500 Internal Server Error", "", ""))}, LookupError::NoData, 0,
         "the server could not answer: 500 Internal Server Error"},
        // A server that asks for a pause: for as long as it says, when it says.
        {"too many requests", {Server::Send(Server::Reply("429 Too Many Requests", "", ""))}, LookupError::NoData, 0,
         "the server refused the request: 429 Too Many Requests (try again later)"},
        {"too many requests, for 30 seconds",
         {Server::Send(Server::Reply("429 Too Many Requests", "Retry-After: 30\r\n", ""))}, LookupError::NoData, 0,
         "the server refused the request: 429 Too Many Requests (try again in 30 seconds)"},
        {"too many requests, for an hour",
         {Server::Send(Server::Reply("429 Too Many Requests", "Retry-After: 3600\r\n", ""))}, LookupError::NoData, 0,
         "the server refused the request: 429 Too Many Requests (try again in 60 minutes)"},
        {"unavailable until a date",
         {Server::Send(Server::Reply("503 Service Unavailable", "Retry-After: Wed, 21 Oct 2026 07:28:00 GMT\r\n", ""))},
         LookupError::NoData, 0,
         "the server could not answer: 503 Service Unavailable (try again after Wed, 21 Oct 2026 07:28:00 GMT)"},
        // Codings are decoded only where they were asked for (not here).
        {"gzip not asked for", {Server::Send(Server::Reply("200 OK", "Content-Encoding: gzip\r\n", Gzip("210 Found")))},
         LookupError::NoData, 0, "the reply is compressed (gzip), which the request did not ask for"},
        {"br not asked for", {Server::Send(Server::Reply("200 OK", "Content-Encoding: br\r\n", "\x8b\x02\x80" "abc"))},
         LookupError::NoData, 0, "the reply is compressed (br), which the request did not ask for"},
        {"identity", {Server::Send(Server::Reply("200 OK", "Content-Encoding: identity\r\n", "210 Found"))}, nullptr,
         9},
        {"cut mid-stream",
         {Server::Send(Server::Reply("200 OK", "Content-Length: 1000\r\n", std::string(500, 'a')))},
         LookupError::NoData, 0, "the server closed the connection before the reply was complete"},
        // Strict UTF-8, never a partly decoded text.
        {"not UTF-8", {Server::Send(Server::Reply("200 OK", "", "abc\xff"))}, LookupError::NoData, 0,
         "the reply is not UTF-8 text"},
        {"an encoded surrogate", {Server::Send(Server::Reply("200 OK", "", "\xed\xa0\x80"))}, LookupError::NoData, 0},
        {"an overlong form", {Server::Send(Server::Reply("200 OK", "", "\xc0\xaf"))}, LookupError::NoData, 0},
        {"past U+10FFFF", {Server::Send(Server::Reply("200 OK", "", "\xf4\x90\x80\x80"))}, LookupError::NoData, 0},
        {"a cut character", {Server::Send(Server::Reply("200 OK", "", "ab\xe2\x82"))}, LookupError::NoData, 0},
        // libcurl refuses a Content-Length that is not a number.
        {"Content-Length: abc", {Server::Send(Server::Reply("200 OK", "Content-Length: abc\r\n", "text", false))},
         LookupError::NoData, 0},
        {"announced too large", {Server::Send("HTTP/1.1 200 OK\r\nContent-Length: 3000000\r\n\r\n"), Server::Stall()},
         LookupError::TooLarge, 0},
        {"not HTTP", {Server::Send("hello\r\n\r\n")}, LookupError::NoData, 0, "the reply is not HTTP"},
        {"headers without end", {Server::Send("HTTP/1.1 200 OK\r\n" + Repeat("X-Filler: 0123456789\r\n", 4000))},
         LookupError::NoData, 0, "the reply's headers are too long"},
    };
    // The counter gives each case its own path, e.g. "/text/0", so one case's script never answers
    // another's request.
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = "/text/" + std::to_string(n++);
        m_server.script(path, c.script);
        // A value the client must leave alone on failure. A partial write would show up as a
        // changed string.
        wxString out = wxS("before");
        const Outcome r = text(path.c_str(), out);
        EXPECT_EQ(c.error == nullptr, r.ok);
        // On success lastError() must be the empty string, not stale text from an earlier case.
        EXPECT_EQ(wxString(c.error ? c.error : wxS("")), r.error);
        if (c.reason)
        {
            EXPECT_EQ(wxString::FromUTF8(c.reason), m_client.errorReason());
        }
        // error() must agree with the bool result, case by case.
        EXPECT_EQ(c.error != nullptr, m_client.error());
        if (c.error)
            EXPECT_EQ(wxS("before"), out);
        else
            EXPECT_EQ(c.chars, out.length());
    }
}

// A failed request followed by a good one on the same client. Every error field must be reset by
// the success.
TEST_F(HttpClientTest, ASuccessClearsTheLastError)
{
    // script also takes a single reply string, besides the step lists used in the tables.
    m_server.script("/ok", Server::Reply("200 OK", "", "fine"));
    wxString out;
    // "/missing" has no script. The client reports whatever the server answers there as NoData.
    EXPECT_FALSE(text("/missing", out).ok);
    EXPECT_EQ(wxString(LookupError::NoData), m_client.lastError());
    EXPECT_TRUE(text("/ok", out).ok);
    EXPECT_EQ(wxS(""), m_client.lastError());
    EXPECT_EQ(wxS(""), m_client.errorReason());
    EXPECT_FALSE(m_client.error());
    EXPECT_EQ(wxS("fine"), out);
}

// A body with no Content-Length, longer than any text allowed, ends in TooLarge, and the client
// stops reading soon after the limit.
TEST_F(HttpClientTest, AnEndlessTextIsReadToItsLimitOnly)
{
    // 5 MB without a Content-Length: the body ends when the server closes.
    m_server.script("/endless", Server::Reply("200 OK", "", std::string(5000000, 'a'), false));
    wxString out;
    const Outcome r = text("/endless", out);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(wxString(LookupError::TooLarge), r.error);
    // 4 * Limit = 2,097,152 bytes, the most that Limit characters can take in UTF-8. The client
    // has read past that before giving up.
    EXPECT_GT(m_client.bytesRead(), 4 * Limit);
    // It stops within 16,384 bytes beyond that point, far short of the 5,000,000 bytes the server
    // would send.
    EXPECT_LE(m_client.bytesRead(), 4 * Limit + 16384);
}

// Clients whose server cannot be reached. Each case fails with Connect, and the reason tells which
// way it failed.
TEST_F(HttpClientTest, ConnectionFailures)
{
    const std::string refused = ClosedPortUrl();

    // A name that is never looked up (the tests resolve nothing but 127.0.0.1), a
    // closed port, and addresses that are not set.
    const std::pair<std::string, const char*> cases[] = {
        {"http://no-such-host.invalid", nullptr},
        {refused, "the server refused the connection"},
        {"", "the server's address is not set"},
        {"ftp://127.0.0.1", "the server's address is not set"},
    };
    // Each case builds its own client, because the server address is fixed at construction.
    for (const auto& [server, reason] : cases)
    {
        SCOPED_TRACE(server);
        HttpClient client(wxString::FromUTF8(server.c_str()), LocalOptions());
        wxString out;
        EXPECT_FALSE(client.getText(wxS("/x"), out));
        EXPECT_EQ(wxString(LookupError::Connect), client.lastError());
        EXPECT_TRUE(client.error());
        // The text for an unresolvable host is not fixed by these tests, so only its presence is
        // checked.
        if (reason)
            EXPECT_EQ(wxString::FromUTF8(reason), client.errorReason());
        else
            EXPECT_FALSE(client.errorReason().empty());
    }
}

// What the caller passes as a path is sent as the request target on the configured server, never
// as a new host or URL.
TEST_F(HttpClientTest, ThePathStaysOnTheServer)
{
    wxString out;
    // The results are not checked. Only what the server logged matters here.
    text("/a b#c?x=\xc3\xa9&y=1+2", out);
    text("@elsewhere.example/x", out);
    const std::vector<Server::Request> log = m_server.requests();
    ASSERT_EQ(2u, log.size());
    // The space and '#' are percent-encoded, so '#' does not start a fragment. The two-byte UTF-8
    // sequence is encoded byte by byte, while '?', '&', '=' and '+' pass through.
    EXPECT_EQ("/a%20b%23c?x=%C3%A9&y=1+2", log[0].target());
    // A leading slash is added, so "@elsewhere.example" stays in the path and never becomes part
    // of the host.
    EXPECT_EQ("/@elsewhere.example/x", log[1].target());
    EXPECT_EQ("GET /@elsewhere.example/x HTTP/1.1", log[1].line);
    // The Host header still names the test server.
    EXPECT_EQ("127.0.0.1:" + std::to_string(m_server.port()), log[1].header("Host"));
}

// setHeader replaces an earlier value, and an empty value removes the header. A value containing
// CR LF is not sent at all, so it cannot add a line of its own.
TEST_F(HttpClientTest, RequestHeaders)
{
    m_client.setHeader(wxS("Accept"), wxS("application/xml"));
    m_client.setHeader(wxS("X-Two"), wxS("a"));
    m_client.setHeader(wxS("X-Two"), wxS("b"));
    m_client.setHeader(wxS("X-Gone"), wxS("c"));
    m_client.setHeader(wxS("X-Gone"), wxS(""));
    m_client.setHeader(wxS("X-Bad"), wxS("a\r\nX-Injected: 1"));
    wxString out;
    text("/h", out);
    const std::vector<Server::Request> log = m_server.requests();
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ("application/xml", log[0].header("Accept"));
    EXPECT_EQ("b", log[0].header("X-Two"));
    EXPECT_EQ("", log[0].header("X-Gone"));
    EXPECT_EQ("", log[0].header("X-Bad"));
    EXPECT_EQ("", log[0].header("X-Injected"));
    // The client asks the server to close the connection after each reply.
    EXPECT_EQ("close", log[0].header("Connection"));
}

// Table of picture downloads. Each case checks the result, the content type handed back, the bytes
// and count, how many decodes ran, and that nothing past the limit was read.
TEST_F(HttpClientTest, ImageReplies)
{
    const std::string png = Encoded(wxBITMAP_TYPE_PNG);
    const std::string jpeg = Encoded(wxBITMAP_TYPE_JPEG);
    // The encoded PNG followed by zero bytes up to exactly Limit. It is accepted whole, so
    // trailing filler is kept and a body of Limit bytes is within bounds.
    std::string atLimit = png;
    atLimit.resize(Limit, '\0');   // filler after the picture's end
    struct Case
    {
        const char* name;
        Server::Script script;
        const wxChar* error;
        // Set from the reply's Content-Type even when the picture is then refused. It stays empty
        // when the reply is refused before that point.
        const char* type;          // the content type the caller gets
        std::string bytes;         // the picture when accepted
    };
    // Some pairings to note. "one byte more" announces 524,289 bytes (Limit + 1) and is refused
    // without waiting for the stalled body. A picture needs a numeric Content-Length. Any byte
    // beyond the announced length, even one sent after a pause, fails the reply. A type with
    // parameters counts as another type.
    const Case cases[] = {
        {"a PNG", {Server::Send(ImageReply("image/png", png))}, nullptr, "image/png", png},
        {"a JPEG", {Server::Send(ImageReply("image/jpeg", jpeg))}, nullptr, "image/jpeg", jpeg},
        {"0x80000 bytes", {Server::Send(ImageReply("image/png", atLimit))}, nullptr, "image/png", atLimit},
        // Refused at once: the server holds the body back.
        {"one byte more",
         {Server::Send("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 524289\r\n\r\n"),
          Server::Stall()},
         LookupError::ImageTooBig, "", ""},
        {"parameters", {Server::Send(ImageReply("image/jpeg; x=y", jpeg))}, LookupError::ImageFormat,
         "image/jpeg; x=y", ""},
        {"another type", {Server::Send(ImageReply("image/gif", png))}, LookupError::ImageFormat, "image/gif", ""},
        {"no type", {Server::Send(Server::Reply("200 OK", "", png))}, LookupError::ImageFormat, "", ""},
        {"no length", {Server::Send(Server::Reply("200 OK", "Content-Type: image/png\r\n", png, false))},
         LookupError::NoData, "", ""},
        // libcurl would refuse it too; the Part's client downloaded it anyway.
        {"Content-Length: abc",
         {Server::Send(Server::Reply("200 OK", "Content-Type: image/png\r\nContent-Length: abc\r\n", png, false))},
         LookupError::NoData, "", ""},
        {"cut mid-stream",
         {Server::Send(Server::Reply("200 OK",
                                     "Content-Type: image/png\r\nContent-Length: " + std::to_string(png.size()) +
                                         "\r\n",
                                     png.substr(0, png.size() / 2), false))},
         LookupError::NoData, "image/png", ""},
        {"longer than announced",
         {Server::Send(Server::Reply("200 OK",
                                     "Content-Type: image/png\r\nContent-Length: " + std::to_string(png.size()) +
                                         "\r\n",
                                     png + "more", false))},
         LookupError::NoData, "image/png", ""},
        {"the rest after a pause",
         {Server::Send(Server::Reply("200 OK",
                                     "Content-Type: image/png\r\nContent-Length: " + std::to_string(png.size()) +
                                         "\r\n",
                                     png, false)),
          Server::Pause(200), Server::Send("more")},
         LookupError::NoData, "image/png", ""},
        {"PNG bytes as JPEG", {Server::Send(ImageReply("image/jpeg", png))}, LookupError::ImageIncorrect,
         "image/jpeg", ""},
        {"30,000 pixels a side", {Server::Send(ImageReply("image/png", HugePngHeader()))},
         LookupError::ImageIncorrect, "image/png", ""},
        {"1201 pixels a side", {Server::Send(ImageReply("image/png", Encoded(wxBITMAP_TYPE_PNG, 1201)))},
         LookupError::ImageIncorrect, "image/png", ""},
        {"does not decode", {Server::Send(ImageReply("image/png", Damaged(png)))},
         LookupError::ImageIncorrect, "image/png", ""},
        // The toolkit decodes it, the missing rows grey.
        {"a JPEG without its end", {Server::Send(ImageReply("image/jpeg", jpeg.substr(0, jpeg.size() - 2)))},
         LookupError::ImageIncorrect, "image/jpeg", ""},
        {"a text chunk failing its CRC",
         {Server::Send(ImageReply("image/png", PngWithChunks(png, PngChunk("tEXt", std::string("Title\0a", 7), true))))},
         LookupError::ImageIncorrect, "image/png", ""},
        // Refused before any decode: they would inflate to 490 MB.
        {"compressed texts of 7 MB each",
         {Server::Send(ImageReply("image/png", PngWithChunks(png, ZtxtChunks(70, 7000000))))},
         LookupError::ImageIncorrect, "image/png", ""},
        // Pictures that ended the program in the toolkit's decoders: not what they claim.
        {"a TGA whose colour map starts at entry 16", {Server::Send(ImageReply("image/png", TgaMapFromEntry16()))},
         LookupError::ImageIncorrect, "image/png", ""},
        {"a PNM of maxval 0", {Server::Send(ImageReply("image/jpeg", PnmOfMaxvalZero()))},
         LookupError::ImageIncorrect, "image/jpeg", ""},
        {"not found", {Server::Send(Server::Reply("404 Not Found", "Content-Type: image/png\r\n", png))},
         LookupError::NoData, "", ""},
    };
    // As in the text table, one path per case.
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = "/image/" + std::to_string(n++);
        m_server.script(path, c.script);
        wxString type;
        // Sentinels: on failure both must come back unchanged, "kept" and -1.
        std::string bytes = "kept";
        int count = -1;
        // The decode counter before the call. The difference afterwards is the number of decodes
        // this call started.
        const long long decodes = PictureDecodeCount();
        // The time bound also covers the stalling cases, so a refusal must come from the announced
        // length, without waiting for the body.
        const auto start = Clock::now();
        const bool ok = m_client.getImage(wxString::FromUTF8(path.c_str()), type, bytes, &count);
        EXPECT_LT(Clock::now() - start, ScaledBound(kWaitBound));
        EXPECT_EQ(c.error == nullptr, ok);
        EXPECT_EQ(wxString(c.error ? c.error : wxS("")), m_client.lastError());
        EXPECT_EQ(wxString::FromUTF8(c.type), type);
        if (c.error)
        {
            EXPECT_EQ("kept", bytes);
            EXPECT_EQ(-1, count);
        }
        else
        {
            EXPECT_EQ(c.bytes, bytes);
            // On success the count is the picture's size in bytes.
            EXPECT_EQ(static_cast<int>(c.bytes.size()), count);
        }
        // A picture is decoded once, and only after its header was accepted.
        const bool headerOk = c.error == nullptr || std::string(c.name) == "does not decode" ||
                              std::string(c.name) == "a JPEG without its end" ||
                              std::string(c.name) == "a text chunk failing its CRC";
        EXPECT_EQ(headerOk ? 1 : 0, PictureDecodeCount() - decodes);
        // Holds in every case, including a stalled body announced one byte over Limit.
        EXPECT_LE(m_client.bytesRead(), Limit);
    }
}

// XML comes from the reply bytes alone. Any document type is refused before its entities are read,
// and a failure never touches the caller's wxXmlDocument.
TEST_F(HttpClientTest, XmlIsParsedFromMemoryWithoutADocumentType)
{
    // A local file for the external entity to point at. Resolving the entity would put "TOPSECRET"
    // into the tree.
    TempDir dir;
    ASSERT_TRUE(WriteAll(dir.file(wxS("secret.txt")), "TOPSECRET"));
    const std::string secretUrl = "file://" + std::string(dir.file(wxS("secret.txt")).utf8_str());
    // Nested entities: each level holds ten references to the one below, so lol9 stands for 10^9
    // copies of "lol", some 3 GB if expanded.
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
    laughs += "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n";
    for (int i = 2; i <= 9; ++i)
        laughs += "<!ENTITY lol" + std::to_string(i) + " \"" +
                  Repeat("&lol" + std::to_string(i - 1) + ";", 10) + "\">\n";
    laughs += "]>\n<lolz>&lol9;</lolz>\n";
    const std::string external = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ENTITY x SYSTEM \"" + secretUrl +
                                 "\">\n]>\n<r>&x;</r>\n";
    // 500 KB of references to one entity of 1000 bytes in attribute values: some 40 MB
    // once expanded, within expat's limit of amplification.
    std::string plain = "<?xml version=\"1.0\"?>\n<!DOCTYPE resp [\n<!ENTITY e \"" + std::string(1000, 'e') +
                        "\">\n]>\n<resp stat=\"ok\">";
    // Appends until the document reaches at least 500,000 bytes.
    while (plain.size() < 500000)
        plain += "<i v=\"&e;\"/>";
    plain += "</resp>";

    // A well-formed reply with a declared UTF-8 encoding and non-ASCII content, checked node by
    // node below.
    m_server.script("/ok", Server::Reply("200 OK", "Content-Type: text/xml\r\n",
                                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><resp stat=\"ok\"><release "
                                         "id=\"1\">Caf\xc3\xa9</release></resp>"));
    m_server.script("/laughs", Server::Reply("200 OK", "", laughs));
    m_server.script("/external", Server::Reply("200 OK", "", external));
    m_server.script("/entities", Server::Reply("200 OK", "", plain));
    // The tags close out of order, so it does not parse.
    m_server.script("/broken", Server::Reply("200 OK", "", "<resp><unclosed></resp>"));
    // 700 KB of nesting: deeper than any reply, refused before any tree is built.
    m_server.script("/deep", Server::Reply("200 OK", "", Repeat("<a>", 100000) + Repeat("</a>", 100000)));
    // 100,000 open elements that never close.
    m_server.script("/deep-unclosed", Server::Reply("200 OK", "", "<resp>" + Repeat("<a>", 100000)));
    // A root element with 100 attributes, also refused with a Parse error.
    std::string attributes = "<resp stat=\"ok\"";
    for (int i = 0; i < 100; ++i)
        attributes += " a" + std::to_string(i) + "=\"\"";
    m_server.script("/attributes", Server::Reply("200 OK", "", attributes + "/>"));
    // Only whitespace, so there is no root element.
    m_server.script("/blank", Server::Reply("200 OK", "", " \r\n"));

    // One document is reused for all calls. After "/ok" its root is "resp", and each later failure
    // must leave that root in place.
    wxXmlDocument doc;
    ASSERT_TRUE(m_client.getXml(wxS("/ok"), doc));
    ASSERT_NE(nullptr, doc.GetRoot());
    EXPECT_EQ(wxS("resp"), doc.GetRoot()->GetName());
    EXPECT_EQ(wxS("ok"), doc.GetRoot()->GetAttribute(wxS("stat")));
    EXPECT_EQ(wxString::FromUTF8("Caf\xc3\xa9"), doc.GetRoot()->GetChildren()->GetNodeContent());

    // A document type is refused before any of its declarations is read.
    for (const wxChar* path : {wxS("/laughs"), wxS("/external"), wxS("/entities")})
    {
        SCOPED_TRACE(path);
        // The time bound shows the entity declarations were not expanded before the refusal.
        const auto start = Clock::now();
        EXPECT_FALSE(m_client.getXml(path, doc));
        EXPECT_LT(Clock::now() - start, ScaledBound(kWaitBound));
        EXPECT_EQ(wxString(LookupError::Parse), m_client.lastError());
        EXPECT_EQ(wxS("the reply declares a document type"), m_client.errorReason());
        EXPECT_EQ(wxS("resp"), doc.GetRoot()->GetName());
    }

    // A failure leaves the caller's document as it was.
    EXPECT_FALSE(m_client.getXml(wxS("/broken"), doc));
    EXPECT_EQ(wxString(LookupError::Parse), m_client.lastError());
    EXPECT_EQ(wxS("resp"), doc.GetRoot()->GetName());
    // A fetch failure reports NoData, not Parse, and also leaves the document alone.
    EXPECT_FALSE(m_client.getXml(wxS("/missing"), doc));
    EXPECT_EQ(wxString(LookupError::NoData), m_client.lastError());
    EXPECT_EQ(wxS("resp"), doc.GetRoot()->GetName());
    for (const wxChar* path : {wxS("/deep"), wxS("/deep-unclosed"), wxS("/attributes"), wxS("/blank")})
    {
        SCOPED_TRACE(path);
        EXPECT_FALSE(m_client.getXml(path, doc));
        EXPECT_EQ(wxString(LookupError::Parse), m_client.lastError());
        EXPECT_FALSE(m_client.errorReason().empty());
        EXPECT_EQ(wxS("resp"), doc.GetRoot()->GetName());
    }
}

// The per-wait limit ends silent transfers after that many seconds, yet does not cap a transfer
// that keeps sending.
TEST_F(HttpClientTest, EachWaitIsBounded)
{
    // LocalOptions(1) gives a one-second wait limit, as the reason text below shows.
    HttpClient client(wxString::FromUTF8(m_server.baseUrl().c_str()), LocalOptions(1));
    // The headers promise 10 bytes, only 3 arrive, then nothing, so the wait runs out mid-body.
    m_server.script("/stall", {Server::Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"), Server::Stall()});
    // Not even a status line is sent.
    m_server.script("/silent", {Server::Stall()});
    // Slower than the time-out in all, but no wait is longer than it.
    m_server.script("/trickle", Server::Trickle(Server::Reply("200 OK", "", "slowly"), 8, 300));
    for (const char* path : {"/stall", "/silent"})
    {
        SCOPED_TRACE(path);
        const auto start = Clock::now();
        wxString out;
        EXPECT_FALSE(client.getText(wxString::FromUTF8(path), out));
        EXPECT_EQ(wxString(LookupError::NoData), client.lastError());
        EXPECT_EQ(wxS("the server sent nothing for 1 second"), client.errorReason());
        // At least the limit, and well below the ten seconds of a limit that did not apply.
        const auto waited = Clock::now() - start;
        // The client does not give up before the full second.
        EXPECT_GE(waited, std::chrono::milliseconds(1000));
        EXPECT_LT(waited, ScaledBound(std::chrono::milliseconds(9000)));
    }
    wxString out;
    const auto start = Clock::now();
    EXPECT_TRUE(client.getText(wxS("/trickle"), out));
    // Over a second in total, yet accepted: the limit applies to each wait, not to the whole
    // transfer.
    EXPECT_GT(Clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_EQ(wxS("slowly"), out);
}

// A server that sends a byte now and then is within the wait for each byte, but not
// within the limit of the whole request.
TEST_F(HttpClientTest, TheWholeRequestIsBounded)
{
    // A long per-wait limit (10 s), while requestSeconds caps the whole request at 2 s.
    HttpOptions options = LocalOptions(10);
    options.requestSeconds = 2;
    HttpClient client(wxString::FromUTF8(m_server.baseUrl().c_str()), options);
    // 600 body bytes paced slowly enough that the whole reply takes longer than 2 seconds, though
    // no single wait reaches 10.
    m_server.script("/body", Server::Trickle(Server::Reply("200 OK", "", std::string(600, 'a')), 1, 100));
    // Header lines that keep coming, so the cap also applies before the body starts.
    m_server.script("/headers", Server::Trickle("HTTP/1.1 200 OK\r\n" + Repeat("X-Filler: 1\r\n", 100), 1, 100));
    for (const char* path : {"/body", "/headers"})
    {
        SCOPED_TRACE(path);
        const auto start = Clock::now();
        wxString out = wxS("before");
        EXPECT_FALSE(client.getText(wxString::FromUTF8(path), out));
        const auto waited = Clock::now() - start;
        EXPECT_EQ(wxString(LookupError::NoData), client.lastError());
        EXPECT_EQ(wxS("the reply took longer than 2 seconds"), client.errorReason());
        // A body cut short by the cap is never handed to the caller.
        EXPECT_EQ(wxS("before"), out);
        EXPECT_GE(waited, std::chrono::milliseconds(2000));
        EXPECT_LT(waited, ScaledBound(std::chrono::seconds(20)));
    }
}

// The client calls waitHook repeatedly while it waits. On the third call the hook starts a request
// on the same client, and on the tenth it aborts the running one.
TEST_F(HttpClientTest, StopFromTheWaitingHookEndsTheTransfer)
{
    m_server.script("/stall", {Server::Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"), Server::Stall()});
    m_server.script("/other", Server::Reply("200 OK", "", "other"));
    // A time limit far beyond the wait bound: an end within the bound is the abort's.
    HttpOptions options = LocalOptions(600);
    int polls = 0;
    // Set once c exists. The hook runs only inside a request, which begins after this is assigned.
    HttpClient* client = nullptr;
    // Starts true, so only a failing nested call can turn it false.
    bool nested = true;
    options.waitHook = [&] {
        ++polls;
        if (polls == 3)
        {
            // A request asked for meanwhile fails and leaves the running one alone.
            wxString other;
            // Called while c is already in a request. It must return false and leave the running
            // transfer alone.
            nested = client->getText(wxS("/other"), other);
        }
        if (polls == 10)
            client->abort();
    };
    HttpClient c(wxString::FromUTF8(m_server.baseUrl().c_str()), options);
    client = &c;
    const auto start = Clock::now();
    wxString out = wxS("before");
    EXPECT_FALSE(c.getText(wxS("/stall"), out));
    EXPECT_LT(Clock::now() - start, ScaledBound(kWaitBound));
    // Exactly ten calls: after abort() the hook is not called again.
    EXPECT_EQ(10, polls);
    EXPECT_FALSE(nested);
    EXPECT_EQ(wxString(LookupError::NoData), c.lastError());
    EXPECT_EQ(wxS("before"), out);
    // The client is free again after the abort, so the next request can run.
    EXPECT_FALSE(c.isBusy());

    // Stop outside a request changes nothing for the next one.
    c.abort();
    EXPECT_TRUE(c.getText(wxS("/other"), out));
    EXPECT_EQ(wxS("other"), out);
}

// TLS trust comes only from the CA file given in the options. A missing CA file, a certificate for
// another name, and plain HTTP to a TLS port all fail.
TEST(HttpClientTls, TheServerIsTrustedThroughTheCaFileOnly)
{
    // Local serves a certificate valid for 127.0.0.1. OtherName's certificate names a different
    // host.
    Server local(Server::Tls::Local);
    Server other(Server::Tls::OtherName);
    ASSERT_TRUE(local.ok());
    ASSERT_TRUE(other.ok());
    local.script("/x", Server::Reply("200 OK", "", "secure"));
    other.script("/x", Server::Reply("200 OK", "", "secure"));

    HttpOptions trusting = LocalOptions();
    trusting.caFile = wxString::FromUTF8(local.caFile().c_str());
    HttpClient client(wxString::FromUTF8(local.baseUrl().c_str()), trusting);
    wxString out;
    EXPECT_TRUE(client.getText(wxS("/x"), out));
    EXPECT_EQ(wxS("secure"), out);

    // Without its certificate, and with a certificate for another name.
    HttpClient untrusting(wxString::FromUTF8(local.baseUrl().c_str()), LocalOptions());
    EXPECT_FALSE(untrusting.getText(wxS("/x"), out));
    EXPECT_EQ(wxString(LookupError::Connect), untrusting.lastError());
    EXPECT_EQ(wxS("the server's certificate is not trusted"), untrusting.errorReason());

    HttpOptions otherCa = LocalOptions();
    otherCa.caFile = wxString::FromUTF8(other.caFile().c_str());
    HttpClient misnamed(wxString::FromUTF8(other.baseUrl().c_str()), otherCa);
    EXPECT_FALSE(misnamed.getText(wxS("/x"), out));
    EXPECT_EQ(wxString(LookupError::Connect), misnamed.lastError());
    EXPECT_EQ(wxS("the server's certificate names another host"), misnamed.errorReason());

    // Plain HTTP to the TLS port reads no reply.
    HttpClient plain(wxS("http://127.0.0.1:") + wxString::Format(wxS("%d"), local.port()), LocalOptions(2));
    EXPECT_FALSE(plain.getText(wxS("/x"), out));

    // Only the trusting client's request reached the handler. The plain-HTTP attempt is not logged
    // as a request.
    EXPECT_EQ(1u, local.requests().size());
    EXPECT_TRUE(other.requests().empty());
}

// Certificates out of their dates and a server that wants the client's certificate:
// each reason says which, and the certificate is the trusted one in each case.
TEST(HttpClientTls, ReasonsNameTheCertificateProblem)
{
    // Each certificate problem gets its own reason, while the error constant is Connect in every
    // case.
    const struct
    {
        Server::Tls tls;
        const wxChar* error;
        const wxChar* reason;
    } cases[] = {
        {Server::Tls::Expired, LookupError::Connect, wxS("the server's certificate has expired")},
        {Server::Tls::NotYetValid, LookupError::Connect,
         wxS("the server's certificate is not valid yet (is this computer's clock right?)")},
        {Server::Tls::ClientCert, LookupError::Connect,
         wxS("the server asks for a client certificate, which this program does not have")},
    };
    for (const auto& c : cases)
    {
        // A fresh server per case, trusted through its own caFile, so trust is never the cause of
        // the failure.
        Server server(c.tls);
        ASSERT_TRUE(server.ok());
        server.script("/x", Server::Reply("200 OK", "", "secure"));
        HttpOptions options = LocalOptions();
        options.caFile = wxString::FromUTF8(server.caFile().c_str());
        HttpClient client(wxString::FromUTF8(server.baseUrl().c_str()), options);
        wxString out;
        EXPECT_FALSE(client.getText(wxS("/x"), out)) << c.reason;
        EXPECT_EQ(wxString(c.error), client.lastError()) << c.reason;
        EXPECT_EQ(wxString(c.reason), client.errorReason());
    }
}

// A proxy that refuses the connection is named (without the user and password its
// address may carry); with no proxy, or one the host is exempt from, the server is.
TEST(HttpClientProxy, ARefusingProxyIsNamed)
{
    // The proxy is named by host and port without the user and password its address carries. A
    // host in no_proxy, or no proxy at all, sends the request straight to the server.
    Server server;
    ASSERT_TRUE(server.ok());
    server.script("/x", Server::Reply("200 OK", "", "direct"));
    const std::string closed = ClosedPortUrl();                 // "http://127.0.0.1:<port>"
    const std::string closedHost = closed.substr(strlen("http://"));
    // Its destructor clears the proxy variables whenever the test leaves scope, so other tests
    // start without a proxy.
    struct Env
    {
        ~Env() { TestHttpServer::ClearProxyVariables(); }
    } restore;

    // A proxy with credentials and a trailing slash, on a closed port. The expected reason holds
    // neither.
    setenv("http_proxy", ("http://user:secret@" + closedHost + "/").c_str(), 1);
    HttpClient viaProxy(wxString::FromUTF8(server.baseUrl().c_str()), LocalOptions());
    wxString out;
    EXPECT_FALSE(viaProxy.getText(wxS("/x"), out));
    EXPECT_EQ(wxString(LookupError::Connect), viaProxy.lastError());
    EXPECT_EQ(wxS("the proxy ") + wxString::FromUTF8(closedHost.c_str()) + wxS(" refused the connection"),
              viaProxy.errorReason());
    // The server got nothing, so the request went to the proxy only.
    EXPECT_TRUE(server.requests().empty());

    // The host is exempt: the request goes straight to the server.
    setenv("no_proxy", "localhost,127.0.0.1", 1);
    HttpClient exempt(wxString::FromUTF8(server.baseUrl().c_str()), LocalOptions());
    EXPECT_TRUE(exempt.getText(wxS("/x"), out));
    EXPECT_EQ(wxS("direct"), out);

    // No proxy: the closed port is the server's.
    TestHttpServer::ClearProxyVariables();
    // The closed port is now the server itself, so the reason names the server, not a proxy.
    HttpClient direct(wxString::FromUTF8(closed.c_str()), LocalOptions());
    EXPECT_FALSE(direct.getText(wxS("/x"), out));
    EXPECT_EQ(wxS("the server refused the connection"), direct.errorReason());
}

// A proxy that wants a user name and password says so, for a plain request as for the
// tunnel of an https one; through the tunnel, the server's own reply is read.
TEST(HttpClientProxy, TheProxysAnswersAreTheProxys)
{
    Server proxy;
    Server plain;
    Server secure(Server::Tls::Local);
    ASSERT_TRUE(proxy.ok() && plain.ok() && secure.ok());
    struct Env
    {
        ~Env() { TestHttpServer::ClearProxyVariables(); }
    } restore;
    const std::string proxyHost = proxy.baseUrl().substr(strlen("http://"));
    const std::string tunnel = "127.0.0.1:" + std::to_string(secure.port());
    const std::string auth = Server::Reply("407 Proxy Authentication Required",
                                           "Proxy-Authenticate: Basic realm=\"proxy\"\r\n", "");
    // A plain request reaches the proxy with the full URL as its target, while an https request
    // asks for a tunnel by host and port. The script keys match each form.
    proxy.script(plain.baseUrl() + "/x", auth);
    proxy.script(tunnel, auth);
    HttpOptions options = LocalOptions();
    options.caFile = wxString::FromUTF8(secure.caFile().c_str());

    const struct
    {
        const char* variable;
        std::string proxy;
        const Server& server;
        // What follows the proxy's host in the reason. With no credentials the proxy asks for
        // them. With them, it did not accept them.
        std::string reason;
    } cases[] = {
        {"http_proxy", "http://" + proxyHost, plain, " asks for a user name and password"},
        {"https_proxy", "http://" + proxyHost, secure, " asks for a user name and password"},
        {"http_proxy", "http://user:secret@" + proxyHost, plain,
         " did not accept the user name and password in its address"},
        {"https_proxy", "http://user:secret@" + proxyHost, secure,
         " did not accept the user name and password in its address"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.proxy + " for " + c.server.baseUrl());
        // Cleared each time, so exactly one variable is set per case.
        TestHttpServer::ClearProxyVariables();
        setenv(c.variable, c.proxy.c_str(), 1);
        HttpClient client(wxString::FromUTF8(c.server.baseUrl().c_str()), options);
        wxString out;
        EXPECT_FALSE(client.getText(wxS("/x"), out));
        EXPECT_EQ(wxString(LookupError::Connect), client.lastError());
        EXPECT_EQ(wxString::FromUTF8(("the proxy " + proxyHost + c.reason).c_str()), client.errorReason());
    }
    // The plain and secure servers never got a request, so the 407 answers were the proxy's alone.
    EXPECT_TRUE(plain.requests().empty());
    EXPECT_TRUE(secure.requests().empty());

    // A tunnel refused for another reason.
    TestHttpServer::ClearProxyVariables();
    setenv("https_proxy", ("http://" + proxyHost).c_str(), 1);
    // A CONNECT refused with another status is reported with that status.
    proxy.script(tunnel, Server::Reply("403 Forbidden", "", ""));
    HttpClient refused(wxString::FromUTF8(secure.baseUrl().c_str()), options);
    wxString out;
    EXPECT_FALSE(refused.getText(wxS("/x"), out));
    EXPECT_EQ(wxString(LookupError::Connect), refused.lastError());
    EXPECT_EQ(wxString::FromUTF8(("the proxy " + proxyHost + " refused to connect to the server (status 403)").c_str()),
              refused.errorReason());

    // The proxy opens the tunnel: a refusal is the server's, and so are a text and a picture.
    proxy.script(tunnel, {Server::Send("HTTP/1.1 200 Connection established\r\n\r\n"), Server::Tunnel(secure.port())});
    const std::string png = Encoded(wxBITMAP_TYPE_PNG);
    secure.script("/x", Server::Reply("404 Not Found", "", "no such page"));
    secure.script("/y", Server::Reply("200 OK", "", "through"));
    secure.script("/z", ImageReply("image/png", png));
    HttpClient client(wxString::FromUTF8(secure.baseUrl().c_str()), options);
    out = wxS("before");
    EXPECT_FALSE(client.getText(wxS("/x"), out));
    // Through the tunnel, the 404 is the server's and is reported as such.
    EXPECT_EQ(wxS("the server refused the request: 404 Not Found"), client.errorReason());
    EXPECT_EQ(wxS("before"), out);
    EXPECT_TRUE(client.getText(wxS("/y"), out)) << client.errorReason();
    EXPECT_EQ(wxS("through"), out);
    wxString type;
    std::string bytes;
    EXPECT_TRUE(client.getImage(wxS("/z"), type, bytes)) << client.errorReason();
    EXPECT_EQ(png, bytes);
    // Exactly the three requests made through the tunnel. Every earlier attempt was stopped at the
    // proxy.
    EXPECT_EQ(3u, secure.requests().size());
}

// A proxy that fails the tunnel of an https request is named by its host and port: one
// that closes after CONNECT, and one that answers 200 and then closes or sends no TLS.
TEST(HttpClientProxy, AProxyThatFailsTheTunnelIsNamed)
{
    Server proxy;
    Server secure(Server::Tls::Local);
    ASSERT_TRUE(proxy.ok() && secure.ok());
    struct Env
    {
        ~Env() { TestHttpServer::ClearProxyVariables(); }
    } restore;
    const std::string proxyHost = proxy.baseUrl().substr(strlen("http://"));
    const std::string tunnel = "127.0.0.1:" + std::to_string(secure.port());
    const std::string established = "HTTP/1.1 200 Connection established\r\n\r\n";
    // Credentials sit in the proxy's address, yet no reason below contains them.
    setenv("https_proxy", ("http://user:secret@" + proxyHost).c_str(), 1);
    HttpOptions options = LocalOptions();
    options.caFile = wxString::FromUTF8(secure.caFile().c_str());

    const struct
    {
        const char* name;
        Server::Script script;
        std::string reason;
    } cases[] = {
        {"closed after CONNECT", {}, " closed the connection without connecting to the server"},
        {"closed after 200", {Server::Send(established)}, ""},
        {"no TLS after 200", {Server::Send(established + "HTTP/1.1 400 Bad Request\r\n\r\n")}, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        proxy.script(tunnel, c.script);
        HttpClient client(wxString::FromUTF8(secure.baseUrl().c_str()), options);
        wxString out;
        EXPECT_FALSE(client.getText(wxS("/x"), out));
        EXPECT_EQ(wxString(LookupError::Connect), client.lastError());
        // An empty reason picks the message for a tunnel that opened but where TLS could not be
        // set up.
        const std::string reason = c.reason.empty()
                                       ? "the secure connection through the proxy " + proxyHost + " could not be set up"
                                       : "the proxy " + proxyHost + c.reason;
        EXPECT_EQ(wxString::FromUTF8(reason.c_str()), client.errorReason());
    }
    // The secure server was never reached in any case.
    EXPECT_TRUE(secure.requests().empty());
}
