#include "shell/ToolkitClipboard.h"

#include "core/ClipboardRead.h"
#include "core/ProgressUi.h"
#include "core/TextBudget.h"
#include "core/WaitDialogUsing.h"
#include "shell/CommandGuard.h"
#include "shell/PendingEvents.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <optional>
#include <poll.h>
#include <string>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/evtloop.h>
#include <wx/utils.h>

// After the toolkit's headers: Xlib defines macros such as None and Status.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{
// The text this program last put on the clipboard, while the toolkit keeps it there
// (it deletes the data when another program takes the clipboard or new data comes).
class OwnText final : public wxTextDataObject
{
public:
    explicit OwnText(const wxString& text) : wxTextDataObject(text) { s_current = this; }
    ~OwnText() override
    {
        if (s_current == this)
            s_current = nullptr;
    }
    static OwnText* Current() { return s_current; }

private:
    static inline OwnText* s_current = nullptr;
};

// The window that owned the clipboard right after this program put its text there.
Window g_ownOwner = 0;

Display* ToolkitDisplay()
{
    const wxDisplayInfo info = wxGetDisplayInfo();
    return info.type == wxDisplayX11 ? static_cast<Display*>(info.dpy) : nullptr;
}

Window ClipboardOwner(Display* display)
{
    return XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False));
}

// The clipboard's text, or the primary selection's, as the toolkit reads it.
wxString ToolkitText(bool primary)
{
    wxTheClipboard->UsePrimarySelection(primary);
    wxString text;
    {
        wxClipboardLocker lock;
        wxTextDataObject data;
        if (!!lock && (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT)) &&
            wxTheClipboard->GetData(data))
            text = data.GetText();
    }
    wxTheClipboard->UsePrimarySelection(false);
    return text;
}

ClipboardText Measured(wxString text, int64_t limit)
{
    ClipboardText got;
    got.length = int64_t(text.length());
    if (got.length > limit)
        got.tooLong = true;
    else
        got.text = std::move(text);
    return got;
}

// Keeps the window alive while a read waits for the clipboard's owner: it repaints
// (and this program answers as an owner itself) from the start, and past the quiet
// time the progress dialog shows what is waited for, with Stop.
class ReadPump
{
public:
    explicit ReadPump(ClipboardRead& read) : m_read(read) {}
    ~ReadPump()
    {
        if (!m_wait)
            return;
        m_wait->finish();
        if (m_read.end() == ClipboardRead::End::Stopped)
            ProgressUi::Instance().clearStop();
    }
    ReadPump(const ReadPump&) = delete;
    ReadPump& operator=(const ReadPump&) = delete;

    // False once Stop was pressed.
    bool operator()()
    {
        const int64_t now = SteadyClockMs();
        if (now - m_last < kRoundMs)
            return true;
        m_last = now;
        // Not over another loop's progress: that loop owns the dialog.
        if (!m_wait && m_read.beyondQuiet() && ProgressUi::Exists() && !ProgressUi::Instance().isProgressShown())
            CommandGuard::Run([this] {
                m_wait.emplace(ProgressUi::Instance(), WaitDialogUsing::Waiting, false, 0, 1, false);
                m_wait->setTitle(wxS("Paste"));
                m_wait->start();
            });
        // The dialog's rounds deliver every event, requests for this program's own
        // clipboard among them.
        if (m_wait)
            return m_wait->keepAlive(waitingText());
        if (!DispatchingEvents())
            DispatchPendingEvents(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_CLIPBOARD);
        else if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            // Inside another yield: the owner may be this program, whose toolkit answers.
            loop->YieldFor(wxEVT_CATEGORY_CLIPBOARD);
        return true;
    }

private:
    static constexpr int64_t kRoundMs = 15;

    wxString waitingText() const
    {
        const int64_t bytes = m_read.bytesRead();
        if (bytes == 0)
            return wxS("Waiting for the program that holds the clipboard to give its text");
        return wxString::Format(wxS("Waiting for the program that holds the clipboard to give its text (%s bytes "
                                    "so far)"),
                                GroupedNumber(bytes));
    }

    ClipboardRead& m_read;
    std::optional<WaitDialogUsing> m_wait;
    int64_t m_last = INT64_MIN / 2;
};

int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

// One request for the selection's text on a connection of its own, with a window of
// its own; the owner (this program too: its toolkit answers while the request waits)
// writes the text, or announces a transfer in parts (INCR), into a property of it.
// What the owner sends is handed to the read's rules as it comes; every wait ends at
// the read's deadline, when the owner's window is destroyed, or on Stop.
class ServerRead
{
public:
    ServerRead(Display* toolkit, const char* selection, ClipboardRead& read, ReadPump& pump)
        : m_display(XOpenDisplay(DisplayString(toolkit))), m_read(read), m_pump(pump)
    {
        if (!m_display)
            return;
        m_selection = XInternAtom(m_display, selection, False);
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(m_display, m_window, PropertyChangeMask);
        m_property = XInternAtom(m_display, "LV_CLIPBOARD_TEXT", False);
        m_incr = XInternAtom(m_display, "INCR", False);
    }
    ~ServerRead()
    {
        if (!m_display)
            return;
        // An owner still sending gives up on a window that is gone.
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    ServerRead(const ServerRead&) = delete;
    ServerRead& operator=(const ServerRead&) = delete;

    bool connected() const { return m_display != nullptr; }

    // Asks for the text and reads it; the read's end tells how it went. Only the type
    // asked for, in bytes (format 8), is text: an owner that answers with another type
    // or in 16- or 32-bit items is asked for the next type, and without one the
    // clipboard holds no text.
    void run()
    {
        m_owner = XGetSelectionOwner(m_display, m_selection);
        if (m_owner == None)
            return m_read.noText();
        watchOwner();
        for (const char* target : {"UTF8_STRING", "STRING"})
        {
            m_read.setUtf8(target[0] == 'U');
            m_target = XInternAtom(m_display, target, False);
            XConvertSelection(m_display, m_selection, m_target, m_property, m_window, CurrentTime);
            XFlush(m_display);
            XEvent event;
            if (!wait(event, [](const XEvent& e) { return e.type == SelectionNotify; }))
                return;
            if (event.xselection.property != None && fetch())
                return;
        }
        m_read.noText();
    }

private:
    // The owner's window going (the owner ended) ends the read at once.
    void watchOwner()
    {
        // The window may be gone already: the error is dropped. Nothing else runs on
        // this thread meanwhile, so the toolkit's handler is back before it is needed.
        XSync(m_display, False);
        const XErrorHandler before = XSetErrorHandler(IgnoreErrors);
        XSelectInput(m_display, m_owner, StructureNotifyMask);
        XSync(m_display, False);
        XSetErrorHandler(before);
    }

    // Reads the answer; false when it is no text of the type asked for.
    bool fetch()
    {
        Atom type = None;
        int format = 0;
        int64_t size = 0;
        if (!head(type, format, size))
        {
            m_read.ownerGone();
            return true;
        }
        if (type != m_incr)
        {
            if (!isText(type, format))
            {
                XDeleteProperty(m_display, m_window, m_property);
                XFlush(m_display);
                return false;
            }
            if (m_read.announce(size) && take(size))
                m_read.finish();
            return true;
        }
        // A lower bound of the size, read as one 32-bit number; nothing more is
        // believed of it. The owner sends the next part each time the last one was
        // taken; an empty part ends the transfer.
        if (!m_read.announce(m_incrSize))
            return true;
        XDeleteProperty(m_display, m_window, m_property);
        XFlush(m_display);
        for (;;)
        {
            XEvent event;
            const Atom property = m_property;
            if (!wait(event, [property](const XEvent& e) {
                    return e.type == PropertyNotify && e.xproperty.atom == property &&
                           e.xproperty.state == PropertyNewValue;
                }))
                return true;
            if (!head(type, format, size))
                m_read.ownerGone();
            else if (!isText(type, format))
                m_read.noText();
            else if (size == 0)
                m_read.finish();
            else if (m_read.announce(m_read.bytesRead() + size) && take(size))
                continue;
            return true;
        }
    }

    bool isText(Atom type, int format) const { return type == m_target && format == 8; }

    // The property's type, format and size in bytes, without its bytes (but the size
    // an INCR announces).
    bool head(Atom& type, int& format, int64_t& size)
    {
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, m_window, m_property, 0, 1, False, AnyPropertyType, &type, &format, &count,
                               &remaining, &data) != Success)
            return false;
        if (type == m_incr && count == 1 && format == 32 && data)
            m_incrSize = int64_t(*reinterpret_cast<const unsigned long*>(data));
        size = type == m_incr ? 0 : int64_t(count) * (format / 8) + int64_t(remaining);
        if (data)
            XFree(data);
        return true;
    }

    // Hands the property's `size` bytes to the read a megabyte at a time, then
    // deletes it: false once the read ended (too long, the deadline) or the property
    // changed under it.
    bool take(int64_t size)
    {
        constexpr long kChunkWords = 1 << 18;
        int64_t done = 0;
        while (done < size)
        {
            if (m_read.ended())
                return false;
            Atom type = None;
            int format = 0;
            unsigned long count = 0;
            unsigned long remaining = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(m_display, m_window, m_property, long(done / 4), kChunkWords, False,
                                   AnyPropertyType, &type, &format, &count, &remaining, &data) != Success ||
                !isText(type, format))
            {
                if (data)
                    XFree(data);
                // Gone, or replaced by something else than text.
                if (format == 0)
                    m_read.ownerGone();
                else
                    m_read.noText();
                return false;
            }
            const int64_t bytes = std::min<int64_t>(int64_t(count) * (format / 8), size - done);
            const bool taken = bytes > 0 && m_read.take(reinterpret_cast<const char*>(data), size_t(bytes));
            if (data)
                XFree(data);
            if (!taken)
            {
                if (!m_read.ended())
                    m_read.ownerGone();
                return false;
            }
            done += bytes;
        }
        XDeleteProperty(m_display, m_window, m_property);
        XFlush(m_display);
        return true;
    }

    // Waits for an event of this connection that `wanted` takes, keeping the window
    // alive meanwhile. False when the read ended instead (deadline, owner gone, Stop).
    template <class Wanted>
    bool wait(XEvent& event, Wanted wanted)
    {
        for (;;)
        {
            if (!m_pump())
            {
                m_read.stop();
                return false;
            }
            while (XPending(m_display))
            {
                XNextEvent(m_display, &event);
                if (event.type == DestroyNotify && event.xdestroywindow.window == m_owner)
                {
                    m_read.ownerGone();
                    return false;
                }
                if (wanted(event))
                    return true;
            }
            if (m_read.ended())
                return false;
            pollfd ready{ConnectionNumber(m_display), POLLIN, 0};
            ::poll(&ready, 1, int(std::min<int64_t>(10, m_read.msLeft())));
        }
    }

    Display* m_display;
    ClipboardRead& m_read;
    ReadPump& m_pump;
    Atom m_selection = None;
    Atom m_target = None;
    Window m_window = 0;
    Window m_owner = 0;
    Atom m_property = None;
    Atom m_incr = None;
    int64_t m_incrSize = 0;
};

// The text of the clipboard or the primary selection, asked for on a connection of its
// own, within `limit` characters and the read's deadline (ClipboardRead).
ClipboardText ReadFromServer(Display* display, bool primary, int64_t limit)
{
    // The toolkit answers for this program while the read waits: it needs a loop.
    wxEventLoopGuarantor loop;
    ClipboardRead read(limit);
    ReadPump pump(read);
    {
        ServerRead server(display, primary ? "PRIMARY" : "CLIPBOARD", read, pump);
        if (!server.connected())
            return Measured(ToolkitText(primary), limit);
        server.run();
    }
    // The owner's window destroyed after its last part is no fault of the read.
    return read.result();
}
} // namespace

bool ToolkitClipboard::setText(const wxString& text)
{
    wxTheClipboard->UsePrimarySelection(false);
    wxClipboardLocker lock;
    if (!lock || !wxTheClipboard->SetData(new OwnText(text)))
        return false;
    Display* display = ToolkitDisplay();
    g_ownOwner = display ? ClipboardOwner(display) : 0;
    return true;
}

wxString ToolkitClipboard::text()
{
    return read(std::numeric_limits<int64_t>::max()).text;
}

ClipboardText ToolkitClipboard::read(int64_t limit)
{
    Display* display = ToolkitDisplay();
    // The program's own text, while the clipboard still holds it.
    if (OwnText* own = OwnText::Current(); own && (!display || ClipboardOwner(display) == g_ownOwner))
    {
        // The length counts the terminating nul.
        const int64_t length = int64_t(own->GetTextLength()) - 1;
        if (length <= limit)
            return Measured(own->GetText(), limit);
        ClipboardText refused;
        refused.tooLong = true;
        refused.length = length;
        return refused;
    }
    if (!display)
        return Measured(ToolkitText(false), limit);
    return ReadFromServer(display, false, limit);
}

ClipboardText ToolkitClipboard::readPrimary(int64_t limit)
{
    Display* display = ToolkitDisplay();
    if (!display)
        return Measured(ToolkitText(true), limit);
    return ReadFromServer(display, true, limit);
}

void ToolkitClipboard::InstallForProgram()
{
    static ToolkitClipboard clipboard;
    // Once, however often the program's set-up runs.
    static bool installed = false;
    if (!installed)
        TextClipboard::Install(&clipboard);
    installed = true;
}
