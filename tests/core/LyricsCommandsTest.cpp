#include <gtest/gtest.h>

#include "CoreTestEnv.h"
#include "FakeFilesGrid.h"
#include "LogCapture.h"
#include "Mp3Maker.h"
#include "TempSettings.h"
#include "core/CommandLyrics.h"
#include "core/CommandLyricsBatch.h"
#include "core/Prompter.h"
#include "ScriptedPrompter.h"
#include "tag/MP3Tag.h"

namespace
{
// n tagged files without lyrics ("Song0.mp3", ... for a few, "s000.mp3", ... for many).
class LyricsFixture : public CoreTestEnv
{
protected:
    explicit LyricsFixture(int n)
    {
        std::vector<std::pair<wxString, std::string>> files;
        for (int i = 0; i < n; ++i)
            files.push_back({wxString::Format(n <= 10 ? wxS("Song%d.mp3") : wxS("s%03d.mp3"), i),
                             mp3maker::TaggedFile(i % 3)});
        fill(files);
        m_grid.showAllFiles();
        m_text = m_dir.file(wxS("words.txt"));
        WriteAll(m_text, "la\nla la");
        m_changer->fieldChanged.connect([this](int fnum, MP3FieldCode code) {
            if (code == MP3FieldCode::Lyrics)
                m_announced.push_back(fnum);
        });
    }

    void giveLyrics(int fnum, const wxString& words)
    {
        Lyric lyric;
        lyric.setText(words);
        file(fnum)->id3v2().addLyric(lyric);
    }
    int count(int fnum, TagMode mode) { return file(fnum)->chooseTag(mode)->lyricsCount(); }
    wxString text(int fnum, TagMode mode) { return file(fnum)->getLyric(0, mode).text(); }

    TempSettings m_settings;
    FakeFilesGrid m_grid{m_progress, m_fc};
    ScriptedPrompter m_prompter;
    PrompterScope m_prompterScope{m_prompter};
    wxString m_text;
    std::vector<int> m_announced;
};

class LyricsCommands : public LyricsFixture
{
protected:
    LyricsCommands() : LyricsFixture(3) {}
};

class LyricsOverManyFiles : public LyricsFixture
{
protected:
    LyricsOverManyFiles() : LyricsFixture(300) {}
};
} // namespace

// The menu's load changes the cursor row's file only, and undo clears the modified
// flag it set; the chooser's folder is kept under its key.
TEST_F(LyricsCommands, MenuLoadChangesOnlyTheCursorRowsFile)
{
    setAppMode(CommonTag);
    m_grid.m_selected = {0, 1, 2};
    m_grid.m_cursorRow = 1;
    m_prompter.paths.push_back(m_text);
    auto cmd = std::make_unique<CommandLyricsAddBatch>(*m_changer, m_grid);
    ASSERT_TRUE(cmd->execute());
    EXPECT_EQ(wxS("la\r\nla la\r\n"), text(1, Id3v2Tag));
    EXPECT_EQ(0, count(0, Id3v2Tag));
    EXPECT_EQ(0, count(2, Id3v2Tag));
    EXPECT_TRUE(file(1)->isModified());
    EXPECT_FALSE(file(0)->isModified());
    EXPECT_EQ(std::vector<int>{1}, m_announced);
    wxString stored;
    EXPECT_TRUE(ConfigEx::Get().readString(wxS("/LyricsDialog/fst/"), stored));
    EXPECT_EQ(m_dir.path(), stored);

    cmd->undo();
    EXPECT_EQ(0, count(1, Id3v2Tag));
    EXPECT_FALSE(file(1)->isModified());
    cmd->redo();
    EXPECT_EQ(1, count(1, Id3v2Tag));

    // Cancelled: nothing.
    EXPECT_FALSE(CommandLyricsAddBatch(*m_changer, m_grid).execute());
}

TEST_F(LyricsCommands, TooLargeATextFileIsRefused)
{
    setAppMode(Id3v2Tag);
    ASSERT_TRUE(WriteAll(m_text, std::string(65537, 'a')));
    LogCapture log;
    CommandLyricsAdd add(*m_changer, file(0), m_text, 0);
    EXPECT_FALSE(add.execute());
    EXPECT_TRUE(log.contains(wxS("64 KB")));
    EXPECT_FALSE(file(0)->isModified());
    // From the menu: nothing changes and the message is shown once.
    m_prompter.paths.push_back(m_text);
    EXPECT_FALSE(CommandLyricsAddBatch(*m_changer, m_grid).execute());
    ASSERT_EQ(2u, m_prompter.asked.size());
    EXPECT_EQ(ScriptedPrompter::Asked::Message, m_prompter.asked[1].kind);
    EXPECT_TRUE(m_prompter.asked[1].text.Contains(wxS("64 KB")));
    EXPECT_FALSE(file(0)->isModified());

    ASSERT_TRUE(WriteAll(m_text, std::string(65536, 'a')));
    EXPECT_TRUE(CommandLyricsAdd(*m_changer, file(0), m_text, 0).execute());
}

// An empty edit in the common mode: no ID3v1 lyrics, one empty ID3v2 lyric. Undo
// keeps the modified flag of a file that was modified before, and restores the tags
// of the command's mode after the mode changed.
TEST_F(LyricsCommands, EditUndoAndTagModes)
{
    setAppMode(CommonTag);
    CurrentFile::Instance()->set(0, file(0));
    CommandLyricsEdit first(*m_changer, wxS("old words"), file(0));
    ASSERT_TRUE(first.execute());
    EXPECT_EQ(1, count(0, Id3v1Tag));
    file(0)->setModified(true);

    CommandLyricsEdit empty(*m_changer, wxString(), file(0));
    ASSERT_TRUE(empty.execute());
    EXPECT_EQ(0, count(0, Id3v1Tag));
    ASSERT_EQ(1, count(0, Id3v2Tag));
    EXPECT_EQ(wxString(), text(0, Id3v2Tag));

    setAppMode(Id3v2Tag);
    empty.undo();
    EXPECT_TRUE(file(0)->isModified());
    EXPECT_EQ(wxS("old words"), text(0, Id3v2Tag));
    EXPECT_EQ(wxS("old words"), text(0, Id3v1Tag));
    EXPECT_EQ(std::vector<int>({0, 0, 0}), m_announced);

    // Remove in the ID3v2 mode leaves the ID3v1 lyrics.
    CommandLyricsRemoveAll remove(*m_changer, -1, file(0));
    ASSERT_TRUE(remove.execute());
    EXPECT_EQ(0, count(0, Id3v2Tag));
    EXPECT_EQ(1, count(0, Id3v1Tag));
    EXPECT_FALSE(remove.execute());
}

// Saving into a folder: files without lyrics are skipped; an existing "Song.txt" is
// kept and "Song (2).txt" written; the same text already there counts as saved.
TEST_F(LyricsCommands, SaveIntoAFolderKeepsExistingFiles)
{
    setAppMode(Id3v2Tag);
    ASSERT_TRUE(CommandLyricsAdd(*m_changer, file(0), m_text, 0).execute());
    ASSERT_TRUE(CommandLyricsAdd(*m_changer, file(2), m_text, 2).execute());
    const wxString out = m_dir.file(wxS("out"));
    MakeDir(out);
    ASSERT_TRUE(WriteAll(out + wxS("/Song0.txt"), "mine"));
    std::vector<wxString> written;
    for (int f = 0; f < 3; ++f)
    {
        CommandLyricsSave save(*m_changer, out, file(f));
        if (save.execute())
            written.push_back(save.written());
    }
    EXPECT_EQ(std::vector<wxString>({out + wxS("/Song0 (2).txt"), out + wxS("/Song2.txt")}), written);
    EXPECT_EQ("mine", ReadAll(out + wxS("/Song0.txt")));
    EXPECT_EQ("la\r\nla la\r\n", ReadAll(out + wxS("/Song0 (2).txt")));

    CommandLyricsSave again(*m_changer, out, file(0));
    ASSERT_TRUE(again.execute());
    EXPECT_EQ(out + wxS("/Song0 (2).txt"), again.written());

    // The pane form asks before it replaces a file.
    m_prompter.paths.push_back(out + wxS("/Song0.txt"));
    EXPECT_FALSE(CommandLyricsSave(*m_changer, file(0)).execute());
    EXPECT_EQ("mine", ReadAll(out + wxS("/Song0.txt")));
    ASSERT_EQ(2u, m_prompter.asked.size());
    EXPECT_EQ(ScriptedPrompter::Asked::Question, m_prompter.asked[1].kind);
}

TEST_F(LyricsCommands, ChooserFoldersRoundTripThroughTheSettingsFile)
{
    for (const wxChar* key : {CommandLyrics::OpenFolderKey, CommandLyrics::SaveFolderKey})
    {
        ASSERT_TRUE(ConfigEx::Get().writeString(key, wxS("/music/words")));
        m_settings.reopen();
        wxString back;
        EXPECT_TRUE(ConfigEx::Get().readString(key, back)) << key;
        EXPECT_EQ(wxS("/music/words"), back);
    }
}

// Remove over a selection: files without lyrics get no snapshot; undo and redo
// replay the files that changed; from 300 files on the progress shows at once.
TEST_F(LyricsCommands, RemoveBatchOverASelection)
{
    setAppMode(Id3v2Tag);
    giveLyrics(0, wxS("a"));
    giveLyrics(2, wxS("c"));
    file(2)->setModified(true);
    m_grid.m_selected = {2, 1, 0};
    CommandLyricsRemoveBatch batch(*m_changer, m_grid);
    ASSERT_TRUE(batch.execute());
    ASSERT_EQ(2u, batch.state()->size());
    EXPECT_EQ(2, (*batch.state())[0].fnum());
    EXPECT_EQ(0, (*batch.state())[1].fnum());
    EXPECT_EQ(0, count(0, Id3v2Tag));
    EXPECT_EQ(0, count(2, Id3v2Tag));
    EXPECT_FALSE(file(1)->isModified());
    batch.undo();
    EXPECT_EQ(wxS("a"), text(0, Id3v2Tag));
    EXPECT_EQ(wxS("c"), text(2, Id3v2Tag));
    EXPECT_FALSE(file(0)->isModified());
    EXPECT_TRUE(file(2)->isModified());
    batch.redo();
    EXPECT_EQ(0, count(0, Id3v2Tag));
    EXPECT_EQ(std::vector<int>({2, 0, 2, 0, 2, 0}), m_announced);

    // Redo notes the flag again: a file saved after an undo is clean after the next one.
    batch.undo();
    file(2)->setModified(false);
    batch.redo();
    batch.undo();
    EXPECT_FALSE(file(2)->isModified());

    m_grid.m_selected = {1};
    EXPECT_FALSE(CommandLyricsRemoveBatch(*m_changer, m_grid).execute());
}

TEST_F(LyricsOverManyFiles, RemoveBatchShowsProgressAtOnceFrom300Files)
{
    setAppMode(Id3v2Tag);
    for (int i = 0; i < 300; ++i)
        giveLyrics(i, wxS("x"));
    for (int n : {299, 300})
    {
        m_grid.m_selected.clear();
        for (int i = 0; i < n; ++i)
            m_grid.m_selected.push_back(i);
        const size_t before = m_progress.shownCounts().size();
        CommandLyricsRemoveBatch batch(*m_changer, m_grid);
        ASSERT_TRUE(batch.execute());
        EXPECT_EQ(n == 300, m_progress.shownCounts().size() > before) << n;
        EXPECT_EQ(static_cast<size_t>(n), batch.state()->size());
        batch.undo();
    }
}

// Save into a folder: the chosen folder is stored, files without lyrics are skipped,
// an existing text file is kept, nothing enters the history.
TEST_F(LyricsCommands, SaveBatchIntoAChosenFolder)
{
    setAppMode(Id3v2Tag);
    giveLyrics(0, wxS("zero"));
    giveLyrics(2, wxS("two"));
    const wxString out = m_dir.file(wxS("out"));
    MakeDir(out);
    ASSERT_TRUE(WriteAll(out + wxS("/Song0.txt"), "mine"));
    m_grid.m_selected = {0, 1, 2};

    EXPECT_FALSE(CommandLyricsSaveBatch(*m_changer, m_grid).execute());   // cancelled
    m_prompter.paths.push_back(out);
    CommandLyricsSaveBatch batch(*m_changer, m_grid);
    EXPECT_FALSE(batch.execute());
    EXPECT_EQ(2, batch.writtenCount());
    EXPECT_TRUE(batch.state()->empty());
    EXPECT_EQ("mine", ReadAll(out + wxS("/Song0.txt")));
    EXPECT_EQ("zero\r\n", ReadAll(out + wxS("/Song0 (2).txt")));
    EXPECT_EQ("two\r\n", ReadAll(out + wxS("/Song2.txt")));
    EXPECT_FALSE(wxFileExists(out + wxS("/Song1.txt")));
    EXPECT_FALSE(wxFileExists(out + wxS("/Song0 (3).txt")));
    ASSERT_EQ(2u, m_prompter.asked.size());
    EXPECT_EQ(wxS("Choose directory"), m_prompter.asked[1].text);
    wxString stored;
    EXPECT_TRUE(ConfigEx::Get().readString(CommandLyrics::SaveFolderKey, stored));
    EXPECT_EQ(out, stored);

    // A folder that cannot be written: one message for all files.
    m_prompter.paths.push_back(m_dir.file(wxS("missing")));
    CommandLyricsSaveBatch failing(*m_changer, m_grid);
    EXPECT_FALSE(failing.execute());
    EXPECT_EQ(0, failing.writtenCount());
    ASSERT_EQ(4u, m_prompter.asked.size());
    EXPECT_EQ(ScriptedPrompter::Asked::Message, m_prompter.asked[3].kind);
    EXPECT_TRUE(m_prompter.asked[3].text.Contains(wxS("Song2.txt")));
}
