/*
 * Checks the main frame's menu bar, tool bar and status line on a frame made by the fixture's
 * buildFrame. The helpers in the anonymous namespace turn a wxMenuBar into text in two ways. Dump,
 * DumpMenuBar and DumpSubmenus write one line per item, which the tests compare with raw-string
 * expectations. States writes a map from a caption/id path to the enabled flag, and Switched diffs
 * that map before and after a change to get the set of items that flipped. The tests cover the
 * layout at start, the items that enableFileItems and the tag modes switch, the recent list of the
 * view-encoding menu, the tools and status fields, grid commands sent from the menu, and the pane
 * check items.
 */
#include "MainFrameFixture.h"

#include <map>
#include <set>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include "CommandIds.h"
#include "Singleton.h"
#include "grid/FTGrid.h"
#include "grid/FilesTableCtrl.h"
#include "shell/MainMenu.h"
#include "tag/CurrentEncoding.h"
#include "tag/CurrentTagMode.h"

namespace
{
// Escapes the tab before an accelerator so the item stays on one line and matches the raw strings
// below, where "\t" is two literal characters: "&Undo<TAB>Ctrl+Z" becomes "&Undo\tCtrl+Z".
wxString Label(const wxString& label)
{
    wxString text = label;
    text.Replace(wxS("\t"), wxS("\\t"));
    return text;
}

// Appends "+" only when the item is checkable and checked, so a checked radio prints "radio+" and
// an unchecked check item prints "check". Every other kind, wxITEM_NORMAL included, falls to
// "normal" and never gets the mark.
wxString Kind(const wxMenuItem* item)
{
    const wxString mark = item->IsCheckable() && item->IsChecked() ? wxS("+") : wxS("");
    switch (item->GetKind())
    {
    case wxITEM_CHECK:
        return wxS("check") + mark;
    case wxITEM_RADIO:
        return wxS("radio") + mark;
    default:
        return wxS("normal");
    }
}

// Separators are ignored, so an empty menu or a menu of separators alone counts as all off.
bool AllOff(const wxMenu* menu)
{
    for (const wxMenuItem* item : menu->GetMenuItems())
        if (!item->IsSeparator() && item->IsEnabled())
            return false;
    return true;
}

// One line per item: id|label|kind|on/off|img/-; "---" for a separator;
// "> caption|on/off|img/-" for a submenu, its items indented below. The grouped
// encoding menus and the sort menu are summed up in one line.
void Dump(const wxMenu* menu, const wxString& indent, wxString& out)
{
    for (const wxMenuItem* item : menu->GetMenuItems())
    {
        // Computed for every item, but separators never print it.
        const wxString state = wxString(item->IsEnabled() ? wxS("on") : wxS("off")) + wxS("|") +
                               (item->GetBitmap().IsOk() ? wxS("img") : wxS("-"));
        if (item->IsSeparator())
            out << indent << wxS("---\n");
        else if (item->IsSubMenu())
        {
            const wxMenu* sub = item->GetSubMenu();
            out << indent << wxS("> ") << item->GetItemLabel() << wxS("|") << state;
            // "Sort by" is matched by its caption at any depth and printed as one summary line,
            // e.g. " (every item off)" at start, instead of its items.
            if (item->GetItemLabel() == wxS("Sort by"))
                out << (AllOff(sub) ? wxS(" (every item off)\n") : wxS(" (some items on)\n"));
            else if (!indent.empty())
                out << wxString::Format(wxS(" (%d items)\n"), static_cast<int>(sub->GetMenuItemCount()));
            else
            {
                out << wxS("\n");
                Dump(sub, indent + wxS("  "), out);
            }
        }
        else
        {
            // The item line is id|escaped label|kind|on/off|img/-, e.g.
            // "6008|&Undo\tCtrl+Z|normal|off|img".
            out << indent << item->GetId() << wxS("|") << Label(item->GetItemLabel()) << wxS("|") << Kind(item)
                << wxS("|") << state << wxS("\n");
        }
    }
}

// Writes each top-level caption unindented, then that menu's items at two spaces, in menu-bar
// order. kMenuBarAtStart shows the result.
wxString DumpMenuBar(const wxMenuBar* bar)
{
    wxString out;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
    {
        out << bar->GetMenuLabel(i) << wxS("\n");
        Dump(bar->GetMenu(i), wxS("  "), out);
    }
    return out;
}

// Every item's enabled state by a path of captions and ids.
void States(const wxMenu* menu, const wxString& path, std::map<wxString, bool>& out)
{
    for (const wxMenuItem* item : menu->GetMenuItems())
    {
        if (item->IsSeparator())
            continue;
        // A submenu is keyed by its caption, so its items nest under a readable path. A plain item
        // is keyed by its id, e.g. "&Edit/C&hange case/6034". The submenu's own enabled flag is
        // stored too, which is how the encoding groups show up as switched.
        const wxString key = item->IsSubMenu() ? path + wxS("/") + item->GetItemLabel()
                                               : path + wxS("/") + wxString::Format(wxS("%d"), item->GetId());
        out[key] = item->IsEnabled();
        if (item->IsSubMenu())
            States(item->GetSubMenu(), key, out);
    }
}

// Takes a snapshot of every path, runs change, takes a second snapshot and keeps the paths whose
// flag differs. Only keys of the second snapshot are visited. A path that appears during change
// reads false from before via operator[], so it counts only if it is enabled. A path that
// disappears is not reported.
std::set<wxString> Switched(const wxMenuBar* bar, const std::function<void()>& change)
{
    std::map<wxString, bool> before;
    std::map<wxString, bool> after;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        States(bar->GetMenu(i), bar->GetMenuLabel(i), before);
    change();
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        States(bar->GetMenu(i), bar->GetMenuLabel(i), after);
    std::set<wxString> switched;
    for (const auto& entry : after)
        if (before[entry.first] != entry.second)
            switched.insert(entry.first);
    return switched;
}

// The top of the view-encoding menu up to its separator: id|label|kind per item.
wxString EncodingTop(const wxMenu* menu)
{
    wxString out;
    for (const wxMenuItem* item : menu->GetMenuItems())
    {
        // Stops at the first separator, so the groups below are never listed. A menu that starts
        // with a separator yields an empty string. Unlike Dump, no on/off or image column is
        // written.
        if (item->IsSeparator())
            break;
        out << item->GetId() << wxS("|") << item->GetItemLabel() << wxS("|") << Kind(item) << wxS("\n");
    }
    return out;
}

// The expected DumpMenuBar output of a fresh frame. Mnemonic "&"s stay in the labels, and every
// line, the last one included, ends with a newline.
const char* const kMenuBarAtStart = R"(&File
  6002|&Open folder...\tCtrl+O|normal|on|img
  ---
  5003|&Save selected files\tCtrl+S|normal|off|img
  6000|Save &all files\tCtrl+Shift+S|normal|off|img
  ---
  6188|Create playlist...|normal|off|img
  6189|Create playlist by default|normal|off|img
  6003|&Play selected files\tCtrl+P|normal|off|img
  ---
  6001|&Rescan folder|normal|on|img
  6004|Rescan selected files|normal|off|img
  ---
  5006|E&xit\tAlt+X|normal|on|-
&View
  6013|&Folders window\tF5|check+|on|-
  6014|&Processor window\tF6|check+|on|-
  ---
  6015|&Tag window|normal|on|img
  6016|&Editor window|normal|on|img
  6017|&Rename files window|normal|on|img
  6018|Tags by file&names window|normal|on|img
  ---
  6019|Tag window &2|normal|on|img
  6020|Tag window &3|normal|on|img
  6021|Tag window &4|normal|on|img
  ---
  > &Encoding|on|- (7 items)
  > Sort by|on|- (every item off)
  6028|&Customize columns...|normal|on|img
&Edit
  6008|&Undo\tCtrl+Z|normal|off|img
  6009|&Redo\tCtrl+Y|normal|off|img
  ---
  5031|Cu&t\tCtrl+X|normal|on|img
  5032|&Copy\tCtrl+C|normal|on|img
  5033|&Paste\tCtrl+V|normal|on|img
  5034|&Delete|normal|on|img
  ---
  6055|Move rows up\tCtrl+J|normal|off|img
  6056|Move rows down\tCtrl+K|normal|off|img
  6057|Remove rows\tCtrl+D|normal|off|img
  ---
  5035|&Find...\tCtrl+F|normal|off|img
  5039|Rep&lace...\tCtrl+H|normal|off|img
  ---
  > C&hange case|on|- (4 items)
  > Modi&fy|on|- (4 items)
  > Change &Encoding|off|- (5 items)
  ---
  6005|Assign r&ow number\tCtrl+2|normal|off|img
  6006|Assign r&elative number\tCtrl+1|normal|off|img
  ---
  5037|&Select all\tCtrl+A|normal|off|-
  6007|&Unselect all\tCtrl+N|normal|off|-
Edit &tag
  6010|Cu&t tag\tCtrl+Shift+X|normal|off|img
  6011|&Copy tag\tCtrl+Shift+C|normal|off|img
  6012|&Paste tag\tCtrl+Shift+V|normal|off|img
  ---
  > &Delete tag|on|- (3 items)
  ---
  > A&rt|on|img (5 items)
  > &Lyrics|on|img (3 items)
  ---
  6029|&Synchronize tags...\tCtrl+Shift+Q|normal|off|img
  6053|Get album tags from CDDB...\tCtrl+Shift+D|normal|off|img
Tag &mode
  6031|&General\tF2|radio+|on|-
  6032|ID3v&1\tF3|radio|on|-
  6033|ID3v&2\tF4|radio|on|-
&Help
  6046|&Help...\tF1|normal|on|img
  6045|&Patterns prompt...\tShift+F1|check|on|-
  ---
  5014|&About...|normal|on|img
)";

// The expected DumpSubmenus output at start: every direct submenu of a top menu except "Sort by",
// expanded one level. Their own group submenus are summed up by count.
const char* const kSubmenusAtStart = R"(> &Encoding
  6193|Default|check+|on|-
  ---
  > West European|on|- (12 items)
  > East European|on|- (13 items)
  > East Asian|on|- (6 items)
  > Southeastern and Southwestern Asian|on|- (4 items)
  > Middle Eastern|on|- (4 items)
> C&hange case
  6034|&UPPER\tCtrl+U|normal|off|-
  6035|lo&wer\tCtrl+Shift+U|normal|off|-
  6036|&Capitalize first letter\tCtrl+W|normal|off|-
  6037|Capitalize First Letter In &All Words\tCtrl+Shift+W|normal|off|-
> Modi&fy
  6039|Remove spaces at &end\tCtrl+R|normal|off|-
  6038|Remove spaces at &start\tCtrl+Shift+R|normal|off|-
  6041|Replace &underscores with spaces\tCtrl+L|normal|off|-
  6040|Replace s&paces with underscores\tCtrl+Shift+L|normal|off|-
> Change &Encoding
  > West European|off|- (12 items)
  > East European|off|- (13 items)
  > East Asian|off|- (6 items)
  > Southeastern and Southwestern Asian|off|- (4 items)
  > Middle Eastern|off|- (4 items)
> &Delete tag
  6042|&All tags|normal|off|img
  6043|ID3v&1 tag|normal|off|img
  6044|ID3v&2 tag|normal|off|img
> A&rt
  6172|&Add pictures|normal|off|img
  6175|&Save all pictures|normal|off|img
  6173|&Delete all pictures|normal|off|img
  6176|&Embed all pictures|normal|off|img
  6174|&Link all pictures|normal|off|img
> &Lyrics
  6180|Load lyrics|normal|off|img
  6181|Delete lyrics|normal|off|img
  6182|Save lyrics|normal|off|img
)";

// Looks only one level down from each top menu and skips "Sort by" by caption, so nested submenus
// appear only as count lines written by Dump.
wxString DumpSubmenus(const wxMenuBar* bar)
{
    wxString out;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        for (const wxMenuItem* item : bar->GetMenu(i)->GetMenuItems())
            if (item->IsSubMenu() && item->GetItemLabel() != wxS("Sort by"))
            {
                out << wxS("> ") << item->GetItemLabel() << wxS("\n");
                Dump(item->GetSubMenu(), wxS("  "), out);
            }
    return out;
}
} // namespace

TEST_F(MainFrameFixture, MenuBarAtStart)
{
    MorvelFrame* frame = buildFrame();
    const wxMenuBar* bar = frame->GetMenuBar();
    // The frame's menu bar must be the same object that MainMenu hands out; otherwise the other
    // tests would inspect a different bar.
    ASSERT_EQ(bar, frame->mainMenu().menuBar());
    EXPECT_EQ(wxString::FromUTF8(kMenuBarAtStart), DumpMenuBar(bar));
    EXPECT_EQ(wxString::FromUTF8(kSubmenusAtStart), DumpSubmenus(bar));

    // MacGreek and MacCroatian have no converter: their items are off in both menus.
    std::vector<wxString> off;
    // Walks the view-encoding menu and the change-encoding submenu, and only the items inside
    // their group submenus, so "Default" is never examined.
    for (const wxMenu* menu : {frame->mainMenu().viewEncodingMenu(), frame->mainMenu().changeEncodingItem()->GetSubMenu()})
        for (const wxMenuItem* group : menu->GetMenuItems())
            if (group->IsSubMenu())
                for (const wxMenuItem* item : group->GetSubMenu()->GetMenuItems())
                    if (!item->IsEnabled())
                        off.push_back(wxString::Format(wxS("%d %s"), item->GetId(), item->GetItemLabel()));
    // The order follows the traversal: the view menu's disabled items first, then the
    // change-encoding menu's, each top to bottom.
    EXPECT_EQ((std::vector<wxString>{wxS("6232 Greek (MacGreek)"), wxS("6258 Croatian (MacCroatian)"),
                                     wxS("6305 Greek (MacGreek)"), wxS("6331 Croatian (MacCroatian)")}),
              off);
}

TEST_F(MainFrameFixture, FileItemsAndTagModes)
{
    MorvelFrame* frame = buildFrame();
    MainMenu& menu = frame->mainMenu();
    const wxMenuBar* bar = menu.menuBar();

    // The keys that enableFileItems(true) flips from the start state. The encoding groups enter
    // under their captions, and the Change &Encoding item does not appear.
    const std::set<wxString> fileItems = Switched(bar, [&] { menu.enableFileItems(true); });
    std::set<wxString> expected = {
        wxS("&File/6003"), wxS("&File/6188"), wxS("&File/6189"), wxS("&File/6004"),
        wxS("Edit &tag/6010"), wxS("Edit &tag/6011"), wxS("Edit &tag/6012"),
        wxS("Edit &tag/&Delete tag/6042"), wxS("Edit &tag/&Delete tag/6043"), wxS("Edit &tag/&Delete tag/6044"),
        wxS("Edit &tag/A&rt/6175"), wxS("Edit &tag/A&rt/6173"), wxS("Edit &tag/A&rt/6176"),
        wxS("Edit &tag/A&rt/6174"), wxS("Edit &tag/A&rt/6172"),
        wxS("Edit &tag/&Lyrics/6180"), wxS("Edit &tag/&Lyrics/6181"), wxS("Edit &tag/&Lyrics/6182"),
        wxS("&Edit/C&hange case/6034"), wxS("&Edit/C&hange case/6035"), wxS("&Edit/C&hange case/6036"),
        wxS("&Edit/C&hange case/6037"),
        wxS("&Edit/Modi&fy/6038"), wxS("&Edit/Modi&fy/6039"), wxS("&Edit/Modi&fy/6040"), wxS("&Edit/Modi&fy/6041"),
        wxS("&Edit/Change &Encoding/West European"), wxS("&Edit/Change &Encoding/East European"),
        wxS("&Edit/Change &Encoding/East Asian"),
        wxS("&Edit/Change &Encoding/Southeastern and Southwestern Asian"),
        wxS("&Edit/Change &Encoding/Middle Eastern"),
        wxS("&Edit/6005"), wxS("&Edit/6006"), wxS("&Edit/5037"), wxS("&Edit/6007"),
        wxS("&Edit/5035"), wxS("&Edit/5039"), wxS("Edit &tag/6029"), wxS("Edit &tag/6053"),
        wxS("&Edit/6055"), wxS("&Edit/6056"), wxS("&Edit/6057"),
    };
    // Every item of the sort menu, too.
    for (const wxMenuItem* item : menu.sortMenu()->GetMenuItems())
        if (!item->IsSeparator())
            expected.insert(wxString::Format(wxS("&View/Sort by/%d"), item->GetId()));
    // The expected set is the fixed list plus every non-separator item of the sort menu.
    EXPECT_EQ(expected, fileItems);
    // Turning file items off flips exactly the same paths back, so true and false are exact
    // opposites on these items.
    EXPECT_EQ(fileItems, Switched(bar, [&] { menu.enableFileItems(false); }));
    // Turned back on because the picture checks below assume files are loaded.
    menu.enableFileItems(true);

    // "Sort by" sits directly above "&Customize columns...".
    size_t customize = 0;
    // Menu 1 is &View in bar order. FindChildItem writes the position of the Customize item, and
    // the item at the position just above it must be the sort submenu.
    ASSERT_TRUE(bar->GetMenu(1)->FindChildItem(ID_Menu_CustomizeColumns, &customize));
    EXPECT_EQ(wxS("Sort by"), bar->GetMenu(1)->FindItemByPosition(customize - 1)->GetItemLabel());

    wxMenuItem* encoding = menu.changeEncodingItem();
    // The pair is (embed enabled, link enabled), read from the bar by command id.
    auto pictures = [&] {
        return std::make_pair(bar->IsEnabled(ID_Menu_ArtEmbedBatch), bar->IsEnabled(ID_Menu_ArtLinkBatch));
    };
    CurrentTagMode& mode = *CurrentTagMode::Instance();
    // The checks below assume the frame starts in CommonTag mode, with the change-encoding item
    // off and both picture items on.
    ASSERT_EQ(CommonTag, mode.mode());
    EXPECT_FALSE(encoding->IsEnabled());
    EXPECT_EQ(std::make_pair(true, true), pictures());

    // ID3v2 enables the change-encoding item and relabels it "Change &Charset". Status field 3
    // shows the mode name.
    Choose(frame, ID_Menu_TagModeId3v2);
    EXPECT_TRUE(encoding->IsEnabled());
    EXPECT_EQ(wxS("Change &Charset"), encoding->GetItemLabel());
    EXPECT_EQ(wxS("ID3v2"), frame->statusLine()->GetStatusText(3));

    // ID3v1 keeps the item on, restores the "Change &Encoding" label and turns embed and link off.
    Choose(frame, ID_Menu_TagModeId3v1);
    EXPECT_TRUE(encoding->IsEnabled());
    EXPECT_EQ(wxS("Change &Encoding"), encoding->GetItemLabel());
    EXPECT_EQ(std::make_pair(false, false), pictures());
    EXPECT_EQ(wxS("ID3v1"), frame->statusLine()->GetStatusText(3));

    // Back in General with files loaded, embed and link are on again.
    Choose(frame, ID_Menu_TagModeCommon);
    EXPECT_FALSE(encoding->IsEnabled());
    EXPECT_EQ(wxS("Change &Encoding"), encoding->GetItemLabel());
    EXPECT_EQ(std::make_pair(true, true), pictures());
    EXPECT_EQ(wxS("General"), frame->statusLine()->GetStatusText(3));

    // The current-tag mode changes nothing.
    Choose(frame, ID_Menu_TagModeId3v1);
    // Called directly with CurrentTag: the state left by ID3v1 must stay as it was.
    menu.onTagMode(CurrentTag);
    EXPECT_TRUE(encoding->IsEnabled());
    EXPECT_EQ(std::make_pair(false, false), pictures());

    // Without files, no tag mode turns them on.
    menu.enableFileItems(false);
    // With file items off, even ID3v2 leaves embed and link off.
    Choose(frame, ID_Menu_TagModeId3v2);
    EXPECT_EQ(std::make_pair(false, false), pictures());
}

TEST_F(MainFrameFixture, ViewEncodingMenuKeepsDefaultAndThreeRecent)
{
    MorvelFrame* frame = buildFrame();
    const wxMenu* menu = frame->mainMenu().viewEncodingMenu();
    const wxString& applied = Singleton<CurrentEncoding>::Instance().name();
    struct Step
    {
        int chosen;
        const char* top;
        const char* applied;
    };
    // Each step gives the id chosen, the expected top of the menu and the expected applied name. A
    // new encoding enters at 6190 and older ones shift to 6191 and 6192. Choosing one that is
    // already listed, by its group id or its recent id, only moves the check. In the last step
    // ISO-8859-1 pushes Windows-1251 out, so three recent entries remain. Default checks 6193 and
    // leaves the recent list alone.
    const Step steps[] = {
        {6218, "6193|Default|check\n6190|Cyrillic (Windows-1251)|check+\n", "WINDOWS-1251"},
        {6200, "6193|Default|check\n6190|Greek (ISO-8859-7)|check+\n6191|Cyrillic (Windows-1251)|check\n",
         "ISO-8859-7"},
        {6218, "6193|Default|check\n6190|Greek (ISO-8859-7)|check\n6191|Cyrillic (Windows-1251)|check+\n",
         "WINDOWS-1251"},
        {6190, "6193|Default|check\n6190|Greek (ISO-8859-7)|check+\n6191|Cyrillic (Windows-1251)|check\n",
         "ISO-8859-7"},
        {6191, "6193|Default|check\n6190|Greek (ISO-8859-7)|check\n6191|Cyrillic (Windows-1251)|check+\n",
         "WINDOWS-1251"},
        {6193, "6193|Default|check+\n6190|Greek (ISO-8859-7)|check\n6191|Cyrillic (Windows-1251)|check\n", ""},
        {6209, "6193|Default|check\n6190|Cyrillic (KOI8-R)|check+\n6191|Greek (ISO-8859-7)|check\n"
               "6192|Cyrillic (Windows-1251)|check\n", "KOI8-R"},
        {6194, "6193|Default|check\n6190|Western European (ISO-8859-1)|check+\n6191|Cyrillic (KOI8-R)|check\n"
               "6192|Greek (ISO-8859-7)|check\n", "ISO-8859-1"},
    };
    for (const Step& s : steps)
    {
        // A failure reports the chosen id of the step that failed.
        SCOPED_TRACE(s.chosen);
        Choose(frame, s.chosen);
        EXPECT_EQ(wxString::FromUTF8(s.top), EncodingTop(menu));
        EXPECT_EQ(wxString::FromUTF8(s.applied), applied);
    }
    // The separator and the five groups stay below the recent entries.
    EXPECT_EQ(10u, menu->GetMenuItemCount());
    EXPECT_TRUE(menu->FindItemByPosition(4)->IsSeparator());
    EXPECT_EQ(wxS("West European"), menu->FindItemByPosition(5)->GetItemLabel());
}

TEST_F(MainFrameFixture, ToolBarAndStatusLine)
{
    MorvelFrame* frame = buildFrame();
    wxToolBar* bar = frame->toolBar();
    ASSERT_EQ(bar, frame->GetToolBar());
    EXPECT_EQ(wxS("toolbar"), bar->GetName());
    wxString tools;
    // Writes one line per tool: id|label|short help|kind|on/off|bitmap width. A separator writes
    // "---".
    for (size_t i = 0; i < bar->GetToolsCount(); ++i)
    {
        const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
        if (tool->IsSeparator())
        {
            tools << wxS("---\n");
            continue;
        }
        tools << tool->GetId() << wxS("|") << tool->GetLabel() << wxS("|") << tool->GetShortHelp() << wxS("|")
              << (tool->CanBeToggled() ? (tool->IsToggled() ? wxS("check+") : wxS("check")) : wxS("normal"))
              << wxS("|") << (tool->IsEnabled() ? wxS("on") : wxS("off")) << wxS("|")
              << tool->GetNormalBitmap().GetWidth() << wxS("\n");
    }
    EXPECT_EQ(wxString::FromUTF8(R"(5003|Save|Save selected files|normal|off|24
6000|Save all|Save all files|normal|off|24
6001|Rescan folder|Rescan folder|normal|on|24
6003|Play|Play selected files|normal|off|24
---
6008|Undo|Undo|normal|off|24
6009|Redo|Redo|normal|off|24
---
5031|Cut|Cut|normal|on|24
5032|Copy|Copy|normal|on|24
5033|Paste|Paste|normal|on|24
---
6011|CopyTag|Copy tag|normal|off|24
6010|CutTag|Cut tag|normal|off|24
6012|PasteTag|Paste tag|normal|off|24
---
6055|Move rows up|Move selected rows up|normal|off|24
6056|Move rows down|Move selected rows down|normal|off|24
---
6013|Folders window|Folders window|check+|on|24
6014|Processor window|Processor window|check+|on|24
)"),
              tools);

    // Keyed by tool id, so the diff below compares each id's enabled flag before and after
    // enableFileTools(true).
    std::set<int> switched;
    std::map<int, bool> before;
    for (size_t i = 0; i < bar->GetToolsCount(); ++i)
        before[bar->GetToolByPos(static_cast<int>(i))->GetId()] = bar->GetToolByPos(static_cast<int>(i))->IsEnabled();
    frame->enableFileTools(true);
    for (const auto& entry : before)
        if (bar->GetToolEnabled(entry.first) != entry.second)
            switched.insert(entry.first);
    // Exactly six tools switch. Save, Save all and Undo stay off because enableFileTools does not
    // touch them.
    EXPECT_EQ((std::set<int>{6003, 6010, 6011, 6012, 6055, 6056}), switched);

    wxStatusBar* status = frame->statusLine();
    ASSERT_EQ(status, frame->GetStatusBar());
    EXPECT_EQ(wxS("status_line"), status->GetName());
    ASSERT_EQ(5, status->GetFieldsCount());
    // A width of -1 is wx's variable-width field, which takes the space the four fixed widths
    // leave.
    const int widths[] = {-1, 96, 176, 80, 24};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(widths[i], status->GetStatusWidth(i)) << i;
        EXPECT_EQ(wxSB_RAISED, status->GetStatusStyle(i)) << i;
        // Field 3 holds the tag-mode name, so only the other fields must start empty.
        if (i != 3)
        {
            EXPECT_TRUE(status->GetStatusText(i).empty()) << i;
        }
    }
    EXPECT_EQ(wxS("General"), status->GetStatusText(3));

    // Marking twice still adds a single " *" to the title.
    frame->markModified(true);
    frame->markModified(true);
    EXPECT_EQ(wxS("Lumivox *"), frame->GetTitle());
    // setTitle keeps the modified mark, and markModified(false) drops it from the new title.
    frame->setTitle(wxS("Other"));
    EXPECT_EQ(wxS("Other *"), frame->GetTitle());
    frame->markModified(false);
    EXPECT_EQ(wxS("Other"), frame->GetTitle());
}

// A command of the menu bar or the tool bar with one of the grid's ids reaches the grid.
TEST_F(MainFrameFixture, GridCommandsFromTheMenuBarReachTheGrid)
{
    TempDir music;
    // One copy of the id3v23.mp3 fixture in a temporary folder gives a grid with exactly one row.
    // The test waits until that row appears.
    ASSERT_TRUE(WriteAll(music.file(wxS("a.mp3")), ReadAll(FixturePath(wxS("id3v23.mp3")))));
    MorvelFrame* frame = buildFrame();
    frame->onFolderChosen(music.path(), false);
    FTGrid* grid = FilesTableCtrl::Instance().grid();
    ASSERT_EQ_SOON(1, grid->GetNumberRows());
    // Column 1 is treated as the title column.
    const int title = 1;
    const wxString before = grid->GetCellValue(0, title);
    // The title must not already be upper case, or the Upper command would leave nothing to
    // observe.
    ASSERT_NE(before.Upper(), before);
    // Cursor and selection cover only that one cell, so the case commands change nothing else.
    grid->SetGridCursor(0, title);
    grid->SelectBlock(0, title, 0, title);

    Choose(frame, ID_Menu_Upper);
    EXPECT_EQ(before.Upper(), grid->GetCellValue(0, title));
    // An id the grid has no command for yet comes back to nobody.
    Choose(frame, ID_Menu_Apply);
    // Lower still works after the Apply id, so that id left the grid's command handling intact.
    Choose(frame, ID_Menu_Lower);
    EXPECT_EQ(before.Lower(), grid->GetCellValue(0, title));
}

// "&Folders window" hides and shows its pane; the menu check and the tool follow.
TEST_F(MainFrameFixture, PaneItemsFollowThePanes)
{
    MorvelFrame* frame = buildFrame();
    wxMenuBar* bar = frame->GetMenuBar();
    // After each Choose, UpdateWindowUI with wxUPDATE_UI_RECURSE makes the menu check and the tool
    // state catch up before they are read.
    Choose(frame, ID_Menu_FoldersWindow);
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(frame->auiManager().GetPane(wxS("Folders")).IsShown());
    EXPECT_FALSE(bar->IsChecked(ID_Menu_FoldersWindow));
    EXPECT_FALSE(frame->toolBar()->GetToolState(ID_Menu_FoldersWindow));
    // Hiding the Folders pane must not change the Processor window check.
    EXPECT_TRUE(bar->IsChecked(ID_Menu_ProcessorWindow));

    Choose(frame, ID_Menu_FoldersWindow);
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(frame->auiManager().GetPane(wxS("Folders")).IsShown());
    EXPECT_TRUE(bar->IsChecked(ID_Menu_FoldersWindow));
    EXPECT_TRUE(frame->toolBar()->GetToolState(ID_Menu_FoldersWindow));

    // The patterns prompt floats, hidden at the first start; its item shows and hides it.
    EXPECT_TRUE(bar->IsEnabled(ID_Menu_PatternsPrompt));
    // The patterns prompt is enabled but unchecked at start. Two Chooses show it as a floating
    // pane and then hide it again, and the check follows each time.
    EXPECT_FALSE(bar->IsChecked(ID_Menu_PatternsPrompt));
    Choose(frame, ID_Menu_PatternsPrompt);
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(frame->auiManager().GetPane(wxS("Patterns prompt")).IsShown());
    EXPECT_TRUE(frame->auiManager().GetPane(wxS("Patterns prompt")).IsFloating());
    EXPECT_TRUE(bar->IsChecked(ID_Menu_PatternsPrompt));
    Choose(frame, ID_Menu_PatternsPrompt);
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(frame->auiManager().GetPane(wxS("Patterns prompt")).IsShown());
    EXPECT_FALSE(bar->IsChecked(ID_Menu_PatternsPrompt));
}
