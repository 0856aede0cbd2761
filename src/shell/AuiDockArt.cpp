/*
 * Draws the main frame's pane captions and close buttons, with helpers for colour stepping,
 * caption shortening and default caption icons. DrawCaption paints the background, shortens the
 * text to the room left by the caption's buttons and draws an icon before it. The icon is found by
 * pane name in the map given at construction, else by caption text, and each image is loaded once
 * and kept by name. DrawPaneButton draws the close button itself and leaves every other button to
 * the base class.
 */
#include "shell/AuiDockArt.h"

#include "shell/Resources.h"

#include <algorithm>
#include <wx/dc.h>
#include <wx/pen.h>

namespace
{
// A straight mix from the background towards the channel: weight 1 gives the channel, 0 the
// background. The clamp catches results outside 0 to 255, and the cast truncates.
unsigned char Blend(unsigned char channel, unsigned char background, double weight)
{
    double v = background + weight * (static_cast<double>(channel) - background);
    v = std::clamp(v, 0.0, 255.0);
    return static_cast<unsigned char>(v);
}

const wxString kEllipsis = wxS("...");
} // namespace

wxColour StepColour(const wxColour& colour, int percent)
{
    if (percent == 100)
        return colour;
    // Percent becomes a weight towards black or white. At 70 the weight is -0.3, so black with
    // 0.7: channel 100 gives 70. At 120 the weight is 0.2, so white with 0.8: channel 100 gives
    // 255 + 0.8 × (100 - 255) = 131.
    percent = std::clamp(percent, 0, 200);
    double weight = (percent - 100.0) / 100.0;
    unsigned char background = 0;
    if (percent > 100)
    {
        background = 255;
        weight = 1.0 - weight;
    }
    else
    {
        weight = 1.0 + weight;
    }
    return wxColour(Blend(colour.Red(), background, weight), Blend(colour.Green(), background, weight),
                    Blend(colour.Blue(), background, weight));
}

wxString ShortenCaption(const wxString& text, int width,
                        const std::function<int(const wxString&)>& textWidth)
{
    // The whole text is measured first. Prefixes of length 1 up to length - 1 are then tried with
    // "..." after them, and the loop stops at the first that is too wide. If "Fold..." fits and
    // "Folde..." does not, the result is "Fold..."; when not even one character fits, fitting
    // stays 0 and only "..." is returned.
    if (textWidth(text) <= width)
        return text;
    size_t fitting = 0;
    for (size_t n = 1; n < text.length(); ++n)
    {
        if (textWidth(text.Left(n) + kEllipsis) > width)
            break;
        fitting = n;
    }
    return text.Left(fitting) + kEllipsis;
}

// Exact matches, except that any caption starting with "Tag" ("Tag 2") gets the tag image.
wxString CaptionIconName(const wxString& caption)
{
    if (caption == wxS("Folders"))
        return wxS("dirtree_16.png");
    if (caption == wxS("Processor"))
        return wxS("processor_16.png");
    if (caption == wxS("Patterns prompt"))
        return wxS("help_16.png");
    if (caption.StartsWith(wxS("Tag")))
        return wxS("tag_16.png");
    return wxString();
}

AuiDockArt::AuiDockArt(std::map<wxString, wxString> paneImages)
    : m_paneImages(std::move(paneImages)),
      m_close(LoadPngResource(wxS("close_16.png"))),
      m_closeInactive(LoadPngResource(wxS("closeinactive_16.png")))
{
    // Only an image that loaded replaces the close bitmap bundles.
    if (m_close.IsOk())
        m_activeCloseBitmap = wxBitmapBundle(m_close);
    if (m_closeInactive.IsOk())
        m_inactiveCloseBitmap = wxBitmapBundle(m_closeInactive);
}

AuiDockArt::~AuiDockArt() = default;

// The pane's own image name wins over the caption's. An empty name is kept as an invalid bitmap,
// so no load is tried again for it. The returned reference stays valid, because inserting into a
// std::map moves no element.
const wxBitmap& AuiDockArt::captionIcon(const wxString& caption, const wxString& pane)
{
    const auto named = m_paneImages.find(pane);
    const wxString name = named != m_paneImages.end() ? named->second : CaptionIconName(caption);
    const auto loaded = m_icons.find(name);
    if (loaded != m_icons.end())
        return loaded->second;
    return m_icons[name] = name.empty() ? wxBitmap() : LoadPngResource(name);
}

void AuiDockArt::DrawCaption(wxDC& dc, wxWindow*, const wxString& text, const wxRect& rect, wxAuiPaneInfo& pane)
{
    const bool active = (pane.state & wxAuiPaneInfo::optionActive) != 0;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetFont(m_captionFont);
    DrawCaptionBackground(dc, rect, active);
    dc.SetTextForeground(active ? m_activeCaptionTextColour : m_inactiveCaptionTextColour);

    wxCoord w = 0, h = 0;
    // h, the height of sample text with tall and low letters, centres the icon and text
    // vertically.
    dc.GetTextExtent(wxS("ABCDEFHXfgkj"), &w, &h);

    // The clip width is the caption less 5 pixels and one button width for each close, pin or
    // maximise button.
    int clipWidth = rect.width - 5;
    if (pane.HasCloseButton())
        clipWidth -= m_buttonSize;
    if (pane.HasPinButton())
        clipWidth -= m_buttonSize;
    if (pane.HasMaximizeButton())
        clipWidth -= m_buttonSize;

    // The text is shortened to 14 pixels less than the clip width.
    const wxString shown = ShortenCaption(text, clipWidth - 14, [&dc](const wxString& s) {
        wxCoord tw = 0, th = 0;
        dc.GetTextExtent(s, &tw, &th);
        return static_cast<int>(tw);
    });

    // A caption with more buttons than room gives a negative width, which is clipped at 0.
    dc.SetClippingRegion(rect.x, rect.y, std::max(clipWidth, 0), rect.height);
    const int y = rect.y + rect.height / 2 - h / 2 - 1;
    const wxBitmap& icon = captionIcon(text, pane.name);
    if (icon.IsOk())
        dc.DrawBitmap(icon, rect.x + 3, y, true);
    dc.DrawText(shown, rect.x + 21, y);
    dc.DestroyClippingRegion();
}

void AuiDockArt::DrawPaneButton(wxDC& dc, wxWindow* window, int button, int buttonState, const wxRect& rect,
                                wxAuiPaneInfo& pane)
{
    if (button != wxAUI_BUTTON_CLOSE)
    {
        wxAuiDefaultDockArt::DrawPaneButton(dc, window, button, buttonState, rect, pane);
        return;
    }
    // Hover and press both light the button; a press also moves the image one pixel right and
    // down. The lit square is 15 by 15: the caption colour lightened to 120 percent, with a 70
    // percent border.
    const bool pressed = buttonState == wxAUI_BUTTON_STATE_PRESSED;
    const bool lit = pressed || buttonState == wxAUI_BUTTON_STATE_HOVER;
    const wxBitmap& image = lit ? m_close : m_closeInactive;
    // Without the image, nothing is drawn for the button, not even the highlight.
    if (!image.IsOk())
        return;

    int x = rect.x;
    int y = rect.y + rect.height / 2 - image.GetHeight() / 2;
    if (pressed)
    {
        ++x;
        ++y;
    }
    if (lit)
    {
        const bool active = (pane.state & wxAuiPaneInfo::optionActive) != 0;
        const wxColour caption = active ? m_activeCaptionColour : m_inactiveCaptionColour;
        dc.SetBrush(wxBrush(StepColour(caption, 120)));
        dc.SetPen(wxPen(StepColour(caption, 70), 1, wxPENSTYLE_SOLID));
        dc.DrawRectangle(x, y, 15, 15);
    }
    dc.DrawBitmap(image, x, y, true);
}
