/*
 * Tests the task commands that edit fields, rename files or fill tags from file names: their undo
 * and redo, the apply commands that walk a grid with progress and Stop, CommandFcState, and how
 * renames reach the disk when files are saved. Song builds an mp3 with matching ID3v2.3 and ID3v1
 * titles and artists, and TaskCommands::run executes a command over a list of file numbers and
 * adds it to the history. watchChanges collects fileChanged notifications, so tests can check
 * which files were touched and in what order. ApplyTasks walks a vector-backed grid, and
 * RenameOnSave looks at the directory after saves.
 */
#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/filefn.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ScriptedPrompter.h"
#include "CoreTestEnv.h"
#include "Mp3Maker.h"
#include "TestSupport.h"
#include "core/CommandFcState.h"
#include "core/CommandTask.h"
#include "core/CommandTaskApply.h"
#include "core/UndoHistory.h"

namespace
{
const MP3FieldCode kName = MP3FieldCode::Filename;
const MP3FieldCode kTitle = MP3FieldCode::Title;
const MP3FieldCode kArtist = MP3FieldCode::Artist;
const MP3FieldCode kComment = MP3FieldCode::Comment;

// Both tags with the same title and artist (Latin-1 bytes).
std::string Song(const std::string& title, const std::string& artist,
                 const std::string& extraFrames = std::string())
{
    // An empty title or artist leaves its ID3v2 frame out, while ID3v1 still gets an empty field;
    // the album "Album" exists only in ID3v1.
    std::vector<std::pair<std::string, std::string>> frames;
    if (!title.empty())
        frames.push_back({"TIT2", title});
    if (!artist.empty())
        frames.push_back({"TPE1", artist});
    return mp3maker::Id3v23(frames, 64, extraFrames) + mp3maker::MpegFrames(3) +
           mp3maker::Id3v1(title, artist, "Album");
}

class TaskCommands : public CoreTestEnv
{
protected:
    void TearDown() override
    {
        m_history.clear();
        CoreTestEnv::TearDown();
    }

    // Executes a task command over the files and records it.
    template <class C, class T>
    C* run(std::unique_ptr<T> task, std::vector<int> fnums)
    {
        // The selection lives only for this call; the command walks it during execute.
        VectorSelFnums sel(std::move(fnums));
        auto cmd = std::make_unique<C>(*m_changer, std::move(task), &sel);
        EXPECT_TRUE(cmd->execute());
        C* p = cmd.get();
        m_history.add(std::move(cmd));
        return p;
    }

    std::unique_ptr<TaskRename> rename(const wxString& pattern)
    {
        // A rename task with a single filename pattern in common tag mode; tests set its options
        // afterwards.
        auto t = std::make_unique<TaskRename>(CommonTag);
        t->add(kName, pattern);
        return t;
    }

    std::unique_ptr<TaskFillTag> fillTask(const wxString& pattern)
    {
        auto t = std::make_unique<TaskFillTag>(CommonTag);
        t->add(kName, pattern);
        return t;
    }

    // Records fileChanged from now on.
    void watchChanges()
    {
        m_changed.clear();
        // Assigning to the scoped_connection disconnects any earlier connection, so calling
        // watchChanges again does not record files twice.
        m_conn = m_changer->fileChanged.connect([this](int fnum) { m_changed.push_back(fnum); });
    }

    wxString raw(int fnum, MP3FieldCode code, TagMode mode = Id3v2Tag) { return m_changer->getRaw(fnum, code, mode); }

    UndoHistory m_history;
    std::vector<int> m_changed;
    boost::signals2::scoped_connection m_conn;
};
} // namespace

TEST_F(TaskCommands, EditorWithoutChangesRecordsEmptySnapshots)
{
    fill({{wxS("a.mp3"), Song("A", "X")}, {wxS("b.mp3"), Song("B", "Y")}});
    watchChanges();
    auto* cmd = run<CommandTaskEditor>(std::make_unique<TaskEditor>(CommonTag), {0, 1});
    // A task with no fields still records one FileState per file, each holding no fields, and
    // raises no fileChanged.
    ASSERT_EQ(2u, cmd->state()->size());
    for (const FileState& s : *cmd->state())
        EXPECT_EQ(0, s.count());
    EXPECT_TRUE(m_changed.empty());
    EXPECT_FALSE(file(0)->isModified());
    EXPECT_EQ(1u, m_history.count());
    // With neither file modified, removeSavedFiles drops the entry.
    m_history.removeSavedFiles(*m_fc);
    EXPECT_EQ(0u, m_history.count());
}

TEST_F(TaskCommands, EditorSwapsTitleAndArtistAndUndoes)
{
    fill({{wxS("a.mp3"), Song("Title A", "Artist A")}, {wxS("b.mp3"), Song("Title B", "Artist B")}});
    auto task = std::make_unique<TaskEditor>(CommonTag);
    task->add(kTitle, wxS("%A"));
    // %# gives 1 for file 0 and 2 for file 1, although the walk handles file 1 first.
    task->add(kArtist, wxS("%T (%#)"));
    watchChanges();
    run<CommandTaskEditor>(std::move(task), {1, 0});
    EXPECT_EQ((std::vector<int>{1, 0}), m_changed);
    // In CommonTag mode both ID3v1 and ID3v2 receive the swapped values.
    for (TagMode mode : {Id3v1Tag, Id3v2Tag})
    {
        EXPECT_EQ(wxS("Artist A"), raw(0, kTitle, mode));
        EXPECT_EQ(wxS("Title A (1)"), raw(0, kArtist, mode));
        EXPECT_EQ(wxS("Artist B"), raw(1, kTitle, mode));
        EXPECT_EQ(wxS("Title B (2)"), raw(1, kArtist, mode));
    }
    EXPECT_TRUE(file(0)->isModified());
    m_history.undo();
    EXPECT_EQ(wxS("Title A"), raw(0, kTitle, Id3v1Tag));
    EXPECT_EQ(wxS("Artist B"), raw(1, kArtist));
    EXPECT_FALSE(file(0)->isModified());
    EXPECT_FALSE(file(1)->isModified());
}

TEST_F(TaskCommands, EditorUndoGivesBackLineBreaksAndId3v1Bytes)
{
    // ID3v1 title "Привет" in windows-1251; an ID3v2 comment on two lines.
    const std::string cyr = "\xCF\xF0\xE8\xE2\xE5\xF2";
    // The COMM body is an encoding byte of 0, the language "eng", an empty description ended by 0,
    // then text on two lines.
    const std::string comm = mp3maker::Frame("COMM", std::string(1, '\0') + "eng" + std::string(1, '\0') +
                                                         "line one\nline two");
    fill({{wxS("a.mp3"), mp3maker::Id3v23({{"TIT2", "Latin"}}, 64, comm) + mp3maker::MpegFrames(3) +
                             mp3maker::Id3v1(cyr, "Artist", "Album")}});
    // Set after fill, so the ID3v1 title read into v1Before is decoded as windows-1251.
    setEncoding("windows-1251");
    const wxString v1Before = raw(0, kTitle, Id3v1Tag);
    const wxString commentBefore = raw(0, kComment);
    ASSERT_NE(wxNOT_FOUND, commentBefore.Find(wxS("\n")));

    auto task = std::make_unique<TaskEditor>(CommonTag);
    task->add(kTitle, wxS("New %A"));
    task->add(kComment, wxS("one line"));
    run<CommandTaskEditor>(std::move(task), {0});
    EXPECT_EQ(wxS("one line"), raw(0, kComment));
    m_history.undo();
    // Undo gives back the ID3v1 title as it read before, the ID3v2 title and the two-line comment.
    EXPECT_EQ(v1Before, raw(0, kTitle, Id3v1Tag));
    EXPECT_EQ(wxS("Latin"), raw(0, kTitle, Id3v2Tag));
    EXPECT_EQ(commentBefore, raw(0, kComment));
    EXPECT_FALSE(file(0)->isModified());
}

TEST_F(TaskCommands, EditorCopiesId3v1TextUnderViewEncoding)
{
    const std::string cyr = "\xCF\xF0\xE8\xE2\xE5\xF2";
    fill({{wxS("a.mp3"), mp3maker::MpegFrames(3) + mp3maker::Id3v1(cyr, "Artist", "Album")}});
    setEncoding("windows-1251");
    setAppMode(Id3v1Tag);
    auto task = std::make_unique<TaskEditor>(Id3v1Tag);
    task->add(kArtist, wxS("%T"));
    task->add(kName, wxS("%T"));
    run<CommandTaskEditor>(std::move(task), {0});
    // In ID3v1 mode the artist receives the same title text, and the filename gets the title as
    // decoded under the view encoding, plus ".mp3".
    EXPECT_EQ(raw(0, kTitle, Id3v1Tag), raw(0, kArtist, Id3v1Tag));
    EXPECT_EQ(wxString::FromUTF8("Привет.mp3"), raw(0, kName));
}

TEST_F(TaskCommands, EditorKeepsPercentTextOfValues)
{
    fill({{wxS("a.mp3"), Song("100%A", "Band")}});
    auto task = std::make_unique<TaskEditor>(CommonTag);
    task->add(MP3FieldCode::Album, wxS("%T"));
    run<CommandTaskEditor>(std::move(task), {0});
    // The title's "100%A" is written as it stands and not expanded a second time.
    EXPECT_EQ(wxS("100%A"), raw(0, MP3FieldCode::Album));
}

TEST_F(TaskCommands, EditorClearsOnEmptyExpansionAndKeepsRejectedValues)
{
    fill({{wxS("a.mp3"), Song("No digits", "Band")}});
    // Expand::None stores the year directly, so the test can see a rejected expansion leave it in
    // place.
    m_changer->setValid(CommonTag, wxS("1999"), 0, MP3FieldCode::Year, FilesChanger::Expand::None);
    ASSERT_EQ(wxS("1999"), raw(0, MP3FieldCode::Year));
    auto task = std::make_unique<TaskEditor>(CommonTag);
    task->add(MP3FieldCode::Year, wxS("%T"));      // no digits: rejected
    task->add(MP3FieldCode::Album, wxS("%C"));     // empty comment: clears
    task->add(MP3FieldCode::Track, wxS("%# of 9")); // validated to its digits and '/'
    run<CommandTaskEditor>(std::move(task), {0});
    // The title has no digits, so the year keeps 1999; the empty comment empties the album; the
    // track ends up "1".
    EXPECT_EQ(wxS("1999"), raw(0, MP3FieldCode::Year));
    EXPECT_EQ(wxS(""), raw(0, MP3FieldCode::Album, Id3v1Tag));
    EXPECT_EQ(wxS("1"), raw(0, MP3FieldCode::Track));
}

TEST_F(TaskCommands, RenameSkipsFilesWithAnEmptyRequiredField)
{
    fill({{wxS("1.mp3"), Song("One", "Band")}, {wxS("2.mp3"), Song("Two", "")}, {wxS("3.mp3"), Song("Three", "Band")}});
    auto task = rename(wxS("%A - %T"));
    // File 1 has no artist, so it is skipped: keeps its name, stays unmodified, gets no snapshot
    // and raises no fileChanged.
    task->m_requiredFields = {kArtist, kTitle};
    watchChanges();
    auto* cmd = run<CommandTaskRename>(std::move(task), {0, 1, 2});
    EXPECT_EQ(wxS("Band - One.mp3"), raw(0, kName));
    EXPECT_EQ(wxS("2.mp3"), raw(1, kName));
    EXPECT_EQ(wxS("Band - Three.mp3"), raw(2, kName));
    EXPECT_FALSE(file(1)->isModified());
    ASSERT_EQ(2u, cmd->state()->size());
    // The snapshots follow the walk and hold only the renamed files, 0 and 2.
    EXPECT_EQ(0, (*cmd->state())[0].fnum());
    EXPECT_EQ(2, (*cmd->state())[1].fnum());
    EXPECT_EQ((std::vector<int>{0, 2}), m_changed);
    m_history.undo();
    EXPECT_EQ(wxS("1.mp3"), raw(0, kName));
    EXPECT_EQ(wxS("3.mp3"), raw(2, kName));
    EXPECT_FALSE(file(0)->isModified());
}

TEST_F(TaskCommands, RenameWithAnEmptyNameKeepsTheFile)
{
    fill({{wxS("1.mp3"), Song("One", "")}});
    watchChanges();
    auto* cmd = run<CommandTaskRename>(rename(wxS("%A")), {0});
    EXPECT_EQ(wxS("1.mp3"), raw(0, kName));
    // An empty artist would give an empty name, so the file keeps its name and no snapshot is
    // recorded, unlike the fill task's empty match.
    EXPECT_TRUE(cmd->state()->empty());
    EXPECT_TRUE(m_changed.empty());
    EXPECT_FALSE(file(0)->isModified());
}

TEST_F(TaskCommands, RenameOptions)
{
    struct Case
    {
        int maxLength;
        int caseMode;
        const char* replace;
        const char* expected;
    };
    // The title "Song Title: Live"; ':' cannot stand in a file name.
    const Case cases[] = {
        {0, 0, "", "Song Title_ Live.mp3"},
        {0, 0, " _", "Song_Title__Live.mp3"},
        {10, 0, "", "Song T.mp3"},
        {12, CaseUpper, "", "SONG TIT.MP3"},
        {12, CaseLower, " _", "song_tit.mp3"},
        {3, 0, "", ".mp3"},
        {0, CaseFirst, "", "Song title_ live.mp3"},
    };
    std::vector<std::pair<wxString, std::string>> files;
    for (size_t i = 0; i < std::size(cases); ++i)
        files.push_back({wxString::Format(wxS("%02d.mp3"), int(i)), Song("Song Title: Live", "B")});
    fill(files);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        auto task = rename(wxS("%T"));
        task->m_maxLength = cases[i].maxLength;
        task->m_case = cases[i].caseMode;
        task->m_replace = wxString::FromUTF8(cases[i].replace);
        run<CommandTaskRename>(std::move(task), {int(i)});
        const wxString name = raw(int(i), kName);
        EXPECT_EQ(wxString::FromUTF8(cases[i].expected), name) << i;
        // Under 4 even the extension alone is longer than the limit, as with 3 giving ".mp3", so
        // the exact-length check is skipped.
        if (cases[i].maxLength >= 4)
        {
            EXPECT_EQ(size_t(cases[i].maxLength), name.length()) << i;
        }
    }
}

TEST_F(TaskCommands, FillOnlyBlankWritesAndRecordsOnlyEmptyFields)
{
    // No TIT2 frame and an empty ID3v1 title, but an artist in both tags.
    fill({{wxS("Band - Song.mp3"), Song("", "Old Band")}});
    watchChanges();
    auto* cmd = run<CommandTaskFillTag>(fillTask(wxS("%A - %T")), {0});
    // By default only blank fields are written: the empty title becomes "Song" in both tags while
    // the artist keeps "Old Band".
    EXPECT_EQ(wxS("Song"), raw(0, kTitle));
    EXPECT_EQ(wxS("Song"), raw(0, kTitle, Id3v1Tag));
    EXPECT_EQ(wxS("Old Band"), raw(0, kArtist));
    ASSERT_EQ(1u, cmd->state()->size());
    const FileState& s = (*cmd->state())[0];
    // The snapshot records only the field that was written.
    ASSERT_EQ(1, s.count());
    EXPECT_EQ(kTitle, s.code(0));
    EXPECT_EQ((std::vector<int>{0}), m_changed);
    m_history.undo();
    // Undo empties the title again and clears the modified flag.
    EXPECT_EQ(wxS(""), raw(0, kTitle));
    EXPECT_FALSE(file(0)->isModified());
}

// Only blank fields written, and every field the names give already has a value: the
// user is told that nothing changed and why; not when one file got a value, nor when
// no name matched.
TEST_F(TaskCommands, FillOnlyBlankOverFilledFieldsSaysSo)
{
    fill({{wxS("Band - Other.mp3"), Song("", "Old Band")},
          {wxS("Band - Song.mp3"), Song("Old Song", "Old Band")},
          {wxS("no match.mp3"), Song("", "")}});
    // The ScriptedPrompter records messages instead of showing them, for as long as the
    // PrompterScope lives.
    ScriptedPrompter prompter;
    PrompterScope prompts(prompter);
    // File 1 has both fields filled, so nothing is written and the user is told why.
    run<CommandTaskFillTag>(fillTask(wxS("%A - %T")), {1});
    ASSERT_EQ(1u, prompter.asked.size());
    EXPECT_EQ(wxS("Tags by filenames"), prompter.asked[0].caption);
    EXPECT_EQ(wxS("Nothing was changed: every field the file names give already has a value, and \"Overwrite only "
                  "blank fields\" is on. Turn it off to write over those values."),
              prompter.asked[0].text);
    EXPECT_EQ(wxS("Old Song"), raw(1, kTitle));
    // File 0 gets a title, so no message follows; file 2's name does not match the pattern, so it
    // gets none either.
    run<CommandTaskFillTag>(fillTask(wxS("%A - %T")), {0, 1});
    run<CommandTaskFillTag>(fillTask(wxS("%A - %T")), {2});
    EXPECT_EQ(1u, prompter.asked.size());
    EXPECT_EQ(wxS("Other"), raw(0, kTitle));
}

TEST_F(TaskCommands, FillNameThatDoesNotMatchRecordsAnEmptySnapshot)
{
    fill({{wxS("nothing here.mp3"), Song("T", "A")}});
    // Modified before: undo must not clear the flag.
    m_changer->setValid(CommonTag, wxS("Alb"), 0, MP3FieldCode::Album, FilesChanger::Expand::None);
    watchChanges();
    auto* cmd = run<CommandTaskFillTag>(fillTask(wxS("%A - %T")), {0});
    ASSERT_EQ(1u, cmd->state()->size());
    // An unmatched name still leaves one snapshot with no fields, and no fileChanged.
    EXPECT_EQ(0, (*cmd->state())[0].count());
    EXPECT_TRUE(m_changed.empty());
    EXPECT_EQ(wxS("T"), raw(0, kTitle));
    m_history.undo();
    // The snapshot is empty, so undo leaves the earlier modified flag alone.
    EXPECT_TRUE(file(0)->isModified());
}

TEST_F(TaskCommands, FillValuesAsTheyStandWithReplaceAndCase)
{
    struct Case
    {
        const char* replace;
        int caseMode;
        const char* artist;
        const char* title;
    };
    const Case cases[] = {
        {"", 0, "100%A", "Live_at_home"},
        {"_ ", 0, "100%A", "Live at home"},
        {"_ ", CaseUpper, "100%A", "LIVE AT HOME"},
        {"_ ", CaseLower, "100%a", "live at home"},
        {"_ ", CaseWords, "100%a", "Live At Home"},
        {"_ ", CaseFirst, "100%a", "Live at home"},
    };
    std::vector<std::pair<wxString, std::string>> files;
    for (size_t i = 0; i < std::size(cases); ++i)
        files.push_back({wxString::Format(wxS("100%%A - Live_at_home %d.mp3"), int(i)), Song("", "")});
    fill(files);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        auto task = fillTask(wxS("%A - %T %_"));
        task->m_replace = wxString::FromUTF8(cases[i].replace);
        task->m_case = cases[i].caseMode;
        run<CommandTaskFillTag>(std::move(task), {int(i)});
        EXPECT_EQ(wxString::FromUTF8(cases[i].artist), raw(int(i), kArtist)) << i;
        EXPECT_EQ(wxString::FromUTF8(cases[i].title), raw(int(i), kTitle)) << i;
        EXPECT_EQ(wxString::FromUTF8(cases[i].title), raw(int(i), kTitle, Id3v1Tag)) << i;
    }
}

TEST_F(TaskCommands, RedoAppliesTheTaskToCurrentValues)
{
    fill({{wxS("a.mp3"), Song("Title", "Band")}});
    auto task = std::make_unique<TaskEditor>(CommonTag);
    task->add(MP3FieldCode::Album, wxS("%A"));
    run<CommandTaskEditor>(std::move(task), {0});
    EXPECT_EQ(wxS("Band"), raw(0, MP3FieldCode::Album));
    m_history.undo();
    // The artist changes while the command is undone.
    m_changer->setValid(CommonTag, wxS("Other"), 0, kArtist, FilesChanger::Expand::None);
    m_history.redo();
    // Redo runs the task again on current values, so the album gets the new artist, not the one
    // used at execute.
    EXPECT_EQ(wxS("Other"), raw(0, MP3FieldCode::Album));
}

TEST_F(TaskCommands, FcStateAddsAnIdentifierOnlyWhereNoneIs)
{
    fill({{wxS("a.mp3"), Song("A", "X")}, {wxS("b.mp3"), Song("B", "Y")}});
    // File 0 already has a UFID under another owner.
    file(0)->setUfid(wxS("http://example.org"), std::make_shared<Ufid>(wxS("old-id")));
    FcState values;
    for (int fnum : {0, 1})
    {
        FileState v(fnum);
        // Values passed this way are written literally: "Found %A" is not expanded.
        v.addField(false, MP3FieldCode::Album, wxS("Found %A"));
        v.addField(false, MP3FieldCode::UniqueFileId, wxS("f00d-id"));
        values.add(v);
    }
    watchChanges();
    auto cmd = std::make_unique<CommandFcState>(*m_changer, values);
    EXPECT_TRUE(cmd->execute());
    CommandFcState* p = cmd.get();
    m_history.add(std::move(cmd));
    EXPECT_EQ((std::vector<int>{0, 1}), m_changed);
    EXPECT_EQ(wxS("Found %A"), raw(1, MP3FieldCode::Album));
    // References to the live UFID containers, so later checks see what undo and redo do to them.
    const auto& u0 = file(0)->id3v2().view().ufids();
    const auto& u1 = file(1)->id3v2().view().ufids();
    ASSERT_EQ(1u, u0.size());
    // File 0 keeps only its own identifier; file 1, which had none, gets one under
    // CommandFcState::UfidOwner, 7 characters long like "f00d-id".
    EXPECT_EQ(wxS("http://example.org"), u0.begin()->first);
    ASSERT_EQ(1u, u1.size());
    EXPECT_EQ(CommandFcState::UfidOwner, u1.begin()->first);
    EXPECT_EQ(7, u1.begin()->second->size());
    // The command's memSize is its state's, plus the given values', plus a constant 12.
    EXPECT_EQ(p->state()->memSize() + values.memSize() + 12, p->memSize());

    m_history.undo();
    EXPECT_EQ(1u, u0.size());
    // Undo removes the identifier it added and puts the ID3v1 album back.
    EXPECT_TRUE(u1.empty());
    EXPECT_EQ(wxS("Album"), raw(1, MP3FieldCode::Album, Id3v1Tag));
    EXPECT_FALSE(file(1)->isModified());
    m_history.redo();
    EXPECT_EQ(1u, u1.size());
    EXPECT_TRUE(file(1)->isModified());
}

// Apply commands over a vector-backed grid.

namespace
{
class ApplyTasks : public TaskCommands
{
protected:
    void fillSongs(int count)
    {
        std::vector<std::pair<wxString, std::string>> files;
        for (int i = 0; i < count; ++i)
            files.push_back({wxString::Format(wxS("%04d.mp3"), i), Song("T" + std::to_string(i), "A")});
        fill(files);
    }

    std::unique_ptr<TaskEditor> albumTask()
    {
        auto t = std::make_unique<TaskEditor>(CommonTag);
        t->add(MP3FieldCode::Album, wxS("%T"));
        return t;
    }

    // Vector-backed grid over the fixture's progress object; tests fill m_rows or m_selected.
    VectorSelFnumsFactory m_grid{m_progress};
};

// A record that counts its deletions.
class CountedTask : public TaskEditor
{
public:
    // size is what memSize reports, so a test can make the command heavy enough to exceed the
    // history's memory bound.
    CountedTask(int& deleted, int64_t size) : TaskEditor(CommonTag), m_deleted(deleted), m_size(size) {}
    // Counts destruction, so tests can check the history deletes the task exactly once.
    ~CountedTask() override { ++m_deleted; }
    int64_t memSize() const override { return m_size; }

private:
    int& m_deleted;
    int64_t m_size;
};
} // namespace

TEST_F(ApplyTasks, WithoutSelectionRunsOverEveryRowInRowOrder)
{
    fillSongs(4);
    m_grid.m_rows = {2, 0, 3, 1};
    watchChanges();
    // The apply command takes the history and records the command it builds, so the count rises
    // without a call to add.
    CommandTaskEditorApply apply(*m_changer, m_history, m_grid, albumTask());
    EXPECT_TRUE(apply.execute());
    EXPECT_EQ((std::vector<int>{2, 0, 3, 1}), m_changed);
    EXPECT_EQ(1u, m_history.count());

    // With a selection only the selected files are walked, in selection order; file 2 keeps its
    // name.
    m_grid.m_selected = {3, 1, 3}; // a file reported twice is renamed once
    watchChanges();
    CommandTaskRenameApply renameApply(*m_changer, m_history, m_grid, rename(wxS("%T")));
    EXPECT_TRUE(renameApply.execute());
    EXPECT_EQ((std::vector<int>{3, 1}), m_changed);
    EXPECT_EQ(wxS("T3.mp3"), raw(3, kName));
    EXPECT_EQ(wxS("0002.mp3"), raw(2, kName));
    EXPECT_EQ(2u, m_history.count());
}

TEST_F(ApplyTasks, RefusedWhileALongOperationRuns)
{
    fillSongs(1);
    m_grid.m_rows = {0};
    {
        LongOperation busy;
        EXPECT_FALSE(CommandTaskEditorApply(*m_changer, m_history, m_grid, albumTask()).execute());
    }
    EXPECT_EQ(0u, m_history.count());
    EXPECT_FALSE(file(0)->isModified());
    CommandTaskEditorApply apply(*m_changer, m_history, m_grid, albumTask());
    EXPECT_TRUE(apply.execute());
    // An apply object runs only once: the second execute returns false and records nothing.
    EXPECT_FALSE(apply.execute());
    EXPECT_EQ(1u, m_history.count());
}

TEST_F(ApplyTasks, LongWalkShowsProgressAndStopLeavesOneUndoableCommand)
{
    fillSongs(600);
    for (int i = 0; i < 600; ++i)
        m_grid.m_selected.push_back(i);
    HeadlessProgress progress;
    // A separate grid with its own HeadlessProgress, so Stop can be pressed at a chosen count.
    VectorSelFnumsFactory grid(progress);
    grid.m_selected = m_grid.m_selected;
    progress.pressStopAt(200);
    CommandTaskFillTagApply apply(*m_changer, m_history, grid, fillTask(wxS("%T")));
    apply.execute();
    // Files 0 to 200 were handed over before Stop was read.
    EXPECT_EQ(HeadlessProgress::Stage::Processing, progress.stage());
    // Progress is shown every 100 files, and the walk ends at the count where Stop was pressed.
    EXPECT_EQ((std::vector<uint32_t>{0, 100, 200}), progress.shownCounts());
    ASSERT_EQ(1u, m_history.count());
    int modified = 0;
    for (int i = 0; i < 600; ++i)
        modified += file(i)->isModified();
    // The titles are already filled and only blank fields are written, yet the stopped walk still
    // leaves one history entry.
    EXPECT_EQ(0, modified); // the titles are filled: nothing written
    m_history.clear();

    CommandTaskEditorApply edit(*m_changer, m_history, grid, albumTask());
    progress.pressStopAt(100);
    edit.execute();
    for (int i = 0; i < 600; ++i)
        EXPECT_EQ(i <= 100, file(i)->isModified()) << i;
    m_history.undo();
    for (int i = 0; i < 600; ++i)
        ASSERT_FALSE(file(i)->isModified()) << i;
    EXPECT_EQ(wxS("Album"), raw(100, MP3FieldCode::Album, Id3v1Tag));
}

TEST_F(ApplyTasks, ProgressIsShownAtOnceFrom500Files)
{
    fillSongs(500);
    for (int count : {499, 500})
    {
        m_grid.m_selected.clear();
        for (int i = 0; i < count; ++i)
            m_grid.m_selected.push_back(i);
        HeadlessProgress progress;
        VectorSelFnumsFactory grid(progress);
        grid.m_selected = m_grid.m_selected;
        CommandTaskEditorApply(*m_changer, m_history, grid, albumTask()).execute();
        // With 499 files no progress is shown, with 500 it is.
        EXPECT_EQ(count == 500, !progress.shownCounts().empty()) << count;
    }
}

TEST_F(ApplyTasks, RecordIsDeletedOnceWhenItsCommandLeavesTheHistory)
{
    fillSongs(1);
    m_grid.m_rows = {0};
    enum Leave
    {
        CutOff,
        Bound,
        Cleared
    };
    for (Leave leave : {CutOff, Bound, Cleared})
    {
        int deleted = 0;
        // Only the Bound case reports kMemoryBound, so kMinCommands further commands push the
        // entry out of the history.
        const int64_t size = leave == Bound ? UndoHistory::kMemoryBound : 0;
        CommandTaskEditorApply(*m_changer, m_history, m_grid, std::make_unique<CountedTask>(deleted, size)).execute();
        EXPECT_EQ(0, deleted);
        switch (leave)
        {
        case CutOff:
            // Undo followed by a new command cuts the undone entry off.
            m_history.undo();
            CommandTaskEditorApply(*m_changer, m_history, m_grid, albumTask()).execute();
            break;
        case Bound:
            for (size_t i = 0; i < UndoHistory::kMinCommands; ++i)
                CommandTaskEditorApply(*m_changer, m_history, m_grid, albumTask()).execute();
            break;
        case Cleared:
            m_history.clear();
            break;
        }
        EXPECT_EQ(1, deleted) << leave;
        m_history.clear();
        // A second clear deletes nothing more: the task was already gone.
        EXPECT_EQ(1, deleted) << leave;
    }
}

// Renames reach the disk when the collection saves the files.

namespace
{
class RenameOnSave : public TaskCommands
{
protected:
    bool exists(const wxString& name) const { return wxFileExists(m_dir.file(name)); }
    std::vector<wxString> names() const
    {
        std::vector<wxString> out;
        wxDir dir(m_dir.path());
        wxString name;
        // Lists the test directory, sorted, so tests can compare it with the expected file names.
        for (bool more = dir.GetFirst(&name); more; more = dir.GetNext(&name))
            out.push_back(name);
        std::sort(out.begin(), out.end());
        return out;
    }
};
} // namespace

TEST_F(RenameOnSave, UndoneRenameKeepsAnUnusualName)
{
    fill({{wxS("a:b?.mp3"), Song("Song", "Band")}});
    // This marks the file modified, so it stays modified once the rename is undone.
    m_changer->setValid(CommonTag, wxS("Alb"), 0, MP3FieldCode::Album, FilesChanger::Expand::None);
    run<CommandTaskRename>(rename(wxS("%T")), {0});
    EXPECT_EQ(wxS("Song.mp3"), raw(0, kName));
    m_history.undo();
    // Undo restores the name with ':' and '?' and the save keeps it on disk.
    EXPECT_EQ(wxS("a:b?.mp3"), raw(0, kName));
    EXPECT_TRUE(file(0)->isModified());
    EXPECT_TRUE(m_fc->save(0));
    EXPECT_EQ((std::vector<wxString>{wxS("a:b?.mp3")}), names());
    EXPECT_FALSE(file(0)->isModified());
}

TEST_F(RenameOnSave, NoFileIsReplaced)
{
    fill({{wxS("1.mp3"), Song("Same", "A")}, {wxS("2.mp3"), Song("Same", "B")}, {wxS("3.mp3"), Song("other", "C")}});
    const std::string unrelated = "not a song, but somebody's file";
    ASSERT_TRUE(WriteAll(m_dir.file(wxS("other.mp3")), unrelated));
    const std::string second = ReadAll(m_dir.file(wxS("2.mp3")));
    // Files 0 and 1 both want "Same.mp3", and file 2 wants "other.mp3", which an unrelated file
    // already uses.
    run<CommandTaskRename>(rename(wxS("%T")), {0, 1, 2});
    EXPECT_EQ(wxS("Same.mp3"), raw(1, kName));

    EXPECT_TRUE(m_fc->save(0));
    // File 1's wanted name is already taken by file 0 and file 2's by the unrelated file, so both
    // saves fail.
    EXPECT_FALSE(m_fc->save(1));
    EXPECT_FALSE(m_fc->save(2));
    EXPECT_EQ(unrelated, ReadAll(m_dir.file(wxS("other.mp3"))));
    EXPECT_EQ((std::vector<wxString>{wxS("2.mp3"), wxS("3.mp3"), wxS("Same.mp3"), wxS("other.mp3")}), names());
    // A save that fails changes nothing: the tags were not written either.
    EXPECT_EQ(second, ReadAll(m_dir.file(wxS("2.mp3"))));
    // The files keep the wanted names, to be saved or undone.
    EXPECT_EQ(wxS("Same.mp3"), raw(1, kName));
    EXPECT_EQ(wxS("other.mp3"), raw(2, kName));
    // The failed file still sits at its old path and stays modified, keeping the wanted name.
    EXPECT_EQ(m_dir.file(wxS("2.mp3")), file(1)->fullPath());
    EXPECT_FALSE(file(0)->isModified());
    EXPECT_TRUE(file(1)->isModified());
    EXPECT_TRUE(file(2)->isModified());
}

TEST_F(RenameOnSave, ChangeOfLetterCaseOnlyRenames)
{
    fill({{wxS("song.mp3"), Song("Song", "Band")}});
    auto task = rename(wxS("%T"));
    task->m_case = CaseFirst;
    run<CommandTaskRename>(std::move(task), {0});
    // A change of letter case alone is carried out on disk as a rename.
    EXPECT_TRUE(m_fc->save(0));
    EXPECT_EQ((std::vector<wxString>{wxS("Song.mp3")}), names());
    EXPECT_EQ(m_dir.file(wxS("Song.mp3")), file(0)->fullPath());
    EXPECT_FALSE(file(0)->isModified());
}

TEST_F(RenameOnSave, NameTooLongForTheDiskIsRefusedAndKept)
{
    // 130 times "é": 260 bytes in UTF-8 with ".mp3".
    fill({{wxS("long.mp3"), Song(std::string(130, '\xE9'), "Band")}});
    auto task = rename(wxS("%T"));
    // The name comes from the ID3v2 title, which holds all 130 characters; an ID3v1 title field
    // holds at most 30 bytes.
    task->m_tagMode = Id3v2Tag;
    run<CommandTaskRename>(std::move(task), {0});
    // 130 title characters plus ".mp3" give 134.
    ASSERT_EQ(134u, raw(0, kName).length());
    // The disk refuses the name: the file keeps its old name and path and stays modified.
    EXPECT_FALSE(m_fc->save(0));
    EXPECT_EQ((std::vector<wxString>{wxS("long.mp3")}), names());
    EXPECT_EQ(134u, raw(0, kName).length());
    EXPECT_EQ(wxS("long.mp3"), file(0)->relativePath());
    EXPECT_TRUE(file(0)->isModified());
}
