/*
 * Tells whether a window lies inside another by following the window's parent chain.
 */
#include "shell/Pane.h"

#include <wx/window.h>

bool IsWithin(const wxWindow* window, const wxWindow* ancestor)
{
    for (const wxWindow* w = window; w; w = w->GetParent())
        if (w == ancestor)
            return true;
    return false;
}
