#include "Screenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dlfcn.h>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <set>
#include <utility>
#include <thread>
#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/imagpng.h>
#include <wx/settings.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

wxString ScreenshotDir()
{
    const char* dir = std::getenv("LV_SCREENSHOT_DIR");
    return wxString::FromUTF8(dir && *dir ? dir : LV_SCREENSHOT_DIR);
}

namespace
{
// The X connection the toolkit reads its events from; null on another display system.
Display* ToolkitDisplay()
{
    const wxDisplayInfo info = wxGetDisplayInfo();
    return info.type == wxDisplayX11 ? static_cast<Display*>(info.dpy) : nullptr;
}

// Runs what is pending now: posted events and calls, the toolkit's sources, idle
// handlers. Works inside a running Yield too (a timer's handler that clicks).
void RunPending()
{
    wxTheApp->ProcessPendingEvents();
    while (wxTheApp->Pending())
        wxTheApp->Dispatch();
    wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
    for (int i = 0; i < 100 && wxTheApp->ProcessIdle(); ++i)
        wxTheApp->ProcessPendingEvents();
}

// Counts the paint events of each top-level window, so a capture can wait for the
// paint its refresh asked for, and the presses of keys and mouse buttons the program
// has had. Installed from the start.
class EventCounter : public wxEventFilter
{
public:
    EventCounter() { wxEvtHandler::AddFilter(this); }
    ~EventCounter() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_PAINT)
        {
            if (auto* window = wxDynamicCast(event.GetEventObject(), wxWindow))
                ++m_paints[wxGetTopLevelParent(window)];
        }
        else if (type == wxEVT_CHAR_HOOK || type == wxEVT_KEY_DOWN || type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN ||
                 type == wxEVT_MIDDLE_DOWN || type == wxEVT_LEFT_DCLICK || type == wxEVT_RIGHT_DCLICK)
            ++m_presses;
        return Event_Skip;
    }

    unsigned long paints(wxWindow* top) const
    {
        const auto it = m_paints.find(top);
        return it == m_paints.end() ? 0 : it->second;
    }
    unsigned long presses() const { return m_presses; }

private:
    std::map<wxWindow*, unsigned long> m_paints;
    unsigned long m_presses = 0;
};

EventCounter g_counter;

EventCounter& Counter()
{
    return g_counter;
}
struct Allocation
{
    int x, y, width, height;
};

// The first window of `window`'s tree that the toolkit has not placed where the
// program last put it, described ("" when every one is): sizes and moves are applied
// in a later frame of the toolkit's own, after the X server confirmed a new size of
// the top-level window. GTK's headers are not installed: its one function is looked
// up in the loaded library.
wxString Unplaced(wxWindow* window)
{
    using GetAllocation = void (*)(void*, Allocation*);
    static const auto getAllocation = reinterpret_cast<GetAllocation>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocation"));
    if (!getAllocation)
        return wxString();
    for (wxWindow* child : window->GetChildren())
    {
        // The toolkit gives no window less than a pixel, and none to windows off screen.
        if (child->IsTopLevel() || !child->m_widget || !child->IsShownOnScreen() || child->GetRect().IsEmpty())
            continue;
        Allocation a{};
        getAllocation(child->m_widget, &a);
        const wxRect rect = child->GetRect();
        if (a.x != rect.x || a.y != rect.y || a.width != rect.width || a.height != rect.height)
            return wxString::Format(wxS("%s %p at %d,%d %dx%d, put at %d,%d %dx%d"),
                                    child->GetClassInfo()->GetClassName(), static_cast<void*>(child), a.x, a.y,
                                    a.width, a.height, rect.x, rect.y, rect.width, rect.height);
        const wxString inside = Unplaced(child);
        if (!inside.empty())
            return inside;
    }
    return wxString();
}
} // namespace

unsigned long PressesHandled()
{
    return Counter().presses();
}

void PressKey(int keycode, int modifiers)
{
    wxUIActionSimulator().Char(keycode, modifiers);
    Settle();
}

void TypeText(const char* text)
{
    wxUIActionSimulator().Text(text);
    Settle();
}

void PointInto(wxWindow* window)
{
    wxUIActionSimulator().MouseMove(window->GetScreenRect().GetPosition() + wxPoint(20, 20));
    Settle();
}

bool FocusIsIn(const wxWindow* window)
{
    for (const wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
        if (w == window)
            return true;
    return false;
}

bool FocusByPointer(wxWindow* window)
{
    PointInto(window);
    window->SetFocus();
    return SettleUntil([window] { return FocusIsIn(window); });
}

wxString ReadClipboard()
{
    wxString text;
    if (wxTheClipboard->Open())
    {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            text = data.GetText();
        wxTheClipboard->Close();
    }
    return text;
}

void WriteClipboard(const wxString& text)
{
    if (wxTheClipboard->Open())
    {
        if (text.empty())
            wxTheClipboard->Clear();
        else
            wxTheClipboard->SetData(new wxTextDataObject(text));
        wxTheClipboard->Close();
    }
}

void PressHandledKey(int keycode, int modifiers)
{
    Settle();
    const unsigned long seen = PressesHandled();
    wxUIActionSimulator().Char(keycode, modifiers);
    EXPECT_TRUE(SettleUntil([&] { return PressesHandled() > seen; })) << "the key " << keycode << " was not handled";
    Settle();
}

bool WaitPainted(wxWindow* window)
{
    wxWindow* top = wxGetTopLevelParent(window);
    // Placed first (Settle), so the paint asked for shows the windows where they stay.
    Settle();
    // A native dialog without a window of ours inside (a plain file dialog) is drawn by
    // the toolkit alone and sends no paint to count: placed and shown is all there is.
    if (top->GetChildren().empty())
        return top->IsShownOnScreen();
    const unsigned long before = Counter().paints(top);
    top->Raise();
    top->Refresh();
    top->Update();
    return SettleUntil([&] { return Counter().paints(top) != before; });
}

namespace
{
// One round: once the X server has answered, every event it made for us before is
// queued here; then all of it runs.
void SettleRound()
{
    if (Display* display = ToolkitDisplay())
        XSync(display, False);
    RunPending();
}

wxString FirstUnplaced()
{
    for (wxWindow* top : wxTopLevelWindows)
        if (top->IsShown())
            if (const wxString unplaced = Unplaced(top); !unplaced.empty())
                return unplaced;
    return wxString();
}

// Waits until every shown window is placed. A window that stays where it is, unlike
// where the program put it, for two seconds (scaled) is no pending move but one the
// toolkit keeps elsewhere: it is named once on the output and not waited for.
void WaitPlaced()
{
    using Clock = std::chrono::steady_clock;
    static std::set<wxString> named;
    const auto until = Clock::now() + ScaledBound(kWaitBound);
    wxString last;
    auto since = Clock::now();
    for (wxString unplaced = FirstUnplaced(); !unplaced.empty(); unplaced = FirstUnplaced())
    {
        const auto now = Clock::now();
        if (unplaced != last)
        {
            last = unplaced;
            since = now;
        }
        else if (now - since > ScaledBound(std::chrono::milliseconds(2000)) || now >= until)
        {
            if (named.insert(unplaced).second)
                std::fprintf(stderr, "not waited for: %s\n", static_cast<const char*>(unplaced.utf8_str()));
            return;
        }
        SettleRound();
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
}

// Polls `done`, a round apart, until it holds or the bound passed. Between rounds the
// poll sleeps: what is awaited may be another thread's or process's work.
bool RoundsUntil(const std::function<bool()>& done, std::chrono::milliseconds bound)
{
    return PollUntil(
        [&] {
            if (done())
                return true;
            SettleRound();
            return done();
        },
        bound);
}
} // namespace

void Settle()
{
    // Three rounds: what a round's handlers post runs in the next.
    for (int i = 0; i < 3; ++i)
        SettleRound();
    // Moves and sizes reach the toolkit's own windows in a later frame of its own.
    WaitPlaced();
}

bool SettleUntil(const std::function<bool()>& done, int timeoutMs)
{
    const bool held = RoundsUntil(done, std::chrono::milliseconds(timeoutMs));
    WaitPlaced();
    return held;
}

void PassDoubleClickTime()
{
    // Time itself is what must pass here; the events meanwhile still run.
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC) + 50);
    do
    {
        SettleRound();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < until);
    WaitPlaced();
}

int RunModal(wxDialog* dialog, const std::function<void()>& inside)
{
    wxTheApp->CallAfter([dialog, inside] {
        WaitPainted(dialog);
        inside();
        if (dialog->IsModal())
            dialog->EndModal(wxID_ABORT);
    });
    return dialog->ShowModal();
}

void ClickCentre(wxWindow* window)
{
    Settle();
    const wxRect rect = window->GetScreenRect();
    ClickAtScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
}

void ClickAtScreen(const wxPoint& screen, int modifiers, int button)
{
    static const std::pair<int, int> keys[] = {{wxMOD_CONTROL, WXK_CONTROL}, {wxMOD_SHIFT, WXK_SHIFT}, {wxMOD_ALT, WXK_ALT}};
    Settle();
    wxUIActionSimulator sim;
    sim.MouseMove(screen);
    Settle();
    for (const auto& [modifier, key] : keys)
        if (modifiers & modifier)
            sim.KeyDown(key);
    const unsigned long seen = PressesHandled();
    sim.MouseClick(button);
    EXPECT_TRUE(SettleUntil([&] { return PressesHandled() > seen; })) << "the click was not handled";
    for (const auto& [modifier, key] : keys)
        if (modifiers & modifier)
            sim.KeyUp(key);
    Settle();
}

void DoubleClickAtScreen(const wxPoint& screen)
{
    Settle();
    wxUIActionSimulator sim;
    sim.MouseMove(screen);
    Settle();
    const unsigned long seen = PressesHandled();
    sim.MouseDblClick();
    EXPECT_TRUE(SettleUntil([&] { return PressesHandled() >= seen + 2; })) << "the double click was not handled";
    Settle();
}

wxPoint GridCellOnScreen(wxGrid* grid, int row, int col)
{
    grid->MakeCellVisible(row, col);
    Settle();
    const wxRect cell = grid->CellToRect(row, col);
    int x = 0, y = 0;
    grid->CalcScrolledPosition(cell.x + cell.width / 2, cell.y + cell.height / 2, &x, &y);
    return grid->GetGridWindow()->ClientToScreen(wxPoint(x, y));
}

wxPoint GridRowLabelOnScreen(wxGrid* grid, int row)
{
    grid->MakeCellVisible(row, grid->GetGridCursorCol() >= 0 ? grid->GetGridCursorCol() : 0);
    Settle();
    const wxRect cell = grid->CellToRect(row, 0);
    int x = 0, y = 0;
    grid->CalcScrolledPosition(0, cell.y + cell.height / 2, &x, &y);
    wxWindow* labels = grid->GetGridRowLabelWindow();
    return labels->ClientToScreen(wxPoint(labels->GetClientSize().x / 2, y));
}

wxPoint GridColLabelOnScreen(wxGrid* grid, int col)
{
    if (grid->GetNumberRows() > 0)
    {
        grid->MakeCellVisible(0, col);
        Settle();
    }
    const wxRect cell = grid->CellToRect(0, col);
    int x = 0, y = 0;
    grid->CalcScrolledPosition(cell.x + cell.width / 2, 0, &x, &y);
    wxWindow* labels = grid->GetGridColLabelWindow();
    return labels->ClientToScreen(wxPoint(x, labels->GetClientSize().y / 2));
}

wxImage CaptureWindow(wxWindow* window)
{
    if (!window || !window->IsShownOnScreen())
        return wxImage();
    WaitPainted(window);
    wxWindow* top = wxGetTopLevelParent(window);
    const wxRect rect = window->GetScreenRect();
    if (rect.IsEmpty())
        return wxImage();
    // Read back through the top window's own surface: the screen's surface can keep
    // giving the first picture it returned.
    const wxPoint at = rect.GetPosition() - top->GetScreenPosition();
    wxBitmap bitmap(rect.width, rect.height, 24);
    {
        wxMemoryDC mem(bitmap);
        wxWindowDC source(top);
        if (!mem.Blit(0, 0, rect.width, rect.height, &source, at.x, at.y))
            return wxImage();
    }
    return bitmap.ConvertToImage();
}

wxImage CaptureScreen(const wxRect& rect)
{
    Settle();
    return CaptureScreenNow(rect);
}

wxImage CaptureScreenNow(const wxRect& rect)
{
    if (rect.IsEmpty())
        return wxImage();
    // Straight from the X server, on a connection of its own: the toolkit's screen
    // surface can keep giving the first picture it returned.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return wxImage();
    const wxRect screen(0, 0, DisplayWidth(display, DefaultScreen(display)),
                        DisplayHeight(display, DefaultScreen(display)));
    const wxRect area = rect.Intersect(screen);
    wxImage image;
    XImage* pixels = area.IsEmpty() ? nullptr
                                    : XGetImage(display, DefaultRootWindow(display), area.x, area.y,
                                                unsigned(area.width), unsigned(area.height), AllPlanes, ZPixmap);
    if (pixels)
    {
        // The shift that brings a colour's mask down to its lowest 8 bits.
        const auto shiftOf = [](unsigned long mask) {
            int shift = 0;
            while (mask > 0xff)
            {
                mask >>= 1;
                ++shift;
            }
            return shift;
        };
        const int red = shiftOf(pixels->red_mask), green = shiftOf(pixels->green_mask),
                  blue = shiftOf(pixels->blue_mask);
        image.Create(area.width, area.height, false);
        unsigned char* out = image.GetData();
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
            {
                const unsigned long p = XGetPixel(pixels, x, y);
                *out++ = static_cast<unsigned char>((p & pixels->red_mask) >> red);
                *out++ = static_cast<unsigned char>((p & pixels->green_mask) >> green);
                *out++ = static_cast<unsigned char>((p & pixels->blue_mask) >> blue);
            }
        XDestroyImage(pixels);
    }
    XCloseDisplay(display);
    return image;
}

wxImage CaptureScreenOf(wxWindow* window)
{
    if (!window || !window->IsShownOnScreen())
        return wxImage();
    WaitPainted(window);
    return CaptureScreenNow(window->GetScreenRect());
}

wxString SaveScreenshot(const wxImage& image, const wxString& name)
{
    if (!image.IsOk())
        return wxString();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const wxString path = ScreenshotDir() + wxS("/") + name + wxS(".png");
    const wxString dir = wxFileName(path).GetPath();
    if (!wxFileName::DirExists(dir) && !wxFileName::Mkdir(dir, 0755, wxPATH_MKDIR_FULL))
        return wxString();
    return image.SaveFile(path, wxBITMAP_TYPE_PNG) ? path : wxString();
}

bool SaveReadmeScreenshot(const wxImage& image, const wxString& name, const char* outVariable)
{
    bool ok = !SaveScreenshot(image, name).empty();
    if (const char* out = std::getenv(outVariable))
    {
        const wxFileName path(wxString::FromUTF8(out));
        wxFileName::Mkdir(path.GetPath(), 0755, wxPATH_MKDIR_FULL);
        ok = image.SaveFile(path.GetFullPath(), wxBITMAP_TYPE_PNG) && ok;
    }
    return ok;
}

wxString SaveScreenshot(const wxBitmap& bitmap, const wxString& name)
{
    return bitmap.IsOk() ? SaveScreenshot(bitmap.ConvertToImage(), name) : wxString();
}

wxString SaveScreenshot(wxWindow* window, const wxString& name)
{
    return SaveScreenshot(CaptureWindow(window), name);
}
