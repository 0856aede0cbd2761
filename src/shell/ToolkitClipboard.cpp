#include "shell/ToolkitClipboard.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

bool ToolkitClipboard::setText(const wxString& text)
{
    wxTheClipboard->UsePrimarySelection(false);
    wxClipboardLocker lock;
    return !!lock && wxTheClipboard->SetData(new wxTextDataObject(text));
}

wxString ToolkitClipboard::text()
{
    wxTheClipboard->UsePrimarySelection(false);
    wxClipboardLocker lock;
    wxTextDataObject data;
    if (!lock || !(wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT)) ||
        !wxTheClipboard->GetData(data))
        return wxString();
    return data.GetText();
}

void ToolkitClipboard::InstallForProgram()
{
    static ToolkitClipboard clipboard;
    // Once, however often the program's set-up runs.
    static bool installed = false;
    if (!installed)
        TextClipboard::Install(&clipboard);
    installed = true;
}
