/*
 * Drives a CollapsiblePane inside a real frame. A fixture builds the pane with a text box inside
 * and a label below it, optionally under a vertical sizer, and counts the changed events that
 * reach the panel. The tests cover the starting state and sign, growth and shrinking when the pane
 * is expanded or collapsed, and relayout of the parent. They also check that only button clicks
 * send the changed event, that collapsing to the current state does nothing, and caption changes.
 * GUI waits (the SOON expectations, Settle, WaitPainted) let asynchronous sizing and painting
 * finish before values are read.
 */
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "Screenshot.h"
#include "shell/CollapsiblePane.h"

namespace
{
// A panel holding a pane (with a text box inside) and a label below it; the panel
// counts the changed events that reach it. With `sized` false the panel has no sizer
// and its children keep fixed places.
class PaneFixture
{
public:
    explicit PaneFixture(bool sized)
    {
        frame = new wxFrame(nullptr, wxID_ANY, wxS("Pane"), wxPoint(40, 40), wxSize(360, 240));
        panel = new wxPanel(frame);
        pane = new CollapsiblePane(panel, wxS("Preview"));
        auto* inner = new wxBoxSizer(wxVERTICAL);
        // The text box's fixed 200x60 size gives the inner pane a known best height, which later
        // tests add to the header height.
        inner->Add(new wxTextCtrl(pane->GetPane(), wxID_ANY, wxS("inside"), wxDefaultPosition, wxSize(200, 60),
                                  wxTE_MULTILINE),
                   0, wxALL, 4);
        pane->GetPane()->SetSizer(inner);
        below = new wxStaticText(panel, wxID_ANY, wxS("below"));
        if (sized)
        {
            auto* sizer = new wxBoxSizer(wxVERTICAL);
            sizer->Add(pane, 0, wxEXPAND);
            sizer->Add(below, 0);
            panel->SetSizer(sizer);
        }
        else
        {
            pane->SetPosition(wxPoint(0, 0));
            below->SetPosition(wxPoint(0, 100));
        }
        // The event is caught on the panel, not on the pane, so the count only rises for events
        // that travel up from the pane to its parent.
        panel->Bind(wxEVT_COLLAPSIBLEPANE_CHANGED, [this](wxCollapsiblePaneEvent& e) {
            ++changed;
            lastCollapsed = e.GetCollapsed();
            lastObject = e.GetEventObject();
        });
        // The frame is shown, laid out and painted before any test reads sizes or positions, so
        // they start from settled values.
        frame->Show();
        frame->Layout();
        WaitPainted(frame);
    }
    ~PaneFixture()
    {
        // Destroy is deferred to idle time, so Settle runs the event loop to let the frame
        // actually go before the next test.
        frame->Destroy();
        Settle();
    }
    // The toggle button is found by its window name, which may return null;
    // StartsCollapsedWithAPlus asserts it exists.
    wxButton* button() const { return wxDynamicCast(pane->FindWindow(wxS("button")), wxButton); }

    wxFrame* frame;
    wxPanel* panel;
    CollapsiblePane* pane;
    wxStaticText* below;
    int changed = 0;
    // Starts true to match the collapsed starting state, so a test must check changed before
    // trusting this value.
    bool lastCollapsed = true;
    wxObject* lastObject = nullptr;
};
} // namespace

TEST(CollapsiblePane, StartsCollapsedWithAPlus)
{
    PaneFixture f(true);
    EXPECT_TRUE(f.pane->IsCollapsed());
    EXPECT_FALSE(f.pane->IsExpanded());
    EXPECT_FALSE(f.pane->GetPane()->IsShown());
    ASSERT_TRUE(f.button());
    EXPECT_EQ(wxS("+"), f.button()->GetLabel());
    EXPECT_EQ(wxS("Preview"), f.pane->GetLabel());
    EXPECT_EQ(wxS("CollapsiblePane"), f.pane->GetName());
    EXPECT_EQ(wxS("CollapsiblePanePane"), f.pane->GetPane()->GetName());
    EXPECT_TRUE(f.pane->FindWindow(wxS("staticLine")));
    // The caption text is drawn in a fixed blue, read back from the child window named staticText.
    EXPECT_EQ(wxColour(0, 70, 213), f.pane->FindWindow(wxS("staticText"))->GetForegroundColour());
}

TEST(CollapsiblePane, ExpandingGrowsByThePaneAndLaysOutTheParent)
{
    PaneFixture f(true);
    const wxSize before = f.pane->GetSize();
    // Under the sizer the label sits directly below the pane, so its top equals the collapsed
    // pane's height.
    EXPECT_EQ(before.y, f.below->GetPosition().y);

    f.pane->Collapse(false);
    EXPECT_FALSE(f.pane->IsCollapsed());
    EXPECT_TRUE_SOON(f.pane->GetPane()->IsShown());
    EXPECT_EQ(wxS("-"), f.button()->GetLabel());
    // Expanding adds the border plus the inner pane's best height; for example, a header of 20
    // with a border of 4 and a best height of 68 gives a pane 92 tall.
    const int grown = f.pane->GetBorder() + f.pane->GetPane()->GetBestSize().y;
    EXPECT_EQ_SOON(before.y + grown, f.pane->GetSize().y);
    EXPECT_EQ_SOON(before.y + grown, f.below->GetPosition().y); // the parent laid out again
    // Calling Collapse from code changes the state without sending the changed event.
    EXPECT_EQ(0, f.changed);

    // The pane sits below the header, as wide as the control.
    EXPECT_EQ(f.pane->GetSize().x, f.pane->GetPane()->GetSize().x);
    // The inner pane's top is the collapsed header height plus the border.
    EXPECT_EQ(before.y + f.pane->GetBorder(), f.pane->GetPane()->GetPosition().y);
    SaveScreenshot(f.frame, wxS("collapsible_pane_expanded"));

    f.pane->Collapse(true);
    EXPECT_EQ_SOON(wxS("+"), f.button()->GetLabel());
    EXPECT_EQ_SOON(before.y, f.pane->GetSize().y);
    EXPECT_EQ_SOON(before.y, f.below->GetPosition().y);
    EXPECT_EQ(0, f.changed);
}

TEST(CollapsiblePane, ButtonClickTogglesAndReportsOnce)
{
    PaneFixture f(true);
    ClickCentre(f.button());
    EXPECT_FALSE_SOON(f.pane->IsCollapsed());
    EXPECT_EQ(1, f.changed);
    EXPECT_FALSE(f.lastCollapsed);
    EXPECT_EQ(f.pane, f.lastObject);

    // Without waiting, the second click could be taken as a double click instead of a second
    // toggle.
    PassDoubleClickTime();
    ClickCentre(f.button());
    EXPECT_TRUE_SOON(f.pane->IsCollapsed());
    EXPECT_EQ(2, f.changed);
    EXPECT_TRUE(f.lastCollapsed);
}

TEST(CollapsiblePane, CollapseToTheCurrentStateDoesNothing)
{
    PaneFixture f(true);
    f.pane->Collapse(false);
    Settle();
    // Move things by hand: a resize or relayout would put them back.
    const wxSize size = f.pane->GetSize();
    f.pane->SetSize(wxSize(size.x, size.y + 7));
    f.below->SetPosition(wxPoint(33, 3));
    // Both calls ask for the state the pane already has, so neither may resize the pane, lay out
    // the parent, or send an event.
    f.pane->Collapse(false);
    f.pane->Expand();
    Settle(); // idle time comes and goes
    EXPECT_EQ(size.y + 7, f.pane->GetSize().y);
    EXPECT_EQ(wxPoint(33, 3), f.below->GetPosition());
    EXPECT_EQ(0, f.changed);
}

TEST(CollapsiblePane, WithoutAParentSizerOnlyItsOwnSizeChanges)
{
    PaneFixture f(false);
    const wxSize before = f.pane->GetSize();
    f.pane->Collapse(false);
    EXPECT_EQ_SOON(before.y + f.pane->GetBorder() + f.pane->GetPane()->GetBestSize().y, f.pane->GetSize().y);
    // With no sizer on the panel, nothing moves the label or the pane itself when the pane grows.
    EXPECT_EQ(wxPoint(0, 100), f.below->GetPosition());
    EXPECT_EQ(wxPoint(0, 0), f.pane->GetPosition());
}

TEST(CollapsiblePane, SetLabelRenewsTheCaption)
{
    PaneFixture f(true);
    f.pane->SetLabel(wxS("Result for the current file"));
    EXPECT_EQ(wxS("Result for the current file"), f.pane->GetLabel());
    EXPECT_EQ(wxS("Result for the current file"), f.pane->FindWindow(wxS("staticText"))->GetLabel());
    EXPECT_EQ(wxS("+"), f.button()->GetLabel());
    f.pane->Collapse(false);
    // Changing the caption while expanded keeps the minus sign, so the label and the state are
    // separate.
    f.pane->SetLabel(wxS("Prompt"));
    EXPECT_EQ(wxS("-"), f.button()->GetLabel());
}
