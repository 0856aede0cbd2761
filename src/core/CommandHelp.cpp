#include "core/CommandHelp.h"

#include <wx/filename.h>

#include "core/CurrentFile.h"
#include "core/Prompter.h"

const wxChar* const CommandHelp::kFileName = wxS("LumivoxManual.html");

wxString CommandHelp::helpPath() const
{
    wxFileName path(m_folder, kFileName);
    path.MakeAbsolute();
    return path.GetFullPath();
}

bool CommandHelp::execute()
{
    const wxString path = helpPath();
    if (!wxFileName::FileExists(path))
    {
        if (Prompter::Exists())
            Prompter::Instance().message(wxS("The help file was not found."), wxS("Error"), Prompter::Icon::Error);
        return false;
    }
    // A desktop that cannot open it names the manual, so it can be opened by hand.
    OpenWithDesktop(path, [path] { ReportNothingOpens(path, wxS("Help")); });
    return true;
}
