#include "MainFrameFixture.h"

#include <wx/aui/auibar.h>
#include <wx/uiaction.h>

#include "CommandIds.h"
#include "Singleton.h"
#include "core/FilesCollection.h"
#include "grid/FTGrid.h"
#include "grid/FilesTableCtrl.h"
#include "panels/processor/FileProcessorCtrl.h"
#include "panels/processor/RenameCtrl.h"
#include "panels/processor/RenameResultExampleCtrl.h"
#include "panels/tags/TagCtrl.h"
#include "tag/CurrentEncoding.h"
#include "shell/CtrlSingleton.h"
#include "shell/DirTreeCtrl.h"

namespace
{
// The number of pixels that differ between two pictures of the same size.
long ChangedPixels(const wxImage& a, const wxImage& b)
{
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize())
        return 0;
    const unsigned char* p = a.GetData();
    const unsigned char* q = b.GetData();
    long changed = 0;
    for (long i = 0, n = long(a.GetWidth()) * a.GetHeight(); i < n; ++i, p += 3, q += 3)
        changed += p[0] != q[0] || p[1] != q[1] || p[2] != q[2];
    return changed;
}
} // namespace

// The picture of the main window for the README: the frame at 1200x720 over the sample
// folder (LV_SAMPLES_DIR, else samples/), captured from the screen; also written to
// LV_SCREENSHOT_OUT when that is set (scripts/screenshots.sh).
TEST_F(MainFrameFixture, MainWindowScreenshot)
{
    MorvelFrame* frame = openOverSamples();

    const wxImage image = CaptureScreenOf(frame);
    ASSERT_TRUE(image.IsOk());
    EXPECT_TRUE(SaveReadmeScreenshot(image, wxS("main-window"), "LV_SCREENSHOT_OUT"));
}

// The Edit menu opened with Alt+E through the simulated keyboard, over the sample
// folder, tool bar and status line in view; also written to LV_EDIT_MENU_OUT when set.
TEST_F(MainFrameFixture, EditMenuScreenshot)
{
    MorvelFrame* frame = openOverSamples();

    int opened = 0;
    frame->Bind(wxEVT_MENU_OPEN, [&opened](wxMenuEvent& event) {
        ++opened;
        event.Skip();
    });
    wxUIActionSimulator sim;
    const wxPoint inside = frame->ClientToScreen(wxPoint(frame->GetClientSize().x / 2, frame->GetClientSize().y / 2));
    sim.MouseMove(inside);
    frame->SetFocus();
    WaitPainted(frame);
    // Not CaptureScreenOf: raising the frame would hide the drop-down.
    const wxRect area = frame->GetScreenRect();
    const wxImage closed = CaptureScreen(area);
    ASSERT_TRUE(closed.IsOk());
    sim.Char('e', wxMOD_ALT);
    EXPECT_EQ_SOON(1, opened);
    // The drop-down is a window of its own, mapped and drawn a moment after it opened:
    // the picture is taken once the screen shows it over the frame, drawn to the end
    // (two pictures in a row alike).
    wxImage image;
    SettleUntil([&] {
        const wxImage last = image;
        image = CaptureScreen(area);
        return ChangedPixels(closed, image) >= 20000 && last.IsOk() && ChangedPixels(last, image) == 0;
    });
    const long changed = ChangedPixels(closed, image);
    sim.Char(WXK_ESCAPE);
    Settle();
    ASSERT_GE(changed, 20000) << "the drop-down is not on the screen";
    ASSERT_TRUE(image.IsOk());
    EXPECT_TRUE(SaveReadmeScreenshot(image, wxS("edit-menu"), "LV_EDIT_MENU_OUT"));
}

// The rename page for the README: the frame over the sample folder with the second row
// current, a pattern typed into the page and the preview and prompt open; also written
// to LV_RENAME_PANEL_OUT when set.
TEST_F(MainFrameFixture, RenamePanelScreenshot)
{
    MorvelFrame* frame = openOverSamples();
    Choose(frame, ID_Menu_RenameWindow);
    FTGrid* grid = FilesTableCtrl::Instance().grid();
    grid->SetGridCursor(1, 0);
    Settle();

    RenameCtrl& page = *CtrlSingleton<FileProcessorCtrl>::Instance()->renameCtrl();
    wxComboBox* box = page.patternBox();
    pointInto(box);
    box->SetFocus();
    box->SelectAll();
    Settle();
    wxUIActionSimulator sim;
    sim.Text("%A - %L - %T");
    ASSERT_EQ_SOON(wxS("%A - %L - %T"), box->GetValue());
    sim.Char(WXK_TAB);
    ASSERT_FALSE_SOON(page.preview().result().empty());

    const wxImage image = CaptureScreenOf(frame);
    ASSERT_TRUE(image.IsOk());
    EXPECT_TRUE(SaveReadmeScreenshot(image, wxS("rename-panel"), "LV_RENAME_PANEL_OUT"));
}

// The tag panes for the README: the "Tag" page on "Current tag" and "Tag window 2" on
// "ID3v1 tag" under the view encoding windows-1251, over the sample whose ID3v1 tag
// holds windows-1251 text; also written to LV_TAG_PANES_OUT when set.
TEST_F(MainFrameFixture, TagPanesScreenshot)
{
    MorvelFrame* frame = openOverSamples();
    Choose(frame, ID_Menu_TagWindow);
    Choose(frame, ID_Menu_TagWindow2);
    // The tool as a click leaves it.
    TagWindow(frame, 2)->toolBar()->ToggleTool(ID_Menu_ViewId3v1Tag, true);
    wxCommandEvent v1(wxEVT_MENU, ID_Menu_ViewId3v1Tag);
    TagWindow(frame, 2)->onViewTool(v1);
    Singleton<CurrentEncoding>::Instance().set(wxS("windows-1251"));
    FTGrid* grid = FilesTableCtrl::Instance().grid();
    ASSERT_EQ(7, grid->GetNumberRows());
    grid->SetGridCursor(6, 0);
    Settle();

    const wxImage image = CaptureScreenOf(frame);
    ASSERT_TRUE(image.IsOk());
    EXPECT_TRUE(SaveReadmeScreenshot(image, wxS("tag-panes"), "LV_TAG_PANES_OUT"));
}
