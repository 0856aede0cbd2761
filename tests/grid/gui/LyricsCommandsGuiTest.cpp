#include "FilesTableFixture.h"

#include "CommandIds.h"
#include "core/Prompter.h"
#include "ScriptedPrompter.h"
#include "grid/GridCommands.h"
#include "shell/CommandTable.h"
#include "tag/MP3File.h"
#include "tag/MP3Tag.h"

// The Lyrics menu's load with rows selected changes the cursor row's file only; undo
// takes the lyrics and the modified mark away again.
TEST_F(FilesTableFixture, LoadLyricsFromTheMenuChangesTheCursorRowsFileOnly)
{
    load({"id3v23.mp3", "id3v23.mp3", "id3v23.mp3"});
    const wxString words = m_dir.file(wxS("words.txt"));
    ASSERT_TRUE(WriteAll(words, "one\ntwo"));
    ScriptedPrompter prompter;
    PrompterScope scope(prompter);
    prompter.paths.push_back(words);
    CurrentTagMode::Instance()->set(CommonTag);
    if (colOf(MP3FieldCode::Lyrics) < 0)
        showColumn(wxS("Lyrics"), true);

    m_grid->SetGridCursor(1, 0);
    m_grid->SelectRow(0);
    m_grid->SelectRow(2, true);
    settle();
    auto lyrics = [this](int row) {
        return Singleton<FilesCollection>::Instance().file(fnumAt(row))->id3v2().lyricsCount();
    };
    ASSERT_TRUE(CommandEnabled(ID_Menu_LyricsAddBatch, m_grid->conditions()));
    ASSERT_TRUE(RunGridCommand(*m_ctrl, ID_Menu_LyricsAddBatch));
    EXPECT_EQ_SOON(1, lyrics(1));
    EXPECT_EQ(0, lyrics(0));
    EXPECT_EQ(0, lyrics(2));
    EXPECT_FALSE(m_grid->GetRowLabelValue(0).EndsWith(wxS("*")));
    EXPECT_TRUE(m_grid->GetRowLabelValue(1).EndsWith(wxS("*")));
    saveShot(wxS("lyrics-loaded"));

    UndoHistory::Instance().undo();
    EXPECT_EQ_SOON(0, lyrics(1));
    EXPECT_FALSE(m_grid->GetRowLabelValue(1).EndsWith(wxS("*")));
    // Adding pictures asks for the files in the loaded folder; cancelled, it adds nothing.
    const size_t asked = prompter.asked.size();
    RunGridCommand(*m_ctrl, ID_Menu_ArtAddBatch);
    ASSERT_EQ(asked + 1, prompter.asked.size());
    EXPECT_EQ(ScriptedPrompter::Asked::PictureAdd, prompter.asked.back().kind);
    EXPECT_EQ(Singleton<FilesCollection>::Instance().folder(), prompter.asked.back().text);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(0, Singleton<FilesCollection>::Instance().file(fnumAt(row))->id3v2().coversCount()) << row;
}
