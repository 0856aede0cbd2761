#pragma once

#include <wx/string.h>

#include "core/Command.h"

// Opens the program's manual, an HTML file that ships next to the executable, with
// the desktop's opener. The message box of a missing manual goes through the
// installed prompter, which knows its parent window.
class CommandHelp final : public CommandWithoutUndo
{
public:
    static const wxChar* const kFileName; // "LumivoxManual.html"

    explicit CommandHelp(const wxString& folder) : m_folder(folder) {}

    // True when the manual exists, opened or not (a desktop that cannot open it is
    // told, with the manual's path); false after the "not found" message.
    bool execute() override;

    // The manual's absolute path in the folder.
    wxString helpPath() const;

private:
    wxString m_folder;
};
