/*
 * Tests the app's find-and-replace singleton on a grid fixture. Each test drives the shown wx find
 * or replace dialog, through its real controls or through synthesized dialog events, and then
 * checks the grid cursor, the Title cells and the undo history. Every helper goes through open(),
 * which returns whichever of the two dialogs exists. SetUp builds the instance after the fixture,
 * and TearDown destroys it before the fixture, so the dialog never outlives its parent frame.
 */
#include "GridDialogFixture.h"

#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include "app/FindReplaceDialog.h"

namespace
{
// The find dialogs over three generated files: the Title cells show "Two 0", "Two 1"
// and "Two 2".
class FindReplaceDialogTest : public GridDialogFixture
{
protected:
    void SetUp() override
    {
        GridDialogFixture::SetUp();
        // This must follow the base SetUp, which provides m_frame as the dialogs' parent.
        FindReplaceDialog::createInstance(m_frame);
        m_find = FindReplaceDialog::Instance();
    }
    void TearDown() override
    {
        // The instance goes first, so its dialogs are gone before the fixture tears down the frame
        // they belong to.
        FindReplaceDialog::Destroy();
        GridDialogFixture::TearDown();
    }

    wxFindReplaceDialog* open() const
    {
        // The find dialog wins when both are queried; with neither shown this returns null, and
        // every helper built on it dereferences the result.
        return m_find->findDialog() ? m_find->findDialog() : m_find->replaceDialog();
    }
    // The dialog's controls: its text boxes in order (find, replace), check boxes
    // by label, the direction box, buttons by identifier.
    template <class T>
    std::vector<T*> controls() const
    {
        std::vector<T*> found;
        // Children are walked in the dialog's creation order, so in controls<wxTextCtrl>() index 0
        // is the find box and index 1 is the replace box.
        for (wxWindow* child : open()->GetChildren())
            if (T* c = dynamic_cast<T*>(child))
                found.push_back(c);
        return found;
    }
    wxTextCtrl* findBox() const { return controls<wxTextCtrl>().at(0); }
    wxTextCtrl* replaceBox() const { return controls<wxTextCtrl>().at(1); }
    wxCheckBox* checkBox(const wxString& label) const
    {
        for (wxCheckBox* box : controls<wxCheckBox>())
            if (box->GetLabelText() == label)
                return box;
        // Returns null when no check box carries that label, and callers dereference the result
        // directly.
        return nullptr;
    }
    wxRadioBox* directionBox() const { return controls<wxRadioBox>().at(0); }
    void press(int id)
    {
        // On top, as the user sees it (with no window manager nothing raises it).
        WaitPainted(open());
        // Runs the update-UI handlers so the button's enabled state is current before it is
        // asserted.
        open()->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        wxWindow* button = open()->FindWindow(id);
        ASSERT_TRUE(button);
        // A click on a disabled button would silently do nothing, so this turns that case into a
        // failure.
        ASSERT_TRUE(button->IsEnabled());
        click(button);
    }
    void typeInto(wxTextCtrl* box, const char* text)
    {
        WaitPainted(box);
        box->SetFocus();
        // Selecting everything makes the typed text replace the old value, which matters when a
        // box is retyped, as the find box goes from "absent" to "Two".
        box->SelectAll();
        Settle();
        wxUIActionSimulator().Text(text);
        // Simulated keystrokes arrive asynchronously, so the value is polled rather than read
        // once.
        ASSERT_EQ_SOON(wxString::FromUTF8(text), box->GetValue());
    }
    // A button's event as the dialog sends it, for texts the dialog's own buttons
    // would not send.
    void send(wxEventType type, const wxString& text, const wxString& replacement = wxString())
    {
        wxFindDialogEvent event(type, open()->GetId());
        event.SetEventObject(open());
        event.SetFindString(text);
        event.SetReplaceString(replacement);
        // Searches down, with neither match case nor whole word set.
        event.SetFlags(wxFR_DOWN);
        // The event is processed synchronously, so the handler has run by the time Settle drains
        // whatever it queued.
        open()->GetEventHandler()->ProcessEvent(event);
        Settle();
    }
    wxString titleCell(int row) const { return m_grid->GetCellValue(row, colOf(7)); }
    std::pair<int, int> cursor() const { return {m_grid->GetGridCursorRow(), m_grid->GetGridCursorCol()}; }

    FindReplaceDialog* m_find = nullptr;
};
} // namespace

TEST_F(FindReplaceDialogTest, FindMovesTheCursorDownOrUp)
{
    loadGenerated(3);
    const int title = colOf(7);
    ASSERT_EQ(wxS("Two 1"), titleCell(1));
    m_grid->SetGridCursor(0, 0);

    m_find->showFindDialog();
    ASSERT_TRUE(m_find->findDialog());
    EXPECT_EQ(wxS("Find"), open()->GetTitle());
    typeInto(findBox(), "Two");
    press(wxID_FIND);
    // The search starts at (0,0) and the first match is row 0's Title cell, so the cursor moves
    // across to that column.
    EXPECT_EQ_SOON(std::make_pair(0, title), cursor());
    // Each further press advances one match: row 0 to 1 to 2.
    press(wxID_FIND);
    press(wxID_FIND);
    EXPECT_EQ_SOON(std::make_pair(2, title), cursor());
    // Row 2 holds the last match, so a downward search stops there instead of going back to row 0.
    press(wxID_FIND); // no wrap
    EXPECT_EQ(std::make_pair(2, title), cursor());

    directionBox()->SetSelection(0); // "Up"
    press(wxID_FIND);
    EXPECT_EQ_SOON(std::make_pair(1, title), cursor());
    // Finding adds nothing to the history.
    EXPECT_EQ(0u, UndoHistory::Instance().count());
    SaveScreenshot(open(), wxS("find-dialog"));
}

TEST_F(FindReplaceDialogTest, ReplaceAllIsOneUndoEntryAndNothingFoundAddsNone)
{
    loadGenerated(2); // "Two" is in two cells
    m_grid->SetGridCursor(0, 0);
    m_find->showReplaceDialog();
    ASSERT_TRUE(m_find->replaceDialog());
    EXPECT_EQ(wxS("Find and replace"), open()->GetTitle());

    typeInto(findBox(), "absent");
    typeInto(replaceBox(), "Deux");
    // Nothing matched, so Replace All records no entry.
    press(wxID_REPLACE_ALL);
    EXPECT_EQ(0u, UndoHistory::Instance().count());

    typeInto(findBox(), "Two");
    press(wxID_REPLACE_ALL);
    EXPECT_EQ_SOON(wxS("Deux 0"), titleCell(0));
    EXPECT_EQ(wxS("Deux 1"), titleCell(1));
    // Both changed cells share a single entry.
    EXPECT_EQ(1u, UndoHistory::Instance().count());
    UndoHistory::Instance().undo();
    EXPECT_EQ_SOON(wxS("Two 0"), titleCell(0));
    EXPECT_EQ(wxS("Two 1"), titleCell(1));

    // Replace changes the cursor cell only.
    m_grid->SetGridCursor(1, colOf(7));
    press(wxID_REPLACE);
    EXPECT_EQ_SOON(wxS("Deux 1"), titleCell(1));
    EXPECT_EQ(wxS("Two 0"), titleCell(0));
    EXPECT_EQ(1u, UndoHistory::Instance().count()) << "the undone entry went";
    SaveScreenshot(m_frame, wxS("replace"));
}

// One dialog at a time; the texts and flags carry over to the next one.
TEST_F(FindReplaceDialogTest, FindWhileReplaceIsOpenDoesNothingAndTheDataStays)
{
    loadGenerated(2);
    m_find->showReplaceDialog();
    wxFindReplaceDialog* replace = m_find->replaceDialog();
    ASSERT_TRUE(replace);
    // With the replace dialog open, showFindDialog is ignored, and a second showReplaceDialog
    // keeps the same window.
    m_find->showFindDialog();
    m_find->showReplaceDialog();
    EXPECT_FALSE(m_find->findDialog());
    EXPECT_EQ(replace, m_find->replaceDialog());

    typeInto(findBox(), "Two");
    typeInto(replaceBox(), "Deux");
    checkBox(wxS("Match case"))->SetValue(true);
    directionBox()->SetSelection(0);
    m_grid->SetGridCursor(1, colOf(7));
    press(wxID_FIND);
    // Searching up from row 1 with Match case on still finds "Two" in row 0.
    EXPECT_EQ_SOON(0, m_grid->GetGridCursorRow()) << "the match above";
    press(wxID_CANCEL);
    // Closing is deferred, so the instance's pointer is polled until it clears.
    EXPECT_FALSE_SOON(m_find->replaceDialog());

    m_find->showFindDialog();
    ASSERT_TRUE(m_find->findDialog());
    // The find text, Match case and the Up direction set in the closed replace dialog reappear in
    // the new find dialog.
    EXPECT_EQ(wxS("Two"), findBox()->GetValue());
    EXPECT_TRUE(checkBox(wxS("Match case"))->GetValue());
    EXPECT_FALSE(checkBox(wxS("Whole word"))->GetValue());
    EXPECT_EQ(0, directionBox()->GetSelection());
}

TEST_F(FindReplaceDialogTest, NothingActsOnAnEmptyTextAnEmptyGridOrDuringALongOperation)
{
    m_find->showReplaceDialog();
    // No files are loaded yet, so the find and Replace All events have no rows to act on.
    send(wxEVT_FIND, wxS("Two")); // no rows
    send(wxEVT_FIND_REPLACE_ALL, wxS("Two"), wxS("x"));
    EXPECT_EQ(0u, UndoHistory::Instance().count());

    loadGenerated(2);
    m_grid->SetGridCursor(0, 0);
    // An empty find text leaves the cursor at (0,0) even though rows now exist.
    send(wxEVT_FIND, wxString());
    send(wxEVT_FIND_REPLACE_ALL, wxString(), wxS("x"));
    EXPECT_EQ(std::make_pair(0, 0), cursor());
    EXPECT_EQ(0u, UndoHistory::Instance().count());

    {
        // While busy exists, every find event is ignored, even Replace on a cursor that already
        // sits on a matching cell. The operation ends when busy goes out of scope at the end of
        // the block.
        LongOperation busy;
        send(wxEVT_FIND, wxS("Two"));
        send(wxEVT_FIND_NEXT, wxS("Two"));
        send(wxEVT_FIND_REPLACE_ALL, wxS("Two"), wxS("x"));
        m_grid->SetGridCursor(0, colOf(7));
        send(wxEVT_FIND_REPLACE, wxS("Two"), wxS("x"));
    }
    EXPECT_EQ(std::make_pair(0, colOf(7)), cursor());
    EXPECT_EQ(wxS("Two 0"), titleCell(0));
    EXPECT_EQ(wxS("Two 1"), titleCell(1));
    EXPECT_EQ(0u, UndoHistory::Instance().count());
}

namespace
{
// Windows already being deleted are skipped, because a destroyed top-level window stays in
// wxTopLevelWindows until idle time.
int OpenFindDialogs()
{
    int n = 0;
    for (wxWindow* w : wxTopLevelWindows)
        if (wxDynamicCast(w, wxFindReplaceDialog) && !w->IsBeingDeleted())
            ++n;
    return n;
}
} // namespace

// The shutdown deletes the instance before the frame goes; a frame that goes first
// takes the dialog with it. Either way no dialog is left and none of its handlers runs.
TEST_F(FindReplaceDialogTest, DestroyingTheHostWithTheReplaceDialogOpenLeavesNoDialog)
{
    loadGenerated(2);
    m_find->showReplaceDialog();
    ASSERT_EQ_SOON(1, OpenFindDialogs());
    FindReplaceDialog::Destroy();
    // Destroy defers the window's deletion, so the count is polled.
    EXPECT_EQ_SOON(0, OpenFindDialogs());

    auto* host = new wxFrame(nullptr, wxID_ANY, wxS("Host"));
    host->Show();
    FindReplaceDialog::createInstance(host);
    FindReplaceDialog::Instance()->showReplaceDialog();
    ASSERT_EQ_SOON(1, OpenFindDialogs());
    // Deleting the host takes its child dialog with it at once, so the count is checked without
    // waiting. The instance then reports no replace dialog.
    delete host;
    EXPECT_EQ(0, OpenFindDialogs());
    EXPECT_FALSE(FindReplaceDialog::Instance()->replaceDialog());
    FindReplaceDialog::Destroy();
    // Settle lets any queued events run; the unchanged cell and the empty history show that no
    // dialog handler acted.
    Settle();
    EXPECT_EQ(wxS("Two 0"), titleCell(0));
    EXPECT_EQ(0u, UndoHistory::Instance().count());
}
