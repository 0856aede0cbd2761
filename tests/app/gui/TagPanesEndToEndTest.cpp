#include "FakeDesktop.h"
#include "MainFrameFixture.h"

#include <sys/stat.h>
#include <wx/aui/auibar.h>
#include <wx/menu.h>
#include <wx/propgrid/propgrid.h>

#include "CommandIds.h"
#include "Mp3Maker.h"
#include "ScriptedPrompter.h"
#include "Singleton.h"
#include "core/ConfigEx.h"
#include "core/CurrentFile.h"
#include "core/FilesChanger.h"
#include "core/ProgressUi.h"
#include "core/Prompter.h"
#include "core/TextClipboard.h"
#include "core/UndoHistory.h"
#include "grid/FilesTableCtrl.h"
#include "panels/processor/FileProcessorCtrl.h"
#include "panels/tags/TagCtrl.h"
#include "panels/tags/TagPropertiesCtrl.h"
#include "shell/CtrlSingleton.h"
#include "shell/Encodings.h"
#include "shell/MainMenu.h"
#include "tag/CurrentTagMode.h"
#include "fio/FileIO.h"

namespace
{
// Gives a copy a title, an artist, an artist web page, an album and a comment as
// another program writes them, with an ID3v1 tag beside.
const char* const kSetTags = R"(
import sys
from mutagen.id3 import ID3, TIT2, TPE1, TALB, COMM, WOAR
path, title, artist, url, album, comment = sys.argv[1:7]
tags = ID3(path)
for key in ('TIT2', 'TPE1', 'TALB', 'TCON', 'COMM'):
    tags.delall(key)
tags.add(TIT2(encoding=3, text=[title]))
tags.add(TPE1(encoding=3, text=[artist]))
if url:
    tags.add(WOAR(url=url))
if album:
    tags.add(TALB(encoding=3, text=[album]))
if comment:
    tags.add(COMM(encoding=3, lang='eng', desc='', text=[comment]))
tags.save(path, v1=2, v2_version=3)
)";

const char* const kReadTitle = R"(
import sys
from mutagen.id3 import ID3
print(ID3(sys.argv[1]).get('TIT2'))
)";

// A file as mutagen reads it: "title | album | genre | comment" of its ID3v2 tag
// ("-" without one), then the bytes of its ID3v1 title in hex ("-" without one).
const char* const kReadFile = R"(
import sys
from mutagen.id3 import ID3, ID3NoHeaderError
path = sys.argv[1]
try:
    t = ID3(path, load_v1=False)
except ID3NoHeaderError:
    t = None
def text(key):
    f = t.get(key) if t else None
    if not f:
        return '-' if t is None else ''
    return '/'.join(f.genres) if key == 'TCON' else str(f)
comm = t.getall('COMM') if t else []
data = open(path, 'rb').read()
v1 = data[-128:]
v1title = v1[3:33].rstrip(b'\0').hex() if len(v1) == 128 and v1[:3] == b'TAG' else '-'
print(' | '.join([text('TIT2'), text('TALB'), text('TCON'), repr(comm[0].text[0]) if comm else '', v1title]))
)";

const char* const kPrivet = "\xCF\xF0\xE8\xE2\xE5\xF2";   // "Привет" in windows-1251

// The main window over three fixture copies, with the tag panes as the program has
// them: 1.mp3 (artist web page, album, two-line comment), 2.mp3 and 3.mp3 (an
// ID3v1 tag only, its title in windows-1251).
class TagPanesEndToEnd : public MainFrameFixture
{
protected:
    void makeFolder()
    {
        const char* files[][6] = {{"1.mp3", "First Song", "Ann Lee", "https://example.org/a", "100%Live %A", "one\ntwo"},
                                  {"2.mp3", "Second", "Bob", "", "", ""}};
        for (const auto& f : files)
        {
            const wxString path = m_music.file(wxString::FromUTF8(f[0]));
            ASSERT_TRUE(WriteAll(path, ReadAll(FixturePath(wxS("id3v23.mp3")))));
            std::string out;
            ASSERT_EQ(0, RunPython(kSetTags, {path.utf8_string(), f[1], f[2], f[3], f[4], f[5]}, out));
        }
        ASSERT_TRUE(WriteAll(m_music.file(wxS("3.mp3")), mp3maker::MpegFrames(3) + mp3maker::Id3v1(kPrivet, "Cy", "Green")));
    }
    MorvelFrame* open()
    {
        MorvelFrame* frame = buildFrame();
        typeFolder(frame, m_music.path());
        m_grid = FilesTableCtrl::Instance().grid();
        return frame;
    }
    // The "Tag" page shown, the cursor on a row, Cyrillic (Windows-1251) the view encoding.
    MorvelFrame* openOnTagPage(int row)
    {
        makeFolder();
        MorvelFrame* frame = open();
        EXPECT_EQ_SOON(3, m_grid->GetNumberRows());
        Choose(frame, ID_Menu_TagWindow);
        const int cyrillic = frame->mainMenu().viewEncodingMenu()->FindItem(wxS("Cyrillic (Windows-1251)"));
        EXPECT_NE(wxNOT_FOUND, cyrillic);
        Choose(frame, cyrillic);
        cursorTo(row);
        return frame;
    }
    void cursorTo(int row)
    {
        pointInto(m_grid);
        m_grid->SetFocus();
        m_grid->SetGridCursor(row, 0);
        Settle();
    }
    void key(int code) { PressKey(code); }
    TagCtrl& tag1() { return *CtrlSingleton<FileProcessorCtrl>::Instance()->tagCtrl(); }
    TagPropertiesCtrl* view1() { return tag1().propertyView(0); }
    TagPropertyGrid* grid1() { return view1()->activeGrid(); }
    wxPGProperty* row(const wxChar* name) { return grid1()->GetPropertyByName(name); }
    wxString shown(const wxChar* name) { return row(name)->GetValueAsString(); }
    bool paneShown(const wxChar* name) { return m_frame->auiManager().GetPane(name).IsShown(); }
    size_t steps() { return UndoHistory::Instance().count(); }

    // Opens the row's in-place editor with Tab, as a user does after clicking it.
    void edit(const wxChar* name)
    {
        pointInto(grid1());
        grid1()->SelectProperty(row(name), false);
        grid1()->SetFocus();
        Settle();
        key(WXK_TAB);
        ASSERT_TRUE_SOON(tag1().hasFocus()) << wxString(name);
    }
    // Types into the row's editor over its text; Enter commits it when asked.
    void type(const wxChar* name, const char* text, bool commit = true)
    {
        edit(name);
        if (wxTextCtrl* box = grid1()->GetEditorTextCtrl())
            box->SelectAll();
        wxUIActionSimulator().Text(text);
        if (wxTextCtrl* box = grid1()->GetEditorTextCtrl())
        {
            ASSERT_EQ_SOON(wxString::FromUTF8(text), box->GetValue());
        }
        if (commit)
            key(WXK_RETURN);
    }
    // A context-menu item chosen on a row.
    void command(int id, const wxChar* name)
    {
        grid1()->SelectProperty(row(name), false);
        wxCommandEvent event(wxEVT_MENU, id);
        view1()->ProcessEvent(event);
        Settle();
    }
    std::string onDisk(const wxChar* name)
    {
        std::string out;
        EXPECT_EQ(0, RunPython(kReadFile, {m_music.file(name).utf8_string()}, out));
        return out;
    }
    void saveAll()
    {
        Choose(m_frame, ID_Menu_SaveAll);
        Settle();
    }
    // A real double click on a row's label.
    void doubleClick(const wxChar* name)
    {
        grid1()->EnsureVisible(row(name));
        Settle();
        const wxRect rect = grid1()->GetPropertyRect(row(name), row(name));
        DoubleClickAtScreen(grid1()->ClientToScreen(grid1()->CalcScrolledPosition(rect.GetPosition()) +
                                                    wxPoint(12, rect.height / 2)));
    }

    TempDir m_music;
    FTGrid* m_grid = nullptr;
};
} // namespace

TEST_F(TagPanesEndToEnd, PanesFollowTheCursorAndEditsReachTheFile)
{
    makeFolder();
    MorvelFrame* frame = open();
    ASSERT_EQ_SOON(3, m_grid->GetNumberRows());
    EXPECT_FALSE(paneShown(wxS("Tag window 2")));
    Choose(frame, ID_Menu_TagWindow2);
    EXPECT_TRUE_SOON(paneShown(wxS("Tag window 2")));
    Choose(frame, ID_Menu_TagWindow2);
    EXPECT_FALSE_SOON(paneShown(wxS("Tag window 2")));

    Choose(frame, ID_Menu_TagWindow);
    cursorTo(0);
    EXPECT_EQ_SOON(wxS("First Song"), shown(wxS("Title")));
    EXPECT_EQ(wxS("https://example.org/a"), shown(wxS("Artist ")));
    cursorTo(1);
    EXPECT_EQ_SOON(wxS("Second"), shown(wxS("Title")));

    // Title typed into the pane: one undo step, the grid's cell follows, saved.
    const int titleCol = ColumnTitled(m_grid, wxS("Title"));
    pointInto(grid1());
    grid1()->SelectProperty(grid1()->GetPropertyByName(wxS("Title")), false);
    grid1()->SetFocus();
    Settle();
    wxUIActionSimulator().Char(WXK_TAB);
    ASSERT_TRUE_SOON(tag1().hasFocus());
    if (wxTextCtrl* box = grid1()->GetEditorTextCtrl())
        box->SelectAll();
    wxUIActionSimulator().Text("Typed");
    if (wxTextCtrl* box = grid1()->GetEditorTextCtrl())
    {
        ASSERT_EQ_SOON(wxS("Typed"), box->GetValue());
    }
    const size_t steps = UndoHistory::Instance().count();
    wxUIActionSimulator().Char(WXK_RETURN);
    EXPECT_EQ_SOON(steps + 1, UndoHistory::Instance().count());
    EXPECT_EQ(wxS("Typed"), shown(wxS("Title")));
    if (titleCol >= 0)
    {
        EXPECT_EQ(wxS("Typed"), m_grid->GetCellValue(1, titleCol));
    }

    // The pane's grid focused without an editor: the Edit commands are not the pane's.
    grid1()->SetFocus();
    ASSERT_TRUE_SOON(grid1()->HasFocus());
    EXPECT_FALSE(tag1().hasFocus());
    // Edit ▸ Paste with the Title editor open goes into that row as one step.
    wxUIActionSimulator().Char(WXK_TAB);
    ASSERT_TRUE_SOON(tag1().hasFocus());
    if (wxTheClipboard->Open())
    {
        wxTheClipboard->SetData(new wxTextDataObject(wxS("Pasted")));
        wxTheClipboard->Close();
    }
    Choose(frame, ID_Menu_Paste);
    EXPECT_EQ_SOON(steps + 2, UndoHistory::Instance().count());
    EXPECT_EQ_SOON(wxS("Pasted"), shown(wxS("Title")));
    UndoHistory::Instance().undo();
    EXPECT_EQ_SOON(wxS("Typed"), shown(wxS("Title")));
    if (titleCol >= 0)
    {
        EXPECT_EQ(wxS("Typed"), m_grid->GetCellValue(1, titleCol));
    }

    Choose(frame, ID_Menu_SaveAll);
    std::string out;
    ASSERT_EQ(0, RunPython(kReadTitle, {m_music.file(wxS("2.mp3")).utf8_string()}, out));
    EXPECT_EQ("Typed\n", out);
}

// A pane builds its views only when it is first shown, and a view only when it is
// first chosen: each then shows the file that is current by then. Tag window 2 (hidden
// at the first start) is shown after files became current, and then put on "ID3v1 tag"
// after the cursor moved on.
TEST_F(TagPanesEndToEnd, ViewsShownForTheFirstTimeShowTheCurrentFile)
{
    makeFolder();
    MorvelFrame* frame = open();
    ASSERT_EQ(3, m_grid->GetNumberRows());
    const int cyrillic = frame->mainMenu().viewEncodingMenu()->FindItem(wxS("Cyrillic (Windows-1251)"));
    ASSERT_NE(wxNOT_FOUND, cyrillic);
    Choose(frame, cyrillic);
    CurrentTagMode::Instance()->set(Id3v2Tag);
    cursorTo(0);
    cursorTo(1);
    TagCtrl* pane = TagWindow(frame, 2);
    ASSERT_FALSE(paneShown(wxS("Tag window 2")));
    for (int view = 0; view < TagCtrl::kViewCount; ++view)
        EXPECT_EQ(nullptr, pane->viewWindow(view)) << view;

    Choose(frame, ID_Menu_TagWindow2);
    ASSERT_TRUE(SettleUntil([&] { return pane->viewWindow(0) && pane->viewWindow(0)->IsShownOnScreen(); }));
    const auto title = [&](int view) {
        return pane->propertyView(view)->activeGrid()->GetPropertyByName(wxS("Title"))->GetValueAsString();
    };
    EXPECT_TRUE(SettleUntil([&] { return title(0) == wxS("Second"); })) << title(0);
    for (int view = 1; view < TagCtrl::kViewCount; ++view)
        EXPECT_EQ(nullptr, pane->viewWindow(view)) << view;

    cursorTo(2);
    wxCommandEvent click(wxEVT_MENU, ID_Menu_ViewId3v1Tag);
    pane->onViewTool(click);
    ASSERT_TRUE(SettleUntil([&] { return pane->viewWindow(2) && pane->viewWindow(2)->IsShownOnScreen(); }));
    EXPECT_TRUE(SettleUntil([&] { return title(2) == wxString::FromUTF8("Привет"); })) << title(2);
    EXPECT_FALSE(pane->viewWindow(0)->IsShown());
}

TEST_F(TagPanesEndToEnd, EachPaneKeepsItsView)
{
    MorvelFrame* frame = buildFrame();
    // A first run: every pane on "Current tag", its tool down.
    EXPECT_EQ(0, tag1().viewIndex());
    EXPECT_TRUE(tag1().toolBar()->GetToolToggled(ID_Menu_ViewCurrentTag));
    for (int n : {2, 3, 4})
    {
        EXPECT_EQ(0, TagWindow(frame, n)->viewIndex()) << n;
        EXPECT_TRUE(TagWindow(frame, n)->toolBar()->GetToolToggled(ID_Menu_ViewCurrentTag)) << n;
    }
    for (int n : {2, 3})
    {
        wxCommandEvent click(wxEVT_MENU, n == 2 ? ID_Menu_ViewId3v2Tag : ID_Menu_ViewCommonTag);
        TagWindow(frame, n)->onViewTool(click);
    }
    // Written when the frame goes, not before.
    long stored = -1;
    EXPECT_FALSE(ConfigEx::Get().readLong(wxS("/TC/Tag2/st"), stored));
    destroyFrame();
    ASSERT_TRUE(ConfigEx::Get().readLong(wxS("/TC/Tag2/st"), stored));
    EXPECT_EQ(3, stored);
    // A stored index without a view shows view 0.
    ConfigEx::Get().writeLong(wxS("/TC/Tag4/st"), 7);
    frame = buildFrame();
    EXPECT_EQ(3, TagWindow(frame, 2)->viewIndex());
    EXPECT_TRUE(TagWindow(frame, 2)->toolBar()->GetToolToggled(ID_Menu_ViewId3v2Tag));
    EXPECT_EQ(1, TagWindow(frame, 3)->viewIndex());
    EXPECT_EQ(0, TagWindow(frame, 4)->viewIndex());
    EXPECT_TRUE(TagWindow(frame, 4)->toolBar()->GetToolToggled(ID_Menu_ViewCurrentTag));
    EXPECT_EQ(0, tag1().viewIndex());
}

// Typed text is checked and expanded as the grid's editor does; a text typed for one
// file and committed by clicking another row of the grid goes into the first.
TEST_F(TagPanesEndToEnd, TypedRowsAreCheckedAndStayWithTheirFile)
{
    MorvelFrame* frame = openOnTagPage(1);
    const struct
    {
        const wxChar* row;
        const char* typed;
        const wxChar* shows;
    } cases[] = {
        {wxS("Track"), "7x", wxS("7")},
        {wxS("Comment"), "%A - x", wxS("Bob - x")},
        {wxS("Title"), "Typed", wxS("Typed")},
    };
    for (const auto& c : cases)
    {
        const size_t before = steps();
        type(c.row, c.typed);
        EXPECT_EQ_SOON(before + 1, steps()) << c.typed;
        EXPECT_EQ(wxString(c.shows), shown(c.row)) << c.typed;
    }
    // Undo puts back the pane's row and the grid's cell.
    const int titleCol = ColumnTitled(m_grid, wxS("Title"));
    ASSERT_GE(titleCol, 0);
    EXPECT_EQ(wxS("Typed"), m_grid->GetCellValue(1, titleCol));
    Choose(frame, ID_Menu_Undo);
    EXPECT_EQ_SOON(wxS("Second"), shown(wxS("Title")));
    EXPECT_EQ(wxS("Second"), m_grid->GetCellValue(1, titleCol));

    // Typed into 2.mp3's Title, then a click on 1.mp3's row in the grid.
    type(wxS("Title"), "For Two", false);
    const wxRect cell = m_grid->CellToRect(0, titleCol);
    ClickAtScreen(m_grid->GetGridWindow()->ClientToScreen(m_grid->CalcScrolledPosition(cell.GetPosition()) +
                                                         wxPoint(5, cell.height / 2)));
    ASSERT_EQ_SOON(0, m_grid->GetGridCursorRow());
    EXPECT_EQ(wxS("For Two"), m_grid->GetCellValue(1, titleCol));
    EXPECT_EQ(wxS("First Song"), m_grid->GetCellValue(0, titleCol));
    EXPECT_EQ(wxS("First Song"), shown(wxS("Title")));
    saveAll();
    EXPECT_EQ("For Two |  |  | 'Bob - x' | " + HexOf("For Two") + "\n", onDisk(wxS("2.mp3")));
    EXPECT_EQ(0u, onDisk(wxS("1.mp3")).find("First Song | "));
}

// "Current tag" follows the tag mode keys: F3 shows the ID3v1 grid with the ID3v1
// values read in the view encoding, F4 the ID3v2 grid, F2 the general one.
TEST_F(TagPanesEndToEnd, TagModeKeysSwitchTheCurrentTagView)
{
    openOnTagPage(2);
    const auto allRows = [this] {
        size_t n = 0;
        for (wxPropertyGridIterator it = grid1()->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
            ++n;
        return n;
    };
    pointInto(m_grid);
    m_grid->SetFocus();
    Settle();
    key(WXK_F3);
    ASSERT_EQ_SOON(Id3v1Tag, CurrentTagMode::Instance()->mode());
    EXPECT_EQ(17u, allRows());
    EXPECT_EQ(wxString::FromUTF8("Привет"), shown(wxS("Title")));
    EXPECT_EQ(wxS("Cy"), shown(wxS("Artist")));
    EXPECT_EQ(wxS("Green"), shown(wxS("Album")));
    EXPECT_TRUE(view1()->encodingItem()->IsEnabled());
    EXPECT_EQ(wxS("Change &Encoding"), view1()->encodingItem()->GetItemLabel());

    key(WXK_F4);
    ASSERT_EQ_SOON(Id3v2Tag, CurrentTagMode::Instance()->mode());
    EXPECT_LT(17u, allRows());
    EXPECT_TRUE(view1()->encodingItem()->IsEnabled());
    EXPECT_EQ(wxS("Change &Charset"), view1()->encodingItem()->GetItemLabel());

    key(WXK_F2);
    ASSERT_EQ_SOON(CommonTag, CurrentTagMode::Instance()->mode());
    EXPECT_FALSE(view1()->encodingItem()->IsEnabled());
    EXPECT_EQ(wxString::FromUTF8("Привет"), shown(wxS("Title")));
}

// A genre chosen from the list or typed: a list genre but for letter case takes
// the list's spelling, any other text is written as typed.
TEST_F(TagPanesEndToEnd, GenreChosenOrTyped)
{
    openOnTagPage(1);
    const struct
    {
        const char* typed;
        const char* written;
    } typedCases[] = {{"rock", "Rock"}, {"Chiptune Noise", "Chiptune Noise"}};
    for (const auto& c : typedCases)
    {
        const size_t before = steps();
        type(wxS("Genre"), c.typed);
        EXPECT_EQ_SOON(before + 1, steps()) << c.typed;
        EXPECT_EQ(wxString::FromUTF8(c.written), shown(wxS("Genre"))) << c.typed;
        saveAll();
        EXPECT_EQ(std::string("Second |  | ") + c.written + " |  | 5365636f6e64\n", onDisk(wxS("2.mp3")));
    }
    // Chosen: the list's entry picked in the open editor.
    wxPGProperty* genre = row(wxS("Genre"));
    const int rock = genre->GetChoices().Index(wxS("Rock"));
    ASSERT_GE(rock, 0);
    edit(wxS("Genre"));
    grid1()->ChangePropertyValue(genre, wxVariant(static_cast<long>(genre->GetChoices().GetValue(rock))));
    EXPECT_EQ_SOON(wxS("Rock"), shown(wxS("Genre")));
    saveAll();
    EXPECT_EQ("Second |  | Rock |  | 5365636f6e64\n", onDisk(wxS("2.mp3")));
}

// The context menu as a right click prepares it, and web addresses: a double click
// hands an http(s) address to the desktop's opener; any other goes to the clipboard
// with the message and starts nothing.
TEST_F(TagPanesEndToEnd, ContextMenuAndWebAddresses)
{
    TempDir bin;
    const wxString opener = bin.file(wxS("xdg-open"));
    ASSERT_TRUE(WriteAll(opener, "#!/bin/sh\n"));
    ASSERT_EQ(0, ::chmod(fio::PathBytes(opener).c_str(), 0755));
    EnvVar path("PATH", bin.path());
    RecordedStarts starts;
    const std::vector<std::vector<wxString>>& started = starts.calls;
    ScriptedPrompter prompter;
    PrompterScope prompts(prompter);

    MorvelFrame* frame = openOnTagPage(0);
    CurrentTagMode::Instance()->set(Id3v2Tag);
    Settle();
    wxMenu* menu = view1()->menu();
    const auto labels = [menu] {
        std::vector<wxString> out;
        for (wxMenuItem* item : menu->GetMenuItems())
            out.push_back(item->IsSeparator() ? wxString(wxS("-")) : item->GetItemLabelText());
        return out;
    };
    const std::vector<wxString> order = {
        wxS("Play selected files"), wxS("-"), wxS("Change case"), wxS("Modify"), wxS("Change Charset"),
        wxS("-"), wxS("Cut"), wxS("Copy"), wxS("Paste"), wxS("Delete"), wxS("-"), wxS("Cut tag"),
        wxS("Copy tag"), wxS("Paste tag"), wxS("-"), wxS("Delete tag")};
    const struct
    {
        const wxChar* row;
        bool goByUrl;
        bool enabled;
    } cases[] = {
        {wxS("Title"), false, false},
        {wxS("Artist "), true, true},
        {wxS("Payment"), true, false},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(view1()->prepareMenu(row(c.row))) << wxString(c.row);
        std::vector<wxString> expected = order;
        if (c.goByUrl)
        {
            expected.insert(expected.begin(), wxS("Go by URL"));
            EXPECT_EQ(ID_Menu_GoByUrl, menu->FindItemByPosition(0)->GetId());
            EXPECT_EQ(c.enabled, menu->FindItemByPosition(0)->IsEnabled()) << wxString(c.row);
        }
        EXPECT_EQ(expected, labels()) << wxString(c.row);
        view1()->finishMenu();
        EXPECT_EQ(order, labels());
    }
    EXPECT_FALSE(view1()->prepareMenu(row(wxS("Main"))));

    doubleClick(wxS("Artist "));
    ASSERT_EQ_SOON(1u, started.size());
    EXPECT_EQ((std::vector<wxString>{opener, wxS("https://example.org/a")}), started[0]);
    EXPECT_TRUE(prompter.asked.empty());

    // On 2.mp3 a file address typed as the artist's web page.
    cursorTo(1);
    type(wxS("Artist "), "file:///etc/passwd");
    ASSERT_EQ_SOON(wxS("file:///etc/passwd"), shown(wxS("Artist ")));
    FakeClipboard clipboard;
    doubleClick(wxS("Artist "));
    EXPECT_EQ_SOON(std::vector<wxString>{wxS("file:///etc/passwd")}, clipboard.texts);
    EXPECT_EQ(1u, started.size());
    ASSERT_EQ(1u, prompter.asked.size());
    EXPECT_NE(wxNOT_FOUND, prompter.asked[0].text.Find(wxS("This URL was copied to the clipboard.")));
    (void)frame;
}

// Tag commands on the file shown: copy and paste copy both tags in one step (the
// copy adds none); cutting and deleting the ID3v1 tag are undone exactly, so that
// the save leaves the files as they were.
TEST_F(TagPanesEndToEnd, TagCommandsAreUndoneExactly)
{
    MorvelFrame* frame = openOnTagPage(0);
    CurrentTagMode::Instance()->set(Id3v2Tag);
    Settle();
    const std::string one = onDisk(wxS("1.mp3"));
    EXPECT_EQ("First Song | 100%Live %A |  | 'one\\ntwo' | " + HexOf("First Song") + "\n", one);
    const std::string three = ReadAll(m_music.file(wxS("3.mp3")));

    const size_t before = steps();
    command(ID_Menu_CopyTag, wxS("Title"));
    EXPECT_EQ(before, steps());
    cursorTo(1);
    command(ID_Menu_PasteTag, wxS("Title"));
    EXPECT_EQ_SOON(before + 1, steps());
    EXPECT_EQ(wxS("First Song"), shown(wxS("Title")));
    EXPECT_EQ(wxS("Ann Lee"), shown(wxS("Artist")));
    Choose(frame, ID_Menu_Undo);
    EXPECT_EQ_SOON(wxS("Second"), shown(wxS("Title")));
    Choose(frame, ID_Menu_Redo);
    EXPECT_EQ_SOON(wxS("First Song"), shown(wxS("Title")));
    saveAll();
    EXPECT_EQ(one, onDisk(wxS("2.mp3")));

    const std::string two = ReadAll(m_music.file(wxS("2.mp3")));
    command(ID_Menu_CutTag, wxS("Title"));
    EXPECT_EQ_SOON(wxString(), shown(wxS("Title")));
    Choose(frame, ID_Menu_Undo);
    EXPECT_EQ_SOON(wxS("First Song"), shown(wxS("Title")));
    cursorTo(2);
    command(ID_Menu_DeleteId3v1Tag, wxS("Title"));
    Choose(frame, ID_Menu_Undo);
    Settle();
    saveAll();
    EXPECT_EQ(two, ReadAll(m_music.file(wxS("2.mp3"))));
    EXPECT_EQ(three, ReadAll(m_music.file(wxS("3.mp3"))));
}

// Row commands run the grid's commands on the row: case keeps line breaks and never
// expands placeholders, a paste is taken as it is, and an ID3v1 title is read again
// in another charset as the grid's command does.
TEST_F(TagPanesEndToEnd, RowCommandsReachTheFile)
{
    MorvelFrame* frame = openOnTagPage(0);
    CurrentTagMode::Instance()->set(Id3v2Tag);
    Settle();
    const size_t before = steps();
    command(ID_Menu_Upper, wxS("Comment"));
    command(ID_Menu_Upper, wxS("Album"));
    EXPECT_EQ_SOON(wxS("100%LIVE %A"), shown(wxS("Album")));
    if (wxTheClipboard->Open())
    {
        wxTheClipboard->SetData(new wxTextDataObject(wxS("%A")));
        wxTheClipboard->Close();
    }
    command(ID_Menu_Paste, wxS("Title"));
    EXPECT_EQ_SOON(wxS("%A"), shown(wxS("Title")));
    EXPECT_EQ(before + 3, steps());
    saveAll();
    EXPECT_EQ("%A | 100%LIVE %A |  | 'ONE\\nTWO' | " + HexOf("First Song") + "\n", onDisk(wxS("1.mp3")));

    // windows-1251 is the view encoding: KOI8-R reads the title's letters again.
    cursorTo(2);
    pointInto(m_grid);
    m_grid->SetFocus();
    key(WXK_F3);
    ASSERT_EQ_SOON(wxString::FromUTF8("Привет"), shown(wxS("Title")));
    int koi8 = 0;
    for (int id = ID_Menu_ChangeEnc_Min; id <= ID_Menu_ChangeEnc_Max && !koi8; ++id)
        if (GetChangeEncoding(id).CmpNoCase(wxS("KOI8-R")) == 0)
            koi8 = id;
    ASSERT_NE(0, koi8);
    const size_t n = steps();
    command(koi8, wxS("Filename"));
    EXPECT_EQ(n, steps());
    command(koi8, wxS("Title"));
    EXPECT_EQ_SOON(n + 1, steps());
    // In the general view nothing is read again.
    key(WXK_F2);
    ASSERT_EQ_SOON(CommonTag, CurrentTagMode::Instance()->mode());
    command(koi8, wxS("Title"));
    EXPECT_EQ(n + 1, steps());
    saveAll();
    const std::string read = onDisk(wxS("3.mp3"));
    EXPECT_NE(std::string::npos, read.find(" | f0d2c9d7c5d4\n")) << read;
    (void)frame;
}

// Without a current file every row is disabled and empty; while a long operation
// runs, a committed edit and a menu command make no step and change no file.
TEST_F(TagPanesEndToEnd, NoCurrentFileAndLongOperation)
{
    MorvelFrame* frame = openOnTagPage(1);
    FilesChanger::Instance().setCurrentFile(-1);
    const auto rows = grid1()->propertyRows();
    EXPECT_TRUE_SOON(std::none_of(rows.begin(), rows.end(), [](wxPGProperty* r) { return r->IsEnabled(); }));
    for (wxPGProperty* r : grid1()->propertyRows())
    {
        EXPECT_FALSE(r->IsEnabled()) << r->GetName();
        EXPECT_EQ(wxString(), r->GetValueAsString()) << r->GetName();
    }
    cursorTo(1);
    ASSERT_TRUE_SOON(row(wxS("Title"))->IsEnabled());
    const size_t before = steps();
    {
        LongOperation busy;
        type(wxS("Title"), "Busy");
        command(ID_Menu_Upper, wxS("Artist"));
        command(ID_Menu_CutTag, wxS("Title"));
    }
    Settle(); // idle time comes and goes: the panes catch up
    EXPECT_EQ(before, steps());
    EXPECT_EQ(wxS("Second"), shown(wxS("Title")));
    EXPECT_EQ(wxS("Bob"), shown(wxS("Artist")));
    EXPECT_FALSE(frame->GetTitle().EndsWith(wxS("*")));
}
