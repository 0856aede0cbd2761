/*
 * End-to-end tests of the main window built as the program builds it: the default pane layout, and
 * which panes the progress dialog disables; the layout coming back from the settings file at the
 * next build; everything torn down when the frame closes, in two rounds; side docks rescaled on a
 * resize; a folder loaded into grid rows; and Escape closing the floating prompt. Each test builds
 * its frame with buildFrame and leaves closing it to the fixture's TearDown. The per-user settings
 * live in a private folder per fixture, so what one test writes does not reach the next.
 */
#include "MainFrameFixture.h"

#include "app/FindReplaceDialog.h"
#include "app/TagSyncDialog.h"
#include "lookupui/FreedbDialog.h"

#include "CommandIds.h"
#include "Singleton.h"
#include "core/CurrentFile.h"
#include "core/SettingsStore.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/TempFiles.h"
#include "core/UndoHistory.h"
#include "grid/FTGrid.h"
#include "grid/FilesTableCtrl.h"
#include "shell/WaitDialog.h"
#include "tag/CurrentEncoding.h"
#include "tag/CurrentTagMode.h"
#include "fio/FileIO.h"

#include <wx/aui/framemanager.h>
#include <wx/fileconf.h>

namespace
{
// The expected state of one AUI pane, looked up by name: direction and layer are compared with the
// pane's dock_direction and dock_layer, shown and floating with IsShown and IsFloating.
struct PaneCase
{
    const char* name;
    const char* caption;
    int direction;
    int layer;
    bool shown;
    bool floating;
};

// A first start's layout: grid in the centre, Folders left, Processor right on layer 3, the
// Patterns prompt floating and hidden, Tag windows 2 to 4 docked right on layer 3 and hidden.
const PaneCase kDefaultPanes[] = {
    {"FilesTable", "", wxAUI_DOCK_CENTER, 0, true, false},
    {"Folders", "Folders", wxAUI_DOCK_LEFT, 0, true, false},
    {"Processor", "Processor", wxAUI_DOCK_RIGHT, 3, true, false},
    {"Patterns prompt", "Patterns prompt", wxAUI_DOCK_LEFT, 0, false, true},
    {"Tag window 2", "Tag 2", wxAUI_DOCK_RIGHT, 3, false, false},
    {"Tag window 3", "Tag 3", wxAUI_DOCK_RIGHT, 3, false, false},
    {"Tag window 4", "Tag 4", wxAUI_DOCK_RIGHT, 3, false, false},
};
} // namespace

TEST_F(MainFrameFixture, OpensWithTheGridInTheCentreAndTheDefaultPanes)
{
    MorvelFrame* frame = buildFrame();
    EXPECT_EQ(wxS("Lumivox"), frame->GetTitle());
    EXPECT_EQ(wxS("frame"), frame->GetName());
    EXPECT_EQ(wxSize(600, 400), frame->GetMinSize());
    // No perspective is stored yet, so the panes checked below are the built-in defaults and not a
    // restored layout.
    EXPECT_FALSE(ConfigEx::Get().hasEntry(wxS("/Main/amPerspective")));

    AuiManager& aui = frame->auiManager();
    for (const PaneCase& c : kDefaultPanes)
    {
        // Labels any failure in the loop with the pane it came from.
        SCOPED_TRACE(c.name);
        const wxAuiPaneInfo& pane = aui.GetPane(wxString::FromUTF8(c.name));
        ASSERT_TRUE(pane.IsOk());
        EXPECT_EQ(wxString::FromUTF8(c.caption), pane.caption);
        EXPECT_EQ(c.direction, pane.dock_direction);
        EXPECT_EQ(c.layer, pane.dock_layer);
        EXPECT_EQ(c.shown, pane.IsShown());
        EXPECT_EQ(c.floating, pane.IsFloating());
    }
    const wxAuiPaneInfo& centre = aui.GetPane(wxS("FilesTable"));
    // The centre pane holds the grid window itself, not a panel around it.
    EXPECT_EQ(static_cast<wxWindow*>(FilesTableCtrl::Instance().grid()), centre.window);
    EXPECT_FALSE(centre.HasCaption());
    EXPECT_FALSE(centre.HasCloseButton());
    EXPECT_FALSE(centre.IsFloatable());
    EXPECT_EQ(wxS("FilesTable"), centre.window->GetName());
    EXPECT_EQ(wxS("Folders"), aui.GetPane(wxS("Folders")).window->GetName());
    EXPECT_EQ(wxS("Processor"), aui.GetPane(wxS("Processor")).window->GetName());

    // Nothing is loaded at start.
    EXPECT_EQ(0, Singleton<FilesCollection>::Instance().count());
    EXPECT_EQ(0, FilesTableCtrl::Instance().grid()->GetNumberRows());

    // The progress dialog switches the folder tree and the files grid off and on again;
    // the tool notebook keeps its look (it only takes no input meanwhile).
    const char* names[] = {"Folders", "FilesTable"};
    // The windows are found by the names checked just above, searched under this frame only.
    WaitDialog::Instance().enableMainUi(false);
    for (const char* name : names)
        EXPECT_FALSE(wxWindow::FindWindowByName(wxString::FromUTF8(name), frame)->IsEnabled()) << name;
    EXPECT_TRUE(wxWindow::FindWindowByName(wxS("Processor"), frame)->IsEnabled());
    WaitDialog::Instance().enableMainUi(true);
    for (const char* name : names)
        EXPECT_TRUE(wxWindow::FindWindowByName(wxString::FromUTF8(name), frame)->IsEnabled()) << name;

    SaveScreenshot(frame, wxS("main_frame"));
}

TEST_F(MainFrameFixture, LayoutIsBackAtTheNextStart)
{
    {
        // The inner scope keeps the first frame's manager reference from being used after
        // destroyFrame closes that frame; closing is what writes the perspective.
        AuiManager& aui = buildFrame()->auiManager();
        aui.showPane(ID_Menu_FoldersWindow, false);
        aui.GetPane(wxS("Processor")).Float();
        aui.Update();
        Settle();
    }
    destroyFrame();
    // The settings file sits in the fixture's private config folder, so this is the file the next
    // build reads.
    EXPECT_NE(std::string::npos, ReadAll(settingsFile()).find("amPerspective"));

    // A second frame built from the same settings: the hidden Folders pane and floating Processor
    // must come back, and the grid stays shown.
    AuiManager& aui = buildFrame()->auiManager();
    EXPECT_FALSE(aui.isPaneShown(ID_Menu_FoldersWindow));
    EXPECT_TRUE(aui.GetPane(wxS("Processor")).IsFloating());
    EXPECT_TRUE(aui.isPaneShown(ID_Menu_ProcessorWindow));
    EXPECT_TRUE(aui.GetPane(wxS("FilesTable")).IsShown());
}

// Two rounds show that a close leaves nothing behind that would stop the same singletons, dialogs
// and settings from being built again.
TEST_F(MainFrameFixture, ClosingTakesTheApplicationDownTwice)
{
    TempDir music;
    const wxString song = music.file(wxS("a.mp3"));
    const std::string original = ReadAll(FixturePath(wxS("id3v23.mp3")));
    ASSERT_TRUE(WriteAll(song, original));

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        MorvelFrame* frame = buildFrame();
        // The lookup dialog is built with the panes, a child of the frame, and goes
        // after the synchronisation dialog and before the find dialog.
        ASSERT_TRUE(FreedbDialog::Exists());
        EXPECT_EQ(static_cast<wxWindow*>(frame), FreedbDialog::Instance()->GetParent());
        std::vector<bool> aroundLookup;
        // Records which dialogs still exist at the moment the lookup dialog is destroyed; Skip
        // lets the destruction go on as usual.
        FreedbDialog::Instance()->Bind(wxEVT_DESTROY, [&aroundLookup](wxWindowDestroyEvent& event) {
            aroundLookup = {TagSyncDialog::Exists(), FindReplaceDialog::Exists()};
            event.Skip();
        });
        CurrentTagMode::Instance()->set(Id3v2Tag);
        ASSERT_TRUE(Singleton<FilesCollection>::Instance().fill(music.path(), false));
        ASSERT_EQ(1, Singleton<FilesCollection>::Instance().count());
        // An unsaved change to row 0's title; the check after the close shows it never reached the
        // file.
        FilesChanger::Instance().setValid(Id3v2Tag, wxS("Changed"), 0, MP3FieldCode::Title,
                                          FilesChanger::Expand::None);
        ASSERT_TRUE(Singleton<FilesCollection>::Instance().isModified());

        fio::File playlist;
        wxString playlistPath;
        // A temporary file made through TempFiles; the close is expected to remove it.
        ASSERT_TRUE(TempFiles::Instance()->create(wxS(".m3u"), playlist, playlistPath));
        playlist.close();
        ASSERT_TRUE(wxFileExists(playlistPath));

        destroyFrame();
        EXPECT_FALSE(CurrentFile::Exists());
        EXPECT_FALSE(Singleton<FilesChanger>::Exists());
        EXPECT_FALSE(Singleton<FilesCollection>::Exists());
        EXPECT_FALSE(UndoHistory::Exists());
        EXPECT_FALSE(CurrentTagMode::Exists());
        EXPECT_FALSE(Singleton<CurrentEncoding>::Exists());
        EXPECT_FALSE(TempFiles::Exists());
        EXPECT_FALSE(WaitDialog::Exists());
        EXPECT_FALSE(FilesTableCtrl::Exists());
        EXPECT_FALSE(FreedbDialog::Exists());
        // {false, true}: the synchronisation dialog is already gone and the find dialog still
        // exists when the lookup dialog goes.
        EXPECT_EQ((std::vector<bool>{false, true}), aroundLookup);
        EXPECT_FALSE(wxFileExists(playlistPath));
        EXPECT_EQ(original, ReadAll(song)) << "an unsaved change reached the disk";

        const std::string settings = ReadAll(settingsFile());
        // The tag mode set at the start of the round is expected in the file under the key
        // tagMode.
        EXPECT_NE(std::string::npos, settings.find("tagMode=2")) << settings;
        EXPECT_NE(std::string::npos, settings.find("amPerspective=")) << settings;
        std::unique_ptr<wxFileConfig> written = OpenSettingsFile(settingsFile(), wxS("Lumivox"), wxS("Test"));
        // Turning off auto-save keeps this reader from writing the settings file back when it is
        // destroyed.
        written->DisableAutoSave();
        EXPECT_EQ(0, written->ReadLong(wxS("/Main/fdbDlg/sel"), -1)) << settings;
        EXPECT_TRUE(written->HasGroup(wxS("/Main/fdbDlg/size"))) << settings;
    }
}

TEST_F(MainFrameFixture, SideDocksFitTheWidthOnResize)
{
    MorvelFrame* frame = buildFrame();
    frame->SetClientSize(1000, 600);
    WaitPainted(frame);
    AuiManager& aui = frame->auiManager();
    wxAuiDockInfo* left = aui.firstDock(wxAUI_DOCK_LEFT);
    wxAuiDockInfo* right = aui.firstDock(wxAUI_DOCK_RIGHT);
    ASSERT_TRUE(left && right);
    // 300 + 700 = 1000 fills the whole client width; after the size event they come out as 270 and
    // 630, the same 3:7 split at a total of 900, leaving 100 pixels for the centre.
    left->size = 300;
    right->size = 700;
    wxSizeEvent size(frame->GetSize(), frame->GetId());
    size.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(size);
    left = aui.firstDock(wxAUI_DOCK_LEFT);
    right = aui.firstDock(wxAUI_DOCK_RIGHT);
    ASSERT_TRUE(left && right);
    EXPECT_EQ(1000, frame->GetClientSize().GetWidth());
    EXPECT_EQ(270, left->size);
    EXPECT_EQ(630, right->size);
}

TEST_F(MainFrameFixture, FolderArgumentLoadsOneRowPerFile)
{
    TempDir music;
    // Three fixtures with different tag layouts, each expected to become one row.
    const char* fixtures[] = {"id3v23.mp3", "v1v2.mp3", "id3v1.mp3"};
    for (const char* f : fixtures)
        ASSERT_TRUE(WriteAll(music.file(wxString::FromUTF8(f)), ReadAll(FixturePath(wxString::FromUTF8(f)))));
    // A file that is not music: the count of 3 below shows it is skipped.
    ASSERT_TRUE(WriteAll(music.file(wxS("notes.txt")), "not music"));

    MorvelFrame* frame = buildFrame();
    frame->onFolderChosen(music.path(), false);
    EXPECT_EQ_SOON(3, Singleton<FilesCollection>::Instance().count());
    EXPECT_EQ(3, FilesTableCtrl::Instance().grid()->GetNumberRows());
    SaveScreenshot(frame, wxS("main_frame_folder"));
}

TEST_F(MainFrameFixture, FolderThatCannotBeOpenedLoadsNothing)
{
    TempDir music;
    MorvelFrame* frame = buildFrame();
    // A path inside the temporary folder that was never created.
    frame->onFolderChosen(music.file(wxS("missing")), false);
    Settle(); // a deferred load would have run
    EXPECT_EQ(0, Singleton<FilesCollection>::Instance().count());
    EXPECT_EQ(0, FilesTableCtrl::Instance().grid()->GetNumberRows());
    EXPECT_TRUE(frame->IsShown());
}

// Escape in the floating "Patterns prompt" closes it, as it closes a dialog.
TEST_F(MainFrameFixture, EscapeClosesThePatternsPrompt)
{
    buildFrame();
    // The menu command shows the prompt; it floats, so it is waited for until it is on screen.
    Choose(m_frame, ID_Menu_PatternsPrompt);
    wxAuiPaneInfo& prompt = m_frame->auiManager().GetPane(wxS("Patterns prompt"));
    ASSERT_TRUE_SOON(prompt.IsShown() && prompt.window->IsShownOnScreen());
    pointInto(prompt.window);
    prompt.window->SetFocus();
    // The focus may land on a child control of the prompt rather than on the prompt window itself.
    ASSERT_TRUE_SOON(prompt.window->IsDescendant(wxWindow::FindFocus()) || wxWindow::FindFocus() == prompt.window);
    PressKey(WXK_ESCAPE);
    EXPECT_FALSE_SOON(m_frame->auiManager().GetPane(wxS("Patterns prompt")).IsShown());
    // Runs the update-UI handlers now, so the menu check reflects the pane's state at once and not
    // at the next idle moment.
    m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(m_frame->GetMenuBar()->IsChecked(ID_Menu_PatternsPrompt));
}
