// Test entry for the tests that need a display: runs the tests inside a real
// application on the X display (xvfb-run provides one), registers the image handlers
// and installs the toolkit's clipboard as the program does, and turns every failed toolkit assertion into a test failure. Without any display
// the program exits with 77, which CTest reports as skipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "TestSupport.h"
#include "picture/ImageHandlers.h"
#include "shell/ToolkitClipboard.h"

namespace
{
class GuiTestApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

bool HaveDisplay()
{
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}
} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest's discovery) needs no display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    if (!HaveDisplay())
    {
        std::fprintf(stderr, "no display: these tests need X (run them under xvfb-run -a)\n");
        return 77;
    }
    setenv("NO_AT_BRIDGE", "1", 1); // no accessibility bus on a bare X server

    wxApp::SetInstance(new GuiTestApp);
    if (!wxEntryStart(argc, argv))
    {
        std::fprintf(stderr, "cannot initialise the toolkit on the display\n");
        return 2;
    }
    int rc = 2;
    if (wxTheApp->CallOnInit())
    {
        FailTestsOnToolkitAsserts();
        RegisterImageHandlers();
        ToolkitClipboard::InstallForProgram();
        rc = RUN_ALL_TESTS();
        wxTheApp->OnExit();
    }
    wxEntryCleanup();
    return rc;
}
