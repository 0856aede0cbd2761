// Pastes into the Track field through the two ways that had kept the first digits of
// any text: the files grid's cell editor and the batch editor's Track row. A text that
// is not a track number, or one past the largest track number, changes nothing and
// the user is told why; a track number (in the batch editor a pattern too) is taken
// and reaches the disk.
#include "MainFrameFixture.h"

#include <wx/propgrid/propgrid.h>
#include <wx/textctrl.h>

#include "CommandIds.h"
#include "Mp3Maker.h"
#include "ScriptedPrompter.h"
#include "core/FilesChanger.h"
#include "core/TextClipboard.h"
#include "grid/FilesTableCtrl.h"
#include "panels/fields/TagEditorCtrl.h"
#include "panels/processor/FileProcessorCtrl.h"
#include "shell/CtrlSingleton.h"
#include "shell/DialogPrompter.h"

#include <wx/timer.h>

namespace
{
const wxString kNotNumber = wxS("Nothing was changed: the pasted text is not a track number. The Track field takes a "
                                "number, or a number and the total such as 3/12.");
const wxString kTooLarge = wxS("Nothing was changed: the pasted track number is too large. The Track field takes a "
                               "number up to 15,000, written in at most 5 digits, or a number and the total such as "
                               "3/12.");

// The files' TRCK frames as mutagen reads them, one line each ("-" for none).
std::string TracksOnDisk(const wxString& folder)
{
    return PythonLine("import sys, os, mutagen.id3\n"
                      "for n in ('1.mp3', '2.mp3', '3.mp3'):\n"
                      "    t = mutagen.id3.ID3(os.path.join(sys.argv[1], n)).getall('TRCK')\n"
                      "    print(t[0].text[0] if t else '-', end=' ')\n",
                      {folder.utf8_string()});
}

class TrackPastes : public MainFrameFixture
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
        m_track = ColumnTitled(m_grid, wxS("Track"));
        ASSERT_GE(m_track, 0);
    }
    void TearDown() override
    {
        MainFrameFixture::TearDown();
        m_prompts.reset();
    }

    // The message the last paste gave.
    void expectTold(size_t asked, const wxString& text)
    {
        ASSERT_TRUE_SOON(m_prompter.asked.size() > asked);
        EXPECT_EQ(text, m_prompter.asked.back().text);
        EXPECT_EQ(&text == &kNotNumber ? wxS("Not a track number") : wxS("Track number too large"),
                  m_prompter.asked.back().caption);
    }

    TempDir m_music;
    ScriptedPrompter m_prompter;
    std::unique_ptr<PrompterScope> m_prompts;
    FTGrid* m_grid = nullptr;
    int m_track = -1;
};
} // namespace

// The cell editor opened on a Track cell, its text selected and Ctrl+V pressed: what is
// not a track number is refused with the reason, the editor keeps its text, and Enter
// changes nothing; a track number is taken, and Save all writes it.
TEST_F(TrackPastes, CellEditorTakesOnlyATrackNumber)
{
    const auto openEditor = [this]() -> wxTextCtrl* {
        pointInto(m_grid);
        m_grid->SetGridCursor(0, m_track);
        m_grid->SetFocus();
        Settle();
        PressKey(WXK_RETURN);
        EXPECT_TRUE_SOON(m_grid->IsCellEditControlShown() && wxDynamicCast(wxWindow::FindFocus(), wxTextCtrl));
        return wxDynamicCast(wxWindow::FindFocus(), wxTextCtrl);
    };
    const struct
    {
        const char* pasted;
        const wxString& told;
    } refused[] = {
        {"7a", kNotNumber},
        {"-1", kNotNumber},
        {"Side B 9x", kNotNumber},
        {"99999999999", kTooLarge},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.pasted);
        ASSERT_TRUE(TextClipboard::Put(wxString::FromUTF8(c.pasted)));
        wxTextCtrl* editor = openEditor();
        ASSERT_TRUE(editor);
        const size_t asked = m_prompter.asked.size();
        PressKey('A', wxMOD_CONTROL);
        PressKey('V', wxMOD_CONTROL);
        expectTold(asked, c.told);
        EXPECT_EQ(wxS("1"), editor->GetValue());
        SaveScreenshot(m_frame, wxS("track_paste_cell_editor_refused"));
        PressKey(WXK_RETURN);
        EXPECT_FALSE_SOON(m_grid->IsCellEditControlShown());
        EXPECT_EQ(wxS("1"), m_grid->GetCellValue(0, m_track));
        EXPECT_FALSE(FilesChanger::Instance().file(0)->isModified());
    }

    const size_t asked = m_prompter.asked.size();
    ASSERT_TRUE(TextClipboard::Put(wxS("12")));
    ASSERT_TRUE(openEditor());
    PressKey('A', wxMOD_CONTROL);
    PressKey('V', wxMOD_CONTROL);
    PressKey(WXK_RETURN);
    EXPECT_EQ_SOON(wxS("12"), m_grid->GetCellValue(0, m_track));
    EXPECT_EQ(asked, m_prompter.asked.size());
    Choose(m_frame, ID_Menu_SaveAll);
    EXPECT_EQ("12 2 3 ", TracksOnDisk(m_music.path()));
}

// The program's message box, shown for real over the editor and closed once it is up,
// as a user closes it: the paste refused leaves the editor open with what was typed,
// and Escape then leaves the cell as it was.
TEST_F(TrackPastes, CellEditorStaysOpenAfterARefusedPaste)
{
    DialogPrompter dialogs(m_frame);
    PrompterScope shown(dialogs);
    wxString told;
    wxTimer closer;
    closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* box = wxDynamicCast(w, wxDialog); box && box->IsModal() && box->IsShownOnScreen())
            {
                told = box->GetTitle();
                box->EndModal(wxID_OK);
            }
    });
    closer.Start(100);
    ASSERT_TRUE(TextClipboard::Put(wxS("7a")));
    pointInto(m_grid);
    m_grid->SetGridCursor(0, m_track);
    m_grid->SetFocus();
    Settle();
    PressKey('5');
    ASSERT_TRUE_SOON(m_grid->IsCellEditControlShown());
    auto* editor = wxDynamicCast(wxWindow::FindFocus(), wxTextCtrl);
    ASSERT_TRUE(editor);
    ASSERT_EQ_SOON(wxS("5"), editor->GetValue());
    PressKey('A', wxMOD_CONTROL);
    PressKey('V', wxMOD_CONTROL);
    ASSERT_EQ_SOON(wxS("Not a track number"), told);
    // The focus back in the box once the message is gone.
    EXPECT_EQ_SOON(static_cast<wxWindow*>(editor), wxWindow::FindFocus());
    EXPECT_TRUE(m_grid->IsCellEditControlShown());
    EXPECT_EQ(wxS("5"), editor->GetValue());
    EXPECT_EQ(wxS("1"), m_grid->GetCellValue(0, m_track));
    SaveScreenshot(m_frame, wxS("track_paste_cell_editor_after_message"));
    PressKey(WXK_ESCAPE);
    EXPECT_FALSE_SOON(m_grid->IsCellEditControlShown());
    EXPECT_EQ(wxS("1"), m_grid->GetCellValue(0, m_track));
    EXPECT_FALSE(FilesChanger::Instance().file(0)->isModified());
}

// The batch editor's Track row holds a pattern: by its editor's Ctrl+V, by Ctrl+V on
// the row and by Edit > Paste, a text that is neither a track number nor a pattern is
// refused with the same words as a cell's, the row left alone; a pattern and a track
// number are taken, and Apply writes the number into every file.
TEST_F(TrackPastes, BatchEditorTrackRowTakesATrackNumberOrAPattern)
{
    Choose(m_frame, ID_Menu_EditorWindow);
    EditorPropertyGrid* rows = CtrlSingleton<FileProcessorCtrl>::Instance()->editorCtrl()->activeGrid();
    ASSERT_TRUE_SOON(rows->IsShownOnScreen());
    wxPGProperty* track = rows->GetPropertyByName(wxS("Track"));
    ASSERT_TRUE(track);
    const auto selectRow = [&] {
        rows->SelectProperty(track, false);
        pointInto(rows);
        rows->SetFocus();
        ASSERT_FALSE_SOON(rows->editorHasFocus());
    };
    const auto openEditor = [&] {
        selectRow();
        PressKey(WXK_TAB);
        ASSERT_TRUE_SOON(rows->editorHasFocus());
    };
    enum class Way
    {
        EditorKeys,
        RowKeys,
        EditMenu
    };
    const auto paste = [&](Way way) {
        if (way == Way::RowKeys)
            selectRow();
        else
            openEditor();
        if (way == Way::EditMenu)
            Choose(m_frame, ID_Menu_Paste);
        else
            PressKey('V', wxMOD_CONTROL);
    };
    const wxString millionDigits = wxS("1") + wxString(wxS('0'), 999999);
    const struct
    {
        Way way;
        wxString pasted;
        const wxString& told;
    } refused[] = {
        {Way::EditorKeys, wxS("7a"), kNotNumber},       {Way::RowKeys, wxS("Side B 9x"), kNotNumber},
        {Way::EditMenu, wxS("-1"), kNotNumber},         {Way::EditorKeys, wxS("99999999999"), kTooLarge},
        {Way::RowKeys, millionDigits, kTooLarge},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.pasted.Left(20).utf8_string());
        ASSERT_TRUE(TextClipboard::Put(c.pasted));
        const size_t asked = m_prompter.asked.size();
        paste(c.way);
        expectTold(asked, c.told);
        SaveScreenshot(m_frame, wxS("track_paste_batch_editor_refused"));
        if (rows->GetEditorTextCtrl())
        {
            EXPECT_EQ(wxString(), rows->GetEditorTextCtrl()->GetValue());
        }
        PressKey(WXK_ESCAPE);
        EXPECT_EQ(wxString(), track->GetValueAsString(wxPG_FULL_VALUE));
        EXPECT_FALSE(track->HasFlag(wxPG_PROP_MODIFIED));
    }

    const size_t asked = m_prompter.asked.size();
    ASSERT_TRUE(TextClipboard::Put(wxS("Side %#")));
    paste(Way::EditorKeys);
    EXPECT_EQ_SOON(wxS("Side %#"), rows->GetEditorTextCtrl()->GetValue());
    PressKey(WXK_ESCAPE);
    ASSERT_TRUE(TextClipboard::Put(wxS("3/12")));
    paste(Way::RowKeys);
    EXPECT_EQ_SOON(wxS("3/12"), track->GetValueAsString(wxPG_FULL_VALUE));
    EXPECT_EQ(asked, m_prompter.asked.size());
    ClickCentre(CtrlSingleton<FileProcessorCtrl>::Instance()->editorCtrl()->window()->m_apply);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ_SOON(wxS("3/12"), m_grid->GetCellValue(row, m_track)) << row;
    Choose(m_frame, ID_Menu_SaveAll);
    EXPECT_EQ("3/12 3/12 3/12 ", TracksOnDisk(m_music.path()));
}
