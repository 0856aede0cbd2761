#pragma once

// The display tests' support: waiting for what a test checks, input as a user gives it,
// and pictures of what a test shows, saved as PNG under <build folder>/screenshots.
#include <functional>
#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include "TestSupport.h"

class wxDialog;
class wxGrid;
class wxWindow;

// The folder the screenshots go to (created on first save): LV_SCREENSHOT_DIR when that
// is set, else <build folder>/screenshots.
wxString ScreenshotDir();

// Lets everything pending run, in a few rounds: each round waits for the X server to
// answer (so every event it made for this program before, simulated input included,
// has arrived), then runs every pending toolkit event, posted call and idle handler; at
// the end it waits until the toolkit has placed every shown window where the program
// put it. After it, input sent before has been handled: the step between one input
// and the next. It is no wait for a condition: an assertion after it waits with
// SettleUntil or the *_SOON checks below.
void Settle();

// Runs the pending events until `done` answers true or `timeoutMs` (scaled by
// LV_TEST_TIME_SCALE, see TestSupport.h) has passed: a busy machine may deliver
// simulated input late. Answers `done`'s last answer. Keep the default bound: it only
// decides when a failing test gives up.
bool SettleUntil(const std::function<bool()>& done, int timeoutMs = int(kWaitBound.count()));

// Checks that wait with SettleUntil until they hold, then check as their GoogleTest
// namesakes do, so a failure still names the values. Both sides are evaluated again
// while waiting: they must be free of side effects. Messages stream as usual:
//   EXPECT_EQ_SOON(3, grid->GetNumberRows()) << "after the reload";
#define LV_SETTLE_UNTIL_(condition) \
    switch (0)                      \
    case 0:                         \
    default:                        \
        if (SettleUntil([&] { return static_cast<bool>(condition); }), false) {} else
#define EXPECT_TRUE_SOON(condition) LV_SETTLE_UNTIL_(condition) EXPECT_TRUE(condition)
#define ASSERT_TRUE_SOON(condition) LV_SETTLE_UNTIL_(condition) ASSERT_TRUE(condition)
#define EXPECT_FALSE_SOON(condition) LV_SETTLE_UNTIL_(!(condition)) EXPECT_FALSE(condition)
#define ASSERT_FALSE_SOON(condition) LV_SETTLE_UNTIL_(!(condition)) ASSERT_FALSE(condition)
#define EXPECT_EQ_SOON(expected, actual) LV_SETTLE_UNTIL_((expected) == (actual)) EXPECT_EQ(expected, actual)
#define ASSERT_EQ_SOON(expected, actual) LV_SETTLE_UNTIL_((expected) == (actual)) ASSERT_EQ(expected, actual)
#define EXPECT_NE_SOON(a, b) LV_SETTLE_UNTIL_((a) != (b)) EXPECT_NE(a, b)
#define ASSERT_NE_SOON(a, b) LV_SETTLE_UNTIL_((a) != (b)) ASSERT_NE(a, b)

// How many presses of a key or a mouse button (double clicks included) the program's
// windows have had. The positive sign before checking that an input changed
// nothing:
//   const unsigned long seen = PressesHandled();
//   key('j', wxMOD_CONTROL);
//   ASSERT_TRUE_SOON(PressesHandled() > seen);
//   EXPECT_EQ(before, titles());
// (PressHandledKey does just that.) After the press, Settle() lets the release run.
unsigned long PressesHandled();

// Input through the input simulator, with the pending events run after it (Settle):
// a key with its modifiers, a text typed key by key, the pointer moved into a window
// (without a window manager the keyboard follows the pointer).
void PressKey(int keycode, int modifiers = 0);
void TypeText(const char* text);
void PointInto(wxWindow* window);
// Whether the keyboard focus is in the window or in a window inside it.
bool FocusIsIn(const wxWindow* window);
// The window focused as a click does: the pointer moved into it, then the focus given;
// false when the focus was not there within the wait bound.
bool FocusByPointer(wxWindow* window);

// The text on the clipboard (empty when there is none), and a text put there (an empty
// one clears it).
wxString ReadClipboard();
void WriteClipboard(const wxString& text);

// A key through the input simulator, for a key meant to change nothing: returns once
// the program has had the press (PressesHandled) and what followed it ran, else fails
// the test.
void PressHandledKey(int keycode, int modifiers = 0);

// Asks the top-level window of a shown window to paint itself and waits until it has,
// at the size it was last given: after Show() or SetSize() (which the toolkit applies
// later), the window is then on the screen as laid out, ready for input. False when
// that did not come within the wait bound.
bool WaitPainted(wxWindow* window);

// Lets the toolkit's double-click time pass (running events meanwhile), so that the
// next click counts as a click of its own: input timing, not a wait before a check.
void PassDoubleClickTime();

// Shows the dialog modally and runs `inside` once it is on the screen (painted); the
// modal result. A dialog still modal after `inside` is ended with wxID_ABORT.
int RunModal(wxDialog* dialog, const std::function<void()>& inside);

// A left click in the middle of a shown window through the input simulator; returns
// once the program has had the press (PressesHandled) and what followed it ran, else
// fails the test.
void ClickCentre(wxWindow* window);
// The same at a point of the screen, with the keys of `modifiers` held (wxMOD_CONTROL,
// wxMOD_SHIFT, wxMOD_ALT) and the button given; and a left double click there.
void ClickAtScreen(const wxPoint& screen, int modifiers = 0, int button = 1);
void DoubleClickAtScreen(const wxPoint& screen);
// Points of a grid on the screen, the cell scrolled into view first: the middle of a
// cell, of its row's label, of its column's label.
wxPoint GridCellOnScreen(wxGrid* grid, int row, int col);
wxPoint GridRowLabelOnScreen(wxGrid* grid, int row);
wxPoint GridColLabelOnScreen(wxGrid* grid, int col);

// The pixels of a shown window as the screen has them, after pending paints ran;
// an invalid image when the window is hidden or has no size.
wxImage CaptureWindow(wxWindow* window);

// The pixels of a rectangle of the screen (the part on the screen), every window in it
// included (menus and pop-ups are windows of their own), read from the X server after
// pending events and paints ran; an invalid image when nothing could be read.
wxImage CaptureScreen(const wxRect& rect);
// The same as the screen shows it now, running no event: for a failing test's picture.
wxImage CaptureScreenNow(const wxRect& rect);
// The screen under a top-level window: the window with its menu bar and open menus.
wxImage CaptureScreenOf(wxWindow* window);

// Saves as <ScreenshotDir>/<name>.png (a name may hold folders, which are made); the
// full path, or an empty text on failure.
wxString SaveScreenshot(const wxImage& image, const wxString& name);
wxString SaveScreenshot(const wxBitmap& bitmap, const wxString& name);
wxString SaveScreenshot(wxWindow* window, const wxString& name);
// A picture for the README: saved as SaveScreenshot does and, when the environment
// variable `outVariable` names a file, there too (its folder made); false when a save failed.
bool SaveReadmeScreenshot(const wxImage& image, const wxString& name, const char* outVariable);
