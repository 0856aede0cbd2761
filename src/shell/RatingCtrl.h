#pragma once

#include <cstdint>
#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/event.h>

// Sent by RatingCtrl after every click, arrow key and setValue, also when the value
// stayed the same. It carries no value: read it with RatingCtrl::getValue.
class UpdatedRatingCtrlEvent : public wxNotifyEvent
{
public:
    UpdatedRatingCtrlEvent(wxEventType type = wxEVT_NULL, int id = 0);
    wxEvent* Clone() const override { return new UpdatedRatingCtrlEvent(*this); }

private:
    wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(UpdatedRatingCtrlEvent);
};

wxDECLARE_EVENT(EVT_UPDATED_RATING_CTRL, UpdatedRatingCtrlEvent);

// The rating of a file as five stars; one star is worth 51, so five are 255. The value
// travels as decimal text, as the rating field holds it in the tags.
class RatingCtrl : public wxControl
{
public:
    static constexpr unsigned kStarValue = 51;
    static constexpr int kStars = 5;

    // Filled stars shown for a rating: value / 51, plus one when the rest is above 20.
    static int StarsForValue(unsigned value);
    // The rating a text stands for: an unsigned 32-bit decimal number (leading blanks
    // and a sign accepted, a minus sign wrapping as unsigned arithmetic does) clamped to
    // 255; 0 for an empty text, anything that is not a number, trailing characters or a
    // number above 4294967295.
    static uint8_t ParseValue(const wxString& text);

    RatingCtrl();
    RatingCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition);
    bool create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition);

    // The decimal rating, or the empty text for 0.
    wxString getValue() const;
    // Sets the rating from text (see ParseValue) and sends the event; does not repaint.
    void setValue(const wxString& text);
    uint8_t value() const { return m_value; }

protected:
    wxSize DoGetBestSize() const override;

private:
    void Init();
    void onPaint(wxPaintEvent& event);
    void onMouse(wxMouseEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onKillFocus(wxFocusEvent& event);
    void sendUpdated();

    wxBitmap m_imgRating;
    wxBitmap m_imgRatingBlank;
    uint8_t m_value = 0;

    wxDECLARE_DYNAMIC_CLASS(RatingCtrl);
    wxDECLARE_EVENT_TABLE();
};
