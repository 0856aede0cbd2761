/*
 * Tests ColumnsDialog on its own, fed the v1 and general column tables, with no header or grid.
 * Each test builds a dialog through make, which connects both shown signals to logs of (title,
 * shown) pairs. Buttons are pressed by sending a button event to the button's handler. The tests
 * cover list contents and order, the page opened for each tag mode, the meaning of Ok and Cancel,
 * updates through onColumnShown, and the resize limits. TearDown deletes the dialog before
 * destroying its parent frame, then settles so the frame's pending destruction runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/frame.h>
#include <wx/notebook.h>

#include "Screenshot.h"
#include "grid/ColumnsDialog.h"

namespace
{
class ColumnsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxS("columns"));
        m_frame->Show();
    }
    void TearDown() override
    {
        delete m_dialog;
        m_frame->Destroy();
        Settle();
    }
    ColumnsDialog& make(TagMode mode)
    {
        // The tables are fixture members, so they live at least as long as the dialog, which is
        // deleted by the test or in TearDown.
        m_dialog = new ColumnsDialog(m_frame, mode, ViewOf(m_v1), ViewOf(m_v2));
        m_dialog->m_v1Shown.connect([this](const wxString& t, bool s) { m_v1Log.emplace_back(t, s); });
        m_dialog->m_v2Shown.connect([this](const wxString& t, bool s) { m_v2Log.emplace_back(t, s); });
        return *m_dialog;
    }
    // Clicks a button as the toolkit reports it.
    void press(int id)
    {
        // wxDynamicCast yields null when the window is missing or is not a button; the ASSERT then
        // leaves press, not the test.
        auto* button = wxDynamicCast(m_dialog->FindWindow(id), wxButton);
        ASSERT_TRUE(button);
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
        Settle();
    }
    // The search is case-sensitive and returns wxNOT_FOUND when the title is absent.
    static int itemOf(wxCheckListBox* list, const wxString& title) { return list->FindString(title, true); }

    wxFrame* m_frame = nullptr;
    ColumnsDialog* m_dialog = nullptr;
    std::vector<FTColHeaderItem> m_v1 = Id3v1ColumnTable();
    std::vector<FTColHeaderItem> m_v2 = GeneralColumnTable();
    std::vector<std::pair<wxString, bool>> m_v1Log, m_v2Log;
};
} // namespace

TEST_F(ColumnsDialogTest, ListsTheRealColumnsSortedWithTheirMarks)
{
    ColumnsDialog& dlg = make(CommonTag);
    EXPECT_EQ(wxS("Customize columns"), dlg.GetTitle());
    for (TagMode mode : {Id3v1Tag, Id3v2Tag})
    {
        wxCheckListBox* list = dlg.list(mode);
        const auto& records = mode == Id3v1Tag ? m_v1 : m_v2;
        // The test expects 17 items on the ID3v1 page and 42 on the general page.
        ASSERT_EQ(mode == Id3v1Tag ? 17u : 42u, list->GetCount());
        std::vector<wxString> items;
        for (unsigned i = 0; i < list->GetCount(); ++i)
            items.push_back(list->GetString(i));
        // The toolkit's sorted list orders without regard to case ("Bitrate", "BPM").
        EXPECT_TRUE(std::is_sorted(items.begin(), items.end(),
                                   [](const wxString& a, const wxString& b) { return a.CmpNoCase(b) < 0; }));
        for (const FTColHeaderItem& r : records)
            if (r.code != 47)
            {
                const int at = itemOf(list, r.title);
                ASSERT_NE(wxNOT_FOUND, at) << r.title;
                EXPECT_EQ(r.visible, list->IsChecked(at)) << r.title;
            }
    }
    EXPECT_EQ(wxS("General, ID3v2"), dlg.notebook()->GetPageText(0));
    EXPECT_EQ(wxS("ID3v1"), dlg.notebook()->GetPageText(1));
}

TEST_F(ColumnsDialogTest, OpensOnThePageOfTheTagMode)
{
    struct Case
    {
        TagMode mode;
        int page;
    };
    // Only Id3v1Tag opens on page 1; CommonTag, Id3v2Tag and CurrentTag all open on page 0.
    for (const Case& c : {Case{Id3v1Tag, 1}, Case{CommonTag, 0}, Case{Id3v2Tag, 0}, Case{CurrentTag, 0}})
    {
        make(c.mode);
        EXPECT_EQ(c.page, m_dialog->notebook()->GetSelection()) << c.mode;
        // Switching to a mode of the other page flips the selection, so the expected page is 1 -
        // page.
        m_dialog->setTagMode(c.mode == Id3v1Tag ? CommonTag : Id3v1Tag);
        EXPECT_EQ(1 - c.page, m_dialog->notebook()->GetSelection()) << c.mode;
        // A fresh dialog is built each round; m_dialog is set to null so that TearDown's delete
        // does nothing.
        delete m_dialog;
        m_dialog = nullptr;
    }
}

TEST_F(ColumnsDialogTest, OkAnnouncesEveryMarkAndCancelRestoresThem)
{
    make(CommonTag);
    wxCheckListBox* v2 = m_dialog->list(Id3v2Tag);
    const int artist = itemOf(v2, wxS("Artist"));
    m_dialog->Show();
    // The dialog is shown and painted before any button is pressed.
    WaitPainted(m_dialog);
    v2->Check(artist, false);
    press(wxID_OK);
    EXPECT_FALSE(m_dialog->IsShown());
    // Ok announces every item of both lists, changed or not: 17 for ID3v1 and 42 for the general
    // page.
    ASSERT_EQ(17u, m_v1Log.size());
    ASSERT_EQ(42u, m_v2Log.size());
    // Announcements come in list order, so the log index equals the item index.
    EXPECT_EQ(std::make_pair(wxString(wxS("Artist")), false), m_v2Log[artist]);
    const auto shown = std::count_if(m_v2Log.begin(), m_v2Log.end(), [](const auto& e) { return e.second; });
    // After Artist is unchecked, the test expects 7 columns to be announced as shown.
    EXPECT_EQ(7, shown);

    // Again without a change: the same announcements.
    auto before = m_v2Log;
    m_v2Log.clear();
    press(wxID_OK);
    EXPECT_EQ(before, m_v2Log);

    // Cancel puts back the marks of the last Ok and announces nothing.
    m_v1Log.clear();
    m_v2Log.clear();
    v2->Check(artist, true);
    // The first ID3v1 item is toggled, whatever its state was.
    m_dialog->list(Id3v1Tag)->Check(0, !m_dialog->list(Id3v1Tag)->IsChecked(0));
    const bool v1First = m_dialog->list(Id3v1Tag)->IsChecked(0);
    press(wxID_CANCEL);
    EXPECT_FALSE(v2->IsChecked(artist));
    // Cancel puts the item back to its state at the last Ok.
    EXPECT_EQ(!v1First, m_dialog->list(Id3v1Tag)->IsChecked(0));
    EXPECT_TRUE(m_v1Log.empty());
    EXPECT_TRUE(m_v2Log.empty());
}

TEST_F(ColumnsDialogTest, ColumnShownBySetIsRememberedAcrossCancel)
{
    make(CommonTag);
    wxCheckListBox* v2 = m_dialog->list(Id3v2Tag);
    wxCheckListBox* v1 = m_dialog->list(Id3v1Tag);
    // A column hidden through the header menu of the general set (title case ignored).
    m_dialog->onColumnShown(wxS("ALBUM"), false, Id3v2Tag);
    EXPECT_FALSE(v2->IsChecked(itemOf(v2, wxS("Album"))));
    EXPECT_TRUE(v1->IsChecked(itemOf(v1, wxS("Album"))));
    m_dialog->onColumnShown(wxS("Lyrics"), true, Id3v1Tag);
    EXPECT_TRUE(v1->IsChecked(itemOf(v1, wxS("Lyrics"))));
    // An unknown title changes nothing and raises no failure.
    m_dialog->onColumnShown(wxS("No such column"), true, Id3v1Tag);

    // Cancel keeps the marks set through onColumnShown, so those marks count as saved.
    press(wxID_CANCEL);
    EXPECT_FALSE(v2->IsChecked(itemOf(v2, wxS("Album"))));
    EXPECT_TRUE(v1->IsChecked(itemOf(v1, wxS("Lyrics"))));
    press(wxID_OK);
    const auto album = std::find_if(m_v2Log.begin(), m_v2Log.end(), [](const auto& e) { return e.first == wxS("Album"); });
    ASSERT_NE(m_v2Log.end(), album);
    EXPECT_FALSE(album->second);
}

TEST_F(ColumnsDialogTest, OnlyTheHeightChanges)
{
    make(CommonTag);
    const wxSize size = m_dialog->GetSize();
    // The test expects a starting height of 450, a minimum height of 320, and a width fixed by
    // equal minimum and maximum.
    EXPECT_EQ(450, size.y);
    EXPECT_EQ(320, m_dialog->GetMinSize().y);
    EXPECT_EQ(size.x, m_dialog->GetMinSize().x);
    EXPECT_EQ(size.x, m_dialog->GetMaxSize().x);
    EXPECT_EQ(-1, m_dialog->GetMaxSize().y);
    // The requested size is clamped: the width stays as it was and a height of 200 rises to the
    // minimum of 320.
    m_dialog->SetSize(600, 200);
    EXPECT_EQ(size.x, m_dialog->GetSize().x);
    EXPECT_EQ(320, m_dialog->GetSize().y);
}
