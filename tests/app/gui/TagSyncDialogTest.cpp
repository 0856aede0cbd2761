/*
 * Tests that drive the tag synchronisation dialog over a grid of generated files, whose ID3v1
 * titles start as "One n" and ID3v2 titles as "Two n". SetUp creates the dialog as a singleton on
 * the fixture's frame and keeps its pointer. TearDown deletes the dialog and then any progress
 * dialog, before the fixture's own teardown. Each test sets the choices through choose and runs
 * the dialog modally with a scripted click. It then checks each row's two titles and the undo
 * history's count.
 */
#include "GridDialogFixture.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>

#include "app/TagSyncDialog.h"
#include "shell/WaitDialog.h"

namespace
{
class TagSyncDialogTest : public GridDialogFixture
{
protected:
    void SetUp() override
    {
        GridDialogFixture::SetUp();
        // createInstance has to come before Instance, which only hands back the dialog made here.
        TagSyncDialog::createInstance(m_frame);
        m_dlg = TagSyncDialog::Instance();
    }
    void TearDown() override
    {
        // The frame's shutdown deletes the dialog, then the progress dialog.
        delete TagSyncDialog::Instance();
        // Deleting the dialog also clears the singleton, so the next test's SetUp builds a fresh
        // dialog.
        EXPECT_FALSE(TagSyncDialog::Exists());
        // A progress dialog exists only if a test or the synchronisation created one, so it is
        // deleted only then.
        if (WaitDialog::Exists())
            delete &WaitDialog::Instance();
        GridDialogFixture::TearDown();
    }

    // direction is the directionBox index, and index 2 is the "mutually" choice. allFiles picks
    // applyTo index 1 (all files) over 0 (selected rows).
    void choose(int direction, bool onlyBlank, bool allFiles)
    {
        m_dlg->directionBox()->SetSelection(direction);
        m_dlg->overwriteBox()->SetValue(onlyBlank);
        m_dlg->applyToBox()->SetSelection(allFiles ? 1 : 0);
    }
    wxWindow* button(int id) const { return m_dlg->FindWindow(id); }

    TagSyncDialog* m_dlg = nullptr;
};
} // namespace

TEST_F(TagSyncDialogTest, BothWaysChecksAndDisablesTheOverwriteBox)
{
    EXPECT_EQ(wxS("Synchronize tags"), m_dlg->GetTitle());
    EXPECT_EQ(0, m_dlg->directionBox()->GetSelection());
    EXPECT_EQ(wxString(L"\u0421opy ID3v1 and ID3v2 mutually"), m_dlg->directionBox()->GetString(2));
    EXPECT_TRUE(m_dlg->overwriteBox()->GetValue());
    EXPECT_EQ(0, m_dlg->applyToBox()->GetSelection());
    EXPECT_EQ(wxS("&Ok"), button(wxID_OK)->GetLabel());
    EXPECT_EQ(wxS("&Cancel"), button(wxID_CANCEL)->GetLabel());

    m_dlg->overwriteBox()->SetValue(false);
    m_dlg->directionBox()->SetSelection(2);
    // The update-UI handlers run at once, without an event loop. They force the overwrite box
    // checked and disabled for direction 2, even though it was just unchecked.
    m_dlg->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(m_dlg->overwriteBox()->IsEnabled());
    EXPECT_TRUE(m_dlg->overwriteBox()->GetValue());

    m_dlg->directionBox()->SetSelection(1);
    m_dlg->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(m_dlg->overwriteBox()->IsEnabled());
    // Going back to direction 1 enables the box again but keeps the value the handler forced.
    EXPECT_TRUE(m_dlg->overwriteBox()->GetValue());

    m_dlg->Show();
    SaveScreenshot(m_dlg, wxS("tag-sync-dialog"));
    m_dlg->Hide();
}

// OK over the grid: each direction, the rows it covers, one undo entry that Undo reverts.
TEST_F(TagSyncDialogTest, OkSynchronisesAsOneUndoableEdit)
{
    struct Case
    {
        int direction;
        bool onlyBlank;
        bool allFiles;
        // Titles of rows 0 and 2 afterwards (ID3v1, ID3v2); row 2 is never selected.
        const char* row0v1;
        const char* row0v2;
        const char* row2v1;
        const char* row2v2;
    };
    // Direction 0 copies ID3v2 onto ID3v1, so row 0 reads "Two 0" twice. Direction 1 copies the
    // other way. With selected rows only, row 2 keeps "One 2". Only-blank and both-ways change
    // nothing, because every title is filled.
    const Case cases[] = {
        {0, false, true, "Two 0", "Two 0", "Two 2", "Two 2"},
        {1, false, true, "One 0", "One 0", "One 2", "One 2"},
        {0, false, false, "Two 0", "Two 0", "One 2", "Two 2"},
        {0, true, true, "One 0", "Two 0", "One 2", "Two 2"},   // nothing is blank
        {2, false, true, "One 0", "Two 0", "One 2", "Two 2"},  // both ways fill blanks only
    };
    loadGenerated(3);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.direction << c.onlyBlank << c.allFiles);
        // The history is emptied for each case, so a count of 1 proves this OK made exactly one
        // entry. Rows 0 and 1 are selected, and row 2 never is.
        UndoHistory::Instance().clear();
        m_grid->ClearSelection();
        m_grid->SelectRow(0);
        m_grid->SelectRow(1, true);
        choose(c.direction, c.onlyBlank, c.allFiles);

        // runModal shows the dialog modally and runs the lambda inside its loop. The OK click ends
        // it with wxID_OK.
        const int result = runModal(m_dlg, [this] { click(button(wxID_OK)); });
        EXPECT_EQ(wxID_OK, result);
        EXPECT_FALSE(m_dlg->IsShown());
        EXPECT_EQ(wxString::FromUTF8(c.row0v1), title(0, Id3v1Tag));
        EXPECT_EQ(wxString::FromUTF8(c.row0v2), title(0, Id3v2Tag));
        EXPECT_EQ(wxString::FromUTF8(c.row2v1), title(2, Id3v1Tag));
        EXPECT_EQ(wxString::FromUTF8(c.row2v2), title(2, Id3v2Tag));
        EXPECT_EQ(1u, UndoHistory::Instance().count());

        // Undo has to restore all three rows, so each case starts from the generated titles.
        UndoHistory::Instance().undo();
        for (int row = 0; row < 3; ++row)
        {
            EXPECT_EQ(wxString::Format(wxS("One %d"), row), title(row, Id3v1Tag));
            EXPECT_EQ(wxString::Format(wxS("Two %d"), row), title(row, Id3v2Tag));
        }
    }
}

// "Selected files (rows)" with no selected block: the cursor row's file, as the
// other batch commands take it.
TEST_F(TagSyncDialogTest, NoSelectedRowTakesTheCursorRow)
{
    loadGenerated(3);
    m_grid->ClearSelection();
    // With no selected block, the cursor at row 1 makes row 1 the only file changed.
    m_grid->SetGridCursor(1, 0);
    choose(0, false, false);
    EXPECT_EQ(wxID_OK, runModal(m_dlg, [this] { click(button(wxID_OK)); }));
    EXPECT_EQ(wxS("One 0"), title(0, Id3v1Tag));
    EXPECT_EQ(wxS("Two 1"), title(1, Id3v1Tag));
    EXPECT_EQ(wxS("One 2"), title(2, Id3v1Tag));
    EXPECT_EQ(1u, UndoHistory::Instance().count());
}

TEST_F(TagSyncDialogTest, CancelAndTheCloseBoxRunNothingAndTheChoicesStay)
{
    loadGenerated(2);
    choose(1, false, true);
    EXPECT_EQ(wxID_CANCEL, runModal(m_dlg, [this] { click(button(wxID_CANCEL)); }));
    // The second run checks that the cancelled choices survived, then closes through the close
    // box, which also yields wxID_CANCEL.
    EXPECT_EQ(wxID_CANCEL, runModal(m_dlg, [this] {
                  EXPECT_EQ(1, m_dlg->directionBox()->GetSelection());
                  EXPECT_FALSE(m_dlg->overwriteBox()->GetValue());
                  EXPECT_EQ(1, m_dlg->applyToBox()->GetSelection());
                  m_dlg->Close();
                  // Settle lets the close event be handled inside the modal loop.
                  Settle();
              }));
    EXPECT_EQ(0u, UndoHistory::Instance().count());
    EXPECT_EQ(wxS("One 0"), title(0, Id3v1Tag));
    EXPECT_EQ(wxS("Two 0"), title(0, Id3v2Tag));
    EXPECT_EQ(1, m_dlg->directionBox()->GetSelection());
}

// The dialog is gone before the synchronisation runs, so the progress dialog's Stop
// takes a real click: pressed while the first file is changed, the walk ends at the
// next round of events and what was done is one undo entry.
TEST_F(TagSyncDialogTest, StopIsClickableDuringTheProgress)
{
    // With 1200 files the walk lasts long enough for the progress dialog to appear before it ends.
    const int count = 1200;
    loadGenerated(count);
    WaitDialog::Create(m_frame);
    WaitDialog& wait = WaitDialog::Instance();
    choose(0, false, true);

    int changed = 0;
    bool clicked = false;
    // The handler runs once per changed file and clicks Stop only once, at the first change made
    // while the progress dialog is shown.
    boost::signals2::scoped_connection conn = FilesChanger::Instance().fileChanged.connect([&](int) {
        ++changed;
        if (clicked || !wait.IsShown())
            return;
        clicked = true;
        // The dialog on the screen, laid out, first.
        WaitPainted(&wait);
        click(wait.FindWindow(WaitDialog::ID_Stop));
    });
    EXPECT_EQ(wxID_OK, runModal(m_dlg, [this] { click(button(wxID_OK)); }));
    conn.disconnect();

    ASSERT_TRUE(clicked) << "the progress dialog was shown";
    EXPECT_GE(changed, 1);
    EXPECT_LT(changed, count) << "Stop ended the synchronisation";
    EXPECT_FALSE(wait.IsShown());
    EXPECT_EQ(1u, UndoHistory::Instance().count());
    EXPECT_EQ(wxS("Two 0"), title(0, Id3v1Tag));
    // The last row keeps "One 1199", which shows the walk stopped before the end while row 0 was
    // already changed.
    EXPECT_EQ(wxString::Format(wxS("One %d"), count - 1), title(count - 1, Id3v1Tag));
}
