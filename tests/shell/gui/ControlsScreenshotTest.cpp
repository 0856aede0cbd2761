/*
 * Builds a frame with three rating controls set to "0", "100" and "255" and two collapsible panes
 * that each hold a text box, then opens only the first pane. It waits for painting, checks the
 * panes' states and one rating's value, saves a screenshot and destroys the frame.
 */
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Screenshot.h"
#include "shell/CollapsiblePane.h"
#include "shell/RatingCtrl.h"

// The shell's small controls as a user sees them: three ratings, one open and one
// closed pane. Saved as screenshots/shell_controls.png.
TEST(ShellControls, Screenshot)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("Controls"), wxPoint(30, 30), wxSize(420, 320));
    auto* panel = new wxPanel(frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Two columns with gaps of 6 (vertical) and 12 (horizontal), so each row pairs a label with
    // its rating.
    auto* ratings = new wxFlexGridSizer(2, 6, 12);
    RatingCtrl* shown[3];
    int i = 0;
    for (const wxString& value : {wxString(wxS("0")), wxString(wxS("100")), wxString(wxS("255"))})
    {
        ratings->Add(new wxStaticText(panel, wxID_ANY, wxS("Rating ") + value), 0, wxALIGN_CENTER_VERTICAL);
        shown[i] = new RatingCtrl(panel, wxID_ANY);
        shown[i]->setValue(value);
        ratings->Add(shown[i], 0, wxALIGN_CENTER_VERTICAL);
        ++i;
    }
    sizer->Add(ratings, 0, wxALL, 10);

    CollapsiblePane* panes[2];
    for (int k = 0; k < 2; ++k)
    {
        panes[k] = new CollapsiblePane(panel, k == 0 ? wxS("Open pane") : wxS("Closed pane"));
        auto* inner = new wxBoxSizer(wxVERTICAL);
        inner->Add(new wxTextCtrl(panes[k]->GetPane(), wxID_ANY, wxS("Artist - Title.mp3")), 0, wxEXPAND | wxALL, 4);
        panes[k]->GetPane()->SetSizer(inner);
        sizer->Add(panes[k], 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    }
    panel->SetSizer(sizer);
    frame->Show();
    frame->Layout();
    // Opened after Layout; the second pane is never opened, so it must still be collapsed.
    panes[0]->Collapse(false);
    // The checks and the screenshot wait until the frame has painted.
    WaitPainted(frame);

    EXPECT_FALSE(panes[0]->IsCollapsed());
    EXPECT_TRUE(panes[1]->IsCollapsed());
    EXPECT_EQ(wxS("100"), shown[1]->getValue());
    EXPECT_FALSE(SaveScreenshot(frame, wxS("shell_controls")).empty());
    // A frame's Destroy is deferred to idle time, so Settle runs after it.
    frame->Destroy();
    Settle();
}
