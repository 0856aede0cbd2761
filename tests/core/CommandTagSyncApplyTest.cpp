/*
 * Tests the grid-level command that copies ID3v2 fields into ID3v1 and picks its files from the
 * selection, from every row, or from the cursor row. The fixture builds two files whose ID3v2 and
 * ID3v1 titles differ, so a glance at an ID3v1 title shows whether that file was synced. Each run
 * builds a fresh command that records itself in the shared UndoHistory, and the tests check that
 * one run leaves exactly one entry.
 */
#include <gtest/gtest.h>

#include "CoreTestEnv.h"
#include "FakeFilesGrid.h"
#include "Mp3Maker.h"
#include "core/CommandTagSyncApply.h"
#include "core/ProgressUi.h"
#include "core/UndoHistory.h"

namespace
{
// Two files whose ID3v2 titles ("Two 0", "Two 1") differ from their ID3v1 titles.
class TagSyncApply : public CoreTestEnv
{
protected:
    void SetUp() override
    {
        std::vector<std::pair<wxString, std::string>> files;
        for (int i = 0; i < 2; ++i)
        {
            const std::string n = std::to_string(i);
            files.emplace_back(wxString::Format(wxS("f%d.mp3"), i),
                               mp3maker::Id3v23({{"TIT2", "Two " + n}}, 64) + mp3maker::MpegFrames(1) +
                                   mp3maker::Id3v1("One " + n, "", ""));
        }
        fill(files);
        // Row order is the reverse of file order, so mixing up row indexes and file numbers shows
        // in the titles: row 1 holds file 0.
        m_grid.setRows({1, 0});
        // The selection names file 1, so a run over the selection changes only file 1's ID3v1
        // title.
        m_grid.m_selected = {1};
    }

    bool run(bool allFiles)
    {
        // The command receives the history and the grid, so it records its own undo entry; execute
        // returns false when it refuses, as it does under a LongOperation.
        return CommandTagSyncApply(*m_changer, m_history, m_grid, SyncId3v2ToId3v1, false, allFiles).execute();
    }
    // Reads the stored ID3v1 title by file number, not by row.
    wxString v1Title(int fnum) { return m_changer->getRaw(fnum, MP3FieldCode::Title, Id3v1Tag); }

    UndoHistory m_history;
    FakeFilesGrid m_grid{m_progress};
};
} // namespace

TEST_F(TagSyncApply, SelectedOrAllRowsAsOneUndoEntry)
{
    ASSERT_TRUE(run(false));
    EXPECT_EQ(wxS("One 0"), v1Title(0));
    EXPECT_EQ(wxS("Two 1"), v1Title(1));
    EXPECT_EQ(1u, m_history.count());
    m_history.undo();
    EXPECT_EQ(wxS("One 1"), v1Title(1));

    // The first entry was undone, so this run replaces it instead of adding to it, and the count
    // stays at one.
    ASSERT_TRUE(run(true));
    EXPECT_EQ(wxS("Two 0"), v1Title(0));
    EXPECT_EQ(wxS("Two 1"), v1Title(1));
    EXPECT_EQ(1u, m_history.count());
    m_history.undo();
    EXPECT_EQ(wxS("One 0"), v1Title(0));
    EXPECT_EQ(wxS("One 1"), v1Title(1));
}

TEST_F(TagSyncApply, RefusedDuringALongOperation)
{
    {
        LongOperation busy;
        // While the LongOperation object lives, the command refuses, records nothing and leaves
        // every title as it was.
        EXPECT_FALSE(run(true));
    }
    EXPECT_EQ(0u, m_history.count());
    EXPECT_EQ(wxS("One 0"), v1Title(0));
}

// "Selected files (rows)" with no selected block: the cursor row's file, as the other
// batch commands take it; with no cursor either, nothing changes.
TEST_F(TagSyncApply, NoSelectionTakesTheCursorRowsFile)
{
    m_grid.m_selected.clear();
    m_grid.m_cursorRow = 1; // file 0
    ASSERT_TRUE(run(false));
    EXPECT_EQ(wxS("Two 0"), v1Title(0));
    EXPECT_EQ(wxS("One 1"), v1Title(1));
    EXPECT_EQ(1u, m_history.count());
    m_history.undo();
    EXPECT_EQ(wxS("One 0"), v1Title(0));

    // -1 means no cursor row: execute still succeeds but touches neither file.
    m_grid.m_cursorRow = -1;
    ASSERT_TRUE(run(false));
    EXPECT_EQ(wxS("One 0"), v1Title(0));
    EXPECT_EQ(wxS("One 1"), v1Title(1));
}
