#include "shell/WindowManager.h"

#include <wx/utils.h>

// After the toolkit's headers: Xlib defines macros such as None and Status.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{
// The window named by a window property of `window`; None when it has none.
Window WindowProperty(Display* display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                          &remaining, &data);
    const Window found = status == Success && type == XA_WINDOW && format == 32 && count == 1 && data
                             ? *reinterpret_cast<const Window*>(data)
                             : None;
    if (data)
        XFree(data);
    return found;
}

int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

bool WindowManagerRunning()
{
    const wxDisplayInfo info = wxGetDisplayInfo();
    if (info.type == wxDisplayWayland)
        return true;
    if (info.type != wxDisplayX11 || !info.dpy)
        return false;
    // A window manager that follows the desktop conventions names its check window
    // on the root window, and the check window names itself. A window manager that
    // has ended leaves the root's property behind, naming a window that is gone:
    // asking that window is an error, which is not the toolkit's to report.
    Display* display = static_cast<Display*>(info.dpy);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    const Window named = WindowProperty(display, DefaultRootWindow(display), check);
    if (named == None)
        return false;
    XSync(display, False);
    const auto previous = XSetErrorHandler(IgnoreXError);
    const Window self = WindowProperty(display, named, check);
    XSync(display, False);
    XSetErrorHandler(previous);
    return self == named;
}
