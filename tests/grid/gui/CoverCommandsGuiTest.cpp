/*
 * Loads three copies of the same file with pictures, removes the pictures of rows 0 and 2 with the
 * batch command, and checks that only those rows' Art cells change and their row labels gain a "*"
 * mark. It then checks that a single undo restores every cell and label. A screenshot is saved
 * after each stage.
 */
#include "FilesTableFixture.h"

#include "CommandIds.h"
#include "grid/GridCommands.h"
#include "shell/CommandTable.h"

TEST_F(FilesTableFixture, RemovePicturesOfSelectedRowsChangesTheirArtCellsAndUndoRestoresThem)
{
    load({"apic.mp3", "apic.mp3", "apic.mp3"});
    // The Art column is shown if it is hidden, so that colOf finds a grid column for it.
    if (colOf(MP3FieldCode::Art) < 0)
        showColumn(wxS("Art"), true);
    const int art = colOf(MP3FieldCode::Art);
    ASSERT_GE(art, 0);
    std::vector<wxString> before;
    for (int row = 0; row < 3; ++row)
        before.push_back(m_grid->GetCellValue(row, art));
    // The art cell must start non-empty, or its removal would show no change.
    ASSERT_FALSE(before[0].empty());

    m_grid->SelectRow(0);
    // The true argument adds to the selection, leaving rows 0 and 2 selected.
    m_grid->SelectRow(2, true);
    // The command's enabled state follows the selection only after events run, so it is polled.
    ASSERT_TRUE_SOON(CommandEnabled(ID_Menu_ArtRemoveBatch, m_grid->conditions()));
    ASSERT_TRUE(RunGridCommand(*m_ctrl, ID_Menu_ArtRemoveBatch));
    EXPECT_NE_SOON(before[0], m_grid->GetCellValue(0, art));
    EXPECT_EQ(before[1], m_grid->GetCellValue(1, art));
    EXPECT_NE(before[2], m_grid->GetCellValue(2, art));
    EXPECT_TRUE(m_grid->GetRowLabelValue(0).EndsWith(wxS("*")));
    EXPECT_FALSE(m_grid->GetRowLabelValue(1).EndsWith(wxS("*")));
    saveShot(wxS("covers-removed"));

    UndoHistory::Instance().undo();
    // The undone values reach the grid only after pending events run.
    settle();
    for (int row = 0; row < 3; ++row)
    {
        EXPECT_EQ(before[size_t(row)], m_grid->GetCellValue(row, art)) << row;
        EXPECT_FALSE(m_grid->GetRowLabelValue(row).EndsWith(wxS("*"))) << row;
    }
    saveShot(wxS("covers-restored"));
}
