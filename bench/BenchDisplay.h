#pragma once

#include <cstdio>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

// Starts the toolkit on the X display for a benchmark that shows windows; false, with
// a hint, when there is none. wxEntryCleanup ends it.
inline bool StartDisplayApp(int argc, char** argv, const char* program)
{
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "%s needs a display (run it under xvfb-run -a)\n", program);
        return false;
    }
    wxLog::SetLogLevel(wxLOG_Error);
    return true;
}
