// Pastes from clipboard owners that misbehave: one that announces a small text and
// sends a huge one, one that sends its parts slowly, one that is killed in the middle
// of its transfer and one that never answers. The window stays alive meanwhile (the
// progress dialog shows, paints and stops the paste), and the paste ends as soon as
// the budget is passed, at the owner's end or at the read's one deadline, with a
// message that says why.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "PaintCount.h"
#include "PeakMemory.h"
#include "Screenshot.h"
#include "ScriptedPrompter.h"
#include "SelectionOwner.h"
#include "SelectionServer.h"
#include "core/ClipboardRead.h"
#include "core/TextBudget.h"
#include "core/TextClipboard.h"
#include "shell/LongTextEntry.h"
#include "shell/ToolkitClipboard.h"
#include "shell/WaitDialog.h"

namespace
{
const wxString kRefused = wxS("Nothing was changed: a text of more than 16,777,216 characters is more than one change "
                              "writes (16,777,216 characters, 64 MB in memory). Use a shorter text.");


// What the progress dialog showed while a paste waited.
struct Seen
{
    bool shown = false;
    wxString title;
    wxString waiting;
    wxString stop;
    bool stopFits = false;   // the Stop button has at least the size its label needs
    int paints = 0;
};

class HostileClipboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TextClipboard::Install(&m_clipboard);
        m_frame = new wxFrame(nullptr, wxID_ANY, wxS("Pastes"), wxPoint(40, 40), wxSize(420, 120));
        auto* panel = new wxPanel(m_frame);
        m_box = new wxTextCtrl(panel, wxID_ANY, wxS("before"));
        TakeLongTexts(m_box, m_box);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_box, 0, wxEXPAND | wxALL, 8);
        panel->SetSizer(sizer);
        WaitDialog::Create(m_frame);
        m_frame->Show();
        m_frame->Layout();
        ASSERT_TRUE(WaitPainted(m_frame));
    }
    void TearDown() override
    {
        m_frame->Destroy();
        Settle();
        TextClipboard::Uninstall(&m_clipboard);
    }

    // The box's paste, as its menu or Ctrl+V asks for it; `whileShown` runs once the
    // progress dialog is shown and painted (from a timer, as the user sees it), after
    // what it shows was recorded. The seconds the paste took.
    double paste(Seen& seen, const std::function<void()>& whileShown = {})
    {
        WaitDialog& dialog = WaitDialog::Instance();
        PaintCount paints(&dialog);
        wxTimer timer;
        bool done = false;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (done || !dialog.IsShown() || paints.paints == 0)
                return;
            done = true;
            seen.shown = true;
            seen.title = dialog.GetTitle();
            seen.waiting = dialog.waitingLine()->IsShown() ? dialog.waitingLine()->GetLabel() : wxString();
            wxWindow* stop = dialog.FindWindow(WaitDialog::ID_Stop);
            seen.stop = stop->GetLabel();
            seen.stopFits = stop->GetSize().x >= stop->GetBestSize().x && stop->GetSize().y >= stop->GetBestSize().y;
            seen.paints = paints.paints;
            SaveScreenshot(&dialog, wxS("clipboard-paste-waits"));
            if (whileShown)
                whileShown();
        });
        timer.Start(50);
        const auto start = std::chrono::steady_clock::now();
        wxClipboardTextEvent event(wxEVT_TEXT_PASTE, m_box->GetId());
        event.SetEventObject(m_box);
        m_box->GetEventHandler()->ProcessEvent(event);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        timer.Stop();
        return seconds;
    }

    ToolkitClipboard m_clipboard;
    ScriptedPrompter m_prompter;
    PrompterScope m_prompts{m_prompter};
    wxFrame* m_frame = nullptr;
    wxTextCtrl* m_box = nullptr;
};
} // namespace

// An owner that announces 100 bytes and sends 100 MB, and one that sends bytes that
// are no UTF-8 (continuation bytes alone, each a character as it is decoded): the read
// stops once the characters pass the budget, and the paste is refused with the reason;
// the rest is never sent and never held.
TEST_F(HostileClipboard, OwnerThatSendsMoreThanTheBudgetIsRefusedOnceTheBudgetIsPassed)
{
    const struct
    {
        const char* name;
        OwnerManner manner;
        int64_t bytes;
        char fill;
    } owners[] = {
        {"lies about its size", OwnerManner::Lies, int64_t(100) << 20, 'l'},
        {"lies and sends continuation bytes", OwnerManner::Lies, int64_t(100) << 20, '\x80'},
        {"announces 20 MB of continuation bytes", OwnerManner::Honest, 20000000, '\xBF'},
    };
    for (const auto& o : owners)
    {
        SCOPED_TRACE(o.name);
        SelectionOwner owner("CLIPBOARD", o.bytes, o.fill, o.manner);
        ASSERT_TRUE(owner.waitOwning());
        std::ofstream("/proc/self/clear_refs") << "5";
        const int64_t peak = PeakBytes();
        const size_t asked = m_prompter.asked.size();
        Seen seen;
        paste(seen);
        ASSERT_EQ(asked + 1, m_prompter.asked.size());
        EXPECT_EQ(kRefused, m_prompter.asked.back().text);
        EXPECT_EQ(wxS("before"), m_box->GetValue());
        // The budget and the part that passed it; not the rest.
        EXPECT_LE(owner.bytesSent(), kTextBudget + 2 * 256 * 1024);
        EXPECT_LT(PeakBytes() - peak, int64_t(80) << 20);
        EXPECT_FALSE(WaitDialog::Instance().IsShown());
    }
}

// An owner that answers the request for text with a picture's type, or with 32-bit
// items, gives no text: nothing is pasted, by Ctrl+V nor by a middle click, and
// nothing is said.
TEST_F(HostileClipboard, AnswerThatIsNotTextOfTheTypeAskedForPastesNothing)
{
    const struct
    {
        const char* name;
        const char* selection;
        OwnerManner manner;
        int64_t bytes;
        int requests; // UTF-8 text, then 8-bit text; a transfer in parts ends at its first part
    } owners[] = {
        {"picture type", "CLIPBOARD", OwnerManner::WrongType, 1000, 2},
        {"picture type in parts", "CLIPBOARD", OwnerManner::WrongType, 300 * 1024, 1},
        {"32-bit items", "CLIPBOARD", OwnerManner::Format32, 1000, 2},
        {"picture type, middle click", "PRIMARY", OwnerManner::WrongType, 1000, 2},
        {"32-bit items, middle click", "PRIMARY", OwnerManner::Format32, 1000, 2},
    };
    for (const auto& o : owners)
    {
        SCOPED_TRACE(o.name);
        SelectionOwner owner(o.selection, o.bytes, 'x', o.manner);
        ASSERT_TRUE(owner.waitOwning());
        if (o.selection[0] == 'P')
            ClickAtScreen(m_box->GetScreenRect().GetPosition() + wxPoint(20, m_box->GetSize().y / 2), 0,
                          wxMOUSE_BTN_MIDDLE);
        else
        {
            Seen seen;
            paste(seen);
        }
        ASSERT_TRUE_SOON(owner.requests() == o.requests);
        Settle();
        EXPECT_EQ(wxS("before"), m_box->GetValue());
        EXPECT_TRUE(m_prompter.asked.empty()) << m_prompter.asked[0].text;
    }
}

// An owner that sends a part of 4 KB every half second: past the quiet second the
// progress dialog shows what the paste waits for, with its Stop button labelled, and
// paints; Stop ends the paste at once, with nothing pasted and nothing said.
TEST_F(HostileClipboard, OwnerThatDripsIsStoppedFromTheProgressDialog)
{
    SelectionOwner owner("CLIPBOARD", 40 * 4096, 'd', OwnerManner::Drips, 500);
    ASSERT_TRUE(owner.waitOwning());
    Seen seen;
    paste(seen, [&] {
        ClickCentre(WaitDialog::Instance().FindWindow(WaitDialog::ID_Stop));
    });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(wxS("Paste"), seen.title);
    EXPECT_TRUE(seen.waiting.StartsWith(wxS("Waiting for the program that holds the clipboard to give its text")))
        << seen.waiting;
    EXPECT_EQ(wxS("&Stop"), seen.stop);
    EXPECT_TRUE(seen.stopFits);
    EXPECT_GT(seen.paints, 0);
    EXPECT_TRUE(m_prompter.asked.empty()) << m_prompter.asked[0].text;
    EXPECT_EQ(wxS("before"), m_box->GetValue());
    EXPECT_LT(owner.bytesSent(), 40 * 4096);
    EXPECT_FALSE(WaitDialog::Instance().IsShown());
    EXPECT_FALSE(WaitDialog::Instance().isStopped());
}

// An owner killed in the middle of its transfer ends the paste when it dies, not at
// the deadline: the message says that it ended.
TEST_F(HostileClipboard, OwnerKilledInTheMiddleEndsThePasteWithTheReason)
{
    SelectionOwner owner("CLIPBOARD", 200 * 4096, 'k', OwnerManner::Drips, 300);
    ASSERT_TRUE(owner.waitOwning());
    std::thread killer([&] {
        PollUntil([&] { return owner.bytesSent() > 0; });
        owner.kill();
    });
    Seen seen;
    paste(seen);
    killer.join();
    ASSERT_EQ(1u, m_prompter.asked.size());
    EXPECT_EQ(ClipboardFaultText(ClipboardText::Fault::OwnerGone), m_prompter.asked[0].text);
    EXPECT_EQ(wxS("Paste"), m_prompter.asked[0].caption);
    EXPECT_EQ(wxS("before"), m_box->GetValue());
}

// An owner that never answers: the progress dialog shows after the quiet second,
// and at the read's deadline the paste ends with a message that says so.
TEST_F(HostileClipboard, OwnerThatNeverAnswersIsGivenUpAtTheDeadlineWithAMessage)
{
    SelectionOwner owner("CLIPBOARD", 100, 's', OwnerManner::Silent);
    ASSERT_TRUE(owner.waitOwning());
    Seen seen;
    const double seconds = paste(seen);
    EXPECT_TRUE(seen.shown);
    ASSERT_EQ(1u, m_prompter.asked.size());
    EXPECT_EQ(wxS("Nothing was pasted: the program that holds the clipboard did not give its text within 10 "
                  "seconds."),
              m_prompter.asked[0].text);
    EXPECT_EQ(wxS("Paste"), m_prompter.asked[0].caption);
    EXPECT_GE(seconds, ClipboardRead::kDeadlineMs / 1000.0 - 0.5);
    EXPECT_EQ(wxS("before"), m_box->GetValue());
    EXPECT_FALSE(WaitDialog::Instance().IsShown());
}
