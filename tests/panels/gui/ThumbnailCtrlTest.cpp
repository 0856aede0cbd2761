/*
 * Tests that a ThumbnailCtrl turns mouse clicks, keys and menu commands into selection changes and
 * thumbnail events, and that it paints selected items differently. The fixture shows the control
 * alone in a frame, binds one logging handler to all seven thumbnail event types, and collects
 * each event as a Seen value in m_seen. take() hands over that log and empties it, so each step
 * compares only the events it caused. Input goes through the input simulator at screen points
 * worked out from the control's item rects, so event logs are compared with the _SOON forms of the
 * assertions.
 */
#include <gtest/gtest.h>

#include <vector>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "Screenshot.h"
#include "panels/covers/ThumbnailCtrl.h"

namespace
{
// One logged event; equality compares type, index and flags, so an expected vector matches only
// when order and modifiers match too.
struct Seen
{
    wxEventType type;
    int index;
    int flags;
    bool operator==(const Seen& o) const { return type == o.type && index == o.index && flags == o.flags; }
};

// Lets gtest print Seen values when an expected and a logged vector differ.
std::ostream& operator<<(std::ostream& os, const Seen& s)
{
    return os << "{" << s.type << "," << s.index << "," << s.flags << "}";
}

// The control in a test frame with captioned items; every event it sends is logged.
class ThumbnailCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxS("Thumbnails"), wxPoint(10, 10), wxSize(500, 560));
        m_ctrl = new ThumbnailCtrl(m_frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_ctrl, 1, wxEXPAND);
        m_frame->SetSizer(sizer);
        for (const wxEventTypeTag<ThumbnailEvent>& type : {EVT_THUMBNAIL_SELECTED, EVT_THUMBNAIL_DESELECTED, EVT_THUMBNAIL_LEFT_CLICK,
                                 EVT_THUMBNAIL_MIDDLE_CLICK, EVT_THUMBNAIL_RIGHT_CLICK, EVT_THUMBNAIL_LEFT_DCLICK,
                                 EVT_THUMBNAIL_RETURN})
            m_ctrl->Bind(type, [this](ThumbnailEvent& e) {
                // Each event must name the control itself as its source, whichever type it is.
                EXPECT_EQ(m_ctrl, e.GetEventObject());
                m_seen.push_back({e.GetEventType(), e.GetIndex(), e.GetFlags()});
            });
        m_frame->Show();
        WaitPainted(m_frame);
    }
    void TearDown() override
    {
        m_frame->Destroy();
        Settle();
    }

    void fill(int count)
    {
        // Each item gets an upper caption so the layout under test has captioned items; all are
        // added between the suspend and resume calls.
        m_ctrl->SuspendUpdates();
        for (int i = 0; i < count; ++i)
        {
            auto* item = new ThumbnailItem(wxString::Format(wxS("Item %d"), i));
            item->m_upperCaption1 = wxS("upper");
            m_ctrl->AddItem(item);
        }
        m_ctrl->ResumeUpdates();
        Settle();
    }

    // A click with the input simulator in the middle of item n's image area, with
    // Shift or Ctrl held when asked.
    void click(int n, int modifiers = 0, int button = wxMOUSE_BTN_LEFT)
    {
        wxRect image;
        // A failed ASSERT here returns from click only, so the calling test goes on and fails on
        // its later checks.
        ASSERT_TRUE(m_ctrl->GetItemRectImage(image, n));
        clickAt(image.GetPosition() + wxPoint(image.width / 2, image.height / 2), modifiers, button);
    }
    void clickAt(const wxPoint& client, int modifiers = 0, int button = wxMOUSE_BTN_LEFT)
    {
        // The simulator takes screen coordinates and wxMOD_* modifiers, so both the point and the
        // THUMBNAIL_* flags are converted.
        ClickAtScreen(m_ctrl->ClientToScreen(client), (modifiers & THUMBNAIL_SHIFT_KEY ? wxMOD_SHIFT : 0) |
                                                          (modifiers & THUMBNAIL_CONTROL_KEY ? wxMOD_CONTROL : 0),
                      button);
    }
    std::vector<Seen> take()
    {
        std::vector<Seen> out;
        // Swapping leaves m_seen empty for the next step.
        out.swap(m_seen);
        return out;
    }

    wxFrame* m_frame = nullptr;
    ThumbnailCtrl* m_ctrl = nullptr;
    std::vector<Seen> m_seen;
};

// The expected selection events carry no modifier flags.
Seen Sel(int i)
{
    return {EVT_THUMBNAIL_SELECTED, i, 0};
}
Seen Desel(int i)
{
    return {EVT_THUMBNAIL_DESELECTED, i, 0};
}
} // namespace

TEST_F(ThumbnailCtrlTest, MouseClicksSelectAndReportAsTheUserClicked)
{
    fill(12);
    // With at least four columns, the click between boxes 0 and 1 lands on a gap in the same row.
    ASSERT_GE(m_ctrl->layout().columns(m_ctrl->GetClientSize().x), 4);

    click(1);
    click(2, THUMBNAIL_CONTROL_KEY);
    EXPECT_EQ_SOON((std::vector<int>{1, 2}), m_ctrl->GetSelections());
    take();
    click(4);
    // A plain click first deselects the earlier selection in index order, then selects, then
    // reports the click.
    EXPECT_EQ_SOON((std::vector<Seen>{Desel(1), Desel(2), Sel(4), {EVT_THUMBNAIL_LEFT_CLICK, 4, 0}}), m_seen);
    take();

    click(6, THUMBNAIL_SHIFT_KEY);
    // Shift extends from the anchor 4 to 6 and reports Sel(4) again, although 4 was already
    // selected.
    EXPECT_EQ_SOON((std::vector<Seen>{Sel(4), Sel(5), Sel(6), {EVT_THUMBNAIL_LEFT_CLICK, 6, THUMBNAIL_SHIFT_KEY}}),
                   m_seen);
    take();
    click(5, THUMBNAIL_CONTROL_KEY);
    // Ctrl on a selected item toggles it off and leaves 4 and 6 selected.
    EXPECT_EQ_SOON((std::vector<Seen>{Desel(5), {EVT_THUMBNAIL_LEFT_CLICK, 5, THUMBNAIL_CONTROL_KEY}}), m_seen);
    take();
    EXPECT_EQ((std::vector<int>{4, 6}), m_ctrl->GetSelections());

    // A right click moves the focus mark only; a double click reports the item.
    click(9, 0, wxMOUSE_BTN_RIGHT);
    EXPECT_EQ_SOON((std::vector<Seen>{{EVT_THUMBNAIL_RIGHT_CLICK, 9, 0}}), m_seen);
    take();
    EXPECT_EQ(9, m_ctrl->GetFocusItem());
    EXPECT_EQ((std::vector<int>{4, 6}), m_ctrl->GetSelections());
    click(3, 0, wxMOUSE_BTN_MIDDLE);
    EXPECT_EQ_SOON((std::vector<Seen>{{EVT_THUMBNAIL_MIDDLE_CLICK, 3, 0}}), m_seen);
    take();

    wxRect image;
    m_ctrl->GetItemRectImage(image, 3);
    DoubleClickAtScreen(m_ctrl->ClientToScreen(image.GetPosition() + wxPoint(20, 20)));
    // Only the last event is checked, because the events that come before the double click are not
    // pinned down.
    ASSERT_TRUE_SOON(!m_seen.empty() && m_seen.back() == (Seen{EVT_THUMBNAIL_LEFT_DCLICK, 3, 0}));
    take();
    EXPECT_EQ(std::vector<int>{3}, m_ctrl->GetSelections());

    // Between two boxes: the selection goes without an event.
    wxRect first;
    m_ctrl->GetItemRect(first, 0);
    // Two pixels right of box 0 lies outside every item box, so the click clears the selection and
    // reports nothing.
    clickAt(wxPoint(first.GetRight() + 2, first.y + 20));
    EXPECT_TRUE_SOON(m_ctrl->GetSelections().empty());
    EXPECT_TRUE(take().empty());
}

TEST_F(ThumbnailCtrlTest, KeysMoveTheSelectionAndEnterReportsMinusOne)
{
    fill(30);
    m_ctrl->SetFocus();
    Settle();
    wxUIActionSimulator sim;
    sim.Char(WXK_RIGHT);
    // Nothing focused or selected: the keys start at the first item.
    EXPECT_EQ_SOON((std::vector<Seen>{Sel(0)}), m_seen);
    take();
    sim.Char(WXK_END);
    EXPECT_EQ_SOON((std::vector<Seen>{Desel(0), Sel(29)}), m_seen);
    take();
    Settle();
    // The last row was scrolled into view.
    wxRect last;
    m_ctrl->GetItemRect(last, 29);
    // After End, item 29's box must lie wholly inside the client area.
    EXPECT_LE(last.GetBottom(), m_ctrl->GetClientSize().y);
    EXPECT_GE(last.y, 0);
    sim.Char(WXK_HOME);
    EXPECT_EQ_SOON((std::vector<Seen>{Desel(29), Sel(0)}), m_seen);
    take();
    Settle();
    m_ctrl->GetItemRect(last, 0);
    EXPECT_GE(last.y, 0);

    sim.Char(WXK_RETURN);
    // Return reports index -1, not the focused item.
    EXPECT_EQ_SOON((std::vector<Seen>{{EVT_THUMBNAIL_RETURN, -1, 0}}), m_seen);
    take();

    // Page Down goes a page of whole rows further.
    const int cols = m_ctrl->layout().columns(m_ctrl->GetClientSize().x);
    const int rows = m_ctrl->layout().rowsPerPage(m_ctrl->GetClientSize().y);
    sim.Char(WXK_PAGEDOWN);
    // Page Down moves rows*cols items ahead, clamped to the last item: with 4 columns and 3 rows
    // per page, 0 goes to 12.
    EXPECT_EQ_SOON((std::vector<Seen>{Desel(0), Sel(std::min(29, rows * cols))}), m_seen);
}

TEST_F(ThumbnailCtrlTest, SelectAllSelectsEveryItemWithoutEventsAndIsOffWithoutItems)
{
    wxUpdateUIEvent none(wxID_SELECTALL);
    none.SetEventObject(m_ctrl);
    m_ctrl->ProcessWindowEvent(none);
    // With no items, Select All is greyed out.
    EXPECT_FALSE(none.GetEnabled());

    fill(5);
    wxUpdateUIEvent some(wxID_SELECTALL);
    some.SetEventObject(m_ctrl);
    m_ctrl->ProcessWindowEvent(some);
    EXPECT_TRUE(some.GetEnabled());

    wxCommandEvent selectAll(wxEVT_MENU, wxID_SELECTALL);
    selectAll.SetEventObject(m_ctrl);
    m_ctrl->ProcessWindowEvent(selectAll);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), m_ctrl->GetSelections());
    // Select All leaves the focus on the last item and sends no events.
    EXPECT_EQ(4, m_ctrl->GetFocusItem());
    EXPECT_TRUE(take().empty());

    m_ctrl->RemoveItem(1);
    // Removing item 1 shifts the later indices down, so all four remaining items stay selected as
    // 0 to 3.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), m_ctrl->GetSelections());
    m_ctrl->RemoveAllItems();
    EXPECT_EQ(0, m_ctrl->GetItemCount());
    EXPECT_EQ(-1, m_ctrl->GetFirstSelection());
}

TEST_F(ThumbnailCtrlTest, PaintsThirtyItemsWithTheSelectionColours)
{
    fill(30);
    m_ctrl->Select(1, true);
    m_ctrl->Select(2, true);
    // Selecting an already selected item again must not toggle it off.
    m_ctrl->Select(2, true);
    const wxImage shot = CaptureWindow(m_ctrl);
    ASSERT_TRUE(shot.IsOk());
    SaveScreenshot(shot, wxS("thumbnail-ctrl"));

    const auto pixelAt = [&](int n) {
        wxRect image;
        m_ctrl->GetItemRectImage(image, n);
        // Client to window coordinates (the border).
        const wxPoint at = image.GetPosition() + wxPoint(image.width / 2, image.height / 2);
        // The capture includes the window border, so the client point goes to the screen and back
        // relative to the window's screen rect.
        const wxPoint inWindow = m_ctrl->ClientToScreen(at) - m_ctrl->GetScreenRect().GetPosition();
        return wxColour(shot.GetRed(inWindow.x, inWindow.y), shot.GetGreen(inWindow.x, inWindow.y),
                        shot.GetBlue(inWindow.x, inWindow.y));
    };
    // The centres of selected images show the selection colour, while unselected ones stay white.
    EXPECT_EQ(wxColour(193, 210, 237), pixelAt(1));
    EXPECT_EQ(wxColour(193, 210, 237), pixelAt(2));
    EXPECT_EQ(*wxWHITE, pixelAt(0));
    EXPECT_EQ(*wxWHITE, pixelAt(3));
}
