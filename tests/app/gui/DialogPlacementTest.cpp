#include "MainFrameFixture.h"

#include <cstdlib>

#include "CommandIds.h"
#include "Mp3Maker.h"
#include "app/FindReplaceDialog.h"
#include "app/TagSyncDialog.h"
#include "core/Prompter.h"
#include "ScriptedPrompter.h"
#include "core/UndoHistory.h"
#include "grid/FTGrid.h"
#include "grid/FilesTableCtrl.h"
#include "core/FilesChanger.h"
#include "panels/processor/FileProcessorCtrl.h"
#include "panels/processor/RenameCtrl.h"
#include "shell/CtrlSingleton.h"
#include "shell/DialogPlacement.h"
#include "shell/DialogPrompter.h"
#include "shell/DirTreeCtrl.h"
#include "shell/MessageDialog.h"
#include "shell/WaitDialog.h"
#include "shell/WindowManager.h"

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <wx/aui/auibook.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/fdrepdlg.h>
#include <wx/radiobox.h>
#include <wx/eventfilter.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

namespace
{
// The main window as the program opens it, under a display without a window
// manager (Xvfb): nothing maximises the frame and nothing gives a new window the
// keyboard focus but the program itself.
class WithoutWindowManagerTest : public MainFrameFixture
{
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        m_prompts = std::make_unique<PrompterScope>(m_prompter);
    }
    void TearDown() override
    {
        MainFrameFixture::TearDown();
        m_prompts.reset();
    }

    MorvelFrame* openAsTheProgramDoes()
    {
        m_frame = CreateMainFrame();
        m_frame->Show();
        WaitPainted(m_frame);
        return m_frame;
    }

    // Three tagged files loaded, the frame moved away from where it was built, the
    // pointer over the grid (keys go where the focus is, not where the pointer is).
    void loadAndMove()
    {
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(WriteAll(m_music.file(wxString::Format(wxS("%02d.mp3"), i)), mp3maker::TaggedFile(i)));
        m_frame->dirTree().selectAndAnnounce(m_music.path());
        m_frame->SetSize(wxRect(120, 60, 900, 700));
        WaitPainted(m_frame);
        m_grid = FilesTableCtrl::Instance().grid();
        ASSERT_EQ_SOON(3, m_grid->GetNumberRows());
        wxUIActionSimulator().MouseMove(m_grid->GetScreenRect().GetBottomRight() - wxPoint(30, 30));
        m_grid->SetFocus();
        Settle();
    }

    // Runs the command that shows a modal dialog and, once it is up, `inside`; a
    // dialog still shown afterwards is ended.
    void whileModal(int id, const std::function<void(wxDialog*)>& inside)
    {
        bool ran = false;
        m_frame->CallAfter([&] {
            ASSERT_TRUE_SOON(shownModal() && shownModal()->IsShownOnScreen());
            wxDialog* modal = shownModal();
            WaitPainted(modal);
            ran = true;
            inside(modal);
            if (wxDialog* still = shownModal())
                still->EndModal(wxID_CANCEL);
        });
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        m_frame->GetEventHandler()->ProcessEvent(event);
        EXPECT_TRUE(ran);
    }
    static wxDialog* shownModal()
    {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* dialog = wxDynamicCast(w, wxDialog); dialog && dialog->IsModal())
                return dialog;
        return nullptr;
    }

    void expectCentredOnTheFrame(wxWindow* dialog) const
    {
        const auto centreOf = [](wxWindow* w) { return w->GetScreenRect().GetPosition() + w->GetSize() / 2; };
        SettleUntil([&] {
            const wxPoint d = centreOf(m_frame) - centreOf(dialog);
            return std::abs(d.x) <= 2 && std::abs(d.y) <= 2;
        });
        const wxPoint frame = centreOf(m_frame);
        const wxPoint centre = centreOf(dialog);
        EXPECT_NEAR(frame.x, centre.x, 2) << dialog->GetLabel();
        EXPECT_NEAR(frame.y, centre.y, 2) << dialog->GetLabel();
    }
    // The keyboard focus is on the dialog's first control (or inside it).
    static void expectFocusOnTheFirstControl(wxWindow* dialog)
    {
        wxWindow* first = FirstFocusableChild(dialog);
        ASSERT_TRUE(first) << dialog->GetLabel();
        const auto focusedControl = [first] {
            wxWindow* focus = wxWindow::FindFocus();
            while (focus && focus != first && !focus->IsTopLevel())
                focus = focus->GetParent();
            return focus;
        };
        EXPECT_EQ_SOON(first, focusedControl()) << dialog->GetLabel();
    }

    TempDir m_music;
    ScriptedPrompter m_prompter;
    std::unique_ptr<PrompterScope> m_prompts;
    FTGrid* m_grid = nullptr;
};
} // namespace

TEST_F(WithoutWindowManagerTest, TheFrameTakesTheWorkArea)
{
    ASSERT_FALSE(WindowManagerRunning()) << "run under a bare X server";
    MorvelFrame* frame = openAsTheProgramDoes();
    EXPECT_EQ_SOON(wxDisplay(frame).GetClientArea(), frame->GetScreenRect());
    // The whole tool bar shows.
    wxToolBar* tools = frame->toolBar();
    EXPECT_GE(tools->GetSize().x, tools->GetBestSize().x);
    SaveScreenshot(CaptureScreenOf(frame), wxS("frame_without_window_manager"));
}

// Dialogs built with the frame open centred on the frame as it is when they are
// shown, and keys typed then reach them, not the grid behind.
TEST_F(WithoutWindowManagerTest, DialogsOpenCentredOnTheFrameWithTheFocusOnTheirFirstControl)
{
    openAsTheProgramDoes();
    loadAndMove();
    const size_t entries = UndoHistory::Instance().count();

    // Synchronize tags: Down moves its direction choice.
    TagSyncDialog* sync = TagSyncDialog::Instance();
    ASSERT_EQ(0, sync->directionBox()->GetSelection());
    whileModal(ID_Menu_SyncTags, [&](wxDialog* shown) {
        EXPECT_EQ(sync, shown);
        expectCentredOnTheFrame(shown);
        expectFocusOnTheFirstControl(shown);
        SaveScreenshot(CaptureScreen(wxDisplay(m_frame).GetGeometry()), wxS("sync_dialog_centred"));
        // Down moves the focus to the next choice, Space picks it.
        PressKey(WXK_DOWN);
        PressKey(WXK_SPACE);
        EXPECT_EQ_SOON(1, sync->directionBox()->GetSelection());
        PressKey(WXK_ESCAPE);
        EXPECT_FALSE_SOON(sync->IsShown()) << "Escape reached the dialog";
    });
    sync->directionBox()->SetSelection(0);

    // Customize columns.
    whileModal(ID_Menu_CustomizeColumns, [&](wxDialog* shown) {
        EXPECT_EQ(wxS("Customize columns"), shown->GetTitle());
        expectCentredOnTheFrame(shown);
        expectFocusOnTheFirstControl(shown);
    });

    // Find: a modeless window; the typed text goes into its box, the grid is untouched.
    wxCommandEvent find(wxEVT_MENU, ID_Menu_Find);
    find.SetEventObject(m_frame);
    m_frame->GetEventHandler()->ProcessEvent(find);
    wxFindReplaceDialog* findWindow = FindReplaceDialog::Instance()->findDialog();
    ASSERT_TRUE(findWindow);
    WaitPainted(findWindow);
    expectCentredOnTheFrame(findWindow);
    expectFocusOnTheFirstControl(findWindow);
    wxUIActionSimulator().Text("Title");
    auto* box = wxDynamicCast(FirstFocusableChild(findWindow), wxTextCtrl);
    ASSERT_TRUE(box);
    EXPECT_EQ_SOON(wxS("Title"), box->GetValue());
    EXPECT_FALSE(m_grid->IsCellEditControlShown());
    EXPECT_EQ(entries, UndoHistory::Instance().count());
    findWindow->Close();
    Settle();

    // The progress dialog.
    WaitDialog& wait = WaitDialog::Instance();
    wait.Show();
    WaitPainted(&wait);
    expectCentredOnTheFrame(&wait);
    wait.Hide();
    Settle();
}

// The toolkit's own dialogs, as the program's prompts show them, go the same way.
TEST_F(WithoutWindowManagerTest, ToolkitDialogsOpenCentredAndFocusedToo)
{
    openAsTheProgramDoes();
    loadAndMove();
    DialogPrompter prompts(m_frame);
    bool seen = false;
    m_frame->CallAfter([&] {
        ASSERT_TRUE_SOON(shownModal() && shownModal()->IsShownOnScreen());
        wxDialog* shown = shownModal();
        WaitPainted(shown);
        seen = true;
        expectCentredOnTheFrame(shown);
        expectFocusOnTheFirstControl(shown);
        wxUIActionSimulator().Text("typed");
        auto* box = wxDynamicCast(FirstFocusableChild(shown), wxTextCtrl);
        ASSERT_TRUE(box);
        EXPECT_EQ_SOON(wxS("typed"), box->GetValue());
        wxUIActionSimulator().Char(WXK_RETURN);
        EXPECT_FALSE_SOON(shown->IsShown());
        if (shownModal())
            shownModal()->EndModal(wxID_CANCEL);
    });
    const std::optional<wxString> answer = prompts.askText(wxS("A name:"), wxS("Name"), wxString());
    EXPECT_TRUE(seen);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(wxS("typed"), *answer);
}


// Save all over names no disk takes: a rename pattern of 10,000 characters applied to
// ten files, then a title of 300 characters as a name. Each message fits the screen
// with its button on it: the names are cut in their middle (the whole text goes to the
// standard error output), so what is laid out does not grow with the names.
TEST_F(WithoutWindowManagerTest, MessagesOverLongNamesFitTheScreen)
{
    openAsTheProgramDoes();
    for (int i = 1; i <= 10; ++i)
        ASSERT_TRUE(WriteAll(m_music.file(wxString::Format(wxS("%02d.mp3"), i)), mp3maker::TaggedFile(i)));
    m_frame->dirTree().selectAndAnnounce(m_music.path());
    FTGrid* grid = FilesTableCtrl::Instance().grid();
    ASSERT_TRUE(SettleUntil([&] { return grid->GetNumberRows() == 10; }));
    DialogPrompter prompts(m_frame);
    PrompterScope real(prompts);
    RenameCtrl& page = *CtrlSingleton<FileProcessorCtrl>::Instance()->renameCtrl();

    const wxRect screen = wxDisplay(m_frame).GetClientArea();
    const auto expectFits = [&](wxDialog* shown) {
        auto* message = dynamic_cast<MessageDialog*>(shown);
        ASSERT_TRUE(message);
        EXPECT_TRUE(screen.Contains(shown->GetScreenRect())) << shown->GetSize().x << "x" << shown->GetSize().y;
        wxWindow* ok = shown->FindWindow(wxID_OK);
        ASSERT_TRUE(ok);
        EXPECT_TRUE(screen.Contains(ok->GetScreenRect()));
        expectCentredOnTheFrame(shown);
        EXPECT_TRUE(message->shortened());
        // Five names and "... and 5 more." under the heading, each line within the width.
        EXPECT_EQ(6u, message->shownText().Freq(wxS('\n')));
        EXPECT_LT(message->shownText().length(), 7u * 400u);
        SaveScreenshot(CaptureScreen(screen), wxS("save_all_long_names"));
        wxUIActionSimulator().Char(WXK_RETURN);
        EXPECT_TRUE(SettleUntil([&] { return !shown->IsShown(); }));
    };

    const wxString pattern = wxString(wxS('x'), 10000) + wxS("%T");
    page.patternBox()->ChangeValue(pattern);
    ASSERT_TRUE(page.apply());
    fflush(stderr);
    TempDir logDir;
    const wxString log = logDir.file(wxS("stderr"));
    const int saved = dup(2);
    const int fd = open(log.utf8_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    dup2(fd, 2);
    whileModal(ID_Menu_SaveAll, expectFits);
    dup2(saved, 2);
    close(saved);
    close(fd);
    EXPECT_NE(std::string::npos, ReadAll(log).find(wxString(wxS('x'), 10000).utf8_string() + "Title_number_1.mp3"));

    Choose(m_frame, ID_Menu_Undo);
    FilesChanger::Instance().setValid(CommonTag, wxString(wxS('T'), 300), 0, MP3FieldCode::Title,
                                      FilesChanger::Expand::None);
    page.patternBox()->ChangeValue(wxS("%T"));
    grid->SelectRow(0);
    ASSERT_TRUE(page.apply());
    whileModal(ID_Menu_SaveAll, [&](wxDialog* shown) {
        auto* message = dynamic_cast<MessageDialog*>(shown);
        ASSERT_TRUE(message);
        EXPECT_TRUE(screen.Contains(shown->GetScreenRect())) << shown->GetSize().x << "x" << shown->GetSize().y;
        EXPECT_TRUE(screen.Contains(shown->FindWindow(wxID_OK)->GetScreenRect()));
        wxUIActionSimulator().Char(WXK_RETURN);
        EXPECT_TRUE(SettleUntil([&] { return !shown->IsShown(); }));
    });
}

namespace
{
// The dialogs shown while it lives, the toolkit's native ones included (the folder
// chooser is in no list of top-level windows).
class ShownDialogs final : public wxEventFilter
{
public:
    ShownDialogs() { wxEvtHandler::AddFilter(this); }
    ~ShownDialogs() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_SHOW && static_cast<wxShowEvent&>(event).IsShown())
            if (auto* dialog = dynamic_cast<wxDialog*>(event.GetEventObject()))
                last = dialog;
        return Event_Skip;
    }
    wxWeakRef<wxDialog> last;
};
} // namespace

namespace
{
// A click on the tab of a page of the "Processor" pane.
void ClickTab(FileProcessorCtrl& processor, wxWindow* page)
{
    for (wxWindow* child : processor.notebook()->GetChildren())
        if (auto* tabs = dynamic_cast<wxAuiTabCtrl*>(child))
            for (size_t i = 0; i < tabs->GetPageCount(); ++i)
                if (tabs->GetPage(i).window == page && !tabs->GetPage(i).rect.IsEmpty())
                {
                    const wxRect tab = tabs->GetPage(i).rect;
                    ClickAtScreen(tabs->ClientToScreen(tab.GetPosition() + tab.GetSize() / 2));
                    return;
                }
}
} // namespace

// Open folder (Ctrl+O) through the toolkit's folder chooser, pressed after a click on
// the "Rename files" tab (which puts the focus in the page's pattern box): once the
// folder typed in the chooser is loaded, the keys typed next reach the grid.
TEST_F(WithoutWindowManagerTest, KeysAfterOpenFolderReachTheGrid)
{
    openAsTheProgramDoes();
    loadAndMove();
    FileProcessorCtrl& processor = *CtrlSingleton<FileProcessorCtrl>::Instance();
    wxComboBox* pattern = processor.renameCtrl()->patternBox();
    ClickTab(processor, processor.page(ToolNotebook::Rename));
    ASSERT_TRUE_SOON(pattern->IsShownOnScreen());
    const wxString patternText = pattern->GetValue();
    wxUIActionSimulator().MouseMove(m_grid->GetScreenRect().GetBottomRight() - wxPoint(30, 30));
    TempDir other;
    for (int i = 1; i <= 4; ++i)
        ASSERT_TRUE(WriteAll(other.file(wxString::Format(wxS("%02d.mp3"), i)), mp3maker::TaggedFile(i)));
    DialogPrompter prompts(m_frame);
    PrompterScope real(prompts);

    // Ctrl+O; the folder is typed in the chooser once it is up. The chooser runs its
    // modal loop inside the key's handling: the wait for it is polled from a timer in
    // that loop, and a chooser that does not go is ended after the wait bound.
    ShownDialogs shown;
    bool typed = false;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxDialog* chooser = shown.last;
        if (!chooser || !chooser->IsShownOnScreen())
            return;
        poll.Stop();
        WaitPainted(chooser);
        SaveScreenshot(CaptureScreen(wxDisplay(m_frame).GetGeometry()), wxS("open_folder_chooser"));
        TypeText(other.path().utf8_str());
        PressKey(WXK_RETURN);
        typed = true;
        if (!SettleUntil([&] { return !chooser->IsShown(); }))
            chooser->EndModal(wxID_CANCEL);
    });
    poll.Start(20);
    PressKey('O', wxMOD_CONTROL);
    ASSERT_TRUE_SOON(typed);
    ASSERT_FALSE(shown.last && shown.last->IsShown()) << "the chooser stayed";
    ASSERT_EQ_SOON(4, m_grid->GetNumberRows());
    const int row = m_grid->GetGridCursorRow();
    PressKey(WXK_DOWN);
    EXPECT_EQ_SOON(row + 1, m_grid->GetGridCursorRow());
    TypeText("abc");
    EXPECT_TRUE_SOON(m_grid->IsCellEditControlShown());
    SaveScreenshot(CaptureScreen(wxDisplay(m_frame).GetGeometry()), wxS("open_folder_then_keys"));
    EXPECT_EQ(patternText, pattern->GetValue());
    PressKey(WXK_ESCAPE);
}
