#include "MainFrameFixture.h"

#include <wx/filename.h>

#include "Singleton.h"
#include "core/FilesCollection.h"
#include "grid/FTGrid.h"
#include "grid/FilesTableCtrl.h"

// The picture of the main window for the README: the frame at 1200x720 over the sample
// folder (LV_SAMPLES_DIR, else samples/), captured from the screen; also written to
// LV_SCREENSHOT_OUT when that is set (scripts/screenshots.sh).
TEST_F(MainFrameFixture, MainWindowScreenshot)
{
    const char* samples = std::getenv("LV_SAMPLES_DIR");
    const wxString folder = samples ? wxString::FromUTF8(samples) : wxString::FromUTF8(LV_SOURCE_DIR "/samples");
    MorvelFrame* frame = buildFrame();
    frame->SetSize(1200, 720);
    frame->Move(0, 0);
    RunPendingEvents(150);
    frame->onFolderChosen(folder, false);
    RunPendingEvents(300);

    const wxImage image = CaptureScreenOf(frame);
    ASSERT_TRUE(image.IsOk());
    EXPECT_FALSE(SaveScreenshot(image, wxS("main-window")).empty());
    if (const char* out = std::getenv("LV_SCREENSHOT_OUT"))
    {
        const wxFileName path(wxString::FromUTF8(out));
        wxFileName::Mkdir(path.GetPath(), 0755, wxPATH_MKDIR_FULL);
        EXPECT_TRUE(image.SaveFile(path.GetFullPath(), wxBITMAP_TYPE_PNG));
    }
}
