// The lyrics pane's text takes a paste as every other entry does: within the one text
// budget whole, above it refused at once with the reason.
#include "PanelsGuiSupport.h"

#include <memory>
#include <wx/aui/auibar.h>

#include "CommandIds.h"
#include "Mp3Maker.h"
#include "ScriptedPrompter.h"
#include "Singleton.h"
#include "TempSettings.h"
#include "core/CoreSession.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/ProgressUi.h"
#include "core/TextClipboard.h"
#include "core/UndoHistory.h"
#include "panels/lyrics/LyricsCtrl.h"
#include "shell/LongTextEntry.h"
#include "tag/CurrentTagMode.h"
#include "tag/Lyric.h"
#include "tag/MP3File.h"

namespace
{
using namespace mp3maker;

const wxString kLyrics = wxS("First line\nSecond line");

// A lyrics pane in a test frame over one file, "a.mp3", whose lyrics are kLyrics.
class LyricsPaneGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProgressUi::Install(&m_progress);
        m_session = std::make_unique<CoreSession>();
        CurrentTagMode::Instance()->set(Id3v2Tag);
        const std::string uslt = Frame("USLT", std::string(1, '\0') + "eng" + std::string(1, '\0') +
                                                   std::string(kLyrics.utf8_str()));
        ASSERT_TRUE(WriteAll(m_dir.file(wxS("a.mp3")), Id3v23({{"TIT2", "First"}}, 64, uslt) + MpegFrames(3)));
        ASSERT_TRUE(Singleton<FilesCollection>::Instance().fill(m_dir.path(), false));
        m_frame = new wxFrame(nullptr, wxID_ANY, wxS("Lyrics"), wxPoint(30, 30), wxSize(420, 500));
        m_pane = new LyricsCtrl(m_frame, wxS("LyricsT"));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_pane, 1, wxEXPAND);
        m_frame->SetSizer(sizer);
        m_frame->Show();
        m_frame->Layout();
        ASSERT_TRUE(WaitPainted(m_frame));
        FilesChanger::Instance().setCurrentFile(0);
        ASSERT_EQ_SOON(kLyrics, EntryText(text()));
    }
    void TearDown() override
    {
        m_frame->Destroy();
        Settle();
        m_session.reset();
        ProgressUi::Uninstall(&m_progress);
    }

    wxTextCtrl* text() { return m_pane->text(); }
    wxString stored() { return FilesChanger::Instance().file(0)->getLyric(0, Id3v2Tag).text(); }
    bool toolEnabled(int id)
    {
        m_pane->toolBar()->UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
        return m_pane->toolBar()->GetToolEnabled(id);
    }
    // A click on a tool, with the pointer.
    void clickTool(int id)
    {
        wxAuiToolBar* bar = m_pane->toolBar();
        bar->UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
        bar->Refresh();
        Settle();
        const wxRect r = bar->GetToolRect(id);
        ClickAtScreen(bar->ClientToScreen(r.GetPosition() + wxPoint(r.width / 2, r.height / 2)));
    }
    // Ctrl+A, Ctrl+V in the text, as a user replaces it with what was copied.
    void pasteOverAll()
    {
        ASSERT_TRUE(FocusByPointer(text()));
        PressKey('A', wxMOD_CONTROL);
        PressKey('V', wxMOD_CONTROL);
    }

    TempSettings m_settings;
    TempDir m_dir;
    HeadlessProgress m_progress;
    ScriptedPrompter m_prompter;
    PrompterScope m_prompts{m_prompter};
    std::unique_ptr<CoreSession> m_session;
    wxFrame* m_frame = nullptr;
    LyricsCtrl* m_pane = nullptr;
};
} // namespace

// 20 MB are refused at once with the budget's reason, the text and the file as they
// were; a megabyte is taken whole, the control showing its first lines only, and
// "Save changes to tag" stores it whole as one step, which Undo takes back.
TEST_F(LyricsPaneGuiTest, PasteKeepsTheTextBudget)
{
    ASSERT_TRUE(TextClipboard::Put(wxString(wxS('x'), 20000000)));
    pasteOverAll();
    ASSERT_TRUE_SOON(!m_prompter.asked.empty());
    EXPECT_EQ(wxS("Text too long"), m_prompter.asked.back().caption);
    EXPECT_EQ(wxS("Nothing was changed: a text of 20,000,000 characters is more than one change writes "
                  "(16,777,216 characters, 64 MB in memory). Use a shorter text."),
              m_prompter.asked.back().text);
    EXPECT_EQ(kLyrics, EntryText(text()));
    EXPECT_FALSE(toolEnabled(ID_Tool_LyricsApply));

    wxString megabyte;
    for (int i = 0; i < 10000; ++i)
        megabyte += wxString::Format(wxS("Line %05d "), i + 1) + wxString(wxS('y'), 88) + wxS('\n');
    const size_t asked = m_prompter.asked.size();
    ASSERT_TRUE(TextClipboard::Put(megabyte));
    pasteOverAll();
    ASSERT_TRUE_SOON(EntryText(text()) == megabyte);
    EXPECT_TRUE(EntryHoldsLongText(text()));
    EXPECT_LT(text()->GetValue().length(), size_t(20000));
    EXPECT_TRUE(text()->GetValue().StartsWith(wxS("Line 00001 ")));
    EXPECT_EQ(asked, m_prompter.asked.size());
    SaveScreenshot(m_frame, wxS("lyrics-pane-megabyte"));

    // Copy takes it whole.
    TextClipboard::Put(wxS("other"));
    PressKey('C', wxMOD_CONTROL);
    EXPECT_EQ_SOON(megabyte, TextClipboard::Get());

    const size_t steps = UndoHistory::Instance().count();
    ASSERT_TRUE(toolEnabled(ID_Tool_LyricsApply));
    clickTool(ID_Tool_LyricsApply);
    ASSERT_EQ_SOON(steps + 1, UndoHistory::Instance().count());
    EXPECT_EQ(megabyte, stored());
    EXPECT_EQ(megabyte, EntryText(text()));

    UndoHistory::Instance().undo();
    EXPECT_EQ(kLyrics, stored());
    EXPECT_EQ_SOON(kLyrics, EntryText(text()));
    EXPECT_FALSE(EntryHoldsLongText(text()));
    EXPECT_TRUE(text()->IsEditable());
}
