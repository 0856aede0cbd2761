/*
 * Implements a five-star rating control whose value is one byte. The control draws filled and
 * blank star bitmaps, and the value changes through clicks, the left and right arrows, or decimal
 * text. Each change is passed synchronously to the control's event handler as an updated event.
 * Init loads the two star images once per control, and the width of the filled star measures both
 * the painted row and the click positions.
 */
#include "shell/RatingCtrl.h"

#include <algorithm>
#include <wx/dcclient.h>
#include <wx/settings.h>

#include "shell/Resources.h"

wxIMPLEMENT_DYNAMIC_CLASS(UpdatedRatingCtrlEvent, wxNotifyEvent);
wxDEFINE_EVENT(EVT_UPDATED_RATING_CTRL, UpdatedRatingCtrlEvent);

UpdatedRatingCtrlEvent::UpdatedRatingCtrlEvent(wxEventType type, int id) : wxNotifyEvent(type, id) {}

wxIMPLEMENT_DYNAMIC_CLASS(RatingCtrl, wxControl);

wxBEGIN_EVENT_TABLE(RatingCtrl, wxControl)
    EVT_PAINT(RatingCtrl::onPaint)
    EVT_MOUSE_EVENTS(RatingCtrl::onMouse)
    EVT_KEY_DOWN(RatingCtrl::onKeyDown)
    EVT_KILL_FOCUS(RatingCtrl::onKillFocus)
wxEND_EVENT_TABLE()

int RatingCtrl::StarsForValue(unsigned value)
{
    // Rounds with a threshold of 20 rather than half a star: 71 is 1 star with a rest of 20, so 1
    // star; 72 leaves a rest of 21, so 2 stars. Anything above 255 is capped at 5 stars.
    const int stars = static_cast<int>(value / kStarValue + (value % kStarValue > 20 ? 1 : 0));
    return std::min(stars, kStars);
}

uint8_t RatingCtrl::ParseValue(const wxString& text)
{
    // 32-bit unsigned conversion, independent of the locale and of the width of long.
    auto it = text.begin();
    const auto end = text.end();
    // Only these six ASCII blanks are skipped; any other space character makes the text not a
    // number.
    while (it != end && (*it == ' ' || *it == '\t' || *it == '\n' || *it == '\v' || *it == '\f' || *it == '\r'))
        ++it;
    bool negative = false;
    if (it != end && (*it == '+' || *it == '-'))
    {
        negative = *it == '-';
        ++it;
    }
    // A text made only of blanks, or only of a sign, gives 0.
    if (it == end)
        return 0;
    uint64_t number = 0;
    for (; it != end; ++it)
    {
        const wxUniChar c = *it;
        if (c < '0' || c > '9')
            return 0; // not a number, or characters after it
        number = number * 10 + static_cast<unsigned>(c.GetValue() - '0');
        // The test runs after each digit, so the 64-bit accumulator holds at most 4294967295 * 10
        // + 9 and cannot overflow.
        if (number > 0xFFFFFFFFu)
            return 0; // out of range
    }
    if (negative)
        number = (0x100000000ull - number) & 0xFFFFFFFFu;
    return static_cast<uint8_t>(std::min<uint64_t>(number, 255));
}

RatingCtrl::RatingCtrl()
{
    Init();
}

RatingCtrl::RatingCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos)
{
    Init();
    // Init runs before create so the bitmaps already exist when create asks for the best size.
    create(parent, id, pos);
}

void RatingCtrl::Init()
{
    m_value = 0;
    m_imgRating = LoadPngResource(wxS("rating_16.png"));
    m_imgRatingBlank = LoadPngResource(wxS("ratingblank_16.png"));
    wxASSERT(m_imgRating.IsOk());
    wxASSERT(m_imgRatingBlank.IsOk());
}

bool RatingCtrl::create(wxWindow* parent, wxWindowID id, const wxPoint& pos)
{
    // wxWANTS_CHARS lets the control receive the arrow keys that would otherwise move the focus
    // between controls.
    if (!wxControl::Create(parent, id, pos, wxDefaultSize, wxWANTS_CHARS | wxBORDER_NONE, wxDefaultValidator,
                           wxS("control")))
        return false;
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    SetInitialSize(GetBestSize());
    return true;
}

wxSize RatingCtrl::DoGetBestSize() const
{
    if (!m_imgRating.IsOk())
        return wxSize(2, 0);
    // Five star widths plus 2, and one star high: stars 16 pixels wide and high give 82 by 16.
    return wxSize(kStars * m_imgRating.GetWidth() + 2, m_imgRating.GetHeight());
}

wxString RatingCtrl::getValue() const
{
    // A rating of 0 reads as the empty text, the same as a file with no rating.
    return m_value ? wxString::Format(wxS("%d"), int(m_value)) : wxString();
}

void RatingCtrl::setValue(const wxString& text)
{
    m_value = ParseValue(text);
    sendUpdated();
}

void RatingCtrl::sendUpdated()
{
    // The event is processed synchronously through the control's own handler chain, so handlers
    // see the new m_value before this call returns.
    UpdatedRatingCtrlEvent event(EVT_UPDATED_RATING_CTRL, GetId());
    event.SetEventObject(this);
    event.Allow();
    GetEventHandler()->ProcessEvent(event);
}

void RatingCtrl::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (!m_imgRating.IsOk() || !m_imgRatingBlank.IsOk())
        return; // without stars there is nothing to show
    const wxRect rc = GetClientRect();
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetPen(wxPen(wxColour(192, 192, 192), 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    // Right and bottom edges fall outside: only the top and left line shows.
    dc.DrawRectangle(rc.x, rc.y, rc.width + 2, rc.height + 2);
    const int filled = StarsForValue(m_value);
    // The stars start 3 pixels in and 1 down, inside the grey top-left line, and each one is
    // advanced by its own width.
    int x = rc.x + 3;
    const int y = rc.y + 1;
    for (int i = 0; i < kStars; ++i)
    {
        const wxBitmap& star = i < filled ? m_imgRating : m_imgRatingBlank;
        dc.DrawBitmap(star, x, y, true);
        x += star.GetWidth();
    }
}

void RatingCtrl::onMouse(wxMouseEvent& event)
{
    // Every mouse event ends here; only a left press acts.
    if (event.GetEventType() != wxEVT_LEFT_DOWN)
        return;
    const int s = m_imgRating.IsOk() ? m_imgRating.GetWidth() : 0;
    if (s <= 0)
        return; // no star to measure a click by
    const int x = std::max(0, event.GetX());
    // A click counts the whole stars to its left, plus one more once it is over 4 pixels into the
    // next star. With stars 16 wide, x=20 gives 1, x=21 gives 2, and x=0 clears the rating.
    const int stars = std::min(x / s + (x % s > 4 ? 1 : 0), int(kStars));
    // A click always gives a whole-star value: 0, 51, and so on up to 255.
    m_value = static_cast<uint8_t>(stars * kStarValue);
    sendUpdated();
    Refresh();
}

void RatingCtrl::onKeyDown(wxKeyEvent& event)
{
    switch (event.GetKeyCode())
    {
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        // Left takes one star's worth off and stops at 0. A value that is not on a star step, such
        // as 60, becomes 9 and stays off the steps.
        m_value = static_cast<uint8_t>(m_value > kStarValue ? m_value - kStarValue : 0);
        break;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        // Right adds 51 and stops at 255, so 204 and 230 both become 255.
        m_value = static_cast<uint8_t>(std::min(unsigned(m_value) + kStarValue, 255u));
        break;
    default:
        // Other keys are skipped so that Tab and the rest reach their default handling; no event
        // is sent for them.
        event.Skip();
        return;
    }
    Refresh();
    sendUpdated();
}

void RatingCtrl::onKillFocus(wxFocusEvent& event)
{
    event.Skip();
}
