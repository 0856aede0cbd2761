#pragma once

#include <functional>
#include <map>
#include <wx/aui/framemanager.h>
#include <wx/aui/dockart.h>
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/string.h>

// Steps a colour towards black (percent below 100) or white (above 100); 100 gives
// the colour itself, 0 black, 200 white. Each channel is blended and truncated.
wxColour StepColour(const wxColour& colour, int percent);

// The caption as drawn in `width` pixels: unchanged when it fits, else the longest
// prefix that still fits followed by "..." (only "..." when no character does).
wxString ShortenCaption(const wxString& text, int width,
                        const std::function<int(const wxString&)>& textWidth);

// The image drawn before a caption ("dirtree_16.png" for "Folders") of a pane that
// names none of its own; empty for none.
wxString CaptionIconName(const wxString& caption);

// The main frame's dock art: captions with the icon the pane's record names (by pane
// name), else one by caption text; the close button with the program's two images on
// a highlighted square while hovered or pressed.
class AuiDockArt : public wxAuiDefaultDockArt
{
public:
    explicit AuiDockArt(std::map<wxString, wxString> paneImages = {});
    ~AuiDockArt() override;

    void DrawCaption(wxDC& dc, wxWindow* window, const wxString& text, const wxRect& rect,
                     wxAuiPaneInfo& pane) override;
    void DrawPaneButton(wxDC& dc, wxWindow* window, int button, int buttonState, const wxRect& rect,
                        wxAuiPaneInfo& pane) override;

private:
    const wxBitmap& captionIcon(const wxString& caption, const wxString& pane);

    std::map<wxString, wxString> m_paneImages;
    std::map<wxString, wxBitmap> m_icons; // by image name, loaded when first drawn
    wxBitmap m_close;
    wxBitmap m_closeInactive;
};
