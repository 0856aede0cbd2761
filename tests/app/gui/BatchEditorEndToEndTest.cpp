/*
 * These tests drive the batch "Editor" page end to end, from a main frame built by the fixture.
 * SetUp writes three tagged MP3 files into a temporary folder, and loadFolder types that folder's
 * path and presses Go, so the files grid lists them. Helpers reach the editor through the
 * processor control's singleton, edit rows with simulated keys, and send menu and button events
 * straight to their handlers, each followed by Settle. Results are checked in three places: raw
 * field values in FilesChanger, the undo count, and, after Save All, a separate Python reader of
 * the written tags.
 */
#include "MainFrameFixture.h"

#include <map>
#include <memory>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/uiaction.h>

#include "CommandIds.h"
#include "DarkThemeRun.h"
#include "Mp3Maker.h"
#include "ScriptedPrompter.h"
#include "core/CurrentFile.h"
#include "core/FilesChanger.h"
#include "core/ProgressUi.h"
#include "core/Prompter.h"
#include "core/UndoHistory.h"
#include "grid/FTGrid.h"
#include "grid/FilesTableCtrl.h"
#include "panels/processor/FileProcessorCtrl.h"
#include "panels/fields/TagEditorCtrl.h"
#include "shell/CtrlSingleton.h"
#include "shell/DirTreeCtrl.h"
#include "shell/RatingCtrl.h"
#include "tag/CurrentEncoding.h"
#include "Singleton.h"

namespace
{
using namespace mp3maker;

// Title and artist frames are always written; the album frame only when album is non-empty, and
// the COMM frame only when comment is non-empty. The COMM body follows the ID3 layout: an encoding
// byte of zero, the language, an empty description closed by a zero byte, then the text. Three
// MPEG frames follow the tag.
std::string Tagged(const std::string& title, const std::string& artist, const std::string& album,
                   const std::string& comment = std::string())
{
    std::vector<std::pair<std::string, std::string>> frames = {{"TIT2", title}, {"TPE1", artist}};
    if (!album.empty())
        frames.push_back({"TALB", album});
    std::string raw;
    if (!comment.empty())
        raw = Frame("COMM", std::string(1, '\0') + "eng" + std::string(1, '\0') + comment);
    return Id3v23(frames, 64, raw) + MpegFrames(3);
}

// An empty string comes back both when the clipboard can't be opened and when it holds no text.
// The locker closes the clipboard when it leaves scope.
wxString ClipboardTextOf()
{
    wxClipboardLocker lock;
    wxTextDataObject data;
    if (!lock || !wxTheClipboard->GetData(data))
        return wxString();
    return data.GetText();
}

// title|artist|album|comment|genre|rating as mutagen reads the file ("-" for none).
std::string Mutagen(const wxString& path)
{
    // The path is the script's one argument. A field prints "-" when its frame is absent or has no
    // text, and the rating is taken from the first POPM frame only.
    return PythonLine("import sys, mutagen.id3\n"
                      "t = mutagen.id3.ID3(sys.argv[1])\n"
                      "def f(k):\n"
                      "    v = t.getall(k)\n"
                      "    return str(v[0].text[0]) if v and v[0].text else '-'\n"
                      "p = t.getall('POPM')\n"
                      "print(f('TIT2'), f('TPE1'), f('TALB'), f('COMM'), f('TCON'), p[0].rating if p else '-', sep='|')\n",
                      {std::string(path.utf8_str())});
}

// The batch editor as a user meets it: the frame as the program builds it, three
// files typed into the path box, the "Editor" page of the "Processor" pane.
class BatchEditorEndToEnd : public MainFrameFixture
{
protected:
    // The three files differ on purpose: a.mp3 has a comment but no album, while b and c have
    // albums but no comment. Later checks, such as a kept comment and "-" for a.mp3's album, rest
    // on this.
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        m_prompts = std::make_unique<PrompterScope>(m_prompter);
        ASSERT_TRUE(WriteAll(m_music.file(wxS("a.mp3")), Tagged("First Song", "Ann Lee", "", "keep me")));
        ASSERT_TRUE(WriteAll(m_music.file(wxS("b.mp3")), Tagged("Second", "Bob", "Blue")));
        ASSERT_TRUE(WriteAll(m_music.file(wxS("c.mp3")), Tagged("Third", "Cy", "Green")));
    }
    // The scripted prompter stays installed while the base fixture tears the frame down, and is
    // released only afterwards.
    void TearDown() override
    {
        MainFrameFixture::TearDown();
        m_prompts.reset();
    }

    // The test that needs the page before any file exists calls buildFrame and loadFolder
    // separately instead.
    void open()
    {
        buildFrame();
        loadFolder();
    }
    void loadFolder()
    {
        DirTreeCtrl& tree = m_frame->dirTree();
        // The pointer is moved into the box and the box is focused and emptied, and Settle runs
        // before typing, so the simulated keys land in an empty, focused box.
        PointInto(tree.pathBox());
        tree.pathBox()->SetFocus();
        tree.pathBox()->ChangeValue(wxString());
        Settle();
        wxUIActionSimulator().Text(m_music.path().utf8_str());
        ASSERT_EQ_SOON(m_music.path(), tree.pathBox()->GetValue());
        // The Go event goes straight to the button's handler once the typed path has arrived.
        wxCommandEvent go(wxEVT_BUTTON, tree.goButton()->GetId());
        go.SetEventObject(tree.goButton());
        tree.goButton()->GetEventHandler()->ProcessEvent(go);
        // m_grid is taken only here, so helpers that use it need open or loadFolder to have run;
        // waiting for three rows confirms the folder was listed.
        m_grid = FilesTableCtrl::Instance().grid();
        ASSERT_EQ_SOON(3, m_grid->GetNumberRows());
    }

    FileProcessorCtrl* tools() { return CtrlSingleton<FileProcessorCtrl>::Instance(); }
    TagEditorCtrl* editor() { return tools()->editorCtrl(); }
    // The active grid changes with F2 and F3, so row, hint and marked follow whichever grid is
    // shown.
    EditorPropertyGrid* grid() { return editor()->activeGrid(); }
    wxPGProperty* row(const wxChar* name) { return grid()->GetPropertyByName(name); }
    wxString hint(const wxChar* name) { return row(name)->GetAttribute(wxPG_ATTR_HINT).GetString(); }
    bool marked(const wxChar* name) { return row(name)->HasFlag(wxPG_PROP_MODIFIED); }
    // Reads through FilesChanger, so the tests use it to see applied values before any save.
    wxString title(int fnum) { return FilesChanger::Instance().getRaw(fnum, MP3FieldCode(MP3FieldCode::Title)); }

    // Settle lets queued events run before the caller checks anything.
    void choose(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        m_frame->GetEventHandler()->ProcessEvent(event);
        Settle();
    }
    // An item of the grid's row-label menu, chosen.
    void rowLabelItem(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_grid);
        m_grid->GetEventHandler()->ProcessEvent(event);
        Settle();
    }
    void click(wxButton* button)
    {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
        Settle();
    }
    // Makes a grid row the current file, as a click on it does.
    void current(int gridRow)
    {
        // The check waits until CurrentFile reports a file, which Fill and Apply depend on.
        m_grid->SetGridCursor(gridRow, 0);
        ASSERT_TRUE_SOON(CurrentFile::Instance()->file());
    }
    // The row is selected without opening its editor; Tab from the focused grid is what opens it.
    // The failure message names the row.
    void edit(const wxChar* name)
    {
        grid()->SelectProperty(row(name), false);
        PointInto(grid());
        grid()->SetFocus();
        Settle();
        PressKey(WXK_TAB);
        ASSERT_TRUE_SOON(grid()->editorHasFocus()) << wxString(name);
    }
    // Returns once the row holds the text.
    void type(const wxChar* name, const char* text)
    {
        edit(name);
        TypeText(text);
        PressKey(WXK_RETURN);
        ASSERT_EQ_SOON(wxString::FromUTF8(text), row(name)->GetValueAsString());
    }
    void pressButton(const wxChar* name)
    {
        // Selecting the row first matters because the grid's pressButton acts on the selected row.
        grid()->SelectProperty(row(name), false);
        Settle();
        grid()->pressButton();
        Settle();
    }

    TempDir m_music;
    // Answers prompts from a script and records each question in asked, which a later test reads.
    ScriptedPrompter m_prompter;
    std::unique_ptr<PrompterScope> m_prompts;
    // Stays null until loadFolder, or a test, fetches the files grid.
    FTGrid* m_grid = nullptr;
};
} // namespace

TEST_F(BatchEditorEndToEnd, TypedFieldsGoToTheSelectedOrAllFilesInOneStep)
{
    open();
    // View ▸ "Editor window" shows the page, also with the pane hidden.
    m_frame->auiManager().showPane(ID_Menu_ProcessorWindow, false);
    choose(ID_Menu_EditorWindow);
    EXPECT_TRUE_SOON(m_frame->auiManager().isPaneShown(ID_Menu_ProcessorWindow));
    EXPECT_EQ(ToolNotebook::Editor, tools()->selectedPage());
    // The grid's row-label item does the same.
    tools()->showPage(ID_Menu_RenameWindow);
    // The popper records each item's enabled state instead of showing the menu.
    std::map<int, bool> enabled;
    m_grid->setMenuPopper([&](wxMenu* menu, const wxPoint&) {
        for (const wxMenuItem* item : menu->GetMenuItems())
            enabled[item->GetId()] = item->IsEnabled();
    });
    // A right click on row 1's label; column -1 marks the label area, not a cell.
    wxGridEvent right(m_grid->GetId(), wxEVT_GRID_LABEL_RIGHT_CLICK, m_grid, 1, -1);
    m_grid->GetEventHandler()->ProcessEvent(right);
    EXPECT_TRUE(enabled[ID_Menu_EditorWindow]);
    rowLabelItem(ID_Menu_EditorWindow);
    EXPECT_EQ_SOON(ToolNotebook::Editor, tools()->selectedPage());

    // A fresh editor: every row left alone; Apply writes nothing.
    ASSERT_EQ(34u, grid()->propertyRows().size());
    for (wxPGProperty* r : grid()->propertyRows())
        EXPECT_EQ(DontChangeHint(), r->GetAttribute(wxPG_ATTR_HINT).GetString()) << r->GetName();
    current(0);
    // With every row at "don't change", Apply must add no undo step; this count is the baseline.
    const size_t steps = UndoHistory::Instance().count();
    click(editor()->window()->m_apply);
    EXPECT_EQ(steps, UndoHistory::Instance().count());

    // A typed title over two selected rows: one step.
    type(wxS("Title"), "Common Title");
    m_grid->SelectRow(0);
    // The true argument adds to the selection, so rows 0 and 2 are selected and row 1 is left out.
    m_grid->SelectRow(2, true);
    click(editor()->window()->m_apply);
    EXPECT_EQ_SOON(wxS("Common Title"), title(0));
    EXPECT_EQ(wxS("Second"), title(1));
    EXPECT_EQ(wxS("Common Title"), title(2));
    // Two files changed by one Apply make a single undo step.
    EXPECT_EQ(steps + 1, UndoHistory::Instance().count());
    choose(ID_Menu_Undo);
    EXPECT_EQ_SOON(wxS("First Song"), title(0));

    // No row selected: all three, a pattern per file, the genre as shown, the stars'
    // value.
    m_grid->ClearSelection();
    // changeValue sets the row without opening an editor, as the next check confirms.
    grid()->changeValue(row(wxS("Title")), wxS("%A - %T"));
    EXPECT_FALSE(grid()->editorHasFocus());
    edit(wxS("Genre"));
    TypeText("Folk Noise");
    // Tab, not Return, commits the genre here.
    PressKey(WXK_TAB);
    ASSERT_EQ_SOON(wxS("Folk Noise"), row(wxS("Genre"))->GetValueAsString());
    grid()->SelectProperty(row(wxS("Rating")), false);
    // Waits for the row's editor control to be the star control before using it.
    ASSERT_TRUE_SOON(wxDynamicCast(grid()->GetEditorControl(), RatingCtrl));
    auto* stars = wxDynamicCast(grid()->GetEditorControl(), RatingCtrl);
    stars->setValue(wxS("204"));
    ASSERT_EQ_SOON(wxS("204"), row(wxS("Rating"))->GetValueAsString());
    rowLabelItem(ID_Menu_Apply);
    EXPECT_EQ_SOON(wxS("Ann Lee - First Song"), title(0));
    EXPECT_EQ(wxS("Bob - Second"), title(1));
    EXPECT_EQ(wxS("Cy - Third"), title(2));
    choose(ID_Menu_SaveAll);
    // a.mp3 keeps its comment and has no album because those rows stayed "don't change"; the title
    // pattern joins each file's artist, " - " and its old title.
    EXPECT_EQ("Ann Lee - First Song|Ann Lee|-|keep me|Folk Noise|204", Mutagen(m_music.file(wxS("a.mp3"))));
    EXPECT_EQ("Cy - Third|Cy|Green|-|Folk Noise|204", Mutagen(m_music.file(wxS("c.mp3"))));
}

TEST_F(BatchEditorEndToEnd, ButtonEmptiesAFieldEverywhere)
{
    open();
    choose(ID_Menu_EditorWindow);
    current(1);
    // The button sets the row to the empty hint, meaning the field is cleared in every file, and
    // its tick goes away.
    pressButton(wxS("Comment"));
    EXPECT_EQ_SOON(EmptyHint(), hint(wxS("Comment")));
    EXPECT_FALSE(grid()->buttonOf(row(wxS("Comment")))->showsTick());
    click(editor()->window()->m_apply);
    choose(ID_Menu_SaveAll);
    // Genre and rating read "-" because this test never sets them.
    EXPECT_EQ("First Song|Ann Lee|-|-|-|-", Mutagen(m_music.file(wxS("a.mp3"))));

    // Typed and deleted: left alone again; a double click and Insert act as the button.
    type(wxS("Album"), "Gone");
    EXPECT_TRUE_SOON(marked(wxS("Album")));
    edit(wxS("Album"));
    // Select-all, Delete and Return leave the text empty, which puts the row back to "don't
    // change", not to empty.
    PressKey('A', wxMOD_CONTROL);
    PressKey(WXK_DELETE);
    PressKey(WXK_RETURN);
    EXPECT_EQ_SOON(DontChangeHint(), hint(wxS("Album")));
    EXPECT_TRUE(grid()->buttonOf(row(wxS("Album")))->showsTick());
    // A double click on Year is expected to act like Year's button.
    wxPropertyGridEvent dclick(wxEVT_PG_DOUBLE_CLICK, grid()->GetId());
    dclick.SetProperty(row(wxS("Year")));
    dclick.SetEventObject(grid());
    grid()->GetEventHandler()->ProcessEvent(dclick);
    EXPECT_EQ_SOON(EmptyHint(), hint(wxS("Year")));
    grid()->SetFocus();
    Settle();
    // Insert on the focused grid toggles Year back.
    PressKey(WXK_INSERT);
    EXPECT_EQ_SOON(DontChangeHint(), hint(wxS("Year")));
}

TEST_F(BatchEditorEndToEnd, FillModesAndMarksAcrossARebuild)
{
    // Without a current file Fill and Apply are off.
    buildFrame();
    choose(ID_Menu_EditorWindow);
    EXPECT_FALSE(editor()->window()->m_fill->IsEnabled());
    EXPECT_FALSE(editor()->window()->m_apply->IsEnabled());
    loadFolder();
    current(0);
    EXPECT_TRUE_SOON(editor()->window()->m_fill->IsEnabled());
    // Fill copies the current file's values into the rows. Album stays unmarked and "don't change"
    // because a.mp3 has no album.
    click(editor()->window()->m_fill);
    EXPECT_EQ_SOON(wxS("First Song"), row(wxS("Title"))->GetValueAsString());
    EXPECT_TRUE(marked(wxS("Title")));
    EXPECT_FALSE(marked(wxS("Album")));
    EXPECT_EQ(DontChangeHint(), hint(wxS("Album")));

    // F3: the ID3v1 grid; F2: the general one with its marks.
    PointInto(m_grid);
    m_grid->SetFocus();
    Settle();
    PressKey(WXK_F3);
    EXPECT_EQ_SOON(editor()->m_v1pg, grid());
    EXPECT_EQ(9u, grid()->propertyRows().size());
    EXPECT_TRUE(editor()->m_v1pg->IsShown());
    PressKey(WXK_F2);
    EXPECT_EQ_SOON(editor()->m_v2pg, grid());
    EXPECT_TRUE(marked(wxS("Title")));

    click(editor()->window()->m_clear);
    // The values hold "=", "\\" and ";", which must come through the frame's rebuild unchanged.
    grid()->changeValue(row(wxS("Title")), wxS("a=b\\c"));
    grid()->changeValue(row(wxS("Comment")), wxS("x;Filename=y"));
    destroyFrame();
    open();
    EXPECT_EQ(wxS("a=b\\c"), row(wxS("Title"))->GetValueAsString());
    EXPECT_EQ(wxS("x;Filename=y"), row(wxS("Comment"))->GetValueAsString());
    EXPECT_FALSE(marked(wxS("Filename")));
    EXPECT_EQ(DontChangeHint(), hint(wxS("Filename")));

    // Without a current file the row-label Apply still runs the page.
    CurrentFile::Instance()->clear();
    EXPECT_FALSE_SOON(editor()->window()->m_apply->IsEnabled());
    grid()->changeValue(row(wxS("Album")), wxS("Row label"));

    // With a long operation alive nothing runs.
    {
        // While this object lives, the menu item, the row-label item and apply() must all do
        // nothing; apply() returns false.
        LongOperation busy;
        choose(ID_Menu_Apply);
        rowLabelItem(ID_Menu_Apply);
        EXPECT_FALSE(editor()->apply());
    }
    // The title is still the original, so nothing ran inside the scope.
    EXPECT_EQ(wxS("First Song"), title(0));
    // No row is selected, so this Apply reaches every file, as the album check on file 1 shows.
    rowLabelItem(ID_Menu_Apply);
    EXPECT_EQ_SOON(wxS("a=b\\c"), title(0));
    EXPECT_EQ(wxS("Row label"), FilesChanger::Instance().getRaw(1, MP3FieldCode(MP3FieldCode::Album)));
}

TEST_F(BatchEditorEndToEnd, EightBitTitleFillsInTheViewEncodingAndGoesBackAsItsBytes)
{
    const std::string bytes = "\xCF\xF0\xE8\xE2\xE5\xF2";
    // Only an ID3v1 tag follows the MPEG frames, so the title is raw 8-bit bytes.
    ASSERT_TRUE(WriteAll(m_music.file(wxS("a.mp3")), MpegFrames(3) + Id3v1(bytes, "A", "")));
    ASSERT_TRUE(WriteAll(m_music.file(wxS("b.mp3")), MpegFrames(3) + Id3v1("b", "B", "")));
    ASSERT_TRUE(WriteAll(m_music.file(wxS("c.mp3")), MpegFrames(3) + Id3v1("c", "C", "")));
    open();
    choose(ID_Menu_EditorWindow);
    choose(ID_Menu_TagModeId3v1);
    // Fill decodes the stored bytes through this view encoding.
    Singleton<CurrentEncoding>::Instance().set(wxS("windows-1251"));
    Settle();
    current(0);
    click(editor()->window()->m_fill);
    EXPECT_EQ_SOON(wxString::FromUTF8("Привет"), row(wxS("Title"))->GetValueAsString());
    // Only the title goes out.
    click(editor()->window()->m_clear);
    grid()->changeValue(row(wxS("Title")), wxString::FromUTF8("Привет"));
    m_grid->ClearSelection();
    click(editor()->window()->m_apply);
    // From8BitData holds each stored byte as one character; every file must end up with the
    // original bytes.
    const wxString stored = wxString::From8BitData(bytes.data(), bytes.size());
    for (int fnum = 0; fnum < 3; ++fnum)
        EXPECT_EQ(stored, FilesChanger::Instance().getRaw(fnum, MP3FieldCode(MP3FieldCode::Title), Id3v1Tag)) << fnum;
}

TEST_F(BatchEditorEndToEnd, EditCommandsReachAnOpenRowEditorOnly)
{
    open();
    choose(ID_Menu_EditorWindow);
    type(wxS("Title"), "quiet song");
    // The row's editor is open, so Copy, Upper and Paste act on its text.
    edit(wxS("Title"));
    choose(ID_Menu_Copy);
    EXPECT_EQ_SOON(wxS("quiet song"), ClipboardTextOf());
    choose(ID_Menu_Upper);
    EXPECT_EQ_SOON(wxS("QUIET SONG"), row(wxS("Title"))->GetValueAsString());
    {
        wxClipboardLocker lock;
        wxTheClipboard->SetData(new wxTextDataObject(wxS("pasted")));
    }
    choose(ID_Menu_Paste);
    EXPECT_EQ_SOON(wxS("pasted"), row(wxS("Title"))->GetValueAsString());

    // The grid itself focused: the notebook routes nothing.
    grid()->SelectProperty(row(wxS("Title")), false);
    grid()->SetFocus();
    ASSERT_FALSE_SOON(grid()->editorHasFocus());
    choose(ID_Menu_Upper);
    EXPECT_EQ(wxS("pasted"), row(wxS("Title"))->GetValueAsString());

    // Field rows offer the context menu, category rows do not.
    EXPECT_TRUE(editor()->offersMenuFor(row(wxS("Title"))));
    // "Main" is a category row, not a field row.
    EXPECT_FALSE(editor()->offersMenuFor(grid()->GetPropertyByName(wxS("Main"))));
}

TEST_F(BatchEditorEndToEnd, FilledNameOverThreeFilesRenamesOneAndNamesTheOthers)
{
    open();
    choose(ID_Menu_EditorWindow);
    current(0);
    click(editor()->window()->m_fill);
    // Fill marks Filename with a.mp3's name, and the cleared selection sends it to all three
    // files.
    ASSERT_TRUE_SOON(marked(wxS("Filename")));
    m_grid->ClearSelection();
    click(editor()->window()->m_apply);
    choose(ID_Menu_SaveAll);
    wxArrayString names;
    wxDir::GetAllFiles(m_music.path(), &names, wxS("*.mp3"), wxDIR_FILES);
    // Three files remain after saving.
    EXPECT_EQ(3u, names.size());
    ASSERT_FALSE(m_prompter.asked.empty());
    // The last prompt must name b.mp3 and c.mp3, which stay modified.
    const wxString message = m_prompter.asked.back().text;
    EXPECT_NE(wxNOT_FOUND, message.Find(wxS("b.mp3"))) << message;
    EXPECT_NE(wxNOT_FOUND, message.Find(wxS("c.mp3"))) << message;
    EXPECT_TRUE(FilesChanger::Instance().file(1)->isModified());
    EXPECT_TRUE(FilesChanger::Instance().file(2)->isModified());
}

// The "Editor" page for the README over the samples (LV_SAMPLES_DIR, else samples/):
// a typed Title in bold, Comment to be emptied with its cross, the other rows grey.
// Also written to LV_BATCH_EDITOR_OUT when that is set (scripts/screenshots.sh).
TEST_F(BatchEditorEndToEnd, BatchEditorScreenshot)
{
    // openOverSamples does not run loadFolder, so m_grid is fetched here.
    openOverSamples();
    m_grid = FilesTableCtrl::Instance().grid();
    choose(ID_Menu_EditorWindow);
    current(0);
    type(wxS("Title"), "%A - %T (live)");
    pressButton(wxS("Comment"));
    // The pointer sits in the editor grid while the frame is captured.
    PointInto(grid());

    const wxImage image = CaptureScreenOf(m_frame);
    ASSERT_TRUE(image.IsOk());
    EXPECT_TRUE(SaveReadmeScreenshot(image, wxS("batch-editor"), "LV_BATCH_EDITOR_OUT"));
}

// The striped rows of the files grid and the batch editor's "<don't change>" rows, in
// the light theme and in a dark one: the stripe is a shade of the list's background
// on which its text reads as on the other rows; "<don't change>" is grey, dimmer than
// the rows' names, and readable.
TEST_F(BatchEditorEndToEnd, StripeAndDontChangeRowsTakeTheThemesColours)
{
    openOverSamples();
    m_grid = FilesTableCtrl::Instance().grid();
    choose(ID_Menu_EditorWindow);
    current(0);
    ASSERT_GE(m_grid->GetNumberRows(), 3);
    // The cell's inside, away from the grid's lines.
    const auto cell = [&](int gridRow) {
        // Deflating by 2 keeps grid lines out of the sample. CellToRect gives unscrolled
        // coordinates, so they are converted before cropping.
        wxRect r = m_grid->CellToRect(gridRow, 1);
        r.Deflate(2);
        r.SetPosition(m_grid->CalcScrolledPosition(r.GetPosition()));
        return CaptureWindow(m_grid->GetGridWindow()).GetSubImage(r);
    };
    // The name and the value of the editor's Artist row.
    wxRect artist = grid()->GetPropertyRect(row(wxS("Artist")), row(wxS("Artist")));
    // The name sample spans from 20 pixels in to 4 before the splitter; the value sample spans
    // from 4 past it to 8 before the right edge.
    artist.Deflate(0, 2);
    const int split = grid()->GetSplitterPosition();
    const wxImage editor = CaptureWindow(grid()->GetPanel());
    ASSERT_EQ(wxS("<don't change>"), hint(wxS("Artist")));
    const Pictures light = {
        {"plain row", cell(1)},
        {"striped row", cell(2)},
        {"row name", editor.GetSubImage(wxRect(artist.x + 20, artist.y, split - artist.x - 24, artist.height))},
        {"don't change",
         editor.GetSubImage(wxRect(split + 4, artist.y, artist.GetRight() - split - 8, artist.height))},
    };
    // The screenshot is named after the theme of this run.
    SaveScreenshot(CaptureScreenOf(m_frame), InDarkThemeRun() ? wxS("theme-dark") : wxS("theme-light"));
    const Pictures dark = PicturesUnderDarkTheme(light);
    // In a dark-theme run only the screenshot is taken; the checks below run in the light run,
    // over both sets of pictures.
    if (InDarkThemeRun())
        return;
    for (const Pictures* theme : {&light, &dark})
    {
        const bool isDark = theme == &dark;
        SCOPED_TRACE(isDark ? "dark" : "light");
        const Ink plain = InkOf(theme->at("plain row"));
        const Ink striped = InkOf(theme->at("striped row"));
        // The theme in force: a light or a dark list.
        EXPECT_EQ(isDark, plain.background < 0.5) << plain.background;
        // A shade of the background, the text on it as readable as on the others.
        EXPECT_NE(plain.backgroundColour, striped.backgroundColour);
        // The stripe's background must stay within 0.1 of the plain row's.
        EXPECT_LT(std::abs(striped.background - plain.background), 0.1) << striped.background;
        EXPECT_GT(striped.contrast(), 0.7) << striped.ink << " on " << striped.background;
        EXPECT_GT(std::abs(striped.ink - plain.background), 0.7);

        const Ink name = InkOf(theme->at("row name"));
        const Ink hintInk = InkOf(theme->at("don't change"));
        EXPECT_GT(name.contrast(), 0.7) << name.ink << " on " << name.background;
        // The hint must be readable (contrast above 0.25) yet at least 0.2 dimmer than the row
        // names.
        EXPECT_GT(hintInk.contrast(), 0.25) << hintInk.ink << " on " << hintInk.background;
        EXPECT_LT(hintInk.contrast(), name.contrast() - 0.2) << hintInk.ink << " on " << hintInk.background;
    }
}
