#include "MainFrameFixture.h"

#include <wx/aui/auibar.h>
#include <wx/clipbrd.h>
#include <wx/textctrl.h>

#include "CommandIds.h"
#include "Mp3Maker.h"
#include "PeakMemory.h"
#include "SelectionOwner.h"
#include "ScriptedPrompter.h"
#include "Singleton.h"
#include "core/CurrentFile.h"
#include "core/TextBudget.h"
#include "core/ProgressUi.h"
#include "core/UndoHistory.h"
#include "grid/FTColumnHeader.h"
#include "grid/FTColumnHeaderBase.h"
#include "grid/FilesTableCtrl.h"
#include "panels/lyrics/LyricsCtrl.h"
#include "panels/processor/FileProcessorCtrl.h"
#include "panels/tags/TagCtrl.h"
#include "shell/CtrlSingleton.h"
#include "shell/LongTextEntry.h"
#include "shell/ToolkitClipboard.h"
#include "tag/CurrentTagMode.h"

namespace
{
// Gives a copy one lyrics frame, or two ("two"), as another program writes them.
const char* const kWriteLyrics = R"(
import sys
from mutagen.id3 import ID3, USLT
path, how = sys.argv[1:3]
tags = ID3(path)
if how == 'two':
    tags.add(USLT(encoding=1, lang='eng', desc='a', text='One of two'))
    tags.add(USLT(encoding=1, lang='eng', desc='b', text='Two of two'))
else:
    tags.add(USLT(encoding=1, lang='eng', desc='', text='First line\nSecond line'))
tags.save(path, v1=0, v2_version=3)
)";

// The lyrics frames of a file as mutagen reads them, line breaks as "\n", one a line.
const char* const kReadLyrics = R"(
import sys
from mutagen.id3 import ID3
for f in ID3(sys.argv[1]).getall('USLT'):
    print(f.text.replace('\n', '\\n'))
)";

// A Lyrics3 version 2 block holding only lyrics.
std::string Lyrics3(const std::string& text)
{
    char size[8];
    std::snprintf(size, sizeof size, "%05zu", text.size());
    std::string body = "LYRICSBEGIN" + std::string("LYR") + size + text;
    std::snprintf(size, sizeof size, "%06zu", body.size());
    return body + size + "LYRICS200";
}

const wxString kFirst = wxS("First line\nSecond line");

// The main window over three fixture copies typed into the path box: "1.mp3" with a
// lyrics frame, "2.mp3" with two, "3.mp3" with a Lyrics3 block and no ID3v2 tag;
// "Tag window 2" shown on "Lyrics". The prompter is scripted.
class LyricsPaneEndToEnd : public MainFrameFixture
{
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        m_prompts = std::make_unique<PrompterScope>(m_prompter);
        std::string out;
        for (const char* how : {"1", "two"})
        {
            const wxString path = m_music.file(how == std::string("1") ? wxS("1.mp3") : wxS("2.mp3"));
            ASSERT_TRUE(WriteAll(path, ReadAll(FixturePath(wxS("id3v23.mp3")))));
            ASSERT_EQ(0, RunPython(kWriteLyrics, {path.utf8_string(), how}, out));
        }
        ASSERT_TRUE(WriteAll(m_music.file(wxS("3.mp3")), ReadAll(FixturePath(wxS("cbr128.mp3"))) +
                                                             Lyrics3("Lyrics three\r\nfrom the block") +
                                                             mp3maker::Id3v1("Three", "C", "")));
    }
    void TearDown() override
    {
        MainFrameFixture::TearDown();
        m_prompts.reset();
    }

    MorvelFrame* open()
    {
        MorvelFrame* frame = buildFrame();
        showLyricsIn(*TagWindow(frame, 2));
        Choose(frame, ID_Menu_TagWindow2);
        Settle();
        typeFolder(frame, m_music.path());
        m_grid = FilesTableCtrl::Instance().grid();
        EXPECT_EQ_SOON(3, m_grid->GetNumberRows());
        return frame;
    }
    // The "Lyrics" tool of a tag pane clicked.
    static void showLyricsIn(TagCtrl& pane)
    {
        pane.toolBar()->ToggleTool(ID_Menu_ViewLyrics, true);
        wxCommandEvent click(wxEVT_MENU, ID_Menu_ViewLyrics);
        pane.onViewTool(click);
        Settle();
    }
    void cursorTo(int row)
    {
        pointInto(m_grid);
        m_grid->SetFocus();
        m_grid->SetGridCursor(row, 0);
        Settle();
    }
    LyricsCtrl& lyrics() { return *TagWindow(m_frame, 2)->lyricsView(); }
    TagCtrl& tag1() { return *CtrlSingleton<FileProcessorCtrl>::Instance()->tagCtrl(); }
    wxString shown() { return lyrics().text()->GetValue(); }

    bool toolEnabled(int id, LyricsCtrl* pane = nullptr)
    {
        wxAuiToolBar* bar = (pane ? pane : &lyrics())->toolBar();
        bar->UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
        return bar->GetToolEnabled(id);
    }
    // A click on a tool of the pane, with the pointer, as a user makes it.
    void clickTool(int id)
    {
        wxAuiToolBar* bar = lyrics().toolBar();
        bar->UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
        bar->Refresh();
        Settle();
        const wxRect r = bar->GetToolRect(id);
        ClickAtScreen(bar->ClientToScreen(r.GetPosition() + wxPoint(r.width / 2, r.height / 2)));
    }
    // Text typed at the end of the lyrics text.
    void typeAtEnd(wxTextCtrl* text, const char* typed)
    {
        pointInto(text);
        text->SetFocus();
        text->SetInsertionPointEnd();
        Settle();
        wxUIActionSimulator().Text(typed);
        ASSERT_TRUE_SOON(text->GetValue().EndsWith(wxString::FromUTF8(typed)));
    }
    // Where the first line's text starts on screen, from the control's left edge
    // (the toolkit does not report the alignment back): -1 when nothing is drawn.
    static int InkLeft(wxTextCtrl* text)
    {
        WaitPainted(text);
        const wxImage image = CaptureScreen(text->GetScreenRect());
        int left = -1;
        for (int y = 2; y < 22 && y < image.GetHeight(); ++y)
            for (int x = 2; x < image.GetWidth() - 2; ++x)
                if (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 300 && (left < 0 || x < left))
                    left = x;
        return left;
    }
    static bool Centred(wxTextCtrl* text)
    {
        return InkLeft(text) > 40;
    }
    static bool LeftAligned(wxTextCtrl* text)
    {
        const int left = InkLeft(text);
        return left >= 0 && left < 15;
    }
    static wxString Clipboard()
    {
        wxTextDataObject data;
        if (wxTheClipboard->Open())
        {
            wxTheClipboard->GetData(data);
            wxTheClipboard->Close();
        }
        return data.GetText();
    }
    static void SetClipboard(const wxString& text)
    {
        if (wxTheClipboard->Open())
        {
            wxTheClipboard->SetData(new wxTextDataObject(text));
            wxTheClipboard->Close();
        }
    }
    std::string mutagenLyrics(const wxChar* name)
    {
        std::string out;
        EXPECT_EQ(0, RunPython(kReadLyrics, {m_music.file(name).utf8_string()}, out));
        return out;
    }
    // The grid's Lyrics column, shown as the columns dialog shows it.
    int lyricsCol()
    {
        if (ColumnTitled(m_grid, wxS("Lyrics")) < 0)
        {
            FilesTableCtrl::Instance().colHeader()->m_active->onDialogToggle(wxS("Lyrics"), true);
            Settle();
        }
        return ColumnTitled(m_grid, wxS("Lyrics"));
    }

    ScriptedPrompter m_prompter;
    std::unique_ptr<PrompterScope> m_prompts;
    TempDir m_music;
    TempDir m_texts;
    FTGrid* m_grid = nullptr;
};
} // namespace

TEST_F(LyricsPaneEndToEnd, ShowsTheFirstLyricsOfTheCurrentFileCentred)
{
    MorvelFrame* frame = buildFrame();
    showLyricsIn(*TagWindow(frame, 2));
    Choose(frame, ID_Menu_TagWindow2);
    Settle();
    // No file yet: an empty text, only the alignment tools.
    EXPECT_EQ(wxString(), shown());
    for (int id : {ID_Tool_LyricsLoad, ID_Tool_LyricsSave, ID_Tool_LyricsDelete, ID_Tool_LyricsApply,
                   ID_Tool_LyricsUndo, ID_Tool_LyricsRedo})
        EXPECT_FALSE(toolEnabled(id)) << id;
    EXPECT_TRUE(toolEnabled(ID_Tool_LyricsAlignLeft));
    EXPECT_TRUE(toolEnabled(ID_Tool_LyricsAlignCenter));
    EXPECT_TRUE(lyrics().toolBar()->GetToolToggled(ID_Tool_LyricsAlignCenter));

    typeFolder(frame, m_music.path());
    m_grid = FilesTableCtrl::Instance().grid();
    ASSERT_EQ_SOON(3, m_grid->GetNumberRows());
    cursorTo(0);
    EXPECT_EQ_SOON(kFirst, shown());
    EXPECT_TRUE(Centred(lyrics().text())) << InkLeft(lyrics().text());
    EXPECT_TRUE(toolEnabled(ID_Tool_LyricsLoad));
    EXPECT_TRUE(toolEnabled(ID_Tool_LyricsSave));
    EXPECT_TRUE(toolEnabled(ID_Tool_LyricsDelete));
    EXPECT_FALSE(toolEnabled(ID_Tool_LyricsApply));
    EXPECT_FALSE(toolEnabled(ID_Tool_LyricsUndo));

    cursorTo(1);
    EXPECT_EQ_SOON(wxS("One of two"), shown());
    EXPECT_EQ("One of two\nTwo of two\n", mutagenLyrics(wxS("2.mp3")));

    // The Lyrics3 block is the ID3v1 tag's: shown in ID3v1 mode (F3) only.
    cursorTo(2);
    wxUIActionSimulator().KeyDown(WXK_F3);
    wxUIActionSimulator().KeyUp(WXK_F3);
    ASSERT_EQ_SOON(Id3v1Tag, CurrentTagMode::Instance()->mode());
    EXPECT_EQ(wxS("Lyrics three\r\nfrom the block"), shown());
    EXPECT_TRUE(toolEnabled(ID_Tool_LyricsDelete));
    cursorTo(0);
    EXPECT_EQ_SOON(wxString(), shown());
    SaveScreenshot(frame, wxS("lyrics-pane-test"));
}

TEST_F(LyricsPaneEndToEnd, TypedTextIsUndoneRedoneAndStoredAsOneStep)
{
    MorvelFrame* frame = open();
    cursorTo(0);
    ASSERT_EQ_SOON(kFirst, shown());
    const size_t steps = UndoHistory::Instance().count();
    typeAtEnd(lyrics().text(), "!x");
    EXPECT_EQ_SOON(kFirst + wxS("!x"), shown());
    EXPECT_TRUE(toolEnabled(ID_Tool_LyricsApply));
    EXPECT_TRUE(toolEnabled(ID_Tool_LyricsUndo));
    EXPECT_FALSE(toolEnabled(ID_Tool_LyricsRedo));

    clickTool(ID_Tool_LyricsUndo);
    EXPECT_EQ_SOON(kFirst + wxS("!"), shown());
    clickTool(ID_Tool_LyricsUndo);
    EXPECT_EQ_SOON(kFirst, shown());
    EXPECT_FALSE(toolEnabled(ID_Tool_LyricsUndo));
    EXPECT_TRUE(toolEnabled(ID_Tool_LyricsRedo));
    // Back at the tag's text there is nothing to store.
    EXPECT_FALSE(toolEnabled(ID_Tool_LyricsApply));
    clickTool(ID_Tool_LyricsRedo);
    clickTool(ID_Tool_LyricsRedo);
    EXPECT_EQ_SOON(kFirst + wxS("!x"), shown());
    EXPECT_FALSE(toolEnabled(ID_Tool_LyricsRedo));
    EXPECT_TRUE(toolEnabled(ID_Tool_LyricsApply));
    EXPECT_EQ(steps, UndoHistory::Instance().count());

    // The pane's shortcut steps back too.
    typeAtEnd(lyrics().text(), "y");
    wxUIActionSimulator().Char('Z', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ_SOON(kFirst + wxS("!x"), shown());
    wxUIActionSimulator().Char('Y', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ_SOON(kFirst + wxS("!xy"), shown());

    EXPECT_FALSE(frame->GetTitle().EndsWith(wxS(" *")));
    clickTool(ID_Tool_LyricsApply);
    EXPECT_EQ_SOON(steps + 1, UndoHistory::Instance().count());
    EXPECT_EQ(kFirst + wxS("!xy"), shown());
    // Set from the tag again: nothing to undo or store.
    EXPECT_FALSE(toolEnabled(ID_Tool_LyricsUndo));
    EXPECT_FALSE(toolEnabled(ID_Tool_LyricsApply));
    EXPECT_TRUE(frame->GetTitle().EndsWith(wxS(" *")));
    ASSERT_GE(lyricsCol(), 0);
    EXPECT_FALSE(m_grid->GetCellValue(0, lyricsCol()).empty());

    // The frame's Undo and Redo take the step back and forth.
    Choose(frame, ID_Menu_Undo);
    EXPECT_EQ_SOON(kFirst, shown());
    Choose(frame, ID_Menu_Redo);
    EXPECT_EQ_SOON(kFirst + wxS("!xy"), shown());

    Choose(frame, ID_Menu_SaveAll);
    EXPECT_FALSE_SOON(frame->GetTitle().EndsWith(wxS(" *")));
    EXPECT_EQ("First line\\nSecond line!xy\n", mutagenLyrics(wxS("1.mp3")));
}

TEST_F(LyricsPaneEndToEnd, AnotherFileThrowsUnsavedEditsAway)
{
    open();
    cursorTo(0);
    const size_t steps = UndoHistory::Instance().count();
    typeAtEnd(lyrics().text(), "lost");
    EXPECT_TRUE_SOON(toolEnabled(ID_Tool_LyricsUndo));
    cursorTo(1);
    EXPECT_EQ_SOON(wxS("One of two"), shown());
    EXPECT_FALSE(toolEnabled(ID_Tool_LyricsUndo));
    EXPECT_FALSE(toolEnabled(ID_Tool_LyricsApply));
    cursorTo(0);
    EXPECT_EQ_SOON(kFirst, shown());
    EXPECT_FALSE(toolEnabled(ID_Tool_LyricsUndo));
    EXPECT_EQ(steps, UndoHistory::Instance().count());
}

TEST_F(LyricsPaneEndToEnd, LoadsDeletesAndSavesLyricsFiles)
{
    MorvelFrame* frame = open();
    cursorTo(0);
    const int col = lyricsCol();
    ASSERT_GE(col, 0);
    const size_t steps = UndoHistory::Instance().count();

    // Load: a UTF-8 text file, one step.
    const wxString loaded = m_texts.file(wxS("song.txt"));
    ASSERT_TRUE(WriteAll(loaded, "Caf\xC3\xA9 au lait\nZweite Zeile\n"));
    m_prompter.paths.push_back(loaded);
    clickTool(ID_Tool_LyricsLoad);
    ASSERT_EQ_SOON(1u, m_prompter.asked.size());
    EXPECT_EQ(wxS("Choose lyrics file"), m_prompter.asked[0].text);
    EXPECT_EQ(steps + 1, UndoHistory::Instance().count());
    wxString plain = shown();
    plain.Replace(wxS("\r"), wxString());
    EXPECT_EQ(wxString::FromUTF8("Café au lait\nZweite Zeile\n"), plain);
    const wxString afterLoad = shown();

    // Delete: empty, the grid's cell too; Undo brings the text back.
    clickTool(ID_Tool_LyricsDelete);
    EXPECT_EQ_SOON(wxString(), shown());
    EXPECT_EQ(steps + 2, UndoHistory::Instance().count());
    EXPECT_EQ(wxString(), m_grid->GetCellValue(0, col));
    EXPECT_FALSE(toolEnabled(ID_Tool_LyricsSave));
    // Typed into the empty view and stored: the cell follows.
    typeAtEnd(lyrics().text(), "New words");
    clickTool(ID_Tool_LyricsApply);
    EXPECT_EQ_SOON(steps + 3, UndoHistory::Instance().count());
    EXPECT_EQ(wxS("New words"), shown());
    EXPECT_FALSE(m_grid->GetCellValue(0, col).empty());
    Choose(frame, ID_Menu_Undo);
    EXPECT_EQ_SOON(wxString(), shown());
    EXPECT_EQ(wxString(), m_grid->GetCellValue(0, col));
    Choose(frame, ID_Menu_Undo);
    EXPECT_EQ_SOON(afterLoad, shown());
    EXPECT_FALSE(m_grid->GetCellValue(0, col).empty());

    // Save to a new file: the text, nothing recorded.
    const wxString target = m_texts.file(wxS("out.txt"));
    m_prompter.paths.push_back(target);
    clickTool(ID_Tool_LyricsSave);
    EXPECT_EQ_SOON(wxS("Save lyrics to file"), m_prompter.asked.back().text);
    EXPECT_EQ("Caf\xC3\xA9 au lait\r\nZweite Zeile\r\n", ReadAll(target));
    EXPECT_EQ(steps + 3, UndoHistory::Instance().count());

    // Over an existing file only when the question is answered Yes.
    ASSERT_TRUE(WriteAll(target, "old"));
    m_prompter.paths.push_back(target);
    m_prompter.answers.push_back(Prompter::Answer::No);
    clickTool(ID_Tool_LyricsSave);
    EXPECT_EQ_SOON(ScriptedPrompter::Asked::Question, m_prompter.asked.back().kind);
    EXPECT_EQ("old", ReadAll(target));
    m_prompter.paths.push_back(target);
    m_prompter.answers.push_back(Prompter::Answer::Yes);
    clickTool(ID_Tool_LyricsSave);
    EXPECT_EQ_SOON(ScriptedPrompter::Asked::Question, m_prompter.asked.back().kind);
    EXPECT_EQ("Caf\xC3\xA9 au lait\r\n", ReadAll(target).substr(0, 15));

    Choose(frame, ID_Menu_SaveAll);
    EXPECT_EQ("Caf\xC3\xA9 au lait\r\\nZweite Zeile\r\\n\n", mutagenLyrics(wxS("1.mp3")));
}

TEST_F(LyricsPaneEndToEnd, AlignmentIsOneSettingKeptAtExit)
{
    // A stored 3 is not an alignment: the pane starts centred.
    ConfigEx::Get().writeLong(LyricsCtrl::AlignKey, 3);
    open();
    EXPECT_EQ(2, lyrics().alignment());
    EXPECT_TRUE(lyrics().toolBar()->GetToolToggled(ID_Tool_LyricsAlignCenter));
    cursorTo(0);
    EXPECT_TRUE_SOON(Centred(lyrics().text())) << InkLeft(lyrics().text());

    clickTool(ID_Tool_LyricsAlignLeft);
    EXPECT_EQ_SOON(1, lyrics().alignment());
    // Every pane writes its own at exit; the "Tag" page's goes last.
    EXPECT_EQ(2, tag1().lyricsView()->alignment());
    EXPECT_TRUE(lyrics().toolBar()->GetToolToggled(ID_Tool_LyricsAlignLeft));
    EXPECT_TRUE(LeftAligned(lyrics().text())) << InkLeft(lyrics().text());
    // Set from the tag again, the text keeps it.
    cursorTo(1);
    EXPECT_TRUE_SOON(LeftAligned(lyrics().text())) << InkLeft(lyrics().text());

    showLyricsIn(tag1());
    wxCommandEvent left(wxEVT_TOOL, ID_Tool_LyricsAlignLeft);
    tag1().lyricsView()->toolBar()->ProcessWindowEvent(left);
    EXPECT_EQ(1, tag1().lyricsView()->alignment());
    destroyFrame();
    long stored = 0;
    EXPECT_TRUE(ConfigEx::Get().readLong(LyricsCtrl::AlignKey, stored));
    EXPECT_EQ(1, stored);
    MorvelFrame* frame = buildFrame();
    // The panes left on "Lyrics" start on it again.
    EXPECT_EQ(5, TagWindow(frame, 2)->viewIndex());
    EXPECT_TRUE(TagWindow(frame, 2)->toolBar()->GetToolToggled(ID_Menu_ViewLyrics));
    EXPECT_TRUE(TagWindow(frame, 2)->lyricsView()->IsShown());
    EXPECT_EQ(0, TagWindow(frame, 3)->viewIndex());
    EXPECT_EQ(1, TagWindow(frame, 3)->lyricsView()->alignment());
    EXPECT_TRUE(TagWindow(frame, 3)->lyricsView()->toolBar()->GetToolToggled(ID_Tool_LyricsAlignLeft));
}

TEST_F(LyricsPaneEndToEnd, EditMenuActsOnTheLyricsTextWithTheFocus)
{
    MorvelFrame* frame = open();
    Choose(frame, ID_Menu_TagWindow);
    showLyricsIn(tag1());
    cursorTo(0);

    // The "Tag" page: routed through the notebook.
    wxTextCtrl* text = tag1().lyricsView()->text();
    pointInto(text);
    text->SetFocus();
    ASSERT_TRUE_SOON(tag1().hasFocus());
    text->SetSelection(0, 5);
    Choose(frame, ID_Menu_Copy);
    EXPECT_EQ_SOON(wxS("First"), Clipboard());
    text->SetSelection(0, 6);
    Choose(frame, ID_Menu_Cut);
    EXPECT_EQ_SOON(wxS("First "), Clipboard());
    EXPECT_EQ(wxS("line\nSecond line"), text->GetValue());
    SetClipboard(wxS("Pasted "));
    text->SetInsertionPoint(0);
    Choose(frame, ID_Menu_Paste);
    SettleUntil([&] { return text->GetValue().StartsWith(wxS("Pasted ")); });
    EXPECT_EQ(wxS("Pasted line\nSecond line"), text->GetValue());
    EXPECT_TRUE(toolEnabled(ID_Tool_LyricsUndo, tag1().lyricsView()));

    // "Tag window 2": through the frame's forwarding to the focused text.
    text = lyrics().text();
    pointInto(text);
    text->SetFocus();
    ASSERT_TRUE_SOON(text->HasFocus());
    EXPECT_FALSE(tag1().hasFocus());
    text->SetSelection(0, 5);
    Choose(frame, ID_Menu_Copy);
    EXPECT_EQ_SOON(wxS("First"), Clipboard());
    text->SetSelection(0, 6);
    Choose(frame, ID_Menu_Cut);
    EXPECT_EQ_SOON(wxS("line\nSecond line"), text->GetValue());
    text->SetInsertionPointEnd();
    Choose(frame, ID_Menu_Paste);
    SettleUntil([&] { return text->GetValue().EndsWith(wxS("First ")); });
    EXPECT_EQ(wxS("line\nSecond lineFirst "), text->GetValue());
    EXPECT_TRUE(toolEnabled(ID_Tool_LyricsApply));
}

TEST_F(LyricsPaneEndToEnd, ToolsDoNothingDuringALongOperation)
{
    open();
    cursorTo(0);
    typeAtEnd(lyrics().text(), "z");
    const size_t steps = UndoHistory::Instance().count();
    const wxString loaded = m_texts.file(wxS("song.txt"));
    ASSERT_TRUE(WriteAll(loaded, "Other\n"));
    m_prompter.paths.push_back(loaded);
    {
        LongOperation busy;
        for (int id : {ID_Tool_LyricsLoad, ID_Tool_LyricsSave, ID_Tool_LyricsDelete, ID_Tool_LyricsApply,
                       ID_Tool_LyricsUndo, ID_Tool_LyricsAlignLeft})
            clickTool(id);
        EXPECT_TRUE(m_prompter.asked.empty());
        EXPECT_EQ(kFirst + wxS("z"), shown());
        EXPECT_EQ(steps, UndoHistory::Instance().count());
        EXPECT_EQ(2, lyrics().alignment());
        EXPECT_TRUE(lyrics().toolBar()->GetToolToggled(ID_Tool_LyricsAlignCenter));
    }
    clickTool(ID_Tool_LyricsUndo);
    EXPECT_EQ_SOON(kFirst, shown());
}

// The README's picture of the lyrics view: "Tag window 2" on "Lyrics" over the sample
// with lyrics; also written to LV_LYRICS_PANE_OUT when that is set (scripts/screenshots.sh).
TEST_F(MainFrameFixture, LyricsPaneScreenshot)
{
    MorvelFrame* frame = openOverSamples();
    TagCtrl& pane = *TagWindow(frame, 2);
    pane.toolBar()->ToggleTool(ID_Menu_ViewLyrics, true);
    wxCommandEvent click(wxEVT_MENU, ID_Menu_ViewLyrics);
    pane.onViewTool(click);
    Choose(frame, ID_Menu_TagWindow2);
    FTGrid* grid = FilesTableCtrl::Instance().grid();
    ASSERT_EQ(7, grid->GetNumberRows());
    grid->SetGridCursor(0, 0);
    EXPECT_FALSE_SOON(pane.lyricsView()->text()->GetValue().empty());

    const wxImage image = CaptureScreenOf(frame);
    ASSERT_TRUE(image.IsOk());
    EXPECT_TRUE(SaveReadmeScreenshot(image, wxS("lyrics-pane"), "LV_LYRICS_PANE_OUT"));
}

// Another program's text of exactly the budget pasted over the lyrics (Ctrl+A, Ctrl+V),
// stored with "Save changes to tag" and undone. The text is held once by the tag and
// once by the pane: neither step copies it again and again, and the tools' state,
// which the window asks for at every idle moment, copies nothing at all.
TEST_F(LyricsPaneEndToEnd, TextAtTheBudgetIsStoredAndUndoneWithoutCopiesPerIdle)
{
    open();
    cursorTo(0);
    ASSERT_EQ_SOON(kFirst, shown());
    const int64_t copy = kTextBudget * int64_t(sizeof(wchar_t));
    ToolkitClipboard toolkit;
    TextClipboard::Install(&toolkit);
    {
        SelectionOwner owner("CLIPBOARD", kTextBudget, 'q');
        ASSERT_TRUE(owner.waitOwning());
        wxTextCtrl* text = lyrics().text();
        pointInto(text);
        text->SetFocus();
        ASSERT_TRUE_SOON(text->HasFocus());
        PressKey('A', wxMOD_CONTROL);
        PressKey('V', wxMOD_CONTROL);
        ASSERT_TRUE_SOON(EntryText(text).length() == size_t(kTextBudget));
    }
    TextClipboard::Uninstall(&toolkit);
    const size_t steps = UndoHistory::Instance().count();

    ResetPeak();
    int64_t peak = PeakBytes();
    clickTool(ID_Tool_LyricsApply);
    ASSERT_EQ_SOON(steps + 1, UndoHistory::Instance().count());
    ASSERT_FALSE_SOON(toolEnabled(ID_Tool_LyricsApply));
    MP3File* file = CurrentFile::Instance()->file();
    ASSERT_EQ(size_t(kTextBudget), file->getLyric(0, Id3v2Tag).text().length());
    EXPECT_EQ(wxString(wxS('q'), 20), file->getLyric(0, Id3v1Tag).text().Left(20));
    EXPECT_EQ(size_t(kTextBudget), EntryText(lyrics().text()).length());
    EXPECT_LT(PeakBytes() - peak, 4 * copy);

    // What the window does while the user moves the pointer.
    ResetPeak();
    peak = PeakBytes();
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_TRUE(toolEnabled(ID_Tool_LyricsSave));
        EXPECT_TRUE(toolEnabled(ID_Tool_LyricsDelete));
    }
    EXPECT_LT(PeakBytes() - peak, copy / 4);

    ResetPeak();
    peak = PeakBytes();
    Choose(m_frame, ID_Menu_Undo);
    EXPECT_EQ_SOON(kFirst, shown());
    EXPECT_LT(PeakBytes() - peak, 2 * copy);
    Choose(m_frame, ID_Menu_Redo);
    EXPECT_EQ_SOON(size_t(kTextBudget), EntryText(lyrics().text()).length());

    // The file's tag holds no text that long: the save says so and leaves the file as
    // it was.
    const size_t asked = m_prompter.asked.size();
    Choose(m_frame, ID_Menu_SaveAll);
    ASSERT_EQ_SOON(asked + 1, m_prompter.asked.size());
    EXPECT_TRUE(m_prompter.asked.back().text.Contains(wxS("it would be larger than 8 MiB")))
        << m_prompter.asked.back().text;
    EXPECT_TRUE(m_frame->GetTitle().EndsWith(wxS(" *")));
    EXPECT_EQ("First line\\nSecond line\n", mutagenLyrics(wxS("1.mp3")));
}

// A text with a NUL pasted into the lyrics: the NUL is pasted as a space, the user is
// told, and the lyrics reach the disk with the space.
TEST_F(LyricsPaneEndToEnd, NulInAPasteBecomesASpace)
{
    MorvelFrame* frame = open();
    cursorTo(0);
    ASSERT_EQ_SOON(kFirst, shown());
    wxTextCtrl* text = lyrics().text();
    pointInto(text);
    text->SetFocus();
    ASSERT_TRUE_SOON(text->HasFocus());
    text->SetInsertionPointEnd();
    ASSERT_TRUE(TextClipboard::Put(wxString(L" before\0after", 13)));
    const size_t asked = m_prompter.asked.size();
    PressKey('V', wxMOD_CONTROL);
    EXPECT_EQ_SOON(kFirst + wxS(" before after"), shown());
    ASSERT_EQ(asked + 1, m_prompter.asked.size());
    EXPECT_EQ(NulsPastedText(1), m_prompter.asked.back().text);
    EXPECT_EQ(wxS("Paste"), m_prompter.asked.back().caption);
    clickTool(ID_Tool_LyricsApply);
    EXPECT_TRUE_SOON(frame->GetTitle().EndsWith(wxS(" *")));
    Choose(frame, ID_Menu_SaveAll);
    EXPECT_FALSE_SOON(frame->GetTitle().EndsWith(wxS(" *")));
    EXPECT_EQ("First line\\nSecond line before after\n", mutagenLyrics(wxS("1.mp3")));
}
