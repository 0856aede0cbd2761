#include "FreedbDialogFixture.h"

#include <chrono>
#include <wx/timer.h>

#include "../../lookup/LookupTestSupport.h"
#include "TestHttpServer.h"
#include "lookup/LookupSettings.h"

namespace
{
// The dialog with the program's freedb client (and its waiting hook) asking a local
// server that accepts the query and then sends nothing. The request's time limit is
// far beyond the wait bound of the tests, so an end within that bound is Stop's.
class StalledServerTest : public FreedbDialogFixture
{
protected:
    using Clock = std::chrono::steady_clock;

    void SetUp() override
    {
        TestHttpServer::ClearProxyVariables();
        FreedbDialogFixture::SetUp();
        ASSERT_TRUE(m_server.ok());
        LookupSettings settings;
        settings.freedbServer = wxString::FromUTF8(m_server.baseUrl().c_str());
        build(LookupServices::FromSettings(settings, LocalOptions(TimeoutSeconds())));
        open();
        // The query of the three files: held open.
        const std::shared_ptr<CDTocCreator> creator = m_dlg->presentGrid().createToc();
        const CDToc& toc = *creator->toc();
        m_query = "/~cddb/cddb.cgi?cmd=cddb+query+" + std::string(toc.freedbDiscId().utf8_str()) + "+" +
                  std::string(toc.freedbQueryArgs().utf8_str()) + "&hello=user+localhost+LVX+v1.8&proto=6";
        m_server.script(m_query, {TestHttpServer::Stall()});
        WaitPainted(m_dlg);
    }

    // Runs `act` once the request runs with the dialog on screen and the server has it
    // (looking every 50 ms: a busy machine maps the modal dialog late).
    void whileWaiting(FreedbDialog* dlg, std::function<void()> act)
    {
        m_timer.Bind(wxEVT_TIMER, [this, dlg, act](wxTimerEvent&) {
            if (dlg->controller().requestRunning() && dlg->IsShownOnScreen() && !m_server.requests().empty())
                act();
            else
                m_timer.StartOnce(50);
        });
        m_timer.StartOnce(50);
    }

    static double SecondsSince(Clock::time_point start)
    {
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    // The bound within which a click ends the wait, and the request's time limit.
    static double PromptSeconds() { return ScaledBound(kWaitBound).count() / 1000.0; }
    static long TimeoutSeconds() { return static_cast<long>(10 * PromptSeconds()); }

    TestHttpServer m_server;
    std::string m_query;
    wxTimer m_timer;
};
} // namespace

TEST_F(StalledServerTest, StopEndsTheWaitAndTheDialogStaysUsable)
{
    Clock::time_point stopped;
    whileWaiting(m_dlg, [&] {
        stopped = Clock::now();
        ClickCentre(m_dlg->getButton());
    });
    const Clock::time_point start = Clock::now();
    ClickCentre(m_dlg->getButton());
    ASSERT_TRUE_SOON(stopped.time_since_epoch().count() > 0) << "Stop was not clicked during the wait";
    EXPECT_FALSE_SOON(m_dlg->controller().requestRunning());
    EXPECT_LT(SecondsSince(stopped), PromptSeconds());
    EXPECT_LT(SecondsSince(start), TimeoutSeconds() / 2.0);
    EXPECT_EQ(1u, m_server.requests().size());
    EXPECT_TRUE(m_prompter.asked.empty());
    EXPECT_EQ(wxS("Get"), m_dlg->getButton()->GetLabel());
    EXPECT_FALSE(m_dlg->controller().requestRunning());
    EXPECT_TRUE(m_dlg->getButton()->IsEnabled());
    EXPECT_TRUE(m_dlg->albumsGrid().IsEnabled());

    // Usable: the next Get is answered.
    m_server.script(m_query, TestHttpServer::Reply("200 OK", "", "202 No match for disc ID.\r\n"));
    ClickCentre(m_dlg->getButton());
    ASSERT_EQ_SOON(1, albumRows());
    EXPECT_EQ(wxS("No match found"), m_dlg->albumsGrid().GetCellValue(0, DiskIdGrid::AlbumCol));
    EXPECT_EQ(2u, m_server.requests().size());
    EXPECT_TRUE(m_prompter.asked.empty());
}

TEST_F(StalledServerTest, CancelGivesTheMainWindowBackAtOnce)
{
    m_dlg->Hide();
    Clock::time_point cancelled;
    FreedbDialog* dlg = m_dlg;
    wxTheApp->CallAfter([&, dlg] {
        WaitPainted(dlg);
        whileWaiting(dlg, [&, dlg] {
            cancelled = Clock::now();
            ClickCentre(dlg->cancelButton());
        });
        ClickCentre(dlg->getButton());
        if (dlg->IsModal())
            dlg->EndModal(wxID_ABORT);
    });
    const Clock::time_point start = Clock::now();
    EXPECT_TRUE(m_main->IsEnabled());
    const int result = m_dlg->ShowModal();
    ASSERT_GT(cancelled.time_since_epoch().count(), 0) << "Cancel was not clicked during the wait";
    EXPECT_EQ(wxID_CANCEL, result);
    EXPECT_LT(SecondsSince(cancelled), PromptSeconds());
    EXPECT_LT(SecondsSince(start), TimeoutSeconds() / 2.0);
    EXPECT_TRUE(m_main->IsEnabled());
    EXPECT_FALSE(m_dlg->IsShown());
    EXPECT_TRUE(m_prompter.asked.empty());
    EXPECT_EQ(0, m_dlg->presentGrid().GetNumberRows());
}
