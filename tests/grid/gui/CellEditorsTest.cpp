/*
 * Exercises the four grid cell editors on a 3x4 grid, with one editor per column installed through
 * column attributes in SetUp before any test runs. Tests open an editor in one of two ways: by
 * sending key events to the grid window, or by moving the cursor and enabling the edit control.
 * They then inspect the editor's control and the result of EndEdit. Pending events are run after
 * each step, so the grid has finished showing or updating the editor before anything is asserted.
 */
#include "GridGuiTestEnv.h"

#include <wx/combobox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "grid/FTGridCellEditors.h"
#include "shell/RatingCtrl.h"

namespace
{
// Columns: Title (text), Filename, Genre, Rating.
class CellEditorsTest : public GridGuiTestEnv
{
protected:
    void SetUp() override
    {
        GridGuiTestEnv::SetUp();
        m_grid->CreateGrid(3, 4);
        // The array order decides which editor each column index gets (0 text, 1 filename, 2
        // genre, 3 rating), and every test addresses its editor by these indexes.
        CellEditorFactory factories[] = {createTextEditor, createFilenameEditor, createGenreEditor, createRatingEditor};
        for (int col = 0; col < 4; ++col)
        {
            // Each column gets its own attribute, and SetColAttr takes over the reference created
            // here, so no DecRef follows.
            auto* attr = new wxGridCellAttr;
            attr->SetEditor(factories[col]());
            m_grid->SetColAttr(col, attr);
        }
        m_grid->SetColSize(3, 80);
        m_frame->Layout();
        RunPending();
    }
    static void RunPending() { Settle(); }
    // A key typed on the grid as the toolkit reports it: key down, then its character.
    void typeOnGrid(int ch, int keyCode)
    {
        wxWindow* win = m_grid->GetGridWindow();
        // Both events carry the same key code and Unicode character, key down first, so the grid
        // sees the pair as one keystroke.
        for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_CHAR})
        {
            wxKeyEvent key(type);
            key.m_keyCode = keyCode;
            key.m_uniChar = ch;
            key.SetEventObject(win);
            // The event is processed at once on the grid window's own handler rather than posted;
            // RunPending afterwards runs whatever the handlers queued.
            win->GetEventHandler()->ProcessEvent(key);
        }
        RunPending();
    }
    template <typename Editor>
    Editor* editorAt(int row, int col)
    {
        // wxGrid::GetCellEditor hands back an added reference; once it is released, the pointer
        // stays valid only as long as the column attribute holds the editor.
        wxGridCellEditor* e = m_grid->GetCellEditor(row, col);
        e->DecRef(); // the column attribute keeps it
        // This yields null when the column holds an editor of another type, which the callers
        // catch with ASSERT_TRUE.
        return dynamic_cast<Editor*>(e);
    }
    void startEditing(int row, int col)
    {
        // EnableCellEditControl opens the editor at the grid cursor, so the cursor must be placed
        // first.
        m_grid->SetGridCursor(row, col);
        m_grid->EnableCellEditControl();
        RunPending();
        // The editor may only appear after further events, so this assertion polls instead of
        // checking once.
        ASSERT_TRUE_SOON(m_grid->IsCellEditControlShown());
    }
};
} // namespace

TEST_F(CellEditorsTest, TypingOnATitleCellStartsTheEditorWithTheKey)
{
    m_grid->SetCellValue(0, 0, wxS("Old title"));
    m_grid->SetGridCursor(0, 0);
    m_grid->SetFocus();
    // A key whose character is WXK_NONE must leave the grid out of edit mode.
    typeOnGrid(WXK_NONE, 'A'); // nothing printable
    EXPECT_FALSE(m_grid->IsCellEditControlShown());
    // The printable key opens the editor, and its character replaces "Old title" as the whole
    // content.
    typeOnGrid('a', 'A');
    ASSERT_TRUE(m_grid->IsCellEditControlShown());
    auto* text = wxDynamicCast(editorAt<FTGridCellTextEditor>(0, 0)->GetControl(), wxTextCtrl);
    ASSERT_TRUE(text);
    EXPECT_EQ(wxS("a"), text->GetValue());
    // The test expects the text editor's control to be created with the rich style.
    EXPECT_TRUE(text->GetWindowStyle() & wxTE_RICH);
    m_grid->DisableCellEditControl();
}

// Nothing typed is dropped: a character a name cannot hold starts the editor and
// stays in it, for the rule of the written name to replace.
TEST_F(CellEditorsTest, FilenameEditorKeepsEveryCharacterTyped)
{
    m_grid->SetCellValue(0, 1, wxS("song.mp3"));
    m_grid->SetGridCursor(0, 1);
    m_grid->SetFocus();
    // The slash both opens the editor and becomes its content.
    typeOnGrid('/', '/');
    ASSERT_TRUE(m_grid->IsCellEditControlShown());
    auto* text = wxDynamicCast(editorAt<FTGridCellFilenameEditor>(0, 1)->GetControl(), wxTextCtrl);
    ASSERT_TRUE(text);
    EXPECT_EQ(wxS("/"), text->GetValue());
    text->SetFocus();
    RunPending();
    // With the caret at the end, the simulated typing appends after "/" instead of replacing a
    // selection.
    text->SetInsertionPointEnd();
    wxUIActionSimulator sim;
    // wxUIActionSimulator sends platform input to the focused window, which is why focus was set
    // and events run first.
    sim.Text("a?b:c");
    // "?" and ":" are kept as typed, giving "/a?b:c".
    EXPECT_EQ_SOON(wxS("/a?b:c"), text->GetValue());
    m_grid->DisableCellEditControl();
}

TEST_F(CellEditorsTest, GenreEditorSelectsTheGenreAndTakesOtherText)
{
    m_grid->SetCellValue(1, 2, wxS("Rock"));
    startEditing(1, 2);
    auto* editor = editorAt<FTGridCellGenreEditor>(1, 2);
    ASSERT_TRUE(editor);
    auto* combo = wxDynamicCast(editor->GetControl(), wxComboBox);
    ASSERT_TRUE(combo);
    // The test expects the genre list to hold 126 entries.
    EXPECT_EQ(126u, combo->GetCount());
    EXPECT_EQ(wxS("Rock"), combo->GetValue());
    long from = -1, to = -1;
    // The whole of "Rock" (characters 0 to 4) is expected to be selected, so the typing below
    // replaces it.
    combo->GetSelection(&from, &to);
    EXPECT_EQ(0, from);
    EXPECT_EQ(4, to);

    // Typing replaces the selected text with a genre the list does not hold.
    combo->SetFocus();
    RunPending();
    wxUIActionSimulator().Text("Space Polka");
    RunPending();
    EXPECT_EQ_SOON(wxS("Space Polka"), combo->GetValue());
    wxString changed;
    // The typed text differs from the old value "Rock", so EndEdit returns true and writes the
    // text even though the list does not contain it.
    EXPECT_TRUE(editor->EndEdit(1, 2, m_grid, wxS("Rock"), &changed));
    EXPECT_EQ(wxS("Space Polka"), changed);
    m_grid->DisableCellEditControl();
}

TEST_F(CellEditorsTest, RatingEditorReportsOnlyAChange)
{
    m_grid->SetCellValue(2, 3, wxS("100"));
    startEditing(2, 3);
    auto* editor = editorAt<FTGridCellRatingEditor>(2, 3);
    ASSERT_TRUE(editor);
    RatingCtrl* stars = editor->ratingCtrl();
    EXPECT_EQ(wxS("100"), stars->getValue());

    wxString changed = wxS("untouched");
    // Ending with an unchanged rating returns false and leaves the out-parameter alone, which the
    // "untouched" sentinel shows.
    EXPECT_FALSE(editor->EndEdit(2, 3, m_grid, wxS("100"), &changed));
    EXPECT_EQ(wxS("untouched"), changed);

    // Right arrow on the control: one star more.
    wxKeyEvent right(wxEVT_KEY_DOWN);
    right.m_keyCode = WXK_RIGHT;
    right.SetEventObject(stars);
    // The key goes straight to the rating control's handler, bypassing the grid.
    stars->GetEventHandler()->ProcessEvent(right);
    // The test expects one step right from "100" to read "151".
    EXPECT_EQ(wxS("151"), editor->GetValue());
    EXPECT_TRUE(editor->EndEdit(2, 3, m_grid, wxS("100"), &changed));
    EXPECT_EQ(wxS("151"), changed);
    // The rating it ended with is the one a further end compares with.
    EXPECT_FALSE(editor->EndEdit(2, 3, m_grid, wxS("100"), &changed));
    m_grid->DisableCellEditControl();
}
