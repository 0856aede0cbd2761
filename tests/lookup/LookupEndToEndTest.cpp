#include <gtest/gtest.h>

#include "CoreTestEnv.h"
#include "LookupTestSupport.h"
#include "TestHttpServer.h"
#include "lookup/CDTocCreator.h"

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
    ASSERT_FALSE(creator->fromMcdi(fnums));
    ASSERT_TRUE(creator->fromDurations(fnums));
    const CDToc& toc = *creator->toc();
    ASSERT_EQ(3, toc.trackCount());
    int64_t position = 150;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(position, toc.entries()[size_t(i)].offset);
        position += (int64_t(file(i)->duration()) * 75 + 999) / 1000;
    }
    EXPECT_EQ(position, toc.entries().back().offset);

    TestHttpServer server(TestHttpServer::Tls::Local);
    ASSERT_TRUE(server.ok());
    const wxString path = wxS("/~cddb/cddb.cgi?cmd=cddb+query+") + toc.freedbDiscId() + wxS("+") +
                          toc.freedbQueryArgs() + wxS("&hello=user+localhost+LVX+v1.8&proto=6");
    const std::string target(path.utf8_str());
    server.script(target, TestHttpServer::Reply("200 OK", "", "202 No match found\r\n"));

    HttpOptions options = LocalOptions();
    options.caFile = wxString::FromUTF8(server.caFile().c_str());
    HttpClient client(wxString::FromUTF8(server.baseUrl().c_str()), options);
    wxString reply;
    ASSERT_TRUE(client.getText(path, reply));
    EXPECT_EQ(wxS("202 No match found\r\n"), reply);
    const std::vector<TestHttpServer::Request> log = server.requests();
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ("GET " + target + " HTTP/1.1", log[0].line);
}
