/*
 * Checks, pixel for pixel, the pane close button that AuiDockArt draws in each of its three
 * states. DrawClose paints the button into a 40x30 bitmap over a flat green fill. Expected builds
 * the wanted picture by drawing a resource icon with its mask over a copy of a background image.
 * The normal state must show only the inactive icon. Hover adds a 15x15 square in shades of the
 * inactive caption colour under the active icon, and pressed moves both square and icon one pixel
 * right and down.
 */
#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "Screenshot.h"
#include "shell/AuiDockArt.h"
#include "shell/Resources.h"

namespace
{
const wxColour kBackground(10, 200, 10);

// The close button drawn in a 40x30 memory bitmap over a plain background.
wxImage DrawClose(AuiDockArt& art, wxWindow* window, int state, wxAuiPaneInfo& pane)
{
    wxBitmap bitmap(40, 30, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(kBackground));
        dc.Clear();
        art.DrawPaneButton(dc, window, wxAUI_BUTTON_CLOSE, state, wxRect(5, 5, 16, 20), pane);
    }
    return bitmap.ConvertToImage();
}

// The image as DrawBitmap with its mask puts it over the background at (x, y).
wxImage Expected(const wxBitmap& image, const wxImage& under, int x, int y)
{
    wxBitmap bitmap(under);
    {
        wxMemoryDC dc(bitmap);
        dc.DrawBitmap(image, x, y, true);
    }
    return bitmap.ConvertToImage();
}

bool SamePixels(const wxImage& a, const wxImage& b)
{
    // Compares RGB bytes only, three per pixel. The sizes are checked first, so b's data is sure
    // to span the same count of bytes.
    return a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
}

wxColour Pixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}
} // namespace

TEST(DockArt, CloseButtonByState)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, wxS("art"));
    AuiDockArt art;
    wxAuiPaneInfo pane;
    pane.Caption(wxS("Folders"));
    const wxBitmap close = LoadPngResource(wxS("close_16.png"));
    const wxBitmap inactive = LoadPngResource(wxS("closeinactive_16.png"));
    ASSERT_TRUE(close.IsOk() && inactive.IsOk());
    // Centres the icon in the 20-pixel-high button rect whose top is at 5; a 16-pixel-high icon
    // gives 5 + 10 - 8 = 7.
    const int y = 5 + 20 / 2 - close.GetHeight() / 2;

    wxImage plain(40, 30);
    plain.SetRGB(wxRect(0, 0, 40, 30), kBackground.Red(), kBackground.Green(), kBackground.Blue());

    const wxImage normal = DrawClose(art, frame, wxAUI_BUTTON_STATE_NORMAL, pane);
    EXPECT_TRUE(SamePixels(Expected(inactive, plain, 5, y), normal));

    const wxColour caption = art.GetColour(wxAUI_DOCKART_INACTIVE_CAPTION_COLOUR);
    const auto square = [&](int x0, int y0) {
        wxBitmap bitmap(plain);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBrush(wxBrush(StepColour(caption, 120)));
            dc.SetPen(wxPen(StepColour(caption, 70)));
            dc.DrawRectangle(x0, y0, 15, 15);
        }
        return bitmap.ConvertToImage();
    };

    const wxImage hovered = DrawClose(art, frame, wxAUI_BUTTON_STATE_HOVER, pane);
    EXPECT_TRUE(SamePixels(Expected(close, square(5, y), 5, y), hovered));

    const wxImage pressed = DrawClose(art, frame, wxAUI_BUTTON_STATE_PRESSED, pane);
    EXPECT_TRUE(SamePixels(Expected(close, square(6, y + 1), 6, y + 1), pressed));
    // The pressed offset must leave the top-left corner of the hover square showing plain
    // background.
    EXPECT_EQ(kBackground, Pixel(pressed, 5, y));

    SaveScreenshot(hovered.Scale(160, 120), wxS("dock_close_hovered"));
    frame->Destroy();
}
