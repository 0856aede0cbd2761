#pragma once

#include <wx/string.h>

#include "core/Command.h"

// Opens a web address taken from a tag field in the desktop's web browser. The
// address comes from files the user got from elsewhere, so only an http or https
// address without control characters is handed over, as one argument to the
// desktop's opener; nothing runs through a shell. Any other address, or no opener,
// puts the address on the clipboard and tells the user so; an opener that ends with a
// failure (nothing on the desktop opens web addresses) is reported when it ends.
class GoUrlCommand final : public CommandWithoutUndo
{
public:
    explicit GoUrlCommand(const wxString& url) : m_url(url) {}

    // True when the opener was started; false for an empty address (nothing shown)
    // and after the clipboard message.
    bool execute() override;

    // The address is one that may be handed to the browser: "http://" or "https://"
    // in any letter case, and no control character.
    static bool IsSafeWebAddress(const wxString& url);

private:
    wxString m_url;
};
