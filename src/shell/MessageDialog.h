#pragma once

#include <wx/dialog.h>
#include <wx/string.h>

#include "core/Prompter.h"

class wxTextCtrl;

// Each line of `text` at most `maxChars` characters long. A longer line of words
// that wraps into a few lines (a sentence) is wrapped between its words; any other
// has its longest parts (a name between quotes, a path before ": ") shortened in the
// middle to "…", never below a few characters each, and then the whole line if that
// is not enough. Line breaks stay; the work is proportional to the text's length.
// `cut` tells whether anything was shortened.
wxString ShortenLongLines(const wxString& text, size_t maxChars, bool* cut = nullptr);

// The program's message box (a message, or a question with Yes, No and perhaps
// Cancel) that fits the screen whatever it is told: long lines are shortened in the
// middle, and a text with more lines than the screen holds scrolls in a read-only
// box. When the text had to be shortened, the whole of it goes to the standard error
// output (the program's log), so no path is lost. Opened like every dialog, centred
// on its parent (DialogPlacement).
class MessageDialog : public wxDialog
{
public:
    enum Buttons
    {
        Ok,
        YesNo,
        YesNoCancel,
    };

    MessageDialog(wxWindow* parent, const wxString& text, const wxString& caption, Prompter::Icon icon,
                  Buttons buttons);

    // The text as shown.
    const wxString& shownText() const { return m_shown; }
    // The scrolling box that holds a long text; null when the text is a plain label.
    wxTextCtrl* scrolledText() const { return m_scrolled; }
    // Whether the text was shortened.
    bool shortened() const { return m_shortened; }

private:
    wxString m_shown;
    wxTextCtrl* m_scrolled = nullptr;
    bool m_shortened = false;
};
