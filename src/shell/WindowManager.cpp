#include "shell/WindowManager.h"

#include <wx/utils.h>

// After the toolkit's headers: Xlib defines macros such as None and Status.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

bool WindowManagerRunning()
{
    const wxDisplayInfo info = wxGetDisplayInfo();
    if (info.type == wxDisplayWayland)
        return true;
    if (info.type != wxDisplayX11 || !info.dpy)
        return false;
    // A window manager that follows the desktop conventions names its check window
    // on the root window.
    Display* display = static_cast<Display*>(info.dpy);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &remaining, &data);
    const bool found = status == Success && type == XA_WINDOW && format == 32 && count == 1 && data &&
                       *reinterpret_cast<const Window*>(data) != None;
    if (data)
        XFree(data);
    return found;
}
