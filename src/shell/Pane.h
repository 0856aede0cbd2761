#pragma once

class wxCommandEvent;
class wxWindow;

// The object of one pane of the main window, as its record makes it (PaneRecord): it
// builds the pane's window with the frame as parent. The docking manager owns it from
// then on, with the other panes in the records' order, and destroys them in the reverse
// order while the frame still stands; each writes its settings as it goes.
//
// The Edit commands (cut, copy, paste, delete, case and spaces) go to the first pane
// whose part with the keyboard focus takes them; most panes take none, and then the
// focused text box does what it does with them.
class Pane
{
public:
    virtual ~Pane() = default;

    // The window the docking manager docks.
    virtual wxWindow* window() const = 0;
    // Whether the keyboard focus is where the pane takes the Edit commands.
    virtual bool hasEditFocus() const { return false; }
    // Runs an Edit command there; whether a part of the pane took it.
    virtual bool processEditEvent(wxCommandEvent&) { return false; }
};

// Whether `window` is `ancestor` or a window inside it, pop-ups included (a combo box's
// list); false for no window. A pane asks it of the focus, or of an event's window.
bool IsWithin(const wxWindow* window, const wxWindow* ancestor);
