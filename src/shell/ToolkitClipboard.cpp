#include "shell/ToolkitClipboard.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

bool ToolkitClipboard::setText(const wxString& text)
{
    wxTheClipboard->UsePrimarySelection(false);
    if (!wxTheClipboard->Open())
        return false;
    const bool ok = wxTheClipboard->SetData(new wxTextDataObject(text));
    wxTheClipboard->Close();
    return ok;
}

void ToolkitClipboard::InstallForProgram()
{
    static ToolkitClipboard clipboard;
    TextClipboard::Install(&clipboard);
}
