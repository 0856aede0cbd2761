/*
 * Tests a star rating control in two ways: the static mapping from value to star count, and a live
 * control in a shown frame. The fixture lays out a frame, panel and control with a sizer. It binds
 * the control's update event on the panel to record the count, id, source and allowed flag, then
 * waits until the frame is painted. The tests drive the control through setValue, directly
 * dispatched key events, simulated clicks and keystrokes, and screenshots, then check getValue and
 * the recorded events. TearDown destroys the frame and settles, so each test starts without a
 * leftover frame.
 */
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "Screenshot.h"
#include "shell/RatingCtrl.h"

namespace
{
// A frame with a panel holding one rating control; the panel counts the events that
// reach it.
class RatingCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxS("Rating"), wxPoint(40, 40), wxSize(320, 120));
        m_panel = new wxPanel(m_frame);
        m_ctrl = new RatingCtrl(m_panel, wxID_HIGHEST + 7);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_ctrl, 0, wxALL, 10);
        m_panel->SetSizer(sizer);
        // Bound on the panel rather than the control, so only update events that travel up from
        // the control to its parent are counted; the fields below keep the details of the last
        // one.
        m_panel->Bind(EVT_UPDATED_RATING_CTRL, [this](UpdatedRatingCtrlEvent& e) {
            ++m_events;
            m_lastId = e.GetId();
            m_lastObject = e.GetEventObject();
            m_allowed = e.IsAllowed();
        });
        m_frame->Show();
        m_frame->Layout();
        // Waiting for the first paint lets the click and screenshot tests act on a control that is
        // already on the screen.
        WaitPainted(m_frame);
    }
    void TearDown() override
    {
        // Destroying a top-level window is deferred until idle time; Settle lets it finish, so no
        // frame is left over into the next test.
        m_frame->Destroy();
        Settle();
    }

    // A left click at x (client coordinates), through the input simulator; apart
    // from the last click by more than the double-click time, which the control ignores.
    void clickAt(int x)
    {
        PassDoubleClickTime();
        // y = 8 is the vertical middle of the 16-pixel-high control.
        ClickAtScreen(m_ctrl->ClientToScreen(wxPoint(x, 8)));
    }
    // A key as the control receives it; true when the control let it pass on.
    bool key(int code)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetEventObject(m_ctrl);
        // Processed synchronously on the control's own handler, needing neither focus nor the
        // event queue, so the value can be checked right after.
        m_ctrl->GetEventHandler()->ProcessEvent(event);
        return event.GetSkipped();
    }

    wxFrame* m_frame = nullptr;
    wxPanel* m_panel = nullptr;
    RatingCtrl* m_ctrl = nullptr;
    int m_events = 0;
    int m_lastId = 0;
    wxObject* m_lastObject = nullptr;
    bool m_allowed = false;
};

// Filled stars counted from the screen: the middle of a filled star is gold.
int PaintedStars(const wxImage& image)
{
    int stars = 0;
    for (int i = 0; i < 5; ++i)
    {
        // Star i is sampled at x = 8 + 11 × i (8, 19, 30, 41, 52) and y = 9, one point per
        // 11-pixel star; a pixel with high red, fairly high green and low blue counts as filled.
        const int x = 3 + i * 11 + 5, y = 1 + 8;
        if (image.GetRed(x, y) > 200 && image.GetGreen(x, y) > 150 && image.GetBlue(x, y) < 120)
            ++stars;
    }
    return stars;
}
} // namespace

// The star boundaries sit at 21, 72, 123, 174 and 225, each 51 apart: 0 to 20 give no star, 21 to
// 71 give one, and anything from 225 up, even 1000, gives five.
TEST(RatingStars, CountFollowsTheRestAbove20)
{
    const struct
    {
        unsigned value;
        int stars;
    } cases[] = {{0, 0}, {20, 0}, {21, 1}, {71, 1}, {72, 2}, {100, 2}, {122, 2}, {123, 3},
                 {173, 3}, {174, 4}, {224, 4}, {225, 5}, {255, 5}, {1000, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(c.stars, RatingCtrl::StarsForValue(c.value)) << c.value;
}

TEST_F(RatingCtrlTest, TextInAndOut)
{
    // Expectations: 0 reads back as empty, values above 255 clamp to 255, and leading whitespace
    // and a plus sign are accepted while trailing characters are not. Negative text wraps as an
    // unsigned 32-bit number, so "-1" becomes 4294967295 and clamps to 255, while "-4294967295"
    // becomes 1. 4294967296 and longer numbers give empty.
    const struct
    {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"0", L""},     {L"", L""},       {L"x", L""},     {L"300", L"255"},  {L"255", L"255"},
        {L"20", L"20"},  {L" 42", L"42"},  {L"\t7", L"7"},  {L"42x", L""},     {L"42 ", L""},
        {L"+9", L"9"},   {L"-1", L"255"},  {L"-", L""},     {L"-0", L""},      {L"4294967295", L"255"},
        {L"4294967296", L""}, {L"99999999999999999999", L""}, {L"-4294967295", L"1"},
        {L"\u0661\u0662", L""}, // digits of another script are not a number
    };
    for (const auto& c : cases)
    {
        // Setting 100 first shows that rejected input empties the value instead of leaving the
        // previous one in place.
        m_ctrl->setValue(wxString(L"100"));
        m_ctrl->setValue(wxString(c.in));
        EXPECT_EQ(wxString(c.out), m_ctrl->getValue()) << "'" << wxString(c.in).utf8_str() << "'";
    }
}

TEST_F(RatingCtrlTest, BestSizeIsFiveStarsAndTwoPixels)
{
    // 57 is five 11-pixel stars plus 2. The size equals the best size because the sizer adds the
    // control with proportion 0 and no expand flag.
    EXPECT_EQ(wxSize(57, 16), m_ctrl->GetBestSize());
    EXPECT_EQ(wxSize(57, 16), m_ctrl->GetSize());
    // wxWANTS_CHARS lets the arrow keys reach the control instead of moving the focus.
    EXPECT_TRUE(m_ctrl->HasFlag(wxWANTS_CHARS));
    EXPECT_EQ(wxS("control"), m_ctrl->GetName());
    EXPECT_TRUE(wxDynamicCast(m_ctrl, RatingCtrl));
    // This succeeds only if the class is registered for dynamic creation by its name.
    EXPECT_TRUE(wxCreateDynamicObject(wxS("RatingCtrl")) != nullptr);
}

TEST_F(RatingCtrlTest, ClicksSetWholeStars)
{
    // Widening the control puts x = 200 on it, to the right of the last star, where a click gives
    // the full 255.
    m_ctrl->SetMinSize(wxSize(220, 16));
    m_panel->Layout();
    Settle();
    // Stars start at x = 5, are 11 wide and are worth 51 each. So x from 5 to 15 gives one star
    // (51), 16 to 26 gives two (102), and 49 gives (49 - 5) / 11 + 1 = 5 stars, or 255. x = 4 lies
    // left of the stars and gives 0, which reads back as empty.
    const struct
    {
        int x;
        const wchar_t* value;
    } cases[] = {{200, L"255"}, {4, L""}, {5, L"51"}, {15, L"51"}, {16, L"102"}, {49, L"255"}};
    for (const auto& c : cases)
    {
        const int before = m_events;
        clickAt(c.x);
        // The click travels through the real input queue, so the event count is polled until the
        // event arrives.
        EXPECT_EQ_SOON(before + 1, m_events) << "x = " << c.x;
        EXPECT_EQ(wxString(c.value), m_ctrl->getValue()) << "x = " << c.x;
    }
    // A click on the current number of stars still reports.
    clickAt(5);
    clickAt(5);
    // The first click at 5 changes 255 to 51 and the second repeats it; the total is one event per
    // table click plus these two.
    EXPECT_EQ_SOON(int(std::size(cases)) + 2, m_events);
    EXPECT_EQ(wxS("51"), m_ctrl->getValue());
}

TEST_F(RatingCtrlTest, ArrowsMoveByOneStarFromWhereTheValueIs)
{
    // Arrows add or subtract 51 from the current value instead of snapping to a star boundary: 100
    // becomes 151 or 49, 49 drops to 0, and 230 clamps to 255. A handled arrow is not skipped.
    m_ctrl->setValue(wxS("100"));
    EXPECT_FALSE(key(WXK_RIGHT));
    EXPECT_EQ(wxS("151"), m_ctrl->getValue());
    m_ctrl->setValue(wxS("100"));
    EXPECT_FALSE(key(WXK_LEFT));
    EXPECT_EQ(wxS("49"), m_ctrl->getValue());
    EXPECT_FALSE(key(WXK_NUMPAD_LEFT));
    EXPECT_EQ(wxS(""), m_ctrl->getValue());
    const int atZero = m_events;
    EXPECT_FALSE(key(WXK_LEFT)); // stays at 0 and still reports
    EXPECT_EQ(wxS(""), m_ctrl->getValue());
    EXPECT_EQ(atZero + 1, m_events);
    m_ctrl->setValue(wxS("230"));
    EXPECT_FALSE(key(WXK_NUMPAD_RIGHT));
    EXPECT_EQ(wxS("255"), m_ctrl->getValue());

    m_ctrl->setValue(wxS("100"));
    const int before = m_events;
    // Other keys, including up and down, are skipped on to the parent; they change neither the
    // value nor the event count.
    for (int code : {int(WXK_UP), int(WXK_DOWN), int(WXK_HOME), int(WXK_SPACE), int('5'), int(WXK_TAB)})
    {
        EXPECT_TRUE(key(code)) << code;
        EXPECT_EQ(wxS("100"), m_ctrl->getValue()) << code;
    }
    EXPECT_EQ(before, m_events);
}

TEST_F(RatingCtrlTest, ArrowKeysFromTheKeyboard)
{
    m_ctrl->SetFocus();
    // Some displays refuse the focus, so the test is skipped there instead of failing.
    if (!SettleUntil([&] { return wxWindow::FindFocus() == m_ctrl; }))
        GTEST_SKIP() << "the control cannot take the keyboard focus on this display";
    m_ctrl->setValue(wxS("100"));
    wxUIActionSimulator sim;
    sim.Char(WXK_RIGHT);
    // Simulated keystrokes arrive through the event loop, hence the polling.
    EXPECT_EQ_SOON(wxS("151"), m_ctrl->getValue());
    sim.Char(WXK_LEFT);
    sim.Char(WXK_LEFT);
    EXPECT_EQ_SOON(wxS("49"), m_ctrl->getValue());
    const int before = m_events;
    PressHandledKey(WXK_UP);
    PressHandledKey(WXK_DOWN);
    EXPECT_EQ(wxS("49"), m_ctrl->getValue());
    EXPECT_EQ(before, m_events);
}

TEST_F(RatingCtrlTest, EverySetValueReportsToTheParent)
{
    // Every call reports, even one that repeats the value and one whose string does not parse.
    m_ctrl->setValue(wxS("51"));
    m_ctrl->setValue(wxS("51"));
    m_ctrl->setValue(wxS("nonsense"));
    EXPECT_EQ(3, m_events);
    EXPECT_EQ(m_ctrl->GetId(), m_lastId);
    EXPECT_EQ(m_ctrl, m_lastObject);
    EXPECT_TRUE(m_allowed);
}

TEST_F(RatingCtrlTest, PaintedStarsFollowTheValue)
{
    const struct
    {
        const wchar_t* value;
        int stars;
    } cases[] = {{L"0", 0}, {L"100", 2}, {L"255", 5}, {L"20", 0}, {L"225", 5}};
    for (const auto& c : cases)
    {
        m_ctrl->setValue(wxString(c.value));
        // Refresh forces a repaint, so the capture shows the new value.
        m_ctrl->Refresh();
        const wxImage shot = CaptureWindow(m_ctrl);
        ASSERT_TRUE(shot.IsOk());
        EXPECT_EQ(c.stars, PaintedStars(shot)) << wxString(c.value).utf8_str();
    }
}
