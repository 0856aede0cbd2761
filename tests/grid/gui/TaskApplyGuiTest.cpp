#include "FilesTableFixture.h"

#include "core/CommandTaskApply.h"

namespace
{
class TaskApplyGui : public FilesTableFixture
{
protected:
    // Renames through the files table as a tool panel does: the selected rows'
    // files, or every row when none is selected.
    void rename(const wxString& pattern)
    {
        auto task = std::make_unique<TaskRename>(CurrentTagMode::Instance()->mode());
        task->add(MP3FieldCode::Filename, pattern);
        ASSERT_TRUE(CommandTaskRenameApply(FilesChanger::Instance(), UndoHistory::Instance(), *m_ctrl,
                                           std::move(task))
                        .execute());
        settle();
    }

    std::vector<wxString> nameCells() const
    {
        std::vector<wxString> names;
        const int col = colOf(MP3FieldCode::Filename);
        for (int row = 0; row < m_grid->GetNumberRows(); ++row)
            names.push_back(m_grid->GetCellValue(row, col));
        return names;
    }
};
} // namespace

TEST_F(TaskApplyGui, RenameTheSelectedRowsThenEveryRowAndUndo)
{
    loadFive();
    ASSERT_GE(colOf(MP3FieldCode::Filename), 0);
    using Names = std::vector<wxString>;
    const Names before = nameCells();
    ASSERT_EQ(before, (Names{wxS("a.mp3"), wxS("b.mp3"), wxS("c.mp3"), wxS("d.mp3"), wxS("e.mp3")}));

    m_grid->SelectBlock(1, 0, 2, m_grid->GetNumberCols() - 1);
    m_grid->SelectBlock(4, 0, 4, m_grid->GetNumberCols() - 1, true);
    rename(wxS("x %F"));
    EXPECT_EQ(nameCells(), (Names{wxS("a.mp3"), wxS("x b.mp3"), wxS("x c.mp3"), wxS("d.mp3"), wxS("x e.mp3")}));
    EXPECT_TRUE(m_grid->GetRowLabelValue(1).EndsWith(wxS("*")));
    EXPECT_FALSE(m_grid->GetRowLabelValue(0).EndsWith(wxS("*")));

    m_grid->ClearSelection();
    rename(wxS("y %F"));
    EXPECT_EQ(nameCells(),
              (Names{wxS("y a.mp3"), wxS("y x b.mp3"), wxS("y x c.mp3"), wxS("y d.mp3"), wxS("y x e.mp3")}));
    saveShot(wxS("renamed-rows"));
    // The files on disk keep their names until they are saved.
    EXPECT_TRUE(wxFileExists(m_dir.file(wxS("b.mp3"))));
    EXPECT_FALSE(wxFileExists(m_dir.file(wxS("y x b.mp3"))));

    ASSERT_EQ(2u, UndoHistory::Instance().count());
    UndoHistory::Instance().undo();
    EXPECT_EQ_SOON(nameCells(), (Names{wxS("a.mp3"), wxS("x b.mp3"), wxS("x c.mp3"), wxS("d.mp3"), wxS("x e.mp3")}));
    UndoHistory::Instance().undo();
    EXPECT_EQ_SOON(nameCells(), before);
    for (int row = 0; row < m_grid->GetNumberRows(); ++row)
        EXPECT_FALSE(m_grid->GetRowLabelValue(row).EndsWith(wxS("*"))) << row;
}
