/*
 * Tests the cover batch commands driven by the grid selection in m_grid, with progress reported to
 * m_progress. The tests cover which files a batch touches and snapshots in state(), the order in
 * which undo and redo replay them, and the file count from which progress shows at once. They also
 * cover how saved files leave a batch and the history, the tag mode used by undo, failures
 * collected into one message, and the limit on description text. The last test checks that a
 * nested BatchFailures collector hands its lines to the outer one.
 */
#include <gtest/gtest.h>

#include "CoverTestEnv.h"
#include "LogCapture.h"
#include "core/BatchFailures.h"
#include "core/CommandCoverAdd.h"
#include "core/CommandCoverEmbed.h"
#include "core/CommandCoverRemove.h"
#include "ScriptedPrompter.h"

namespace
{
class CoverBatches : public CoverTestEnv
{
protected:
    // n files, each with one embedded JPEG picture.
    void songsWithPictures(int n)
    {
        std::vector<wxString> names;
        for (int i = 0; i < n; ++i)
            names.push_back(wxString::Format(wxS("s%03d.mp3"), i));
        fillSongs(names);
        for (int i = 0; i < n; ++i)
            v2(i).addCover(Embedded(Jpeg(static_cast<unsigned char>(i)), wxS("image/jpeg")));
    }
    void selectAll()
    {
        m_grid.m_selected.clear();
        for (int i = 0; i < m_fc->count(); ++i)
            m_grid.m_selected.push_back(i);
    }
    // Whether the progress was shown at once by `action` (counts recorded).
    bool shownAtOnce(const std::function<void()>& action)
    {
        const size_t before = m_progress.shownCounts().size();
        action();
        return m_progress.shownCounts().size() > before;
    }
};
} // namespace

TEST_F(CoverBatches, WithoutSelectionOnlyTheCursorRowsFileChanges)
{
    songsWithPictures(3);
    // With no selection the batch takes only the file under the cursor, row 1.
    m_grid.m_cursorRow = 1;
    EXPECT_TRUE(run(std::make_unique<CommandCoverRemoveBatch>(*m_changer, m_grid)));
    EXPECT_EQ(1, v2(0).coversCount());
    EXPECT_EQ(0, v2(1).coversCount());
    EXPECT_EQ(1, v2(2).coversCount());
    EXPECT_FALSE(file(0)->isModified());
    EXPECT_TRUE(file(1)->isModified());
}

TEST_F(CoverBatches, UnchangedFilesGetNoSnapshotAndABatchThatChangedNothingIsNotRecorded)
{
    // File 1 has no picture left, so the batch over {0, 1, 2} snapshots only files 0 and 2. A
    // batch over file 1 alone changes nothing, returns false and holds no state.
    songsWithPictures(3);
    v2(1).removeAllCovers();
    m_grid.m_selected = {0, 1, 2};
    CommandCoverRemoveBatch batch(*m_changer, m_grid);
    ASSERT_TRUE(batch.execute());
    ASSERT_EQ(2u, batch.state()->size());
    EXPECT_EQ(0, (*batch.state())[0].fnum());
    EXPECT_EQ(2, (*batch.state())[1].fnum());

    m_grid.m_selected = {1};
    CommandCoverRemoveBatch none(*m_changer, m_grid);
    EXPECT_FALSE(none.execute());
    EXPECT_TRUE(none.state()->empty());
}

TEST_F(CoverBatches, ReplaysRunInProcessingOrderForUndoAndRedo)
{
    songsWithPictures(3);
    // The selection order 2, 0, 1 is kept as the processing order. Execute, undo and redo each
    // announce Art in that order, so nine announcements in all.
    m_grid.m_selected = {2, 0, 1};
    std::vector<int> announced;
    boost::signals2::scoped_connection c =
        m_changer->fieldChanged.connect([&](int fnum, MP3FieldCode code) {
            if (code == MP3FieldCode::Art)
                announced.push_back(fnum);
        });
    ASSERT_TRUE(run(std::make_unique<CommandCoverRemoveBatch>(*m_changer, m_grid)));
    UndoHistory::Instance().undo();
    UndoHistory::Instance().redo();
    EXPECT_EQ((std::vector<int>{2, 0, 1, 2, 0, 1, 2, 0, 1}), announced);
}

TEST_F(CoverBatches, ProgressIsShownAtOnceFromEachBatchsThresholdAndReplaysCannotBeStopped)
{
    songsWithPictures(300);
    const wxString picture = path(wxS("p.jpg"));
    ASSERT_TRUE(WriteAll(picture, Jpeg()));
    // Link and add each prompt for pictures on both of their runs (n = below and below + 1), so
    // four answers are queued.
    m_prompter.pictureFiles.assign(4, Prompter::PictureFiles{{picture}, wxString(), 0, false});

    struct Case
    {
        const char* name;
        int below;   // not shown at once for this many files
        std::function<std::unique_ptr<CommandBatch>()> make;
        bool inExecute;
    };
    // Progress shows at once from 3 files for link, 150 for add and 300 for remove, one more than
    // `below` in each case.
    const std::vector<Case> cases = {
        {"link", 2, [&] { return std::make_unique<CommandCoverLinkBatch>(*m_changer, m_grid); }, false},
        {"add", 149, [&] { return std::make_unique<CommandCoverAddBatch>(*m_changer, m_grid); }, false},
        {"remove", 299, [&] { return std::make_unique<CommandCoverRemoveBatch>(*m_changer, m_grid); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int n : {c.below, c.below + 1})
        {
            m_grid.m_selected.clear();
            for (int i = 0; i < n; ++i)
                m_grid.m_selected.push_back(i);
            std::unique_ptr<CommandBatch> batch = c.make();
            bool executed = false;
            const bool execShown = shownAtOnce([&] { executed = batch->execute(); });
            ASSERT_TRUE(executed);
            ASSERT_EQ(static_cast<size_t>(n), batch->state()->size());
            // Only the removal batch is checked for showing progress during execute() itself.
            if (c.inExecute)
            {
                EXPECT_EQ(n > c.below, execShown) << n;
            }
            EXPECT_EQ(n > c.below, shownAtOnce([&] { batch->undo(); })) << n;
            EXPECT_EQ(n > c.below, shownAtOnce([&] { batch->redo(); })) << n;
            // Undoing again gives every file its picture back before the next case.
            batch->undo();
        }
    }

    // Stop pressed during a replay stops nothing, and the dialog offers no Stop.
    selectAll();
    auto batch = std::make_unique<CommandCoverRemoveBatch>(*m_changer, m_grid);
    ASSERT_TRUE(batch->execute());
    bool stopOffered = true;
    // stopOffered stays true only if Stop was enabled at every event of the replay.
    m_progress.onEvents = [&] { stopOffered = stopOffered && m_progress.stopEnabled(); };
    // Stop is pressed during the undo of all 300 files, yet every file gets its picture back. Stop
    // is enabled again once the replay ends.
    m_progress.pressStopAt(10);
    batch->undo();
    m_progress.onEvents = nullptr;
    EXPECT_FALSE(stopOffered);
    EXPECT_TRUE(m_progress.stopEnabled());
    for (int i = 0; i < m_fc->count(); ++i)
        ASSERT_EQ(1, v2(i).coversCount()) << i;
}

TEST_F(CoverBatches, SavedFilesLeaveTheBatchAndABatchOfSavedFilesLeavesTheHistory)
{
    songsWithPictures(3);
    selectAll();
    ASSERT_TRUE(run(std::make_unique<CommandCoverRemoveBatch>(*m_changer, m_grid)));
    // Saving file 1 and removing its state takes it out of the batch, so undo restores only files
    // 0 and 2.
    ASSERT_TRUE(m_changer->save(1));
    UndoHistory::Instance().removeState(1, true, *m_fc);
    UndoHistory::Instance().undo();
    EXPECT_EQ(1, v2(0).coversCount());
    EXPECT_EQ(0, v2(1).coversCount());
    EXPECT_EQ(1, v2(2).coversCount());
    EXPECT_FALSE(file(0)->isModified());

    UndoHistory::Instance().redo();
    // Once the last two files are saved and removed, the batch holds no file and leaves the
    // history, so the count is 0.
    for (int fnum : {0, 2})
    {
        ASSERT_TRUE(m_changer->save(fnum));
        UndoHistory::Instance().removeState(fnum, true, *m_fc);
    }
    EXPECT_EQ(0u, UndoHistory::Instance().count());
}

TEST_F(CoverBatches, UndoAfterATagModeSwitchChangesTheTagOfTheCommandsMode)
{
    songsWithPictures(2);
    setAppMode(Id3v2Tag);
    selectAll();
    ASSERT_TRUE(run(std::make_unique<CommandCoverRemoveBatch>(*m_changer, m_grid)));
    // Undo replays into the ID3v2 tag recorded by the command, not into the tag of the mode now
    // set, so the ID3v1 tags stay empty.
    setAppMode(Id3v1Tag);
    UndoHistory::Instance().undo();
    EXPECT_EQ(1, v2(0).coversCount());
    EXPECT_EQ(1, v2(1).coversCount());
    EXPECT_EQ(0, v1(0).coversCount());
}

TEST_F(CoverBatches, FailuresOfAllFilesAreShownInOneMessageAtTheEnd)
{
    songsWithPictures(2);
    const wxString big = path(wxS("big.jpg"));
    // big.jpg is over the size limit for each of the two files. The failures are not logged but
    // gathered into one message after the file prompt. It has two line breaks: a head line and one
    // line per file. Each file still gets good.jpg, with type 3.
    ASSERT_TRUE(WriteAll(big, std::string(Cover::MaxFileSize + 1, 'x')));
    const wxString good = path(wxS("good.jpg"));
    ASSERT_TRUE(WriteAll(good, Jpeg()));
    m_prompter.pictureFiles.push_back(Prompter::PictureFiles{{good, big}, wxS("d"), 3, false});
    selectAll();
    LogCapture log;
    ASSERT_TRUE(run(std::make_unique<CommandCoverAddBatch>(*m_changer, m_grid)));
    EXPECT_TRUE(log.messages().empty());
    ASSERT_EQ(2u, m_prompter.asked.size());   // the files, then one message
    const wxString text = m_prompter.asked[1].text;
    EXPECT_EQ(ScriptedPrompter::Asked::Message, m_prompter.asked[1].kind);
    EXPECT_EQ(2u, text.Freq(wxS('\n')));
    EXPECT_TRUE(text.Contains(wxS("more then 2 MB")));
    EXPECT_EQ(2, v2(0).coversCount());
    EXPECT_EQ(3, v2(1).getCover(1).pictureType());
}

// Each picture added keeps a copy of the description: a description that, over all the
// pictures, would pass the text budget changes nothing and the user is told why.
TEST_F(CoverBatches, ADescriptionOverTheBudgetForAllPicturesChangesNothing)
{
    songsWithPictures(20);
    const wxString picture = path(wxS("good.jpg"));
    ASSERT_TRUE(WriteAll(picture, Jpeg()));
    // 1,000,000 characters for 20 pictures makes 20,000,000, over the limit of 16,777,216
    // characters, so the whole batch is refused before any file changes.
    const wxString description(wxS('d'), 1000000);
    m_prompter.pictureFiles.push_back(Prompter::PictureFiles{{picture}, description, 3, false});
    selectAll();
    EXPECT_FALSE(run(std::make_unique<CommandCoverAddBatch>(*m_changer, m_grid)));
    ASSERT_EQ(2u, m_prompter.asked.size());   // the files, then the reason
    EXPECT_EQ(wxS("Nothing was changed: a description of 1,000,000 characters for 20 pictures makes 20,000,000 "
                  "characters, more than one change writes (16,777,216 characters, 64 MB in memory). Select fewer "
                  "files or use a shorter description."),
              m_prompter.asked[1].text);
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_EQ(1, v2(i).coversCount());
        EXPECT_FALSE(file(i)->isModified());
    }

    // Within it every file takes the picture with the whole description.
    m_grid.m_selected = {0, 1};
    m_prompter.pictureFiles.push_back(Prompter::PictureFiles{{picture}, description, 3, false});
    EXPECT_TRUE(run(std::make_unique<CommandCoverAddBatch>(*m_changer, m_grid)));
    EXPECT_EQ(description, v2(1).getCover(1).description());
}

TEST(BatchFailuresTest, ANestedCollectorPassesItsLinesToTheOuterOne)
{
    ScriptedPrompter prompter;
    PrompterScope scope(prompter);
    {
        // While the outer collector exists, the inner report shows nothing. Its lines, from Note
        // and from wxLogError, pass to the outer one, and its own head and caption are dropped.
        BatchFailures outer;
        {
            BatchFailures inner;
            BatchFailures::Note(wxS("one"));
            wxLogError(wxS("two"));
            inner.report(wxS("inner"), wxS("c"));
        }
        EXPECT_TRUE(prompter.asked.empty());
        // Only this report reaches the prompter: the outer head, then the inner lines in the order
        // they came.
        outer.report(wxS("Head:"), wxS("Cap"));
    }
    ASSERT_EQ(1u, prompter.asked.size());
    EXPECT_EQ(wxS("Head:\none\ntwo"), prompter.asked[0].text);
    EXPECT_EQ(wxS("Cap"), prompter.asked[0].caption);
}
