#pragma once

#include <wx/string.h>

// Where a command puts text for the user to paste elsewhere. The window layers
// install the toolkit's clipboard; tests install a fake. Without one installed,
// nothing is copied.
class TextClipboard
{
public:
    virtual ~TextClipboard() = default;
    // Replaces the clipboard's content with the text; false when the clipboard
    // could not be opened.
    virtual bool setText(const wxString& text) = 0;

    // Puts the text on the installed clipboard; false when there is none or it failed.
    static bool Put(const wxString& text) { return s_instance && s_instance->setText(text); }
    static void Install(TextClipboard* clipboard) { s_instance = clipboard; }
    static void Uninstall(TextClipboard* clipboard)
    {
        if (s_instance == clipboard)
            s_instance = nullptr;
    }
    static TextClipboard* Installed() { return s_instance; }

private:
    static inline TextClipboard* s_instance = nullptr;
};
