/*
 * Exercises the batch tag editor, whose rows are each left alone, set to text (a %-pattern is
 * filled in per file) or marked to be emptied. The marked rows are written to the selected files,
 * or to every file when none is selected, as one undo step. The fixture installs a headless
 * progress sink, starts a core session, writes three small MP3 files into a temporary directory
 * and loads them, then shows the editor in a frame. Teardown runs the same steps in reverse. The
 * helpers drive the property grid as a user would (select a row, Tab into its editor, type,
 * Return) and wait for results with the _SOON assertions.
 */
#include "PanelsGuiSupport.h"

#include <memory>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>

#include "TempSettings.h"
#include "CommandIds.h"
#include "Mp3Maker.h"
#include "Singleton.h"
#include "core/CoreSession.h"
#include "core/CurrentFile.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/ProgressUi.h"
#include "core/SelFnumsFactory.h"
#include "core/UndoHistory.h"
#include "panels/fields/TagEditorCtrl.h"
#include "shell/RatingCtrl.h"
#include "shell/Resources.h"
#include "tag/CurrentEncoding.h"
#include "tag/CurrentTagMode.h"

namespace
{
using namespace mp3maker;

// Builds a file's bytes: an ID3v2 tag with title and artist frames, plus an album frame only when
// album is non-empty, followed by three MPEG frames.
std::string File(const std::string& title, const std::string& artist, const std::string& album)
{
    std::vector<std::pair<std::string, std::string>> frames = {{"TIT2", title}, {"TPE1", artist}};
    if (!album.empty())
        frames.push_back({"TALB", album});
    return Id3v23(frames, 64) + MpegFrames(3);
}

// The batch editor on a page of a test frame, over three loaded files whose rows the
// test selects through a vector.
class TagEditorGuiTest : public ::testing::Test
{
protected:
    // The progress sink and the session come before loading, and the editor is built last, over
    // m_files whose rows load() has filled.
    void SetUp() override
    {
        ProgressUi::Install(&m_progress);
        startSession();
        load({{wxS("a.mp3"), File("First Song", "Ann Lee", "")},
              {wxS("b.mp3"), File("Second", "Bob", "Blue")},
              {wxS("c.mp3"), File("Third", "Cy", "Green")}});
        buildEditor();
    }
    // The editor and its frame go before the session they were built over, and the progress sink
    // is uninstalled last, the reverse of SetUp.
    void TearDown() override
    {
        destroyEditor();
        m_session.reset();
        ProgressUi::Uninstall(&m_progress);
    }

    void startSession() { m_session = std::make_unique<CoreSession>(); }

    // Writes each file, fills the collection from the temporary directory, and makes m_files list
    // every loaded index from 0 to count-1. An ASSERT in a void helper returns only from the
    // helper, so the calling test carries on after a failure here.
    void load(const std::vector<std::pair<wxString, std::string>>& files)
    {
        for (const auto& f : files)
            ASSERT_TRUE(WriteAll(m_dir.file(f.first), f.second));
        ASSERT_TRUE(Singleton<FilesCollection>::Instance().fill(m_dir.path(), false));
        m_files.m_rows.clear();
        for (int i = 0; i < Singleton<FilesCollection>::Instance().count(); ++i)
            m_files.m_rows.push_back(i);
    }

    // The editor sits on a plain panel in a shown, laid-out frame, so focus and key presses reach
    // it. WaitPainted holds until the first paint is done, before any test sends input.
    void buildEditor()
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxS("Editor"), wxPoint(30, 30), wxSize(420, 760));
        auto* notebook = new wxPanel(m_frame);
        m_editor = std::make_unique<TagEditorCtrl>(notebook, m_files);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_editor->window(), 1, wxEXPAND);
        notebook->SetSizer(sizer);
        m_frame->Show();
        m_frame->Layout();
        WaitPainted(m_frame);
        PointInto(m_editor->window());
    }

    // The editor object is reset while its window still exists, and then the frame is destroyed.
    // Settle lets wx run the delayed destruction of the top-level window. m_frame is set to null,
    // so a second call does nothing.
    void destroyEditor()
    {
        m_editor.reset();
        if (m_frame)
            m_frame->Destroy();
        m_frame = nullptr;
        Settle();
    }

    // Makes a loaded index the current file. Settle lets the editor react, which is what enables
    // the Fill and Apply buttons.
    void makeCurrent(int fnum)
    {
        CurrentFile::Instance()->set(fnum, Singleton<FilesCollection>::Instance().file(fnum));
        Settle();
    }

    EditorPropertyGrid* grid() { return m_editor->activeGrid(); }
    wxPGProperty* row(const wxChar* name) { return grid()->GetPropertyByName(name); }
    wxString hint(const wxChar* name) { return row(name)->GetAttribute(wxPG_ATTR_HINT).GetString(); }
    // Marked means the row carries the grid's modified flag. The tests treat a marked row as a
    // field that apply() will write.
    bool marked(const wxChar* name) { return row(name)->HasFlag(wxPG_PROP_MODIFIED); }
    // Raw stored value of a field in the default tag mode, read straight from the files' changer
    // rather than from the grid.
    wxString field(int fnum, MP3FieldCode::Code code) { return FilesChanger::Instance().getRaw(fnum, MP3FieldCode(code)); }

    // Opens the row's editor as Tab does.
    void edit(const wxChar* name)
    {
        grid()->SelectProperty(row(name), false);
        grid()->SetFocus();
        Settle();
        PressKey(WXK_TAB);
        // If the editor never takes focus, the failure names the row. The ASSERT leaves only this
        // helper, not the test.
        ASSERT_TRUE_SOON(grid()->editorHasFocus()) << wxString(name);
    }
    // Returns once the row holds the text.
    void type(const wxChar* name, const char* text)
    {
        edit(name);
        TypeText(text);
        PressKey(WXK_RETURN);
        // FromUTF8 lets callers pass UTF-8 literals and compare them with the row's wide string.
        ASSERT_EQ_SOON(wxString::FromUTF8(text), row(name)->GetValueAsString());
    }
    // Clicks the first button of the selected row's button strip by handing the event straight to
    // the button's handler, with no mouse movement. It fails when the row shows no strip.
    void pressButton()
    {
        auto* strip = dynamic_cast<wxPGMultiButton*>(grid()->GetEditorControlSecondary());
        ASSERT_TRUE(strip);
        wxCommandEvent click(wxEVT_BUTTON, strip->GetButtonId(0));
        click.SetEventObject(strip->GetButton(0));
        strip->GetButton(0)->GetEventHandler()->ProcessEvent(click);
        Settle();
    }
    // The row button shows a tick while its field is left alone, and a cross once the field is
    // marked to be emptied or set.
    bool showsTick() { return grid()->buttonOf(grid()->GetSelection())->showsTick(); }
    // Sends a menu command id through the editor's edit routing. The result says whether an open
    // field editor handled it.
    bool editCommand(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        return m_editor->processEditEvent(event);
    }

    TempSettings m_settings;
    TempDir m_dir;
    HeadlessProgress m_progress;
    std::unique_ptr<CoreSession> m_session;
    // Selection source the editor is built over: m_rows lists every loaded file and m_selected the
    // chosen subset, where an empty subset means every file.
    VectorSelFnumsFactory m_files{m_progress};
    // Owned by wx once created, so it is released through Destroy() and never deleted directly.
    wxFrame* m_frame = nullptr;
    std::unique_ptr<TagEditorCtrl> m_editor;
};

// A fresh editor has 34 rows, all empty, unmarked and hinting that the field is left alone. With
// nothing marked, apply() returns false and records no undo step.
TEST_F(TagEditorGuiTest, FreshEditorLeavesEveryFieldAloneAndAppliesNothing)
{
    ASSERT_EQ(34u, grid()->propertyRows().size());
    for (wxPGProperty* r : grid()->propertyRows())
    {
        EXPECT_EQ(DontChangeHint(), r->GetAttribute(wxPG_ATTR_HINT).GetString()) << r->GetName();
        EXPECT_FALSE(r->HasFlag(wxPG_PROP_MODIFIED)) << r->GetName();
        EXPECT_EQ(wxString(), r->GetValueAsString());
    }
    edit(wxS("Title"));
    EXPECT_TRUE(showsTick());
    EXPECT_TRUE(RowButton::TickBitmap().IsOk());
    EXPECT_TRUE(RowButton::CrossBitmap().IsOk());
    const size_t steps = UndoHistory::Instance().count();
    EXPECT_FALSE(m_editor->apply());
    EXPECT_EQ(steps, UndoHistory::Instance().count());
}

// Applying through the button writes the title only to the selected files 0 and 2, as one undo
// step, and one undo restores both files.
TEST_F(TagEditorGuiTest, TypedTitleGoesToTheSelectedFilesOrAllInOneStep)
{
    makeCurrent(0);
    type(wxS("Title"), "New Title");
    EXPECT_TRUE(marked(wxS("Title")));

    m_files.m_selected = {0, 2};
    const size_t steps = UndoHistory::Instance().count();
    // The button is enabled only because makeCurrent(0) gave the editor a current file.
    ASSERT_TRUE(m_editor->window()->m_apply->IsEnabled());
    wxCommandEvent click(wxEVT_BUTTON, m_editor->window()->m_apply->GetId());
    m_editor->window()->m_apply->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(wxS("New Title"), field(0, MP3FieldCode::Title));
    EXPECT_EQ(wxS("Second"), field(1, MP3FieldCode::Title));
    EXPECT_EQ(wxS("New Title"), field(2, MP3FieldCode::Title));
    EXPECT_EQ(steps + 1, UndoHistory::Instance().count());
    // The rows keep their states.
    EXPECT_EQ(wxS("New Title"), row(wxS("Title"))->GetValueAsString());

    UndoHistory::Instance().undo();
    EXPECT_EQ(wxS("First Song"), field(0, MP3FieldCode::Title));
    EXPECT_EQ(wxS("Third"), field(2, MP3FieldCode::Title));

    // Nothing selected: every file; a pattern per file.
    m_files.m_selected.clear();
    // changeValue sets the row directly, without opening its editor.
    grid()->changeValue(row(wxS("Title")), wxS("%A - %T"));
    // The pattern is expanded per file: file 2 gets its own artist, then ' - ', then its title
    // 'Third'.
    EXPECT_TRUE(m_editor->apply());
    EXPECT_EQ(wxS("Ann Lee - First Song"), field(0, MP3FieldCode::Title));
    EXPECT_EQ(wxS("Bob - Second"), field(1, MP3FieldCode::Title));
    EXPECT_EQ(wxS("Cy - Third"), field(2, MP3FieldCode::Title));
}

// The row button switches a field between empty-it and leave-alone. While an editor holds text
// that was not yet entered, the button takes that text instead.
TEST_F(TagEditorGuiTest, ButtonMarksAFieldToBeEmptiedAndBackToLeftAlone)
{
    // Comment held by one file, emptied everywhere.
    FilesChanger::Instance().setRaw(1, wxS("note"), MP3FieldCode(MP3FieldCode::Comment), CommonTag);
    edit(wxS("Comment"));
    pressButton();
    EXPECT_TRUE(marked(wxS("Comment")));
    EXPECT_EQ(EmptyHint(), hint(wxS("Comment")));
    EXPECT_FALSE(showsTick());
    EXPECT_TRUE(m_editor->apply());
    EXPECT_EQ(wxString(), field(1, MP3FieldCode::Comment));

    // Pressed again: left alone, empty.
    pressButton();
    EXPECT_FALSE(marked(wxS("Comment")));
    EXPECT_EQ(DontChangeHint(), hint(wxS("Comment")));
    EXPECT_TRUE(showsTick());

    // Typed but not entered: the button takes the text.
    edit(wxS("Album"));
    TypeText("Typed");
    pressButton();
    EXPECT_EQ(wxS("Typed"), row(wxS("Album"))->GetValueAsString());
    EXPECT_TRUE(marked(wxS("Album")));
    EXPECT_FALSE(showsTick());

    // A typed and deleted value: left alone again, with the tick.
    type(wxS("Year"), "1999");
    EXPECT_TRUE(marked(wxS("Year")));
    edit(wxS("Year"));
    // Select-all, Delete and Return enter an empty value, which the grid treats as leave-alone
    // rather than empty-it.
    PressKey('A', wxMOD_CONTROL);
    PressKey(WXK_DELETE);
    PressKey(WXK_RETURN);
    EXPECT_FALSE_SOON(marked(wxS("Year")));
    EXPECT_EQ(DontChangeHint(), hint(wxS("Year")));
    EXPECT_TRUE(showsTick());
}

// A double click on a row, and Insert with the grid focused, both switch the row as the button
// does: first to empty-it, then back.
TEST_F(TagEditorGuiTest, DoubleClickAndInsertActAsTheButton)
{
    grid()->SelectProperty(row(wxS("Comment")), false);
    Settle();
    // The event is built and processed directly, carrying the row and the grid as its source, as a
    // real double click would.
    wxPropertyGridEvent dclick(wxEVT_PG_DOUBLE_CLICK, grid()->GetId());
    dclick.SetProperty(row(wxS("Comment")));
    dclick.SetEventObject(grid());
    grid()->GetEventHandler()->ProcessEvent(dclick);
    EXPECT_EQ_SOON(EmptyHint(), hint(wxS("Comment")));
    EXPECT_TRUE(marked(wxS("Comment")));

    grid()->SetFocus();
    Settle();
    PressKey(WXK_INSERT);
    EXPECT_EQ_SOON(DontChangeHint(), hint(wxS("Comment")));
    EXPECT_FALSE(marked(wxS("Comment")));
}

// With no current file, Fill and Apply are disabled. Fill copies the current file's values into
// the rows and marks those it sets. A field the file lacks, such as Album for a.mp3, stays
// unmarked with the leave-alone hint. Clear then empties and unmarks the rows.
TEST_F(TagEditorGuiTest, FillTakesTheCurrentFileAndClearEmpties)
{
    wxButton* fill = m_editor->window()->m_fill;
    EXPECT_FALSE(fill->IsEnabled());
    EXPECT_FALSE(m_editor->window()->m_apply->IsEnabled());
    makeCurrent(0);
    EXPECT_TRUE(fill->IsEnabled());

    wxCommandEvent click(wxEVT_BUTTON, fill->GetId());
    fill->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(wxS("First Song"), row(wxS("Title"))->GetValueAsString());
    EXPECT_TRUE(marked(wxS("Title")));
    EXPECT_EQ(wxS("a.mp3"), row(wxS("Filename"))->GetValueAsString());
    EXPECT_FALSE(marked(wxS("Album")));
    EXPECT_EQ(DontChangeHint(), hint(wxS("Album")));
    SaveScreenshot(m_frame, wxS("panels-editor-filled"));

    wxCommandEvent clear(wxEVT_BUTTON, m_editor->window()->m_clear->GetId());
    m_editor->window()->m_clear->GetEventHandler()->ProcessEvent(clear);
    EXPECT_FALSE(marked(wxS("Title")));
    EXPECT_EQ(wxString(), row(wxS("Title"))->GetValueAsString());
}

// Reloads with files that carry only an ID3v1 tag, in the ID3v1 mode and with a chosen view
// encoding. Fill must show the 8-bit title in that encoding, and apply must write the same bytes
// back.
TEST_F(TagEditorGuiTest, FillReadsEightBitTextInTheViewEncoding)
{
    // TearDown is called by hand to drop the default files, editor and session. SetUp's steps are
    // then repeated with other files, and gtest still runs TearDown at the end.
    TearDown();
    ProgressUi::Install(&m_progress);
    startSession();
    // Raw 8-bit title bytes. After apply they are compared byte for byte.
    const std::string title = "\xCF\xF0\xE8\xE2\xE5\xF2";
    load({{wxS("a.mp3"), MpegFrames(3) + Id3v1(title, "A", "")},
          {wxS("b.mp3"), MpegFrames(3) + Id3v1("b", "B", "")},
          {wxS("c.mp3"), MpegFrames(3) + Id3v1("c", "C", "")}});
    // The mode and encoding are set before buildEditor, so the editor starts on its ID3v1 grid
    // with 9 rows.
    CurrentTagMode::Instance()->set(Id3v1Tag);
    Singleton<CurrentEncoding>::Instance().set(wxS("windows-1251"));
    buildEditor();
    makeCurrent(0);
    ASSERT_EQ(m_editor->m_v1pg, grid());
    ASSERT_EQ(9u, grid()->propertyRows().size());

    wxCommandEvent click(wxEVT_BUTTON, m_editor->window()->m_fill->GetId());
    m_editor->window()->m_fill->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(wxString::FromUTF8("Привет"), row(wxS("Title"))->GetValueAsString());
    // Only the title goes out.
    for (wxPGProperty* r : grid()->propertyRows())
        if (r->GetName() != wxS("Title") && r->GetName() != wxS("Artist") && r->GetName() != wxS("Filename") &&
            r->GetName() != wxS("Year") && r->GetName() != wxS("Genre"))
            grid()->changeValue(r, wxString());
    for (const wxChar* name : {wxS("Artist"), wxS("Filename"), wxS("Year"), wxS("Genre")})
    {
        grid()->SelectProperty(row(name), false);
        Settle();
        pressButton();
    }
    for (const auto& mark : grid()->marks())
        EXPECT_EQ(wxS("Title"), mark.first);
    EXPECT_TRUE(m_editor->apply());
    // From8BitData keeps each byte as one character, so every file's stored title must match the
    // original bytes exactly.
    const wxString bytes = wxString::From8BitData(title.data(), title.size());
    for (int fnum = 0; fnum < 3; ++fnum)
        EXPECT_EQ(bytes, FilesChanger::Instance().getRaw(fnum, MP3FieldCode(MP3FieldCode::Title), Id3v1Tag))
            << fnum;
}

// Each tag mode has its own grid and rows. A title marked on the ID3v2 grid is unmarked on the
// ID3v1 grid, and the ID3v1 artist does not touch the ID3v2 rows. Values holding '=', a backslash
// and ';Filename=' must come back unchanged after a rebuild, as must an empty-it mark and the
// ID3v1 artist.
TEST_F(TagEditorGuiTest, ModesKeepTheirMarksAndMarksSurviveARebuild)
{
    type(wxS("Title"), "a=b\\c");
    grid()->changeValue(row(wxS("Comment")), wxS("x;Filename=y"));
    grid()->SelectProperty(row(wxS("Album")), false);
    Settle();
    pressButton();

    CurrentTagMode::Instance()->set(Id3v1Tag);
    EXPECT_EQ_SOON(m_editor->m_v1pg, grid());
    EXPECT_TRUE(m_editor->m_v1pg->IsShown());
    EXPECT_FALSE(m_editor->m_v2pg->IsShown());
    EXPECT_FALSE(marked(wxS("Title")));
    type(wxS("Artist"), "One");
    CurrentTagMode::Instance()->set(Id3v2Tag);
    EXPECT_EQ_SOON(m_editor->m_v2pg, grid());
    EXPECT_EQ(wxS("a=b\\c"), row(wxS("Title"))->GetValueAsString());

    // Written at destruction, read at construction.
    destroyEditor();
    // reopen() makes the settings read back what the destroyed editor stored, before the new
    // editor loads them.
    m_settings.reopen();
    buildEditor();
    EXPECT_EQ(m_editor->m_v2pg, grid());
    EXPECT_EQ(wxS("a=b\\c"), row(wxS("Title"))->GetValueAsString());
    EXPECT_EQ(wxS("x;Filename=y"), row(wxS("Comment"))->GetValueAsString());
    EXPECT_TRUE(marked(wxS("Album")));
    EXPECT_EQ(EmptyHint(), hint(wxS("Album")));
    EXPECT_FALSE(marked(wxS("Filename")));
    EXPECT_EQ(DontChangeHint(), hint(wxS("Filename")));
    EXPECT_EQ(wxS("One"), m_editor->m_v1pg->GetPropertyByName(wxS("Artist"))->GetValueAsString());
}

// While a row editor has focus, edit commands act on its text: copy to the clipboard, case changes
// and paste in place. Delete clears the row and unmarks it. Save is not an edit command, so it
// comes back unhandled.
TEST_F(TagEditorGuiTest, EditCommandsReachAnOpenFieldEditor)
{
    type(wxS("Title"), "quiet song");
    edit(wxS("Title"));
    EXPECT_TRUE(m_editor->editorHasFocus());
    EXPECT_TRUE(editCommand(ID_Menu_Copy));
    EXPECT_EQ(wxS("quiet song"), ReadClipboard());
    EXPECT_TRUE(editCommand(ID_Menu_Upper));
    EXPECT_EQ(wxS("QUIET SONG"), row(wxS("Title"))->GetValueAsString());
    SetClipboardText(wxS("pasted"));
    EXPECT_TRUE(editCommand(ID_Menu_Paste));
    EXPECT_EQ(wxS("pasted"), row(wxS("Title"))->GetValueAsString());
    EXPECT_TRUE(editCommand(ID_Menu_CapitalizeFirst));
    EXPECT_EQ(wxS("Pasted"), row(wxS("Title"))->GetValueAsString());
    EXPECT_TRUE(editCommand(ID_Menu_Delete));
    EXPECT_FALSE(marked(wxS("Title")));
    EXPECT_FALSE(editCommand(ID_Menu_Save));

    // The grid itself focused: no editor has the focus.
    grid()->SetFocus();
    EXPECT_FALSE_SOON(m_editor->editorHasFocus());
}

// The context menu has six items: the four clipboard commands, a separator and a case submenu with
// four commands. Commands processed on the menu's own handler reach the selected row.
TEST_F(TagEditorGuiTest, ContextMenuOffersTheEditCommands)
{
    wxMenu* menu = m_editor->menu();
    ASSERT_EQ(6u, menu->GetMenuItemCount());
    const int ids[] = {ID_Menu_Cut, ID_Menu_Copy, ID_Menu_Paste, ID_Menu_Delete};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ids[i], menu->FindItemByPosition(i)->GetId());
    EXPECT_TRUE(menu->FindItemByPosition(4)->IsSeparator());
    wxMenuItem* changeCase = menu->FindItemByPosition(5);
    EXPECT_EQ(wxS("C&hange case"), changeCase->GetItemLabel());
    ASSERT_TRUE(changeCase->GetSubMenu());
    const int cases[] = {ID_Menu_Upper, ID_Menu_Lower, ID_Menu_CapitalizeFirst, ID_Menu_CapitalizeWords};
    ASSERT_EQ(4u, changeCase->GetSubMenu()->GetMenuItemCount());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cases[i], changeCase->GetSubMenu()->FindItemByPosition(i)->GetId());
    // The menu's commands come to the editor.
    type(wxS("Album"), "lower");
    grid()->SelectProperty(row(wxS("Album")), false);
    wxCommandEvent upper(wxEVT_MENU, ID_Menu_Upper);
    menu->GetEventHandler()->ProcessEvent(upper);
    EXPECT_EQ(wxS("LOWER"), row(wxS("Album"))->GetValueAsString());
}

// Inside a LongOperation, apply() refuses to run and Fill does nothing, so both the file and the
// row keep their values.
TEST_F(TagEditorGuiTest, NothingRunsDuringALongOperation)
{
    makeCurrent(0);
    grid()->changeValue(row(wxS("Title")), wxS("Busy"));
    {
        LongOperation busy;
        EXPECT_FALSE(m_editor->apply());
        wxCommandEvent click(wxEVT_BUTTON, m_editor->window()->m_fill->GetId());
        m_editor->window()->m_fill->GetEventHandler()->ProcessEvent(click);
    }
    EXPECT_EQ(wxS("First Song"), field(0, MP3FieldCode::Title));
    EXPECT_EQ(wxS("Busy"), row(wxS("Title"))->GetValueAsString());
    // Without a current file the page's buttons are off, apply still runs.
    CurrentFile::Instance()->clear();
    EXPECT_FALSE_SOON(m_editor->window()->m_apply->IsEnabled());
    EXPECT_TRUE(m_editor->apply());
    EXPECT_EQ(wxS("Busy"), field(0, MP3FieldCode::Title));
}

// A genre typed and left with Tab is kept as free text. The rating row swaps in a RatingCtrl
// editor only while it is selected.
TEST_F(TagEditorGuiTest, GenreAndRatingRows)
{
    // Typed into the genre box and left without choosing from the list.
    edit(wxS("Genre"));
    TypeText("My Genre");
    PressKey(WXK_TAB);
    EXPECT_EQ_SOON(wxS("My Genre"), row(wxS("Genre"))->GetValueAsString());
    EXPECT_TRUE(marked(wxS("Genre")));

    // The rating row edits with the rating control, the others draw stars.
    grid()->SelectProperty(row(wxS("Rating")), false);
    ASSERT_TRUE_SOON(wxDynamicCast(grid()->GetEditorControl(), RatingCtrl));
    auto* rating = wxDynamicCast(grid()->GetEditorControl(), RatingCtrl);
    rating->setValue(wxS("153"));
    EXPECT_EQ_SOON(wxS("153"), row(wxS("Rating"))->GetValueAsString());
    EXPECT_TRUE(marked(wxS("Rating")));
    grid()->SelectProperty(row(wxS("Title")), false);
    EXPECT_FALSE_SOON(wxDynamicCast(grid()->GetEditorControl(), RatingCtrl));

    EXPECT_TRUE(m_editor->apply());
    // AfterLast returns the whole string when there is no ')', so this check holds whether or not
    // the stored genre has a leading part in parentheses.
    EXPECT_EQ(wxS("My Genre"), FilesChanger::Instance().getRaw(0, MP3FieldCode(MP3FieldCode::Genre)).AfterLast(')'));
    EXPECT_EQ(wxS("153"), field(0, MP3FieldCode::Rating));
}

// Draws rating values into a white 200 by 24 bitmap and counts stars by sampling the middle pixel
// of six star-wide slots that start at x=2. A pixel counts as a star when red is above 200 and
// blue below 120. For a star 16 pixels wide the samples fall at x = 10, 26, 42 and so on. Values
// 20, 51, 72 and 255 give 0, 1, 2 and 5 stars, and a non-number gives none.
TEST_F(TagEditorGuiTest, RatingCellsDrawTheirStars)
{
    const wxBitmap star = LoadPngResource(wxS("rating_16.png"));
    ASSERT_TRUE(star.IsOk());
    RatingEditor editor;
    auto stars = [&](const wxChar* value) {
        wxBitmap canvas(200, 24);
        wxMemoryDC dc(canvas);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        editor.DrawValue(dc, wxRect(0, 0, 200, 24), nullptr, value);
        // The bitmap must be deselected from the DC before ConvertToImage reads its pixels.
        dc.SelectObject(wxNullBitmap);
        const wxImage image = canvas.ConvertToImage();
        int count = 0;
        for (int i = 0; i < 6; ++i)
        {
            const int x = 2 + i * star.GetWidth() + star.GetWidth() / 2;
            if (image.GetBlue(x, 12) < 120 && image.GetRed(x, 12) > 200)
                ++count;
        }
        return count;
    };
    EXPECT_EQ(0, stars(wxS("20")));
    EXPECT_EQ(1, stars(wxS("51")));
    EXPECT_EQ(2, stars(wxS("72")));
    EXPECT_EQ(5, stars(wxS("255")));
    EXPECT_EQ(0, stars(wxS("x")));
}
} // namespace
