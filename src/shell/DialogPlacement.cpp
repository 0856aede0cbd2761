/*
 * Registers itself as an event filter of the whole application for its lifetime. On each show
 * event of a dialog that is really visible, it centres the dialog, raises it and focuses the first
 * control found by a depth-first walk of its children.
 */
#include "shell/DialogPlacement.h"

#include <wx/dialog.h>

DialogPlacement::DialogPlacement()
{
    wxEvtHandler::AddFilter(this);
}

DialogPlacement::~DialogPlacement()
{
    wxEvtHandler::RemoveFilter(this);
}

int DialogPlacement::FilterEvent(wxEvent& event)
{
    // Only a show that makes the window visible counts. The event always passes on to its normal
    // handlers.
    if (event.GetEventType() == wxEVT_SHOW && static_cast<wxShowEvent&>(event).IsShown())
        if (auto* dialog = dynamic_cast<wxDialog*>(event.GetEventObject()); dialog && dialog->IsShown())
            Place(*dialog);
    return Event_Skip;
}

void DialogPlacement::Place(wxDialog& dialog)
{
    dialog.CentreOnParent();
    // Asks for the keyboard focus; without a window manager this gives it.
    dialog.Raise();
    if (wxWindow* first = FirstFocusableChild(&dialog))
        first->SetFocus();
}

wxWindow* FirstFocusableChild(wxWindow* parent)
{
    for (wxWindow* child : parent->GetChildren())
    {
        if (child->IsTopLevel() || !child->IsShown() || !child->IsEnabled())
            continue;
        if (child->CanAcceptFocusFromKeyboard())
            return child;
        if (wxWindow* inner = FirstFocusableChild(child))
            return inner;
    }
    return nullptr;
}
