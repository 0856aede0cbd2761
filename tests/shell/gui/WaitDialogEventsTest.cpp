#include <gtest/gtest.h>

#include "shell/WaitDialog.h"

#include <wx/frame.h>

// A click queued for the main window (the folder tree choosing another folder) is not
// delivered by a loop's event round while the main window is enabled; it is once the
// window is disabled (the dialog shown).
TEST(WaitDialogEvents, InputWaitsWhileTheMainWindowIsEnabled)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, wxS("Lumivox"));
    frame->Show();
    WaitDialog::Create(frame);
    WaitDialog& dlg = WaitDialog::Instance();

    int clicks = 0;
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; });

    frame->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_BUTTON, wxID_ANY));
    dlg.processEvents();
    dlg.processEvents();
    EXPECT_EQ(0, clicks);

    dlg.enableMainUi(false);
    dlg.processEvents();
    EXPECT_EQ(1, clicks);
    dlg.enableMainUi(true);

    delete frame;
    EXPECT_FALSE(WaitDialog::Exists());
}
