/*
 * Tests commands that reach outside the program or prepare a tool page. DesktopTest builds a
 * folder holding an executable "xdg-open" and an empty one, and points PATH at the first. It
 * records each start's argument list, captures every message through ScriptedPrompter and captures
 * clipboard text. Help and Go URL are checked for what they start, what they refuse and what they
 * tell the user. Other tests cover the About data, tag sync with undo, how the album lookup
 * prepares the grid selection, and how tool-page commands dispatch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "FakeDesktop.h"
#include "CommandIds.h"
#include "CoreTestEnv.h"
#include "FakeFilesGrid.h"
#include "TestSupport.h"
#include "core/AboutInfo.h"
#include "core/CommandApply.h"
#include "core/CommandHelp.h"
#include "core/CommandTagFreedb.h"
#include "core/CommandTagSyncApply.h"
#include "core/CurrentFile.h"
#include "core/GoUrlCommand.h"
#include "core/Prompter.h"
#include "ScriptedPrompter.h"
#include "core/SelFnumsFactory.h"
#include "core/TextClipboard.h"
#include "core/ToolNotebook.h"
#include "core/UndoHistory.h"

namespace
{
// A folder with an executable "xdg-open" and one without, and PATH pointing at one.
class DesktopTest : public ::testing::Test
{
protected:
    // The members are built before this body runs, so PATH already names m_bin when the folder and
    // the opener are created here. The opener is a bare shell script, and mode 0755 makes it
    // executable so it can be found on PATH.
    DesktopTest()
    {
        MakeDir(m_bin);
        MakeDir(m_nobin);
        EXPECT_TRUE(WriteAll(opener(), "#!/bin/sh\n"));
        EXPECT_EQ(0, ::chmod(fio::PathBytes(opener()).c_str(), 0755));
    }
    wxString opener() const { return m_bin + wxS("/xdg-open"); }

    TempDir m_tmp;
    // m_tmp is declared first because m_bin and m_nobin are built from it, and m_path needs m_bin.
    wxString m_bin = m_tmp.file(wxS("bin"));
    wxString m_nobin = m_tmp.file(wxS("nobin"));
    EnvVar m_path{"PATH", m_bin};
    RecordedStarts m_starts;
    ScriptedPrompter m_prompter;
    // Declared after m_prompter so the scope is built after the prompter it installs and destroyed
    // before it.
    PrompterScope m_prompterScope{m_prompter};
    FakeClipboard m_clipboard;
};

TEST_F(DesktopTest, HelpOpensTheManualBesideTheProgram)
{
    // The space, semicolon and "$HOME" in the folder name check that the manual's path is passed
    // as one argument, unchanged.
    const wxString folder = m_tmp.file(wxS("prog dir; $HOME"));
    MakeDir(folder);
    const wxString manual = folder + wxS("/LumivoxManual.html");

    // Missing: the message, false, nothing started.
    EXPECT_FALSE(CommandHelp(folder).execute());
    ASSERT_EQ(1u, m_prompter.asked.size());
    EXPECT_EQ(wxS("The help file was not found."), m_prompter.asked[0].text);
    EXPECT_EQ(wxS("Error"), m_prompter.asked[0].caption);
    EXPECT_EQ(Prompter::Icon::Error, m_prompter.asked[0].icon);
    EXPECT_TRUE(m_starts.calls.empty());

    // A folder of that name is no manual.
    MakeDir(manual);
    // A folder named like the manual counts as missing, the same as no file at all.
    EXPECT_FALSE(CommandHelp(folder).execute());
    ASSERT_EQ(0, ::rmdir(fio::PathBytes(manual).c_str()));

    ASSERT_TRUE(WriteAll(manual, "<html></html>"));
    m_prompter.asked.clear();
    EXPECT_TRUE(CommandHelp(folder).execute());
    ASSERT_EQ(1u, m_starts.calls.size());
    // The argument list is the opener's full path found on PATH, followed by the manual's path.
    EXPECT_EQ((std::vector<wxString>{opener(), manual}), m_starts.calls[0]);

    EXPECT_TRUE(m_prompter.asked.empty());

    // No opener, or one that does not start: true, and the manual's path is named.
    {
        // With PATH on the empty folder no opener is found. Help still returns true and names the
        // manual. When this scope ends PATH points at m_bin again, which the next start relies on.
        EnvVar path("PATH", m_nobin);
        EXPECT_TRUE(CommandHelp(folder).execute());
    }
    m_starts.result = false;
    EXPECT_TRUE(CommandHelp(folder).execute());
    // One message for the missing opener and one for the start that failed. Only the failed start
    // was recorded, so there are two starts in all, counting the one above.
    ASSERT_EQ(2u, m_prompter.asked.size());
    for (const ScriptedPrompter::Asked& asked : m_prompter.asked)
    {
        EXPECT_EQ(wxS("Nothing on this desktop opens ") + manual, asked.text);
        EXPECT_EQ(wxS("Help"), asked.caption);
    }
    EXPECT_EQ(2u, m_starts.calls.size());
}

// An opener that starts and then ends with a failure (xdg-open's "no method
// available") is told when it ends: Help names the manual. (The fixture's starter
// comes back however the test ends.)
TEST_F(DesktopTest, AnOpenerThatEndsWithAFailureIsReported)
{
    std::vector<std::pair<wxString, ProcessEnded>> watched;
    // This starter gets the argument list and a callback for when the process ends. The test keeps
    // both so it can end each process later with an exit code it chooses.
    SetWatchingProcessStarter([&watched](const std::vector<wxString>& argv, const ProcessEnded& ended) {
        watched.emplace_back(argv[1], ended);
        return true;
    });
    const wxString folder = m_tmp.file(wxS("prog"));
    MakeDir(folder);
    const wxString manual = folder + wxS("/LumivoxManual.html");
    ASSERT_TRUE(WriteAll(manual, "<html></html>"));

    EXPECT_TRUE(CommandHelp(folder).execute());
    ASSERT_EQ(1u, watched.size());
    EXPECT_EQ(manual, watched[0].first);
    // Exit code 0 counts as opened, so no message; the nonzero code 3 below brings the error
    // message.
    watched[0].second(0); // opened
    EXPECT_TRUE(m_prompter.asked.empty());
    EXPECT_TRUE(CommandHelp(folder).execute());
    watched[1].second(3);
    ASSERT_EQ(1u, m_prompter.asked.size());
    EXPECT_EQ(wxS("Nothing on this desktop opens ") + manual, m_prompter.asked[0].text);
    EXPECT_EQ(Prompter::Icon::Error, m_prompter.asked[0].icon);

    // Go by URL the same way.
    EXPECT_TRUE(GoUrlCommand(wxS("https://example.org/a")).execute());
    ASSERT_EQ(3u, watched.size());
    // Ending with code 4 reports the URL itself.
    watched[2].second(4);
    ASSERT_EQ(2u, m_prompter.asked.size());
    EXPECT_EQ(wxS("Nothing on this desktop opens https://example.org/a"), m_prompter.asked[1].text);
    EXPECT_EQ(Prompter::Icon::Error, m_prompter.asked[1].icon);
}

TEST_F(DesktopTest, GoUrlOpensOnlyWebAddressesAsOneArgument)
{
    struct Case
    {
        const char* url;
        const char* opened; // null: clipboard and message
    };
    // Surrounding whitespace is trimmed and the scheme's case is ignored. Shell characters, "%"
    // and spaces inside the URL pass through unchanged as one argument. Other schemes, paths,
    // option-like text, text without a scheme and control characters (newline, carriage return,
    // escape) go to the clipboard with a message instead.
    const Case cases[] = {
        {" http://example.org/a ", "http://example.org/a"},
        {"\thttps://example.org/x?q=1&r=$(id)\n", "https://example.org/x?q=1&r=$(id)"},
        {"HTTPS://example.org", "HTTPS://example.org"},
        {"HtTp://example.org/%1 %1", "HtTp://example.org/%1 %1"},
        {"file:///etc/passwd", nullptr},
        {"javascript:x", nullptr},
        {"/usr/bin/xterm", nullptr},
        {"-x", nullptr},
        {"httpx://example.org", nullptr},
        {"www.example.org", nullptr},
        {"http://example.org/a\nb", nullptr},
        {"http://example.org/a\rb", nullptr},
        {"http://example.org/\x1b[31m", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        m_starts.calls.clear();
        m_prompter.asked.clear();
        m_clipboard.texts.clear();
        const wxString url = wxString::FromUTF8(c.url);
        const bool opened = GoUrlCommand(url).execute();
        if (c.opened)
        {
            EXPECT_TRUE(opened);
            ASSERT_EQ(1u, m_starts.calls.size());
            EXPECT_EQ((std::vector<wxString>{opener(), wxString::FromUTF8(c.opened)}), m_starts.calls[0]);
            EXPECT_TRUE(m_prompter.asked.empty());
            EXPECT_TRUE(m_clipboard.texts.empty());
        }
        else
        {
            EXPECT_FALSE(opened);
            EXPECT_TRUE(m_starts.calls.empty());
            // The clipboard and the message both get the trimmed text, not the raw input.
            const wxString trimmed = wxString(url).Trim(true).Trim(false);
            EXPECT_EQ(std::vector<wxString>{trimmed}, m_clipboard.texts);
            ASSERT_EQ(1u, m_prompter.asked.size());
            EXPECT_EQ(wxS("Can not find a browser to open the following URL:\n\n") + trimmed +
                          wxS("\n\nThis URL was copied to the clipboard.\n"
                              "You can paste it in the address line of your browser by yourself."),
                      m_prompter.asked[0].text);
            EXPECT_EQ(wxS("Error"), m_prompter.asked[0].caption);
            EXPECT_EQ(Prompter::Icon::Error, m_prompter.asked[0].icon);
        }
    }
}

TEST_F(DesktopTest, GoUrlWithoutOpenerOrAddress)
{
    // Blank: false, nothing shown or copied.
    EXPECT_FALSE(GoUrlCommand(wxS("   ")).execute());
    EXPECT_FALSE(GoUrlCommand(wxString()).execute());
    EXPECT_TRUE(m_prompter.asked.empty());
    EXPECT_TRUE(m_clipboard.texts.empty());

    // No opener, or it did not start: the no-browser branch.
    {
        EnvVar path("PATH", m_nobin);
        EXPECT_FALSE(GoUrlCommand(wxS("http://example.org")).execute());
        EXPECT_TRUE(m_starts.calls.empty());
    }
    m_starts.result = false;
    EXPECT_FALSE(GoUrlCommand(wxS("https://example.org")).execute());
    // Both the missing opener and the failed start fall back to the clipboard, so each URL is
    // copied, in call order.
    EXPECT_EQ((std::vector<wxString>{wxS("http://example.org"), wxS("https://example.org")}), m_clipboard.texts);
    EXPECT_EQ(2u, m_prompter.asked.size());

    // Without a clipboard the message still comes.
    TextClipboard::Uninstall(&m_clipboard);
    EXPECT_FALSE(GoUrlCommand(wxS("ftp://example.org")).execute());
    EXPECT_EQ(3u, m_prompter.asked.size());
}

TEST(AboutInfo, NamesTheProgramItsVersionAndIcon)
{
    const AboutInfo info = MakeAboutInfo();
    EXPECT_EQ(wxS("Lumivox"), info.name);
    EXPECT_EQ(wxS("1.9"), info.version);
    EXPECT_EQ(wxS("\nThis program is created to edit tags in MP3 files."), info.description);
    EXPECT_EQ(wxS("lvx_48.png"), info.iconName);
}

// Two copies of a file with both tags; Title set in both, Artist only in ID3v1,
// Comment only in ID3v2.
class TagSyncApplyTest : public CoreTestEnv
{
protected:
    // Both files start from the same fixture with both tags. Title is set in both tags, Artist
    // only in ID3v1 and Comment only in ID3v2, so each tag has a blank field the other one can
    // fill. Clearing the modified flag means any later flag comes from the command alone.
    void SetUp() override
    {
        const std::string bytes = ReadAll(FixturePath(wxS("v1v2.mp3")));
        fill({{wxS("a.mp3"), bytes}, {wxS("b.mp3"), bytes}});
        for (int fnum : {0, 1})
        {
            m_changer->set(fnum, MP3FieldCode::Title, wxS("T1"), Id3v1Tag);
            m_changer->set(fnum, MP3FieldCode::Artist, wxS("A1"), Id3v1Tag);
            m_changer->set(fnum, MP3FieldCode::Comment, wxString(), Id3v1Tag);
            m_changer->set(fnum, MP3FieldCode::Title, wxS("T2"), Id3v2Tag);
            m_changer->set(fnum, MP3FieldCode::Artist, wxString(), Id3v2Tag);
            m_changer->set(fnum, MP3FieldCode::Comment, wxS("C2"), Id3v2Tag);
            file(fnum)->setModified(false);
        }
        // With this setup the command touches only file 0 unless all rows are asked for, as the
        // expectations below check.
        m_files.setRows({1, 0});
        m_files.m_selected = {0};
    }
    void TearDown() override { m_history.clear(); }

    // Title, Artist, Comment of one tag, joined with "|".
    wxString fields(int fnum, TagMode mode)
    {
        return m_changer->getRaw(fnum, MP3FieldCode::Title, mode) + wxS("|") +
               m_changer->getRaw(fnum, MP3FieldCode::Artist, mode) + wxS("|") +
               m_changer->getRaw(fnum, MP3FieldCode::Comment, mode);
    }

    FakeFilesGrid m_files{m_progress};
    UndoHistory m_history;
};

TEST_F(TagSyncApplyTest, ThreeWaysOverSelectionOrAllRowsAndUndo)
{
    struct Case
    {
        TagSyncWay way;
        bool onlyBlank;
        const wchar_t* v1;
        const wchar_t* v2;
    };
    // For example, ID3v1 to ID3v2 with onlyBlank fills only ID3v2's blank Artist with "A1" and
    // keeps "T2" and "C2". Without onlyBlank, ID3v1 copies over every field, so ID3v2's Comment
    // becomes empty.
    const Case cases[] = {
        {SyncId3v1ToId3v2, true, L"T1|A1|", L"T2|A1|C2"},
        {SyncId3v1ToId3v2, false, L"T1|A1|", L"T1|A1|"},
        {SyncId3v2ToId3v1, true, L"T1|A1|C2", L"T2||C2"},
        {SyncId3v2ToId3v1, false, L"T2||C2", L"T2||C2"},
        {SyncBothWays, true, L"T1|A1|C2", L"T2|A1|C2"},
        {SyncBothWays, false, L"T1|A1|C2", L"T2|A1|C2"},
    };
    for (const Case& c : cases)
    {
        for (bool all : {false, true})
        {
            // For each case, all=false works on the selection only and all=true on every row.
            SCOPED_TRACE(testing::Message() << "way " << c.way << " onlyBlank " << c.onlyBlank << " all " << all);
            EXPECT_TRUE(CommandTagSyncApply(*m_changer, m_history, m_files, c.way, c.onlyBlank, all).execute());
            // The undone command of the case before is the redo tail: it goes.
            EXPECT_EQ(1u, m_history.count());
            EXPECT_TRUE(m_history.canUndo());
            EXPECT_EQ(wxString(c.v1), fields(0, Id3v1Tag));
            EXPECT_EQ(wxString(c.v2), fields(0, Id3v2Tag));
            EXPECT_EQ(all ? wxString(c.v1) : wxS("T1|A1|"), fields(1, Id3v1Tag));
            EXPECT_EQ(all ? wxString(c.v2) : wxS("T2||C2"), fields(1, Id3v2Tag));
            EXPECT_EQ(all, file(1)->isModified());

            // Undo must restore every field of both files and clear their modified flags.
            m_history.undo();
            for (int fnum : {0, 1})
            {
                EXPECT_EQ(wxS("T1|A1|"), fields(fnum, Id3v1Tag));
                EXPECT_EQ(wxS("T2||C2"), fields(fnum, Id3v2Tag));
                EXPECT_FALSE(file(fnum)->isModified());
            }
        }
    }
}

TEST_F(TagSyncApplyTest, NoSelectionAndNoCursorIsRecordedAndChangesNothing)
{
    // With no selected row and no cursor row, the command is still recorded in the history but
    // changes nothing.
    m_files.m_selected.clear();
    m_files.m_cursorRow = -1;
    EXPECT_TRUE(CommandTagSyncApply(*m_changer, m_history, m_files, SyncBothWays, false, false).execute());
    EXPECT_EQ(1u, m_history.count());
    EXPECT_TRUE(m_history.canUndo());
    for (int fnum : {0, 1})
    {
        EXPECT_EQ(wxS("T1|A1|"), fields(fnum, Id3v1Tag));
        EXPECT_FALSE(file(fnum)->isModified());
    }
    m_history.undo();
    EXPECT_EQ(wxS("T2||C2"), fields(0, Id3v2Tag));
    EXPECT_FALSE(file(0)->isModified());
}

// The grid's selection as vectors. Row r shows file 1000 + r; the selected files are
// those of the single rows and the full-width blocks.
class FakeLookupGrid final : public LookupGridSelection
{
public:
    // Single rows come first, then each block in turn. Duplicates are kept so the code under test
    // has to drop them.
    std::unique_ptr<SelFnums> selectedFnums(int, int) override
    {
        std::vector<int> fnums;
        for (int row : singles)
            fnums.push_back(1000 + row);
        for (const auto& b : blocks)
            for (int row = b.first; row <= b.second; ++row)
                fnums.push_back(1000 + row);
        return std::make_unique<VectorSelFnums>(fnums);
    }
    std::unique_ptr<SelFnums> allFnums(int, int) override { return nullptr; }
    int rowCount() const override { return rows; }
    std::vector<int> singlySelectedRows() override { return singles; }
    std::vector<std::pair<int, int>> fullWidthBlocks() override { return blocks; }
    void clearSelection() override
    {
        singles.clear();
        blocks.clear();
        ++clears;
    }
    void selectRow(int row) override { singles.push_back(row); }

    int rows = 0;
    std::vector<int> singles;
    std::vector<std::pair<int, int>> blocks;
    int clears = 0;
};

struct FakeLookup final : AlbumLookup
{
    void setFiles(SelFnums& files) override
    {
        // Records each file number in the order the selection visits them.
        FnumFn collect([this](int fnum) { this->files.push_back(fnum); });
        files.foreachFnum(collect);
    }
    void showModal() override { ++shown; }
    std::vector<int> files;
    int shown = 0;
};

std::vector<int> Range(int first, int last)
{
    std::vector<int> v;
    for (int i = first; i <= last; ++i)
        v.push_back(i);
    return v;
}

std::vector<int> Concat(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> v;
    for (const std::vector<int>& p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

TEST(CommandTagFreedb, PreparesTheSelectionItHandsToTheLookup)
{
    struct Case
    {
        const char* name;
        int rows;
        std::vector<int> singles;
        std::vector<std::pair<int, int>> blocks;
        std::vector<int> selected; // the grid's single rows afterwards
        bool cleared;
        bool told;                 // that only the first 100 are looked up
    };
    // With nothing selected, the first 32 rows at most are selected and the grid is not cleared.
    // Otherwise the grid is cleared and rows are selected again in ascending order, capped at 100
    // entries, duplicates included. The 5 + 75 + 19 rows of the "more than 100" case make that
    // 100. The user is told only when there are more than 100 distinct rows: the last case has
    // exactly 100, so it is not told, even though row 99 is dropped.
    const Case cases[] = {
        {"40 rows, none selected", 40, {}, {}, Range(0, 31), false, false},
        {"10 rows, none selected", 10, {}, {}, Range(0, 9), false, false},
        {"empty grid", 0, {}, {}, {}, false, false},
        {"one block of 150", 200, {}, {{20, 169}}, Range(20, 119), true, true},
        {"one block of 100", 200, {}, {{20, 119}}, Range(20, 119), true, false},
        {"rows and blocks out of order", 300, {250, 3, 40}, {{100, 102}, {10, 11}},
         {3, 10, 11, 40, 100, 101, 102, 250}, true, false},
        // 131 rows with 5 twice: the first 100 of them, ascending
        {"more than 100 in all", 400, {5}, {{300, 349}, {0, 79}}, Concat({Range(0, 5), Range(5, 79), Range(300, 318)}),
         true, true},
        // 101 entries, 100 rows
        {"100 rows, one twice", 400, {5}, {{0, 99}}, Concat({Range(0, 5), Range(5, 98)}), true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptedPrompter prompter;
        PrompterScope scope(prompter);
        FakeLookupGrid grid;
        grid.rows = c.rows;
        grid.singles = c.singles;
        grid.blocks = c.blocks;
        FakeLookup lookup;
        EXPECT_TRUE(CommandTagFreedb(grid, lookup).execute());
        EXPECT_EQ(c.selected, grid.singles);
        EXPECT_EQ(c.cleared ? 1 : 0, grid.clears);
        EXPECT_EQ(1, lookup.shown);
        std::vector<int> files;
        // The lookup should get each row's file once, in the order of the rows selected
        // afterwards.
        for (int row : c.selected)
            if (std::find(files.begin(), files.end(), 1000 + row) == files.end())
                files.push_back(1000 + row);
        EXPECT_EQ(files, lookup.files);
        ASSERT_EQ(c.told ? 1u : 0u, prompter.asked.size());
        if (c.told)
        {
            EXPECT_EQ(wxString(CommandTagFreedb::TooManyText), prompter.asked[0].text);
            EXPECT_EQ(Prompter::Icon::Information, prompter.asked[0].icon);
        }
    }
}

struct FakeTools final : ToolNotebook
{
    int selectedPage() const override { return page; }
    void showPage(int id) override { log.push_back(id); }
    // Each apply logs its own code, and the return values differ so the test can show that Apply's
    // result does not depend on them.
    bool applyEditor() override { return log.push_back(1), false; }
    bool applyRename() override { return log.push_back(2), true; }
    bool applyFillTag() override { return log.push_back(3), false; }
    int page = 0;
    std::vector<int> log;
};

TEST(ToolPageCommands, ApplyRunsThePageInFrontAndLaunchersShowTheirPage)
{
    FakeTools tools;
    // Three of the six page values run an apply, in editor, rename and fill-tag order. The other
    // values run nothing, yet the command still returns true.
    for (int page : {0, 1, 2, 3, 4, -1})
    {
        tools.page = page;
        EXPECT_TRUE(CommandApply(tools).execute());
    }
    EXPECT_EQ((std::vector<int>{1, 2, 3}), tools.log);
    tools.log.clear();
    // Each launcher asks the notebook to show its page by its menu command id.
    EXPECT_TRUE(CommandShowEditorWindow(tools).execute());
    EXPECT_TRUE(CommandShowRenameWindow(tools).execute());
    EXPECT_TRUE(CommandShowFillTagWindow(tools).execute());
    EXPECT_EQ((std::vector<int>{ID_Menu_EditorWindow, ID_Menu_RenameWindow, ID_Menu_FillTagWindow}), tools.log);
}
} // namespace
