#pragma once

#include "core/TextClipboard.h"

// The toolkit's clipboard (not the primary selection) as plain text.
class ToolkitClipboard final : public TextClipboard
{
public:
    bool setText(const wxString& text) override;
    wxString text() override;

    // Installs one for the program's lifetime.
    static void InstallForProgram();
};
