#include "MainFrameFixture.h"

#include "CommandIds.h"
#include "app/FindReplaceDialog.h"
#include "app/TagSyncDialog.h"
#include "Mp3Maker.h"
#include "Singleton.h"
#include "core/CurrentFile.h"
#include "core/FilesCollection.h"
#include "core/ProgressUi.h"
#include "core/Prompter.h"
#include "ScriptedPrompter.h"
#include "core/TextClipboard.h"
#include "core/UndoHistory.h"
#include "grid/FTColumnHeader.h"
#include "grid/FTColumnHeaderBase.h"
#include "grid/FTGrid.h"
#include "grid/FilesTableCtrl.h"
#include "panels/covers/CoverListCtrl.h"
#include "panels/processor/FileProcessorCtrl.h"
#include "panels/lyrics/LyricsCtrl.h"
#include "panels/fields/TagEditorCtrl.h"
#include "panels/tags/TagPropertiesCtrl.h"
#include "shell/CtrlSingleton.h"
#include "shell/DirTreeCtrl.h"
#include "shell/MainMenu.h"
#include "tag/CurrentTagMode.h"

#include <wx/aui/auibar.h>
#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/dirctrl.h>
#include <wx/fdrepdlg.h>
#include <wx/filename.h>
#include <wx/radiobox.h>
#include <wx/treectrl.h>
#include <wx/dataobj.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

namespace
{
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

    // Three tagged files; the folder tree announces their folder.
    MorvelFrame* loadFrame()
    {
        for (int i = 1; i <= 3; ++i)
            EXPECT_TRUE(WriteAll(m_music.file(wxString::Format(wxS("%02d.mp3"), i)), mp3maker::TaggedFile(i)));
        MorvelFrame* frame = buildFrame();
        frame->dirTree().selectAndAnnounce(m_music.path());
        Settle();
        m_grid = FilesTableCtrl::Instance().grid();
        return frame;
    }

    void key(int keycode, int modifiers = wxMOD_NONE) { PressKey(keycode, modifiers); }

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
    ASSERT_EQ_SOON(3, m_grid->GetNumberRows());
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
    ASSERT_EQ_SOON(wxS("Saved title"), m_grid->GetCellValue(0, title));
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
    ASSERT_EQ_SOON(0, m_grid->GetNumberCols());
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
    EXPECT_EQ_SOON(wxS("Lumivox"), frame->GetTitle());
    EXPECT_EQ("Saved title", MutagenTitle(first));
    EXPECT_FALSE(menuOn(ID_Menu_Save));

    // Rescan selected of a modified file drops its change and the marker.
    m_grid->SetGridCursor(1, title);
    m_grid->SetFocus();
    Settle();
    wxUIActionSimulator().Text("Dropped");
    key(WXK_RETURN);
    ASSERT_EQ_SOON(wxS("Lumivox *"), frame->GetTitle());
    m_grid->SelectRow(1);
    Choose(frame, ID_Menu_RescanFiles);
    EXPECT_EQ_SOON(wxS("Lumivox"), frame->GetTitle());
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
    EXPECT_EQ_SOON(wxS("Title number 2"), ReadClipboard());

    // Ctrl+U upper-cases the selection as one undo entry.
    m_grid->SelectBlock(0, title, 2, title);
    const size_t before = UndoHistory::Instance().count();
    key('U', wxMOD_CONTROL);
    EXPECT_EQ_SOON(wxS("TITLE NUMBER 1"), m_grid->GetCellValue(0, title));
    EXPECT_EQ(wxS("TITLE NUMBER 3"), m_grid->GetCellValue(2, title));
    EXPECT_EQ(before + 1, UndoHistory::Instance().count());

    // A cell editor open: Ctrl+C copies the editor's selected text.
    m_grid->ClearSelection();
    m_grid->SetGridCursor(2, title);
    m_grid->EnableCellEditControl();
    ASSERT_TRUE_SOON(m_grid->IsCellEditControlShown());
    ASSERT_TRUE_SOON(wxDynamicCast(wxWindow::FindFocus(), wxTextCtrl));
    auto* editor = wxDynamicCast(wxWindow::FindFocus(), wxTextCtrl);
    editor->SetSelection(0, 5);
    key('C', wxMOD_CONTROL);
    EXPECT_EQ_SOON(wxS("TITLE"), ReadClipboard());
    key(WXK_ESCAPE);
    EXPECT_FALSE_SOON(m_grid->IsCellEditControlShown());

    // The folder tree's path box: Ctrl+V pastes there, the grid stays as it was.
    // The tool notebook's empty "Tag" page: a plain window, no control.
    wxWindow* plain = CtrlSingleton<FileProcessorCtrl>::Instance()->page(ToolNotebook::TagPane);
    wxComboBox* box = frame->dirTree().pathBox();
    box->ChangeValue(wxString());
    pointInto(box);
    box->SetFocus();
    Settle();
    const wxString cells = m_grid->GetCellValue(0, title) + m_grid->GetCellValue(1, title);
    key('V', wxMOD_CONTROL);
    EXPECT_EQ_SOON(wxS("TITLE"), box->GetValue());
    EXPECT_EQ(cells, m_grid->GetCellValue(0, title) + m_grid->GetCellValue(1, title));

    // A window that is not a control: Ctrl+U does nothing, and nothing loops.
    ASSERT_FALSE(wxDynamicCast(plain, wxControl));
    pointInto(plain);
    plain->SetFocus();
    Settle();
    const size_t entries = UndoHistory::Instance().count();
    Choose(frame, ID_Menu_Upper);
    PressHandledKey('U', wxMOD_CONTROL);
    EXPECT_EQ(entries, UndoHistory::Instance().count());
    EXPECT_EQ(wxS("TITLE"), box->GetValue());
}

// The case keys on an open cell editor change its selected text (all of it without
// a selection); Shift+Ctrl+U is lower case there, not the toolkit's Unicode entry.
TEST_F(FrameCommandsTest, CaseKeysChangeTheTextOfAnOpenCellEditor)
{
    loadFrame();
    const int title = ColumnTitled(m_grid, wxS("Title"));
    ASSERT_GE(title, 0);
    pointInto(m_grid);
    m_grid->SetGridCursor(1, title);
    m_grid->SetFocus();
    Settle();
    m_grid->EnableCellEditControl();
    ASSERT_TRUE_SOON(wxDynamicCast(wxWindow::FindFocus(), wxTextCtrl));
    auto* editor = wxDynamicCast(wxWindow::FindFocus(), wxTextCtrl);
    editor->ChangeValue(wxS("MIXED Case_words"));

    editor->SetSelection(0, 5);
    key('U', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ_SOON(wxS("mixed Case_words"), editor->GetValue());
    editor->SetSelection(6, 10);
    key('U', wxMOD_CONTROL);
    EXPECT_EQ_SOON(wxS("mixed CASE_words"), editor->GetValue());
    editor->SetInsertionPointEnd();
    key('W', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ_SOON(wxS("Mixed Case_Words"), editor->GetValue());
    key('U', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ_SOON(wxS("mixed case_words"), editor->GetValue());
    Choose(m_frame, ID_Menu_UnderscoresToSpaces);
    EXPECT_EQ(wxS("mixed case words"), editor->GetValue());

    // Enter stores the text; the cell had not changed before.
    EXPECT_EQ(wxS("Title number 2"), m_grid->GetCellValue(1, title));
    key(WXK_RETURN);
    EXPECT_EQ_SOON(wxS("mixed case words"), m_grid->GetCellValue(1, title));
    EXPECT_FALSE(m_grid->IsCellEditControlShown());
}

// A text of 10,000 lines pasted into a cell: the cell shows its first line in one row,
// and clicks on cells answer. Into the Title column of 20 rows it would be 20 million
// characters: refused, with the reason, and nothing changes.
TEST_F(FrameCommandsTest, ALongPasteShowsItsFirstLineAndAColumnOfItIsRefused)
{
    for (int i = 1; i <= 20; ++i)
        ASSERT_TRUE(WriteAll(m_music.file(wxString::Format(wxS("%02d.mp3"), i)), mp3maker::TaggedFile(i)));
    MorvelFrame* frame = buildFrame();
    frame->dirTree().selectAndAnnounce(m_music.path());
    m_grid = FilesTableCtrl::Instance().grid();
    ASSERT_EQ_SOON(20, m_grid->GetNumberRows());
    const int title = ColumnTitled(m_grid, wxS("Title"));
    ASSERT_GE(title, 0);
    wxString text;
    for (int i = 1; i <= 10000; ++i)
        text += wxString::Format(wxS("Line %05d of a long pasted text "), i) + wxString(wxS('x'), 66) + wxS('\n');
    WriteClipboard(text);

    pointInto(m_grid);
    m_grid->SetGridCursor(0, title);
    m_grid->SelectBlock(0, title, 0, title);
    m_grid->SetFocus();
    Settle();
    key('V', wxMOD_CONTROL);
    ASSERT_EQ_SOON(text, m_grid->GetCellValue(0, title));
    // One line of the row's height is what the cell measures and draws.
    wxClientDC dc(m_grid->GetGridWindow());
    wxGridCellAttrPtr attr = m_grid->GetOrCreateCellAttrPtr(0, title);
    const wxSize best = attr->GetRendererPtr(m_grid, 0, title)->GetBestSize(*m_grid, *attr, dc, 0, title);
    EXPECT_LE(best.y, m_grid->GetDefaultRowSize());
    EXPECT_GT(best.x, 0);
    EXPECT_EQ(m_grid->GetDefaultRowSize(), m_grid->GetRowSize(0));

    // Clicks answer, on another cell and on the long one.
    ClickAtScreen(GridCellOnScreen(m_grid, 2, title));
    EXPECT_EQ_SOON(2, m_grid->GetGridCursorRow());
    PassDoubleClickTime();
    ClickAtScreen(GridCellOnScreen(m_grid, 0, title));
    EXPECT_EQ_SOON(0, m_grid->GetGridCursorRow());
    WaitPainted(frame);
    SaveScreenshot(frame, wxS("frame_long_paste"));

    // The whole column.
    const size_t entries = UndoHistory::Instance().count();
    m_prompter.asked.clear();
    m_grid->SelectCol(title);
    key('V', wxMOD_CONTROL);
    ASSERT_TRUE_SOON(!m_prompter.asked.empty());
    EXPECT_EQ(wxS("Nothing was changed: a text of 1,000,000 characters in 20 cells makes 20,000,000 characters, "
                  "more than one change writes (16,777,216 characters, 64 MB in memory). Select fewer cells or "
                  "use a shorter text."),
              m_prompter.asked[0].text)
        << m_prompter.asked[0].text;
    EXPECT_EQ(entries, UndoHistory::Instance().count());
    for (int row = 1; row < 20; ++row)
        EXPECT_EQ(wxString::Format(wxS("Title number %d"), row + 1), m_grid->GetCellValue(row, title));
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
    EXPECT_EQ_SOON(1, signals);
    EXPECT_EQ(Id3v1Tag, CurrentTagMode::Instance()->mode());
    EXPECT_EQ(wxS("ID3v1"), frame->statusLine()->GetStatusText(3));
    frame->statusLine()->SetStatusText(wxString(), 3);
    key(WXK_F3);
    EXPECT_EQ_SOON(wxS("ID3v1"), frame->statusLine()->GetStatusText(3));
    EXPECT_EQ(1, signals);

    const int title = ColumnTitled(m_grid, wxS("Title"));
    ASSERT_GE(title, 0);
    EXPECT_EQ(wxString::FromUTF8("\xC3\x8F\xC3\xB0\xC3\xA8\xC3\xA2\xC3\xA5\xC3\xB2"), m_grid->GetCellValue(0, title));
    wxMenu* encodings = frame->mainMenu().viewEncodingMenu();
    const int cyrillic = encodings->FindItem(wxS("Cyrillic (Windows-1251)"));
    ASSERT_NE(wxNOT_FOUND, cyrillic);
    Choose(frame, cyrillic);
    EXPECT_EQ_SOON(wxString::FromUTF8("Привет"), m_grid->GetCellValue(0, title));
    SaveScreenshot(frame, wxS("frame_id3v1_cyrillic"));

    key(WXK_F4);
    EXPECT_EQ_SOON(Id3v2Tag, CurrentTagMode::Instance()->mode());
    EXPECT_EQ(wxS("Change &Charset"), frame->mainMenu().changeEncodingItem()->GetItemLabel());
}

// F2 switches to the General tag mode while the grid has the focus, as F3 and F4
// switch to the others; typing or a double click still open the cell editor.
TEST_F(FrameCommandsTest, F2IsTheGeneralTagModeAndTheEditorStillOpensByTypingOrDoubleClick)
{
    MorvelFrame* frame = loadFrame();
    pointInto(m_grid);
    m_grid->SetFocus();
    Settle();
    key(WXK_F3);
    ASSERT_EQ_SOON(Id3v1Tag, CurrentTagMode::Instance()->mode());
    const int title = ColumnTitled(m_grid, wxS("Title"));
    ASSERT_GE(title, 0);
    m_grid->SetGridCursor(1, title);
    Settle();

    key(WXK_F2);
    EXPECT_EQ_SOON(CommonTag, CurrentTagMode::Instance()->mode());
    EXPECT_EQ(wxS("General"), frame->statusLine()->GetStatusText(3));
    EXPECT_TRUE(frame->GetMenuBar()->IsChecked(ID_Menu_TagModeCommon));
    EXPECT_FALSE(m_grid->IsCellEditControlShown());

    // A typed letter opens the editor with it.
    const int row = m_grid->GetGridCursorRow();
    key('q');
    ASSERT_TRUE_SOON(m_grid->IsCellEditControlShown());
    key(WXK_ESCAPE);
    EXPECT_FALSE_SOON(m_grid->IsCellEditControlShown());

    // A double click on the cursor cell opens it too.
    DoubleClickAtScreen(GridCellOnScreen(m_grid, row, title));
    EXPECT_TRUE_SOON(m_grid->IsCellEditControlShown());
    key(WXK_ESCAPE);
    EXPECT_FALSE_SOON(m_grid->IsCellEditControlShown());
    EXPECT_EQ(0u, UndoHistory::Instance().count());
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
    ASSERT_EQ_SOON(wxS("Lumivox *"), frame->GetTitle());

    wxWeakRef<wxWindow> alive(frame);
    {
        LongOperation busy;
        EXPECT_FALSE(frame->Close(false));
        Choose(frame, ID_Menu_Exit);
        Settle(); // idle time comes and goes: a deferred close would have run
        ASSERT_TRUE(alive);
    }
    Choose(frame, ID_Menu_Exit);
    EXPECT_FALSE_SOON(alive);
    m_frame = nullptr;
    EXPECT_TRUE(m_prompter.asked.empty());
    EXPECT_EQ(original, ReadAll(m_music.file(wxS("01.mp3"))));
}

// Every id of the frame's command table reaches a handler (the tools send the same
// events).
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

    for (int id : frame->commandIds())
        {
            // Exit is the close test's; About opens the toolkit's non-modal window.
            if (id == ID_Menu_Exit || id == ID_Menu_About)
                continue;
            SCOPED_TRACE(id);
            if (id == ID_Menu_SelectAll || id == ID_Menu_Upper || id == ID_Menu_CutTag)
                m_grid->SelectAll();
            // An Edit command acts on the focused grid (a dialog before may have had the focus).
            if (id == ID_Menu_Upper)
            {
                m_grid->SetFocus();
                Settle();
            }
            if (id == ID_Menu_RemoveRows)
            {
                m_grid->ClearSelection();
                m_grid->SelectRow(2);
            }
            const size_t history = UndoHistory::Instance().count();
            EXPECT_TRUE(Choose(frame, id));
            Settle();
            // The find windows are modeless: closed again, the grid gets the focus back.
            if (id == ID_Menu_Find || id == ID_Menu_Replace)
            {
                FindReplaceDialog* find = FindReplaceDialog::Instance();
                wxWindow* open = id == ID_Menu_Find ? find->findDialog() : find->replaceDialog();
                ASSERT_TRUE(open);
                open->Close();
                EXPECT_FALSE_SOON(find->findDialog() || find->replaceDialog());
                m_grid->SetFocus();
                Settle();
            }
            for (const Effect& e : effects)
            {
                if (e.id == id)
                {
                    EXPECT_TRUE_SOON(e.seen());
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

// While a long operation runs, no id of the window runs anything: not from the menu
// bar and tools, not from the grid's menus, not from the panes' menus and tools,
// whatever the id, Exit included.
TEST_F(FrameCommandsTest, NoCommandRunsWhileALongOperationRuns)
{
    MorvelFrame* frame = loadFrame();
    ModalCloser closer;
    // What the panes' commands would work on: the "Tag" page's property view on the
    // title row of the current file, the batch editor on a row with a text, the
    // current file's cover and lyrics views.
    Choose(frame, ID_Menu_TagWindow);
    m_grid->SetGridCursor(0, 0);
    FileProcessorCtrl& tools = *frame->pane<FileProcessorCtrl>(PaneName::Processor);
    TagPropertiesCtrl& view = *tools.tagCtrl()->propertyView(0);
    wxPGProperty* titleRow = view.activeGrid()->GetPropertyByName(wxS("Title"));
    ASSERT_TRUE(SettleUntil([&] { return titleRow->GetValueAsString() == wxS("Title number 1"); }));
    view.activeGrid()->SelectProperty(titleRow, false);
    TagEditorCtrl& editor = *tools.editorCtrl();
    wxPGProperty* editorRow = editor.activeGrid()->GetPropertyByName(wxS("Title"));
    editor.activeGrid()->changeValue(editorRow, wxS("quiet"));
    editor.activeGrid()->SelectProperty(editorRow, false);
    CoverListCtrl& cover = *tools.tagCtrl()->coverView();
    LyricsCtrl& lyrics = *tools.tagCtrl()->lyricsView();
    ASSERT_TRUE(cover.file() && lyrics.file());
    const int alignment = lyrics.alignment();
    ASSERT_TRUE(TextClipboard::Put(wxS("kept")));
    const auto send = [](wxEvtHandler* handler, int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        handler->ProcessEvent(event);
    };

    m_grid->SetFocus();
    m_grid->SelectRow(1);
    Settle();

    const auto cells = [this] {
        wxString all;
        for (int r = 0; r < m_grid->GetNumberRows(); ++r)
            for (int c = 0; c < m_grid->GetNumberCols(); ++c)
                all << m_grid->GetCellValue(r, c) << wxS('|');
        return all;
    };
    const wxString before = cells();
    const TagMode mode = CurrentTagMode::Instance()->mode();
    const bool foldersShown = frame->auiManager().isPaneShown(ID_Menu_FoldersWindow);
    const size_t windows = wxTopLevelWindows.GetCount();
    const wxString title = frame->GetTitle();
    const size_t history = UndoHistory::Instance().count();
    {
        LongOperation busy;
        for (int id : frame->commandIds())
        {
            SCOPED_TRACE(id);
            Choose(frame, id);
            wxCommandEvent event(wxEVT_MENU, id);
            event.SetEventObject(m_grid);
            m_grid->GetEventHandler()->ProcessEvent(event);
        }
        for (int id = wxID_LOWEST; id <= ID_Menu_Last; ++id)
        {
            send(&view, id);
            send(&editor, id);
            send(cover.toolBar()->GetEventHandler(), id);
            send(lyrics.GetEventHandler(), id);
        }
        Settle();
        EXPECT_EQ(history, UndoHistory::Instance().count());
        EXPECT_FALSE(Singleton<FilesCollection>::Instance().isModified());
        EXPECT_EQ(before, cells());
        EXPECT_EQ(3, m_grid->GetNumberRows());
        EXPECT_TRUE(m_grid->IsInSelection(1, 0));
        EXPECT_FALSE(m_grid->IsInSelection(0, 0));
        EXPECT_EQ(mode, CurrentTagMode::Instance()->mode());
        EXPECT_EQ(foldersShown, frame->auiManager().isPaneShown(ID_Menu_FoldersWindow));
        EXPECT_EQ(windows, wxTopLevelWindows.GetCount());
        EXPECT_EQ(title, frame->GetTitle());
        EXPECT_TRUE(m_prompter.asked.empty());
        EXPECT_TRUE(m_started.empty());
        EXPECT_TRUE(frame->IsShown());
        EXPECT_EQ(wxS("Title number 1"), titleRow->GetValueAsString());
        EXPECT_EQ(wxS("quiet"), editorRow->GetValueAsString());
        EXPECT_EQ(alignment, lyrics.alignment());
        EXPECT_EQ(wxS("kept"), TextClipboard::Get());
    }

    // Once it has ended, the commands run again.
    EXPECT_TRUE(Choose(frame, ID_Menu_SelectAll));
    EXPECT_TRUE(m_grid->IsInSelection(0, 0));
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
    EXPECT_FALSE_SOON(alive);
    if (!alive)
        m_frame = nullptr;
}

namespace
{
// The item of a radio box by its label, mnemonic or not.
int ItemLabelled(wxRadioBox* box, const wxString& label)
{
    for (unsigned i = 0; i < box->GetCount(); ++i)
        if (wxStripMenuCodes(box->GetString(i)) == wxStripMenuCodes(label))
            return static_cast<int>(i);
    return wxNOT_FOUND;
}

// The user's road through the main window: the folder tree, the grid, the tag
// synchronisation and the find and replace dialogs.
class RoadTest : public FrameCommandsTest
{
protected:
    static void click(wxWindow* window) { ClickCentre(window); }

    // Types the folder into the path box and presses the go button.
    void typeFolder(MorvelFrame* frame, const wxString& path)
    {
        MainFrameFixture::typeFolder(frame, path);
        m_grid = FilesTableCtrl::Instance().grid();
    }

    std::vector<wxString> titles(MorvelFrame* frame, int modeId) const
    {
        Choose(frame, modeId);
        Settle();
        const int title = ColumnTitled(m_grid, wxS("Title"));
        std::vector<wxString> found;
        for (int row = 0; row < m_grid->GetNumberRows(); ++row)
            found.push_back(m_grid->GetCellValue(row, title));
        return found;
    }

    // The open find or replace window's text boxes (find, replace) and buttons.
    static wxFindReplaceDialog* findWindow()
    {
        FindReplaceDialog* find = FindReplaceDialog::Instance();
        return find->findDialog() ? find->findDialog() : find->replaceDialog();
    }
    static std::vector<wxTextCtrl*> findBoxes()
    {
        std::vector<wxTextCtrl*> boxes;
        for (wxWindow* child : findWindow()->GetChildren())
            if (auto* box = wxDynamicCast(child, wxTextCtrl))
                boxes.push_back(box);
        return boxes;
    }
    static void typeInto(wxTextCtrl* box, const char* text)
    {
        WaitPainted(box);
        box->SetFocus();
        box->SelectAll();
        Settle();
        wxUIActionSimulator().Text(text);
        ASSERT_EQ_SOON(wxString::FromUTF8(text), box->GetValue());
    }
    static void press(int id)
    {
        WaitPainted(findWindow());
        wxWindow* button = findWindow()->FindWindow(id);
        ASSERT_TRUE(button);
        click(button);
    }
};
} // namespace

TEST_F(RoadTest, TypedFolderEditSaveSynchronizeReplaceAndFind)
{
    // Fixture files with an ID3v1 title of their own.
    const char* fixtures[] = {"id3v23.mp3", "id3v24_tdrc.mp3", "apic.mp3"};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(WriteAll(m_music.file(wxString::Format(wxS("%d.mp3"), i + 1)),
                             ReadAll(FixturePath(wxString::FromUTF8(fixtures[i]))) +
                                 mp3maker::Id3v1("Old v1 " + std::to_string(i + 1), "", "")));
    MorvelFrame* frame = buildFrame();
    typeFolder(frame, m_music.path());
    ASSERT_EQ_SOON(3, m_grid->GetNumberRows());
    EXPECT_EQ(m_music.path(), frame->statusLine()->GetStatusText(0));
    EXPECT_EQ(wxS("3 Files"), frame->statusLine()->GetStatusText(1));
    EXPECT_EQ(m_music.path(), frame->dirTree().lastPath());

    // A title typed into the first row, saved with Ctrl+S.
    const int title = ColumnTitled(m_grid, wxS("Title"));
    ASSERT_GE(title, 0);
    pointInto(m_grid);
    m_grid->SetGridCursor(0, title);
    m_grid->SetFocus();
    Settle();
    wxUIActionSimulator().Text("Edited Title");
    key(WXK_RETURN);
    ASSERT_EQ_SOON(wxS("Edited Title"), m_grid->GetCellValue(0, title));
    EXPECT_EQ(wxS("Lumivox *"), frame->GetTitle());
    m_grid->SelectRow(0);
    key('S', wxMOD_CONTROL);
    EXPECT_EQ_SOON(wxS("Lumivox"), frame->GetTitle());
    EXPECT_EQ("Edited Title", MutagenTitle(m_music.file(wxS("1.mp3"))));

    // Synchronize tags: ID3v2 to ID3v1 over all rows, overwriting.
    const std::vector<wxString> v2 = titles(frame, ID_Menu_TagModeId3v2);
    const std::vector<wxString> v1 = titles(frame, ID_Menu_TagModeId3v1);
    ASSERT_NE(v2, v1);
    const size_t entries = UndoHistory::Instance().count();
    const auto drive = [] {
        TagSyncDialog* dlg = TagSyncDialog::Instance();
        ASSERT_TRUE_SOON(dlg->IsModal() && dlg->IsShownOnScreen());
        WaitPainted(dlg);
        const int way = ItemLabelled(dlg->directionBox(), wxS("Copy ID3v&2 to ID3v1"));
        const int rows = ItemLabelled(dlg->applyToBox(), wxS("&All files (rows)"));
        ASSERT_NE(wxNOT_FOUND, way);
        ASSERT_NE(wxNOT_FOUND, rows);
        dlg->directionBox()->SetSelection(way);
        dlg->applyToBox()->SetSelection(rows);
        dlg->overwriteBox()->SetValue(false);
        SaveScreenshot(dlg, wxS("road-sync"));
        click(dlg->FindWindow(wxID_OK));
    };
    wxTheApp->CallAfter([drive] {
        drive();
        // A failed step still ends the dialog.
        if (TagSyncDialog::Instance()->IsModal())
            TagSyncDialog::Instance()->EndModal(wxID_ABORT);
    });
    Choose(frame, ID_Menu_SyncTags);
    EXPECT_EQ(v2, titles(frame, ID_Menu_TagModeId3v1));
    EXPECT_EQ(entries + 1, UndoHistory::Instance().count());
    Choose(frame, ID_Menu_Undo);
    EXPECT_EQ(v1, titles(frame, ID_Menu_TagModeId3v1));

    // Replace all in two title cells as one entry; a text found nowhere adds none.
    ASSERT_EQ(v2, titles(frame, ID_Menu_TagModeId3v2));
    const size_t before = UndoHistory::Instance().count();
    Choose(frame, ID_Menu_Replace);
    ASSERT_TRUE_SOON(FindReplaceDialog::Instance()->replaceDialog());
    typeInto(findBoxes().at(0), "nowhere at all");
    typeInto(findBoxes().at(1), "Name");
    press(wxID_REPLACE_ALL);
    EXPECT_EQ(before, UndoHistory::Instance().count());
    typeInto(findBoxes().at(0), "Title");
    press(wxID_REPLACE_ALL);
    EXPECT_EQ_SOON(wxS("Edited Name"), m_grid->GetCellValue(0, title));
    EXPECT_EQ(wxS("Name v2.4"), m_grid->GetCellValue(1, title));
    EXPECT_EQ(v2[2], m_grid->GetCellValue(2, title));
    SaveScreenshot(frame, wxS("road-replace"));
    // One entry: a single Undo brings both cells back, Redo the replacement.
    Choose(frame, ID_Menu_Undo);
    EXPECT_EQ(v2, titles(frame, ID_Menu_TagModeId3v2));
    Choose(frame, ID_Menu_Redo);
    EXPECT_EQ_SOON(wxS("Edited Name"), m_grid->GetCellValue(0, title));
    EXPECT_EQ(wxS("Name v2.4"), m_grid->GetCellValue(1, title));
    press(wxID_CANCEL);
    ASSERT_FALSE_SOON(FindReplaceDialog::Instance()->replaceDialog());

    // Find: down to the next match, then up to the previous one.
    m_grid->SetGridCursor(0, 0);
    Choose(frame, ID_Menu_Find);
    ASSERT_TRUE_SOON(FindReplaceDialog::Instance()->findDialog());
    typeInto(findBoxes().at(0), "Name");
    press(wxID_FIND);
    EXPECT_EQ_SOON(title, m_grid->GetGridCursorCol());
    EXPECT_EQ(0, m_grid->GetGridCursorRow());
    press(wxID_FIND);
    EXPECT_EQ_SOON(1, m_grid->GetGridCursorRow());
    for (wxWindow* child : findWindow()->GetChildren())
        if (auto* direction = wxDynamicCast(child, wxRadioBox))
            direction->SetSelection(0); // "Up"
    press(wxID_FIND);
    EXPECT_EQ_SOON(0, m_grid->GetGridCursorRow());
    EXPECT_EQ(title, m_grid->GetGridCursorCol());
    press(wxID_CANCEL);
}

// The subfolders box travels with the go button; a rebuilt frame shows the folder,
// the box and the history again and loads nothing.
TEST_F(RoadTest, NestedFolderLoadsRecursivelyAndComesBackUnloaded)
{
    const wxString outer = m_music.path() + wxS("/outer");
    ASSERT_TRUE(wxFileName::Mkdir(outer + wxS("/inner"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(WriteAll(outer + wxS("/a.mp3"), mp3maker::TaggedFile(1)));
    ASSERT_TRUE(WriteAll(outer + wxS("/inner/b.mp3"), mp3maker::TaggedFile(2)));

    MorvelFrame* frame = buildFrame();
    click(frame->dirTree().subfoldersBox());
    ASSERT_TRUE_SOON(frame->dirTree().subfoldersBox()->GetValue());
    typeFolder(frame, outer);
    EXPECT_EQ_SOON(2, m_grid->GetNumberRows());
    EXPECT_EQ(wxS("2 Files"), frame->statusLine()->GetStatusText(1));
    SaveScreenshot(frame, wxS("road-nested"));

    destroyFrame();
    frame = buildFrame();
    DirTreeCtrl& tree = frame->dirTree();
    EXPECT_EQ(outer, tree.currentPath());
    wxTreeCtrl* items = tree.tree()->GetTreeCtrl();
    ASSERT_TRUE(items->GetSelection().IsOk());
    EXPECT_FALSE(items->IsExpanded(items->GetSelection()));
    EXPECT_TRUE(tree.subfoldersBox()->GetValue());
    EXPECT_EQ(outer, tree.pathBox()->GetValue());
    EXPECT_NE(wxNOT_FOUND, tree.pathBox()->FindString(outer, true));
    EXPECT_EQ(0, FilesTableCtrl::Instance().grid()->GetNumberRows());
    EXPECT_EQ(0, Singleton<FilesCollection>::Instance().count());
    EXPECT_TRUE(tree.lastPath().empty());

    // Open folder asks from the tree's folder and loads the answer; the history stays.
    m_prompter.paths.push_back(outer + wxS("/inner"));
    Choose(frame, ID_Menu_OpenFolder);
    ASSERT_FALSE_SOON(m_prompter.asked.empty());
    EXPECT_EQ(wxS("Choose folder:"), m_prompter.asked.back().text);
    EXPECT_EQ(outer, m_prompter.asked.back().caption);
    EXPECT_EQ(1, FilesTableCtrl::Instance().grid()->GetNumberRows());
    EXPECT_EQ(outer + wxS("/inner"), frame->statusLine()->GetStatusText(0));
    EXPECT_EQ(wxNOT_FOUND, tree.pathBox()->FindString(outer + wxS("/inner"), true));

    // Rescan folder reads that folder again: a file added meanwhile shows up.
    ASSERT_TRUE(WriteAll(outer + wxS("/inner/c.mp3"), mp3maker::TaggedFile(3)));
    Choose(frame, ID_Menu_Rescan);
    EXPECT_EQ_SOON(2, FilesTableCtrl::Instance().grid()->GetNumberRows());
}

// A folder made after the tree listed its parent is loaded itself when typed, not
// its parent with all its subfolders; a folder that does not exist loads nothing.
TEST_F(RoadTest, TypedFolderIsLoadedEvenWhenTheTreeHasNotListedItYet)
{
    const wxString parent = m_music.path() + wxS("/parent");
    ASSERT_TRUE(wxFileName::Mkdir(parent + wxS("/old"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(WriteAll(parent + wxS("/a.mp3"), mp3maker::TaggedFile(1)));
    ASSERT_TRUE(WriteAll(parent + wxS("/old/b.mp3"), mp3maker::TaggedFile(2)));

    MorvelFrame* frame = buildFrame();
    click(frame->dirTree().subfoldersBox());
    ASSERT_TRUE_SOON(frame->dirTree().subfoldersBox()->GetValue());
    typeFolder(frame, parent);
    ASSERT_EQ_SOON(2, m_grid->GetNumberRows());

    const wxString fresh = parent + wxS("/fresh");
    ASSERT_TRUE(wxFileName::Mkdir(fresh, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(WriteAll(fresh + wxS("/c.mp3"), mp3maker::TaggedFile(3)));
    typeFolder(frame, fresh);
    EXPECT_EQ_SOON(1, m_grid->GetNumberRows());
    EXPECT_EQ(fresh, frame->statusLine()->GetStatusText(0));
    EXPECT_EQ(fresh, frame->dirTree().currentPath());
    SaveScreenshot(frame, wxS("road-fresh-folder"));

    // A folder that does not exist: said so, nothing loaded; Enter does what the
    // go button does.
    const wxString missing = parent + wxS("/missing");
    DirTreeCtrl& tree = frame->dirTree();
    pointInto(tree.pathBox());
    tree.pathBox()->SetFocus();
    tree.pathBox()->ChangeValue(wxString());
    Settle();
    wxUIActionSimulator().Text(missing.utf8_str());
    key(WXK_RETURN);
    ASSERT_FALSE_SOON(m_prompter.asked.empty());
    EXPECT_EQ(wxS("The folder ") + missing + wxS(" does not exist."), m_prompter.asked.back().text);
    EXPECT_EQ(1, m_grid->GetNumberRows());
    EXPECT_EQ(fresh, frame->statusLine()->GetStatusText(0));
}
