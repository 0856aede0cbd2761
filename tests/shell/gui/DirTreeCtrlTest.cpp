#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>
#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/dirctrl.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include "TempSettings.h"
#include "Screenshot.h"
#include "TestSupport.h"
#include "core/FolderHistory.h"
#include "core/ProgressUi.h"
#include "core/Prompter.h"
#include "ScriptedPrompter.h"
#include "shell/DirTreeCtrl.h"

namespace
{
using Announced = std::vector<std::pair<wxString, bool>>;

// A host frame with the folder pane, over a private tree of folders:
//   A/, A/one/, A/two/deep/, B/, C/
// with the settings in a private file.
class DirTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* sub : {"A", "A/one", "A/two", "A/two/deep", "B", "C"})
            MakeDir(dir(sub));
        m_settings = std::make_unique<TempSettings>();
    }

    void TearDown() override
    {
        destroyPane();
        m_settings.reset();
    }

    wxString dir(const char* sub) const { return m_root.path() + wxS("/") + wxString::FromUTF8(sub); }

    // Builds the host frame and the pane, and listens to its announcements.
    void buildPane()
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxS("Folders"), wxPoint(20, 20), wxSize(360, 600));
        m_tree = std::make_unique<DirTreeCtrl>(m_frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_tree->getPanel(), 1, wxEXPAND);
        m_frame->SetSizer(sizer);
        m_conn = m_tree->connect([this](const wxString& path, bool subfolders) {
            m_announced.emplace_back(path, subfolders);
        });
        m_frame->Show();
        m_frame->Layout();
        WaitPainted(m_frame);
    }

    // The frame's shutdown order: the pane object (it writes its settings), then the frame.
    void destroyPane()
    {
        if (!m_frame)
            return;
        m_conn.disconnect();
        m_tree.reset();
        m_frame->Destroy();
        m_frame = nullptr;
        Settle();
    }

    // Types into the path box as the user does, then presses the go button.
    void typeAndGo(const wxString& text)
    {
        typeIntoBox(text);
        clickGo();
    }
    // The same with Enter in the box.
    void typeAndEnter(const wxString& text)
    {
        typeIntoBox(text);
        PressHandledKey(WXK_RETURN);
    }
    void typeIntoBox(const wxString& text)
    {
        wxComboBox* box = m_tree->pathBox();
        box->SetFocus();
        box->SelectAll();
        Settle();
        wxUIActionSimulator sim;
        if (text.empty())
            sim.Char(WXK_BACK);
        else
            sim.Text(text.utf8_str());
        ASSERT_EQ_SOON(text, box->GetValue());
    }
    void clickGo() { ClickCentre(m_tree->goButton()); }

    wxTreeCtrl* treeCtrl() const { return m_tree->tree()->GetTreeCtrl(); }
    wxTreeItemId itemOf(const wxString& path) const
    {
        m_tree->tree()->ExpandPath(path);
        return treeCtrl()->GetSelection();
    }
    // A double click on the item, as the user gives it (apart from the last one by
    // more than twice the double-click time, or it would be a triple click).
    void doubleClick(const wxTreeItemId& item)
    {
        wxTreeCtrl* tree = treeCtrl();
        tree->EnsureVisible(item);
        PassDoubleClickTime();
        PassDoubleClickTime();
        wxRect rect;
        ASSERT_TRUE(tree->GetBoundingRect(item, rect, true));
        DoubleClickAtScreen(tree->ClientToScreen(rect.GetPosition() + wxPoint(4, rect.height / 2)));
    }

    std::vector<wxString> history() const
    {
        const wxArrayString items = m_tree->pathBox()->GetStrings();
        return {items.begin(), items.end()};
    }

    TempDir m_root;
    std::unique_ptr<TempSettings> m_settings;
    wxFrame* m_frame = nullptr;
    std::unique_ptr<DirTreeCtrl> m_tree;
    boost::signals2::connection m_conn;
    Announced m_announced;
};
} // namespace

TEST_F(DirTreeTest, GoButtonAnnouncesOnlyANewFolder)
{
    buildPane();
    EXPECT_TRUE(m_announced.empty()) << "nothing is announced at start";
    EXPECT_EQ(wxS("Folders"), m_tree->getPanel()->GetName());
    EXPECT_EQ(wxS("Enter a path here"), m_tree->pathBox()->GetHint());

    typeAndGo(dir("A"));
    EXPECT_EQ_SOON((Announced{{dir("A"), false}}), m_announced);
    EXPECT_EQ(std::vector<wxString>{dir("A")}, history());
    EXPECT_EQ(dir("A"), m_tree->lastPath());
    SaveScreenshot(m_frame, wxS("folder-tree"));

    // The folder already loaded: nothing, no history entry.
    typeAndGo(dir("A"));
    EXPECT_EQ(1u, m_announced.size());
    EXPECT_EQ(1u, history().size());

    // An empty box does nothing.
    typeAndGo(wxString());
    EXPECT_EQ(1u, m_announced.size());

    // The subfolders box travels with the next announcement; Enter in the box does
    // what the go button does.
    m_tree->subfoldersBox()->SetValue(true);
    typeAndEnter(dir("B"));
    EXPECT_EQ_SOON((std::pair<wxString, bool>(dir("B"), true)), m_announced.back());
    EXPECT_EQ((std::vector<wxString>{dir("B"), dir("A")}), history());
    // A trailing "/" names the same folder.
    typeAndEnter(dir("C") + wxS("/"));
    EXPECT_EQ_SOON(dir("C"), m_announced.back().first);
    EXPECT_EQ(dir("C"), m_tree->currentPath());
    EXPECT_EQ(3u, m_announced.size());
}

// A folder that does not exist loads nothing, not the nearest folder that does
// (with "Search in subfolders" that could be the whole disk): the user is told.
TEST_F(DirTreeTest, AFolderThatDoesNotExistIsReportedAndLoadsNothing)
{
    buildPane();
    ScriptedPrompter prompter;
    PrompterScope scope(prompter);
    m_tree->subfoldersBox()->SetValue(true);
    typeAndGo(dir("A"));
    ASSERT_EQ_SOON(1u, m_announced.size());

    for (const wxString& typed : {dir("B/missing"), dir("missing/deeper"), wxString(wxS("relative/path"))})
    {
        SCOPED_TRACE(typed);
        const size_t asked = prompter.asked.size();
        typeAndGo(typed);
        ASSERT_EQ_SOON(asked + 1, prompter.asked.size());
        EXPECT_EQ(ScriptedPrompter::Asked::Message, prompter.asked.back().kind);
        EXPECT_EQ(wxS("The folder ") + typed + wxS(" does not exist."), prompter.asked.back().text);
        EXPECT_EQ(1u, m_announced.size());
        EXPECT_EQ(dir("A"), m_tree->currentPath());
        EXPECT_EQ(dir("A"), m_tree->lastPath());
        EXPECT_EQ(std::vector<wxString>{dir("A")}, history());
    }
    // The folder given at start and the folder chooser's answer go the same way.
    m_tree->selectAndAnnounce(dir("C/gone"));
    EXPECT_EQ(wxS("The folder ") + dir("C/gone") + wxS(" does not exist."), prompter.asked.back().text);
    EXPECT_EQ(1u, m_announced.size());
}

// The tree lists a folder once; a folder made later is missing from that listing
// but loads when typed or chosen: the listing where the walk stops is read again.
TEST_F(DirTreeTest, AFolderMadeAfterTheTreeListedItsParentLoads)
{
    buildPane();
    ScriptedPrompter prompter;
    PrompterScope scope(prompter);
    // Both listed before the new folders are made.
    const wxTreeItemId b = itemOf(dir("B"));
    ASSERT_EQ(0u, treeCtrl()->GetChildrenCount(b, false));
    const wxTreeItemId a = itemOf(dir("A"));
    ASSERT_EQ(2u, treeCtrl()->GetChildrenCount(a, false));
    MakeDir(dir("A/three"));
    MakeDir(dir("A/new"));
    MakeDir(dir("A/new/inner"));
    MakeDir(dir("B/made"));

    typeAndGo(dir("A/three"));
    ASSERT_EQ_SOON(1u, m_announced.size());
    EXPECT_EQ(dir("A/three"), m_announced.back().first);
    EXPECT_EQ(dir("A/three"), m_tree->currentPath());

    typeAndEnter(dir("A/new/inner"));
    ASSERT_EQ_SOON(2u, m_announced.size());
    EXPECT_EQ(dir("A/new/inner"), m_announced.back().first);
    EXPECT_EQ(dir("A/new/inner"), m_tree->currentPath());
    EXPECT_EQ(dir("A/new/inner"), m_tree->lastPath());

    prompter.paths = {dir("B/made")};
    m_tree->openFolder();
    ASSERT_EQ(3u, m_announced.size());
    EXPECT_EQ(dir("B/made"), m_announced.back().first);
    EXPECT_EQ(dir("B/made"), m_tree->currentPath());
    EXPECT_EQ(1u, prompter.asked.size()) << "only the folder chooser was shown";
    SaveScreenshot(m_frame, wxS("folder-tree-new-folder"));
}

TEST_F(DirTreeTest, ANewPathOnAFullHistoryPushesOutTheOldest)
{
    std::vector<wxString> stored;
    for (int i = 0; i < 8; ++i)
    {
        stored.push_back(m_root.path() + wxString::Format(wxS("/old%d"), i));
        MakeDir(stored.back());
    }
    FolderHistory::Write(ConfigEx::Get(), stored, stored[0]);
    buildPane();
    ASSERT_EQ(stored, history());

    typeAndGo(dir("C"));
    std::vector<wxString> expected = {dir("C")};
    expected.insert(expected.end(), stored.begin(), stored.end() - 1);
    EXPECT_EQ_SOON(expected, history());
    EXPECT_EQ(dir("C"), m_tree->pathBox()->GetValue());

    // An entry that is there already is neither moved nor doubled.
    typeAndGo(stored[3]);
    EXPECT_EQ_SOON(stored[3], m_announced.back().first);
    EXPECT_EQ(expected, history());
}

TEST_F(DirTreeTest, DoubleClickLoadsAnotherFolderAndOnlyTogglesTheLoadedOne)
{
    buildPane();
    typeAndGo(dir("A"));
    ASSERT_EQ_SOON(1u, m_announced.size());
    const wxTreeItemId a = treeCtrl()->GetSelection();
    ASSERT_TRUE(treeCtrl()->IsExpanded(a));

    doubleClick(a);
    EXPECT_FALSE_SOON(treeCtrl()->IsExpanded(a));
    doubleClick(a);
    EXPECT_TRUE_SOON(treeCtrl()->IsExpanded(a));
    EXPECT_EQ(1u, m_announced.size());

    const wxTreeItemId two = itemOf(dir("A/two"));
    treeCtrl()->Collapse(two);
    doubleClick(two);
    ASSERT_EQ_SOON(2u, m_announced.size());
    EXPECT_EQ(dir("A/two"), m_announced.back().first);
    EXPECT_TRUE(treeCtrl()->IsExpanded(two));
    EXPECT_EQ(dir("A/two"), m_tree->lastPath());
    EXPECT_EQ(1u, history().size()) << "only typed paths are remembered";
}

TEST_F(DirTreeTest, ASubfolderIsListedOnlyWhenExpanded)
{
    // Files beside the subfolders, and a folder of files alone.
    for (const char* file : {"A/one/a.mp3", "A/one/.b.mp3", "A/two/c.mp3"})
        ASSERT_TRUE(WriteAll(dir(file), "x"));
    buildPane();
    const wxTreeItemId a = itemOf(dir("A"));
    ASSERT_TRUE(a.IsOk());
    wxTreeCtrl* tree = treeCtrl();
    ASSERT_EQ(2u, tree->GetChildrenCount(a, false));

    wxTreeItemIdValue cookie;
    const wxTreeItemId one = tree->GetFirstChild(a, cookie);
    const wxTreeItemId two = tree->GetNextChild(a, cookie);
    EXPECT_EQ(wxS("one"), tree->GetItemText(one));
    EXPECT_EQ(wxS("two"), tree->GetItemText(two));
    // Every folder shows an expander, and holds no items until it is expanded.
    for (const wxTreeItemId& item : {one, two})
    {
        EXPECT_TRUE(tree->ItemHasChildren(item));
        EXPECT_EQ(0u, tree->GetChildrenCount(item, false));
    }
    tree->Expand(two);
    EXPECT_EQ(1u, tree->GetChildrenCount(two, false));
    // A folder without subfolders loses its expander once it was opened.
    tree->Expand(one);
    EXPECT_FALSE(tree->ItemHasChildren(one));
}

TEST_F(DirTreeTest, RebuiltPaneShowsTheSavedStateAndLoadsNothing)
{
    buildPane();
    typeAndGo(dir("C"));
    typeAndGo(dir("A/two"));
    m_tree->subfoldersBox()->SetValue(true);
    destroyPane();
    m_settings->reopen();
    m_announced.clear();

    buildPane();
    EXPECT_TRUE(m_announced.empty());
    EXPECT_EQ(dir("A/two"), m_tree->currentPath());
    EXPECT_FALSE(treeCtrl()->IsExpanded(treeCtrl()->GetSelection())) << "selected but closed";
    EXPECT_TRUE(m_tree->subfoldersBox()->GetValue());
    EXPECT_EQ((std::vector<wxString>{dir("A/two"), dir("C")}), history());
    EXPECT_EQ(dir("A/two"), m_tree->pathBox()->GetValue());
    EXPECT_TRUE(m_tree->lastPath().empty());

    // Rescan before any load announces the restored folder, and again after.
    m_tree->rescan();
    m_tree->rescan();
    EXPECT_EQ((Announced{{dir("A/two"), true}, {dir("A/two"), true}}), m_announced);
}

// The folder restored at start is selected, not loaded: the restored path in the box
// loads it; once loaded, it is not read again (Rescan does that).
TEST_F(DirTreeTest, TheSelectedFolderLoadsWhenTypedUntilItIsLoaded)
{
    buildPane();
    typeAndGo(dir("C"));
    destroyPane();
    m_settings->reopen();
    m_announced.clear();

    buildPane();
    ASSERT_EQ(dir("C"), m_tree->currentPath());
    ASSERT_EQ(dir("C"), m_tree->pathBox()->GetValue());
    typeAndEnter(dir("C"));
    EXPECT_EQ_SOON((Announced{{dir("C"), false}}), m_announced);
    typeAndEnter(dir("C"));
    EXPECT_EQ(1u, m_announced.size());
}

TEST_F(DirTreeTest, RescanAnnouncesTheLoadedFolderNotTheSelectedOne)
{
    buildPane();
    typeAndGo(dir("B"));
    itemOf(dir("C"));
    ASSERT_EQ(dir("C"), m_tree->currentPath());
    m_tree->rescan();
    EXPECT_EQ(dir("B"), m_announced.back().first);
}

TEST_F(DirTreeTest, OpenFolderAnnouncesTheChoiceAndLeavesTheHistory)
{
    buildPane();
    ScriptedPrompter prompter;
    PrompterScope scope(prompter);
    typeAndGo(dir("A"));
    ASSERT_EQ_SOON(1u, m_announced.size());

    prompter.paths = {dir("A"), dir("C")};
    m_tree->openFolder(); // the folder already loaded
    m_tree->openFolder();
    m_tree->openFolder(); // cancelled
    EXPECT_EQ((Announced{{dir("A"), false}, {dir("A"), false}, {dir("C"), false}}), m_announced);
    EXPECT_EQ(std::vector<wxString>{dir("A")}, history());
    EXPECT_EQ(dir("C"), m_tree->lastPath());
    ASSERT_EQ(3u, prompter.asked.size());
    EXPECT_EQ(ScriptedPrompter::Asked::Folder, prompter.asked[0].kind);
    EXPECT_EQ(wxS("Choose folder:"), prompter.asked[0].text);
    EXPECT_EQ(dir("A"), prompter.asked[0].caption) << "starts at the tree's folder";
}

TEST_F(DirTreeTest, NothingHappensDuringALongOperation)
{
    buildPane();
    ScriptedPrompter prompter;
    PrompterScope scope(prompter);
    prompter.paths = {dir("C")};
    itemOf(dir("B"));
    {
        LongOperation busy;
        typeAndGo(dir("A"));
        doubleClick(treeCtrl()->GetSelection());
        m_tree->openFolder();
        m_tree->rescan();
    }
    EXPECT_TRUE(m_announced.empty());
    EXPECT_TRUE(history().empty());
    EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(DirTreeTest, RefreshShowsNewFoldersAndKeepsTheSelection)
{
    buildPane();
    itemOf(dir("B"));
    MakeDir(dir("B/new"));
    wxBitmapButton* refresh = m_tree->refreshButton();
    wxCommandEvent click(wxEVT_BUTTON, refresh->GetId());
    click.SetEventObject(refresh);
    refresh->ProcessWindowEvent(click);
    EXPECT_EQ_SOON(dir("B"), m_tree->currentPath());
    EXPECT_EQ(1u, treeCtrl()->GetChildrenCount(treeCtrl()->GetSelection(), false));
    EXPECT_TRUE(m_announced.empty());
}

TEST_F(DirTreeTest, CtrlVPastesIntoThePathBox)
{
    buildPane();
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject(dir("C")));
    wxTheClipboard->Close();
    m_tree->pathBox()->SetFocus();
    Settle();
    wxUIActionSimulator().Char('V', wxMOD_CONTROL);
    EXPECT_EQ_SOON(dir("C"), m_tree->pathBox()->GetValue());
    EXPECT_TRUE(m_announced.empty());
}
