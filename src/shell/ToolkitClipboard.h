#pragma once

#include "core/TextClipboard.h"

// The toolkit's clipboard as plain text, and the primary selection read as text.
//
// A text this program put on the clipboard is read back from where it keeps it while
// the clipboard still holds it. On X another program's text, and the primary
// selection, are asked for directly, under the rules of ClipboardRead: one deadline
// for the whole read, a text refused from the size its owner announces (a UTF-8 text
// of n bytes has at least n / 4 characters) or as soon as the bytes it sends pass the
// limit, and a read that ends when the owner's window goes. Only the text type asked
// for (UTF8_STRING, else STRING) in bytes is taken: another answer is no text.
// Meanwhile the window repaints, and past a second the progress dialog says what is
// waited for, with Stop. Elsewhere the toolkit reads the text and it is measured then.
class ToolkitClipboard final : public TextClipboard
{
public:
    bool setText(const wxString& text) override;
    wxString text() override;
    ClipboardText read(int64_t limit) override;
    ClipboardText readPrimary(int64_t limit) override;

    // Installs one for the program's lifetime.
    static void InstallForProgram();
};
