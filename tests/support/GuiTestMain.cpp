// Test entry for the tests that need a display: runs the tests inside a real
// application on the X display (xvfb-run provides one), registers the image handlers
// and installs the toolkit's clipboard as the program does, and turns every failed
// toolkit assertion into a test failure. A test that fails leaves a picture of the
// screen at its first failure. Without any display the program exits with 77, which
// CTest reports as skipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/init.h>
#include <wx/log.h>

#include "Screenshot.h"
#include "TestSupport.h"
#include "picture/ImageHandlers.h"
#include "picture/PictureDecoder.h"
#include "shell/ToolkitClipboard.h"

namespace
{
class GuiTestApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

// Saves the screen as <screenshots>/failures/<suite>.<test>.png at the first failure
// of a test, while its windows are still up. It runs no event: the screen is taken as
// it is at the failed check.
class FailureScreenshots : public ::testing::EmptyTestEventListener
{
public:
    // The name is taken here: while a result is reported, GoogleTest holds the lock
    // that current_test_info() takes.
    void OnTestStart(const ::testing::TestInfo& test) override
    {
        m_name = wxString::FromUTF8(test.test_suite_name()) + wxS(".") + wxString::FromUTF8(test.name());
        m_name.Replace(wxS("/"), wxS("_"));
        m_saved = false;
    }
    void OnTestPartResult(const ::testing::TestPartResult& result) override
    {
        if (m_saved || !result.failed() || m_name.empty())
            return;
        m_saved = true;
        const wxString path =
            SaveScreenshot(CaptureScreenNow(wxDisplay(0u).GetGeometry()), wxS("failures/") + m_name);
        if (!path.empty())
            std::printf("The screen at the failure: %s\n", static_cast<const char*>(path.utf8_str()));
    }
    void OnTestEnd(const ::testing::TestInfo&) override { m_name.clear(); }

private:
    wxString m_name;
    bool m_saved = false;
};

// LV_TEST_EXCLUDE (CTest sets it for the shards: the tests that run in a process of
// their own) adds its patterns to the negative part of the test filter.
void ExcludeFromFilter()
{
    const char* exclude = std::getenv("LV_TEST_EXCLUDE");
    if (!exclude || !*exclude)
        return;
    std::string& filter = ::testing::GTEST_FLAG(filter);
    const size_t dash = filter.find('-');
    const std::string positive = dash == std::string::npos ? filter : filter.substr(0, dash);
    const std::string negative = dash == std::string::npos ? std::string() : filter.substr(dash + 1);
    filter = (positive.empty() ? std::string("*") : positive) + "-" + (negative.empty() ? "" : negative + ":") + exclude;
}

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
    ExcludeFromFilter();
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
        // Log messages go to the test's output: a message box would wait for a click.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        RegisterImageHandlers();
        PictureDecoder::SetProgram(LV_PICTURE_DECODER);
        ToolkitClipboard::InstallForProgram();
        ::testing::UnitTest::GetInstance()->listeners().Append(new FailureScreenshots);
        rc = RUN_ALL_TESTS();
        PictureDecoder::Destroy();
        wxTheApp->OnExit();
    }
    wxEntryCleanup();
    return rc;
}
