#include <gtest/gtest.h>

#include "shell/WaitDialog.h"
#include "core/WaitDialogUsing.h"
#include "shell/DialogPlacement.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/eventfilter.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "Screenshot.h"
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

namespace
{
enum
{
    Verb,
    Count,
    Middle,
    Total,
    Open,
    Percent,
    Close
};

// A stand-in main window: the three named panes (one nested the way the docking
// panes nest them), a menu bar and a toolbar.
class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxS("Lumivox"));
        wxPanel* root = new wxPanel(m_frame);
        m_root = root;
        m_folders = new wxPanel(root, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, wxS("Folders"));
        wxPanel* holder = new wxPanel(root);
        m_table = new wxPanel(holder, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                              wxS("FilesTable"));
        m_processor = new wxPanel(root, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                                  wxS("Processor"));
        m_other = new wxButton(root, wxID_ANY, wxS("Other"));

        wxMenuBar* bar = new wxMenuBar;
        for (const wxChar* title : {wxS("&File"), wxS("&Edit"), wxS("&Art")})
        {
            wxMenu* menu = new wxMenu;
            menu->Append(wxID_ANY, wxS("Item"));
            bar->Append(menu, title);
        }
        m_frame->SetMenuBar(bar);
        wxToolBar* tools = m_frame->CreateToolBar();
        tools->AddTool(wxID_ANY, wxS("Tool"), wxBitmap(16, 16));
        tools->Realize();
        m_frame->Show();

        WaitDialog::Create(m_frame);
        ASSERT_TRUE(WaitDialog::Exists());
        m_dlg = &WaitDialog::Instance();
    }
    void TearDown() override
    {
        delete m_frame; // destroys the dialog with it
        EXPECT_FALSE(WaitDialog::Exists());
        EXPECT_FALSE(ProgressUi::Exists());
    }

    // Each control's own state (true when enabled).
    std::vector<bool> uiStates() const
    {
        std::vector<bool> s{m_folders->IsThisEnabled(), m_table->IsThisEnabled(), m_processor->IsThisEnabled()};
        wxMenuBar* bar = m_frame->GetMenuBar();
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            s.push_back(bar->IsEnabledTop(i));
        s.push_back(m_frame->GetToolBar()->IsThisEnabled());
        return s;
    }
    static std::vector<bool> All(bool state) { return std::vector<bool>(7, state); }
    // The main window off: everything but the tool notebook, which stays as it looks.
    static std::vector<bool> Off()
    {
        std::vector<bool> s = All(false);
        s[2] = true;
        return s;
    }

    wxString text(int i) const { return m_dlg->label(i)->GetLabel(); }
    std::vector<wxString> texts() const
    {
        std::vector<wxString> v;
        for (int i = 0; i < WaitDialog::kLabels; ++i)
            v.push_back(text(i));
        return v;
    }
    void clickStop()
    {
        wxWindow* stop = m_dlg->FindWindow(WaitDialog::ID_Stop);
        ASSERT_NE(nullptr, stop);
        wxCommandEvent click(wxEVT_BUTTON, WaitDialog::ID_Stop);
        click.SetEventObject(stop);
        stop->ProcessWindowEvent(click);
    }
    void queueStopClick()
    {
        wxCommandEvent* click = new wxCommandEvent(wxEVT_BUTTON, WaitDialog::ID_Stop);
        click->SetEventObject(m_dlg->FindWindow(WaitDialog::ID_Stop));
        m_dlg->GetEventHandler()->QueueEvent(click);
    }
    void queueCloseBox()
    {
        wxCloseEvent* close = new wxCloseEvent(wxEVT_CLOSE_WINDOW, m_dlg->GetId());
        close->SetEventObject(m_dlg);
        close->SetCanVeto(true);
        m_dlg->GetEventHandler()->QueueEvent(close);
    }

    wxFrame* m_frame = nullptr;
    wxWindow* m_root = nullptr;
    wxWindow* m_folders = nullptr;
    wxWindow* m_table = nullptr;
    wxWindow* m_processor = nullptr;
    wxWindow* m_other = nullptr;
    WaitDialog* m_dlg = nullptr;
};

TEST_F(MainWindowTest, CreatedOnceHiddenAndInstalled)
{
    WaitDialog::Create(m_frame);
    EXPECT_EQ(m_dlg, &WaitDialog::Instance());
    EXPECT_EQ(static_cast<ProgressUi*>(m_dlg), &ProgressUi::Instance());
    EXPECT_EQ(m_frame, m_dlg->GetParent());
    EXPECT_FALSE(m_dlg->IsShown());
    EXPECT_FALSE(m_dlg->isStopped());
    EXPECT_TRUE(m_dlg->uiEnabled());
    EXPECT_EQ(m_dlg->GetSize().GetHeight(), m_dlg->GetMaxSize().GetHeight()); // grows sideways only
    EXPECT_EQ(100, m_dlg->gauge()->GetRange());
    EXPECT_EQ(wxS("&Stop"), m_dlg->FindWindow(WaitDialog::ID_Stop)->GetLabel());
}

TEST_F(MainWindowTest, StagesSetTitleLabelsDetailAndGauge)
{
    struct Case
    {
        void (WaitDialog::*setter)(uint32_t);
        const wxChar* title;
        std::vector<wxString> labels;
        bool detailShown;
        bool detailEmptied;
    };
    const Case cases[] = {
        {&WaitDialog::setReadingStage, wxS("Reading tag data"),
         {wxS("Read  "), wxS("0"), wxS(" files from  "), wxS("1234"), wxS("  ["), wxS("0"), wxS("%]")}, true, true},
        {&WaitDialog::setSavingStage, wxS("Saving files"),
         {wxS("Saved  "), wxS("0"), wxS(" files from  "), wxS("1234"), wxS("  ["), wxS("0"), wxS("%]")}, false,
         false},
        {&WaitDialog::setProcessingStage, wxS("Processing files"),
         {wxS("Processed  "), wxS("0"), wxS(" files from  "), wxS("1234"), wxS("  ["), wxS("0"), wxS("%]")}, false,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        m_dlg->setDetail(wxS("/music/a"));
        (m_dlg->*c.setter)(1234);
        EXPECT_EQ(c.title, m_dlg->GetTitle());
        EXPECT_EQ(c.labels, texts());
        EXPECT_EQ(1234u, m_dlg->total());
        EXPECT_EQ(0u, m_dlg->current());
        EXPECT_EQ(1234, m_dlg->gauge()->GetRange());
        EXPECT_EQ(0, m_dlg->gauge()->GetValue());
        EXPECT_EQ(c.detailShown, m_dlg->detail()->IsShown());
        EXPECT_EQ(c.detailEmptied ? wxString() : wxString(wxS("/music/a")), m_dlg->detail()->GetLabel());
        EXPECT_FALSE(m_dlg->IsShown()); // stages do not show the dialog
        // the numbers keep the width of the total
        EXPECT_GE(m_dlg->label(Count)->GetMinSize().GetWidth(), m_dlg->label(Count)->GetBestSize().GetWidth());
        EXPECT_EQ(m_dlg->label(Count)->GetMinSize(), m_dlg->label(Total)->GetMinSize());
    }

    m_dlg->setDetail(wxS("/music/b"));
    m_dlg->setSearchingStage();
    EXPECT_EQ(wxS("Searching files"), m_dlg->GetTitle());
    EXPECT_EQ((std::vector<wxString>{wxS("Found  "), wxS("0"), wxS(" files"), wxString(), wxString(), wxString(),
                                     wxString()}),
              texts());
    EXPECT_EQ(0u, m_dlg->total());
    EXPECT_EQ(0, m_dlg->gauge()->GetRange());
    EXPECT_TRUE(m_dlg->detail()->IsShown());
    EXPECT_EQ(wxString(), m_dlg->detail()->GetLabel());
}

// The widgets follow the count at the next event round (or show), not at each
// count: a label change per file would cost as much as the file's save.
TEST_F(MainWindowTest, ProgressShowsCountPercentageAndGaugeOnlyWhileShown)
{
    const auto progress = [this](uint32_t count) {
        m_dlg->setProgress(count);
        m_dlg->processEvents();
    };
    m_dlg->setSavingStage(16);
    progress(8); // hidden: nothing, not even the recorded count
    EXPECT_EQ(0u, m_dlg->current());
    EXPECT_EQ(wxS("0"), text(Count));
    EXPECT_EQ(0, m_dlg->gauge()->GetValue());

    m_dlg->showProgress(true);
    ASSERT_TRUE(m_dlg->IsShown());
    m_dlg->setProgress(8);
    EXPECT_EQ(8u, m_dlg->current());
    m_dlg->setProgress(9);
    EXPECT_EQ(wxS("0"), text(Count)); // not yet
    progress(8);
    EXPECT_EQ(wxS("8"), text(Count));
    EXPECT_EQ(wxS("50"), text(Percent));
    EXPECT_EQ(wxS("16"), text(Total));
    EXPECT_EQ(8, m_dlg->gauge()->GetValue());
    progress(15);
    EXPECT_EQ(wxS("93"), text(Percent)); // integer division
    progress(20);                        // beyond the total: the gauge stops at its end
    EXPECT_EQ(16, m_dlg->gauge()->GetValue());

    m_dlg->setProcessingStage(4000000000u); // count * 100 does not overflow
    progress(3000000000u);
    EXPECT_EQ(wxS("75"), text(Percent));

    m_dlg->setSearchingStage(); // total 0: the gauge pulses, no percentage
    progress(37);
    EXPECT_EQ(wxS("37"), text(Count));
    EXPECT_EQ(wxString(), text(Percent));
    EXPECT_EQ(37u, m_dlg->current());
    m_dlg->showProgress(false);
}

TEST_F(MainWindowTest, StopButtonAndCloseBoxSetTheStopFlag)
{
    m_dlg->showProgress(true);
    clickStop();
    EXPECT_TRUE(m_dlg->isStopped());
    m_dlg->clearStop();

    EXPECT_FALSE(m_dlg->Close()); // the close box acts as Stop
    EXPECT_TRUE(m_dlg->isStopped());
    EXPECT_TRUE(m_dlg->IsShown());
    EXPECT_TRUE(WaitDialog::Exists());
    m_dlg->showProgress(false);
}

TEST_F(MainWindowTest, MainWindowControlsAreSwitchedByNameMenuAndToolbar)
{
    EXPECT_EQ(All(true), uiStates());
    m_dlg->enableMainUi(false);
    EXPECT_EQ(Off(), uiStates());
    EXPECT_TRUE(m_other->IsThisEnabled()); // unnamed controls are left alone
    EXPECT_TRUE(m_dlg->IsThisEnabled());   // the dialog itself stays enabled

    // A repeated state does nothing: a control enabled meanwhile stays so.
    m_folders->Enable();
    m_dlg->enableMainUi(false);
    EXPECT_TRUE(m_folders->IsThisEnabled());
    m_folders->Disable();

    m_dlg->enableMainUi(true);
    EXPECT_EQ(All(true), uiStates());
}

TEST_F(MainWindowTest, MissingNameIsSkippedAndLabelIsTheFallback)
{
    delete m_processor;
    m_processor = new wxStaticText(m_root, wxID_ANY, wxS("Processor"));
    delete m_table;
    m_table = new wxPanel(m_root); // no window is named "FilesTable" now
    m_folders->SetLabel(wxS("Folders"));
    m_folders->SetName(wxS("panel"));
    m_dlg->enableMainUi(false);
    EXPECT_FALSE(m_folders->IsThisEnabled());
    EXPECT_TRUE(m_table->IsThisEnabled());
    m_dlg->enableMainUi(true);
    EXPECT_TRUE(m_folders->IsThisEnabled());
}

namespace
{
// Counts the clicks and the key presses (the first event of a key is the hook) the
// toolkit delivers for one window; it sees them before any filter added earlier.
class InputSeen : public wxEventFilter
{
public:
    explicit InputSeen(wxWindow* target) : m_target(target) { wxEvtHandler::AddFilter(this); }
    ~InputSeen() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventObject() == m_target)
        {
            if (event.GetEventType() == wxEVT_LEFT_UP)
                ++clicks;
            if (event.GetEventType() == wxEVT_CHAR_HOOK)
                ++keys;
        }
        return Event_Skip;
    }
    int clicks = 0;
    int keys = 0;

private:
    wxWindow* m_target;
};
} // namespace

// While the main window is off, the tool notebook keeps its look but takes no clicks
// and no keys, nor do the controls inside it; once the window is on they answer again.
TEST_F(MainWindowTest, ToolNotebookTakesNoInputWhileTheMainWindowIsOff)
{
    for (wxWindow* w : {m_folders, m_table->GetParent(), m_other})
        w->Hide();
    auto* check = new wxCheckBox(m_processor, wxID_ANY, wxS("Option"));
    auto* text = new wxTextCtrl(m_processor, wxID_ANY, wxString(), wxDefaultPosition, wxSize(200, -1));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(check, 0, wxALL, 10);
    sizer->Add(text, 0, wxALL, 10);
    m_processor->SetSizer(sizer);
    m_processor->SetSize(0, 0, 300, 150);
    m_frame->SetSize(400, 300);
    ASSERT_TRUE(SettleUntil([&] { return text->IsShownOnScreen() && text->GetSize().x >= 200; }));

    wxUIActionSimulator sim;
    const auto click = [&](wxWindow* w) {
        sim.MouseMove(w->GetScreenRect().GetLeftTop() + wxPoint(8, w->GetSize().y / 2));
        Settle();
        sim.MouseClick();
    };
    // Without a window manager the keyboard follows the pointer.
    const auto type = [&] {
        sim.MouseMove(text->GetScreenRect().GetLeftTop() + wxPoint(8, text->GetSize().y / 2));
        text->SetFocus();
        ASSERT_TRUE(SettleUntil([&] { return wxWindow::FindFocus() == text; }));
        sim.Text("ab");
    };
    type();
    ASSERT_TRUE(SettleUntil([&] { return text->GetValue() == wxS("ab"); }));
    text->ChangeValue(wxString());

    m_dlg->enableMainUi(false);
    EXPECT_TRUE(m_processor->IsEnabled());
    {
        InputSeen seenCheck(check);
        InputSeen seenText(text);
        click(check);
        type();
        ASSERT_TRUE(SettleUntil([&] { return seenCheck.clicks >= 1 && seenText.keys >= 2; }));
        EXPECT_FALSE(check->GetValue());
        EXPECT_EQ(wxString(), text->GetValue());
    }

    m_dlg->enableMainUi(true);
    click(check);
    EXPECT_TRUE(SettleUntil([&] { return check->GetValue(); }));
    type();
    EXPECT_TRUE(SettleUntil([&] { return text->GetValue() == wxS("ab"); })) << text->GetValue();
}

TEST_F(MainWindowTest, SaveLoopShowsItsProgressAndEndsOnStopFromTheEventQueue)
{
    WaitDialogUsing wait(WaitDialogUsing::Saving, true, 16, 1, true);
    wait.start();
    EXPECT_TRUE(m_dlg->IsShown());
    EXPECT_EQ(wxS("Saving files"), m_dlg->GetTitle());
    EXPECT_EQ(wxS("0"), text(Count));
    EXPECT_EQ(wxS("16"), text(Total));
    EXPECT_EQ(wxS("0"), text(Percent));
    EXPECT_EQ(Off(), uiStates());

    uint32_t done = 0;
    for (uint32_t k = 0; k < 16; ++k)
    {
        if (!wait.step(k))
            break;
        EXPECT_EQ(k, m_dlg->current());
        if (k == 5)
            queueStopClick(); // the click waits in the queue until the next step
        ++done;
    }
    EXPECT_EQ(6u, done);
    // The labels and the gauge follow the count at the next round that may paint.
    EXPECT_TRUE(SettleUntil([&] {
        m_dlg->processEvents();
        return text(Count) == wxS("6");
    }));
    EXPECT_EQ(wxS("37"), text(Percent));
    EXPECT_EQ(6, m_dlg->gauge()->GetValue());
    EXPECT_TRUE(m_dlg->IsShown()); // until finish
    wait.finish();
    EXPECT_FALSE(m_dlg->IsShown());
    EXPECT_EQ(All(true), uiStates());
}

TEST_F(MainWindowTest, CloseBoxDuringALoopEndsItAfterTheCurrentItem)
{
    WaitDialogUsing wait(WaitDialogUsing::Processing, true, 10, 1, false);
    wait.start();
    uint32_t done = 0;
    for (uint32_t k = 0; k < 10; ++k)
    {
        if (!wait.step(k))
            break;
        if (k == 2)
            queueCloseBox();
        ++done;
    }
    EXPECT_EQ(3u, done);
    EXPECT_TRUE(WaitDialog::Exists());
    EXPECT_TRUE(m_dlg->IsShown());
    wait.finish();
    EXPECT_FALSE(m_dlg->IsShown());
    EXPECT_EQ(All(true), uiStates());
}

TEST_F(MainWindowTest, BusyLoopShowsTheDialogAfterTwoSeconds)
{
    int64_t now = 0;
    WaitDialogUsing wait(*m_dlg, WaitDialogUsing::Processing, false, 100, 10, true, [&] { return now; });
    wait.start();
    for (uint32_t k = 0; k < 30; ++k)
    {
        ASSERT_TRUE(wait.step(k));
        now += 100;
    }
    EXPECT_TRUE(m_dlg->IsShown()); // at item 20
    EXPECT_EQ(wxS("Processing files"), m_dlg->GetTitle());
    EXPECT_EQ(wxS("20"), text(Count));
    EXPECT_EQ(Off(), uiStates());
    wait.finish();
    EXPECT_FALSE(m_dlg->IsShown());
    EXPECT_EQ(All(true), uiStates());
}
} // namespace

TEST_F(MainWindowTest, ALoopThatCannotBeStoppedDisablesStopAndRunsToTheEnd)
{
    WaitDialogUsing wait(WaitDialogUsing::Processing, true, 8, 1, false);
    wait.setStoppable(false);
    wait.start();
    EXPECT_TRUE(m_dlg->IsShown());
    EXPECT_FALSE(m_dlg->FindWindow(WaitDialog::ID_Stop)->IsEnabled());
    uint32_t done = 0;
    for (uint32_t k = 0; k < 8; ++k)
    {
        if (!wait.step(k))
            break;
        if (k == 2)
            queueCloseBox();
        ++done;
    }
    EXPECT_EQ(8u, done);
    wait.finish();
    EXPECT_FALSE(m_dlg->IsShown());
    EXPECT_TRUE(m_dlg->FindWindow(WaitDialog::ID_Stop)->IsEnabled());
    EXPECT_FALSE(m_dlg->isStopped());
}

// A load that ends before its dialog is on the screen (shown and hidden again at
// once) leaves it hidden when the toolkit tells of the show late, where the dialog
// placement would raise it with its last count over the main window; shown again,
// it comes.
TEST_F(MainWindowTest, DialogHiddenBeforeItWasOnTheScreenStaysHidden)
{
    DialogPlacement placement;
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        m_dlg->setReadingStage(100);
        m_dlg->showProgress(true);
        m_dlg->setProgress(93);
        m_dlg->showProgress(false);
        // Once a window shown after it is painted, what the display said of the
        // dialog has come too.
        auto* marker = new wxFrame(m_frame, wxID_ANY, wxS("marker"), wxPoint(0, 0), wxSize(50, 50));
        marker->Show();
        EXPECT_TRUE(WaitPainted(marker));
        marker->Destroy();
        Settle();
        EXPECT_FALSE(m_dlg->isProgressShown());
        EXPECT_FALSE(m_dlg->wxDialog::IsShown());
    }
    m_dlg->showProgress(true);
    EXPECT_TRUE(WaitPainted(m_dlg));
    EXPECT_TRUE(m_dlg->IsShownOnScreen());
    m_dlg->showProgress(false);
    EXPECT_FALSE(m_dlg->IsShown());
}
