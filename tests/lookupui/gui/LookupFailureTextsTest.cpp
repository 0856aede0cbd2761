/*
 * Checks the two-line failure messages the lookup dialog shows, using the program's freedb client
 * against local test servers: a plain one, and TLS ones that the client either does not trust or
 * finds naming another host. Each Get builds fresh lookup services from settings that point at one
 * server, opens the dialog, clears earlier prompts and collects what was shown.
 */
#include "FreedbDialogFixture.h"

#include "../../lookup/LookupTestSupport.h"
#include "TestHttpServer.h"
#include "lookup/LookupSettings.h"

namespace
{
using Server = TestHttpServer;

// The dialog with the program's freedb client asking local servers.
class LookupFailureTextsTest : public FreedbDialogFixture
{
protected:
    void SetUp() override
    {
        // Proxy variables are cleared before the fixture sets up, so the requests go to the local
        // servers without depending on the environment's proxy settings.
        TestHttpServer::ClearProxyVariables();
        FreedbDialogFixture::SetUp();
    }

    // The query the dialog's three files make.
    std::string queryPath()
    {
        open();
        // The disc table comes from the present grid's rows, so the scripted path matches the
        // query the dialog sends.
        const std::shared_ptr<CDTocCreator> creator = m_dlg->presentGrid().createToc();
        const CDToc& toc = *creator->toc();
        return "/~cddb/cddb.cgi?cmd=cddb+query+" + std::string(toc.freedbDiscId().utf8_str()) + "+" +
               std::string(toc.freedbQueryArgs().utf8_str()) + "&hello=user+localhost+LVX+v1.8&proto=6";
    }

    // The message a Get at this server shows.
    wxString failureAt(const std::string& server, const std::string& caFile = std::string())
    {
        LookupSettings settings;
        settings.freedbServer = wxString::FromUTF8(server.c_str());
        HttpOptions options = LocalOptions();
        // An empty caFile is the default, which leaves the locally signed server untrusted.
        options.caFile = wxString::FromUTF8(caFile.c_str());
        build(LookupServices::FromSettings(settings, options));
        open();
        m_prompter.asked.clear();
        pressGet();
        const std::vector<wxString> shown = messages();
        // Anything other than exactly one message comes back as a count, so a successful lookup
        // reads "0 messages".
        return shown.size() == 1 ? shown[0] : wxString::Format(wxS("%zu messages"), shown.size());
    }
};
} // namespace

// Each failure keeps its text and says why below it.
TEST_F(LookupFailureTextsTest, AFailureSaysWhy)
{
    Server plain;
    Server local(Server::Tls::Local);
    Server other(Server::Tls::OtherName);
    ASSERT_TRUE(plain.ok() && local.ok() && other.ok());
    const std::string query = queryPath();
    // Both TLS servers answer "no match", so the TLS check alone decides whether a failure is
    // shown.
    for (Server* s : {&local, &other})
        s->script(query, Server::Reply("200 OK", "", "202 No match for disc ID.\r\n"));

    EXPECT_EQ(wxS("Error: Could not connect to the server!\nthe server's certificate is not trusted"),
              failureAt(local.baseUrl()));
    EXPECT_EQ(wxS("Error: Could not connect to the server!\nthe server's certificate names another host"),
              failureAt(other.baseUrl(), other.caFile()));
    EXPECT_EQ(wxS("Error: Could not connect to the server!\nthe server refused the connection"),
              failureAt(ClosedPortUrl()));

    const std::pair<std::string, const wxChar*> replies[] = {
        {Server::Reply("403 Forbidden", "", "no"),
         wxS("Error: Could not get data from the server!\nthe server refused the request: 403 Forbidden")},
        // A CDDB server that does not accept the hello answers in the protocol's own status.
        {Server::Reply("200 OK", "", "409 No handshake\r\n"),
         wxS("Error: Could not get data from the server!\nthe server refused the request: 409 No handshake")},
        {Server::Reply("200 OK", "", ""), wxS("Error: Could not parse the server response!\nthe reply is empty")},
    };
    for (const auto& [reply, shown] : replies)
    {
        // Each scripted reply fails at the HTTP, CDDB or parsing stage and gets its own heading.
        plain.script(query, reply);
        EXPECT_EQ(wxString(shown), failureAt(plain.baseUrl()));
        // After a failure the button reads "Get" again, not "Stop".
        EXPECT_EQ(wxS("Get"), m_dlg->getButton()->GetLabel());
    }
    // The trusted server answers.
    EXPECT_EQ(wxS("0 messages"), failureAt(local.baseUrl(), local.caFile()));
    ASSERT_EQ(1, albumRows());
    // A "no match" reply still fills one albums row.
    EXPECT_EQ(wxS("No match found"), m_dlg->albumsGrid().GetCellValue(0, DiskIdGrid::AlbumCol));
}
