// Long texts pasted into the text entries outside the files grid, as a user pastes
// them: the entry focused, Ctrl+V. A megabyte is taken whole and reaches the file; a
// clipboard of 70 MB is refused at once with the whole reason, and nothing changes.
#include "MainFrameFixture.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/fdrepdlg.h>
#include <wx/propgrid/propgrid.h>
#include <wx/textctrl.h>

#include "CommandIds.h"
#include "Mp3Maker.h"
#include "ScriptedPrompter.h"
#include "app/FindReplaceDialog.h"
#include "core/TextBudget.h"
#include "core/TextClipboard.h"
#include "grid/FilesTableCtrl.h"
#include "panels/fields/TagEditorCtrl.h"
#include "panels/processor/FileProcessorCtrl.h"
#include "panels/processor/FillTagCtrl.h"
#include "panels/processor/RenameCtrl.h"
#include "panels/tags/TagCtrl.h"
#include "panels/tags/TagPropertiesCtrl.h"
#include "shell/CtrlSingleton.h"
#include "shell/LongTextEntry.h"

namespace
{
// A text frame as mutagen reads it (as stored: a genre not parsed): its length, its
// first line and its last 20 characters.
const char* const kReadFrame = R"(
import sys
from mutagen.id3 import ID3
f = ID3(sys.argv[1], translate=False).getall(sys.argv[2])
t = str(f[0]) if f else ''
print(len(t), t.split('\n')[0], repr(t[-20:]))
)";

// 10,000 lines of 100 characters.
wxString Megabyte()
{
    wxString text;
    text.reserve(1000000);
    for (int i = 1; i <= 10000; ++i)
        text += wxString::Format(wxS("Line %05d of a long pasted text "), i) + wxString(wxS('x'), 66) + wxS('\n');
    return text;
}

const wxString kRefused = wxS("Nothing was changed: a text of 73,400,320 characters is more than one change writes "
                              "(16,777,216 characters, 64 MB in memory). Use a shorter text.");

class LongTextEntries : public MainFrameFixture
{
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        m_prompts = std::make_unique<PrompterScope>(m_prompter);
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(WriteAll(m_music.file(wxString::Format(wxS("%d.mp3"), i)), mp3maker::TaggedFile(i)));
        buildFrame();
        typeFolder(m_frame, m_music.path());
        m_grid = FilesTableCtrl::Instance().grid();
        ASSERT_EQ_SOON(3, m_grid->GetNumberRows());
        m_title = ColumnTitled(m_grid, wxS("Title"));
        ASSERT_GE(m_title, 0);
    }
    void TearDown() override
    {
        if (FindReplaceDialog::Exists())
            FindReplaceDialog::Destroy();
        MainFrameFixture::TearDown();
        m_prompts.reset();
    }

    FileProcessorCtrl& tools() { return *CtrlSingleton<FileProcessorCtrl>::Instance(); }

    // A click on the row's label: the row selected, its editor made anew.
    void clickRow(PropertyGridEx* rows, const wxChar* name)
    {
        wxPGProperty* row = rows->GetPropertyByName(name);
        rows->EnsureVisible(row);
        Settle();
        const wxRect rect = rows->GetPropertyRect(row, row);
        ClickAtScreen(rows->ClientToScreen(rows->CalcScrolledPosition(rect.GetPosition()) +
                                           wxPoint(rows->GetSplitterPosition() / 2, rect.height / 2)));
        EXPECT_TRUE_SOON(rows->GetSelection() == row);
    }
    // Opens the row's editor as a user does: the row clicked, then Tab.
    wxTextCtrl* openEditor(PropertyGridEx* rows, const wxChar* name)
    {
        clickRow(rows, name);
        rows->SetFocus();
        Settle();
        PressKey(WXK_TAB);
        EXPECT_TRUE_SOON(rows->GetEditorTextCtrl() && rows->editorHasFocus());
        return rows->GetEditorTextCtrl();
    }
    // Another row's editor, then the row's again: it opens anew on the row's value.
    wxTextCtrl* reopenEditor(PropertyGridEx* rows, const wxChar* name, const wxChar* other)
    {
        clickRow(rows, other);
        return openEditor(rows, name);
    }

    // The Tag page showing file 1.
    TagPropertyGrid* showTagPane()
    {
        Choose(m_frame, ID_Menu_TagWindow);
        pointInto(m_grid);
        m_grid->SetFocus();
        m_grid->SetGridCursor(0, m_title);
        TagPropertyGrid* rows = tools().tagCtrl()->propertyView(0)->activeGrid();
        EXPECT_EQ_SOON(wxS("Title number 1"), rows->GetPropertyByName(wxS("Title"))->GetValueAsString());
        return rows;
    }
    // The row's editor opened, the clipboard's `text` pasted with Ctrl+V: held whole.
    wxTextCtrl* pasteIntoRow(PropertyGridEx* rows, const wxChar* name, const wxString& text)
    {
        wxTextCtrl* box = openEditor(rows, name);
        if (!box)
            return nullptr;
        PressKey('V', wxMOD_CONTROL);
        EXPECT_TRUE_SOON(EntryHoldsLongText(box));
        EXPECT_EQ(text, EntryText(box));
        return box;
    }
    // Another row, then the row's editor again: it holds the whole `text`; Enter and a
    // click on the other row commit it unchanged.
    void reopenAndCommit(PropertyGridEx* rows, const wxChar* name, const wxChar* other, const wxString& text)
    {
        wxTextCtrl* box = reopenEditor(rows, name, other);
        ASSERT_TRUE(box);
        EXPECT_TRUE(EntryHoldsLongText(box));
        EXPECT_EQ(text, EntryText(box));
        PressKey(WXK_RETURN);
        clickRow(rows, other);
    }

    // Focuses the box as a click does, then Ctrl+V.
    void pasteInto(wxWindow* box)
    {
        ASSERT_TRUE(FocusByPointer(box));
        PressKey('V', wxMOD_CONTROL);
    }
    // A clipboard of 70 MB pasted into the box: refused with the reason, and the box
    // keeps what it held.
    void expectHugeRefused(wxWindow* box, wxTextEntry* entry)
    {
        const wxString before = EntryText(entry);
        const size_t asked = m_prompter.asked.size();
        ASSERT_TRUE(TextClipboard::Put(wxString(wxS('y'), 70 << 20)));
        pasteInto(box);
        ASSERT_TRUE_SOON(m_prompter.asked.size() > asked);
        EXPECT_EQ(kRefused, m_prompter.asked[asked].text);
        EXPECT_EQ(wxS("Text too long"), m_prompter.asked[asked].caption);
        EXPECT_EQ(before, EntryText(entry));
    }
    std::string frameOnDisk(int n, const char* frame)
    {
        std::string out;
        EXPECT_EQ(0, RunPython(kReadFrame, {m_music.file(wxString::Format(wxS("%d.mp3"), n)).utf8_string(), frame},
                               out));
        return out;
    }
    // What frameOnDisk reads of the megabyte.
    static std::string MegabyteOnDisk()
    {
        return "1000000 Line 00001 of a long pasted text " + std::string(66, 'x') + " '" + std::string(19, 'x') +
               "\\n'\n";
    }

    TempDir m_music;
    FTGrid* m_grid = nullptr;
    int m_title = -1;
    ScriptedPrompter m_prompter;
    std::unique_ptr<PrompterScope> m_prompts;
};
} // namespace

// The Tag page's Title row: the editor takes the megabyte whole, Enter writes it into
// the file, Save all puts it on the disk.
TEST_F(LongTextEntries, TagPaneRowTakesAMegabyteToTheDisk)
{
    TagPropertyGrid* rows = showTagPane();
    const wxString text = Megabyte();
    ASSERT_TRUE(TextClipboard::Put(text));

    wxTextCtrl* box = pasteIntoRow(rows, wxS("Title"), text);
    ASSERT_TRUE(box);
    // The box shows the first line only.
    EXPECT_LT(box->GetValue().length(), 1000u);
    SaveScreenshot(m_frame, wxS("long_text_tag_pane_editor"));
    PressKey(WXK_RETURN);
    EXPECT_EQ_SOON(text, m_grid->GetCellValue(0, m_title));

    // Away and back: the editor opens on the whole text, and Enter keeps it whole.
    reopenAndCommit(rows, wxS("Title"), wxS("Artist"), text);
    EXPECT_EQ(text, m_grid->GetCellValue(0, m_title));
    Choose(m_frame, ID_Menu_SaveAll);
    EXPECT_EQ(MegabyteOnDisk(), frameOnDisk(1, "TIT2"));

    // The row's editor, open again on the whole text: a clipboard of 70 MB is refused.
    box = openEditor(rows, wxS("Title"));
    ASSERT_TRUE(box);
    expectHugeRefused(box, box);
    PressKey(WXK_ESCAPE);
}

// The batch editor's Comment row takes the megabyte; Apply writes it into every file.
TEST_F(LongTextEntries, BatchEditorRowTakesAMegabyteIntoEveryFile)
{
    Choose(m_frame, ID_Menu_EditorWindow);
    EditorPropertyGrid* rows = tools().editorCtrl()->activeGrid();
    ASSERT_TRUE_SOON(rows->IsShownOnScreen());
    const wxString text = Megabyte();
    ASSERT_TRUE(TextClipboard::Put(text));
    wxPGProperty* comment = rows->GetPropertyByName(wxS("Comment"));
    wxTextCtrl* box = pasteIntoRow(rows, wxS("Comment"), text);
    ASSERT_TRUE(box);
    expectHugeRefused(box, box);
    PressKey(WXK_RETURN);
    ASSERT_EQ_SOON(text, comment->GetValueAsString(wxPG_FULL_VALUE));
    // The row draws its first line.
    EXPECT_LT(comment->GetValueAsString().length(), 1100u);
    WaitPainted(m_frame);
    SaveScreenshot(m_frame, wxS("long_text_batch_editor"));

    // Away and back: the editor opens on the whole text, and Enter keeps it whole.
    reopenAndCommit(rows, wxS("Comment"), wxS("Title"), text);
    EXPECT_EQ(text, comment->GetValueAsString(wxPG_FULL_VALUE));

    ClickCentre(tools().editorCtrl()->window()->m_apply);
    const int col = ColumnTitled(m_grid, wxS("Comment"));
    ASSERT_GE(col, 0);
    // The grid shows a comment's line breaks as spaces.
    wxString shown = text;
    shown.Replace(wxS("\n"), wxS(" "));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ_SOON(shown, m_grid->GetCellValue(row, col)) << row;
    Choose(m_frame, ID_Menu_SaveAll);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(MegabyteOnDisk(), frameOnDisk(n, "COMM")) << n;
}

// The genre rows of the tag pane and of the batch editor: their boxes take the megabyte
// whole, open on it again whole, and it reaches the files.
TEST_F(LongTextEntries, GenreRowsKeepAMegabyte)
{
    const wxString text = Megabyte();
    TagPropertyGrid* tagRows = showTagPane();
    const int genre = ColumnTitled(m_grid, wxS("Genre"));
    ASSERT_GE(genre, 0);

    auto pasteAndReopen = [&](PropertyGridEx* rows) {
        ASSERT_TRUE(TextClipboard::Put(text));
        ASSERT_TRUE(pasteIntoRow(rows, wxS("Genre"), text));
        PressKey(WXK_RETURN);
        reopenAndCommit(rows, wxS("Genre"), wxS("Title"), text);
    };
    // A paste without a key (the box's own menu) is an edit too: clicking another row
    // commits it.
    {
        clickRow(tagRows, wxS("Title"));
        wxPGProperty* row = tagRows->GetPropertyByName(wxS("Genre"));
        const wxRect rect = tagRows->GetPropertyRect(row, row);
        ClickAtScreen(tagRows->ClientToScreen(tagRows->CalcScrolledPosition(rect.GetPosition()) +
                                              wxPoint(tagRows->GetSplitterPosition() + 30, rect.height / 2)));
        ASSERT_TRUE_SOON(tagRows->GetSelection() == row && tagRows->GetEditorTextCtrl());
        wxTextCtrl* box = tagRows->GetEditorTextCtrl();
        const wxString pasted(wxS('j'), 20000);
        ASSERT_TRUE(TextClipboard::Put(pasted));
        // What the menu's Paste does.
        box->Paste();
        ASSERT_TRUE_SOON(EntryHoldsLongText(box));
        clickRow(tagRows, wxS("Title"));
        EXPECT_EQ_SOON(pasted, m_grid->GetCellValue(0, genre));
    }
    pasteAndReopen(tagRows);
    EXPECT_EQ_SOON(text, m_grid->GetCellValue(0, genre));
    Choose(m_frame, ID_Menu_SaveAll);
    EXPECT_EQ(MegabyteOnDisk(), frameOnDisk(1, "TCON"));

    Choose(m_frame, ID_Menu_EditorWindow);
    EditorPropertyGrid* editorRows = tools().editorCtrl()->activeGrid();
    ASSERT_TRUE_SOON(editorRows->IsShownOnScreen());
    pasteAndReopen(editorRows);
    EXPECT_EQ(text, editorRows->GetPropertyByName(wxS("Genre"))->GetValueAsString(wxPG_FULL_VALUE));
    ClickCentre(tools().editorCtrl()->window()->m_apply);
    EXPECT_EQ_SOON(text, m_grid->GetCellValue(2, genre));
    Choose(m_frame, ID_Menu_SaveAll);
    EXPECT_EQ(MegabyteOnDisk(), frameOnDisk(3, "TCON"));
}

// The find and replace boxes: a megabyte as the replacement goes into every Title by
// Replace all; a megabyte to find is looked for at once; 70 MB are refused.
TEST_F(LongTextEntries, FindAndReplaceBoxesTakeAMegabyte)
{
    FindReplaceDialog::Instance()->showReplaceDialog();
    wxFindReplaceDialog* dialog = FindReplaceDialog::Instance()->replaceDialog();
    ASSERT_TRUE(dialog);
    WaitPainted(dialog);
    std::vector<wxTextCtrl*> boxes;
    for (wxWindow* child : dialog->GetChildren())
        if (auto* box = wxDynamicCast(child, wxTextCtrl))
            boxes.push_back(box);
    ASSERT_EQ(2u, boxes.size());
    wxTextCtrl* find = boxes[0];
    wxTextCtrl* replace = boxes[1];
    auto* all = wxDynamicCast(dialog->FindWindow(wxID_REPLACE_ALL), wxButton);
    ASSERT_TRUE(all);

    const wxString text = Megabyte();
    ASSERT_TRUE(TextClipboard::Put(text));
    pasteInto(replace);
    ASSERT_TRUE_SOON(EntryHoldsLongText(replace));
    EXPECT_EQ(text, EntryText(replace));
    PointInto(find);
    find->SetFocus();
    find->ChangeValue(wxS("number"));
    ClickCentre(all);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ_SOON(wxS("Title ") + text + wxString::Format(wxS(" %d"), row + 1), m_grid->GetCellValue(row, m_title));
    SaveScreenshot(dialog, wxS("long_text_replace_dialog"));

    // The megabyte to find: nothing holds it, nothing changes.
    find->ChangeValue(wxString());
    pasteInto(find);
    ASSERT_TRUE_SOON(EntryHoldsLongText(find));
    replace->SetFocus();
    SetEntryText(replace, wxS("short"));
    const size_t asked = m_prompter.asked.size();
    ClickCentre(all);
    Settle();
    EXPECT_EQ(asked, m_prompter.asked.size());
    // The megabyte was in every Title: found there, replaced.
    EXPECT_EQ_SOON(wxS("Title short 1"), m_grid->GetCellValue(0, m_title));

    expectHugeRefused(find, find);
    expectHugeRefused(replace, replace);
}

// The pattern boxes of the rename and fill pages, and the rename page's box of
// required fields: a megabyte is held whole, 70 MB are refused.
TEST_F(LongTextEntries, PatternBoxesTakeAMegabyteWhole)
{
    const wxString text = Megabyte();
    Choose(m_frame, ID_Menu_RenameWindow);
    RenameCtrl& rename = *tools().renameCtrl();
    ASSERT_TRUE_SOON(rename.patternBox()->IsShownOnScreen());
    Choose(m_frame, ID_Menu_FillTagWindow);
    FillTagCtrl& fill = *tools().fillTagCtrl();
    const struct
    {
        int page;
        wxWindow* box;
        wxTextEntry* entry;
    } boxes[] = {{ID_Menu_RenameWindow, rename.patternBox(), rename.patternBox()},
                 {ID_Menu_RenameWindow, rename.requiredText(), rename.requiredText()},
                 {ID_Menu_FillTagWindow, fill.patternBox(), fill.patternBox()}};
    for (const auto& b : boxes)
    {
        Choose(m_frame, b.page);
        ASSERT_TRUE_SOON(b.box->IsShownOnScreen());
        SetEntryText(b.entry, wxString());
        ASSERT_TRUE(TextClipboard::Put(text));
        pasteInto(b.box);
        ASSERT_TRUE_SOON(EntryHoldsLongText(b.entry));
        EXPECT_EQ(text, EntryText(b.entry));
        expectHugeRefused(b.box, b.entry);
    }
    EXPECT_EQ(text, fill.pattern());
}

// A text with a NUL pasted as a user pastes it: into a grid cell, the cell's editor, a
// batch editor row, the rename pattern and the Find box. Every one takes the NUL as a
// space, as a text the lookup found, and says so; the Titles reach the disk with it.
TEST_F(LongTextEntries, NulInAPasteBecomesASpaceInEveryBox)
{
    const wxString pasted(L"before\0after", 12);
    const wxString taken = wxS("before after");
    const auto expectTold = [this](size_t asked) {
        ASSERT_TRUE_SOON(m_prompter.asked.size() > asked);
        EXPECT_EQ(asked + 1, m_prompter.asked.size());
        EXPECT_EQ(NulsPastedText(1), m_prompter.asked.back().text);
        EXPECT_EQ(wxS("Paste"), m_prompter.asked.back().caption);
    };
    ASSERT_TRUE(TextClipboard::Put(pasted));

    // The grid's cell, then the cell's editor.
    pointInto(m_grid);
    m_grid->SetFocus();
    m_grid->SetGridCursor(0, m_title);
    Settle();
    size_t asked = m_prompter.asked.size();
    PressKey('V', wxMOD_CONTROL);
    EXPECT_EQ_SOON(taken, m_grid->GetCellValue(0, m_title));
    expectTold(asked);
    m_grid->SetGridCursor(1, m_title);
    Settle();
    PressKey(WXK_RETURN);
    ASSERT_TRUE_SOON(m_grid->IsCellEditControlShown() && wxDynamicCast(wxWindow::FindFocus(), wxTextCtrl));
    asked = m_prompter.asked.size();
    PressKey('A', wxMOD_CONTROL);
    PressKey('V', wxMOD_CONTROL);
    expectTold(asked);
    PressKey(WXK_RETURN);
    EXPECT_EQ_SOON(taken, m_grid->GetCellValue(1, m_title));

    // The batch editor's Comment row.
    Choose(m_frame, ID_Menu_EditorWindow);
    EditorPropertyGrid* rows = tools().editorCtrl()->activeGrid();
    ASSERT_TRUE_SOON(rows->IsShownOnScreen());
    wxTextCtrl* row = openEditor(rows, wxS("Comment"));
    ASSERT_TRUE(row);
    asked = m_prompter.asked.size();
    PressKey('V', wxMOD_CONTROL);
    EXPECT_EQ_SOON(taken, EntryText(row));
    expectTold(asked);
    PressKey(WXK_ESCAPE);

    // The rename pattern and the Find box.
    Choose(m_frame, ID_Menu_RenameWindow);
    RenameCtrl& rename = *tools().renameCtrl();
    ASSERT_TRUE_SOON(rename.patternBox()->IsShownOnScreen());
    SetEntryText(rename.patternBox(), wxString());
    asked = m_prompter.asked.size();
    pasteInto(rename.patternBox());
    EXPECT_EQ_SOON(taken, EntryText(rename.patternBox()));
    expectTold(asked);
    FindReplaceDialog::Instance()->showReplaceDialog();
    wxFindReplaceDialog* dialog = FindReplaceDialog::Instance()->replaceDialog();
    ASSERT_TRUE(dialog);
    WaitPainted(dialog);
    wxTextCtrl* find = nullptr;
    for (wxWindow* child : dialog->GetChildren())
        if (!find)
            find = wxDynamicCast(child, wxTextCtrl);
    ASSERT_TRUE(find);
    asked = m_prompter.asked.size();
    pasteInto(find);
    EXPECT_EQ_SOON(taken, EntryText(find));
    expectTold(asked);
    FindReplaceDialog::Destroy();

    Choose(m_frame, ID_Menu_SaveAll);
    EXPECT_EQ("12 before after 'before after'\n", frameOnDisk(1, "TIT2"));
    EXPECT_EQ("12 before after 'before after'\n", frameOnDisk(2, "TIT2"));
}
