/*
 * Tests of the commands that load a folder, save, rescan, move, hide, find, replace and drag rows,
 * run on a CoreTestEnv with a fake files grid, an undo history and a scripted prompter.
 * FolderCommands writes tagged MP3 files into the test folder, loads them through
 * CommandFillCollection and records title edits in the history. SaveCommands and RowCommands add
 * save, rescan and column helpers on top of it. Each test runs a command's execute, then checks
 * the collection, the calls the fake grid recorded, the history count and the messages the
 * prompter recorded.
 */
#include <gtest/gtest.h>

#include "CoreTestEnv.h"
#include "FakeFilesGrid.h"
#include "Mp3Maker.h"
#include "core/CommandFillCollection.h"
#include "core/CommandDragAndDrop.h"
#include "core/CommandGrid.h"
#include "core/CommandReplace.h"
#include "core/CommandRows.h"
#include "core/CommandSaveFiles.h"
#include "core/FileFailures.h"
#include "core/CommandTask.h"
#include "core/Prompter.h"
#include "ScriptedPrompter.h"
#include "core/UndoHistory.h"
#include "fio/FileIO.h"
#include "fio/PathText.h"
#include "tag/Text8bit.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Base fixture: a files grid fed by the environment's collection and progress, a history that
// takes each edit, and a scripted prompter in place of the real one for the test's lifetime.
class FolderCommands : public CoreTestEnv
{
protected:
    void TearDown() override
    {
        // The recorded commands were built on the environment's changer, so they are dropped
        // before the base class's teardown runs.
        m_history.clear();
        CoreTestEnv::TearDown();
    }

    // n tagged files "01.mp3" ... in the folder, loaded through the command.
    void load(int n)
    {
        // Zero-based names: n = 3 writes "00.mp3", "01.mp3" and "02.mp3", and file i carries
        // TaggedFile(i), whose title the tests read back as "Title number i".
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(WriteAll(m_dir.file(wxString::Format(wxS("%02d.mp3"), i)), mp3maker::TaggedFile(i)));
        // The last argument false leaves subfolders out; the Save all sync test passes true to
        // load a/ and b/ as well.
        ASSERT_TRUE(CommandFillCollection(*m_fc, m_history, m_grid, m_dir.path(), false).execute());
        // A fresh load shows every file, so the row count equals the file count.
        ASSERT_EQ(n, m_grid.rowCount());
    }

    // Records a title change of these files.
    void edit(std::vector<int> fnums, const wxString& value)
    {
        std::vector<SelCell> cells;
        // One Title cell per file number, so edit({0, 2}, ...) changes the titles of files 0 and 2
        // in a single command.
        for (int f : fnums)
            cells.push_back({f, MP3FieldCode::Title});
        VectorSelFields sel(cells);
        auto cmd = std::make_unique<CommandAssignValue>(*m_changer, &sel, value, FilesChanger::Expand::None);
        // Only an executed command goes into the history, so a failed assignment stops the test
        // before undo could reach it.
        ASSERT_TRUE(cmd->execute());
        m_history.add(std::move(cmd));
    }

    UndoHistory m_history;
    // Built on m_progress and m_fc, so the fake grid sees the same collection and Stop button that
    // the save commands use.
    FakeFilesGrid m_grid{m_progress, m_fc};
    ScriptedPrompter m_prompter;
    // Declared after m_prompter, so the scope is set up once the prompter exists and ends before
    // the prompter is destroyed.
    PrompterScope m_prompterScope{m_prompter};
};
} // namespace

TEST_F(FolderCommands, LoadClearsHistoryAndSortAndShowsFilesInOrder)
{
    // The edit, the new row order and the cursor set up here are all state that the reload below
    // must clear.
    load(3);
    edit({1}, wxS("x"));
    m_grid.setRows({2, 0});
    m_grid.m_cursorRow = 1;
    const int sorts = m_grid.m_resetSort;
    ASSERT_TRUE(CommandFillCollection(*m_fc, m_history, m_grid, m_dir.path(), false).execute());
    EXPECT_EQ(0u, m_history.count());
    EXPECT_EQ((std::vector<int>{0, 1, 2}), m_grid.m_order.fnums());
    EXPECT_EQ(0, m_grid.m_cursorRow);
    // A reload resets the sort twice, so the counter rises by exactly 2 from its value before.
    EXPECT_EQ(sorts + 2, m_grid.m_resetSort);
    EXPECT_EQ(m_grid.m_remembered, m_grid.m_restored);
    EXPECT_FALSE(m_fc->isModified());
    // The reload drops the edit made above: file 1 reads its own title from disk again.
    EXPECT_EQ(wxS("Title number 1"), m_changer->get(1, MP3FieldCode::Title));
}

TEST_F(FolderCommands, LoadIsRefusedDuringALongOperation)
{
    load(2);
    edit({0}, wxS("x"));
    {
        // While the LongOperation lives, a load is refused; the history, the rows and the modified
        // edit below all stay.
        LongOperation busy;
        EXPECT_FALSE(CommandFillCollection(*m_fc, m_history, m_grid, m_dir.path(), false).execute());
    }
    EXPECT_EQ(1u, m_history.count());
    EXPECT_EQ(2, m_grid.rowCount());
    EXPECT_TRUE(m_fc->isModified());
}

// A folder that cannot be opened (a rescan of a folder renamed meanwhile, one that
// is a file, one without read permission) changes nothing and is named with why.
TEST_F(FolderCommands, FolderThatCannotBeOpenedKeepsTheGridAndSaysWhy)
{
    load(2);
    edit({0}, wxS("x"));
    ASSERT_TRUE(WriteAll(m_dir.file(wxS("file")), "x"));
    MakeDir(m_dir.file(wxS("closed")));
    // Mode 0 takes every permission away, so opening the folder fails for any user but root.
    ASSERT_EQ(0, ::chmod(fio::PathBytes(m_dir.file(wxS("closed"))).c_str(), 0));
    // Root opens a folder even at mode 0, so the permission case is skipped when the test runs as
    // root.
    const bool root = ::geteuid() == 0;
    const struct
    {
        const wchar_t* folder;
        const wchar_t* why;
    } cases[] = {
        {L"missing", L"No such file or directory"},
        {L"file", L"Not a directory"},
        {L"closed", L"Permission denied"},
    };
    for (const auto& c : cases)
    {
        if (root && wxString(c.why) == wxS("Permission denied"))
            continue; // root opens it
        SCOPED_TRACE(wxString(c.folder).utf8_string());
        // Cleared each round, so each folder is checked for exactly one message of its own.
        m_prompter.asked.clear();
        const int rows = m_grid.rowCount();
        EXPECT_FALSE(CommandFillCollection(*m_fc, m_history, m_grid, m_dir.file(c.folder), false).execute());
        ASSERT_EQ(1u, m_prompter.asked.size());
        // The message names the full path and the system's reason; the grid, the two files, the
        // one history entry and the edit all stay as they were.
        EXPECT_EQ(wxS("The folder ") + m_dir.file(c.folder) + wxS(" could not be read: ") + c.why +
                      wxS(".\nThe files shown stay as they were."),
                  m_prompter.asked[0].text);
        EXPECT_EQ(wxS("Load folder"), m_prompter.asked[0].caption);
        EXPECT_EQ(rows, m_grid.rowCount());
        EXPECT_EQ(2, m_fc->count());
        EXPECT_EQ(1u, m_history.count());
        EXPECT_TRUE(m_fc->isModified());
        EXPECT_EQ(wxS("x"), m_changer->get(0, MP3FieldCode::Title));
    }
    ::chmod(fio::PathBytes(m_dir.file(wxS("closed"))).c_str(), 0755);
}

// Answers and paths are used up in order. Once they run out, a question answers No, or Cancel when
// its last argument is true, chooseFolder gives an empty path and askText gives no value.
TEST(ScriptedPrompterTest, RecordsQuestionsAndPlaysBackAnswers)
{
    ScriptedPrompter p;
    PrompterScope scope(p);
    p.answers = {Prompter::Answer::Yes};
    p.paths = {wxS("/tmp/a")};
    EXPECT_EQ(Prompter::Answer::Yes, Prompter::Instance().question(wxS("Overwrite?"), wxS("T"), false));
    EXPECT_EQ(Prompter::Answer::No, Prompter::Instance().question(wxS("Again?"), wxS("T"), false));
    EXPECT_EQ(Prompter::Answer::Cancel, Prompter::Instance().question(wxS("Again?"), wxS("T"), true));
    EXPECT_EQ(wxS("/tmp/a"), Prompter::Instance().chooseFolder(wxS("Pick"), wxString()));
    EXPECT_TRUE(Prompter::Instance().chooseFolder(wxS("Pick"), wxString()).empty());
    EXPECT_FALSE(Prompter::Instance().askText(wxS("Name"), wxS("T"), wxS("x")).has_value());
    Prompter::Instance().message(wxS("Done"), wxS("T"), Prompter::Icon::Error);
    // Seven: three questions, two folder choices, one text request and one message, each recorded
    // as it was asked.
    ASSERT_EQ(7u, p.asked.size());
    EXPECT_EQ(ScriptedPrompter::Asked::Message, p.asked.back().kind);
    EXPECT_EQ(wxS("Overwrite?"), p.asked[0].text);
}

// ---- Save, Save all, Rescan

namespace
{
// Adds Save, Save all and Rescan as one-line runs, a record of fileModified signals, and a check
// of the tag bytes on disk.
class SaveCommands : public FolderCommands
{
protected:
    // With no rows selected, the file at the cursor row is saved, as the cursor-row test shows.
    bool save() { return CommandSaveFile(*m_changer, m_history, m_grid, m_progress).execute(); }
    bool saveAll() { return CommandSaveAllFiles(*m_changer, m_history, m_grid, m_progress).execute(); }
    bool rescan() { return CommandRescanFiles(*m_changer, m_history, m_grid).execute(); }

    // Assigning to the scoped connection drops any earlier one, so a second call does not record
    // each signal twice.
    std::vector<int> watchModified()
    {
        m_modified.clear();
        m_conn = m_changer->fileModified.connect([this](int fnum) { m_modified.push_back(fnum); });
        return {};
    }
    // The title as the tag stores it, Latin-1 or UTF-16.
    bool onDisk(int fnum, const std::string& title)
    {
        // Each byte is paired with a zero byte: "ab" becomes "a\0b\0", the little-endian UTF-16
        // form of an ASCII title.
        std::string utf16;
        for (char c : title)
            utf16 += std::string{c, '\0'};
        const std::string bytes = ReadAll(m_fc->filePath(fnum));
        // Either form counts as a match, because the tag may store the title in Latin-1 or in
        // UTF-16.
        return bytes.find(title) != std::string::npos || bytes.find(utf16) != std::string::npos;
    }

    std::vector<int> m_modified;
    boost::signals2::scoped_connection m_conn;
};

// The half-open range [from, to): Range(0, 3) gives {0, 1, 2}, and from >= to gives an empty
// vector.
std::vector<int> Range(int from, int to)
{
    std::vector<int> v;
    for (int i = from; i < to; ++i)
        v.push_back(i);
    return v;
}
} // namespace

TEST_F(SaveCommands, SaveEmptyGridIsFalse)
{
    // No rows and no cursor file: Save has nothing to save and reports false.
    m_grid.setRows({});
    EXPECT_FALSE(save());
}

TEST_F(SaveCommands, SaveWithoutSelectedRowsSavesTheCursorRowsFile)
{
    load(3);
    edit({0, 1, 2}, wxS("Other title 12"));
    m_grid.m_cursorRow = 1;
    EXPECT_TRUE(save());
    EXPECT_FALSE(file(1)->isModified());
    EXPECT_TRUE(file(0)->isModified());
    EXPECT_TRUE(file(2)->isModified());
    EXPECT_TRUE(onDisk(1, "Other title 12"));
    // The saved file's snapshot is pruned, but the single command stays in the history because
    // files 0 and 2 still depend on it for undo.
    EXPECT_EQ(1u, m_history.count()); // files 0 and 2 keep their snapshots
}

TEST_F(SaveCommands, ProgressShowsAtOnceFromSixteenFiles)
{
    // 15 files save without ever showing the progress; 16 show it at once. In both cases it is
    // hidden again once the save ends.
    for (const auto& [n, shown] : std::vector<std::pair<int, bool>>{{15, false}, {16, true}})
    {
        // Each round reloads the folder, which also clears the history and the grid left by the
        // round before.
        load(n);
        m_progress.clearStop();
        const uint32_t before = static_cast<uint32_t>(m_progress.shownCounts().size());
        m_grid.m_selected = Range(0, n);
        EXPECT_TRUE(save()) << n;
        EXPECT_EQ(shown, m_progress.shownCounts().size() > before) << n;
        EXPECT_FALSE(m_progress.isProgressShown()) << n;
    }
}

TEST_F(SaveCommands, SaveOfUnmodifiedFilesSignalsEachAndDropsSnapshots)
{
    load(3);
    edit({0, 2}, wxS("Other title 12"));
    // The second edit writes "Title number 0" over the titles of files 0 and 2.
    edit({0, 2}, wxS("Title number 0"));
    // This first save, with no rows selected, goes to the cursor row's file; the save below then
    // covers the selection.
    ASSERT_TRUE(CommandSaveFile(*m_changer, m_history, m_grid, m_progress).execute());
    watchModified();
    m_grid.m_selected = {2, 0, 2};
    EXPECT_TRUE(save());
    // File 2 appears twice in the selection but is signalled once, in the order first seen: 2,
    // then 0.
    EXPECT_EQ((std::vector<int>{2, 0}), m_modified);
    EXPECT_EQ(0u, m_history.count());
}

TEST_F(SaveCommands, StopAfterTheThirdFileLeavesTheRestModified)
{
    load(20);
    edit(Range(0, 20), wxS("Other title 12"));
    m_grid.m_selected = Range(0, 20);
    // The Stop press comes at the third file: files 0 to 2 are written and files 3 to 19 stay
    // modified.
    m_progress.pressStopAt(3);
    EXPECT_TRUE(save());
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(i >= 3, file(i)->isModified()) << i;
    ASSERT_EQ(1u, m_history.count());
    EXPECT_FALSE(onDisk(5, "Other title 12"));
    // The undo still restores file 5, but file 1 keeps the saved value, because saving pruned its
    // snapshot.
    m_history.undo();
    EXPECT_EQ(wxS("Title number 5"), m_changer->get(5, MP3FieldCode::Title));
    EXPECT_EQ(wxS("Other title 12"), m_changer->get(1, MP3FieldCode::Title)); // saved: no snapshot left
    // The user is told what Stop left.
    ASSERT_EQ(1u, m_prompter.asked.size());
    EXPECT_EQ(wxS("Stopped: 3 of 20 files were saved; the other 17 stay modified."), m_prompter.asked[0].text);
    EXPECT_EQ(wxS("Save"), m_prompter.asked[0].caption);
}

TEST_F(SaveCommands, SaveAllWithoutFilesIsFalseAndWithoutChangesClearsHistory)
{
    // With no files loaded, Save all reports false.
    EXPECT_FALSE(saveAll());
    load(2);
    edit({1}, wxS("Other title 12"));
    // After the undo nothing is modified, yet the history still holds the command for redo; Save
    // all below drops it without a message.
    m_history.undo(); // nothing modified, one command to redo
    ASSERT_FALSE(m_fc->isModified());
    ASSERT_EQ(1u, m_history.count());
    EXPECT_TRUE(saveAll());
    EXPECT_EQ(0u, m_history.count());
    EXPECT_TRUE(m_prompter.asked.empty());
}

TEST_F(SaveCommands, SaveAllNamesTheFileItCouldNotWriteAndKeepsItsChanges)
{
    load(5);
    edit(Range(0, 5), wxS("Other title 12"));
    // File 2 has no row, but Save all still writes it: it saves the whole collection, not just the
    // shown rows.
    m_grid.setRows({0, 1, 3, 4}); // row of file 2 hidden
    // Removing file 3 makes its save fail, so it stays modified, keeps its undo snapshot, and is
    // named in the one message.
    ASSERT_TRUE(wxRemoveFile(m_fc->filePath(3)));
    EXPECT_TRUE(saveAll());
    for (int i : {0, 1, 2, 4})
    {
        EXPECT_FALSE(file(i)->isModified()) << i;
        EXPECT_TRUE(onDisk(i, "Other title 12")) << i;
    }
    EXPECT_TRUE(file(3)->isModified());
    ASSERT_EQ(1u, m_history.count());
    m_history.undo();
    EXPECT_EQ(wxS("Title number 3"), m_changer->get(3, MP3FieldCode::Title));
    ASSERT_EQ(1u, m_prompter.asked.size());
    EXPECT_EQ(ScriptedPrompter::Asked::Message, m_prompter.asked[0].kind);
    EXPECT_TRUE(m_prompter.asked[0].text.StartsWith(wxS("1 file could not be saved")));
    EXPECT_TRUE(m_prompter.asked[0].text.Contains(m_fc->filePath(3)));
}

TEST_F(SaveCommands, StopInSaveAllOnlyPrunes)
{
    load(20);
    edit(Range(0, 20), wxS("Other title 12"));
    m_progress.pressStopAt(3);
    CommandSaveAllFiles cmd(*m_changer, m_history, m_grid, m_progress);
    // store() is run directly: stopped at the third file, it reports false and leaves 17 of the 20
    // files modified.
    EXPECT_FALSE(cmd.store());
    EXPECT_EQ(17, [&] { int n = 0; for (int i = 0; i < 20; ++i) n += file(i)->isModified(); return n; }());
    m_progress.clearStop();
    m_progress.pressStopAt(3);
    EXPECT_TRUE(saveAll());
    EXPECT_EQ(1u, m_history.count());
    EXPECT_TRUE(m_fc->isModified());
    ASSERT_EQ(1u, m_prompter.asked.size());
    // The count is taken over the 17 files still modified, not the 20 loaded: 3 are saved and 14
    // remain.
    EXPECT_EQ(wxS("Stopped: 3 of 17 files were saved; the other 14 stay modified."), m_prompter.asked[0].text);
    EXPECT_EQ(wxS("Save all"), m_prompter.asked[0].caption);
}

// The wording changes with the counts: one file alone, none of many, one left over, and several
// left over.
TEST(SaveTexts, StopSaysHowManyFilesWereSavedAndHowManyStayModified)
{
    const struct
    {
        size_t saved, total;
        const wchar_t* text;
    } cases[] = {
        {0, 1, L"Stopped: the file was not saved; it stays modified."},
        {0, 40, L"Stopped: none of the 40 files was saved; they stay modified."},
        {1, 2, L"Stopped: 1 of 2 files was saved; the other one stays modified."},
        {12, 40, L"Stopped: 12 of 40 files were saved; the other 28 stay modified."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wxString(c.text), StoppedSaveMessage(c.saved, c.total)) << c.saved << " of " << c.total;
}

TEST_F(SaveCommands, RescanDropsChangesAndKeepsAFileThatIsGone)
{
    load(3);
    edit({0, 1, 2}, wxS("Other title 12"));
    std::vector<int> reloaded;
    boost::signals2::scoped_connection c =
        m_changer->fileReloaded.connect([&](int fnum) { reloaded.push_back(fnum); });
    // File 2 is gone from disk, so a rescan cannot reload it: it keeps its edit and receives no
    // fileReloaded signal.
    ASSERT_TRUE(wxRemoveFile(m_fc->filePath(2)));
    m_grid.m_selected = {0, 2};
    EXPECT_TRUE(rescan());
    EXPECT_EQ(std::vector<int>{0}, reloaded);
    EXPECT_FALSE(file(0)->isModified());
    EXPECT_EQ(wxS("Title number 0"), m_changer->get(0, MP3FieldCode::Title));
    EXPECT_TRUE(file(2)->isModified());
    EXPECT_EQ(wxS("Other title 12"), m_changer->get(2, MP3FieldCode::Title));
    // The command is kept because files 1 and 2 are still modified; the undo gives file 1 its
    // title back, and file 0 keeps the value reloaded from disk.
    ASSERT_EQ(1u, m_history.count());
    m_history.undo();
    EXPECT_EQ(wxS("Title number 1"), m_changer->get(1, MP3FieldCode::Title));
    EXPECT_EQ(wxS("Title number 0"), m_changer->get(0, MP3FieldCode::Title));
}

TEST_F(SaveCommands, SaveRescanAndLoadAreRefusedDuringALongOperation)
{
    load(2);
    edit({0}, wxS("Other title 12"));
    // Held to the end of the test, so all three commands below run under it.
    LongOperation busy;
    EXPECT_FALSE(save());
    EXPECT_FALSE(saveAll());
    EXPECT_FALSE(rescan());
    EXPECT_TRUE(file(0)->isModified());
}

TEST_F(SaveCommands, TotalsFollowAGrowingSaveAndARescan)
{
    load(4);
    m_grid.setRows({0, 1, 3});
    // File 2 is both rowless and marked not shown, so the shown totals leave it out while the
    // overall totals still count it.
    m_fc->showFile(2, false);
    const int64_t size0 = m_fc->totalSizeKb();
    // 3000 characters do not fit in the tag's padding, so the save grows files 1 and 2 on disk and
    // their sizes must be counted again.
    edit({1, 2}, wxString(wxS('x'), 3000)); // grows the tag beyond its padding
    EXPECT_TRUE(saveAll());
    // File 3 is rewritten outside the program, so only the rescan brings its new size into the
    // totals.
    ASSERT_TRUE(WriteAll(m_fc->filePath(3), mp3maker::TaggedFile(3, std::string(), 60)));
    m_grid.m_selected = {1, 3};
    EXPECT_TRUE(rescan());
    EXPECT_GT(m_fc->totalSizeKb(), size0);
    m_grid.setRows({0, 1, 2, 3});
    m_fc->showFile(2, true);
    int64_t size = 0, duration = 0;
    for (int i = 0; i < 4; ++i)
    {
        // Each file's kilobytes are rounded on their own through SizeKb and then summed, the same
        // way the collection is checked to keep its totals.
        size += FilesCollection::SizeKb(file(i)->fileSize());
        duration += file(i)->duration();
    }
    EXPECT_EQ(size, m_fc->totalSizeKb());
    EXPECT_EQ(size, m_fc->shownSizeKb());
    EXPECT_EQ(duration, m_fc->totalDuration());
    EXPECT_EQ(duration, m_fc->shownDuration());
}

// A rename alone leaves the file's bytes as they were: "07 - Privet.mp3" of the
// samples holds an ID3v1 tag in windows-1251 and nothing else; renamed with
// "%A - %T" in the General and the ID3v1 mode, it gains no ID3v2 tag.
TEST_F(SaveCommands, RenameOfACyrillicId3v1FileWritesNoTag)
{
    // The sample's bytes are kept so the renamed file can be compared with them byte for byte.
    const std::string privet = ReadAll(wxS(LV_SOURCE_DIR "/samples/07 - Privet.mp3"));
    setEncoding("windows-1251");
    for (TagMode mode : {CommonTag, Id3v1Tag})
    {
        SCOPED_TRACE(mode);
        const wxString renamed = wxString::FromUTF8("Белые ночи - Привет.mp3");
        // Leftovers from the previous mode's round are removed first, so each round starts with
        // the sample alone in the folder.
        wxRemoveFile(m_dir.file(renamed));
        ASSERT_TRUE(WriteAll(m_dir.file(wxS("07 - Privet.mp3")), privet));
        ASSERT_TRUE(CommandFillCollection(*m_fc, m_history, m_grid, m_dir.path(), false).execute());
        setAppMode(mode);
        auto task = std::make_unique<TaskRename>(mode);
        task->add(MP3FieldCode::Filename, wxS("%A - %T"));
        VectorSelFnums sel({0});
        m_history.run(std::make_unique<CommandTaskRename>(*m_changer, std::move(task), &sel));
        ASSERT_EQ(renamed, m_changer->getRaw(0, MP3FieldCode::Filename));
        EXPECT_TRUE(saveAll());
        EXPECT_FALSE(file(0)->isModified());
        EXPECT_TRUE(m_prompter.asked.empty());
        EXPECT_FALSE(wxFileExists(m_dir.file(wxS("07 - Privet.mp3"))));
        // The file on disk equals the sample exactly: no ID3v2 tag was added and the ID3v1 bytes
        // were not re-encoded.
        EXPECT_TRUE(privet == ReadAll(m_dir.file(renamed)));
    }
}

namespace
{
// Renames every loaded file ("%T": "Title number 0.mp3", ...).
void RenameAll(FilesChanger& changer, UndoHistory& history, int count)
{
    auto task = std::make_unique<TaskRename>(CommonTag);
    task->add(MP3FieldCode::Filename, wxS("%T"));
    std::vector<int> all;
    for (int i = 0; i < count; ++i)
        all.push_back(i);
    VectorSelFnums sel(all);
    history.run(std::make_unique<CommandTaskRename>(changer, std::move(task), &sel));
}
} // namespace

// Save all syncs each folder once, after all of its renames, and the file itself
// once when its tag changed too.
TEST_F(SaveCommands, SaveAllSyncsEachFolderOnceAfterItsRenames)
{
    // Two subfolders with three files each, so a correct Save all syncs exactly two folders.
    for (const wxChar* sub : {wxS("a"), wxS("b")})
    {
        MakeDir(m_dir.file(sub));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(WriteAll(m_dir.file(wxString(sub) + wxString::Format(wxS("/%02d.mp3"), i)),
                                 mp3maker::TaggedFile(i)));
    }
    ASSERT_TRUE(CommandFillCollection(*m_fc, m_history, m_grid, m_dir.path(), true).execute());
    ASSERT_EQ(6, m_fc->count());
    for (bool titlesToo : {false, true})
    {
        SCOPED_TRACE(titlesToo ? "renamed and retitled" : "renamed");
        for (int i = 0; titlesToo && i < 6; ++i)
            edit({i}, wxString::Format(wxS("Other title %d"), i));
        // The first round renames "00.mp3" to "Title number 0.mp3" and so on; the second round,
        // after the retitles, renames to "Other title i.mp3".
        RenameAll(*m_changer, m_history, 6);
        fio::IoStats::reset();
        EXPECT_TRUE(saveAll());
        EXPECT_EQ(6, fio::IoStats::calls(fio::IoStats::Rename));
        // One folder sync per subfolder, however many renames happened inside it.
        EXPECT_EQ(2, fio::IoStats::calls(fio::IoStats::FolderSync));
        // File syncs come only from tag writes: none when the files were only renamed, six when
        // all six were retitled too.
        EXPECT_EQ(titlesToo ? 6 : 0, fio::IoStats::calls(fio::IoStats::FileSync));
        EXPECT_FALSE(m_fc->isModified());
        EXPECT_TRUE(m_prompter.asked.empty());
        EXPECT_EQ(0u, m_history.count());
        // Files 3 to 5 lie in b: file 5 is b/02.mp3, titled "Title number 2", and after its
        // retitle it is named "Other title 5.mp3".
        EXPECT_TRUE(wxFileExists(m_dir.file(titlesToo ? wxS("b/Other title 5.mp3") : wxS("b/Title number 2.mp3"))));
    }
}

// A renamed file whose folder cannot be synced is not reported saved: it is named
// in the message, stays modified with its history, and the next Save all syncs
// the folder again.
TEST_F(SaveCommands, RenameWhoseFolderCannotBeSyncedStaysModified)
{
    load(3);
    RenameAll(*m_changer, m_history, 3);
    // The first write-side call that fails is the folder's sync; the three renames already done
    // stay on disk.
    fio::Faults::failAt(1, EIO, fio::Faults::WritesOnly);   // the folder's sync
    EXPECT_TRUE(saveAll());
    fio::Faults::reset();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(file(i)->isModified()) << i;
        // The files carry their new names, yet stay modified because the folder holding those
        // names was never synced.
        EXPECT_EQ(wxString::Format(wxS("Title number %d.mp3"), i), NameOfPath(file(i)->fullPath()));
    }
    EXPECT_EQ(1u, m_history.count());
    ASSERT_EQ(1u, m_prompter.asked.size());
    EXPECT_TRUE(m_prompter.asked[0].text.StartsWith(wxS("3 files could not be saved")));
    EXPECT_TRUE(m_prompter.asked[0].text.Contains(
        wxS("Title number 0.mp3: renamed to \"Title number 0.mp3\", but its folder could not be synced (sync: "
            "Input/output error)")))
        << m_prompter.asked[0].text;

    fio::IoStats::reset();
    EXPECT_TRUE(saveAll());
    // The second Save all syncs the folder once and renames nothing, since the names on disk
    // already match.
    EXPECT_EQ(1, fio::IoStats::calls(fio::IoStats::FolderSync));
    EXPECT_EQ(0, fio::IoStats::calls(fio::IoStats::Rename));
    EXPECT_FALSE(m_fc->isModified());
    EXPECT_EQ(0u, m_history.count());
}

// ---- Row commands, find and replace

namespace
{
class RowCommands : public FolderCommands
{
protected:
    // n files, columns Title (7), Artist (8), Bitrate (read-only, 2).
    void setUp(int n)
    {
        load(n);
        // The third column's true flag makes it read-only: replace skips it and find still
        // searches it.
        m_grid.m_cols = {{MP3FieldCode::Title, false}, {MP3FieldCode::Artist, false}, {MP3FieldCode::Duration, true}};
        m_grid.m_cursorCol = 0;
    }
};
} // namespace

TEST_F(RowCommands, ReplaceInTheCursorCell)
{
    setUp(3);
    m_grid.m_cursorRow = 1;
    // Column 2 is read-only, so a replace at this cell is refused even if its text would match.
    m_grid.m_cursorCol = 2; // read-only
    CommandReplace readOnly(*m_changer, m_grid, wxS("1"), wxS("x"), false, false);
    EXPECT_FALSE(readOnly.execute());
    m_grid.m_cursorCol = 0;
    CommandReplace noMatch(*m_changer, m_grid, wxS("zzz"), wxS("x"), false, false);
    EXPECT_FALSE(noMatch.execute());
    // A failed replace neither moves the grid to a cell nor modifies the file.
    EXPECT_TRUE(m_grid.m_goTos.empty());
    EXPECT_FALSE(file(1)->isModified());
    // The first false leaves case out of the match, so "NUMBER" finds "number" in "Title number
    // 1".
    auto cmd = std::make_unique<CommandReplace>(*m_changer, m_grid, wxS("NUMBER"), wxS("No."), false, false);
    ASSERT_TRUE(cmd->execute());
    EXPECT_EQ(wxS("Title No. 1"), m_changer->get(1, MP3FieldCode::Title));
    EXPECT_EQ((std::pair<int, int>{1, 0}), m_grid.m_selectedCell);
    m_history.add(std::move(cmd));
    m_history.undo();
    EXPECT_EQ(wxS("Title number 1"), m_changer->get(1, MP3FieldCode::Title));
    EXPECT_FALSE(file(1)->isModified());
    m_history.redo();
    EXPECT_EQ(wxS("Title No. 1"), m_changer->get(1, MP3FieldCode::Title));
}

TEST_F(RowCommands, ReplaceAllRecordsOneCommandForTheMatchingRows)
{
    setUp(9);
    edit({3}, wxS("Tango one"));
    edit({7}, wxS("Tango two"));
    m_history.clear();
    auto none = std::make_unique<CommandReplaceAll>(*m_changer, m_grid, wxS("Foxtrot"), wxS("x"), false, true);
    // No cell holds "Foxtrot", so execute is false and nothing is recorded.
    EXPECT_FALSE(none->execute());
    m_changer->set(3, MP3FieldCode::Artist, wxS("Tango artist"));
    auto cmd = std::make_unique<CommandReplaceAll>(*m_changer, m_grid, wxS("Tango"), wxS("Waltz"), false, true);
    ASSERT_TRUE(cmd->execute());
    // A single command holds the state of both matching files, 3 and 7, so one undo restores both.
    ASSERT_EQ(2u, cmd->state()->size());
    EXPECT_EQ((std::pair<int, int>{3, 1}), m_grid.m_selectedCell); // last replaced cell of row 3
    EXPECT_EQ(wxS("Waltz one"), m_changer->get(3, MP3FieldCode::Title));
    EXPECT_EQ(wxS("Waltz artist"), m_changer->get(3, MP3FieldCode::Artist));
    EXPECT_EQ(wxS("Waltz two"), m_changer->get(7, MP3FieldCode::Title));
    m_history.add(std::move(cmd));
    m_history.undo();
    EXPECT_EQ(wxS("Tango one"), m_changer->get(3, MP3FieldCode::Title));
    EXPECT_EQ(wxS("Tango artist"), m_changer->get(3, MP3FieldCode::Artist));
    EXPECT_EQ(wxS("Tango two"), m_changer->get(7, MP3FieldCode::Title));
}

TEST_F(RowCommands, ReplaceAllSkipsReadOnlyColumnsAndHiddenRows)
{
    setUp(4);
    m_grid.m_cols = {{MP3FieldCode::Artist, false}, {MP3FieldCode::Title, true}};
    // File 2 has no row, so its Artist keeps "Some"; the Title column is read-only, so no title
    // changes.
    m_grid.setRows({0, 1, 3});
    CommandReplaceAll cmd(*m_changer, m_grid, wxS("Some"), wxS("Any"), false, false);
    ASSERT_TRUE(cmd.execute());
    EXPECT_EQ(wxS("Any Artist"), m_changer->get(0, MP3FieldCode::Artist));
    EXPECT_EQ(wxS("Some Artist"), m_changer->get(2, MP3FieldCode::Artist));
    EXPECT_EQ(wxS("Title number 0"), m_changer->get(0, MP3FieldCode::Title));
    CommandReplaceAll title(*m_changer, m_grid, wxS("Title"), wxS("x"), false, false);
    // "Title" appears only in the read-only column, so there is nothing to replace and execute
    // reports false.
    EXPECT_FALSE(title.execute());
}

TEST_F(RowCommands, ReplaceAllKeepsLineBreaksAndPlaceholders)
{
    setUp(1);
    m_grid.m_cols = {{MP3FieldCode::Title, false}, {MP3FieldCode::Comment, false}};
    // The raw values are compared below: the line break and the "%A" text stay in place around
    // each replacement.
    m_changer->set(0, MP3FieldCode::Comment, wxS("first %A line\nsecond line"));
    m_changer->set(0, MP3FieldCode::Title, wxS("a %A line"));
    CommandReplaceAll cmd(*m_changer, m_grid, wxS("line"), wxS("row"), false, false);
    ASSERT_TRUE(cmd.execute());
    EXPECT_EQ(wxS("a %A row"), m_changer->getRaw(0, MP3FieldCode::Title));
    EXPECT_EQ(wxS("first %A row\nsecond row"), m_changer->getRaw(0, MP3FieldCode::Comment));
}

TEST_F(RowCommands, FindStopsAtTheEndsIgnoresCaseUnlessAskedAndMatchesWholeWords)
{
    setUp(3);
    struct Case
    {
        int row, col;
        const wxChar* text;
        bool matchCase, down;
        int wantRow, wantCol;
        bool wholeWord = false;
    };
    // The cursor starts at (row, col) and must end at (wantRow, wantCol); where nothing is found,
    // it stays at its start. Execute reports true in every case.
    const Case cases[] = {
        {2, 2, wxS("Title"), false, true, 2, 2},   // last cell going down: nothing
        {0, 0, wxS("Title"), false, false, 0, 0},  // first cell going up: nothing
        {0, 0, wxS("NUMBER 2"), false, true, 2, 0}, // case ignored
        {0, 0, wxS("NUMBER 2"), true, true, 0, 0},  // case asked: no match
        {2, 0, wxS("artist"), false, false, 1, 1},
        {0, 0, wxS("numb"), false, true, 1, 0},           // part of a word
        {0, 0, wxS("numb"), false, true, 0, 0, true},     // not a whole word: nothing
        {0, 0, wxS("NUMBER"), false, true, 1, 0, true},   // whole word, case ignored
        {0, 0, wxS("Art"), false, true, 0, 0, true},      // inside "Artist" only
        {1, 1, wxS("Title"), true, false, 1, 0, true},    // a word at the start
        {0, 0, wxS("2"), false, true, 2, 0, true},        // a word at the end
    };
    for (const Case& c : cases)
    {
        m_grid.m_cursorRow = c.row;
        m_grid.m_cursorCol = c.col;
        EXPECT_TRUE(CommandFind(c.text, m_grid, c.wholeWord, c.matchCase, c.down).execute());
        EXPECT_EQ(c.wantRow, m_grid.m_cursorRow) << c.text;
        EXPECT_EQ(c.wantCol, m_grid.m_cursorCol) << c.text;
    }
}

TEST_F(RowCommands, RowUpAndDownAtTheEdges)
{
    setUp(5);
    m_grid.m_selectedRows = {0, 2};
    // Row 0 is selected and cannot move up, so the whole move is refused.
    EXPECT_FALSE(CommandRowUp(m_grid).execute());
    m_grid.m_selectedRows = {3, 2};
    EXPECT_TRUE(CommandRowUp(m_grid).execute());
    // Rows 2 and 3 each move up one place: the order 0,1,2,3,4 becomes 0,2,3,1,4, and the
    // selection follows to rows 1 and 2.
    EXPECT_EQ((std::vector<int>{0, 2, 3, 1, 4}), m_grid.m_order.fnums());
    EXPECT_EQ((std::vector<int>{1, 2}), m_grid.m_selectedRows);
    EXPECT_EQ(1, m_grid.m_rowsMoved);
    m_grid.m_selectedRows = {4};
    EXPECT_FALSE(CommandRowDown(m_grid).execute());
    m_grid.m_selectedRows = {};
    m_grid.m_cursorRow = 3;
    // With no selection the cursor row moves: row 3 holds file 1, which goes to the bottom.
    EXPECT_TRUE(CommandRowDown(m_grid).execute());
    EXPECT_EQ((std::vector<int>{0, 2, 3, 4, 1}), m_grid.m_order.fnums());
}

TEST_F(RowCommands, HidingRowsAndUndoPutsEachFileBack)
{
    setUp(10);
    m_grid.m_selectedRows = {5, 2, 9};
    auto cmd = std::make_unique<CommandDeleteRows>(*m_changer, m_grid);
    ASSERT_TRUE(cmd->execute());
    // The selection order does not matter: files 2, 5 and 9 are hidden and the other seven keep
    // their order.
    EXPECT_EQ((std::vector<int>{0, 1, 3, 4, 6, 7, 8}), m_grid.m_order.fnums());
    EXPECT_EQ(7, m_fc->shownCount());
    m_history.add(std::move(cmd));
    m_history.undo();
    // The undo puts each hidden file back in its own place, not at the end.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), m_grid.m_order.fnums());
    EXPECT_EQ(10, m_fc->shownCount());
}

TEST_F(RowCommands, HidingEveryRowReportsNoRowsAndUndoRowsAgain)
{
    setUp(3);
    m_grid.m_selectedRows = {0, 1, 2};
    auto cmd = std::make_unique<CommandDeleteRows>(*m_changer, m_grid);
    ASSERT_TRUE(cmd->execute());
    m_history.add(std::move(cmd));
    m_history.undo();
    // Hiding every row reports no rows (true); the undo reports rows again (false).
    EXPECT_EQ((std::vector<bool>{true, false}), m_grid.m_noRows);
}

TEST_F(RowCommands, HiddenEditIsSavedBySaveAllAndTotalsStayRight)
{
    setUp(4);
    edit({2}, wxString(wxS('y'), 3000));
    m_grid.m_selectedRows = {2};
    auto cmd = std::make_unique<CommandDeleteRows>(*m_changer, m_grid);
    ASSERT_TRUE(cmd->execute());
    m_history.add(std::move(cmd));
    // The hidden file's edit is still saved, and the history is emptied, including the hide
    // command.
    EXPECT_TRUE(CommandSaveAllFiles(*m_changer, m_history, m_grid, m_progress).execute());
    EXPECT_FALSE(file(2)->isModified());
    EXPECT_EQ(0u, m_history.count());
    // Show it again by loading the order back.
    m_grid.setRows({0, 1, 2, 3});
    m_fc->showFile(2, true);
    int64_t size = 0;
    for (int i = 0; i < 4; ++i)
        size += FilesCollection::SizeKb(file(i)->fileSize());
    EXPECT_EQ(size, m_fc->shownSizeKb());
    EXPECT_EQ(size, m_fc->totalSizeKb());
}

TEST_F(RowCommands, DragOffersTheFullPathsOfTheSelectedFiles)
{
    setUp(4);
    m_grid.m_selected = {3, 0, 2};
    CommandDragAndDrop drag(*m_fc, m_grid);
    ASSERT_TRUE(drag.execute());
    // Full paths come in the selection's order, 3, 0, 2, not in row order.
    EXPECT_EQ((std::vector<wxString>{m_dir.file(wxS("03.mp3")), m_dir.file(wxS("00.mp3")), m_dir.file(wxS("02.mp3"))}),
              drag.paths());
    m_grid.setRows({});
    m_grid.m_selected.clear();
    // No rows and no selection leave nothing to drag, so execute reports false.
    EXPECT_FALSE(CommandDragAndDrop(*m_fc, m_grid).execute());
}

TEST_F(RowCommands, ReplaceInACyrillicId3v1TitleAndUndoGiveBackTheBytes)
{
    setUp(1);
    setEncoding("windows-1251");
    setAppMode(Id3v1Tag);
    const char privet[] = "\xcf\xf0\xe8\xe2\xe5\xf2"; // "Привет" in windows-1251
    // The windows-1251 bytes are held as a Latin-1 string, one character per byte, as the ID3v1
    // tag stores them.
    const wxString bytes = Latin1ToString(privet, std::strlen(privet));
    m_changer->set(0, MP3FieldCode::Title, bytes, Id3v1Tag);
    // Clearing the modified flag lets the check after the undo show that the undo returns the file
    // to unmodified.
    file(0)->setModified(false);
    m_grid.m_cursorRow = 0;
    m_grid.m_cursorCol = 0;
    auto cmd = std::make_unique<CommandReplace>(*m_changer, m_grid, wxString::FromUTF8("вет"),
                                                wxString::FromUTF8("ВЕТ"), false, true);
    ASSERT_TRUE(cmd->execute());
    // The first three bytes stay as they were and the last three become the uppercase forms, still
    // in windows-1251.
    EXPECT_EQ(Latin1ToString("\xcf\xf0\xe8\xc2\xc5\xd2", 6), m_changer->getRaw(0, MP3FieldCode::Title, Id3v1Tag));
    m_history.add(std::move(cmd));
    m_history.undo();
    EXPECT_EQ(bytes, m_changer->getRaw(0, MP3FieldCode::Title, Id3v1Tag));
    EXPECT_FALSE(file(0)->isModified());
}
