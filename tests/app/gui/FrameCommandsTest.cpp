#include "MainFrameFixture.h"

#include "CommandIds.h"
#include "Mp3Maker.h"
#include "Singleton.h"
#include "core/CurrentFile.h"
#include "core/FilesCollection.h"
#include "core/ProgressUi.h"
#include "core/Prompter.h"
#include "core/UndoHistory.h"
#include "grid/FTColumnHeader.h"
#include "grid/FTColumnHeaderBase.h"
#include "grid/FTGrid.h"
#include "grid/FilesTableCtrl.h"
#include "shell/MainMenu.h"
#include "shell/WaitingItems.h"
#include "tag/CurrentTagMode.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

namespace
{
void Settle()
{
    for (int i = 0; i < 5; ++i)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
}

bool Choose(wxWindow* frame, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame);
    return frame->GetEventHandler()->ProcessEvent(event);
}

int ColumnTitled(FTGrid* grid, const wxString& label)
{
    for (int c = 0; c < grid->GetNumberCols(); ++c)
        if (grid->GetColLabelValue(c) == label)
            return c;
    return -1;
}

std::string MutagenTitle(const wxString& path)
{
    std::string out;
    if (RunPython("import sys, mutagen.id3\n"
                  "print(mutagen.id3.ID3(sys.argv[1])['TIT2'].text[0])\n",
                  {std::string(path.utf8_str())}, out) != 0)
        return "<mutagen failed>";
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// Ends every modal dialog a command opens, so the command returns.
class ModalCloser
{
public:
    ModalCloser()
    {
        m_timer.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* dialog = wxDynamicCast(w, wxDialog); dialog && dialog->IsModal())
                    dialog->EndModal(wxID_CANCEL);
        });
        m_timer.Start(50);
    }

private:
    wxTimer m_timer;
};

class FrameCommandsTest : public MainFrameFixture
{
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        m_prompts = std::make_unique<PrompterScope>(m_prompter);
        SetProcessStarter([this](const std::vector<wxString>& argv) {
            m_started.push_back(argv);
            return true;
        });
    }

    void TearDown() override
    {
        SetProcessStarter(nullptr);
        MainFrameFixture::TearDown();
        m_prompts.reset();
    }

    // Three tagged files; the frame loads their folder as the folder tree would.
    MorvelFrame* loadFrame()
    {
        for (int i = 1; i <= 3; ++i)
            EXPECT_TRUE(WriteAll(m_music.file(wxString::Format(wxS("%02d.mp3"), i)), mp3maker::TaggedFile(i)));
        MorvelFrame* frame = buildFrame();
        frame->onFolderChosen(m_music.path(), false);
        Settle();
        m_grid = FilesTableCtrl::Instance().grid();
        return frame;
    }

    // Real input needs the pointer in the window: without a window manager the
    // focus follows it.
    void pointInto(wxWindow* window)
    {
        wxUIActionSimulator().MouseMove(window->GetScreenRect().GetPosition() + wxPoint(20, 20));
        Settle();
    }

    void key(int keycode, int modifiers = wxMOD_NONE)
    {
        wxUIActionSimulator().Char(keycode, modifiers);
        Settle();
    }

    bool menuOn(int id) const { return m_frame->GetMenuBar()->IsEnabled(id); }
    bool toolOn(int id) const { return m_frame->toolBar()->GetToolEnabled(id); }
    void updateUi()
    {
        m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        wxUpdateUIEvent undo(ID_Menu_Undo);
        m_frame->ProcessWindowEvent(undo);
        wxUpdateUIEvent redo(ID_Menu_Redo);
        m_frame->ProcessWindowEvent(redo);
    }

    TempDir m_music;
    ScriptedPrompter m_prompter;
    std::unique_ptr<PrompterScope> m_prompts;
    std::vector<std::vector<wxString>> m_started;
    FTGrid* m_grid = nullptr;
};
} // namespace

TEST_F(FrameCommandsTest, SaveItemsAndTitleMarkerFollowTheFilesAndTheHistory)
{
    MorvelFrame* frame = loadFrame();
    ASSERT_EQ(3, m_grid->GetNumberRows());
    updateUi();
    EXPECT_EQ(wxS("Lumivox"), frame->GetTitle());
    EXPECT_EQ(m_music.path(), frame->statusLine()->GetStatusText(0));
    EXPECT_EQ(wxS("3 Files"), frame->statusLine()->GetStatusText(1));
    for (int id : {int(ID_Menu_Save), int(ID_Menu_SaveAll), int(ID_Menu_Undo)})
    {
        EXPECT_FALSE(menuOn(id)) << id;
        EXPECT_FALSE(toolOn(id)) << id;
    }
    EXPECT_TRUE(menuOn(ID_Menu_Play));
    EXPECT_TRUE(toolOn(ID_Menu_Play));

    // Typing a title into the first row.
    const int title = ColumnTitled(m_grid, wxS("Title"));
    ASSERT_GE(title, 0);
    pointInto(m_grid);
    m_grid->SetGridCursor(0, title);
    m_grid->SetFocus();
    Settle();
    wxUIActionSimulator().Text("Saved title");
    key(WXK_RETURN);
    ASSERT_EQ(wxS("Saved title"), m_grid->GetCellValue(0, title));
    updateUi();
    EXPECT_EQ(wxS("Lumivox *"), frame->GetTitle());
    EXPECT_TRUE(menuOn(ID_Menu_Save));
    EXPECT_TRUE(toolOn(ID_Menu_SaveAll));
    EXPECT_TRUE(menuOn(ID_Menu_Undo));
    EXPECT_TRUE(toolOn(ID_Menu_Undo));

    Choose(frame, ID_Menu_Undo);
    updateUi();
    EXPECT_EQ(wxS("Lumivox"), frame->GetTitle());
    EXPECT_FALSE(menuOn(ID_Menu_Save));
    EXPECT_FALSE(toolOn(ID_Menu_SaveAll));
    EXPECT_FALSE(menuOn(ID_Menu_Undo));
    EXPECT_TRUE(menuOn(ID_Menu_Redo));

    Choose(frame, ID_Menu_Redo);
    updateUi();
    EXPECT_EQ(wxS("Lumivox *"), frame->GetTitle());
    EXPECT_TRUE(menuOn(ID_Menu_Save));
    EXPECT_TRUE(menuOn(ID_Menu_Undo));
    EXPECT_FALSE(menuOn(ID_Menu_Redo));

    // With every column hidden Undo is off although the history holds the command.
    FTColumnHeaderBase* set = FilesTableCtrl::Instance().colHeader()->m_active;
    std::vector<wxString> shown;
    for (int c = 0; c < m_grid->GetNumberCols(); ++c)
        shown.push_back(m_grid->GetColLabelValue(c));
    for (const wxString& label : shown)
        set->onDialogToggle(label, false);
    Settle();
    ASSERT_EQ(0, m_grid->GetNumberCols());
    updateUi();
    EXPECT_TRUE(UndoHistory::Instance().canUndo());
    EXPECT_FALSE(menuOn(ID_Menu_Undo));
    EXPECT_FALSE(toolOn(ID_Menu_Undo));
    for (const wxString& label : shown)
        set->onDialogToggle(label, true);
    Settle();
    updateUi();
    EXPECT_TRUE(menuOn(ID_Menu_Undo));

    // Save all writes the file and takes the marker away.
    const wxString first = FilesTableCtrl::Instance().table() ? m_music.file(wxS("01.mp3")) : wxString();
    Choose(frame, ID_Menu_SaveAll);
    Settle();
    EXPECT_EQ("Saved title", MutagenTitle(first));
    EXPECT_EQ(wxS("Lumivox"), frame->GetTitle());
    EXPECT_FALSE(menuOn(ID_Menu_Save));

    // Rescan selected of a modified file drops its change and the marker.
    m_grid->SetGridCursor(1, title);
    m_grid->SetFocus();
    Settle();
    wxUIActionSimulator().Text("Dropped");
    key(WXK_RETURN);
    ASSERT_EQ(wxS("Lumivox *"), frame->GetTitle());
    m_grid->SelectRow(1);
    Choose(frame, ID_Menu_RescanFiles);
    Settle();
    EXPECT_EQ(wxS("Lumivox"), frame->GetTitle());
    EXPECT_FALSE(menuOn(ID_Menu_SaveAll));
    EXPECT_EQ(wxS("Title number 2"), m_grid->GetCellValue(1, title));
    SaveScreenshot(frame, wxS("frame_saved"));
}

TEST_F(FrameCommandsTest, EditCommandsFollowTheFocusWithRealKeys)
{
    MorvelFrame* frame = loadFrame();
    const int title = ColumnTitled(m_grid, wxS("Title"));
    ASSERT_GE(title, 0);
    pointInto(m_grid);
    m_grid->SetGridCursor(1, title);
    m_grid->SetFocus();
    Settle();

    // The grid: Ctrl+C copies the cursor cell.
    if (wxTheClipboard->Open())
    {
        wxTheClipboard->Clear();
        wxTheClipboard->Close();
    }
    key('C', wxMOD_CONTROL);
    wxString copied;
    if (wxTheClipboard->Open())
    {
        wxTextDataObject text;
        if (wxTheClipboard->GetData(text))
            copied = text.GetText();
        wxTheClipboard->Close();
    }
    EXPECT_EQ(wxS("Title number 2"), copied);

    // Ctrl+U upper-cases the selection as one undo entry.
    m_grid->SelectBlock(0, title, 2, title);
    const size_t before = UndoHistory::Instance().count();
    key('U', wxMOD_CONTROL);
    EXPECT_EQ(wxS("TITLE NUMBER 1"), m_grid->GetCellValue(0, title));
    EXPECT_EQ(wxS("TITLE NUMBER 3"), m_grid->GetCellValue(2, title));
    EXPECT_EQ(before + 1, UndoHistory::Instance().count());

    // A cell editor open: Ctrl+C copies the editor's selected text.
    m_grid->ClearSelection();
    m_grid->SetGridCursor(2, title);
    m_grid->EnableCellEditControl();
    Settle();
    ASSERT_TRUE(m_grid->IsCellEditControlShown());
    auto* editor = wxDynamicCast(wxWindow::FindFocus(), wxTextCtrl);
    ASSERT_TRUE(editor);
    editor->SetSelection(0, 5);
    key('C', wxMOD_CONTROL);
    copied.clear();
    if (wxTheClipboard->Open())
    {
        wxTextDataObject text;
        if (wxTheClipboard->GetData(text))
            copied = text.GetText();
        wxTheClipboard->Close();
    }
    EXPECT_EQ(wxS("TITLE"), copied);
    key(WXK_ESCAPE);
    EXPECT_FALSE(m_grid->IsCellEditControlShown());

    // A text box in a pane: Ctrl+V pastes there, the grid stays as it was.
    wxWindow* pane = frame->auiManager().GetPane(wxS("Folders")).window;
    wxWindow* empty = frame->auiManager().GetPane(wxS("Processor")).window;
    auto* box = new wxTextCtrl(pane, wxID_ANY, wxString(), wxPoint(0, 0), wxSize(200, -1));
    Settle();
    pointInto(box);
    box->SetFocus();
    Settle();
    const wxString cells = m_grid->GetCellValue(0, title) + m_grid->GetCellValue(1, title);
    key('V', wxMOD_CONTROL);
    EXPECT_EQ(wxS("TITLE"), box->GetValue());
    EXPECT_EQ(cells, m_grid->GetCellValue(0, title) + m_grid->GetCellValue(1, title));

    // A window that is not a control: Ctrl+U does nothing, and nothing loops.
    pointInto(empty);
    empty->SetFocus();
    Settle();
    const size_t entries = UndoHistory::Instance().count();
    Choose(frame, ID_Menu_Upper);
    key('U', wxMOD_CONTROL);
    EXPECT_EQ(entries, UndoHistory::Instance().count());
    EXPECT_EQ(wxS("TITLE"), box->GetValue());
    box->Destroy();
}

TEST_F(FrameCommandsTest, TagModeKeysAndViewEncodingRewriteTheView)
{
    // An ID3v1 title written in windows-1251.
    ASSERT_TRUE(WriteAll(m_music.file(wxS("ru.mp3")),
                         mp3maker::MpegFrames(3) + mp3maker::Id3v1("\xCF\xF0\xE8\xE2\xE5\xF2", "A", "B")));
    MorvelFrame* frame = buildFrame();
    frame->onFolderChosen(m_music.path(), false);
    Settle();
    m_grid = FilesTableCtrl::Instance().grid();
    ASSERT_EQ(1, m_grid->GetNumberRows());
    CurrentTagMode::Instance()->set(CommonTag);
    frame->showTagMode();
    int signals = 0;
    boost::signals2::scoped_connection conn =
        CurrentTagMode::Instance()->changed.connect([&signals](TagMode) { ++signals; });

    pointInto(m_grid);
    m_grid->SetFocus();
    Settle();
    key(WXK_F3);
    EXPECT_EQ(1, signals);
    EXPECT_EQ(Id3v1Tag, CurrentTagMode::Instance()->mode());
    EXPECT_EQ(wxS("ID3v1"), frame->statusLine()->GetStatusText(3));
    frame->statusLine()->SetStatusText(wxString(), 3);
    key(WXK_F3);
    EXPECT_EQ(1, signals);
    EXPECT_EQ(wxS("ID3v1"), frame->statusLine()->GetStatusText(3));

    const int title = ColumnTitled(m_grid, wxS("Title"));
    ASSERT_GE(title, 0);
    EXPECT_EQ(wxString::FromUTF8("\xC3\x8F\xC3\xB0\xC3\xA8\xC3\xA2\xC3\xA5\xC3\xB2"), m_grid->GetCellValue(0, title));
    wxMenu* encodings = frame->mainMenu().viewEncodingMenu();
    const int cyrillic = encodings->FindItem(wxS("Cyrillic (Windows-1251)"));
    ASSERT_NE(wxNOT_FOUND, cyrillic);
    Choose(frame, cyrillic);
    Settle();
    EXPECT_EQ(wxString::FromUTF8("Привет"), m_grid->GetCellValue(0, title));
    SaveScreenshot(frame, wxS("frame_id3v1_cyrillic"));

    key(WXK_F4);
    EXPECT_EQ(Id3v2Tag, CurrentTagMode::Instance()->mode());
    EXPECT_EQ(wxS("Change &Charset"), frame->mainMenu().changeEncodingItem()->GetItemLabel());
}

TEST_F(FrameCommandsTest, CloseIsRefusedWhileALongOperationRunsAndDropsChangesOtherwise)
{
    MorvelFrame* frame = loadFrame();
    const std::string original = ReadAll(m_music.file(wxS("01.mp3")));
    const int title = ColumnTitled(m_grid, wxS("Title"));
    ASSERT_GE(title, 0);
    pointInto(m_grid);
    m_grid->SetGridCursor(0, title);
    m_grid->SetFocus();
    Settle();
    wxUIActionSimulator().Text("Never written");
    key(WXK_RETURN);
    ASSERT_EQ(wxS("Lumivox *"), frame->GetTitle());

    wxWeakRef<wxWindow> alive(frame);
    {
        LongOperation busy;
        EXPECT_FALSE(frame->Close(false));
        Choose(frame, ID_Menu_Exit);
        for (int i = 0; i < 5; ++i)
        {
            wxTheApp->ProcessIdle();
            Settle();
        }
        ASSERT_TRUE(alive);
    }
    Choose(frame, ID_Menu_Exit);
    for (int i = 0; i < 20 && alive; ++i)
    {
        wxTheApp->ProcessIdle();
        Settle();
    }
    EXPECT_FALSE(alive);
    m_frame = nullptr;
    EXPECT_TRUE(m_prompter.asked.empty());
    EXPECT_EQ(original, ReadAll(m_music.file(wxS("01.mp3"))));
}

// Every id of the frame's command table reaches a handler (the tools send the same
// events); waiting ids are disabled and their events change nothing.
TEST_F(FrameCommandsTest, EveryCommandOfTheTableReachesItsHandler)
{
    MorvelFrame* frame = loadFrame();
    ModalCloser closer;
    const int title = ColumnTitled(m_grid, wxS("Title"));
    ASSERT_GE(title, 0);
    m_grid->SetFocus();
    Settle();

    // Effects of some of the handlers, checked right after their event.
    struct Effect
    {
        int id;
        std::function<bool()> seen;
    };
    const Effect effects[] = {
        {ID_Menu_Help, [this] { return !m_prompter.asked.empty() || !m_started.empty(); }},
        {ID_Menu_SelectAll, [this] { return m_grid->IsSelection(); }},
        {ID_Menu_UnselectAll, [this] { return !m_grid->IsSelection(); }},
        {ID_Menu_TagModeId3v1, [] { return CurrentTagMode::Instance()->mode() == Id3v1Tag; }},
        {ID_Menu_TagModeId3v2, [] { return CurrentTagMode::Instance()->mode() == Id3v2Tag; }},
        {ID_Menu_FoldersWindow, [frame] { return !frame->auiManager().isPaneShown(ID_Menu_FoldersWindow); }},
        {ID_Menu_Play, [this] { return !m_started.empty(); }},
    };

    for (const auto& range : MorvelFrame::CommandRanges())
        for (int id = range.first; id <= range.second; ++id)
        {
            // Exit is the close test's; About opens the toolkit's non-modal window.
            if (id == ID_Menu_Exit || id == ID_Menu_About)
                continue;
            SCOPED_TRACE(id);
            if (id == ID_Menu_SelectAll || id == ID_Menu_Upper || id == ID_Menu_CutTag)
                m_grid->SelectAll();
            if (id == ID_Menu_RemoveRows)
            {
                m_grid->ClearSelection();
                m_grid->SelectRow(2);
            }
            const size_t history = UndoHistory::Instance().count();
            const bool modified = Singleton<FilesCollection>::Instance().isModified();
            EXPECT_TRUE(Choose(frame, id));
            Settle();
            if (IsWaitingItem(id))
            {
                if (frame->GetMenuBar()->FindItem(id))
                {
                    EXPECT_FALSE(menuOn(id));
                }
                EXPECT_EQ(history, UndoHistory::Instance().count());
                EXPECT_EQ(modified, Singleton<FilesCollection>::Instance().isModified());
            }
            for (const Effect& e : effects)
            {
                if (e.id == id)
                {
                    EXPECT_TRUE(e.seen());
                }
            }
            if (id == ID_Menu_Upper)
            {
                EXPECT_EQ(history + 1, UndoHistory::Instance().count());
            }
            if (id == ID_Menu_RemoveRows)
            {
                EXPECT_EQ(2, m_grid->GetNumberRows());
            }
        }
    EXPECT_TRUE(frame->IsShown());
}

TEST_F(FrameCommandsTest, AltXClosesTheWindowWithTheEmptyGridFocused)
{
    MorvelFrame* frame = buildFrame();
    m_grid = FilesTableCtrl::Instance().grid();
    pointInto(m_grid);
    m_grid->SetFocus();
    Settle();
    wxWeakRef<wxWindow> alive(frame);
    key('X', wxMOD_ALT);
    for (int i = 0; i < 20 && alive; ++i)
    {
        wxTheApp->ProcessIdle();
        Settle();
    }
    EXPECT_FALSE(alive);
    if (!alive)
        m_frame = nullptr;
}
