/*
 * Drives two property grids with the keyboard inside a GridFrame, which puts a text control before
 * and after the grid. The editor grid built from the ID3v2 editor table checks that Tab opens,
 * commits and moves the editor, that arrows and Escape work inside an open editor, and checks
 * clipboard keys, Delete, Home and End, and a frozen grid. The properties grid built from the
 * ID3v1 table checks that read-only rows can be passed by Tab but never edited, pasted into or
 * cleared. Both fixtures select a row and give the grid focus before sending keys.
 */
#include "PanelsGuiSupport.h"

#include "panels/fields/TagEditorCtrl.h"

namespace
{
// The batch editor's ID3v2 grid (table 1) between two text boxes.
class GridKeysGuiTest : public ::testing::Test
{
protected:
    void SetUp() override { m_grid = m_frame.create<EditorPropertyGrid>(EditorId3v2Table()); }
    void TearDown() override { m_frame.destroy(); }

    wxPGProperty* row(const wxChar* name) { return m_grid->GetPropertyByName(name); }
    wxString value(const wxChar* name) { return row(name)->GetValueAsString(); }
    wxString selected() { return m_grid->GetSelection() ? m_grid->GetSelection()->GetName() : wxString(); }
    void select(const wxChar* name)
    {
        // Selects without opening an editor; the grid then takes focus so the following keys reach
        // it.
        m_grid->SelectProperty(row(name), false);
        m_grid->SetFocus();
        Settle();
    }
    wxString editorText()
    {
        wxTextCtrl* text = m_grid->GetEditorTextCtrl();
        // The placeholder tells "no editor open" apart from an editor holding empty text.
        return text ? text->GetValue() : wxS("<no editor>");
    }

    GridFrame m_frame;
    EditorPropertyGrid* m_grid = nullptr;
};

TEST_F(GridKeysGuiTest, TabStartsCommitsAndMovesEditing)
{
    select(wxS("Title"));
    ASSERT_FALSE(m_grid->editorHasFocus());

    // The first Tab on a selected row opens its editor without moving the selection.
    PressKey(WXK_TAB);
    ASSERT_TRUE_SOON(m_grid->editorHasFocus());
    EXPECT_EQ(wxS("Title"), selected());

    TypeText("Hello");
    // A Tab inside an editor commits the text, marks the row modified, and opens the editor of the
    // next row.
    PressKey(WXK_TAB);
    EXPECT_EQ_SOON(wxS("Hello"), value(wxS("Title")));
    EXPECT_TRUE(row(wxS("Title"))->HasFlag(wxPG_PROP_MODIFIED));
    EXPECT_EQ(wxS("Artist"), selected());
    EXPECT_TRUE(m_grid->editorHasFocus());

    // Shift+Tab commits and goes back.
    TypeText("Ann");
    PressKey(WXK_TAB, wxMOD_SHIFT);
    EXPECT_EQ_SOON(wxS("Ann"), value(wxS("Artist")));
    EXPECT_EQ(wxS("Title"), selected());
    EXPECT_TRUE(m_grid->editorHasFocus());
    SaveScreenshot(m_frame.m_frame, wxS("panels-grid-keys"));
}

TEST_F(GridKeysGuiTest, TabLeavesTheGridAtItsEndsAndStaysOut)
{
    // The last row: the value commits, the next control keeps the focus.
    select(wxS("Payment"));
    PressKey(WXK_TAB);
    ASSERT_TRUE_SOON(m_grid->editorHasFocus());
    TypeText("pay");
    PressKey(WXK_TAB);
    EXPECT_EQ_SOON(wxS("pay"), value(wxS("Payment")));
    // Tab on the last row commits and hands the focus to the control after the grid, so the grid's
    // editor stays closed.
    EXPECT_EQ(m_frame.m_after, wxWindow::FindFocus());
    EXPECT_FALSE(m_grid->editorHasFocus());

    // Shift+Tab at the first row: the control before keeps it.
    select(wxS("Filename"));
    PressKey(WXK_TAB);
    ASSERT_TRUE_SOON(m_grid->editorHasFocus());
    PressKey(WXK_TAB, wxMOD_SHIFT);
    EXPECT_EQ_SOON(m_frame.m_before, wxWindow::FindFocus());
}

TEST_F(GridKeysGuiTest, ArrowsStayInAnOpenEditorAndEscapePutsTheTextBack)
{
    // Sets the value as a user change would, so "abc" is the committed value that Escape later
    // restores.
    m_grid->ChangePropertyValue(row(wxS("Title")), wxVariant(wxString(wxS("abc"))));
    select(wxS("Title"));
    PressKey(WXK_RETURN);
    ASSERT_TRUE_SOON(m_grid->editorHasFocus());

    // Up and Down inside an open editor neither change the row nor close the editor.
    PressHandledKey(WXK_DOWN);
    PressHandledKey(WXK_UP);
    EXPECT_EQ(wxS("Title"), selected());
    EXPECT_TRUE(m_grid->editorHasFocus());

    PressKey(WXK_END);
    TypeText("zzz");
    EXPECT_EQ_SOON(wxS("abczzz"), editorText());
    // Escape puts the committed text back and closes the editor without changing the value.
    PressKey(WXK_ESCAPE);
    EXPECT_EQ_SOON(wxS("abc"), editorText());
    EXPECT_EQ(wxS("abc"), value(wxS("Title")));
    EXPECT_FALSE(m_grid->editorHasFocus());

    // With the editor closed, the arrows move the selection again.
    PressKey(WXK_DOWN);
    EXPECT_EQ_SOON(wxS("Artist"), selected());

    // Enter commits, then the arrows move again.
    PressKey(WXK_RETURN);
    ASSERT_TRUE_SOON(m_grid->editorHasFocus());
    TypeText("Bo");
    PressKey(WXK_RETURN);
    EXPECT_EQ_SOON(wxS("Bo"), value(wxS("Artist")));
    EXPECT_FALSE(m_grid->editorHasFocus());
    PressKey(WXK_UP);
    EXPECT_EQ_SOON(wxS("Title"), selected());
}

TEST_F(GridKeysGuiTest, ClipboardAndDeleteKeysActOnTheSelectedRow)
{
    m_grid->ChangePropertyValue(row(wxS("Title")), wxVariant(wxString(wxS("Song"))));
    m_grid->ChangePropertyValue(row(wxS("Album")), wxVariant(wxString(wxS("Disc"))));
    select(wxS("Title"));

    // Ctrl+C copies the selected row's value.
    PressKey('C', wxMOD_CONTROL);
    EXPECT_EQ_SOON(wxS("Song"), ReadClipboard());

    // An empty clipboard pastes nothing.
    SetClipboardText(wxString());
    select(wxS("Album"));
    PressHandledKey('V', wxMOD_CONTROL);
    EXPECT_EQ(wxS("Disc"), value(wxS("Album")));

    // Ctrl+X copies "Disc" and empties the row; an emptied row loses its modified flag.
    PressKey('X', wxMOD_CONTROL);
    EXPECT_EQ_SOON(wxS("Disc"), ReadClipboard());
    EXPECT_EQ(wxString(), value(wxS("Album")));
    // Emptied: left alone again.
    EXPECT_FALSE(row(wxS("Album"))->HasFlag(wxPG_PROP_MODIFIED));

    select(wxS("Year"));
    PressKey('V', wxMOD_CONTROL);
    EXPECT_EQ_SOON(wxS("Disc"), value(wxS("Year")));

    // A category row takes nothing.
    m_grid->SelectProperty(m_grid->GetPropertyByName(wxS("Additional")), false);
    Settle();
    // A category row has no value to paste into.
    PressHandledKey('V', wxMOD_CONTROL);
    EXPECT_EQ(wxString(), m_grid->GetPropertyByName(wxS("Additional"))->GetValueAsString());

    // Delete empties a selected row outside an editor ...
    select(wxS("Year"));
    // With no editor open, Delete clears the row's whole value.
    PressKey(WXK_DELETE);
    EXPECT_EQ_SOON(wxString(), value(wxS("Year")));

    // ... and deletes text inside one.
    select(wxS("Title"));
    PressKey(WXK_RETURN);
    ASSERT_TRUE_SOON(m_grid->editorHasFocus());
    PressKey(WXK_HOME);
    // Inside an editor, Delete removes one character and the value stays uncommitted.
    PressKey(WXK_DELETE);
    EXPECT_EQ_SOON(wxS("ong"), editorText());
    EXPECT_EQ(wxS("Song"), value(wxS("Title")));
}

TEST_F(GridKeysGuiTest, HomeAndEndSkipCategoriesWhileArrowsStopOnThem)
{
    select(wxS("Title"));
    // Home, End and Page Down jump between the first and last field rows, passing the categories
    // by.
    PressKey(WXK_END);
    EXPECT_EQ_SOON(wxS("Payment"), selected());
    PressKey(WXK_HOME);
    EXPECT_EQ_SOON(wxS("Filename"), selected());
    PressKey(WXK_PAGEDOWN);
    EXPECT_EQ_SOON(wxS("Payment"), selected());

    select(wxS("Filename"));
    // Up from Filename and Down from Comment stop on the neighbouring category row.
    PressKey(WXK_UP);
    EXPECT_EQ_SOON(wxS("Main"), selected());
    select(wxS("Comment"));
    PressKey(WXK_DOWN);
    EXPECT_EQ_SOON(wxS("Additional"), selected());
}

TEST_F(GridKeysGuiTest, FrozenGridIgnoresKeys)
{
    select(wxS("Title"));
    // While frozen, neither End nor Tab changes the selection or opens an editor.
    m_grid->Freeze();
    PressHandledKey(WXK_END);
    PressHandledKey(WXK_TAB);
    m_grid->Thaw();
    EXPECT_EQ(wxS("Title"), selected());
    EXPECT_FALSE(m_grid->editorHasFocus());
}

// The tag properties pane's ID3v1 grid (table 4) with its read-only rows.
class ReadOnlyRowsGuiTest : public ::testing::Test
{
protected:
    void SetUp() override { m_grid = m_frame.create<PlainFieldGrid>(PropertiesId3v1Table()); }
    void TearDown() override { m_frame.destroy(); }

    wxPGProperty* row(const wxChar* name) { return m_grid->GetPropertyByName(name); }
    wxString selected() { return m_grid->GetSelection() ? m_grid->GetSelection()->GetName() : wxString(); }
    void select(const wxChar* name)
    {
        m_grid->SelectProperty(row(name), false);
        m_grid->SetFocus();
        Settle();
    }
    // A key sent to the grid as the toolkit sends it; true when it was passed on.
    bool sendKey(int code)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetEventObject(m_grid);
        const bool processed = m_grid->GetEventHandler()->ProcessEvent(event);
        Settle();
        return !processed || event.GetSkipped();
    }

    GridFrame m_frame;
    PlainFieldGrid* m_grid = nullptr;
};

TEST_F(ReadOnlyRowsGuiTest, TabMovesOverReadOnlyRowsWithoutEditingThem)
{
    // Tab from a read-only row selects the next one, Bitrate, without opening an editor on it.
    select(wxS("Duration"));
    PressKey(WXK_TAB);
    EXPECT_EQ_SOON(wxS("Bitrate"), selected());
    EXPECT_FALSE(m_grid->editorHasFocus());

    // From a read-only row onto an editable one: its editor opens.
    select(wxS("Directory"));
    PressKey(WXK_TAB);
    EXPECT_EQ_SOON(wxS("Title"), selected());
    EXPECT_TRUE(m_grid->editorHasFocus());

    // The last row is read-only: the focus goes on to the next control.
    select(wxS("File size"));
    PressKey(WXK_TAB);
    EXPECT_EQ_SOON(m_frame.m_after, wxWindow::FindFocus());
}

TEST_F(ReadOnlyRowsGuiTest, EnterAndPasteDoNothingOnAReadOnlyRow)
{
    row(wxS("Directory"))->SetValue(wxVariant(wxString(wxS("/music"))));
    select(wxS("Directory"));
    // Enter on a read-only row is taken by the grid yet opens no editor.
    EXPECT_FALSE(sendKey(WXK_RETURN));
    EXPECT_FALSE(m_grid->editorHasFocus());

    SetClipboardText(wxS("pasted"));
    PressHandledKey('V', wxMOD_CONTROL);
    EXPECT_EQ(wxS("/music"), row(wxS("Directory"))->GetValueAsString());
    // Ctrl+X still copies a read-only value but leaves it in place, and paste and Delete change
    // nothing.
    PressKey('X', wxMOD_CONTROL);
    EXPECT_EQ_SOON(wxS("/music"), ReadClipboard());
    EXPECT_EQ(wxS("/music"), row(wxS("Directory"))->GetValueAsString());
    PressHandledKey(WXK_DELETE);
    EXPECT_EQ(wxS("/music"), row(wxS("Directory"))->GetValueAsString());
}
} // namespace
