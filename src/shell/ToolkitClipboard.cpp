#include "shell/ToolkitClipboard.h"

#include <chrono>
#include <limits>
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
using Clock = std::chrono::steady_clock;

// How long an owner may take to answer one step of a transfer.
constexpr std::chrono::seconds kAnswerTime(10);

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

// One request for the clipboard's text on a connection of its own, with a window of
// its own; the owner (this program too: its toolkit answers while the request waits)
// writes the text, or the size of an incremental transfer, into a property of it.
class ServerRead
{
public:
    ServerRead(Display* toolkit, const char* selection) : m_display(XOpenDisplay(DisplayString(toolkit)))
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

    // False when the selection has no owner or no text, or the owner does not answer.
    bool request()
    {
        if (XGetSelectionOwner(m_display, m_selection) == None)
            return false;
        for (const char* target : {"UTF8_STRING", "STRING"})
        {
            m_utf8 = target[0] == 'U';
            XConvertSelection(m_display, m_selection, XInternAtom(m_display, target, False), m_property, m_window,
                              CurrentTime);
            XFlush(m_display);
            XEvent event;
            if (!wait(event, [](const XEvent& e) { return e.type == SelectionNotify; }))
                return false;
            if (event.xselection.property != None)
                return readHead();
        }
        return false;
    }

    // The size the owner announced, in bytes.
    int64_t bytes() const { return m_bytes; }
    bool utf8() const { return m_utf8; }

    // The whole text's bytes; false when the owner stopped answering.
    bool fetch(std::string& out)
    {
        out.clear();
        out.reserve(size_t(m_bytes));
        if (!m_incremental)
            return readProperty(out);
        // The owner sends the next part each time the last one was taken; an empty
        // part ends the transfer.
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
                return false;
            const size_t before = out.size();
            if (!readProperty(out))
                return false;
            if (out.size() == before)
                return true;
        }
    }

private:
    // The property's type and size, without its bytes.
    bool readHead()
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, m_window, m_property, 0, 1, False, AnyPropertyType, &type, &format, &count,
                               &remaining, &data) != Success)
            return false;
        if (type == m_incr)
        {
            // A lower bound of the size, as one 32-bit number.
            m_incremental = true;
            m_bytes = count == 1 && format == 32 && data ? int64_t(*reinterpret_cast<const unsigned long*>(data)) : 0;
        }
        else
            m_bytes = int64_t(count) * (format / 8) + int64_t(remaining);
        if (data)
            XFree(data);
        return true;
    }

    // Appends the property's bytes and deletes it.
    bool readProperty(std::string& out)
    {
        long offset = 0;
        for (;;)
        {
            Atom type = None;
            int format = 0;
            unsigned long count = 0;
            unsigned long remaining = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(m_display, m_window, m_property, offset, 1 << 20, False, AnyPropertyType, &type,
                                   &format, &count, &remaining, &data) != Success)
                return false;
            const size_t size = size_t(count) * size_t(format / 8);
            if (data)
            {
                out.append(reinterpret_cast<const char*>(data), size);
                XFree(data);
            }
            offset += long(size / 4);
            if (remaining == 0)
                break;
        }
        XDeleteProperty(m_display, m_window, m_property);
        XFlush(m_display);
        return true;
    }

    // Waits for an event of this connection that `wanted` takes, letting the
    // toolkit answer clipboard requests meanwhile (this program may be the owner).
    template <class Wanted>
    bool wait(XEvent& event, Wanted wanted)
    {
        const auto end = Clock::now() + kAnswerTime;
        for (;;)
        {
            while (XPending(m_display))
            {
                XNextEvent(m_display, &event);
                if (wanted(event))
                    return true;
            }
            if (Clock::now() > end)
                return false;
            pollfd ready{ConnectionNumber(m_display), POLLIN, 0};
            if (::poll(&ready, 1, 2) == 0)
                if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
                    loop->YieldFor(wxEVT_CATEGORY_CLIPBOARD);
        }
    }

    Display* m_display;
    Atom m_selection = None;
    Window m_window = 0;
    Atom m_property = None;
    Atom m_incr = None;
    bool m_utf8 = true;
    bool m_incremental = false;
    int64_t m_bytes = 0;
};

int64_t Utf8Characters(const std::string& bytes)
{
    int64_t count = 0;
    for (unsigned char c : bytes)
        count += (c & 0xC0) != 0x80;
    return count;
}

wxString Decoded(const std::string& bytes, bool utf8)
{
    if (!utf8)
        return wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    if (text.empty() && !bytes.empty())
        text = wxString(bytes.data(), wxMBConvUTF8(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA), bytes.size());
    return text;
}
// The text of the clipboard or the primary selection, asked for on a connection of its
// own: refused from its size when longer than `limit` characters, before its bytes are
// fetched.
ClipboardText ReadFromServer(Display* display, bool primary, int64_t limit)
{
    // The toolkit answers for this program while the read waits: it needs a loop.
    wxEventLoopGuarantor loop;
    ServerRead server(display, primary ? "PRIMARY" : "CLIPBOARD");
    if (!server.connected())
        return Measured(ToolkitText(primary), limit);
    if (!server.request())
        return ClipboardText();
    // A UTF-8 character takes 1 to 4 bytes, a Latin-1 one byte.
    const int64_t fewest = server.utf8() ? (server.bytes() + 3) / 4 : server.bytes();
    if (fewest > limit)
    {
        ClipboardText refused;
        refused.tooLong = true;
        refused.length = limit;
        refused.atLeast = true;
        return refused;
    }
    std::string bytes;
    if (!server.fetch(bytes))
        return ClipboardText();
    const int64_t characters = server.utf8() ? Utf8Characters(bytes) : int64_t(bytes.size());
    if (characters > limit)
    {
        ClipboardText refused;
        refused.tooLong = true;
        refused.length = characters;
        return refused;
    }
    return Measured(Decoded(bytes, server.utf8()), limit);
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
