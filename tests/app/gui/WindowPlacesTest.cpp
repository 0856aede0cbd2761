#include "MainFrameFixture.h"

#include "CommandIds.h"
#include "Mp3Maker.h"
#include "ScriptedPrompter.h"
#include "WindowManagerSession.h"
#include "core/Prompter.h"
#include "grid/FilesTableCtrl.h"
#include "panels/tags/TagCtrl.h"
#include "shell/DialogPrompter.h"
#include "shell/MessageDialog.h"
#include "shell/WindowManager.h"
#include "fio/FileIO.h"
#include "LogCapture.h"
#include "core/SettingsStore.h"

#include <functional>
#include <regex>
#include <wx/aui/floatpane.h>
#include <wx/display.h>
#include <wx/propgrid/propgrid.h>
#include <wx/filename.h>
#include <wx/timer.h>

namespace
{
// The main window as the program opens it, on a display with a window manager (openbox)
// or without one: the layout, the floating prompt and the first message where a user
// meets them.
class WindowPlaces : public MainFrameFixture
{
protected:
    void startWindowManager()
    {
        if (!WindowManagerSession::Installed())
            GTEST_SKIP() << "openbox is not installed";
        m_wm = std::make_unique<WindowManagerSession>();
        ASSERT_TRUE(m_wm->running()) << "openbox did not come up";
    }

    // Runs `round` on the bare display, then with a window manager (unless openbox is
    // missing), the frame of each round gone after it.
    void withAndWithoutWindowManager(const std::function<void()>& round)
    {
        for (bool withManager : {false, true})
        {
            SCOPED_TRACE(withManager ? "with a window manager" : "without a window manager");
            if (withManager)
                startWindowManager();
            if (HasFatalFailure() || IsSkipped())
                return;
            round();
            destroyFrame();
            if (HasFatalFailure())
                return;
        }
    }

    void TearDown() override
    {
        MainFrameFixture::TearDown();
        m_wm.reset();
    }

    // Built and shown as the program does it; back once it has its place on the screen.
    MorvelFrame* open(const wxString& folder = wxString())
    {
        m_frame = CreateMainFrame();
        ShowMainFrame(m_frame, folder);
        EXPECT_TRUE(SettleUntil([&] { return m_frame->placed(); }, 20000));
        // The window manager's last size has been laid out.
        EXPECT_TRUE(SettleUntil([&] { return laidOutAtItsSize(); }, 10000));
        return m_frame;
    }
    bool laidOutAtItsSize() const
    {
        const wxAuiDockInfo* centre = m_frame->auiManager().firstDock(wxAUI_DOCK_CENTER);
        const int width = m_frame->GetClientSize().x;
        return centre && width > 0 && centre->rect.GetRight() < width;
    }

    AuiManager& aui() { return m_frame->auiManager(); }
    int dockWidth(int direction) { return aui().firstDock(direction) ? aui().firstDock(direction)->size : -1; }
    wxRect screen() const { return wxDisplay(m_frame).GetClientArea(); }
    // The frame's client area on the screen: below its menu and tool bars.
    wxRect clientOnScreen() const
    {
        return wxRect(m_frame->ClientToScreen(wxPoint(0, 0)), m_frame->GetClientSize());
    }

    // The saved width of the "Processor" dock (right, layer 3, row 0); -1 for none.
    int savedProcessorWidth()
    {
        wxString layout;
        ConfigEx::Get().readString(AuiManager::perspectiveKey(), layout);
        std::smatch found;
        const std::string text = layout.utf8_string();
        if (!std::regex_search(text, found, std::regex("dock_size\\(2,3,0\\)=([0-9]+)")))
            return -1;
        return std::stoi(found[1].str());
    }
    void saveProcessorWidth(int width)
    {
        wxString layout;
        ASSERT_TRUE(ConfigEx::Get().readString(AuiManager::perspectiveKey(), layout));
        const std::string text = std::regex_replace(layout.utf8_string(), std::regex("dock_size\\(2,3,0\\)=[0-9]+"),
                                                    "dock_size(2,3,0)=" + std::to_string(width));
        ConfigEx::Get().writeString(AuiManager::perspectiveKey(), wxString::FromUTF8(text));
    }

    // Shift+F1 as a user presses it over the grid (without a window manager the focus
    // follows the pointer); the prompt's floating window once it is on the screen.
    wxWindow* pressShiftF1()
    {
        FTGrid* grid = FilesTableCtrl::Instance().grid();
        wxUIActionSimulator().MouseMove(grid->GetScreenRect().GetBottomRight() - wxPoint(30, 30));
        grid->SetFocus();
        SettleUntil([&] { return grid->HasFocus(); });
        wxUIActionSimulator().Char(WXK_F1, wxMOD_SHIFT);
        wxAuiPaneInfo& pane = aui().GetPane(wxS("Patterns prompt"));
        EXPECT_TRUE(SettleUntil([&] { return pane.IsShown() && pane.frame && pane.frame->IsShownOnScreen(); }));
        return pane.frame;
    }
    // The window is centred on the frame's client area (a window manager's frame around
    // it may shift it a little), never over the menu and tool bars, and on the screen.
    void expectOverTheGrid(wxWindow* window)
    {
        ASSERT_TRUE(window);
        const wxRect client = clientOnScreen();
        wxRect rect;
        // A window manager moves it once it is mapped: the place it comes to rest at,
        // as the display has it (the toolkit's own record of a top-level window's
        // place may lag behind a window manager's move on a loaded machine).
        SettleUntil([&] {
            const wxRect now(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize());
            const bool still = now == rect;
            rect = now;
            return still && client.Contains(rect);
        });
        EXPECT_TRUE(client.Contains(rect)) << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
        EXPECT_TRUE(screen().Contains(rect));
        EXPECT_NEAR(client.x + client.width / 2, rect.x + rect.width / 2, 30) << rect.x << "," << rect.y;
        EXPECT_NEAR(client.y + client.height / 2, rect.y + rect.height / 2, 30) << rect.x << "," << rect.y;
    }

    std::unique_ptr<WindowManagerSession> m_wm;
};

// Runs `inside` on the first modal dialog that comes on the screen, from within its
// modal loop, then ends it; whether one came.
class ModalWatch
{
public:
    explicit ModalWatch(std::function<void(wxDialog*)> inside) : m_inside(std::move(inside))
    {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { look(); });
        m_timer.Start(50);
    }
    bool seen() const { return m_seen; }

private:
    void look()
    {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* dialog = wxDynamicCast(w, wxDialog); dialog && dialog->IsModal() && dialog->IsShownOnScreen())
            {
                // At rest: the same place twice in a row.
                if (dialog->GetScreenRect() != m_last)
                {
                    m_last = dialog->GetScreenRect();
                    return;
                }
                m_timer.Stop();
                m_seen = true;
                m_inside(dialog);
                dialog->EndModal(wxID_OK);
                return;
            }
    }

    std::function<void(wxDialog*)> m_inside;
    wxTimer m_timer;
    wxRect m_last;
    bool m_seen = false;
};
} // namespace

// With a window manager the frame is maximised after it was built: the Processor pane
// has its width at every start (its panes' own at the first), a width the user gave
// comes back, and a frame made narrow for a while squeezes it without that being saved.
TEST_F(WindowPlaces, ProcessorKeepsItsWidthUnderAWindowManager)
{
    startWindowManager();
    MorvelFrame* frame = open();
    EXPECT_TRUE(frame->IsMaximized());
    const int processor = aui().GetPane(wxS("Processor")).window->GetBestSize().x;
    EXPECT_GE(dockWidth(wxAUI_DOCK_RIGHT), processor);
    EXPECT_GE(dockWidth(wxAUI_DOCK_LEFT), 240);
    ASSERT_TRUE(WaitPainted(frame));
    SaveScreenshot(CaptureScreen(screen()), wxS("frame_with_window_manager"));
    destroyFrame();
    EXPECT_GE(savedProcessorWidth(), processor);

    saveProcessorWidth(597);
    frame = open();
    EXPECT_EQ(597, dockWidth(wxAUI_DOCK_RIGHT));
    frame->Restore();
    frame->SetSize(wxSize(640, 480));
    ASSERT_TRUE(SettleUntil([&] { return frame->GetClientSize().x < 700 && dockWidth(wxAUI_DOCK_RIGHT) < 597; },
                            10000));
    destroyFrame();
    EXPECT_EQ(597, savedProcessorWidth());
}

// Without a window manager too: a saved squeeze (an earlier run's) gives way to the
// pane's own width.
TEST_F(WindowPlaces, SavedSqueezeGivesWayToThePanesWidth)
{
    open();
    const int processor = dockWidth(wxAUI_DOCK_RIGHT);
    destroyFrame();
    saveProcessorWidth(10);
    open();
    EXPECT_EQ(processor, dockWidth(wxAUI_DOCK_RIGHT));
}

// The three extra tag panes shown together leave the files grid at least half of the
// window and each pane a value column wide enough to read.
TEST_F(WindowPlaces, TagWindowsLeaveTheGridHalfTheWidth)
{
    startWindowManager();
    MorvelFrame* frame = open();
    for (int id : {ID_Menu_TagWindow2, ID_Menu_TagWindow3, ID_Menu_TagWindow4})
        Choose(frame, id);
    ASSERT_TRUE(SettleUntil([&] { return TagWindow(frame, 4)->getWindow()->IsShownOnScreen(); }));
    FTGrid* grid = FilesTableCtrl::Instance().grid();
    EXPECT_GE(grid->GetSize().x, frame->GetClientSize().x / 2);
    for (int n = 2; n <= 4; ++n)
    {
        wxWindow* pane = TagWindow(frame, n)->getWindow();
        EXPECT_GE(pane->GetSize().x, 250) << n;
    }
    // Each pane's property grid: the value column holds at least 20 characters.
    int seen = 0;
    std::function<void(wxWindow*)> visit = [&](wxWindow* w) {
        if (auto* pg = wxDynamicCast(w, wxPropertyGrid); pg && pg->IsShownOnScreen())
        {
            ++seen;
            EXPECT_GE(pg->GetClientSize().x - pg->GetSplitterPosition(), 20 * pg->GetCharWidth());
        }
        for (wxWindow* child : w->GetChildren())
            visit(child);
    };
    for (int n = 2; n <= 4; ++n)
        visit(TagWindow(frame, n)->getWindow());
    EXPECT_GE(seen, 3);
    SaveScreenshot(CaptureScreen(screen()), wxS("tag_windows_shown"));
}

// Help ▸ Patterns prompt opens over the grid, centred on the main window, whatever
// place an earlier run stored for it (0,0 put it over the menu bar), with and without
// a window manager.
TEST_F(WindowPlaces, PatternsPromptOpensCentredOnTheFrame)
{
    withAndWithoutWindowManager([&] {
        open();
        wxAuiPaneInfo& pane = aui().GetPane(wxS("Patterns prompt"));
        pane.FloatingPosition(0, 0);
        aui().Update();
        destroyFrame();
        wxString layout;
        ConfigEx::Get().readString(AuiManager::perspectiveKey(), layout);
        ASSERT_NE(wxString::npos, layout.find(wxS("floatx=0;floaty=0"))) << layout;

        open();
        wxWindow* prompt = pressShiftF1();
        expectOverTheGrid(prompt);
        SaveScreenshot(CaptureScreen(screen()), m_wm ? wxS("patterns_prompt_wm") : wxS("patterns_prompt"));
        // Shown at the next start as it was left: over the frame again.
        destroyFrame();
        open();
        ASSERT_TRUE(aui().GetPane(wxS("Patterns prompt")).IsShown());
        expectOverTheGrid(aui().GetPane(wxS("Patterns prompt")).frame);
        destroyFrame();
        ConfigEx::Get().deleteEntry(AuiManager::perspectiveKey());
    });
}

// A folder named on the command line that holds an unreadable file: the message that
// says so opens centred on the main window once the window has its place, with and
// without a window manager.
TEST_F(WindowPlaces, StartUpMessageOpensCentredOnTheFrame)
{
    TempDir music;
    for (int i = 1; i <= 2; ++i)
        ASSERT_TRUE(WriteAll(music.file(wxString::Format(wxS("%02d.mp3"), i)), mp3maker::TaggedFile(i)));
    withAndWithoutWindowManager([&] {
        DialogPrompter prompts;
        PrompterScope real(prompts);
        wxRect message;
        wxString text;
        ModalWatch watch([&](wxDialog* shown) {
            message = shown->GetScreenRect();
            if (auto* box = dynamic_cast<MessageDialog*>(shown))
                text = box->shownText();
        });
        fio::Faults::failAt(1, EIO); // the first file's open
        m_frame = CreateMainFrame();
        prompts.setParent(m_frame);
        ShowMainFrame(m_frame, music.path());
        const bool seen = SettleUntil([&] { return watch.seen(); }, 20000);
        fio::Faults::reset();
        ASSERT_TRUE(seen);
        EXPECT_TRUE(text.StartsWith(wxS("1 file could not be read and is not listed:"))) << text;
        const wxRect frame = m_frame->GetScreenRect();
        EXPECT_NEAR(frame.x + frame.width / 2, message.x + message.width / 2, 30);
        EXPECT_NEAR(frame.y + frame.height / 2, message.y + message.height / 2, 30);
        EXPECT_TRUE(screen().Contains(message));
    });
}

// A damaged settings file: the program starts with the defaults, the toolkit says
// nothing, and one message, centred on the main window once it has its place (not
// behind it under a window manager), names the file and where it was set aside.
TEST_F(WindowPlaces, DamagedSettingsAreToldOverTheFrame)
{
    withAndWithoutWindowManager([&] {
        std::string damaged;
        while (damaged.size() < 100000)
            damaged += "a line that is no setting\n";
        ASSERT_TRUE(WriteAll(settingsFile(), damaged));
        wxString bad = settingsFile() + wxS(".bad");
        if (wxFileName::FileExists(bad))
            bad += wxS("2");
        {
            LogCapture log;
            delete wxConfigBase::Set(nullptr);
            StartSettings();
            EXPECT_TRUE(log.messages().empty());
        }
        DialogPrompter prompts;
        PrompterScope real(prompts);
        wxRect message;
        wxString text;
        wxString caption;
        ModalWatch watch([&](wxDialog* shown) {
            message = shown->GetScreenRect();
            caption = shown->GetTitle();
            if (auto* box = dynamic_cast<MessageDialog*>(shown))
                text = box->shownText();
        });
        m_frame = CreateMainFrame();
        prompts.setParent(m_frame);
        ShowMainFrame(m_frame, wxString());
        ASSERT_TRUE(SettleUntil([&] { return watch.seen(); }, 20000));
        EXPECT_EQ(wxS("Settings"), caption);
        EXPECT_EQ(wxS("The settings file \"") + settingsFile() + wxS("\" could not be read.\nIt was set aside as \"") +
                      bad + wxS("\",\nand the default settings are used."),
                  text);
        const wxRect frame = m_frame->GetScreenRect();
        EXPECT_NEAR(frame.x + frame.width / 2, message.x + message.width / 2, 30);
        EXPECT_NEAR(frame.y + frame.height / 2, message.y + message.height / 2, 30);
        EXPECT_TRUE(screen().Contains(message));
        EXPECT_TRUE(damaged == ReadAll(bad));
    });
}

// After a start the keys go to the files grid, not to the path box, with and without a
// window manager (without one the window is not activated: the focus it will give).
TEST_F(WindowPlaces, StartGivesTheKeysToTheGrid)
{
    withAndWithoutWindowManager([&] {
        open();
        FTGrid* grid = FilesTableCtrl::Instance().grid();
        EXPECT_TRUE_SOON(FocusIsIn(grid)) << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetName() : wxS("none"));
    });
}
