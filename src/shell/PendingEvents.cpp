/*
 * Dispatches waiting events through the active event loop, or through a loop made just for this
 * call, and tells whether the active loop is yielding.
 */
#include "shell/PendingEvents.h"

#include <memory>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>

void DispatchPendingEvents(long categories)
{
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    std::unique_ptr<wxEventLoopBase> temporary;
    if (!loop)
    {
        wxAppConsole* app = wxAppConsole::GetInstance();
        wxAppTraits* traits = app ? app->GetTraits() : nullptr;
        if (!traits)
            return;
        temporary.reset(traits->CreateEventLoop());
        loop = temporary.get();
    }
    // Refusing to yield while a yield is already running keeps dispatches from nesting.
    if (!loop || loop->IsYielding())
        return;
    loop->YieldFor(categories);
}

bool DispatchingEvents()
{
    const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    return loop && loop->IsYielding();
}
