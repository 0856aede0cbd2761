/*
 * Plays an X selection owner on its own display connection. It takes the selection, answers
 * TARGETS with three atoms, and answers UTF8_STRING and STRING requests as the OwnerManner says.
 * For answers in parts it keeps Transfer records that the requestor's property deletions move
 * forward. The loop ends only when another client takes the selection, answering 0; failing to
 * open the display answers 2, and failing to take the selection answers 3. Each sent byte count
 * and send time goes to the shared state as it happens, so the parent can watch progress.
 */
#include "SelectionServer.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <poll.h>
#include <string>
#include <sys/mman.h>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{
// The largest part sent at once; a longer text goes in parts.
constexpr size_t kPart = 256 * 1024;
// A dripping owner's part.
constexpr size_t kDrip = 4096;

// A steady clock, so lastSentMs is not moved by changes of the wall time.
int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A requestor's window may be gone when its part is sent.
int IgnoreErrors(Display*, XErrorEvent*)
{
    // Returning 0 ignores every X error, so an error from a requestor window that has vanished
    // does not reach Xlib's default handler, which would end the process.
    return 0;
}

// A transfer in parts under way: the next part goes when the requestor has taken
// the last one (deleted the property).
struct Transfer
{
    Window requestor;
    Atom property;
    Atom type;
    // Bytes of the text already sent to this requestor.
    size_t offset;
    // The empty part that closes the transfer has been sent; its deletion then removes the record.
    bool ended;
    bool taken;      // the requestor took the last part: the next may go
};
} // namespace

int ServeSelection(const char* selectionName, int64_t bytes, char fill, SelectionServerState* shared,
                   OwnerManner manner, int dripMs)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    XSetErrorHandler(IgnoreErrors);
    // A dishonest owner makes its parts as it goes: it may send more than it could hold.
    const bool whole = manner != OwnerManner::Lies && manner != OwnerManner::Drips;
    const size_t partSize = manner == OwnerManner::Drips ? kDrip : kPart;
    // When `whole` is false, only one part is held and every part resends its bytes. For example,
    // Drips with bytes = 1000000 holds 4096 bytes.
    const std::string text(whole ? size_t(bytes) : std::min(size_t(bytes), partSize), fill);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom selection = XInternAtom(display, selectionName, False);
    const Atom targets = XInternAtom(display, "TARGETS", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom incr = XInternAtom(display, "INCR", False);
    const Atom png = XInternAtom(display, "image/png", False);
    XSetSelectionOwner(display, selection, window, CurrentTime);
    if (XGetSelectionOwner(display, selection) != window)
        return 3;
    shared->owning = 1;
    std::vector<Transfer> transfers;
    // Sends a transfer's next part, or the empty one that ends it.
    const auto sendPart = [&](Transfer& t) {
        // With Honest, bytes = 600000 and kPart = 262144, the parts are 262144, 262144 and 75712
        // bytes, then a 0-byte part that ends the transfer.
        const size_t size = size_t(std::min<int64_t>(int64_t(partSize), bytes - int64_t(t.offset)));
        // For a partial text, size never exceeds the held length min(bytes, partSize), so reading
        // from its start stays in range.
        const char* data = whole ? text.data() + t.offset : text.data();
        XChangeProperty(display, t.requestor, t.property, t.type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data), int(size));
        t.offset += size;
        t.ended = size == 0;
        // Cleared so that a dripping owner waits for this part's deletion before the poll timeout
        // sends the next one.
        t.taken = false;
        shared->sent += int64_t(size);
        shared->lastSentMs = NowMs();
        XFlush(display);
    };
    for (;;)
    {
        // A dripping owner sends a part, once taken, every dripMs.
        if (manner == OwnerManner::Drips && !XPending(display))
        {
            pollfd ready{ConnectionNumber(display), POLLIN, 0};
            // This waits only when Xlib has nothing queued. A timeout of dripMs with no event
            // advances every transfer whose last part was taken; any event falls through to
            // XNextEvent.
            if (::poll(&ready, 1, dripMs) == 0)
            {
                for (Transfer& t : transfers)
                    if (t.taken && !t.ended)
                        sendPart(t);
                continue;
            }
        }
        XEvent event;
        XNextEvent(display, &event);
        // Losing the selection ends the server, with any transfers left unfinished.
        if (event.type == SelectionClear)
            return 0;
        if (event.type == SelectionRequest)
        {
            // No SelectionNotify is sent at all, so the requestor gets no reply.
            if (manner == OwnerManner::Silent)
                continue;
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XSelectionEvent reply{};
            reply.type = SelectionNotify;
            reply.display = display;
            reply.requestor = request.requestor;
            reply.selection = request.selection;
            reply.target = request.target;
            reply.time = request.time;
            // A requestor that gives no property gets the reply on a property named after the
            // target, as ICCCM provides for older clients.
            reply.property = request.property == None ? request.target : request.property;
            if (request.target == targets)
            {
                const Atom offered[] = {targets, utf8, XA_STRING};
                XChangeProperty(display, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(offered), 3);
            }
            else if (request.target == utf8 || request.target == XA_STRING)
            {
                // Only text requests are counted; TARGETS and refused targets are not.
                ++shared->requests;
                const Atom type = manner == OwnerManner::WrongType ? png : request.target;
                if (manner == OwnerManner::Format32)
                {
                    // Xlib takes 32-bit items as longs.
                    std::vector<long> items(text.size() / 4 + 1);
                    for (size_t i = 0; i < text.size(); ++i)
                        items[i / 4] |= long(static_cast<unsigned char>(text[i])) << (8 * (i % 4));
                    XChangeProperty(display, request.requestor, reply.property, type, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(items.data()), int(items.size()));
                    shared->sent += int64_t(text.size());
                    shared->lastSentMs = NowMs();
                }
                else if ((manner == OwnerManner::Honest || manner == OwnerManner::WrongType) && text.size() <= kPart)
                {
                    XChangeProperty(display, request.requestor, reply.property, type, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
                    shared->sent += int64_t(text.size());
                    shared->lastSentMs = NowMs();
                }
                else
                {
                    // The size first (a liar's far too small); the parts as the requestor takes them.
                    XSelectInput(display, request.requestor, PropertyChangeMask);
                    // The announced size: Lies announces 100 while sending every byte of `bytes`
                    // in parts of kPart.
                    const long size = manner == OwnerManner::Lies ? 100 : long(bytes);
                    XChangeProperty(display, request.requestor, reply.property, incr, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(&size), 1);
                    // Starts at offset 0 and not taken; the first part goes when the requestor
                    // deletes the INCR property.
                    transfers.push_back({request.requestor, reply.property, type, 0, false, false});
                }
            }
            else
                reply.property = None;
            XSendEvent(display, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
            XFlush(display);
        }
        else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete)
        {
            // Matches both window and property; deletions of other properties, or for finished
            // transfers, are skipped.
            auto it = std::find_if(transfers.begin(), transfers.end(), [&](const Transfer& t) {
                return t.requestor == event.xproperty.window && t.property == event.xproperty.atom;
            });
            if (it == transfers.end())
                continue;
            if (it->ended)
            {
                // The requestor deleted the closing empty part, so the transfer is complete.
                transfers.erase(it);
                continue;
            }
            it->taken = true;
            // A dripping owner's first part comes at once, the others at its pace.
            if (manner != OwnerManner::Drips || it->offset == 0)
                sendPart(*it);
        }
    }
}

SelectionServerState* NewSharedSelectionState()
{
    // MAP_SHARED with MAP_ANONYMOUS gives pages that a forked child shares with the parent, and
    // placement new starts all four atomics at zero.
    void* memory = ::mmap(nullptr, sizeof(SelectionServerState), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                          -1, 0);
    return memory == MAP_FAILED ? nullptr : new (memory) SelectionServerState();
}

void FreeSharedSelectionState(SelectionServerState* state)
{
    // Null is accepted, matching a failed NewSharedSelectionState.
    if (state)
        ::munmap(state, sizeof(SelectionServerState));
}
