#include "SelectionServer.h"

#include <algorithm>
#include <new>
#include <string>
#include <sys/mman.h>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{
// The largest part sent at once; a longer text goes in parts.
constexpr size_t kPart = 256 * 1024;

// A requestor's window may be gone when its part is sent.
int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

// A transfer in parts under way: the next part goes when the requestor has taken
// the last one (deleted the property).
struct Transfer
{
    Window requestor;
    Atom property;
    Atom type;
    size_t offset;
    bool ended;
};
} // namespace

int ServeSelection(const char* selectionName, int64_t bytes, char fill, SelectionServerState* shared)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    XSetErrorHandler(IgnoreErrors);
    const std::string text(size_t(bytes), fill);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom selection = XInternAtom(display, selectionName, False);
    const Atom targets = XInternAtom(display, "TARGETS", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom incr = XInternAtom(display, "INCR", False);
    XSetSelectionOwner(display, selection, window, CurrentTime);
    if (XGetSelectionOwner(display, selection) != window)
        return 3;
    shared->owning = 1;
    std::vector<Transfer> transfers;
    for (;;)
    {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == SelectionClear)
            return 0;
        if (event.type == SelectionRequest)
        {
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XSelectionEvent reply{};
            reply.type = SelectionNotify;
            reply.display = display;
            reply.requestor = request.requestor;
            reply.selection = request.selection;
            reply.target = request.target;
            reply.time = request.time;
            reply.property = request.property == None ? request.target : request.property;
            if (request.target == targets)
            {
                const Atom offered[] = {targets, utf8, XA_STRING};
                XChangeProperty(display, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(offered), 3);
            }
            else if (request.target == utf8 || request.target == XA_STRING)
            {
                ++shared->requests;
                if (text.size() <= kPart)
                {
                    XChangeProperty(display, request.requestor, reply.property, request.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
                    shared->sent += int64_t(text.size());
                }
                else
                {
                    // The size first; the parts as the requestor takes them.
                    XSelectInput(display, request.requestor, PropertyChangeMask);
                    const long size = long(text.size());
                    XChangeProperty(display, request.requestor, reply.property, incr, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(&size), 1);
                    transfers.push_back({request.requestor, reply.property, request.target, 0, false});
                }
            }
            else
                reply.property = None;
            XSendEvent(display, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
            XFlush(display);
        }
        else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete)
        {
            auto it = std::find_if(transfers.begin(), transfers.end(), [&](const Transfer& t) {
                return t.requestor == event.xproperty.window && t.property == event.xproperty.atom;
            });
            if (it == transfers.end())
                continue;
            if (it->ended)
            {
                transfers.erase(it);
                continue;
            }
            // An empty part ends the transfer.
            const size_t size = std::min(kPart, text.size() - it->offset);
            XChangeProperty(display, it->requestor, it->property, it->type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text.data() + it->offset), int(size));
            it->offset += size;
            it->ended = size == 0;
            shared->sent += int64_t(size);
            XFlush(display);
        }
    }
}

SelectionServerState* NewSharedSelectionState()
{
    void* memory = ::mmap(nullptr, sizeof(SelectionServerState), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                          -1, 0);
    return memory == MAP_FAILED ? nullptr : new (memory) SelectionServerState();
}

void FreeSharedSelectionState(SelectionServerState* state)
{
    if (state)
        ::munmap(state, sizeof(SelectionServerState));
}
