#include "FreedbDialogFixture.h"

#include <chrono>
#include <wx/app.h>
#include <wx/timer.h>

#include "../../lookup/LookupTestSupport.h"
#include "TestHttpServer.h"
#include "lookup/CDToc.h"
#include "lookup/CDTocCreator.h"
#include "lookup/LookupSettings.h"
#include "lookup/MusicBrainzClient.h"

namespace
{
const std::string kRelease = "0f3a6c53-8d2e-4b8a-9b61-3c1f0e7d2a41";
const std::string kOtherRelease = "7c2d9e10-55b4-4f0e-a3c8-d1e2f3a4b5c6";

std::string Xml(const std::string& body)
{
    return TestHttpServer::Reply("200 OK", "Content-Type: application/xml\r\n", body);
}

std::string Png(const std::string& bytes)
{
    return TestHttpServer::Reply("200 OK", "Content-Type: image/png\r\n", bytes);
}

// The lowest grey level of a picture's pixels; 255 for none.
int DarkestGrey(const wxImage& image)
{
    int darkest = 255;
    if (image.IsOk())
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                darkest = std::min(darkest, (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y)) / 3);
    return darkest;
}

// Runs each step's action once its condition holds, in turn, from a timer that looks
// every 20 ms: while the dialog waits for a server, its waiting hook runs the timer.
// When a step is still waiting after the wait bound, `giveUp` runs (it lets the
// servers answer, so the test ends) and the steps stop.
class Steps
{
public:
    struct Step
    {
        std::function<bool()> when;
        std::function<void()> act;
    };

    Steps(std::vector<Step> steps, std::function<void()> giveUp)
        : m_steps(std::move(steps)), m_giveUp(std::move(giveUp)),
          m_deadline(std::chrono::steady_clock::now() + ScaledBound(kWaitBound))
    {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { look(); });
        m_timer.Start(20);
    }
    ~Steps() { m_timer.Stop(); }

    // How many actions ran.
    size_t ran() const { return m_next; }

private:
    void look()
    {
        if (m_next == m_steps.size())
            return m_timer.Stop();
        if (std::chrono::steady_clock::now() > m_deadline)
        {
            m_timer.Stop();
            m_giveUp();
            return;
        }
        Step& step = m_steps[m_next];
        if (!step.when())
            return;
        ++m_next;
        step.act();
    }

    std::vector<Step> m_steps;
    std::function<void()> m_giveUp;
    std::chrono::steady_clock::time_point m_deadline;
    size_t m_next = 0;
    wxTimer m_timer;
};

// The dialog with the program's MusicBrainz client (and its waiting hook) asking a
// local MusicBrainz server, with covers from a local Discogs server; three files.
// The first release of the disc holds the three tracks and links to Discogs release
// 777, whose two pictures are a red one (served at once) and a blue one (held until the
// test lets it go).
class MusicBrainzDialogTest : public FreedbDialogFixture
{
protected:
    void SetUp() override
    {
        TestHttpServer::ClearProxyVariables();
        FreedbDialogFixture::SetUp();
        ASSERT_TRUE(m_mb.ok() && m_discogs.ok());
        LookupSettings settings;
        settings.freedbServer.clear();
        settings.freedbAltServer.clear();
        settings.musicBrainzServer = wxString::FromUTF8(m_mb.baseUrl().c_str());
        settings.discogsServer = wxString::FromUTF8(m_discogs.baseUrl().c_str());
        LookupServices services = LookupServices::FromSettings(settings, LocalOptions(60));
        ASSERT_EQ(1u, services.entries.size());
        m_mbClient = std::dynamic_pointer_cast<MusicBrainzClient>(services.entries[0].client);
        ASSERT_TRUE(m_mbClient);
        build(std::move(services));
        open();

        const std::shared_ptr<CDTocCreator> creator = m_dlg->presentGrid().createToc();
        const CDToc& toc = *creator->toc();
        m_discId = std::string(toc.musicBrainzDiscId().utf8_str());
        m_queryPath = "/ws/2/discid/" + m_discId + "?toc=" + std::string(toc.musicBrainzToc().utf8_str()) +
                      "&inc=artists&cdstubs=no";
        scriptDisc({kRelease, kOtherRelease});
        m_mb.script("/ws/2/release/" + kRelease + "?inc=artists+recordings+url-rels+discids+artist-credits+labels",
                    Xml(release()));
        m_red = EncodedPicture(wxBITMAP_TYPE_PNG, 40, 40, 220, 30, 30);
        m_blue = EncodedPicture(wxBITMAP_TYPE_PNG, 40, 40, 30, 30, 220);
        m_discogs.script("/release/777",
                         Xml("<resp stat=\"ok\"><release id=\"777\"><images>"
                             "<image type=\"primary\" height=\"40\" width=\"40\" uri=\"https://api.discogs.com/"
                             "image/R-1.png\" uri150=\"\"/>"
                             "<image type=\"secondary\" height=\"40\" width=\"40\" uri=\"https://api.discogs.com/"
                             "image/R-2.png\" uri150=\"\"/></images></release></resp>"));
        m_discogs.script("/image/R-1.png", Png(m_red));
        m_discogs.script("/image/R-2.png", TestHttpServer::Script{TestHttpServer::Hold(), TestHttpServer::Send(Png(m_blue))});
    }

    void TearDown() override
    {
        m_discogs.release();
        m_gate->open();
        FreedbDialogFixture::TearDown();
    }

    // The disc's reply: these releases, each padded with `padding` elements the library
    // passes over.
    void scriptDisc(const std::vector<std::string>& ids, int padding = 0)
    {
        std::string pad;
        for (int i = 0; i < padding; ++i)
            pad += "<x/>";
        std::string releases;
        for (const std::string& id : ids)
            releases += "<release id=\"" + id + "\"><title>Signals</title><artist-credit><name-credit><artist><name>"
                        "Orbit Garden</name></artist></name-credit></artist-credit><date>2004</date>" + pad +
                        "</release>";
        m_mb.script(m_queryPath, Xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?><metadata xmlns=\"http://"
                                     "musicbrainz.org/ns/mmd-2.0#\"><disc id=\"" + m_discId +
                                     "\"><release-list count=\"" + std::to_string(ids.size()) + "\">" + releases +
                                     "</release-list></disc></metadata>"));
    }

    std::string release() const
    {
        std::string tracks;
        const char* titles[] = {"Static Bloom", "Slow Satellite", "Quiet Orbit"};
        for (int i = 0; i < 3; ++i)
        {
            const std::string n = std::to_string(i + 1);
            tracks += "<track><position>" + n + "</position><number>" + n + "</number><length>180000</length>"
                      "<recording id=\"f1e2d3c4-b5a6-4978-8899-aabbccddee0" + n + "\"><title>" + titles[i] +
                      "</title></recording></track>";
        }
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><metadata xmlns=\"http://musicbrainz.org/ns/mmd-2.0#\">"
               "<release id=\"" + kRelease + "\"><title>Signals</title><artist-credit><name-credit><artist><name>"
               "Orbit Garden</name></artist></name-credit></artist-credit><date>2004-05-17</date>"
               "<medium-list count=\"1\"><medium><position>1</position><disc-list count=\"1\"><disc id=\"" +
               m_discId + "\"/></disc-list><track-list count=\"3\">" + tracks + "</track-list></medium>"
               "</medium-list><relation-list target-type=\"url\"><relation type=\"discogs\"><target>"
               "https://www.discogs.com/release/777</target></relation></relation-list></release></metadata>";
    }

    // The held picture was asked for.
    bool bluePending() const
    {
        for (const TestHttpServer::Request& r : m_discogs.requests())
            if (r.target() == "/image/R-2.png")
                return true;
        return false;
    }
    size_t covers() const { return m_dlg->foundGrid().covers().size(); }
    wxString label() const { return m_dlg->getButton()->GetLabel(); }

    // How many pictures of the file, as mutagen reads it after a save, hold these bytes;
    // and its title.
    std::string savedPictures(int fnum, const std::string& bytes)
    {
        EXPECT_TRUE(m_changer->save(fnum));
        return PythonLine("import sys, mutagen.id3\n"
                          "t = mutagen.id3.ID3(sys.argv[1])\n"
                          "data = bytes.fromhex(sys.argv[2])\n"
                          "print(sum(1 for f in t.getall('APIC') if f.data == data), t['TIT2'].text[0], sep='|')\n",
                          {std::string(m_changer->filePath(fnum).utf8_str()), HexOf(bytes)});
    }

    TestHttpServer m_mb;
    TestHttpServer m_discogs;
    std::shared_ptr<MusicBrainzClient> m_mbClient;
    std::shared_ptr<TestGate> m_gate = std::make_shared<TestGate>();
    std::string m_discId;
    std::string m_queryPath;
    std::string m_red;
    std::string m_blue;
};
} // namespace

// The tracks show as soon as the release is read, the first cover as soon as it came,
// while the second is still on its way; it follows into the found covers.
TEST_F(MusicBrainzDialogTest, TheTracksShowWhileTheCoversFollow)
{
    struct Seen
    {
        int rows = 0;
        size_t covers = 0;
        wxColour corner;
        wxString label;
        bool running = false;
    } seen;
    Steps steps({{[&] { return foundRows() == 3 && covers() == 1 && bluePending() && !m_dlg->coverComing(); },
                  [&] { seen = {foundRows(), covers(), coverPixel(5, 5), label(), m_dlg->controller().requestRunning()}; }},
                 // Apply comes on by itself while the cover comes.
                 {[&] { return m_dlg->applyButton()->IsEnabled(); }, [] {}},
                 // Once the screen shows it so (its label dark), the window is saved.
                 {[&] { return DarkestGrey(CaptureWindow(m_dlg->applyButton())) < 100; },
                  [&] {
                      SaveScreenshot(m_dlg, wxS("lookup-cover-pending"));
                      m_discogs.release();
                  }}},
                [&] { m_discogs.release(); });
    ClickCentre(m_dlg->getButton());
    EXPECT_FALSE_SOON(m_dlg->controller().requestRunning());
    ASSERT_EQ(3u, steps.ran()) << "the tracks did not show before the last cover came";
    EXPECT_EQ(3, seen.rows);
    EXPECT_EQ(1u, seen.covers);
    EXPECT_EQ(wxColour(220, 30, 30), seen.corner);
    EXPECT_EQ(wxS("Stop"), seen.label);
    EXPECT_TRUE(seen.running);

    // Both came: the first stays under "Cover art".
    EXPECT_EQ(2u, covers());
    EXPECT_EQ(wxColour(220, 30, 30), coverPixel(5, 5));
    EXPECT_EQ(wxS("Get"), label());
    EXPECT_EQ(wxS("Static Bloom"), foundTitle(0));
    EXPECT_TRUE(m_prompter.asked.empty()) << messages().front();
}

// Stop while the second cover comes ends the covers only: the tracks and the first
// cover stay, and Apply puts them on the files. Apply while it comes does the same at
// once.
class StopOrApplyWhileACoverComes : public MusicBrainzDialogTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(StopOrApplyWhileACoverComes, KeepsWhatCame)
{
    const bool stopFirst = GetParam();
    Steps steps({{[&] { return foundRows() == 3 && covers() == 1 && bluePending() && !m_dlg->coverComing(); },
                  [&] { ClickCentre(stopFirst ? m_dlg->getButton() : m_dlg->applyButton()); }}},
                [&] { m_discogs.release(); });
    ClickCentre(m_dlg->getButton());
    EXPECT_FALSE_SOON(m_dlg->controller().requestRunning());
    ASSERT_EQ(1u, steps.ran());
    if (stopFirst)
    {
        EXPECT_EQ(3, foundRows());
        EXPECT_EQ(1u, covers());
        EXPECT_EQ(wxColour(220, 30, 30), coverPixel(5, 5));
        EXPECT_EQ(wxS("Get"), label());
        EXPECT_TRUE(m_dlg->getButton()->IsEnabled());
        WaitPainted(m_dlg);
        SaveScreenshot(m_dlg, wxS("lookup-cover-stopped"));
        ASSERT_TRUE(applyOn());
        ClickCentre(m_dlg->applyButton());
    }
    EXPECT_FALSE(m_dlg->IsShown());
    EXPECT_EQ(0, foundRows());
    EXPECT_TRUE(m_prompter.asked.empty()) << messages().front();
    EXPECT_EQ("1|Static Bloom", savedPictures(0, m_red));
    EXPECT_EQ("0|Quiet Orbit", savedPictures(2, m_blue));
}

INSTANTIATE_TEST_SUITE_P(Cover, StopOrApplyWhileACoverComes, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "StopThenApply" : "Apply");
                         });

// A large reply is parsed beside the window: a call posted while the parse runs is
// handled, and Stop ends the wait at once; what the parse made is never shown and the
// dialog stays usable.
TEST_F(MusicBrainzDialogTest, TheWindowStaysLiveWhileAReplyIsParsed)
{
    std::vector<std::string> ids(2000, kOtherRelease);
    scriptDisc(ids, 100);
    std::shared_ptr<TestGate> gate = m_gate;
    m_mbClient->setParseStartHook([gate] { gate->pass(); });
    bool posted = false;
    bool handledDuringParse = false;
    Steps steps({{[&] { return gate->waiting(); }, [&] { wxTheApp->CallAfter([&] { posted = true; }); }},
                 {[&] { return posted; },
                  [&] {
                      handledDuringParse = gate->waiting();
                      ClickCentre(m_dlg->getButton());
                  }}},
                [&] { gate->open(); });
    ClickCentre(m_dlg->getButton());
    EXPECT_FALSE_SOON(m_dlg->controller().requestRunning());
    ASSERT_EQ(2u, steps.ran());
    EXPECT_TRUE(handledDuringParse);
    EXPECT_EQ(0, gate->passed());
    EXPECT_EQ(0, albumRows());
    EXPECT_EQ(wxS("Get"), label());
    EXPECT_TRUE(m_prompter.asked.empty()) << messages().front();

    // The parse left behind goes on; the next Get shows its own reply.
    m_mbClient->setParseStartHook({});
    gate->open();
    m_discogs.release();
    scriptDisc({kRelease, kOtherRelease});
    ClickCentre(m_dlg->getButton());
    EXPECT_EQ_SOON(2, albumRows());
    EXPECT_EQ_SOON(3, foundRows());
    EXPECT_FALSE_SOON(m_dlg->controller().requestRunning());
    EXPECT_EQ_SOON(1, gate->passed());
}

// Cancel while a reply is parsed closes the dialog at once; the dialog and its client
// may go while the parse still runs.
TEST_F(MusicBrainzDialogTest, TheDialogCanGoWhileAReplyIsParsed)
{
    std::vector<std::string> ids(2000, kOtherRelease);
    scriptDisc(ids, 100);
    std::shared_ptr<TestGate> gate = m_gate;
    m_mbClient->setParseStartHook([gate] { gate->pass(); });
    Steps steps({{[&] { return gate->waiting(); }, [&] { ClickCentre(m_dlg->cancelButton()); }}},
                [&] { gate->open(); });
    ClickCentre(m_dlg->getButton());
    EXPECT_FALSE_SOON(m_dlg->controller().requestRunning());
    ASSERT_EQ(1u, steps.ran());
    EXPECT_FALSE(m_dlg->IsShown());
    EXPECT_EQ(0, albumRows());
    EXPECT_TRUE(m_prompter.asked.empty()) << messages().front();

    gate->open();
    m_mbClient.reset();
    destroy();
    EXPECT_EQ(1, gate->passed());
}
