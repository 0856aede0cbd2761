#include <gtest/gtest.h>

#include "LookupTestSupport.h"
#include "TestHttpServer.h"
#include "lookup/AmazonCoverLookup.h"
#include "lookup/DiscogsCoverLookup.h"
#include "lookup/LookupErrors.h"

#include <wx/log.h>

namespace
{

using Server = TestHttpServer;

// 2011-08-23T09:05:03Z
constexpr std::time_t FixedTime = 1314090303;
const char* const AccessKey = "AKIAIOSFODNN7EXAMPLE";
const char* const SecretKey = "1234567890abcdefghijklmnopqrstuvwxyzABCD";

wxString Address(const Server& server)
{
    return wxString::FromUTF8(server.baseUrl().c_str());
}

std::string PngReply(const std::string& bytes)
{
    return Server::Reply("200 OK", "Content-Type: image/png\r\n", bytes);
}

std::vector<std::string> Targets(const Server& server)
{
    std::vector<std::string> out;
    for (const Server::Request& r : server.requests())
        out.push_back(r.target());
    return out;
}

std::vector<int> Types(const std::vector<Cover>& covers)
{
    std::vector<int> out;
    for (const Cover& c : covers)
        out.push_back(c.pictureType());
    return out;
}

LookupSettings Store(const wxString& server)
{
    LookupSettings s;
    s.storeServer = server;
    s.storeAccessKey = wxString::FromUTF8(AccessKey);
    s.storeSecretKey = wxString::FromUTF8(SecretKey);
    s.storeAssociateTag = wxS("mytag-20");
    return s;
}

// An ItemLookup reply around these items.
std::string ItemReply(const std::string& items)
{
    return Server::Reply(
        "200 OK", "Content-Type: text/xml;charset=UTF-8\r\n",
        "<?xml version=\"1.0\" ?><ItemLookupResponse "
        "xmlns=\"http://webservices.amazon.com/AWSECommerceService/2011-08-01\"><OperationRequest><RequestId>1"
        "</RequestId></OperationRequest><Items><Request><IsValid>True</IsValid><ItemLookupRequest><ItemId>"
        "B000002UAL</ItemId><ResponseGroup>Images</ResponseGroup></ItemLookupRequest></Request>" +
            items + "</Items></ItemLookupResponse>");
}

// A size element of the store's reply.
std::string Size(const std::string& name, const std::string& url, const std::string& height,
                 const std::string& width)
{
    return "<" + name + "><URL>" + url + "</URL><Height Units=\"pixels\">" + height +
           "</Height><Width Units=\"pixels\">" + width + "</Width></" + name + ">";
}

} // namespace

TEST(AmazonCoverLookup, SignatureParts)
{
    // RFC 4231, test cases 1 and 2.
    EXPECT_EQ(wxS("sDRMYdjbOFNcqK/OrwvxK4gdwgDJgz2nJuk3bC4yz/c="),
              AmazonCoverLookup::hmacBase64(std::string(20, '\x0b'), "Hi There"));
    EXPECT_EQ(wxS("W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM="),
              AmazonCoverLookup::hmacBase64("Jefe", "what do ya want for nothing?"));
    EXPECT_EQ(wxS("a%3Ab%2Cc%2Bd%3De/f%3A%3A"), AmazonCoverLookup::escape(wxS("a:b,c+d=e/f::")));

    // Computed by hand (the signature holds "+", "/" and "="): the date keeps its hyphens.
    AmazonCoverLookup lookup(Store(wxS("http://store.example")), LocalOptions(), [] { return FixedTime; });
    EXPECT_EQ(wxS("2011-08-23T09:05:03Z"), lookup.timestamp());
    EXPECT_EQ(wxS("/onca/xml?AWSAccessKeyId=AKIAIOSFODNN7EXAMPLE&AssociateTag=mytag-20&ItemId=B000002UAL"
                  "&Operation=ItemLookup&ResponseGroup=Images&Service=AWSECommerceService"
                  "&Timestamp=2011-08-23T09%3A05%3A03Z&Version=2011-08-01"
                  "&Signature=yOKYOihuJjfhpcptSHcRBL%2BgdkdyNpymtWqQ/X4n7z4%3D"),
              lookup.signedPath(wxS("B000002UAL")));
}

class StoreLookupTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_server.ok()); }

    std::unique_ptr<AmazonCoverLookup> lookup(const LookupSettings& settings)
    {
        return std::make_unique<AmazonCoverLookup>(settings, LocalOptions(), [] { return FixedTime; });
    }
    std::unique_ptr<AmazonCoverLookup> lookup() { return lookup(Store(Address(m_server))); }
    // The reply to the signed lookup of B000002UAL.
    void scriptReply(const std::string& items)
    {
        m_server.script(std::string(lookup()->signedPath(wxS("B000002UAL")).utf8_str()), ItemReply(items));
    }
    std::string url(const std::string& path) const { return m_server.baseUrl() + path; }

    Server m_server;
};

TEST_F(StoreLookupTest, ImageChoices)
{
    const std::string red = EncodedPicture(wxBITMAP_TYPE_PNG, 30, 20, 255, 0, 0);
    const std::string green = EncodedPicture(wxBITMAP_TYPE_PNG, 20, 30, 0, 255, 0);
    for (const char* path : {"/img/large", "/img/p-large", "/img/v-medium", "/img/small", "/img/medium"})
        m_server.script(path, PngReply(std::string(path).find("medium") != std::string::npos ? green : red));
    const std::string primarySet =
        "<ImageSet Category=\"primary\">" + Size("SmallImage", url("/img/p-small"), "75", "75") +
        Size("LargeImage", url("/img/p-large"), "500", "500") + "</ImageSet>";
    const std::string variantSet =
        "<ImageSet Category=\"variant\">" + Size("SmallImage", url("/img/v-small"), "75", "75") +
        Size("MediumImage", url("/img/v-medium"), "160", "160") +
        Size("LargeImage", url("/img/v-huge"), "1000", "1000") + "</ImageSet>";
    struct Case
    {
        const char* name;
        std::string item;
        std::vector<std::string> fetched;
        std::vector<int> types;
    };
    const Case cases[] = {
        {"the item's image first, then the variant's last fitting size",
         "<Item><ASIN>B000002UAL</ASIN>" + Size("SmallImage", url("/img/small"), "75", "75") +
             Size("LargeImage", url("/img/large"), "500", "500") + "<ImageSets>" + primarySet + variantSet +
             "</ImageSets></Item>",
         {"/img/large", "/img/v-medium"},
         {3, 0}},
        {"a height that is not a number",
         "<Item>" + Size("SmallImage", url("/img/small"), "75", "75") +
             Size("LargeImage", url("/img/large"), "big", "500") + "</Item>",
         {"/img/small"},
         {3}},
        {"no image sets: the last fitting item image",
         "<Item>" + Size("SmallImage", url("/img/small"), "75", "75") +
             Size("MediumImage", url("/img/medium"), "160", "160") +
             Size("LargeImage", url("/img/huge"), "950", "950") + "</Item>",
         {"/img/medium"},
         {3}},
        {"no fitting item image: the primary set's stays first",
         "<Item>" + Size("LargeImage", url("/img/huge"), "1000", "1000") + "<ImageSets>" + primarySet +
             variantSet + "</ImageSets></Item>",
         {"/img/p-large", "/img/v-medium"},
         {3, 0}},
        {"nothing usable", "<Item><ASIN>B000002UAL</ASIN></Item>", {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const size_t before = m_server.requests().size();
        scriptReply(c.item);
        auto store = lookup();
        ASSERT_TRUE(store->lookup(wxS("B000002UAL")));
        const std::vector<std::string> targets = Targets(m_server);
        ASSERT_EQ(before + 1 + c.fetched.size(), targets.size());
        EXPECT_EQ(c.fetched, std::vector<std::string>(targets.begin() + long(before) + 1, targets.end()));
        EXPECT_EQ(c.types, Types(store->covers()));
        EXPECT_EQ(c.fetched.size(), store->urls().size());
        for (size_t i = 0; i < c.fetched.size(); ++i)
        {
            const std::string& sent = c.fetched[i].find("medium") != std::string::npos ? green : red;
            EXPECT_EQ(sent, store->covers()[i].bytes());
            EXPECT_EQ(int(sent.size()), store->covers()[i].dataSize());
            EXPECT_EQ(wxS("image/png"), store->covers()[i].mimeType());
        }
    }

    // Another root.
    m_server.script(std::string(lookup()->signedPath(wxS("B000002UAL")).utf8_str()),
                    Server::Reply("200 OK", "", "<ItemSearchResponse/>"));
    auto store = lookup();
    EXPECT_FALSE(store->lookup(wxS("B000002UAL")));
    EXPECT_EQ(wxS("Could not parse server response!"), store->lastError());
}

TEST_F(StoreLookupTest, PicturesComeOnlyFromTheStoreOrTheHostsAllowed)
{
    Server other;
    ASSERT_TRUE(other.ok());
    const std::string png = EncodedPicture(wxBITMAP_TYPE_PNG, 10, 10);
    other.script("/cover.png", PngReply(png));
    const std::string elsewhere = other.baseUrl() + "/cover.png";
    scriptReply("<Item>" + Size("LargeImage", elsewhere, "500", "500") + "</Item>");

    auto store = lookup();
    ASSERT_TRUE(store->lookup(wxS("B000002UAL")));
    EXPECT_TRUE(other.requests().empty());
    EXPECT_TRUE(store->covers().empty());

    for (const std::string& hosts : {std::string("127.0.0.1"), "images.example, 127.0.0.1:" + std::to_string(other.port())})
    {
        SCOPED_TRACE(hosts);
        LookupSettings settings = Store(Address(m_server));
        settings.storeImageHosts = wxString::FromUTF8(hosts.c_str());
        store = lookup(settings);
        ASSERT_TRUE(store->lookup(wxS("B000002UAL")));
        ASSERT_EQ(1u, store->covers().size());
        EXPECT_EQ(png, store->covers()[0].bytes());
    }
    EXPECT_EQ(2u, other.requests().size());

    // A host of another port, a user name, a space in the path: not asked.
    const std::string port = std::to_string(other.port());
    for (const std::string& address : {"http://user:secret@127.0.0.1:" + port + "/cover.png",
                                       "http://127.0.0.1:" + port + "/co ver.png", "ftp://127.0.0.1:" + port + "/cover.png"})
    {
        SCOPED_TRACE(address);
        scriptReply("<Item>" + Size("LargeImage", address, "500", "500") + "</Item>");
        LookupSettings settings = Store(Address(m_server));
        settings.storeImageHosts = wxS("127.0.0.1");
        store = lookup(settings);
        ASSERT_TRUE(store->lookup(wxS("B000002UAL")));
        EXPECT_TRUE(store->covers().empty());
    }
    EXPECT_EQ(2u, other.requests().size());
}

TEST_F(StoreLookupTest, NothingIsAskedWithoutKeysOrForAnythingButAnAsin)
{
    wxString LookupSettings::*const keys[] = {&LookupSettings::storeServer, &LookupSettings::storeAccessKey,
                                             &LookupSettings::storeSecretKey, &LookupSettings::storeAssociateTag};
    for (wxString LookupSettings::*key : keys)
    {
        LookupSettings settings = Store(Address(m_server));
        EXPECT_TRUE(AmazonCoverLookup::IsSetUp(settings));
        settings.*key = wxString();
        EXPECT_FALSE(AmazonCoverLookup::IsSetUp(settings));
        EXPECT_FALSE(lookup(settings)->lookup(wxS("B000002UAL")));
    }
    for (const wxChar* asin : {wxS("b000002ual"), wxS("B000002UA"), wxS("B000002UAL1"), wxS("B00000/UAL"), wxS("")})
        EXPECT_FALSE(lookup()->lookup(asin)) << asin;
    EXPECT_TRUE(m_server.requests().empty());
}

namespace
{
// Every message of any level, while it lives.
class CapturedLog : public wxLog
{
public:
    CapturedLog() : m_old(wxLog::SetActiveTarget(this)), m_level(wxLog::GetLogLevel())
    {
        wxLog::SetLogLevel(wxLOG_Trace);
        wxLog::SetVerbose(true);
    }
    ~CapturedLog() override
    {
        wxLog::SetActiveTarget(m_old);
        wxLog::SetLogLevel(m_level);
    }
    std::vector<wxString> lines;

protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override { lines.push_back(msg); }

private:
    wxLog* m_old;
    wxLogLevel m_level;
};
} // namespace

TEST_F(StoreLookupTest, NoKeyReachesTheLogOrAnError)
{
    const wxString secret = wxString::FromUTF8(SecretKey);
    const wxString access = wxString::FromUTF8(AccessKey);
    std::vector<wxString> texts;
    {
        CapturedLog log;
        // A refusal, a reply that does not parse, and one with a picture that fails.
        for (const std::string& reply :
             {Server::Reply("403 Forbidden", "", "<ItemLookupResponse/>"), Server::Reply("200 OK", "", "<x"),
              ItemReply("<Item>" + Size("LargeImage", url("/missing"), "5", "5") + "</Item>")})
        {
            m_server.script(std::string(lookup()->signedPath(wxS("B000002UAL")).utf8_str()), reply);
            auto store = lookup();
            store->lookup(wxS("B000002UAL"));
            texts.push_back(store->lastError());
        }
        wxLog::FlushActive();
        texts.insert(texts.end(), log.lines.begin(), log.lines.end());
    }
    EXPECT_EQ(wxString(LookupError::NoData), texts[0]);
    EXPECT_EQ(wxString(LookupError::Parse), texts[1]);
    for (const wxString& text : texts)
    {
        EXPECT_EQ(wxString::npos, text.find(secret)) << text;
        EXPECT_EQ(wxString::npos, text.find(access)) << text;
    }
    // The secret never goes to the server either.
    for (const std::string& target : Targets(m_server))
        EXPECT_EQ(std::string::npos, target.find(SecretKey));
}

// What the program reads of no reply: nothing (a blank one), 100,000 levels of nesting
// (700 KB, within the size limit), one element of 100,000 attributes.
namespace
{
std::vector<std::pair<const char*, std::string>> HostileXml(const std::string& root)
{
    std::string deep = "<" + root + ">";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    std::string wide = "<" + root;
    for (int i = 0; i < 100000; ++i)
        wide += " a" + std::to_string(i) + "=\"\"";
    return {{"blank", " \r\n"}, {"deep", deep}, {"many attributes", wide + "/>"}};
}
} // namespace

TEST_F(StoreLookupTest, HostileRepliesAreNotParsed)
{
    const std::string target(lookup()->signedPath(wxS("B000002UAL")).utf8_str());
    for (const auto& [name, body] : HostileXml("ItemLookupResponse"))
    {
        SCOPED_TRACE(name);
        m_server.script(target, Server::Reply("200 OK", "Content-Type: text/xml\r\n", body));
        auto store = lookup();
        EXPECT_FALSE(store->lookup(wxS("B000002UAL")));
        EXPECT_EQ(wxString(LookupError::Parse), store->lastError());
        EXPECT_TRUE(store->urls().empty());
    }
}

// Discogs ------------------------------------------------------------------------------

namespace
{
std::string DiscogsRelease(const std::string& images, const std::string& stat = "ok")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resp stat=\"" + stat +
           "\" version=\"2.0\" requests=\"12\"><release id=\"123456\" status=\"Accepted\"><images>" + images +
           "</images><artists><artist><name>Orbit Garden</name></artist></artists><title>Signals</title>"
           "</release></resp>";
}

std::string Image(const std::string& type, const std::string& uri, const std::string& uri150,
                  const std::string& height, const std::string& width)
{
    std::string out = "<image type=\"" + type + "\"";
    if (!height.empty())
        out += " height=\"" + height + "\"";
    if (!width.empty())
        out += " width=\"" + width + "\"";
    return out + " uri=\"" + uri + "\" uri150=\"" + uri150 + "\"/>";
}

} // namespace

class DiscogsLookupTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_server.ok()); }
    DiscogsCoverLookup lookup() { return DiscogsCoverLookup(Address(m_server), LocalOptions()); }

    Server m_server;
};

TEST_F(DiscogsLookupTest, ReleaseAddresses)
{
    const std::pair<const char*, const char*> cases[] = {
        {"https://www.discogs.com/release/123456", "/release/123456"},
        {"http://www.discogs.com/release/7?x=1", "/release/7"},
        {"https://www.discogs.com/release/abc", ""},
        {"https://www.discogs.com/artist/1", ""},
        {"https://www.discogs.com/release/", ""},
        {"https://www.discogs.com/release/1/2", ""},
        {"ftp://www.discogs.com/release/1", ""},
        {"/release/1", ""},
        {"", ""},
    };
    for (const auto& [page, path] : cases)
        EXPECT_EQ(wxString::FromUTF8(path), DiscogsCoverLookup::ReleasePath(wxString::FromUTF8(page))) << page;

    for (const char* page : {"https://www.discogs.com/release/abc", "https://www.discogs.com/artist/1"})
    {
        DiscogsCoverLookup d = lookup();
        EXPECT_FALSE(d.lookup(wxString::FromUTF8(page)));
        EXPECT_EQ(wxS(""), d.lastError());
    }
    EXPECT_TRUE(m_server.requests().empty());
}

TEST_F(DiscogsLookupTest, ImageSizesTypesAndOrder)
{
    const std::string a = EncodedPicture(wxBITMAP_TYPE_PNG, 12, 12, 10, 10, 10);
    const std::string b = EncodedPicture(wxBITMAP_TYPE_JPEG, 12, 12, 50, 50, 50);
    const std::string c = EncodedPicture(wxBITMAP_TYPE_PNG, 12, 12, 90, 90, 90);
    m_server.script("/image/R-1.png", PngReply(a));
    m_server.script("/image/R-150-2.jpg", Server::Reply("200 OK", "Content-Type: image/jpeg\r\n", b));
    m_server.script("/image/R-150-3.png", PngReply(c));
    // The addresses name another host: the pictures come from the Discogs server.
    const std::string host = "https://api.discogs.example";
    m_server.script("/release/123456",
                    Server::Reply("200 OK", "Content-Type: application/xml\r\n",
                                  DiscogsRelease(
                                      Image("primary", host + "/image/R-1.png", host + "/image/R-150-1.png", "600", "600") +
                                      Image("secondary", host + "/image/R-2.jpg", host + "/image/R-150-2.jpg", "1000", "800") +
                                      Image("secondary", host + "/image/R-3.png", host + "/image/R-150-3.png", "600", "") +
                                      Image("secondary", host + "/image/R-4.png", "", "1200", "1200"))));
    DiscogsCoverLookup d = lookup();
    ASSERT_TRUE(d.lookup(wxS("https://www.discogs.com/release/123456")));
    EXPECT_EQ((std::vector<wxString>{wxString::FromUTF8((host + "/image/R-1.png").c_str()),
                                     wxString::FromUTF8((host + "/image/R-150-2.jpg").c_str()),
                                     wxString::FromUTF8((host + "/image/R-150-3.png").c_str()), wxString()}),
              d.urls());
    EXPECT_EQ((std::vector<std::string>{"/release/123456", "/image/R-1.png", "/image/R-150-2.jpg", "/image/R-150-3.png"}),
              Targets(m_server));
    ASSERT_EQ(3u, d.covers().size());
    EXPECT_EQ((std::vector<int>{3, 0, 0}), Types(d.covers()));
    EXPECT_EQ(a, d.covers()[0].bytes());
    EXPECT_EQ(b, d.covers()[1].bytes());
    EXPECT_EQ(wxS("image/jpeg"), d.covers()[1].mimeType());
    EXPECT_EQ(c, d.covers()[2].bytes());

    const Server::Request request = m_server.requests().front();
    EXPECT_EQ("application/xml", request.header("Accept"));
    EXPECT_NE(std::string::npos, request.header("Accept-Encoding").find("gzip"));
}

TEST_F(DiscogsLookupTest, RepliesThatFailAndAGzippedOne)
{
    m_server.script("/release/1", Server::Reply("200 OK", "", DiscogsRelease("", "fail")));
    m_server.script("/release/2", Server::Reply("200 OK", "", "<release/>"));
    m_server.script("/release/3", Server::Reply("404 Not Found", "", ""));
    const std::pair<const char*, const wxChar*> failures[] = {
        {"/release/1", CoverLookup::ParseError},
        {"/release/2", CoverLookup::ParseError},
        {"/release/3", LookupError::NoData},
    };
    for (const auto& [path, error] : failures)
    {
        DiscogsCoverLookup d = lookup();
        EXPECT_FALSE(d.lookup(wxS("https://www.discogs.com") + wxString::FromUTF8(path))) << path;
        EXPECT_EQ(wxString(error), d.lastError()) << path;
    }
    for (const auto& [name, body] : HostileXml("resp"))
    {
        SCOPED_TRACE(name);
        m_server.script("/release/9", Server::Reply("200 OK", "Content-Type: application/xml\r\n", body));
        DiscogsCoverLookup d = lookup();
        EXPECT_FALSE(d.lookup(wxS("https://www.discogs.com/release/9")));
        EXPECT_EQ(wxString(LookupError::Parse), d.lastError());
    }

    const std::string png = EncodedPicture(wxBITMAP_TYPE_PNG, 8, 8);
    m_server.script("/image/one.png", PngReply(png));
    m_server.script("/release/4", Server::Reply("200 OK", "Content-Type: application/xml\r\nContent-Encoding: gzip\r\n",
                                                Gzip(DiscogsRelease(Image("primary", "http://x.example/image/one.png",
                                                                          "", "100", "100")))));
    DiscogsCoverLookup d = lookup();
    ASSERT_TRUE(d.lookup(wxS("https://www.discogs.com/release/4")));
    ASSERT_EQ(1u, d.covers().size());
    EXPECT_EQ(png, d.covers()[0].bytes());
}

TEST_F(DiscogsLookupTest, AtMostTwentyPictures)
{
    const std::string png = EncodedPicture(wxBITMAP_TYPE_PNG, 8, 8);
    std::string images;
    for (int i = 0; i < 25; ++i)
    {
        const std::string path = "/image/" + std::to_string(i) + ".png";
        m_server.script(path, PngReply(png));
        images += Image(i == 0 ? "primary" : "secondary", "http://x.example" + path, "", "100", "100");
    }
    m_server.script("/release/25", Server::Reply("200 OK", "", DiscogsRelease(images)));
    DiscogsCoverLookup d = lookup();
    ASSERT_TRUE(d.lookup(wxS("https://www.discogs.com/release/25")));
    EXPECT_EQ(25u, d.urls().size());
    EXPECT_EQ(20u, d.covers().size());
    const std::vector<std::string> targets = Targets(m_server);
    ASSERT_EQ(21u, targets.size());
    EXPECT_EQ("/image/19.png", targets.back());
}
