/*
 * Tests the cut, paste, delete and sync tag commands, each run over an explicit list of file
 * numbers and recorded in an UndoHistory so that undo and redo can be checked. The fixture loads
 * five sample files whose numbers FileIdx names. ListSelFnums hands the numbers to a command and
 * can stop early to stand in for a walk the user stopped. Cut and paste go through the
 * TagClipboard singleton; the tests check that undo puts back fields, covers, Lyrics3 blocks and
 * the modified flag, and that fileChanged fires once per file.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CoreTestEnv.h"
#include "TestSupport.h"
#include "core/CommandTag.h"
#include "core/UndoHistory.h"

namespace
{
// The values match the order of the files passed to fill in SetUp.
enum FileIdx
{
    Lyr = 0,   // ID3v1 and a Lyrics3 v2 block
    Apic = 1,  // ID3v2: Title "With Cover" and a front cover
    Both = 2,  // both tags: Title "Both Tags"
    V1 = 3,    // ID3v1 only: Title "Test Title", Artist "Café Ñandú"
    V2 = 4,    // ID3v2 only: Title "Title v2.3"
    FileCount = 5
};

const MP3FieldCode kTitle = MP3FieldCode::Title;

// Hands over its files as listed, repeats included, and stops after `limit` of
// them, as a walk stops when the user presses Stop.
class ListSelFnums : public SelFnums
{
public:
    // With the default limit of SIZE_MAX the whole list is walked.
    explicit ListSelFnums(std::vector<int> fnums, size_t limit = SIZE_MAX) : m_fnums(std::move(fnums)), m_limit(limit) {}
    void foreachFnum(FnumFunctor& functor) override
    {
        // Stops at limit while size() still reports the full list, as a walk stopped partway
        // would.
        for (size_t i = 0; i < m_fnums.size() && i < m_limit; ++i)
            functor(m_fnums[i]);
    }
    int size() const override { return static_cast<int>(m_fnums.size()); }

private:
    std::vector<int> m_fnums;
    size_t m_limit;
};

class TagCommands : public CoreTestEnv
{
protected:
    void SetUp() override
    {
        fill({
            {wxS("a_lyr.mp3"), ReadAll(FixturePath(wxS("lyrics3/v2.mp3")))},
            {wxS("b_apic.mp3"), ReadAll(FixturePath(wxS("apic.mp3")))},
            {wxS("c_both.mp3"), ReadAll(FixturePath(wxS("v1v2.mp3")))},
            {wxS("d_v1.mp3"), ReadAll(FixturePath(wxS("id3v1.mp3")))},
            {wxS("e_v2.mp3"), ReadAll(FixturePath(wxS("id3v23.mp3")))},
        });
    }

    void TearDown() override
    {
        m_history.clear();
        // The history is cleared first, then the clipboard singleton is destroyed, so the next
        // test starts with an empty clipboard.
        TagClipboard::Destroy();
        CoreTestEnv::TearDown();
    }

    template <class C, class... Args>
    C* run(SelFnums& sel, Args... args)
    {
        // Extra arguments such as the tag mode or the sync direction are passed after the changer
        // and the selection.
        auto cmd = std::make_unique<C>(*m_changer, &sel, args...);
        EXPECT_TRUE(cmd->execute());
        // The raw pointer stays valid while the history owns the command, so tests can inspect its
        // state after execute.
        C* p = cmd.get();
        m_history.add(std::move(cmd));
        return p;
    }

    wxString get(int fnum, MP3FieldCode code, TagMode mode) { return m_changer->getRaw(fnum, code, mode); }
    MP3Tag& tag(int fnum, TagMode mode) { return *file(fnum)->chooseTag(mode); }

    UndoHistory m_history;
};

TEST_F(TagCommands, CutMovesFieldsCoversAndLyricsToTheClipboardAndUndoBringsThemBack)
{
    Lyric lyric;
    lyric.setText(wxS("la la la"));
    tag(Apic, Id3v2Tag).addLyric(lyric);
    // Clearing the flag after adding the lyric lets the test see undo return the file to
    // unmodified.
    file(Apic)->setModified(false);
    const Cover cover = tag(Apic, CommonTag).getCover(0);
    ASSERT_TRUE(cover.isOk());

    ListSelFnums sel({Apic});
    run<CommandTagCut>(sel);
    MP3File* clip = TagClipboard::Instance();
    EXPECT_EQ(wxS("With Cover"), clip->getTagField(kTitle, CommonTag));
    EXPECT_EQ(1, clip->chooseTag(CommonTag)->coversCount());
    EXPECT_EQ(1, clip->chooseTag(CommonTag)->lyricsCount());
    EXPECT_EQ(wxString(), get(Apic, kTitle, CommonTag));
    EXPECT_EQ(0, tag(Apic, CommonTag).coversCount());
    EXPECT_EQ(0, tag(Apic, CommonTag).lyricsCount());
    // Cut moves the title, the cover and the lyric to the clipboard, empties them in the file and
    // marks it modified.
    EXPECT_TRUE(file(Apic)->isModified());

    // Undo puts back the same cover bytes and lyric text, and the file is again unmodified.
    m_history.undo();
    EXPECT_EQ(wxS("With Cover"), get(Apic, kTitle, CommonTag));
    ASSERT_EQ(1, tag(Apic, CommonTag).coversCount());
    EXPECT_EQ(cover.bytes(), tag(Apic, CommonTag).getCover(0).bytes());
    ASSERT_EQ(1, tag(Apic, CommonTag).lyricsCount());
    EXPECT_EQ(wxS("la la la"), tag(Apic, CommonTag).getLyric(0).text());
    EXPECT_FALSE(file(Apic)->isModified());
    // The clipboard keeps what was cut.
    EXPECT_EQ(wxS("With Cover"), clip->getTagField(kTitle, CommonTag));
}

// Redo pastes the tags the clipboard held at execute, not what it holds later.
TEST_F(TagCommands, PasteKeepsItsOwnCopyOfTheClipboard)
{
    // The clipboard holds file Both's tags before the paste.
    TagClipboard::Instance()->copyTag(*file(Both), CommonTag);
    const wxString lyrics3Text = tag(Lyr, Id3v1Tag).getLyric(0).text();
    ASSERT_FALSE(lyrics3Text.empty());
    std::vector<wxString> before;
    for (int f : {V1, V2, Lyr})
        before.push_back(get(f, kTitle, CommonTag));

    ListSelFnums sel({V1, V2, Lyr});
    run<CommandTagPaste>(sel);
    // Every file gets the title in both ID3v2 and ID3v1, including V1, which had only ID3v1, and
    // V2, which had only ID3v2.
    for (int f : {V1, V2, Lyr})
    {
        EXPECT_EQ(wxS("Both Tags"), get(f, kTitle, Id3v2Tag));
        EXPECT_EQ(wxS("Both Tags"), get(f, kTitle, Id3v1Tag));
        EXPECT_TRUE(file(f)->isModified());
    }

    // Loading file Apic's tags into the clipboard before undo and redo shows that redo uses the
    // copy taken at execute: the titles come back as "Both Tags" and no cover arrives.
    TagClipboard::Instance()->copyTag(*file(Apic), CommonTag);
    m_history.undo();
    int i = 0;
    for (int f : {V1, V2, Lyr})
    {
        EXPECT_EQ(before[i++], get(f, kTitle, CommonTag));
        EXPECT_FALSE(file(f)->isModified());
    }
    // Undo also brings back the Lyrics3 block that belongs to the ID3v1 tag of file Lyr.
    ASSERT_EQ(1, tag(Lyr, Id3v1Tag).lyricsCount());
    EXPECT_EQ(lyrics3Text, tag(Lyr, Id3v1Tag).getLyric(0).text());

    m_history.redo();
    for (int f : {V1, V2, Lyr})
        EXPECT_EQ(wxS("Both Tags"), get(f, kTitle, CommonTag));
    EXPECT_EQ(0, tag(V2, CommonTag).coversCount());

    // What the user sees after saving and reading the file again.
    ASSERT_TRUE(m_changer->save(V2));
    ASSERT_TRUE(m_changer->reload(V2));
    EXPECT_EQ(wxS("Both Tags"), get(V2, kTitle, Id3v2Tag));
    EXPECT_EQ(wxS("Both Artist"), get(V2, MP3FieldCode::Artist, Id3v2Tag));
}

TEST_F(TagCommands, DeleteOfId3v1LeavesId3v2AloneAndUndoRestoresTheLyrics3Block)
{
    const wxString lyrics3Text = tag(Lyr, Id3v1Tag).getLyric(0).text();
    const wxString lyrTitle = get(Lyr, kTitle, Id3v1Tag);
    std::vector<std::string> log;
    // The scoped_connection disconnects when the test ends, so the lambda never writes to log
    // after log is gone.
    boost::signals2::scoped_connection conn =
        m_changer->fileChanged.connect([&](int fnum) { log.push_back(std::to_string(fnum)); });

    ListSelFnums sel({Lyr, Both});
    CommandTagDelete* cmd = run<CommandTagDelete>(sel, Id3v1Tag);
    // fileChanged fires once per file, in list order, on execute, undo and redo alike.
    EXPECT_EQ((std::vector<std::string>{"0", "2"}), log);
    // The command's memSize is pinned to its state's memSize plus a constant 16.
    EXPECT_EQ(cmd->state()->memSize() + 16, cmd->memSize());
    EXPECT_FALSE(tag(Lyr, Id3v1Tag).isPresent());
    EXPECT_FALSE(tag(Both, Id3v1Tag).isPresent());
    EXPECT_EQ(0, tag(Lyr, Id3v1Tag).lyricsCount());
    // Deleting ID3v1 leaves the ID3v2 tag and its title in place.
    EXPECT_TRUE(tag(Both, Id3v2Tag).isPresent());
    EXPECT_EQ(wxS("Both Tags"), get(Both, kTitle, Id3v2Tag));

    log.clear();
    m_history.undo();
    EXPECT_EQ((std::vector<std::string>{"0", "2"}), log);
    EXPECT_TRUE(tag(Lyr, Id3v1Tag).isPresent());
    EXPECT_TRUE(tag(Both, Id3v1Tag).isPresent());
    EXPECT_EQ(lyrTitle, get(Lyr, kTitle, Id3v1Tag));
    EXPECT_EQ(wxS("Both Tags"), get(Both, kTitle, Id3v1Tag));
    ASSERT_EQ(1, tag(Lyr, Id3v1Tag).lyricsCount());
    EXPECT_EQ(lyrics3Text, tag(Lyr, Id3v1Tag).getLyric(0).text());
    // Undo also clears the modified flag that the delete had set.
    EXPECT_FALSE(file(Lyr)->isModified());

    log.clear();
    m_history.redo();
    EXPECT_EQ((std::vector<std::string>{"0", "2"}), log);
    EXPECT_FALSE(tag(Lyr, Id3v1Tag).isPresent());
}

TEST_F(TagCommands, SyncId3v1ToId3v2FillsBlankFieldsAndUndoRestoresOnlyId3v2)
{
    // The comment is blank in ID3v2 and is filled; the album already holds "Both Album" in ID3v2
    // and keeps it although ID3v1 says otherwise.
    m_changer->set(Both, MP3FieldCode::Comment, wxS("from v1"), Id3v1Tag);
    m_changer->set(Both, MP3FieldCode::Album, wxS("v1 album"), Id3v1Tag);
    // Clearing the flag here lets the test see undo bring it back to unmodified.
    file(Both)->setModified(false);
    // Recorded so that undo can be checked to restore whether file V1 has an ID3v2 tag at all, not
    // only its fields.
    const bool v2Present = tag(V1, Id3v2Tag).isPresent();

    ListSelFnums sel({Both, V1});
    run<CommandTagSync>(sel, CommonTag, SyncId3v1ToId3v2, true);
    EXPECT_EQ(wxS("from v1"), get(Both, MP3FieldCode::Comment, Id3v2Tag));
    EXPECT_EQ(wxS("Both Album"), get(Both, MP3FieldCode::Album, Id3v2Tag));
    EXPECT_EQ(wxS("Test Title"), get(V1, kTitle, Id3v2Tag));
    EXPECT_EQ(wxString::FromUTF8("Café Ñandú"), get(V1, MP3FieldCode::Artist, Id3v2Tag));

    // A later change of an ID3v1 tag stays through the undo of the synchronisation.
    m_changer->set(V1, kTitle, wxS("later"), Id3v1Tag);
    // Undo restores only the ID3v2 side, so ID3v1 values, including the change made after execute,
    // stay.
    m_history.undo();
    EXPECT_EQ(wxString(), get(Both, MP3FieldCode::Comment, Id3v2Tag));
    EXPECT_EQ(wxS("Both Album"), get(Both, MP3FieldCode::Album, Id3v2Tag));
    EXPECT_EQ(wxString(), get(V1, kTitle, Id3v2Tag));
    EXPECT_EQ(v2Present, tag(V1, Id3v2Tag).isPresent());
    EXPECT_EQ(wxS("later"), get(V1, kTitle, Id3v1Tag));
    EXPECT_EQ(wxS("from v1"), get(Both, MP3FieldCode::Comment, Id3v1Tag));
    EXPECT_FALSE(file(Both)->isModified());
}

// The user stops the walk after two files: only they are changed and recorded.
TEST_F(TagCommands, StoppedWalkChangesAndUndoesOnlyTheFilesHandedOver)
{
    // The limit of 2 hands over only Apic and Both; V1 and V2 are never seen, so they stay
    // unchanged and unrecorded.
    ListSelFnums sel({Apic, Both, V1, V2}, 2);
    CommandTagDelete* cmd = run<CommandTagDelete>(sel, CommonTag);
    // The snapshot holds one entry per file handed over, here two.
    EXPECT_EQ(2u, cmd->state()->size());
    EXPECT_EQ(wxString(), get(Apic, kTitle, CommonTag));
    EXPECT_EQ(wxString(), get(Both, kTitle, CommonTag));
    EXPECT_EQ(wxS("Test Title"), get(V1, kTitle, CommonTag));
    EXPECT_EQ(wxS("Title v2.3"), get(V2, kTitle, CommonTag));
    EXPECT_FALSE(file(V1)->isModified());
    EXPECT_FALSE(file(V2)->isModified());

    m_history.undo();
    EXPECT_EQ(wxS("With Cover"), get(Apic, kTitle, CommonTag));
    EXPECT_EQ(wxS("Both Tags"), get(Both, kTitle, CommonTag));
    EXPECT_FALSE(file(Apic)->isModified());
    EXPECT_FALSE(file(V1)->isModified());
}

// A file handed over twice is recorded and changed once: a second snapshot would
// hold the emptied tags, and the clipboard would receive them.
TEST_F(TagCommands, FileListedTwiceIsCutAndRecordedOnce)
{
    ListSelFnums sel({Both, Both});
    CommandTagCut* cmd = run<CommandTagCut>(sel);
    // The second listing of the same file is skipped: one snapshot, and the clipboard still gets
    // the original title rather than emptied tags.
    EXPECT_EQ(1u, cmd->state()->size());
    EXPECT_EQ(wxS("Both Tags"), TagClipboard::Instance()->getTagField(kTitle, CommonTag));
    m_history.undo();
    EXPECT_EQ(wxS("Both Tags"), get(Both, kTitle, Id3v2Tag));
    EXPECT_EQ(wxS("Both Tags"), get(Both, kTitle, Id3v1Tag));
}
} // namespace
