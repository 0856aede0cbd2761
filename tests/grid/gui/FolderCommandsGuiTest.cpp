/*
 * Drives the files table through its menu commands and command objects, then checks what the grid
 * shows afterwards. Each test loads five files through the fixture. It runs a command either by
 * sending a menu event to the grid's handler, through the menu helper, or by calling execute
 * directly. It then compares row counts, row labels, the row header's file numbers and the cursor.
 * Undo goes through the shared UndoHistory singleton, so state left there by one command carries
 * into the next step of a test.
 */
#include "FilesTableFixture.h"

#include "CommandIds.h"
#include "core/CommandFillCollection.h"
#include "core/CommandReplace.h"
#include "core/CommandSaveFiles.h"

namespace
{
class FolderCommandsGui : public FilesTableFixture
{
protected:
    // Sends the command through the grid's own event handler, as a chosen menu item would, then
    // settles so the grid has redrawn before the caller checks it.
    void menu(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        m_grid->GetEventHandler()->ProcessEvent(event);
        settle();
    }
};
} // namespace

TEST_F(FolderCommandsGui, LoadRefillsTheGridAndHideUndoes)
{
    loadFive();
    ASSERT_EQ(5, m_grid->GetNumberRows());
    // Copies a tagged fixture file into the loaded folder as a sixth file, so refilling from the
    // same path must pick it up: 5 rows before, 6 after.
    ASSERT_TRUE(WriteAll(m_dir.file(wxS("f.mp3")), ReadAll(FixturePath(wxS("id3v23.mp3")))));
    ASSERT_TRUE(CommandFillCollection(Singleton<FilesCollection>::Instance(), UndoHistory::Instance(), *m_ctrl,
                                      m_dir.path(), false)
                    .execute());
    // The refill reaches the grid only after pending events run, hence the waiting check; after it
    // the cursor is back on the first row.
    EXPECT_EQ_SOON(6, m_grid->GetNumberRows());
    EXPECT_EQ(0, m_grid->GetGridCursorRow());

    // Rows 1-2, and row 4 added by the last argument, are selected full width; hiding them leaves
    // rows 0, 3 and 5, whose file numbers here equal their old rows.
    m_grid->SelectBlock(1, 0, 2, m_grid->GetNumberCols() - 1);
    m_grid->SelectBlock(4, 0, 4, m_grid->GetNumberCols() - 1, true);
    menu(ID_Menu_RemoveRows);
    ASSERT_EQ(3, m_grid->GetNumberRows());
    EXPECT_EQ((std::vector<int>{0, 3, 5}), m_ctrl->rowHeader()->fnums());
    saveShot(wxS("hidden-rows"));
    // Undo brings back all three hidden rows in their places, so the file numbers read 0 to 5
    // again.
    UndoHistory::Instance().undo();
    EXPECT_EQ_SOON((std::vector<int>{0, 1, 2, 3, 4, 5}), m_ctrl->rowHeader()->fnums());
    EXPECT_EQ(6, m_grid->GetNumberRows());
}

TEST_F(FolderCommandsGui, ReplaceAllMovesTheCursorAndSaveAllClearsTheMarks)
{
    loadFive();
    // The title column's visible index is looked up by field code, since the active column set
    // decides where it sits.
    const int titleCol = m_ctrl->colHeader()->m_active->m_colMgr.visIndexByCode(MP3FieldCode::Title);
    ASSERT_GE(titleCol, 0);
    const wxString title = m_grid->GetCellValue(3, titleCol);
    ASSERT_FALSE(title.empty());
    // The cursor starts at the top left so the later checks show it moved to the replaced cell's
    // column.
    m_grid->SetGridCursor(0, 0);
    auto cmd = std::make_unique<CommandReplaceAll>(FilesChanger::Instance(), *m_ctrl, title, wxS("Replaced"), false,
                                                   true);
    ASSERT_TRUE(cmd->execute());
    // The command is executed first and only then handed to the undo history, which the save below
    // is expected to empty.
    UndoHistory::Instance().add(std::move(cmd));
    EXPECT_EQ_SOON(wxS("Replaced"), m_grid->GetCellValue(3, titleCol));
    EXPECT_GE(m_grid->GetGridCursorRow(), 0);
    EXPECT_EQ(titleCol, m_grid->GetGridCursorCol());
    const int row = m_grid->GetGridCursorRow();
    // A changed, unsaved file is marked by a trailing asterisk on its row label.
    EXPECT_TRUE(m_grid->GetRowLabelValue(row).EndsWith(wxS("*")));

    // Saving all files clears every asterisk and leaves the undo history with no entries.
    ASSERT_TRUE(CommandSaveAllFiles(FilesChanger::Instance(), UndoHistory::Instance(), *m_ctrl, m_progress).execute());
    settle();
    for (int r = 0; r < m_grid->GetNumberRows(); ++r)
        EXPECT_FALSE(m_grid->GetRowLabelValue(r).EndsWith(wxS("*"))) << r;
    EXPECT_EQ(0u, UndoHistory::Instance().count());
    saveShot(wxS("saved-all"));
}

// Rows hidden in a sorted grid come back at their sorted places (equal titles as
// the one-by-one form puts them), and every row shows its own file.
TEST_F(FolderCommandsGui, HideAndUndoInASortedGrid)
{
    loadFive();
    const int titleCol = colOf(MP3FieldCode::Title);
    const int nameCol = colOf(MP3FieldCode::Filename);
    ASSERT_GE(titleCol, 0);
    ASSERT_GE(nameCol, 0);
    // Column widths are measured without leaving a cell attribute behind: each
    // would be walked by every row insertion and removal.
    activeSet()->widthManager()->setAutosize(true);
    // Autosizing must leave no per-cell attribute on row 0; GetAttr returns a reference the caller
    // has to release, hence DecRef when one is found anyway.
    for (int col = 0; col < m_grid->GetNumberCols(); ++col)
    {
        wxGridCellAttr* attr = m_grid->GetTable()->GetAttr(0, col, wxGridCellAttr::Cell);
        EXPECT_EQ(nullptr, attr) << col;
        if (attr)
            attr->DecRef();
    }
    m_ctrl->sortByCol(titleCol);
    settle();
    // A separate row header sorted ascending by title gives the order the grid's sort must
    // produce, and then mirrors each later step of the test.
    FTRowHeader expected(FilesChanger::Instance());
    expected.reset();
    expected.sort(true, MP3FieldCode::Title);
    ASSERT_EQ(expected.fnums(), m_ctrl->rowHeader()->fnums());

    const int last = m_grid->GetNumberCols() - 1;
    m_grid->SelectBlock(0, 0, 0, last);
    m_grid->SelectBlock(2, 0, 3, last, true);
    menu(ID_Menu_RemoveRows);
    ASSERT_EQ(2, m_grid->GetNumberRows());
    // The file numbers of sorted rows 0, 2 and 3 are recorded before hiding, so the undo can be
    // checked against the same files.
    std::vector<std::pair<int, int>> hidden;
    for (int row : {0, 2, 3})
        hidden.emplace_back(row, expected.fnumAt(row));
    // Removing 3, then 2, then 0 keeps each lower index pointing at its row; going top down would
    // shift them.
    for (int row : {3, 2, 0})
        expected.removeRow(row);
    EXPECT_EQ(expected.fnums(), m_ctrl->rowHeader()->fnums());

    UndoHistory::Instance().undo();
    settle();
    // Reinserting at 0, then 2, then 3 rebuilds the original positions, since each insertion only
    // shifts the rows after it.
    for (const auto& [row, fnum] : hidden)
        expected.insertFnum(fnum, row);
    ASSERT_EQ(5, m_grid->GetNumberRows());
    EXPECT_EQ(expected.fnums(), m_ctrl->rowHeader()->fnums());
    EXPECT_TRUE(m_ctrl->rowHeader()->isSorted());
    // Each row's Filename cell must name the file its row header holds, so contents came back with
    // their places, not only the numbers.
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(FilesChanger::Instance().get(fnumAt(row), MP3FieldCode::Filename),
                  m_grid->GetCellValue(row, nameCol))
            << row;
    saveShot(wxS("hidden-rows-back-sorted"));
}
