/*
 * Fills the toolkit's about information from the program's AboutInfo and shows the about box; the
 * icon is set only when its PNG resource loads.
 */
#include "shell/CommandAbout.h"

#include <wx/aboutdlg.h>
#include <wx/icon.h>

#include "core/AboutInfo.h"
#include "shell/Resources.h"

void FillAboutDialogInfo(wxAboutDialogInfo& info)
{
    const AboutInfo about = MakeAboutInfo();
    info.SetName(about.name);
    info.SetVersion(about.version);
    info.SetDescription(about.description);
    const wxBitmap bitmap = LoadPngResource(about.iconName);
    // A resource that fails to load leaves the box without an icon.
    if (bitmap.IsOk())
    {
        wxIcon icon;
        icon.CopyFromBitmap(bitmap);
        info.SetIcon(icon);
    }
}

bool CommandAbout::execute()
{
    wxAboutDialogInfo info;
    FillAboutDialogInfo(info);
    wxAboutBox(info, nullptr);
    return true;
}
