#pragma once

// Pictures of what a GUI test shows, saved as PNG under <build folder>/screenshots.
#include <functional>
#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include "TestSupport.h"

class wxWindow;

// The folder the screenshots go to (created on first save): LV_SCREENSHOT_DIR when that
// is set, else <build folder>/screenshots.
wxString ScreenshotDir();

// Lets pending events, sizes and paints run for about `ms` milliseconds.
void RunPendingEvents(int ms = 100);
// Lets the toolkit run what is pending, `rounds` times, `pauseMs` apart: the settle
// step of the display tests after each input.
void Settle(int rounds = 5, int pauseMs = 10);

// Runs the pending events until `done` answers true or `timeoutMs` (scaled by
// LV_TEST_TIME_SCALE, see TestSupport.h) has passed: a busy machine may deliver
// simulated input late. Answers `done`'s last answer. Keep the default bound: it only
// decides when a failing test gives up.
bool SettleUntil(const std::function<bool()>& done, int timeoutMs = int(kWaitBound.count()));

// A left click in the middle of a shown window through the input simulator, with
// the pending events run after the move and after the click.
void ClickCentre(wxWindow* window);

// The pixels of a shown window as the screen has them, after pending paints ran;
// an invalid image when the window is hidden or has no size.
wxImage CaptureWindow(wxWindow* window);

// The pixels of a rectangle of the screen (the part on the screen), every window in it
// included (menus and pop-ups are windows of their own), read from the X server; an
// invalid image when nothing could be read.
wxImage CaptureScreen(const wxRect& rect);
// The screen under a top-level window: the window with its menu bar and open menus.
wxImage CaptureScreenOf(wxWindow* window);

// Saves as <ScreenshotDir>/<name>.png; the full path, or an empty text on failure.
wxString SaveScreenshot(const wxImage& image, const wxString& name);
wxString SaveScreenshot(const wxBitmap& bitmap, const wxString& name);
wxString SaveScreenshot(wxWindow* window, const wxString& name);
// A picture for the README: saved as SaveScreenshot does and, when the environment
// variable `outVariable` names a file, there too (its folder made); false when a save failed.
bool SaveReadmeScreenshot(const wxImage& image, const wxString& name, const char* outVariable);
