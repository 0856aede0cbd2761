#include "MainFrameFixture.h"

#include "ChildProcess.h"
#include "CommandIds.h"
#include "Mp3Maker.h"
#include "Singleton.h"
#include "core/CurrentFile.h"
#include "core/FilesCollection.h"
#include "core/Prompter.h"
#include "ScriptedPrompter.h"
#include "grid/FTGrid.h"
#include "grid/FilesTableCtrl.h"
#include "shell/DirTreeCtrl.h"
#include "shell/WaitDialog.h"
#include "fio/FileIO.h"
#include "tag/MP3File.h"
#include "fio/SaveJournal.h"
#include "LogCapture.h"
#include "WindowManagerSession.h"

#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

namespace
{
// The main frame over a folder, with the prompter scripted.
class FailureMessages : public MainFrameFixture
{
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        m_prompts = std::make_unique<PrompterScope>(m_prompter);
    }
    void TearDown() override
    {
        fio::Faults::reset();
        MainFrameFixture::TearDown();
        m_prompts.reset();
    }

    void write(const wxString& name, int n) { ASSERT_TRUE(WriteAll(m_music.file(name), mp3maker::TaggedFile(n))); }
    void choose(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        m_frame->GetEventHandler()->ProcessEvent(event);
    }
    int column(const wxString& label) const
    {
        for (int c = 0; c < grid()->GetNumberCols(); ++c)
            if (grid()->GetColLabelValue(c) == label)
                return c;
        return -1;
    }
    FTGrid* grid() const { return FilesTableCtrl::Instance().grid(); }
    // Types a text over the cell of the row in the labelled column, as the user does,
    // and waits until the cell shows `shown` (the text itself when null).
    void typeInto(int row, const wxString& label, const char* text, const char* shown = nullptr)
    {
        const int col = column(label);
        ASSERT_GE(col, 0);
        grid()->SetGridCursor(row, col);
        grid()->SetFocus();
        Settle();
        grid()->EnableCellEditControl();
        ASSERT_TRUE_SOON(grid()->IsCellEditControlShown());
        wxUIActionSimulator sim;
        sim.Char('A', wxMOD_CONTROL); // the whole text in the editor
        sim.Text(text);
        sim.Char(WXK_RETURN);
        ASSERT_EQ_SOON(wxString::FromUTF8(shown ? shown : text), grid()->GetCellValue(row, col));
    }
    void typeName(int row, const char* text) { typeInto(row, wxS("Filename"), text); }
    // Each row's Filename cell and label ("1 *" for a modified file), a line each.
    wxString rows() const
    {
        wxString out;
        for (int row = 0; row < grid()->GetNumberRows(); ++row)
            out += grid()->GetRowLabelValue(row) + wxS(" | ") + grid()->GetCellValue(row, column(wxS("Filename"))) +
                   wxS("\n");
        return out;
    }
    // The messages asked so far, once there are `count` of them (or the wait gave up).
    const std::vector<ScriptedPrompter::Asked>& waitForMessages(size_t count)
    {
        SettleUntil([&] { return m_prompter.asked.size() >= count; });
        return m_prompter.asked;
    }

    TempDir m_music;
    ScriptedPrompter m_prompter;
    std::unique_ptr<PrompterScope> m_prompts;
};
// Another window's saves of files: each file's lock held as that save holds it, and a
// save's wait for such a lock long enough that only Stop ends it. The locks and the
// wait go however the test ends.
class OtherWindowsSaves
{
public:
    OtherWindowsSaves() { fio::Faults::setLockWait(ScaledBound(kWaitBound)); }
    ~OtherWindowsSaves()
    {
        for (const int fd : m_fds)
            if (fd >= 0)
                ::close(fd);
        fio::Faults::setLockWait(m_savedWait);
    }
    OtherWindowsSaves(const OtherWindowsSaves&) = delete;
    OtherWindowsSaves& operator=(const OtherWindowsSaves&) = delete;

    // Whether the file's lock could be taken.
    bool hold(const wxString& path)
    {
        m_fds.push_back(HoldAsAnotherWindowsSave(path));
        return m_fds.back() >= 0;
    }

private:
    std::chrono::milliseconds m_savedWait = fio::Faults::lockWait();
    std::vector<int> m_fds;
};
} // namespace

// A load that cannot read a file names it at the end and lists the others; a Save
// all whose new name is taken says that the file was not renamed and why, and the
// cell keeps the wanted name, the row modified.
TEST_F(FailureMessages, UnreadableFileAndRefusedNameAreNamedWithWhy)
{
    write(wxS("a.mp3"), 1);
    write(wxS("b.mp3"), 2);
    write(wxS("c.mp3"), 3);
    MorvelFrame* frame = buildFrame();
    fio::Faults::failAt(1, EIO); // the first file's open
    frame->dirTree().selectAndAnnounce(m_music.path());
    ASSERT_EQ(1u, waitForMessages(1).size());
    fio::Faults::reset();
    EXPECT_EQ(wxS("1 file could not be read and is not listed:\n") + m_music.file(wxS("a.mp3")) +
                  wxS(": open: Input/output error"),
              m_prompter.asked[0].text);
    ASSERT_EQ(2, grid()->GetNumberRows());
    EXPECT_EQ(m_music.path(), frame->statusLine()->GetStatusText(0));
    m_prompter.asked.clear();

    const int name = column(wxS("Filename"));
    ASSERT_GE(name, 0);
    ASSERT_EQ(wxS("b.mp3"), grid()->GetCellValue(0, name));
    typeName(0, "c.mp3");

    choose(ID_Menu_SaveAll);
    ASSERT_EQ(1u, waitForMessages(1).size());
    EXPECT_EQ(wxS("1 file could not be saved and stays modified:\n") + m_music.file(wxS("b.mp3")) +
                  wxS(": not renamed to \"c.mp3\" (rename: File exists)"),
              m_prompter.asked[0].text);
    EXPECT_EQ(wxS("Save all"), m_prompter.asked[0].caption);
    EXPECT_EQ(wxS("c.mp3"), grid()->GetCellValue(0, name));
    EXPECT_EQ(wxS("Lumivox *"), frame->GetTitle());
    EXPECT_EQ(mp3maker::TaggedFile(3), ReadAll(m_music.file(wxS("c.mp3"))));
}

// Links that lead to no readable file are named with why when the folder loads, and
// never opened: a link to itself and a link to a device.
TEST_F(FailureMessages, LinksLeftOutOfALoadAreNamedWithWhy)
{
    write(wxS("a.mp3"), 1);
    ASSERT_EQ(0, ::symlink("loop1.mp3", fio::PathBytes(m_music.file(wxS("loop1.mp3"))).c_str()));
    ASSERT_EQ(0, ::symlink("/dev/zero", fio::PathBytes(m_music.file(wxS("x.mp3"))).c_str()));
    MorvelFrame* frame = buildFrame();
    frame->dirTree().selectAndAnnounce(m_music.path());
    ASSERT_EQ(1u, waitForMessages(1).size());
    EXPECT_EQ(wxS("2 files could not be read and are not listed:\n") + m_music.file(wxS("loop1.mp3")) +
                  wxS(": open: Too many levels of symbolic links\n") + m_music.file(wxS("x.mp3")) +
                  wxS(": not a regular file"),
              m_prompter.asked[0].text);
    EXPECT_EQ(wxS("Load folder"), m_prompter.asked[0].caption);
    ASSERT_EQ_SOON(1, grid()->GetNumberRows());
    EXPECT_EQ(wxS("a.mp3"), grid()->GetCellValue(0, column(wxS("Filename"))));
}

// A "/" typed into a Filename cell becomes "_" in the new name, as on the rename
// page, and the user is told so; Save all gives the file that name in its folder.
TEST_F(FailureMessages, SlashTypedIntoAFilenameCellBecomesAnUnderscoreAndIsTold)
{
    write(wxS("a.mp3"), 1);
    MorvelFrame* frame = buildFrame();
    frame->dirTree().selectAndAnnounce(m_music.path());
    ASSERT_EQ_SOON(1, grid()->GetNumberRows());
    const int name = column(wxS("Filename"));
    ASSERT_GE(name, 0);
    typeInto(0, wxS("Filename"), "nodir/inside.mp3", "nodir_inside.mp3");
    ASSERT_EQ(1u, waitForMessages(1).size());
    EXPECT_EQ(wxS("A file name cannot hold \"/\": it was replaced by \"_\"."), m_prompter.asked[0].text);
    EXPECT_EQ(wxS("Filename"), m_prompter.asked[0].caption);
    EXPECT_EQ(wxS("Lumivox *"), frame->GetTitle());

    choose(ID_Menu_SaveAll);
    SettleUntil([&] { return frame->GetTitle() == wxS("Lumivox"); });
    EXPECT_EQ(wxS("Lumivox"), frame->GetTitle());
    EXPECT_EQ(mp3maker::TaggedFile(1), ReadAll(m_music.file(wxS("nodir_inside.mp3"))));
    EXPECT_FALSE(wxFileExists(m_music.file(wxS("a.mp3"))));
    EXPECT_FALSE(wxDirExists(m_music.file(wxS("nodir"))));
    EXPECT_EQ(1u, m_prompter.asked.size());
}

// Save all over a file cut short since it was read and one deleted meanwhile names
// each once, in its list; the toolkit says nothing besides, and the sound file is
// saved.
TEST_F(FailureMessages, EachSaveFailureIsSaidOnceInTheList)
{
    write(wxS("a.mp3"), 1);
    write(wxS("b.mp3"), 2);
    write(wxS("c.mp3"), 3);
    MorvelFrame* frame = buildFrame();
    frame->dirTree().selectAndAnnounce(m_music.path());
    ASSERT_EQ_SOON(3, grid()->GetNumberRows());
    FilesCollection& files = Singleton<FilesCollection>::Instance();
    for (int fnum = 0; fnum < files.count(); ++fnum)
    {
        files.file(fnum)->setField(MP3FieldCode::Title, wxS("New title"));
        files.noteModified(fnum);
    }
    const std::string cut = mp3maker::TaggedFile(1).substr(0, 40);
    ASSERT_TRUE(WriteAll(m_music.file(wxS("a.mp3")), cut));
    ASSERT_EQ(0, ::unlink(fio::PathBytes(m_music.file(wxS("b.mp3"))).c_str()));

    LogCapture log;
    choose(ID_Menu_SaveAll);
    ASSERT_EQ(1u, waitForMessages(1).size());
    Settle();
    EXPECT_EQ(1u, m_prompter.asked.size());
    EXPECT_EQ(wxS("Save all"), m_prompter.asked[0].caption);
    const wxString& text = m_prompter.asked[0].text;
    EXPECT_TRUE(text.StartsWith(wxS("2 files could not be saved and stay modified:\n") + m_music.file(wxS("a.mp3")) +
                                wxS(": ")))
        << text;
    EXPECT_TRUE(text.Contains(wxS("changed on disk since it was loaded; Rescan folder shows the new content"))) << text;
    EXPECT_TRUE(text.Contains(wxS("\n") + m_music.file(wxS("b.mp3")) + wxS(": open: No such file or directory"))) << text;
    EXPECT_TRUE(log.messages().empty()) << log.messages().front().utf8_string();
    EXPECT_EQ(cut, ReadAll(m_music.file(wxS("a.mp3"))));
    EXPECT_EQ("New title", MutagenTitle(m_music.file(wxS("c.mp3"))));
}

// A file that another program retagged after the folder was loaded: a title typed
// into its row and Save all name the file with the reason, the row stays modified
// and the file keeps the other program's tag; Rescan folder then shows it.
TEST_F(FailureMessages, FileChangedOnDiskSinceTheLoadIsNotWrittenOver)
{
    write(wxS("a.mp3"), 1);
    Backdate(m_music.file(wxS("a.mp3")));
    MorvelFrame* frame = buildFrame();
    frame->dirTree().selectAndAnnounce(m_music.path());
    ASSERT_EQ_SOON(1, grid()->GetNumberRows());
    std::string out;
    ASSERT_EQ(0, RunPython(R"(
import sys
from mutagen.id3 import ID3, TIT2
t = ID3(sys.argv[1])
t.add(TIT2(encoding=3, text='Tagged elsewhere'))
t.save(sys.argv[1])
)",
                           {m_music.file(wxS("a.mp3")).utf8_string()}, out))
        << out;
    const std::string retagged = ReadAll(m_music.file(wxS("a.mp3")));

    const int title = column(wxS("Title"));
    typeInto(0, wxS("Title"), "Typed here");

    choose(ID_Menu_SaveAll);
    ASSERT_EQ(1u, waitForMessages(1).size());
    EXPECT_EQ(wxS("1 file could not be saved and stays modified:\n") + m_music.file(wxS("a.mp3")) +
                  wxS(": changed on disk since it was loaded; Rescan folder shows the new content"),
              m_prompter.asked[0].text);
    EXPECT_EQ(wxS("Save all"), m_prompter.asked[0].caption);
    Settle();
    SaveScreenshot(frame, wxS("changed-on-disk"));
    EXPECT_EQ(wxS("Typed here"), grid()->GetCellValue(0, title));
    EXPECT_EQ(wxS("Lumivox *"), frame->GetTitle());
    EXPECT_TRUE(Singleton<FilesCollection>::Instance().file(0)->isModified());
    EXPECT_TRUE(ReadAll(m_music.file(wxS("a.mp3"))) == retagged);
    EXPECT_EQ("Tagged elsewhere", MutagenTitle(m_music.file(wxS("a.mp3"))));

    m_prompter.asked.clear();
    m_prompter.answers.push_back(Prompter::Answer::No);   // the changes made here are dropped
    choose(ID_Menu_Rescan);
    ASSERT_EQ_SOON(wxS("Tagged elsewhere"), grid()->GetCellValue(0, title));
    EXPECT_EQ(wxS("Lumivox"), frame->GetTitle());
}

// A desktop whose opener starts and then fails (exit status 3): Help names the
// manual, Play the file it tried last; the window went on meanwhile.
TEST_F(FailureMessages, DesktopThatOpensNothingIsToldForHelpAndPlay)
{
    TempDir bin;
    const wxString log = bin.file(wxS("opened"));
    const wxString opener = bin.file(wxS("xdg-open"));
    ASSERT_TRUE(WriteAll(opener, "#!/bin/sh\necho \"$1\" >> '" + fio::PathBytes(log) + "'\n"
                                 "echo 'xdg-open: no method available' >&2\nexit 3\n"));
    ASSERT_EQ(0, ::chmod(fio::PathBytes(opener).c_str(), 0755));
    EnvVar path("PATH", bin.path()); // back however the test ends
    write(wxS("a.mp3"), 1);
    write(wxS("b.mp3"), 2);
    MorvelFrame* frame = buildFrame();
    frame->dirTree().selectAndAnnounce(m_music.path());
    ASSERT_EQ_SOON(2, grid()->GetNumberRows());

    choose(ID_Menu_Help);
    const wxString manual = ProgramFolder() + wxS("/LumivoxManual.html");
    ASSERT_EQ(1u, waitForMessages(1).size());
    EXPECT_EQ(wxS("Nothing on this desktop opens ") + manual, m_prompter.asked[0].text);
    EXPECT_EQ(wxS("Help"), m_prompter.asked[0].caption);
    EXPECT_EQ(m_music.path(), frame->statusLine()->GetStatusText(0));

    const MP3File* current = CurrentFile::Instance()->file();
    ASSERT_NE(nullptr, current);
    const wxString currentPath = Singleton<FilesCollection>::Instance().filePath(current);
    grid()->SelectAll();
    choose(ID_Menu_Play);
    ASSERT_EQ(2u, waitForMessages(2).size());
    EXPECT_EQ(wxS("Nothing on this desktop opens ") + currentPath, m_prompter.asked[1].text);
    EXPECT_EQ(wxS("Play"), m_prompter.asked[1].caption);
    // The playlist first, then the current file.
    const std::string opened = ReadAll(log);
    EXPECT_NE(std::string::npos, opened.find(".m3u8\n" + fio::PathBytes(currentPath) + "\n")) << opened;
}

// "&Patterns prompt..." is on and not checked: its pane starts hidden. Menu help never
// blanks the folder field of the status line, also when a highlight comes after
// the menu closed. A line break in a file name shows as one sign in its cell.
TEST_F(FailureMessages, SmallThingsOfTheWindow)
{
    ASSERT_TRUE(WriteAll(m_music.file(wxS("two\nlines.mp3")), mp3maker::TaggedFile(1)));
    MorvelFrame* frame = buildFrame();
    frame->dirTree().selectAndAnnounce(m_music.path());
    ASSERT_EQ_SOON(1, grid()->GetNumberRows());
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    wxMenuBar* bar = frame->GetMenuBar();
    EXPECT_TRUE(bar->IsEnabled(ID_Menu_PatternsPrompt));
    EXPECT_FALSE(bar->IsChecked(ID_Menu_PatternsPrompt));

    const wxString folder = m_music.path();
    ASSERT_EQ(folder, frame->statusLine()->GetStatusText(0));
    wxMenu* help = bar->GetMenu(bar->FindMenu(wxS("Help")));
    ASSERT_NE(nullptr, help);
    for (int id : {int(ID_Menu_Help), int(wxID_NONE)})
    {
        wxMenuEvent highlight(wxEVT_MENU_HIGHLIGHT, id, help);
        frame->ProcessWindowEvent(highlight);
        EXPECT_EQ(folder, frame->statusLine()->GetStatusText(0)) << id;
        wxMenuEvent close(wxEVT_MENU_CLOSE, wxID_ANY, help);
        frame->ProcessWindowEvent(close);
    }
    EXPECT_EQ(folder, frame->statusLine()->GetStatusText(0));

    const int name = column(wxS("Filename"));
    ASSERT_GE(name, 0);
    ASSERT_EQ(1, grid()->GetNumberRows());
    EXPECT_EQ(wxS("two\u23CElines.mp3"), grid()->GetCellValue(0, name));
    SaveScreenshot(frame, wxS("line_break_name"));
    EXPECT_FALSE(Singleton<FilesCollection>::Instance().file(0)->isModified());
}

// Save all of a file whose ID3v2.4 tag holds frames that version 2.3 cannot hold:
// the save's one message names the file and what was left out, and no other window
// of the toolkit opens. A folder with a file whose ID3v2 tag is over 8 MiB lists it
// and names it in the load's message.
TEST_F(FailureMessages, SaveAndLoadNameWhatTheyLeftOutInTheirOneMessage)
{
    std::string frames;
    for (const auto& [id, text] : std::vector<std::pair<std::string, std::string>>{{"TIT2", "Old"}, {"TMOO", "Calm"}})
        frames += mp3maker::Frame(id, std::string(1, '\0') + text);
    frames += std::string(64, '\0');
    ASSERT_TRUE(WriteAll(m_music.file(wxS("a.mp3")), "ID3" + std::string{4, 0, 0} +
                                                         mp3maker::SyncSafe(uint32_t(frames.size())) + frames +
                                                         mp3maker::MpegFrames(3)));
    ASSERT_TRUE(WriteAll(m_music.file(wxS("big.mp3")), mp3maker::Id3v23({{"TIT2", "Big"}}, 0, mp3maker::Apic(9u << 20)) +
                                                           mp3maker::MpegFrames(3) +
                                                           mp3maker::Id3v1("Old title", "Some Artist", "An Album")));
    LogCapture log;
    MorvelFrame* frame = buildFrame();
    frame->dirTree().selectAndAnnounce(m_music.path());
    ASSERT_EQ(1u, waitForMessages(1).size());
    EXPECT_EQ(wxS("1 file is listed without its ID3v2 tag, which is larger than the 8 MiB this program reads; that "
                  "tag cannot be changed here:\n") +
                  m_music.file(wxS("big.mp3")),
              m_prompter.asked[0].text);
    EXPECT_EQ(wxS("Load folder"), m_prompter.asked[0].caption);
    ASSERT_EQ_SOON(2, grid()->GetNumberRows());
    EXPECT_EQ(wxS("Old title"), grid()->GetCellValue(1, column(wxS("Title"))));
    m_prompter.asked.clear();

    FilesCollection& files = Singleton<FilesCollection>::Instance();
    files.file(0)->setField(MP3FieldCode::Title, wxS("New title"));
    files.noteModified(0);
    choose(ID_Menu_SaveAll);
    ASSERT_EQ(1u, waitForMessages(1).size());
    SettleUntil([&] { return frame->GetTitle() == wxS("Lumivox"); });
    EXPECT_EQ(1u, m_prompter.asked.size());
    EXPECT_EQ(wxS("1 file was saved with something left out:\n") + m_music.file(wxS("a.mp3")) +
                  wxS(": saved without the mood (TMOO), which an ID3v2.3 tag cannot hold"),
              m_prompter.asked[0].text);
    EXPECT_EQ(wxS("Save all"), m_prompter.asked[0].caption);
    EXPECT_TRUE(log.messages().empty()) << log.messages().front().utf8_string();
    EXPECT_EQ("New title", MutagenTitle(m_music.file(wxS("a.mp3"))));
}

// An edit of the settings file while the program runs stays when the window closes,
// beside what the program writes then.
TEST_F(FailureMessages, SettingsEditedWhileTheProgramRunsStayAtTheEnd)
{
    buildFrame();
    ASSERT_TRUE(WriteAll(settingsFile(), ReadAll(settingsFile()) + "[Lookup]\nmusicbrainz=http://127.0.0.1:1\n"));
    destroyFrame();
    std::unique_ptr<wxFileConfig> cfg = OpenSettingsFile(settingsFile(), wxS("Lumivox"), wxS("Test"));
    cfg->DisableAutoSave();
    EXPECT_EQ(wxS("http://127.0.0.1:1"), cfg->Read(wxS("/Lookup/musicbrainz"), wxString()));
    EXPECT_TRUE(cfg->HasEntry(wxS("/Main/amPerspective")));
}

// On a disk without RENAME_NOREPLACE and whose names ignore letter case (SMB, or NFS
// over vfat), typed names are given on Save all, a change of letter case included. A
// name that another file holds there is refused: the cell keeps the wanted name and
// the row its mark, through the next Save all too, until Undo takes the name back.
TEST_F(FailureMessages, RenamesOnADiskWithoutTheFlagAndWithoutLetterCase)
{
    write(wxS("a.mp3"), 1);
    write(wxS("b.mp3"), 2);
    write(wxS("c.mp3"), 3);
    MorvelFrame* frame = buildFrame();
    frame->dirTree().selectAndAnnounce(m_music.path());
    ASSERT_EQ_SOON(3, grid()->GetNumberRows());
    typeName(0, "A.mp3");
    typeName(1, "New b.mp3");
    typeName(2, "A.MP3");   // A.mp3 once the first row is saved

    fio::Faults::setQuirks({EINVAL, EOPNOTSUPP, true});
    const wxString refused = wxS("1 file could not be saved and stays modified:\n") + m_music.file(wxS("c.mp3")) +
                             wxS(": not renamed to \"A.MP3\" (rename: File exists)");
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE(round);
        m_prompter.asked.clear();
        choose(ID_Menu_SaveAll);
        ASSERT_EQ(1u, waitForMessages(1).size());
        EXPECT_EQ(refused, m_prompter.asked[0].text);
        EXPECT_EQ(wxS("1   | A.mp3\n2   | New b.mp3\n3 * | A.MP3\n"), rows());
        EXPECT_EQ(wxS("Lumivox *"), frame->GetTitle());
        EXPECT_EQ((std::vector<wxString>{wxS("A.mp3"), wxS("New b.mp3"), wxS("c.mp3")}), FolderNames(m_music.path()));
    }
    SaveScreenshot(frame, wxS("refused-rename-kept"));
    EXPECT_EQ(mp3maker::TaggedFile(1), ReadAll(m_music.file(wxS("A.mp3"))));
    EXPECT_EQ(mp3maker::TaggedFile(2), ReadAll(m_music.file(wxS("New b.mp3"))));
    EXPECT_EQ(mp3maker::TaggedFile(3), ReadAll(m_music.file(wxS("c.mp3"))));

    // Undo takes the wanted name back; nothing is left to save.
    choose(ID_Menu_Undo);
    EXPECT_EQ_SOON(wxS("1   | A.mp3\n2   | New b.mp3\n3   | c.mp3\n"), rows());
    EXPECT_EQ_SOON(wxS("Lumivox"), frame->GetTitle());
}

// The loaded folder renamed by another program: Save all names each file with why and
// the rows keep their marks; Rescan folder says the folder cannot be read and keeps
// the grid as it was.
TEST_F(FailureMessages, FolderThatWentAwayIsToldAndTheGridStays)
{
    write(wxS("a.mp3"), 1);
    write(wxS("b.mp3"), 2);
    MorvelFrame* frame = buildFrame();
    frame->dirTree().selectAndAnnounce(m_music.path());
    ASSERT_EQ_SOON(2, grid()->GetNumberRows());
    typeName(0, "x.mp3");
    typeName(1, "y.mp3");
    const wxString moved = m_music.path() + wxS("-moved");
    ASSERT_TRUE(wxRenameFile(m_music.path(), moved));
    struct PutBack
    {
        wxString from, to;
        ~PutBack() { wxRenameFile(from, to); }
    } putBack{moved, m_music.path()};

    choose(ID_Menu_SaveAll);
    ASSERT_EQ(1u, waitForMessages(1).size());
    EXPECT_EQ(wxS("2 files could not be saved and stay modified:\n") + m_music.file(wxS("a.mp3")) +
                  wxS(": open: No such file or directory\n") + m_music.file(wxS("b.mp3")) +
                  wxS(": open: No such file or directory"),
              m_prompter.asked[0].text);
    EXPECT_EQ(wxS("1 * | x.mp3\n2 * | y.mp3\n"), rows());
    EXPECT_EQ(wxS("Lumivox *"), frame->GetTitle());

    m_prompter.asked.clear();
    choose(ID_Menu_Rescan);
    ASSERT_EQ(1u, waitForMessages(1).size());
    EXPECT_EQ(wxS("The folder ") + m_music.path() +
                  wxS(" could not be read: No such file or directory.\nThe files shown stay as they were."),
              m_prompter.asked[0].text);
    Settle();
    EXPECT_EQ(wxS("1 * | x.mp3\n2 * | y.mp3\n"), rows());
    EXPECT_EQ(wxS("Lumivox *"), frame->GetTitle());
    EXPECT_EQ(m_music.path(), frame->statusLine()->GetStatusText(0));
    SaveScreenshot(frame, wxS("folder-gone-grid-kept"));
    EXPECT_EQ((std::vector<wxString>{wxS("a.mp3"), wxS("b.mp3")}), FolderNames(moved));
}

// A save of a file with a second name, killed while it rewrote the file in place:
// the next folder load puts the file back, and its one message names the file; no
// window of the toolkit opens besides.
TEST_F(FailureMessages, InterruptedSavePutBackAtTheLoadIsInItsMessage)
{
    TempDir state, others;
    EnvVar stateHome("XDG_STATE_HOME", state.path());
    const wxString path = m_music.file(wxS("a.mp3"));
    const std::string original = mp3maker::TaggedFile(1);
    const auto entries = [] {
        std::vector<wxString> out;
        for (const wxString& name : FolderNames(fio::SaveJournal::Folder()))
            if (!name.EndsWith(wxS(".new")))
                out.push_back(name);
        return out;
    };
    // The first checked call at which a kill leaves the file part rewritten, the
    // entry committed and the backup beside the file.
    bool interrupted = false;
    for (long n = 1; n < 400 && !interrupted; ++n)
    {
        for (const TempDir* d : {&m_music, &others})
            for (const wxString& name : FolderNames(d->path()))
                ::unlink(fio::PathBytes(d->file(name)).c_str());
        for (const wxString& name : FolderNames(fio::SaveJournal::Folder()))
            ::unlink(fio::PathBytes(fio::SaveJournal::Folder() + wxS("/") + name).c_str());
        ASSERT_TRUE(WriteAll(path, original));
        ASSERT_EQ(0, ::link(fio::PathBytes(path).c_str(), fio::PathBytes(others.file(wxS("a.mp3"))).c_str()));
        ChildProcess child([&] {
            MP3File f(CommonTag);
            if (!f.load(path))
                return 2;
            f.setField(MP3FieldCode::Comment, wxString(wxS('q'), 3000));
            fio::Faults::exitAt(n);   // the n-th call ends the child, as a kill would
            return f.save() ? 3 : 4;
        });
        ASSERT_TRUE(child.started());
        const std::optional<int> status = child.wait(ScaledBound(std::chrono::seconds(60)));
        ASSERT_TRUE(status && WIFEXITED(*status));
        ASSERT_NE(3, WEXITSTATUS(*status)) << "the save ended before its entry was committed";
        interrupted = !entries().empty() && wxFileExists(fio::RewriteFile::BackupPath(path)) &&
                      ReadAll(path) != original;
    }
    ASSERT_TRUE(interrupted);

    LogCapture log;
    MorvelFrame* frame = buildFrame();
    frame->dirTree().selectAndAnnounce(m_music.path());
    ASSERT_EQ(1u, waitForMessages(1).size());
    EXPECT_EQ(wxS("1 file was put back as it was before a save of it was interrupted:\n") + path,
              m_prompter.asked[0].text);
    EXPECT_EQ(wxS("Load folder"), m_prompter.asked[0].caption);
    ASSERT_EQ_SOON(1, grid()->GetNumberRows());
    EXPECT_EQ(wxS("Title number 1"), grid()->GetCellValue(0, column(wxS("Title"))));
    SaveScreenshot(frame, wxS("interrupted-save-put-back"));
    EXPECT_TRUE(log.messages().empty()) << log.messages().front().utf8_string();
    EXPECT_TRUE(original == ReadAll(path));
    EXPECT_EQ("Title number 1", MutagenTitle(path));
    EXPECT_EQ(std::vector<wxString>{wxS("a.mp3")}, FolderNames(m_music.path()));
    EXPECT_TRUE(entries().empty());
}

// Rescan selected files over files whose interrupted rewrite in place another
// window is saving: the wait shows the progress dialog, and its Stop button ends
// the wait and the command. The file waited for is named, the other stays as it
// was; both stay listed.
TEST_F(FailureMessages, RescanWaitingForAnotherWindowsSaveShowsTheProgressAndStops)
{
    TempDir state;
    EnvVar stateHome("XDG_STATE_HOME", state.path());
    OtherWindowsSaves saves;
    write(wxS("a.mp3"), 1);
    write(wxS("b.mp3"), 2);
    buildFrame()->dirTree().selectAndAnnounce(m_music.path());
    ASSERT_EQ_SOON(2, grid()->GetNumberRows());
    std::string torn[2];
    for (int i = 0; i < 2; ++i)
    {
        const wxString path = m_music.file(i == 0 ? wxS("a.mp3") : wxS("b.mp3"));
        torn[i] = mp3maker::TaggedFile(i + 1);
        torn[i].replace(0, 64, std::string(64, 'x'));
        LeaveInterruptedSave(path, mp3maker::TaggedFile(i + 1), torn[i]);
        ASSERT_TRUE(saves.hold(path));
    }
    grid()->SelectAll();
    Settle();

    WaitDialog& dialog = WaitDialog::Instance();
    bool seen = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (seen || !dialog.IsShown())
            return;
        seen = true;
        EXPECT_EQ(wxS("Reading tag data"), dialog.GetTitle());
        EXPECT_FALSE(grid()->IsEnabled());
        SaveScreenshot(&dialog, wxS("rescan-waits"));
        ClickCentre(dialog.FindWindow(WaitDialog::ID_Stop));
    });
    timer.Start(50);
    choose(ID_Menu_RescanFiles);
    timer.Stop();

    EXPECT_TRUE(seen);
    ASSERT_EQ(1u, waitForMessages(1).size());
    EXPECT_EQ(wxS("1 file could not be read and stays as it was:\n") + m_music.file(wxS("a.mp3")) +
                  wxS(": open: another program is saving it"),
              m_prompter.asked[0].text);
    EXPECT_EQ(wxS("Rescan selected files"), m_prompter.asked[0].caption);
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_TRUE(grid()->IsEnabled());
    EXPECT_EQ(2, grid()->GetNumberRows());
    EXPECT_TRUE(ReadAll(m_music.file(wxS("a.mp3"))) == torn[0]);
    EXPECT_TRUE(ReadAll(m_music.file(wxS("b.mp3"))) == torn[1]);
}

// Save and Save all of a file that another window is saving, under a window manager
// (whose frames the dialog learns of only after it was made): while the save waits,
// the progress dialog is laid out as for any save (its Stop button labelled and
// whole, the window at least the size its content needs) and says what it waits
// for; Stop ends the wait, and the file stays as it was.
TEST_F(FailureMessages, SaveWaitingForAnotherWindowsSaveSaysWhatItWaitsForAndStops)
{
    std::optional<WindowManagerSession> wm;
    if (WindowManagerSession::Installed())
        wm.emplace();
    OtherWindowsSaves saves;
    write(wxS("a.mp3"), 1);
    buildFrame()->dirTree().selectAndAnnounce(m_music.path());
    ASSERT_EQ_SOON(1, grid()->GetNumberRows());
    const wxString path = m_music.file(wxS("a.mp3"));
    const std::string before = ReadAll(path);
    ASSERT_TRUE(saves.hold(path));
    for (const auto& [command, name] : {std::pair{int(ID_Menu_Save), "save"}, {int(ID_Menu_SaveAll), "save-all"}})
    {
        SCOPED_TRACE(name);
        typeInto(0, wxS("Title"), name);
        grid()->SetGridCursor(0, 0);
        Settle();
        WaitDialog& dialog = WaitDialog::Instance();
        bool seen = false;
        const size_t asked = m_prompter.asked.size();
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (seen || !dialog.IsShown())
                return;
            seen = true;
            WaitPainted(&dialog);
            EXPECT_EQ(wxS("Saving files"), dialog.GetTitle());
            EXPECT_TRUE(dialog.waitingLine()->IsShown());
            EXPECT_EQ(wxS("Waiting for another window of this program, which is saving \"a.mp3\""),
                      dialog.waitingLine()->GetLabel());
            wxWindow* stop = dialog.FindWindow(WaitDialog::ID_Stop);
            EXPECT_EQ(wxS("&Stop"), stop->GetLabel());
            EXPECT_GE(stop->GetSize().y, stop->GetBestSize().y);
            EXPECT_GE(stop->GetSize().x, stop->GetBestSize().x);
            const wxSize needed = dialog.GetSizer()->GetMinSize();
            EXPECT_GE(dialog.GetClientSize().y, needed.y);
            EXPECT_GE(dialog.GetClientSize().x, needed.x);
            SaveScreenshot(&dialog, wxString::FromUTF8(name) + wxS("-waits-for-another-window"));
            ClickCentre(stop);
        });
        timer.Start(50);
        choose(command);
        timer.Stop();
        EXPECT_TRUE(seen);
        ASSERT_EQ(asked + 1, waitForMessages(asked + 1).size());
        EXPECT_FALSE(dialog.IsShown());
        EXPECT_TRUE(grid()->IsEnabled());
        EXPECT_TRUE(ReadAll(path) == before);
    }
}

// Save all of two files, the second of which another window is saving: the progress
// window opens at the size of its first layout and keeps it when its line of what it
// waits for appears (Stop does not move under the pointer), and after it.
TEST_F(FailureMessages, SaveAllProgressKeepsItsSizeWhenItStartsWaiting)
{
    OtherWindowsSaves saves;
    write(wxS("a.mp3"), 1);
    write(wxS("b.mp3"), 2);
    buildFrame()->dirTree().selectAndAnnounce(m_music.path());
    ASSERT_EQ_SOON(2, grid()->GetNumberRows());
    typeInto(0, wxS("Title"), "first");
    typeInto(1, wxS("Title"), "second");
    ASSERT_TRUE(saves.hold(m_music.file(wxS("b.mp3"))));

    WaitDialog& dialog = WaitDialog::Instance();
    wxWindow* stop = dialog.FindWindow(WaitDialog::ID_Stop);
    // The layout the dialog shows with, and every one it takes while shown.
    std::vector<std::pair<wxSize, wxRect>> layouts;
    const auto note = [&] {
        const std::pair<wxSize, wxRect> now{dialog.GetSize(), stop->GetRect()};
        if (layouts.empty() || layouts.back() != now)
            layouts.push_back(now);
    };
    const auto onShow = [&](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown())
            note();
    };
    const auto onSize = [&](wxSizeEvent& event) {
        event.Skip();
        if (dialog.IsShown())
            note();
    };
    dialog.Bind(wxEVT_SHOW, onShow);
    dialog.Bind(wxEVT_SIZE, onSize);
    bool waited = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (waited || !dialog.IsShown() || dialog.waitingLine()->GetLabel().empty())
            return;
        waited = true;
        WaitPainted(&dialog);
        note();
        EXPECT_TRUE(dialog.waitingLine()->IsShown());
        EXPECT_GE(dialog.GetClientSize().y, dialog.GetSizer()->GetMinSize().y);
        SaveScreenshot(&dialog, wxS("save-all-waits"));
        ClickCentre(stop);
    });
    timer.Start(20);
    choose(ID_Menu_SaveAll);
    timer.Stop();
    dialog.Unbind(wxEVT_SHOW, onShow);
    dialog.Unbind(wxEVT_SIZE, onSize);

    EXPECT_TRUE(waited);
    ASSERT_FALSE(layouts.empty());
    for (const auto& layout : layouts)
    {
        EXPECT_EQ(layouts.front().first, layout.first);
        EXPECT_EQ(layouts.front().second, layout.second);
    }
    ASSERT_EQ(1u, waitForMessages(1).size());
    EXPECT_FALSE(dialog.IsShown());
}

namespace
{
// A save of a file of the album folder interrupted during its rewrite in place,
// and the folder renamed away (as a disk unplugged) before the program starts.
class StartWithAFolderAway : public FailureMessages
{
protected:
    void SetUp() override
    {
        m_state.emplace("XDG_STATE_HOME", m_stateHome.path());
        MakeDir(album());
        const std::string original = mp3maker::TaggedFile(1);
        std::string torn = original;
        torn.replace(0, 64, std::string(64, 'x'));
        ASSERT_TRUE(WriteAll(path(), original));
        LeaveInterruptedSave(path(), original, torn);
        ASSERT_EQ(0, ::rename(fio::PathBytes(album()).c_str(), fio::PathBytes(away()).c_str()));
        FailureMessages::SetUp();
    }
    void TearDown() override
    {
        FailureMessages::TearDown();
        m_state.reset();
    }
    wxString album() const { return m_music.file(wxS("Album")); }
    wxString away() const { return m_elsewhere.file(wxS("Album")); }
    wxString path() const { return album() + wxS("/a.mp3"); }

    TempDir m_stateHome, m_elsewhere;
    std::optional<EnvVar> m_state;
};
} // namespace

// The program's start says once, after its window is shown, that an interrupted
// save waits in a folder that is not there; once the folder is back, its load puts
// the file back and says so, and the file is the one from before that save.
TEST_F(StartWithAFolderAway, StartSaysWhereASaveWaitsAndTheFolderLoadPutsItBack)
{
    m_frame = CreateMainFrame();
    ShowMainFrame(m_frame, wxString());
    ASSERT_EQ(1u, waitForMessages(1).size());
    EXPECT_EQ(wxS("A save that was interrupted waits in a folder that is not there now (a disk not connected, a "
                  "folder renamed); the file is put back when that folder is loaded again:\n") +
                  album(),
              m_prompter.asked[0].text);
    EXPECT_EQ(wxS("Interrupted saves"), m_prompter.asked[0].caption);
    EXPECT_TRUE(FolderNames(fio::SaveJournal::Folder()).empty());

    ASSERT_EQ(0, ::rename(fio::PathBytes(away()).c_str(), fio::PathBytes(album()).c_str()));
    m_frame->dirTree().selectAndAnnounce(album());
    ASSERT_EQ(2u, waitForMessages(2).size());
    EXPECT_EQ(wxS("1 file was put back as it was before a save of it was interrupted:\n") + path(),
              m_prompter.asked[1].text);
    ASSERT_EQ_SOON(1, grid()->GetNumberRows());
    EXPECT_EQ(wxS("Title number 1"), grid()->GetCellValue(0, column(wxS("Title"))));
    SaveScreenshot(m_frame, wxS("interrupted-save-put-back-when-its-folder-is-back"));
    EXPECT_TRUE(mp3maker::TaggedFile(1) == ReadAll(path()));
    EXPECT_EQ("Title number 1", MutagenTitle(path()));
    EXPECT_EQ(std::vector<wxString>{wxS("a.mp3")}, FolderNames(album()));
}
