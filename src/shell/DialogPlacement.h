#pragma once

#include <wx/eventfilter.h>

class wxDialog;
class wxWindow;

// Every dialog, the toolkit's included, opens centred on its parent each time it is
// shown (not where the parent was when the dialog was built) and gives the keyboard
// focus to its first control. Without a window manager nothing else gives a new
// window the focus, and keys meant for the dialog would reach the main window.
// The main frame keeps one for its lifetime: while it exists, every shown dialog
// is placed (it is an event filter of the whole application).
class DialogPlacement final : public wxEventFilter
{
public:
    DialogPlacement();
    ~DialogPlacement() override;
    DialogPlacement(const DialogPlacement&) = delete;
    DialogPlacement& operator=(const DialogPlacement&) = delete;

    int FilterEvent(wxEvent& event) override;

    // Centres the dialog on its parent, brings it to the front and focuses its first control.
    static void Place(wxDialog& dialog);
};

// The first shown and enabled window inside `parent`, in tab order, that takes the
// focus from the keyboard; null when there is none. Other top-level windows are
// not looked into.
wxWindow* FirstFocusableChild(wxWindow* parent);
