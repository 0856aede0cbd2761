#include "MainFrameFixture.h"

#include <set>
#include <string>
#include <vector>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dir.h>
#include <wx/generic/stattextg.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/toolbar.h>

#include "CommandIds.h"
#include "ScriptedPrompter.h"
#include "core/UndoHistory.h"
#include "grid/FTGrid.h"
#include "grid/FilesTableCtrl.h"
#include "panels/processor/FileProcessorCtrl.h"
#include "panels/processor/PromptCtrl.h"
#include "panels/processor/PromptPane.h"
#include "panels/processor/RenameCtrl.h"
#include "panels/processor/RenameResultExampleCtrl.h"
#include "shell/CollapsiblePane.h"
#include "shell/CtrlSingleton.h"
#include "shell/MainMenu.h"

namespace
{
// Sets a copy's title and artist (none when empty) as another program writes them,
// without an ID3v1 tag.
const char* const kSetTags = R"(
import sys
from mutagen.id3 import ID3, TIT2, TPE1
path, title, artist = sys.argv[1:4]
tags = ID3(path)
tags.delall('TIT2')
tags.delall('TPE1')
tags.add(TIT2(encoding=3, text=[title]))
if artist:
    tags.add(TPE1(encoding=3, text=[artist]))
tags.save(path, v1=0, v2_version=3)
)";

// The main window over a folder of three fixture copies: Ann Lee's "First Song" and
// "Second", and "Third" without an artist.
class RenameEndToEnd : public MainFrameFixture
{
protected:
    void makeFolder()
    {
        const struct
        {
            const char* name;
            const char* title;
            const char* artist;
        } files[] = {{"1.mp3", "First Song", "Ann Lee"}, {"2.mp3", "Second", "Ann Lee"}, {"3.mp3", "Third", ""}};
        for (const auto& f : files)
        {
            const wxString path = m_music.file(wxString::FromUTF8(f.name));
            ASSERT_TRUE(WriteAll(path, ReadAll(FixturePath(wxS("id3v23.mp3")))));
            std::string out;
            ASSERT_EQ(0, RunPython(kSetTags, {path.utf8_string(), f.title, f.artist}, out));
        }
    }

    MorvelFrame* open()
    {
        MorvelFrame* frame = buildFrame();
        typeFolder(frame, m_music.path());
        m_grid = FilesTableCtrl::Instance().grid();
        return frame;
    }

    FileProcessorCtrl& tools() { return *CtrlSingleton<FileProcessorCtrl>::Instance(); }
    RenameCtrl& page() { return *tools().renameCtrl(); }
    RenameResultExampleCtrl& preview() { return page().preview(); }

    void key(int keycode, int modifiers = wxMOD_NONE) { PressKey(keycode, modifiers); }
    void click(wxWindow* window) { ClickCentre(window); }
    // Types over a text box's text.
    template <class Box>
    void typeOver(Box* box, const char* text)
    {
        pointInto(box);
        box->SetFocus();
        box->SelectAll();
        Settle();
        wxUIActionSimulator().Text(text);
        ASSERT_EQ_SOON(wxString::FromUTF8(text), box->GetValue());
    }
    // Types a pattern over the box's text and leaves the box with Tab.
    void typePattern(const char* text)
    {
        wxComboBox* box = page().patternBox();
        typeOver(box, text);
        key(WXK_TAB);
        ASSERT_TRUE_SOON(wxWindow::FindFocus() != box);
    }
    // Types the required fields over the box's text.
    void typeRequired(const char* text) { typeOver(page().requiredText(), text); }
    std::vector<wxString> names()
    {
        const int col = ColumnTitled(m_grid, wxS("Filename"));
        std::vector<wxString> out;
        for (int row = 0; row < m_grid->GetNumberRows(); ++row)
            out.push_back(m_grid->GetCellValue(row, col));
        return out;
    }
    std::string folderTags() { return FolderTitlesAndArtists(m_music.path()); }
    bool paneShown(const wxChar* name) { return m_frame->auiManager().GetPane(name).IsShown(); }
    void updateUi() { m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE); }

    TempDir m_music;
    FTGrid* m_grid = nullptr;
};

std::vector<wxString> Names(std::initializer_list<const char*> items)
{
    std::vector<wxString> out;
    for (const char* item : items)
        out.push_back(wxString::FromUTF8(item));
    return out;
}
} // namespace

TEST_F(RenameEndToEnd, PatternPreviewApplyUndoAndSave)
{
    makeFolder();
    MorvelFrame* frame = open();
    ASSERT_EQ_SOON(3, m_grid->GetNumberRows());

    // View ▸ "Rename files window" with the pane hidden shows it on its page.
    Choose(frame, ID_Menu_ProcessorWindow);
    updateUi();
    ASSERT_FALSE(paneShown(wxS("Processor")));
    EXPECT_FALSE(frame->GetMenuBar()->IsChecked(ID_Menu_ProcessorWindow));
    Choose(frame, ID_Menu_RenameWindow);
    updateUi();
    EXPECT_TRUE(paneShown(wxS("Processor")));
    EXPECT_TRUE(frame->GetMenuBar()->IsChecked(ID_Menu_ProcessorWindow));
    EXPECT_TRUE(frame->toolBar()->GetToolState(ID_Menu_ProcessorWindow));
    EXPECT_EQ(ToolNotebook::Rename, tools().selectedPage());

    // The first row current; the pattern typed, spaces kept, then made underscores.
    m_grid->SetGridCursor(0, 0);
    EXPECT_TRUE_SOON(page().applyButton()->IsEnabled());
    click(page().spacesCheck());
    ASSERT_FALSE_SOON(page().spacesCheck()->GetValue());
    typePattern("%A - %T");
    EXPECT_EQ_SOON(wxS("Ann Lee - First Song.mp3"), preview().result());
    EXPECT_EQ(wxS("Artist:"), preview().title(0));
    EXPECT_EQ(wxS("Ann Lee"), preview().value(0));
    EXPECT_EQ(wxS("Title:"), preview().title(1));
    EXPECT_EQ(wxS("First Song"), preview().value(1));
    click(page().spacesCheck());
    EXPECT_EQ_SOON(wxS("Ann_Lee_-_First_Song.mp3"), preview().result());

    // A click on the prompt's "Title" row appends its placeholder.
    wxGenericStaticText* titleRow = page().prompt().rows(PromptMain)[1].second;
    ASSERT_EQ(wxS("%T  or  %title%"), titleRow->GetLabel());
    click(titleRow);
    wxComboBox* box = page().patternBox();
    EXPECT_EQ_SOON(wxS("%A - %T%T"), box->GetValue());
    EXPECT_EQ(box->GetLastPosition(), box->GetInsertionPoint());
    typePattern("%A - %T");
    SaveScreenshot(frame, wxS("rename-end-to-end"));

    // "Third" has no artist, which the pattern requires: Apply leaves its name, and so
    // does the preview. Required fields typed without the artist count at once.
    m_grid->SetGridCursor(2, 0);
    EXPECT_EQ(wxS("%A %T"), page().requiredText()->GetValue());
    EXPECT_EQ_SOON(wxS("3.mp3"), preview().result());
    typeRequired("%T");
    EXPECT_EQ_SOON(wxS("_-_Third.mp3"), preview().result());
    typeRequired("%A %T");
    EXPECT_EQ_SOON(wxS("3.mp3"), preview().result());

    // Apply with no row selected: every file, the artist required by the pattern.
    m_grid->ClearSelection();
    click(page().applyButton());
    const std::vector<wxString> renamed = Names({"Ann_Lee_-_First_Song.mp3", "Ann_Lee_-_Second.mp3", "3.mp3"});
    EXPECT_EQ(renamed, names());
    EXPECT_EQ(wxS("Lumivox *"), frame->GetTitle());
    EXPECT_EQ(1u, UndoHistory::Instance().count());
    Choose(frame, ID_Menu_Undo);
    EXPECT_EQ_SOON(Names({"1.mp3", "2.mp3", "3.mp3"}), names());
    Choose(frame, ID_Menu_Redo);
    EXPECT_EQ_SOON(renamed, names());

    const std::string before = folderTags();
    Choose(frame, ID_Menu_SaveAll);
    EXPECT_EQ_SOON(wxS("Lumivox"), frame->GetTitle());
    EXPECT_EQ("3.mp3 | Third | None\n"
              "Ann_Lee_-_First_Song.mp3 | First Song | Ann Lee\n"
              "Ann_Lee_-_Second.mp3 | Second | Ann Lee\n",
              folderTags())
        << before;
}

TEST_F(RenameEndToEnd, RowLabelApplyReachesThePageInAnyTabOrder)
{
    makeFolder();
    MorvelFrame* frame = open();
    m_grid->SetGridCursor(1, 0);
    Settle();

    // The tabs in another order: the rename page first.
    wxAuiNotebook* book = tools().m_notebook;
    wxWindow* renamePage = tools().page(ToolNotebook::Rename);
    book->RemovePage(size_t(book->GetPageIndex(renamePage)));
    book->InsertPage(0, renamePage, wxS("Rename files"));
    Choose(frame, ID_Menu_EditorWindow); // waits: nothing happens
    Choose(frame, ID_Menu_RenameWindow);
    EXPECT_EQ_SOON(ToolNotebook::Rename, tools().selectedPage());
    EXPECT_EQ(0, book->GetSelection());

    typePattern("%T");
    EXPECT_EQ_SOON(wxS("%T"), page().requiredText()->GetValue());
    EXPECT_EQ(wxS("Second.mp3"), preview().result());

    // The row-label menu offers Apply; chosen, it runs the page's apply.
    std::map<int, bool> enabled;
    m_grid->setMenuPopper([&](wxMenu* menu, const wxPoint&) {
        for (const wxMenuItem* item : menu->GetMenuItems())
            enabled[item->GetId()] = item->IsEnabled();
    });
    wxGridEvent right(m_grid->GetId(), wxEVT_GRID_LABEL_RIGHT_CLICK, m_grid, 1, -1);
    m_grid->GetEventHandler()->ProcessEvent(right);
    EXPECT_TRUE(enabled[ID_Menu_Apply]);
    EXPECT_TRUE(enabled[ID_Menu_RenameWindow]);
    EXPECT_TRUE(enabled[ID_Menu_EditorWindow]);
    m_grid->ClearSelection();
    wxCommandEvent apply(wxEVT_MENU, ID_Menu_Apply);
    apply.SetEventObject(m_grid);
    m_grid->GetEventHandler()->ProcessEvent(apply);
    EXPECT_EQ_SOON(Names({"First_Song.mp3", "Second.mp3", "Third.mp3"}), names());

    // On a page without its panel Apply does nothing.
    tools().showPage(ID_Menu_EditorWindow);
    Choose(frame, ID_Menu_Apply);
    EXPECT_EQ(1u, UndoHistory::Instance().count());
}

TEST_F(RenameEndToEnd, PatternsPromptPaneAndTheSettingsComeBack)
{
    makeFolder();
    MorvelFrame* frame = open();
    wxMenuBar* bar = frame->GetMenuBar();

    // Shift+F1 shows the floating prompt, checked in the Help menu; again hides it. (The
    // pointer stays in a corner of the grid that the floating pane leaves free: without
    // a window manager the focus follows it.)
    const auto intoGrid = [this] {
        wxUIActionSimulator().MouseMove(m_grid->GetScreenRect().GetBottomRight() - wxPoint(30, 30));
        m_grid->SetFocus();
        Settle();
    };
    intoGrid();
    key(WXK_F1, wxMOD_SHIFT);
    updateUi();
    ASSERT_TRUE(paneShown(wxS("Patterns prompt")));
    EXPECT_TRUE(frame->auiManager().GetPane(wxS("Patterns prompt")).IsFloating());
    EXPECT_TRUE(bar->IsChecked(ID_Menu_PatternsPrompt));
    PromptCtrl& prompt = *CtrlSingleton<PromptPane>::Instance()->m_prompt;
    for (int table = 0; table < PromptTableCount; ++table)
        EXPECT_TRUE(prompt.tabButton(table) && prompt.tabButton(table)->IsShownOnScreen()) << table;
    EXPECT_EQ(wxString(), prompt.rows(PromptMain)[1].second->GetToolTipText());
    intoGrid();
    key(WXK_F1, wxMOD_SHIFT);
    updateUi();
    EXPECT_FALSE(paneShown(wxS("Patterns prompt")));
    EXPECT_FALSE(bar->IsChecked(ID_Menu_PatternsPrompt));

    // Shown again on its "We&b" tab; the rename page with a history, options and a
    // closed preview.
    Choose(frame, ID_Menu_PatternsPrompt);
    click(prompt.tabButton(PromptWeb));
    ASSERT_EQ_SOON(PromptWeb, prompt.shownTable());
    Choose(frame, ID_Menu_RenameWindow);
    m_grid->SetGridCursor(0, 0);
    Settle();
    // (The input simulator types no Cyrillic letters: those are set as text.)
    page().patternBox()->ChangeValue(wxString::FromUTF8("%T, %A; Песня"));
    click(page().applyButton());
    page().lengthSpin()->SetValue(512);
    click(page().lengthCheck());
    page().resultPane()->Collapse(true);
    typePattern("%Y");
    destroyFrame();

    frame = buildFrame();
    EXPECT_TRUE(paneShown(wxS("Patterns prompt")));
    EXPECT_EQ(PromptWeb, CtrlSingleton<PromptPane>::Instance()->m_prompt->shownTable());
    EXPECT_EQ(ToolNotebook::Rename, tools().selectedPage());
    EXPECT_EQ(Names({"%T, %A; Песня", "%A - %T", "%T - %A", "%A - %T - %Y"}), page().history());
    EXPECT_EQ(wxS("%Y"), page().patternBox()->GetValue());
    EXPECT_TRUE(page().lengthCheck()->GetValue());
    EXPECT_EQ(512, page().lengthSpin()->GetValue());
    EXPECT_TRUE(page().resultPane()->IsCollapsed());
    EXPECT_FALSE(page().promptPane()->IsCollapsed());
}

// A restart keeps the pattern "%R %T", and the fields it must not find blank come back
// with it: "Third", without an artist, is renamed too. Fields typed that a file lacks
// leave that file with its name, and Apply says which file and why.
TEST_F(RenameEndToEnd, RestoredPatternRequiresItsOwnFields)
{
    makeFolder();
    ScriptedPrompter prompter;
    PrompterScope prompts(prompter);
    MorvelFrame* frame = open();
    Choose(frame, ID_Menu_RenameWindow);
    typePattern("%R %T");
    EXPECT_EQ_SOON(wxS("%R %T"), page().requiredText()->GetValue());
    destroyFrame();

    frame = open();
    ASSERT_EQ_SOON(3, m_grid->GetNumberRows());
    Choose(frame, ID_Menu_RenameWindow);
    ASSERT_EQ(wxS("%R %T"), page().patternBox()->GetValue());
    EXPECT_EQ(wxS("%R %T"), page().requiredText()->GetValue());
    m_grid->ClearSelection();
    click(page().applyButton());
    const std::vector<wxString> renamed = Names({"3_10_First_Song.mp3", "3_10_Second.mp3", "3_10_Third.mp3"});
    EXPECT_EQ_SOON(renamed, names());
    EXPECT_TRUE(prompter.asked.empty());

    typeRequired("%A");
    click(page().applyButton());
    ASSERT_EQ_SOON(1u, prompter.asked.size());
    EXPECT_EQ(wxS("Rename files"), prompter.asked[0].caption);
    EXPECT_EQ(wxS("1 file was not renamed:\n3_10_Third.mp3: its Artist field is blank"), prompter.asked[0].text);
    EXPECT_EQ(renamed, names());
    Choose(frame, ID_Menu_SaveAll);
    EXPECT_EQ("3_10_First_Song.mp3 | First Song | Ann Lee\n"
              "3_10_Second.mp3 | Second | Ann Lee\n"
              "3_10_Third.mp3 | Third | None\n",
              folderTags());
}
