#include <gtest/gtest.h>

#include "CompressedTags.h"
#include "CoreTestEnv.h"
#include "FakeFilesGrid.h"
#include "Mp3Maker.h"
#include "core/CommandFillCollection.h"
#include "core/CommandGrid.h"
#include "core/CommandSaveFiles.h"
#include "core/DisplayText.h"
#include "core/FileFailures.h"
#include "core/Prompter.h"
#include "ScriptedPrompter.h"
#include "core/UndoHistory.h"
#include "LogCapture.h"
#include "fio/FileIO.h"
#include "tag/MP3File.h"
#include "fio/SaveJournal.h"

#include <sys/stat.h>
#include <unistd.h>
#include <wx/filefn.h>

namespace
{
// Files in a folder that the user "nobody" may enter and read.
class FileFailures : public CoreTestEnv
{
protected:
    void SetUp() override { ASSERT_EQ(0, ::chmod(fio::PathBytes(m_dir.path()).c_str(), 0755)); }
    void TearDown() override { m_history.clear(); }

    void write(const wxString& name, const std::string& bytes, mode_t mode = 0644)
    {
        const wxString path = m_dir.file(name);
        ASSERT_TRUE(WriteAll(path, bytes));
        ASSERT_EQ(0, ::chmod(fio::PathBytes(path).c_str(), mode));
    }
    bool load() { return CommandFillCollection(*m_fc, m_history, m_grid, m_dir.path(), false).execute(); }
    int fnumOf(const wxString& name) const
    {
        for (int i = 0; i < m_fc->count(); ++i)
            if (m_fc->file(i)->relativePath() == name)
                return i;
        return -1;
    }
    void set(int fnum, MP3FieldCode code, const wxString& value)
    {
        std::vector<SelCell> cells{{fnum, code}};
        VectorSelFields sel(cells);
        auto cmd = std::make_unique<CommandAssignValue>(*m_changer, &sel, value, FilesChanger::Expand::None);
        ASSERT_TRUE(cmd->execute());
        m_history.add(std::move(cmd));
    }
    bool saveAll() { return CommandSaveAllFiles(*m_changer, m_history, m_grid, m_progress).execute(); }
    // The one message asked since the last call; empty when none or more.
    wxString message()
    {
        const wxString text = m_prompter.asked.size() == 1 ? m_prompter.asked[0].text : wxString();
        m_prompter.asked.clear();
        return text;
    }

    UndoHistory m_history;
    FakeFilesGrid m_grid{m_progress, m_fc};
    ScriptedPrompter m_prompter;
    PrompterScope m_prompterScope{m_prompter};
};
} // namespace

TEST(FileFailureTexts, LineBreaksInNamesShowAsOneSign)
{
    const struct
    {
        const wchar_t* name;
        const wchar_t* shown;
    } cases[] = {
        {L"plain.mp3", L"plain.mp3"},
        {L"two\nlines.mp3", L"two\u23CElines.mp3"},
        {L"dos\r\nbreak.mp3", L"dos\u23CEbreak.mp3"},
        {L"\rold mac\n\n.mp3", L"\u23CEold mac\u23CE\u23CE.mp3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wxString(c.shown), ShownName(c.name)) << wxString(c.name);
}

TEST(FileFailureTexts, ListNamesFiveLinesAndCountsTheRest)
{
    std::vector<wxString> lines;
    for (int i = 1; i <= 7; ++i)
        lines.push_back(wxString::Format(wxS("line %d"), i));
    EXPECT_EQ(wxS("Head:\nline 1\nline 2\nline 3\nline 4\nline 5\n... and 2 more."),
              FileListMessage(wxS("Head:"), lines));
    lines.resize(5);
    EXPECT_EQ(wxS("Head:\nline 1\nline 2\nline 3\nline 4\nline 5"), FileListMessage(wxS("Head:"), lines));
}

// A new name that another file holds: the save writes nothing, the cell keeps the
// wanted name and the message says the file was not renamed and why. A file
// under 128 bytes cannot be saved; the message says why.
TEST_F(FileFailures, SaveAllNamesEachFileThatStaysModifiedWithWhy)
{
    write(wxS("a.mp3"), mp3maker::TaggedFile(1));
    write(wxS("b.mp3"), mp3maker::TaggedFile(2));
    write(wxS("short.mp3"), std::string(100, 'x'));
    write(wxS("fine.mp3"), mp3maker::TaggedFile(3));
    ASSERT_TRUE(load());
    ASSERT_EQ(4, m_fc->count());
    const std::string bytesA = ReadAll(m_dir.file(wxS("a.mp3")));
    const int a = fnumOf(wxS("a.mp3")), shortFile = fnumOf(wxS("short.mp3")), fine = fnumOf(wxS("fine.mp3"));
    set(a, MP3FieldCode::Filename, wxS("b.mp3"));
    set(shortFile, MP3FieldCode::Title, wxS("New"));
    set(fine, MP3FieldCode::Title, wxS("New"));

    EXPECT_TRUE(saveAll());
    EXPECT_EQ(wxS("2 files could not be saved and stay modified:\n") + m_dir.file(wxS("a.mp3")) +
                  wxS(": not renamed to \"b.mp3\" (rename: File exists)\n") + m_dir.file(wxS("short.mp3")) +
                  wxS(": Lyrics3: the file is shorter than an ID3v1 tag (128 bytes), so no tag can be written"),
              message());
    EXPECT_EQ(wxS("b.mp3"), m_changer->get(a, MP3FieldCode::Filename));
    EXPECT_TRUE(file(a)->isModified());
    EXPECT_TRUE(file(shortFile)->isModified());
    EXPECT_FALSE(file(fine)->isModified());
    EXPECT_EQ(bytesA, ReadAll(m_dir.file(wxS("a.mp3"))));
    EXPECT_EQ(mp3maker::TaggedFile(2), ReadAll(m_dir.file(wxS("b.mp3"))));
}

// The loaded folder renamed by another program: Save all and Save selected name
// each file with why, and the files stay modified; a file replaced by a folder of
// its name is no regular file.
TEST_F(FileFailures, SaveNamesEachFileOfAFolderThatWentAway)
{
    write(wxS("a.mp3"), mp3maker::TaggedFile(1));
    write(wxS("b.mp3"), mp3maker::TaggedFile(2));
    ASSERT_TRUE(load());
    set(fnumOf(wxS("a.mp3")), MP3FieldCode::Title, wxS("New"));
    set(fnumOf(wxS("b.mp3")), MP3FieldCode::Filename, wxS("c.mp3"));
    const wxString moved = m_dir.path() + wxS("-moved");
    ASSERT_TRUE(wxRenameFile(m_dir.path(), moved));
    struct PutBack
    {
        wxString from, to;
        ~PutBack()
        {
            if (!from.empty())
                wxRenameFile(from, to);
        }
    } putBack{moved, m_dir.path()};

    EXPECT_TRUE(saveAll());
    EXPECT_EQ(wxS("2 files could not be saved and stay modified:\n") + m_dir.file(wxS("a.mp3")) +
                  wxS(": open: No such file or directory\n") + m_dir.file(wxS("b.mp3")) +
                  wxS(": open: No such file or directory"),
              message());
    EXPECT_TRUE(file(0)->isModified());
    EXPECT_TRUE(file(1)->isModified());
    EXPECT_EQ(wxS("c.mp3"), m_changer->get(fnumOf(wxS("b.mp3")), MP3FieldCode::Filename));
    EXPECT_EQ(2u, m_history.count());

    m_grid.m_selected = {fnumOf(wxS("a.mp3"))};
    EXPECT_FALSE(CommandSaveFile(*m_changer, m_history, m_grid, m_progress).execute());
    EXPECT_EQ(wxS("1 file could not be saved and stays modified:\n") + m_dir.file(wxS("a.mp3")) +
                  wxS(": open: No such file or directory"),
              message());

    // Back in place, with a folder where a.mp3 was.
    ASSERT_TRUE(wxRenameFile(moved, m_dir.path()));
    putBack.from.clear();
    ASSERT_EQ(0, ::unlink(fio::PathBytes(m_dir.file(wxS("a.mp3"))).c_str()));
    MakeDir(m_dir.file(wxS("a.mp3")));
    EXPECT_TRUE(saveAll());
    EXPECT_EQ(wxS("1 file could not be saved and stays modified:\n") + m_dir.file(wxS("a.mp3")) +
                  wxS(": open: not a regular file"),
              message());
    EXPECT_TRUE(file(fnumOf(wxS("a.mp3")))->isModified());
    EXPECT_TRUE(wxFileExists(m_dir.file(wxS("c.mp3"))));
    ::rmdir(fio::PathBytes(m_dir.file(wxS("a.mp3"))).c_str());
}

// Save all over files changed on disk since the load: one saved by another window
// of the program, one replaced by another file. Each is named with the reason,
// stays modified and keeps what the other wrote; a file changed on disk whose only
// change here is its name is renamed. Once reloaded, a file is saved with both
// changes.
TEST_F(FileFailures, SaveAllLeavesFilesChangedOnDiskAsTheyAre)
{
    for (const wxString name : {wxS("a.mp3"), wxS("b.mp3"), wxS("c.mp3")})
    {
        write(name, mp3maker::TaggedFile(int(name[0].GetValue())));
        Backdate(m_dir.file(name));
    }
    ASSERT_TRUE(load());
    const int a = fnumOf(wxS("a.mp3")), b = fnumOf(wxS("b.mp3")), c = fnumOf(wxS("c.mp3"));
    MP3File window(CommonTag);
    ASSERT_TRUE(window.load(m_dir.file(wxS("a.mp3")), m_dir.path()));
    window.setField(MP3FieldCode::Album, wxS("Other window's album"));
    ASSERT_TRUE(window.save());
    const std::string savedA = ReadAll(m_dir.file(wxS("a.mp3")));
    write(wxS("new.mp3"), mp3maker::TaggedFile(9));
    ASSERT_EQ(0, ::rename(fio::PathBytes(m_dir.file(wxS("new.mp3"))).c_str(),
                          fio::PathBytes(m_dir.file(wxS("b.mp3"))).c_str()));
    write(wxS("c.mp3"), mp3maker::TaggedFile(8));
    set(a, MP3FieldCode::Title, wxS("New"));
    set(b, MP3FieldCode::Title, wxS("New"));
    set(c, MP3FieldCode::Filename, wxS("renamed.mp3"));

    EXPECT_TRUE(saveAll());
    const wxString why = wxS(": changed on disk since it was loaded; Rescan folder shows the new content");
    EXPECT_EQ(wxS("2 files could not be saved and stay modified:\n") + m_dir.file(wxS("a.mp3")) + why + wxS("\n") +
                  m_dir.file(wxS("b.mp3")) + why,
              message());
    EXPECT_TRUE(file(a)->isModified());
    EXPECT_TRUE(file(b)->isModified());
    EXPECT_FALSE(file(c)->isModified());
    EXPECT_EQ(savedA, ReadAll(m_dir.file(wxS("a.mp3"))));
    EXPECT_EQ(mp3maker::TaggedFile(9), ReadAll(m_dir.file(wxS("b.mp3"))));
    EXPECT_EQ(mp3maker::TaggedFile(8), ReadAll(m_dir.file(wxS("renamed.mp3"))));

    ASSERT_TRUE(m_fc->reload(a));
    set(a, MP3FieldCode::Title, wxS("New"));
    m_grid.m_selected = {a};
    EXPECT_TRUE(CommandSaveFile(*m_changer, m_history, m_grid, m_progress).execute());
    EXPECT_EQ(wxString(), message());
    MP3File after(CommonTag);
    ASSERT_TRUE(after.load(m_dir.file(wxS("a.mp3")), m_dir.path()));
    EXPECT_EQ(wxS("New"), after.getField(MP3FieldCode::Title));
    EXPECT_EQ(wxS("Other window's album"), after.getField(MP3FieldCode::Album));
}

// Save of the selected rows: an immutable file (chattr +i) is named with the system's words.
TEST_F(FileFailures, SaveNamesAnImmutableFile)
{
    write(wxS("locked.mp3"), mp3maker::TaggedFile(1));
    ASSERT_TRUE(load());
    ImmutableFile locked(m_dir.file(wxS("locked.mp3")));
    if (!locked.ok())
        GTEST_SKIP() << "this file system or user cannot mark a file immutable";
    set(0, MP3FieldCode::Title, wxS("New"));
    m_grid.m_selected = {0};
    EXPECT_FALSE(CommandSaveFile(*m_changer, m_history, m_grid, m_progress).execute());
    EXPECT_EQ(wxS("1 file could not be saved and stays modified:\n") + m_dir.file(wxS("locked.mp3")) +
                  wxS(": open: Operation not permitted"),
              message());
    EXPECT_TRUE(file(0)->isModified());
}

// As a user who may not write: a file of another owner, and a folder in which a tag
// that grows cannot get its new file.
TEST_F(FileFailures, SaveAsAUserWhoMayNotWriteNamesTheFileOrTheFolder)
{
    write(wxS("theirs.mp3"), mp3maker::TaggedFile(1), 0644);
    write(wxS("mine.mp3"), mp3maker::TaggedFile(2), 0666);
    ASSERT_EQ(0, ::chmod(fio::PathBytes(m_dir.path()).c_str(), 0555));
    const std::string before = ReadAll(m_dir.file(wxS("mine.mp3")));
    const std::optional<std::string> asked = RunAsNobody([this] {
        if (!load() || m_fc->count() != 2)
            return std::string("load failed");
        set(fnumOf(wxS("theirs.mp3")), MP3FieldCode::Title, wxS("New"));
        set(fnumOf(wxS("mine.mp3")), MP3FieldCode::Comment, wxString(wxS('c'), 4000)); // the tag grows
        saveAll();
        return std::string(message().utf8_str());
    });
    if (!asked)
        GTEST_SKIP() << "cannot run as the user nobody";
    EXPECT_EQ(wxS("2 files could not be saved and stay modified:\n") + m_dir.file(wxS("mine.mp3")) +
                  wxS(": write ID3v2: Permission denied (the folder ") + m_dir.path() + wxS(" is not writable)\n") +
                  m_dir.file(wxS("theirs.mp3")) + wxS(": open: Permission denied"),
              wxString::FromUTF8(asked->c_str()));
    EXPECT_EQ(before, ReadAll(m_dir.file(wxS("mine.mp3"))));
}

// Files that cannot be read are named once at the end of the load; the others,
// also one holding no MP3 audio, are listed.
TEST_F(FileFailures, LoadNamesTheFilesItCouldNotReadAndListsTheRest)
{
    write(wxS("00.mp3"), mp3maker::TaggedFile(0));
    for (int i = 1; i <= 7; ++i)
        write(wxString::Format(wxS("%02d.mp3"), i), mp3maker::TaggedFile(i), 0200);
    write(wxS("08.mp3"), "no audio in here");
    const std::optional<std::string> asked = RunAsNobody([this] {
        if (!load())
            return std::string("load failed");
        std::string out = std::to_string(m_fc->count()) + "\n";
        for (int i = 0; i < m_fc->count(); ++i)
            out += std::string(m_fc->file(i)->relativePath().utf8_str()) + "\n";
        return out + std::string(message().utf8_str());
    });
    if (!asked)
        GTEST_SKIP() << "cannot run as the user nobody";
    wxString expected = wxS("2\n00.mp3\n08.mp3\n7 files could not be read and are not listed:");
    for (int i = 1; i <= 5; ++i)
        expected += wxS("\n") + m_dir.file(wxString::Format(wxS("%02d.mp3"), i)) + wxS(": open: Permission denied");
    expected += wxS("\n... and 2 more.");
    EXPECT_EQ(expected, wxString::FromUTF8(asked->c_str()));
}

// An I/O error while a file is opened skips that file; a folder that loads
// whole says nothing.
TEST_F(FileFailures, LoadSkipsAFileWithAnInputOutputError)
{
    write(wxS("a.mp3"), mp3maker::TaggedFile(1));
    write(wxS("b.mp3"), mp3maker::TaggedFile(2));
    ASSERT_TRUE(load());
    EXPECT_EQ(2, m_fc->count());
    EXPECT_EQ(wxString(), message());

    struct Reset
    {
        ~Reset() { fio::Faults::reset(); }
    } reset;
    fio::Faults::failAt(1, EIO); // the first file's open
    ASSERT_TRUE(load());
    fio::Faults::reset();
    ASSERT_EQ(1, m_fc->count());
    EXPECT_EQ(wxS("b.mp3"), file(0)->relativePath());
    EXPECT_EQ(wxS("1 file could not be read and is not listed:\n") + m_dir.file(wxS("a.mp3")) +
                  wxS(": open: Input/output error"),
              message());
}

// A line break in a file name shows as one sign in its cell; the file keeps its name.
TEST_F(FileFailures, FileNameWithALineBreakShowsOnOneLine)
{
    write(wxS("two\nlines.mp3"), mp3maker::TaggedFile(1));
    ASSERT_TRUE(load());
    ASSERT_EQ(1, m_fc->count());
    EXPECT_EQ(wxS("two\u23CElines.mp3"), DisplayText(*m_changer, 0, MP3FieldCode::Filename));
    EXPECT_EQ(wxS("two\nlines.mp3"), m_changer->get(0, MP3FieldCode::Filename));
    EXPECT_FALSE(file(0)->isModified());
}

namespace
{
// A file with an ID3v2.4 tag of Latin-1 text frames (each under 128 bytes).
std::string Id3v24File(const std::vector<std::pair<std::string, std::string>>& frames)
{
    std::string body;
    for (const auto& [id, text] : frames)
        body += mp3maker::Frame(id, std::string(1, '\0') + text);
    body += std::string(64, '\0');
    return "ID3" + std::string{4, 0, 0} + mp3maker::SyncSafe(uint32_t(body.size())) + body +
           mp3maker::MpegFrames(3) + mp3maker::Id3v1("Old", "Some Artist", "An Album Name");
}
} // namespace

// What a save leaves out of a file it writes is said per file, in the one message,
// after the files that could not be saved; the toolkit shows nothing besides. The
// next save of the file has nothing more to say.
TEST_F(FileFailures, SaveNamesWhatEachFileWasSavedWithout)
{
    write(wxS("a.mp3"), Id3v24File({{"TIT2", "Old"}, {"TMOO", "Calm"}, {"TSST", "Side A"}, {"TDRL", "2001"}}));
    write(wxS("b.mp3"), mp3maker::TaggedFile(2));
    write(wxS("c.mp3"), mp3maker::TaggedFile(3));
    write(wxS("d.mp3"), mp3maker::TaggedFile(4));
    ASSERT_TRUE(load());
    const int a = fnumOf(wxS("a.mp3")), b = fnumOf(wxS("b.mp3")), c = fnumOf(wxS("c.mp3"));
    set(a, MP3FieldCode::Title, wxS("New"));
    // Lyrics in Cyrillic for the ID3v1 tag: its Lyrics3 block holds 8-bit text alone.
    Lyric lyric;
    lyric.setText(wxString::FromUTF8("\xD0\x9F\xD1\x91\xD1\x82\xD1\x80 sings"));
    file(b)->id3v1().lyricList().add(lyric);
    file(b)->setModified(true);
    m_fc->noteModified(b);
    set(c, MP3FieldCode::Filename, wxS("d.mp3"));

    LogCapture log;
    EXPECT_TRUE(saveAll());
    const wxString text = message();
    EXPECT_EQ(wxS("1 file could not be saved and stays modified:\n") + m_dir.file(wxS("c.mp3")) +
                  wxS(": not renamed to \"d.mp3\" (rename: File exists)\n\n2 files were saved with something left "
                      "out:\n") +
                  m_dir.file(wxS("a.mp3")) +
                  wxS(": saved without the mood (TMOO), the disc subtitle (TSST) and the release time (TDRL), which an "
                      "ID3v2.3 tag cannot hold\n") +
                  m_dir.file(wxS("b.mp3")) +
                  wxS(": saved without the lyrics (LYR) in the Lyrics3 block, which cannot hold some of its "
                      "characters"),
              text)
        << text.utf8_string();
    EXPECT_TRUE(log.messages().empty()) << log.messages().front().utf8_string();
    EXPECT_FALSE(file(a)->isModified());
    const std::string bytes = ReadAll(m_dir.file(wxS("a.mp3")));
    EXPECT_EQ(3, bytes[3]);
    EXPECT_EQ(std::string::npos, bytes.find("TMOO"));

    set(a, MP3FieldCode::Title, wxS("Newer"));
    set(c, MP3FieldCode::Filename, wxS("c.mp3"));
    EXPECT_TRUE(saveAll());
    EXPECT_EQ(wxString(), message());
}

// A value typed into a field whose frame was kept as read (its field showed nothing)
// takes that frame's place, and the save's message says what the frame was:
// encrypted, or kept compressed and not shown (data that does not inflate).
TEST_F(FileFailures, SaveSaysWhyTheFrameATypedValueReplacedWasNotShown)
{
    using namespace compressedtags;
    const uint8_t encryption = 0x04;
    write(wxS("a.mp3"), File24(Title24("Old") + Frame24("TPE1", "\x80secret", encryption) +
                               Frame24("TCOM", mp3maker::SyncSafe(30) + "not zlib data", Compression | DataLength)));
    ASSERT_TRUE(load());
    EXPECT_EQ(wxString(), file(0)->getField(MP3FieldCode::Artist));
    set(0, MP3FieldCode::Artist, wxS("New artist"));
    set(0, MP3FieldCode::Composer, wxS("New composer"));
    EXPECT_TRUE(saveAll());
    const wxString text = message();
    EXPECT_EQ(wxS("1 file was saved with something left out:\n") + m_dir.file(wxS("a.mp3")) +
                  wxS(": saved with the value typed in place of the frame (TCOM), which was kept compressed and not "
                      "shown; saved with the value typed in place of the frame (TPE1), which was encrypted"),
              text)
        << text.utf8_string();
    MP3File back(Id3v2Tag);
    ASSERT_TRUE(back.load(m_dir.file(wxS("a.mp3"))));
    EXPECT_EQ(wxS("New artist"), back.getField(MP3FieldCode::Artist));
    EXPECT_EQ(wxS("New composer"), back.getField(MP3FieldCode::Composer));
}

// A file whose ID3v2 tag is larger than 8 MiB is listed without that tag, and the
// load's message names it and why, after the files that could not be read.
TEST_F(FileFailures, LoadNamesTheFilesWhoseTagIsTooLargeToRead)
{
    write(wxS("a.mp3"), mp3maker::TaggedFile(1));
    write(wxS("big.mp3"), mp3maker::Id3v23({{"TIT2", "Big"}}, 0, mp3maker::Apic(9u << 20)) + mp3maker::MpegFrames(3) +
                              mp3maker::Id3v1("Old title", "Some Artist", "An Album Name"));
    write(wxS("fine.mp3"), mp3maker::TaggedFile(2));
    struct Reset
    {
        ~Reset() { fio::Faults::reset(); }
    } reset;
    fio::Faults::failAt(1, EIO); // the first file's open
    ASSERT_TRUE(load());
    fio::Faults::reset();
    ASSERT_EQ(2, m_fc->count());
    EXPECT_EQ(wxS("1 file could not be read and is not listed:\n") + m_dir.file(wxS("a.mp3")) +
                  wxS(": open: Input/output error\n\n1 file is listed without its ID3v2 tag, which is larger than the "
                      "8 MiB this program reads; that tag cannot be changed here:\n") +
                  m_dir.file(wxS("big.mp3")),
              message());
    EXPECT_EQ(wxS("Old title"), m_changer->get(fnumOf(wxS("big.mp3")), MP3FieldCode::Title));
    // A change of both tags is refused; the file stays as it was.
    const std::string bigBytes = ReadAll(m_dir.file(wxS("big.mp3")));
    set(fnumOf(wxS("big.mp3")), MP3FieldCode::Title, wxS("New"));
    EXPECT_TRUE(saveAll());
    EXPECT_EQ(wxS("1 file could not be saved and stays modified:\n") + m_dir.file(wxS("big.mp3")) +
                  wxS(": write ID3v2: the tag is larger than 8 MiB"),
              message());
    EXPECT_TRUE(bigBytes == ReadAll(m_dir.file(wxS("big.mp3"))));

    // Alone, and as the header counts more than one.
    write(wxS("big2.mp3"), ReadAll(m_dir.file(wxS("big.mp3"))));
    ASSERT_TRUE(load());
    EXPECT_EQ(wxS("2 files are listed without their ID3v2 tags, which are larger than the 8 MiB this program "
                  "reads; those tags cannot be changed here:\n") +
                  m_dir.file(wxS("big.mp3")) + wxS("\n") + m_dir.file(wxS("big2.mp3")),
              message());
}

// Interrupted saves that a folder load finds are told in its one message, a part
// per kind, each file named; the toolkit shows nothing besides. A rescan of files
// says the same in its message, also of a file whose save went through its other
// name, which is gone since.
TEST_F(FileFailures, LoadAndRescanNameTheInterruptedSavesTheyFound)
{
    TempDir state, others;
    EnvVar stateHome("XDG_STATE_HOME", state.path());
    for (int i = 1; i <= 5; ++i)
        write(wxString::Format(wxS("%c.mp3"), 'a' + i - 1), mp3maker::TaggedFile(i));
    std::string torn = mp3maker::TaggedFile(1);
    torn.replace(0, 64, std::string(64, 'x'));
    LeaveInterruptedSave(m_dir.file(wxS("a.mp3")), mp3maker::TaggedFile(1), torn);
    // Changed after the rewrite stopped (another length): left as it is.
    LeaveInterruptedSave(m_dir.file(wxS("b.mp3")), mp3maker::TaggedFile(2), mp3maker::TaggedFile(2) + "more", false);

    LogCapture log;
    ASSERT_TRUE(load());
    EXPECT_EQ(wxS("1 file was put back as it was before a save of it was interrupted:\n") + m_dir.file(wxS("a.mp3")) +
                  wxS("\n\n1 file was changed after a save of it was interrupted and was left as it is; its content "
                      "from before that save is kept beside it:\n") +
                  m_dir.file(wxS("b.mp3")) + wxS(" (backup: b.backup-before-interrupted-save.mp3)"),
              message());
    EXPECT_TRUE(log.messages().empty()) << log.messages().front().utf8_string();
    EXPECT_EQ(mp3maker::TaggedFile(1), ReadAll(m_dir.file(wxS("a.mp3"))));
    EXPECT_EQ(mp3maker::TaggedFile(2), ReadAll(m_dir.file(wxS("b.backup-before-interrupted-save.mp3"))));

    // Two files rescanned: one put back, one whose backup cannot be put back.
    ASSERT_TRUE(load());
    message();
    const int c = fnumOf(wxS("c.mp3")), d = fnumOf(wxS("d.mp3")), e = fnumOf(wxS("e.mp3"));
    for (const wxChar* name : {wxS("c.mp3"), wxS("d.mp3"), wxS("e.mp3")})
        ASSERT_EQ(0, ::link(fio::PathBytes(m_dir.file(name)).c_str(), fio::PathBytes(others.file(name)).c_str()));
    LeaveInterruptedSave(m_dir.file(wxS("c.mp3")), mp3maker::TaggedFile(3), mp3maker::TaggedFile(3) + "more", false);
    torn = mp3maker::TaggedFile(4);
    torn.replace(0, 64, std::string(64, 'x'));
    LeaveInterruptedSave(m_dir.file(wxS("d.mp3")), mp3maker::TaggedFile(4), torn);
    torn = mp3maker::TaggedFile(5);
    torn.replace(0, 64, std::string(64, 'x'));
    LeaveInterruptedSave(others.file(wxS("e.mp3")), mp3maker::TaggedFile(5), torn);
    ASSERT_EQ(0, ::unlink(fio::PathBytes(others.file(wxS("e.mp3"))).c_str()));
    const wxString backupOfC = fio::RewriteFile::BackupPath(m_dir.file(wxS("c.mp3")));
    struct Reset
    {
        ~Reset() { fio::Faults::reset(); }
    } reset;
    m_grid.m_selected = {c, d, e};
    // The first write of the rescans is the rename that would keep c's backup.
    fio::Faults::failAt(1, EIO, fio::Faults::WritesOnly);
    EXPECT_TRUE(CommandRescanFiles(*m_changer, m_history, m_grid).execute());
    fio::Faults::reset();
    ASSERT_EQ(1u, m_prompter.asked.size());
    EXPECT_EQ(wxS("Rescan selected files"), m_prompter.asked[0].caption);
    EXPECT_EQ(wxS("2 files were put back as they were before a save of them was interrupted:\n") +
                  m_dir.file(wxS("d.mp3")) + wxS("\n") + m_dir.file(wxS("e.mp3")) +
                  wxS("\n\n1 file may be damaged by a save that was interrupted; its old content could not be put "
                      "back from the backup beside it:\n") +
                  m_dir.file(wxS("c.mp3")) + wxS(" (backup: ") + backupOfC.AfterLast(wxS('/')) +
                  wxS("; rename: Input/output error)"),
              m_prompter.asked[0].text)
        << m_prompter.asked[0].text.utf8_string();
    EXPECT_TRUE(log.messages().empty()) << log.messages().front().utf8_string();
    EXPECT_EQ(mp3maker::TaggedFile(4), ReadAll(m_dir.file(wxS("d.mp3"))));
    EXPECT_EQ(mp3maker::TaggedFile(5), ReadAll(m_dir.file(wxS("e.mp3"))));
    EXPECT_EQ((std::vector<wxString>{wxS("c.mp3"), wxS("d.mp3")}), FolderNames(others.path()));
    EXPECT_EQ(mp3maker::TaggedFile(3), ReadAll(backupOfC));
}

// Rescan selected files over files whose folder was renamed: each file is named
// with why, and its row stays as it was, unsaved changes and a wanted new name
// too; once the folder is back, Save all writes them.
TEST_F(FileFailures, RescanOfFilesWhoseFolderWentAwayNamesThemAndKeepsTheirChanges)
{
    write(wxS("a.mp3"), mp3maker::TaggedFile(1));
    write(wxS("b.mp3"), mp3maker::TaggedFile(2));
    ASSERT_TRUE(load());
    const int a = fnumOf(wxS("a.mp3")), b = fnumOf(wxS("b.mp3"));
    set(a, MP3FieldCode::Title, wxS("Edited"));
    set(b, MP3FieldCode::Filename, wxS("renamed.mp3"));
    const wxString moved = m_dir.path() + wxS("-moved");
    ASSERT_TRUE(wxRenameFile(m_dir.path(), moved));
    struct PutBack
    {
        wxString from, to;
        ~PutBack() { wxRenameFile(from, to); }
    } putBack{moved, m_dir.path()};

    LogCapture log;
    m_grid.m_selected = {a, b};
    EXPECT_FALSE(CommandRescanFiles(*m_changer, m_history, m_grid).execute());
    EXPECT_EQ(wxS("2 files could not be read and stay as they were:\n") + m_dir.file(wxS("a.mp3")) +
                  wxS(": open: No such file or directory\n") + m_dir.file(wxS("b.mp3")) +
                  wxS(": open: No such file or directory"),
              message());
    EXPECT_TRUE(log.messages().empty()) << log.messages().front().utf8_string();
    EXPECT_TRUE(file(a)->isModified());
    EXPECT_TRUE(file(b)->isModified());
    EXPECT_EQ(wxS("Edited"), m_changer->get(a, MP3FieldCode::Title));
    EXPECT_EQ(wxS("renamed.mp3"), m_changer->get(b, MP3FieldCode::Filename));
    EXPECT_EQ(2u, m_history.count());

    ASSERT_TRUE(wxRenameFile(moved, m_dir.path()));
    EXPECT_TRUE(saveAll());
    EXPECT_EQ(wxString(), message());
    EXPECT_FALSE(file(a)->isModified());
    EXPECT_EQ((std::vector<wxString>{wxS("a.mp3"), wxS("renamed.mp3")}), FolderNames(m_dir.path()));
    EXPECT_EQ(mp3maker::TaggedFile(2), ReadAll(m_dir.file(wxS("renamed.mp3"))));
}

// Every checked call of a save failing in turn, and a second call failing soon
// after the first: what a save could not undo (content or name) or a folder it
// could not sync is said in the save's one message with the file, and the toolkit
// shows nothing besides.
TEST_F(FileFailures, WhatASaveCouldNotUndoOrSyncIsInItsMessage)
{
    TempDir others;
    TempDir state;
    EnvVar stateHome("XDG_STATE_HOME", state.path());
    struct Reset
    {
        ~Reset() { fio::Faults::reset(); }
    } reset;
    const wxString path = m_dir.file(wxS("a.mp3"));
    const wxString unsynced = wxS("1 file was saved, but its folder could not be synced afterwards:\n") + path +
                              wxS(": Input/output error");
    struct Variant
    {
        const char* name;
        bool linked;
        MP3FieldCode field;
        const wxChar* value;
        fio::Faults::Quirks quirks;
        const wxChar* notUndone;   // what the message says of a failed undo
        bool syncNote;             // a folder sync after the file was written fails alone
    } variants[] = {
        {"a growing save", false, MP3FieldCode::Comment, nullptr, {}, nullptr, true},
        {"a growing save of a file with two names", true, MP3FieldCode::Comment, nullptr, {},
         wxS("it is damaged: its old content could not be put back (read: Input/output error) and is kept in "
             "\"a.backup-before-interrupted-save.mp3\""),
         true},
        {"a save in place", false, MP3FieldCode::Title, wxS("Short"), {},
         wxS("its old content could not be put back, so it may be damaged"), false},
        {"a change of letter case where names ignore it", false, MP3FieldCode::Filename, wxS("A.mp3"),
         {0, 0, true}, wxS("it could not be given its name back and is now named \".lumivox-"), false},
    };
    // Runs the save with the faults `arm` sets: its message, and the checked calls
    // counted in `calls`.
    long calls = 0;
    const auto run = [&](const Variant& v, const std::function<void()>& arm, wxString& text) {
        for (const TempDir* d : {&m_dir, &others})
            for (const wxString& name : FolderNames(d->path()))
                ::unlink(fio::PathBytes(d->file(name)).c_str());
        for (const wxString& name : FolderNames(fio::SaveJournal::Folder()))
            ::unlink(fio::PathBytes(fio::SaveJournal::Folder() + wxS("/") + name).c_str());
        write(wxS("a.mp3"), mp3maker::TaggedFile(1));
        if (v.linked)
        {
            ASSERT_EQ(0, ::link(fio::PathBytes(path).c_str(), fio::PathBytes(others.file(wxS("a.mp3"))).c_str()));
        }
        ASSERT_TRUE(load());
        message();
        set(0, v.field, v.value ? wxString(v.value) : wxString(wxS('q'), 3000));
        LogCapture log;
        arm();
        fio::Faults::setQuirks(v.quirks);
        saveAll();
        calls = fio::Faults::calls();
        fio::Faults::reset();
        text = message();
        EXPECT_TRUE(log.messages().empty()) << log.messages().front().utf8_string();
        m_history.clear();
    };
    for (const Variant& v : variants)
    {
        SCOPED_TRACE(v.name);
        wxString text;
        run(v, [] {}, text);
        const long all = calls;
        ASSERT_EQ(wxString(), text);
        ASSERT_GT(all, 5);
        bool sawUnsynced = false, sawNotUndone = false;
        for (long n = 1; n <= all; ++n)
        {
            SCOPED_TRACE(n);
            run(v, [n] { fio::Faults::failAt(n, EIO); }, text);
            sawUnsynced = sawUnsynced || text == unsynced;
            sawNotUndone = sawNotUndone || (v.notUndone && text.Contains(v.notUndone));
            // Then the n+1-th call fails, and the j-th after it with every read
            // from there on (a disk gone): the undo of the first failure meets
            // the second, and its second try the reads that fail.
            for (long j = 2; j <= 3; ++j)
            {
                const fio::Faults::Quirks quirks = v.quirks;
                run(v,
                    [n, j, quirks] {
                        fio::Faults::runAt(n, [j, quirks] {
                            // The next runAt replaces this action: its values are copied first.
                            const long then = j;
                            const fio::Faults::Quirks q = quirks;
                            fio::Faults::runAt(then, [] {
                                fio::Faults::failAt(1, EIO);
                                fio::Faults::readsFailFrom(1);
                            });
                            fio::Faults::failAt(1, EIO);
                            fio::Faults::setQuirks(q);
                        });
                    },
                    text);
                sawNotUndone = sawNotUndone || (v.notUndone && text.Contains(v.notUndone));
            }
            if (::testing::Test::HasFatalFailure())
                return;
        }
        EXPECT_EQ(v.syncNote, sawUnsynced);
        EXPECT_EQ(v.notUndone != nullptr, sawNotUndone);
    }
}

// The first save into a folder whose disk refuses locks says so whatever becomes
// of it: here the file changed on disk since it was loaded and is refused. Where
// no lock file of the user's can be had either, the words say that other windows
// of the program are not kept out.
TEST_F(FileFailures, NoLocksIsSaidAtTheFirstSaveWhateverItsOutcome)
{
    struct Reset
    {
        ~Reset()
        {
            fio::Faults::reset();
            fio::SetUserLockFiles({});
        }
    } reset;
    const wxString changed = wxS("1 file could not be saved and stays modified:\n") + m_dir.file(wxS("a.mp3")) +
                             wxS(": changed on disk since it was loaded; Rescan folder shows the new content\n\n");
    const struct
    {
        const char* name;
        bool userLock;
        wxString said;
    } cases[] = {
        {"the user's lock", true,
         changed + wxS("The disk of this folder does not lock files. Saves of this program wait for each other there through a "
                       "sign beside the file saved, in every window, sandbox and computer that sees it, but another "
                       "program may change a file while it is saved:\n") +
             m_dir.path()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A path no folder can be made at.
        fio::SetUserLockFiles(c.userLock ? std::vector<std::string>{} : std::vector<std::string>{"/dev/null/lv/saves.lock"});
        write(wxS("a.mp3"), mp3maker::TaggedFile(1));
        ASSERT_TRUE(load());
        const int a = fnumOf(wxS("a.mp3"));
        set(a, MP3FieldCode::Title, wxS("Mine"));
        write(wxS("a.mp3"), mp3maker::TaggedFile(2));   // another program's
        fio::Faults::Quirks quirks;
        quirks.lockErrno = EOPNOTSUPP;
        fio::Faults::setQuirks(quirks);
        EXPECT_TRUE(saveAll());
        fio::Faults::reset();
        EXPECT_TRUE(file(a)->isModified());
        EXPECT_EQ(c.said, message());
    }
}

// Where the disk refuses file locks (a network or FUSE disk), Save all says so
// once for the folder, after the files are saved; later saves there say nothing.
TEST_F(FileFailures, SaveAllSaysOnceThatTheDiskHasNoLocks)
{
    struct Reset
    {
        ~Reset() { fio::Faults::reset(); }
    } reset;
    write(wxS("a.mp3"), mp3maker::TaggedFile(1));
    write(wxS("b.mp3"), mp3maker::TaggedFile(2));
    ASSERT_TRUE(load());
    const int a = fnumOf(wxS("a.mp3")), b = fnumOf(wxS("b.mp3"));
    fio::Faults::Quirks quirks;
    quirks.lockErrno = EOPNOTSUPP;
    fio::Faults::setQuirks(quirks);
    for (const wxChar* title : {wxS("First"), wxS("Second")})
    {
        set(a, MP3FieldCode::Title, title);
        set(b, MP3FieldCode::Title, title);
        EXPECT_TRUE(saveAll());
        EXPECT_FALSE(file(a)->isModified());
        EXPECT_FALSE(file(b)->isModified());
        if (title == wxString(wxS("First")))
        {
            EXPECT_EQ(wxS("The disk of this folder does not lock files. Saves of this program wait for each other there through a "
                       "sign beside the file saved, in every window, sandbox and computer that sees it, but another "
                       "program may change a file while it is saved:\n") +
                          m_dir.path(),
                      message());
        }
        else
        {
            EXPECT_EQ(wxString(), message());
        }
    }
}
