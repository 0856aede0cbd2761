/*
 * Tests for the placeholder prompt. Each test builds a PromptCtrl on a panel in a test frame over
 * temporary settings, and records in order every text its m_inserted signal sends. The tests can
 * also close and reopen the prompt, so its shown table is written to the settings and read back.
 * They check the rows of each table, the inserts a click sends, the colour that follows the
 * pointer, and which tab buttons each tag mode offers. They also check that stored words that do
 * not match are ignored, and that the PromptPane prompt neither colours nor inserts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>
#include <wx/frame.h>
#include <wx/generic/stattextg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

#include "TempSettings.h"
#include "Screenshot.h"
#include "core/ConfigEx.h"
#include "panels/processor/PromptCtrl.h"
#include "panels/processor/PromptPane.h"

namespace
{
// A prompt on a panel of a test frame, with what it announced.
class Prompt : public ::testing::Test
{
protected:
    void SetUp() override { m_settings = std::make_unique<TempSettings>(); }
    // The prompt and frame go before the settings, so anything the prompt writes as it closes
    // lands in this test's private settings rather than after they are dropped.
    void TearDown() override
    {
        close();
        m_settings.reset();
    }

    // The fixture owns the PromptCtrl, while its windows belong to the panel and so to the frame.
    // The scoped connection in m_conn keeps m_emitted filling until the connection is replaced or
    // the fixture ends.
    PromptCtrl& open(const wxString& name, bool forFilenames, bool readOnly = false)
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxS("Prompt"), wxPoint(30, 30), wxSize(480, 420));
        auto* panel = new wxPanel(m_frame);
        m_prompt = std::make_unique<PromptCtrl>(panel, name, forFilenames, readOnly);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_prompt->sizer(), 1, wxEXPAND);
        panel->SetSizer(sizer);
        m_conn = m_prompt->m_inserted.connect([this](const wxString& text) { m_emitted.push_back(text); });
        m_frame->Show();
        WaitPainted(m_frame);
        return *m_prompt;
    }
    void close()
    {
        // The prompt object is released before its frame is destroyed. Settle lets the pending
        // destroy run, so a following open starts with no old windows left.
        m_prompt.reset();
        if (m_frame)
            m_frame->Destroy();
        m_frame = nullptr;
        Settle();
    }
    void reopen(const wxString& name, bool forFilenames)
    {
        close();
        // The settings are written to the file and read back between close and open, so the new
        // prompt sees only what was stored.
        m_settings->reopen();
        open(name, forFilenames);
    }
    // Returns once the table is shown.
    void clickTab(int table)
    {
        // A click is handled through the event loop, so this waits until the shown table has
        // changed before the test goes on.
        ClickCentre(m_prompt->tabButton(table));
        ASSERT_EQ_SOON(table, m_prompt->shownTable());
    }
    static std::vector<wxString> captions(const PromptCtrl& prompt, int table)
    {
        std::vector<wxString> out;
        // In each row pair, first is the caption label and second is the display. Only the
        // captions are collected.
        for (const auto& row : prompt.rows(table))
            out.push_back(row.first->GetLabel());
        return out;
    }
    static void moveTo(wxWindow* window)
    {
        // The pointer lands 3 pixels inside the top-left corner, so it is over this window and not
        // over a neighbour.
        wxUIActionSimulator().MouseMove(window->GetScreenRect().GetLeftTop() + wxPoint(3, 3));
        Settle();
    }
    // The tables whose tab buttons are shown.
    std::set<int> offered() const
    {
        std::set<int> out;
        // tabButton can be null (the file-name prompt has no File button), so null is checked
        // before IsShown.
        for (int t = 0; t < PromptTableCount; ++t)
            if (m_prompt->tabButton(t) && m_prompt->tabButton(t)->IsShown())
                out.insert(t);
        return out;
    }

    std::unique_ptr<TempSettings> m_settings;
    wxFrame* m_frame = nullptr;
    std::unique_ptr<PromptCtrl> m_prompt;
    boost::signals2::scoped_connection m_conn;
    std::vector<wxString> m_emitted;
};
} // namespace

TEST_F(Prompt, FileNamePromptRows)
{
    PromptCtrl& prompt = open(wxS("TBF_PP"), true);
    // With forFilenames set, no File button exists. The main table still has eleven rows, the last
    // three with empty captions.
    EXPECT_EQ(nullptr, prompt.tabButton(PromptFile));
    const std::vector<wxString> expected = {wxS("Title : "), wxS("Artist : "), wxS("Album : "), wxS("Year : "),
                                            wxS("Genre : "), wxS("Track : "),  wxS("Comment : "), wxS("Skip : "),
                                            wxString(),      wxString(),       wxString()};
    EXPECT_EQ(expected, captions(prompt, PromptMain));
    EXPECT_EQ(PromptMain, prompt.shownTable());
    EXPECT_TRUE(prompt.tabButton(PromptMain)->GetValue());
}

TEST_F(Prompt, EveryPageHasElevenRowsOfOneHeight)
{
    PromptCtrl& prompt = open(wxS("FR_PP"), false);
    std::set<int> heights;
    wxSize blockSize;
    // Every table is shown in turn. Caption and display heights all go into one set, so a set of
    // size 1 means one height across every row of every table. The block size measured on table 0
    // is the reference for the rest.
    for (int table = 0; table < PromptTableCount; ++table)
    {
        clickTab(table);
        ASSERT_EQ(table, prompt.shownTable());
        EXPECT_TRUE(prompt.tabButton(table)->GetValue());
        const auto rows = prompt.rows(table);
        ASSERT_EQ(11u, rows.size());
        for (const auto& row : rows)
        {
            EXPECT_TRUE(row.first->IsShownOnScreen());
            heights.insert(row.first->GetSize().y);
            heights.insert(row.second->GetSize().y);
        }
        if (table == 0)
            blockSize = prompt.sizer()->GetSize();
        EXPECT_EQ(blockSize, prompt.sizer()->GetSize()) << "a tab change does not resize the block";
    }
    EXPECT_EQ(1u, heights.size());
    SaveScreenshot(m_frame, wxS("prompt-web"));
}

TEST_F(Prompt, ClicksEmitTheInsertedText)
{
    PromptCtrl& prompt = open(wxS("FR_PP"), false);
    // Row 1 of the main table is Title and sends "%T". Web row 0 sends "%web_file%", and its
    // tooltip shows that same text.
    ClickCentre(prompt.rows(PromptMain)[1].second);
    clickTab(PromptWeb);
    ClickCentre(prompt.rows(PromptWeb)[0].first);
    EXPECT_EQ_SOON((std::vector<wxString>{wxS("%T"), wxS("%web_file%")}), m_emitted);
    EXPECT_EQ(wxS("%web_file%"), prompt.rows(PromptWeb)[0].first->GetToolTipText());
    // A click on the pressed tab keeps it.
    clickTab(PromptWeb);
    EXPECT_TRUE(prompt.tabButton(PromptWeb)->GetValue());
    EXPECT_EQ(PromptWeb, prompt.shownTable());
}

TEST_F(Prompt, ThePointerColoursARow)
{
    PromptCtrl& prompt = open(wxS("FR_PP"), false);
    wxGenericStaticText* caption = prompt.rows(PromptMain)[2].first;
    wxGenericStaticText* display = prompt.rows(PromptMain)[2].second;
    // The pointer colours only the part under it: moving from the caption to the display gives the
    // caption back its caption colour. Leaving both for a tab button turns the display black
    // again.
    moveTo(caption);
    EXPECT_EQ_SOON(PromptCtrl::HoverColour(), caption->GetForegroundColour());
    moveTo(display);
    EXPECT_EQ_SOON(PromptCtrl::HoverColour(), display->GetForegroundColour());
    EXPECT_EQ(PromptCtrl::CaptionColour(), caption->GetForegroundColour());
    moveTo(prompt.tabButton(PromptMain));
    EXPECT_EQ_SOON(*wxBLACK, display->GetForegroundColour());
}

TEST_F(Prompt, Id3v1ModeOffersMainAndFileAndEachModeKeepsItsTab)
{
    PromptCtrl& prompt = open(wxS("FR_PP"), false);
    // Extra is chosen in ID3v2 mode. ID3v1 mode offers only Main and File and falls back to Main.
    // After File is chosen there, ID3v2 shows five buttons and Extra again, and going back to
    // ID3v1 returns to File.
    clickTab(PromptExtra);
    prompt.setMode(Id3v1Tag);
    EXPECT_EQ_SOON((std::set<int>{PromptMain, PromptFile}), offered());
    EXPECT_EQ(PromptMain, prompt.shownTable());
    clickTab(PromptFile);
    prompt.setMode(Id3v2Tag);
    EXPECT_EQ_SOON(5u, offered().size());
    EXPECT_EQ(PromptExtra, prompt.shownTable());
    prompt.setMode(Id3v1Tag);
    EXPECT_EQ(PromptFile, prompt.shownTable());
    EXPECT_TRUE(prompt.tabButton(PromptFile)->GetValue());
    EXPECT_FALSE(prompt.tabButton(PromptExtra)->GetValue());

    // Both come back, the mode's own shown at the start.
    reopen(wxS("FR_PP"), false);
    EXPECT_EQ(PromptExtra, m_prompt->shownTable());
    m_prompt->setMode(Id3v1Tag);
    EXPECT_EQ(PromptFile, m_prompt->shownTable());
}

TEST_F(Prompt, StoredWordsThatDoNotFitAreIgnored)
{
    // The keys /PP/<name>/v2/ and /PP/<name>/v1/ hold the stored table of each mode. Here all
    // three stored words are ignored and Main is shown; "more" under v1 names a table ID3v1 does
    // not offer. Once "more" is stored under v2, it is taken.
    ConfigEx::Get().writeString(wxS("/PP/FR_PP/v2/"), wxS("Web"));
    ConfigEx::Get().writeString(wxS("/PP/TBF_PP/v2/"), wxS("file"));
    ConfigEx::Get().writeString(wxS("/PP/TBF_PP/v1/"), wxS("more"));
    open(wxS("FR_PP"), false);
    EXPECT_EQ(PromptMain, m_prompt->shownTable());
    reopen(wxS("TBF_PP"), true);
    EXPECT_EQ(PromptMain, m_prompt->shownTable());
    m_prompt->setMode(Id3v1Tag);
    EXPECT_EQ(PromptMain, m_prompt->shownTable());
    close();
    ConfigEx::Get().writeString(wxS("/PP/TBF_PP/v2/"), wxS("more"));
    reopen(wxS("TBF_PP"), true);
    EXPECT_EQ(PromptMore, m_prompt->shownTable());
}

TEST_F(Prompt, PaneIsReadOnly)
{
    // The pane goes into the fixture's frame, so TearDown's close destroys it. The pane object
    // itself is released at the end of the test.
    m_frame = new wxFrame(nullptr, wxID_ANY, wxS("Patterns prompt"), wxPoint(30, 30), wxSize(480, 420));
    auto pane = std::make_unique<PromptPane>(m_frame);
    m_frame->Show();
    WaitPainted(m_frame);
    std::vector<wxString> emitted;
    boost::signals2::scoped_connection conn =
        pane->m_prompt->m_inserted.connect([&](const wxString& text) { emitted.push_back(text); });
    for (int table = 0; table < PromptTableCount; ++table)
        EXPECT_NE(nullptr, pane->m_prompt->tabButton(table));
    // In the pane, all tables have buttons, but the display keeps its colour under the pointer, a
    // click sends nothing, and there is no tooltip.
    wxGenericStaticText* display = pane->m_prompt->rows(PromptMain)[1].second;
    const wxColour normal = display->GetForegroundColour();
    moveTo(display);
    EXPECT_EQ(normal, display->GetForegroundColour());
    ClickCentre(display);
    EXPECT_TRUE(emitted.empty());
    EXPECT_EQ(wxString(), display->GetToolTipText());
    SaveScreenshot(m_frame, wxS("patterns-prompt-pane"));
    pane.reset();
}
