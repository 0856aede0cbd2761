#include <gtest/gtest.h>

#include "Screenshot.h"
#include "shell/MessageDialog.h"

#include <wx/display.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
// Shows the dialog modally, runs `act` inside its loop and ends it with `answer`
// unless `act` did; the dialog's result.
int RunModal(MessageDialog& dlg, const std::function<void()>& act, int answer = wxID_CANCEL)
{
    dlg.CallAfter([&] {
        SettleUntil([&] { return dlg.IsShownOnScreen(); });
        act();
        if (dlg.IsModal())
            dlg.EndModal(answer);
    });
    return dlg.ShowModal();
}

wxRect ScreenOf(wxWindow* window)
{
    return wxDisplay(window).GetClientArea();
}
} // namespace

// A list longer than the screen holds scrolls in a box; the dialog and its button stay
// on the screen.
TEST(MessageDialog, LongListScrollsWithinTheScreen)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("Main"));
    frame->Show();
    wxString text = wxS("These pictures could not be written:");
    for (int i = 0; i < 400; ++i)
        text += wxString::Format(wxS("\n'/music/%03d.jpg' : Can not write the file."), i);
    MessageDialog dlg(frame, text, wxS("Link pictures"), Prompter::Icon::Error, MessageDialog::Ok);
    ASSERT_TRUE(dlg.scrolledText());
    EXPECT_EQ(text, dlg.scrolledText()->GetValue());
    EXPECT_FALSE(dlg.shortened());
    RunModal(dlg, [&] {
        const wxRect screen = ScreenOf(&dlg);
        EXPECT_TRUE(screen.Contains(dlg.GetScreenRect()));
        EXPECT_TRUE(screen.Contains(dlg.FindWindow(wxID_OK)->GetScreenRect()));
        SaveScreenshot(CaptureScreen(screen), wxS("message_long_list"));
    });
    frame->Destroy();
}

// A short message is a label; a question answers Yes, No or Cancel by its buttons, and
// Escape is No when there is no Cancel.
TEST(MessageDialog, ShortMessagesAndQuestions)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("Main"));
    frame->Show();
    MessageDialog plain(frame, wxS("Nothing on this desktop opens /m/a.html"), wxS("Help"),
                        Prompter::Icon::Information, MessageDialog::Ok);
    EXPECT_FALSE(plain.scrolledText());
    EXPECT_TRUE(wxWindow::FindWindowByLabel(wxS("Nothing on this desktop opens /m/a.html"), &plain));

    MessageDialog yesNo(frame, wxS("Replace it?"), wxS("Save"), Prompter::Icon::Information, MessageDialog::YesNo);
    EXPECT_TRUE(yesNo.FindWindow(wxID_YES) && yesNo.FindWindow(wxID_NO));
    EXPECT_FALSE(yesNo.FindWindow(wxID_CANCEL));
    EXPECT_EQ(wxID_NO, yesNo.GetEscapeId());
    MessageDialog withCancel(frame, wxS("Replace it?"), wxS("Save"), Prompter::Icon::Information,
                             MessageDialog::YesNoCancel);
    EXPECT_TRUE(withCancel.FindWindow(wxID_CANCEL));
    EXPECT_EQ(wxID_YES, RunModal(withCancel, [&] {
                  wxCommandEvent click(wxEVT_BUTTON, wxID_YES);
                  click.SetEventObject(withCancel.FindWindow(wxID_YES));
                  withCancel.FindWindow(wxID_YES)->ProcessWindowEvent(click);
              }));
    frame->Destroy();
}
