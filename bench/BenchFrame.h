#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <wx/app.h>
#include <wx/init.h>

#include "BenchSupport.h"
#include "app/MorvelApp.h"
#include "app/MorvelFrame.h"
#include "picture/PictureDecoder.h"

// Starts the toolkit with its settings in a private folder (not the user's; named
// in `settings`, for the caller to remove) and shows the program's main frame at
// 1280 x 800; null, with a hint, when there is no display. The frame goes with
// frame->Destroy() and wxEntryCleanup().
inline MorvelFrame* StartBenchFrame(char** argv, std::string& settings)
{
    settings = MakeBenchFolder();
    if (settings.empty())
        return nullptr;
    setenv("XDG_CONFIG_HOME", settings.c_str(), 1);

    wxApp::SetInstance(new wxApp);
    int wxArgc = 1; // the toolkit does not know our arguments
    if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "no display (run under xvfb-run)\n");
        return nullptr;
    }
    PrepareApplication();
    PictureDecoder::SetProgram(LV_PICTURE_DECODER);
    MorvelFrame* frame = CreateMainFrame();
    frame->SetSize(1280, 800);
    frame->Move(0, 0);
    frame->Show();
    return frame;
}
