#pragma once

#include "core/TextClipboard.h"

// The toolkit's clipboard as plain text, and the primary selection read as text.
//
// A text this program put on the clipboard is read back from where it keeps it while
// the clipboard still holds it. On X another program's text, and the primary
// selection, are asked for directly: the size comes first, so a text longer than a
// read allows is refused from its size (a UTF-8 text of n bytes has at least n / 4
// characters) before its bytes are fetched. Elsewhere the toolkit reads the text and
// it is measured then.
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
