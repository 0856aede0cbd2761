#include "MainFrameFixture.h"

#include <map>
#include <string>
#include <vector>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/generic/stattextg.h>
#include <wx/scrolwin.h>
#include <wx/textctrl.h>

#include "CommandIds.h"
#include "core/FilesChanger.h"
#include "core/ProgressUi.h"
#include "core/UndoHistory.h"
#include "grid/FilesTableCtrl.h"
#include "panels/processor/FileProcessorCtrl.h"
#include "panels/processor/FillTagCtrl.h"
#include "panels/processor/FillTagResultExampleCtrl.h"
#include "panels/processor/PromptCtrl.h"
#include "panels/processor/PromptTables.h"
#include "panels/processor/RenameCtrl.h"
#include "shell/CollapsiblePane.h"
#include "shell/CtrlSingleton.h"
#include "shell/MainMenu.h"

namespace
{
// Gives a copy the title (none when empty) as another program writes it, without an
// ID3v1 tag; "-" takes every tag away.
const char* const kSetTitle = R"(
import sys
from mutagen.id3 import ID3, TIT2
path, title = sys.argv[1:3]
tags = ID3(path)
if title == '-':
    tags.delete(path)
    sys.exit(0)
tags.clear()
if title:
    tags.add(TIT2(encoding=3, text=[title]))
tags.save(path, v1=0, v2_version=3)
)";

// The main window over a folder of "Ann_Lee - First_Song.mp3" (no artist, no title),
// "Bob - Second.mp3" (the title "Keep") and "Cleo - Third Song.MP3" (no tag).
class FillTagEndToEnd : public MainFrameFixture
{
protected:
    void makeFolder()
    {
        const struct
        {
            const char* name;
            const char* title;
        } files[] = {{"Ann_Lee - First_Song.mp3", ""}, {"Bob - Second.mp3", "Keep"}, {"Cleo - Third Song.MP3", "-"}};
        for (const auto& f : files)
        {
            const wxString path = m_music.file(wxString::FromUTF8(f.name));
            ASSERT_TRUE(WriteAll(path, ReadAll(FixturePath(wxS("id3v23.mp3")))));
            std::string out;
            ASSERT_EQ(0, RunPython(kSetTitle, {path.utf8_string(), f.title}, out)) << out;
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
    FillTagCtrl& page() { return *tools().fillTagCtrl(); }
    FillTagResultExampleCtrl& preview() { return page().preview(); }

    void key(int keycode, int modifiers = wxMOD_NONE) { PressKey(keycode, modifiers); }
    void click(wxWindow* window) { ClickCentre(window); }
    wxRadioButton* radio(const wxString& label)
    {
        return wxDynamicCast(wxWindow::FindWindowByLabel(label, page().panel()), wxRadioButton);
    }
    // The column's texts, top to bottom.
    std::vector<wxString> column(const wxChar* label)
    {
        const int col = ColumnTitled(m_grid, label);
        std::vector<wxString> out;
        for (int row = 0; col >= 0 && row < m_grid->GetNumberRows(); ++row)
            out.push_back(m_grid->GetCellValue(row, col));
        return out;
    }
    // Types a new text into a cell's editor and presses Enter.
    void editCell(int row, const wxChar* label, const wxString& text)
    {
        m_grid->SetGridCursor(row, ColumnTitled(m_grid, label));
        pointInto(m_grid);
        m_grid->SetFocus();
        m_grid->EnableCellEditControl();
        ASSERT_TRUE_SOON(m_grid->IsCellEditControlShown());
        ASSERT_TRUE_SOON(wxDynamicCast(wxWindow::FindFocus(), wxTextCtrl));
        wxDynamicCast(wxWindow::FindFocus(), wxTextCtrl)->SetValue(text);
        key(WXK_RETURN);
        ASSERT_FALSE_SOON(m_grid->IsCellEditControlShown());
    }
    // The row-label menu of a row as it would pop up: its items' states.
    std::map<int, bool> rowMenu(int row)
    {
        std::map<int, bool> enabled;
        m_grid->setMenuPopper([&](wxMenu* menu, const wxPoint&) {
            for (const wxMenuItem* item : menu->GetMenuItems())
                enabled[item->GetId()] = item->IsEnabled();
        });
        wxGridEvent right(m_grid->GetId(), wxEVT_GRID_LABEL_RIGHT_CLICK, m_grid, row, -1);
        m_grid->GetEventHandler()->ProcessEvent(right);
        return enabled;
    }
    // An item of the row-label menu chosen.
    void chooseOnGrid(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_grid);
        m_grid->GetEventHandler()->ProcessEvent(event);
        Settle();
    }
    std::string folderTags() { return FolderTitlesAndArtists(m_music.path()); }
    bool paneShown() { return m_frame->auiManager().GetPane(wxS("Processor")).IsShown(); }

    TempDir m_music;
    FTGrid* m_grid = nullptr;
};

std::vector<wxString> Texts(std::initializer_list<const char*> items)
{
    std::vector<wxString> out;
    for (const char* item : items)
        out.push_back(wxString::FromUTF8(item));
    return out;
}
} // namespace

TEST_F(FillTagEndToEnd, PreviewApplyUndoAndSave)
{
    makeFolder();
    MorvelFrame* frame = open();
    ASSERT_EQ_SOON(3, m_grid->GetNumberRows());
    ASSERT_EQ(Texts({"Ann_Lee - First_Song.mp3", "Bob - Second.mp3", "Cleo - Third Song.MP3"}),
              column(wxS("Filename")));

    // View ▸ "Tags by file&names window" with the pane hidden shows the page.
    Choose(frame, ID_Menu_ProcessorWindow);
    ASSERT_FALSE_SOON(paneShown());
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(ID_Menu_FillTagWindow));
    Choose(frame, ID_Menu_FillTagWindow);
    EXPECT_TRUE_SOON(paneShown());
    EXPECT_EQ(ToolNotebook::FillTag, tools().selectedPage());
    EXPECT_EQ(wxS("%A - %T"), page().patternBox()->GetValue());
    EXPECT_TRUE(page().onlyBlankCheck()->GetValue());
    EXPECT_TRUE(page().underscoresCheck()->GetValue());

    // The first row current: its name and what it gives.
    m_grid->SetGridCursor(0, 0);
    EXPECT_TRUE_SOON(page().applyButton()->IsEnabled());
    EXPECT_EQ(wxS("Ann_Lee - First_Song.mp3"), preview().result());
    EXPECT_EQ(wxS("Artist:"), preview().title(0));
    EXPECT_EQ(wxS("Ann Lee"), preview().value(0));
    EXPECT_EQ_SOON(wxS("Title:"), preview().title(1));
    EXPECT_EQ(wxS("First Song"), preview().value(1));
    SaveScreenshot(frame, wxS("fill-end-to-end"));

    // Apply with no row selected: every file, blank fields only.
    m_grid->ClearSelection();
    click(page().applyButton());
    EXPECT_EQ_SOON(Texts({"Ann Lee", "Bob", "Cleo"}), column(wxS("Artist")));
    EXPECT_EQ(Texts({"First Song", "Keep", "Third Song"}), column(wxS("Title")));
    EXPECT_EQ(wxS("Lumivox *"), frame->GetTitle());
    EXPECT_EQ(1u, UndoHistory::Instance().count());
    Choose(frame, ID_Menu_Undo);
    EXPECT_EQ_SOON(Texts({"", "", ""}), column(wxS("Artist")));
    EXPECT_EQ(Texts({"", "Keep", ""}), column(wxS("Title")));
    EXPECT_EQ(wxS("Lumivox"), frame->GetTitle());

    // Every field now, in capitals.
    click(page().onlyBlankCheck());
    ASSERT_FALSE_SOON(page().onlyBlankCheck()->GetValue());
    click(radio(wxS("&UPPER")));
    ASSERT_EQ_SOON(1, page().caseMode());
    EXPECT_EQ(wxS("ANN LEE"), preview().value(0));
    click(page().applyButton());
    EXPECT_EQ_SOON(Texts({"ANN LEE", "BOB", "CLEO"}), column(wxS("Artist")));
    EXPECT_EQ(Texts({"FIRST SONG", "SECOND", "THIRD SONG"}), column(wxS("Title")));

    Choose(frame, ID_Menu_SaveAll);
    EXPECT_EQ_SOON(wxS("Lumivox"), frame->GetTitle());
    EXPECT_EQ("Ann_Lee - First_Song.mp3 | FIRST SONG | ANN LEE\n"
              "Bob - Second.mp3 | SECOND | BOB\n"
              "Cleo - Third Song.MP3 | THIRD SONG | CLEO\n",
              folderTags());
}

// "Result for current file" follows the pattern as it is typed, key by key, while the
// box keeps the focus; Apply then uses the pattern shown.
TEST_F(FillTagEndToEnd, ThePreviewFollowsEachTypedChangeOfThePattern)
{
    makeFolder();
    MorvelFrame* frame = open();
    ASSERT_EQ_SOON(3, m_grid->GetNumberRows());
    Choose(frame, ID_Menu_FillTagWindow);
    m_grid->SetGridCursor(0, 0);
    ASSERT_EQ_SOON(wxS("Artist:"), preview().title(0));

    wxComboBox* box = page().patternBox();
    pointInto(box);
    box->SetFocus();
    ASSERT_TRUE_SOON(box->HasFocus());
    key('A', wxMOD_CONTROL);
    TypeText("%T");
    ASSERT_EQ_SOON(wxS("%T"), box->GetValue());
    EXPECT_EQ_SOON(wxS("Title:"), preview().title(0));
    EXPECT_EQ(wxS("Ann Lee - First Song"), preview().value(0));
    EXPECT_EQ(wxString(), preview().title(1));
    TypeText(" - %A");
    ASSERT_EQ_SOON(wxS("%T - %A"), box->GetValue());
    EXPECT_EQ_SOON(wxS("Artist:"), preview().title(1));
    EXPECT_EQ(wxS("Title:"), preview().title(0));
    EXPECT_EQ(wxS("Ann Lee"), preview().value(0));
    EXPECT_EQ(wxS("First Song"), preview().value(1));
    key(WXK_BACK);
    key(WXK_BACK);
    ASSERT_EQ_SOON(wxS("%T - "), box->GetValue());
    EXPECT_EQ_SOON(wxString(), preview().title(1));
    EXPECT_TRUE(box->HasFocus());
    TypeText("%A");

    // Apply with the focus still in the box.
    m_grid->ClearSelection();
    click(page().applyButton());
    EXPECT_EQ_SOON(Texts({"First Song", "Second", "Third Song"}), column(wxS("Artist")));
    EXPECT_EQ(Texts({"Ann Lee", "Keep", "Cleo"}), column(wxS("Title")));
    EXPECT_EQ(wxS("%T - %A"), box->GetValue());
    EXPECT_EQ(wxS("Title:"), preview().title(0));
    EXPECT_EQ(wxS("Ann Lee"), preview().value(0));

    // Emptied, then a placeholder from the prompt.
    pointInto(box);
    box->SetFocus();
    ASSERT_TRUE_SOON(box->HasFocus());
    key('A', wxMOD_CONTROL);
    key(WXK_DELETE);
    ASSERT_EQ_SOON(wxString(), box->GetValue());
    EXPECT_EQ_SOON(wxString(), preview().title(0));
    wxWindow* artist = nullptr;
    for (const auto& row : page().prompt().rows(PromptMain))
        if (row.second->GetLabel() == wxS("%A  or  %artist%"))
            artist = row.second;
    ASSERT_TRUE(artist);
    // The page scrolled to the row, as the user would.
    auto* scrolled = wxDynamicCast(page().panel()->GetChildren().front(), wxScrolledWindow);
    ASSERT_TRUE(scrolled);
    scrolled->Scroll(0, scrolled->CalcUnscrolledPosition(scrolled->ScreenToClient(artist->GetScreenPosition())).y / 10);
    ASSERT_TRUE_SOON(scrolled->GetScreenRect().Contains(artist->GetScreenRect().GetTopLeft()));
    ClickCentre(artist);
    ASSERT_EQ_SOON(wxS("%A"), box->GetValue());
    EXPECT_EQ_SOON(wxS("Artist:"), preview().title(0));
    EXPECT_EQ(wxS("Ann Lee - First Song"), preview().value(0));
}

// In the general view the preview shows what Apply writes into the ID3v2 half, in
// Unicode, not what the ID3v1 half can hold.
TEST_F(FillTagEndToEnd, GeneralViewPreviewsTheId3v2Half)
{
    const wxString name = wxString::FromUTF8("07 - Ünïcødé Ärtist - Ты и я.mp3");
    ASSERT_TRUE(WriteAll(m_music.file(name), ReadAll(FixturePath(wxS("id3v1.mp3")))));
    MorvelFrame* frame = open();
    ASSERT_EQ(1, m_grid->GetNumberRows());
    Choose(frame, ID_Menu_TagModeCommon);
    Choose(frame, ID_Menu_FillTagWindow);
    m_grid->SetGridCursor(0, 0);
    Settle();
    // (The input simulator types no Cyrillic letters: the pattern is chosen from the list.)
    page().patternBox()->Append(wxS("%R - %A - %T"));
    page().patternBox()->SetSelection(int(page().patternBox()->GetCount()) - 1);
    wxCommandEvent chosen(wxEVT_COMBOBOX, page().patternBox()->GetId());
    chosen.SetEventObject(page().patternBox());
    chosen.SetString(wxS("%R - %A - %T"));
    page().patternBox()->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ_SOON(Texts({"Track:", "Artist:", "Title:"}),
              (std::vector<wxString>{preview().title(0), preview().title(1), preview().title(2)}));
    EXPECT_EQ(Texts({"07", "Ünïcødé Ärtist", "Ты и я"}),
              (std::vector<wxString>{preview().value(0), preview().value(1), preview().value(2)}));

    click(page().onlyBlankCheck());
    click(page().applyButton());
    EXPECT_EQ_SOON(Texts({"07"}), column(wxS("Track")));
    EXPECT_EQ(Texts({"Ünïcødé Ärtist"}), column(wxS("Artist")));
    EXPECT_EQ(Texts({"Ты и я"}), column(wxS("Title")));
    Choose(frame, ID_Menu_SaveAll);
    EXPECT_EQ_SOON(name.utf8_string() + " | Ты и я | Ünïcødé Ärtist\n", folderTags());
}

TEST_F(FillTagEndToEnd, RowLabelMenuRefreshRulesAndGuards)
{
    makeFolder();
    MorvelFrame* frame = open();
    Choose(frame, ID_Menu_RenameWindow);
    Choose(frame, ID_Menu_ProcessorWindow);
    ASSERT_FALSE_SOON(paneShown());
    m_grid->SetGridCursor(1, 0);
    Settle();

    // The row-label menu offers the page and Apply; the page's item does what the View
    // item does.
    std::map<int, bool> enabled = rowMenu(1);
    EXPECT_TRUE(enabled[ID_Menu_FillTagWindow]);
    EXPECT_TRUE(enabled[ID_Menu_Apply]);
    chooseOnGrid(ID_Menu_FillTagWindow);
    EXPECT_TRUE_SOON(paneShown());
    EXPECT_EQ(ToolNotebook::FillTag, tools().selectedPage());
    EXPECT_EQ(wxS("%A - %T"), page().patternBox()->GetValue());
    EXPECT_TRUE(page().onlyBlankCheck()->GetValue());
    EXPECT_TRUE(page().underscoresCheck()->GetValue());
    EXPECT_EQ_SOON(wxS("Bob - Second.mp3"), preview().result());
    EXPECT_EQ(wxS("Bob"), preview().value(0));

    // A title typed into the grid leaves the preview; a new name and a view encoding
    // refresh it. (The focus goes to the grid first: leaving the pattern box counts as
    // a new pattern.)
    pointInto(m_grid);
    m_grid->SetFocus();
    Settle();
    const long start = preview().recomputations();
    editCell(1, wxS("Title"), wxS("Other"));
    EXPECT_EQ_SOON(Texts({"", "Other", ""}), column(wxS("Title")));
    EXPECT_EQ(start, preview().recomputations());
    editCell(1, wxS("Filename"), wxS("Dan - Fourth.mp3"));
    EXPECT_EQ_SOON(wxS("Dan - Fourth.mp3"), column(wxS("Filename"))[1]);
    EXPECT_EQ(start + 1, preview().recomputations());
    EXPECT_EQ(wxS("Dan - Fourth.mp3"), preview().result());
    EXPECT_EQ(wxS("Dan"), preview().value(0));
    const int cyrillic = frame->mainMenu().viewEncodingMenu()->FindItem(wxS("Cyrillic (Windows-1251)"));
    ASSERT_NE(wxNOT_FOUND, cyrillic);
    Choose(frame, cyrillic);
    EXPECT_EQ_SOON(start + 2, preview().recomputations());

    // A pattern without "%": history only, no file changed, no undo step.
    const size_t steps = UndoHistory::Instance().count();
    page().patternBox()->ChangeValue(wxS("Dan - Fourth"));
    chooseOnGrid(ID_Menu_Apply);
    EXPECT_EQ_SOON(wxS("Dan - Fourth"), page().history().front());
    EXPECT_EQ(steps, UndoHistory::Instance().count());
    EXPECT_EQ(Texts({"", "", ""}), column(wxS("Artist")));

    // No current file: the button is off, the row-label Apply still runs the page;
    // while a long operation is alive nothing runs.
    page().patternBox()->ChangeValue(wxS("%A - %T"));
    FilesChanger::Instance().setCurrentFile(-1);
    EXPECT_FALSE_SOON(page().applyButton()->IsEnabled());
    EXPECT_EQ(wxString(), preview().result());
    {
        LongOperation busy;
        chooseOnGrid(ID_Menu_Apply);
    }
    EXPECT_EQ(steps, UndoHistory::Instance().count());
    m_grid->ClearSelection();
    chooseOnGrid(ID_Menu_Apply);
    EXPECT_EQ_SOON(steps + 1, UndoHistory::Instance().count());
    EXPECT_EQ(Texts({"Ann Lee", "Dan", "Cleo"}), column(wxS("Artist")));
    EXPECT_EQ(Texts({"First Song", "Other", "Third Song"}), column(wxS("Title")));
}

TEST_F(FillTagEndToEnd, TheSettingsComeBackWithTheFrame)
{
    makeFolder();
    MorvelFrame* frame = open();
    Choose(frame, ID_Menu_FillTagWindow);
    m_grid->SetGridCursor(0, 0);
    Settle();
    page().patternBox()->ChangeValue(wxS("%A - %_"));
    click(page().applyButton());
    page().patternBox()->ChangeValue(wxS("%T"));
    click(page().underscoresCheck());
    click(page().onlyBlankCheck());
    click(radio(wxS("lo&wer")));
    page().promptPane()->Collapse(true);
    destroyFrame();

    buildFrame();
    EXPECT_EQ(ToolNotebook::FillTag, tools().selectedPage());
    EXPECT_EQ(Texts({"%A - %_", "%A - %T", "%T - %A", "%A - %T - %Y"}), page().history());
    EXPECT_EQ(wxS("%T"), page().patternBox()->GetValue());
    EXPECT_FALSE(page().underscoresCheck()->GetValue());
    EXPECT_FALSE(page().onlyBlankCheck()->GetValue());
    EXPECT_EQ(2, page().caseMode());
    EXPECT_FALSE(page().resultPane()->IsCollapsed());
    EXPECT_TRUE(page().promptPane()->IsCollapsed());
    // The rename page's history is its own.
    EXPECT_EQ(Texts({"%A - %T", "%T - %A", "%A - %T - %Y"}), tools().renameCtrl()->history());
}


// The picture of the fill page for the README: the frame at 1200x720 over the sample
// folder (LV_SAMPLES_DIR, else samples/) with "%R - %T" previewed on the first file;
// also written to LV_FILL_PANEL_OUT when that is set (scripts/screenshots.sh).
TEST_F(MainFrameFixture, FillPanelScreenshot)
{
    MorvelFrame* frame = openOverSamples();
    Choose(frame, ID_Menu_FillTagWindow);
    FTGrid* grid = FilesTableCtrl::Instance().grid();
    ASSERT_GT(grid->GetNumberRows(), 0);
    grid->SetGridCursor(0, 0);
    Settle();

    FillTagCtrl& page = *CtrlSingleton<FileProcessorCtrl>::Instance()->fillTagCtrl();
    wxComboBox* box = page.patternBox();
    pointInto(box);
    box->SetFocus();
    box->SelectAll();
    Settle();
    wxUIActionSimulator().Text("%R - %T");
    ASSERT_EQ_SOON(wxS("%R - %T"), box->GetValue());
    wxUIActionSimulator().Char(WXK_TAB);
    EXPECT_EQ_SOON(wxS("Track:"), page.preview().title(0));
    EXPECT_EQ(wxS("Title:"), page.preview().title(1));

    const wxImage image = CaptureScreenOf(frame);
    ASSERT_TRUE(image.IsOk());
    EXPECT_TRUE(SaveReadmeScreenshot(image, wxS("fill-panel"), "LV_FILL_PANEL_OUT"));
}
