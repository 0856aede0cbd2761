/*
 * Exercises the tag view pane: a TagCtrl whose toolbar switches between views, where a property
 * view shows a grid of rows for the current file in the current tag mode. An edit in a row is
 * written straight to the file as one undo step and then read back from the file, so the row shows
 * the stored value. Edit-menu and tag commands reach the grid through the view. A long operation
 * holds back both edits and refreshes until it ends. The fixture writes three files, shows the
 * pane in a frame, and routes every message to a scripted prompter; the pane stores its chosen
 * view when it is destroyed and restores it when built.
 */
#include "FakeDesktop.h"
#include "PanelsGuiSupport.h"

#include <memory>
#include <wx/aui/auibar.h>
#include <wx/menu.h>

#include "CommandIds.h"
#include "core/ConfigEx.h"
#include "Mp3Maker.h"
#include "ScriptedPrompter.h"
#include "Singleton.h"
#include "TempSettings.h"
#include "core/CoreSession.h"
#include "core/CurrentFile.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/ProgressUi.h"
#include "core/Prompter.h"
#include "core/TextClipboard.h"
#include "core/UndoHistory.h"
#include "panels/tags/TagCtrl.h"
#include "panels/tags/TagPropertiesCtrl.h"
#include "shell/Encodings.h"
#include "tag/CurrentEncoding.h"
#include "tag/CurrentTagMode.h"

namespace
{
using namespace mp3maker;

// Title field code for raw writes made straight to a file.
const MP3FieldCode kTitle(MP3FieldCode::Title);

// A tag view pane "TagT" in a test frame over three files: a.mp3 (ID3v2, artist
// web page), b.mp3 (ID3v2), c.mp3 (ID3v1 only, title in windows-1251 bytes).
class TagPaneGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProgressUi::Install(&m_progress);
        m_session = std::make_unique<CoreSession>();
        // The current-tag view follows the application's mode, so the mode is fixed to ID3v2
        // before the pane is built.
        CurrentTagMode::Instance()->set(Id3v2Tag);
        // a.mp3 also carries a web-page frame, which the pane shows in the 'Artist ' row with a
        // trailing space.
        const std::string a = Id3v23({{"TIT2", "First"}, {"TPE1", "Ann"}}, 64, Frame("WOAR", "https://example.org/a")) +
                              MpegFrames(3);
        const std::string b = Id3v23({{"TIT2", "Second"}, {"TPE1", "Bob"}}, 64) + MpegFrames(3);
        const std::string c = MpegFrames(3) + Id3v1("\xcf\xf0\xe8\xe2\xe5\xf2", "Cy", "Green");
        for (const auto& f : {std::make_pair("a.mp3", a), std::make_pair("b.mp3", b), std::make_pair("c.mp3", c)})
            ASSERT_TRUE(WriteAll(m_dir.file(wxString::FromUTF8(f.first)), f.second));
        ASSERT_TRUE(Singleton<FilesCollection>::Instance().fill(m_dir.path(), false));
        build();
    }
    void TearDown() override
    {
        destroy();
        m_session.reset();
        ProgressUi::Uninstall(&m_progress);
    }

    // The name 'TagT' also keys the pane's stored settings under /TC/TagT/.
    void build()
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxS("Tag"), wxPoint(30, 30), wxSize(420, 900));
        m_pane = std::make_unique<TagCtrl>(wxS("TagT"), m_frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_pane->getWindow(), 1, wxEXPAND);
        m_frame->SetSizer(sizer);
        m_frame->Show();
        m_frame->Layout();
        WaitPainted(m_frame);
        PointInto(m_pane->getWindow());
    }
    // Resetting the pane is what writes its chosen view to the config. The persistence test
    // therefore calls this helper rather than only closing the frame.
    void destroy()
    {
        m_pane.reset();
        if (m_frame)
            m_frame->Destroy();
        m_frame = nullptr;
        Settle();
    }

    // Finds a loaded file by matching the end of its path against '/' plus the name, so 'a.mp3'
    // does not match a file named 'xa.mp3'. Returns -1 when nothing matches.
    int fnumOf(const wxChar* name)
    {
        FilesCollection& fc = Singleton<FilesCollection>::Instance();
        for (int i = 0; i < fc.count(); ++i)
            if (FilesChanger::Instance().filePath(i).EndsWith(wxString(wxS("/")) + name))
                return i;
        return -1;
    }
    // Sets the current file through the files' changer, then lets the pane's grids catch up.
    void makeCurrent(const wxChar* name)
    {
        FilesChanger::Instance().setCurrentFile(fnumOf(name));
        Settle();
    }
    // View ids run upward from ID_Menu_ViewCurrentTag. The command goes straight to the pane's
    // handler, with no toolbar click.
    void showView(int index)
    {
        wxCommandEvent click(wxEVT_MENU, ID_Menu_ViewCurrentTag + index);
        m_pane->onViewTool(click);
        Settle();
    }

    // Property view of whichever view the pane shows. grid() is that view's grid for the current
    // mode.
    TagPropertiesCtrl* view() { return m_pane->propertyView(m_pane->viewIndex()); }
    TagPropertyGrid* grid() { return view()->activeGrid(); }
    wxPGProperty* row(const wxChar* name) { return grid()->GetPropertyByName(name); }
    wxString shown(const wxChar* name) { return row(name)->GetValueAsString(); }
    wxString field(const wxChar* file, MP3FieldCode::Code code, TagMode mode = Id3v2Tag)
    {
        return FilesChanger::Instance().getRaw(fnumOf(file), MP3FieldCode(code), mode);
    }
    size_t steps() { return UndoHistory::Instance().count(); }

    // Opens the row's editor as Tab does.
    void edit(const wxChar* name)
    {
        grid()->SelectProperty(row(name), false);
        grid()->SetFocus();
        Settle();
        PressKey(WXK_TAB);
        ASSERT_TRUE_SOON(grid()->editorHasFocus()) << wxString(name);
    }
    // Selects all the text first, so typing replaces the row's old value. It returns without
    // waiting, so callers check with _SOON assertions.
    void type(const wxChar* name, const char* text)
    {
        edit(name);
        if (wxTextCtrl* box = grid()->GetEditorTextCtrl())
            box->SelectAll();
        TypeText(text);
        PressKey(WXK_RETURN);
    }
    // Selects the row, then hands the menu id to the view itself, the path a context-menu choice
    // takes.
    void command(int id, const wxChar* name)
    {
        grid()->SelectProperty(row(name), false);
        wxCommandEvent event(wxEVT_MENU, id);
        view()->ProcessEvent(event);
        Settle();
    }

    TempSettings m_settings;
    TempDir m_dir;
    HeadlessProgress m_progress;
    // Every message shown during a test lands in m_prompter. m_prompts is declared after it, so
    // the prompter exists when the scope is built and outlives it.
    ScriptedPrompter m_prompter;
    PrompterScope m_prompts{m_prompter};
    std::unique_ptr<CoreSession> m_session;
    wxFrame* m_frame = nullptr;
    std::unique_ptr<TagCtrl> m_pane;
};

// With no current file, the current-tag view shows all 40 rows disabled and empty.
TEST_F(TagPaneGuiTest, GridsFollowTheCurrentFile)
{
    // No current file: every row disabled and empty.
    ASSERT_EQ(0, m_pane->viewIndex());
    EXPECT_TRUE(m_pane->toolBar()->GetToolToggled(ID_Menu_ViewCurrentTag));
    EXPECT_TRUE(m_pane->toolBar()->GetToolEnabled(ID_Menu_ViewArt));
    EXPECT_TRUE(m_pane->toolBar()->GetToolEnabled(ID_Menu_ViewLyrics));
    ASSERT_EQ(40u, grid()->propertyRows().size());
    for (wxPGProperty* r : grid()->propertyRows())
    {
        EXPECT_FALSE(r->IsEnabled()) << r->GetName();
        EXPECT_EQ(wxString(), r->GetValueAsString()) << r->GetName();
    }

    makeCurrent(wxS("a.mp3"));
    EXPECT_EQ_SOON(wxS("First"), shown(wxS("Title")));
    EXPECT_TRUE(row(wxS("Title"))->IsEnabled());
    // The Filename row carries the file name as its help string.
    EXPECT_EQ(wxS("a.mp3"), row(wxS("Filename"))->GetHelpString());
    // "Artist" and "Artist " are two rows.
    EXPECT_EQ(wxS("Ann"), shown(wxS("Artist")));
    EXPECT_EQ(wxS("https://example.org/a"), shown(wxS("Artist ")));
    // Directory is drawn in grey.
    EXPECT_EQ(wxColour(120, 120, 120), row(wxS("Directory"))->GetCell(0).GetFgCol());

    makeCurrent(wxS("b.mp3"));
    EXPECT_EQ_SOON(wxS("Second"), shown(wxS("Title")));
    EXPECT_EQ(wxString(), shown(wxS("Artist ")));

    // A view not on screen catches up when shown.
    showView(2);
    EXPECT_EQ_SOON(15u, grid()->propertyRows().size());
    EXPECT_EQ(wxString(), shown(wxS("Title")));
    makeCurrent(wxS("c.mp3"));
    // The encoding is set after c.mp3 becomes current, and the ID3v1 view redraws its title in
    // that encoding. The row is flagged as not Unicode.
    Singleton<CurrentEncoding>::Instance().set(wxS("windows-1251"));
    EXPECT_EQ_SOON(wxString::FromUTF8("Привет"), shown(wxS("Title")));
    EXPECT_FALSE(PropertyGridMor::isUnicode(row(wxS("Title"))));
    // View 1 was off screen while the file and the encoding changed, yet it shows the same title
    // once chosen.
    showView(1);
    EXPECT_EQ_SOON(wxString::FromUTF8("Привет"), shown(wxS("Title")));
}

// While a long operation runs the rows wait; once it has ended they show the
// current file as it is then.
TEST_F(TagPaneGuiTest, RowsFollowOnceALongOperationHasEnded)
{
    makeCurrent(wxS("a.mp3"));
    {
        LongOperation busy;
        // The file changes while the row still shows 'First'. Switching to b.mp3 and back does not
        // refresh it either.
        FilesChanger::Instance().setRaw(fnumOf(wxS("a.mp3")), wxS("During"), kTitle, Id3v2Tag);
        makeCurrent(wxS("b.mp3"));
        makeCurrent(wxS("a.mp3"));
        EXPECT_EQ(wxS("First"), shown(wxS("Title")));
    }
    EXPECT_EQ_SOON(wxS("During"), shown(wxS("Title")));
    {
        LongOperation busy;
        // A change of current file made only inside the operation is also picked up once the
        // operation ends.
        makeCurrent(wxS("b.mp3"));
    }
    EXPECT_EQ_SOON(wxS("Second"), shown(wxS("Title")));
}

// A typed title goes to the file as one undo step, and the row then shows what the file holds.
// Undo restores both the file and the row.
TEST_F(TagPaneGuiTest, TypedEditIsOneUndoStepReadBackFromTheFile)
{
    makeCurrent(wxS("a.mp3"));
    EXPECT_EQ_SOON(wxS("First"), shown(wxS("Title")));
    const size_t before = steps();
    type(wxS("Title"), "New Title");
    EXPECT_EQ_SOON(before + 1, steps());
    EXPECT_EQ(wxS("New Title"), field(wxS("a.mp3"), MP3FieldCode::Title));
    EXPECT_EQ_SOON(wxS("New Title"), shown(wxS("Title")));
    UndoHistory::Instance().undo();
    EXPECT_EQ(wxS("First"), field(wxS("a.mp3"), MP3FieldCode::Title));
    EXPECT_EQ_SOON(wxS("First"), shown(wxS("Title")));

    type(wxS("Track"), "7x");
    // The row shows what was stored, not what was typed: '7x' becomes '7'.
    EXPECT_EQ_SOON(wxS("7"), shown(wxS("Track")));
    type(wxS("Comment"), "%A - x");
    // Typed text expands patterns, so '%A - x' becomes a.mp3's artist followed by ' - x'.
    EXPECT_EQ_SOON(wxS("Ann - x"), shown(wxS("Comment")));

    // A long operation refuses the edit.
    {
        LongOperation busy;
        const size_t n = steps();
        // ChangePropertyValue takes the grid's own change path. Under a long operation it records
        // no step and the file's album stays empty.
        grid()->ChangePropertyValue(row(wxS("Album")), wxVariant(wxString(wxS("Busy"))));
        EXPECT_EQ(n, steps());
        EXPECT_EQ(wxString(), field(wxS("a.mp3"), MP3FieldCode::Album));
    }
}

// Picking from the list, or typing a list name in any casing, stores the list's spelling, so
// 'rock' becomes 'Rock'. A name not in the list is kept as typed.
TEST_F(TagPaneGuiTest, GenreTakesTheListSpelling)
{
    makeCurrent(wxS("a.mp3"));
    wxPGProperty* genre = row(wxS("Genre"));
    const wxPGChoices& choices = genre->GetChoices();
    const int rock = choices.Index(wxS("Rock"));
    ASSERT_GE(rock, 0);
    // The property holds the choice's value, not its position, so the value is looked up for the
    // index found.
    grid()->ChangePropertyValue(genre, wxVariant(static_cast<long>(choices.GetValue(rock))));
    EXPECT_EQ_SOON(wxS("Rock"), shown(wxS("Genre")));
    EXPECT_EQ(wxS("Rock"), FilesChanger::Instance().get(fnumOf(wxS("a.mp3")), MP3FieldCode(MP3FieldCode::Genre), Id3v2Tag));
    for (const auto& c : {std::make_pair("rock", "Rock"), std::make_pair("Chiptune Noise", "Chiptune Noise")})
    {
        grid()->ChangePropertyValue(genre, wxVariant(wxString::FromUTF8(c.first)));
        EXPECT_EQ_SOON(wxString::FromUTF8(c.second), shown(wxS("Genre")));
    }
}

// The current-tag view has 15 rows for ID3v1 and 40 for ID3v2. The encoding item reads Encoding
// for ID3v1 and Charset for ID3v2, and it is disabled in the common mode.
TEST_F(TagPaneGuiTest, CurrentTagFollowsTheApplicationsMode)
{
    Singleton<CurrentEncoding>::Instance().set(wxS("windows-1251"));
    makeCurrent(wxS("c.mp3"));
    CurrentTagMode::Instance()->set(Id3v1Tag);
    EXPECT_EQ_SOON(15u, grid()->propertyRows().size());
    EXPECT_EQ_SOON(wxString::FromUTF8("Привет"), shown(wxS("Title")));
    EXPECT_TRUE(view()->encodingItem()->IsEnabled());
    EXPECT_EQ(wxS("Change &Encoding"), view()->encodingItem()->GetItemLabel());
    CurrentTagMode::Instance()->set(Id3v2Tag);
    EXPECT_EQ_SOON(40u, grid()->propertyRows().size());
    EXPECT_EQ(wxS("Change &Charset"), view()->encodingItem()->GetItemLabel());
    CurrentTagMode::Instance()->set(CommonTag);
    EXPECT_FALSE_SOON(view()->encodingItem()->IsEnabled());
    EXPECT_EQ(wxS("Change &Encoding"), view()->encodingItem()->GetItemLabel());
}

// The context menu is built when it first opens, as the tag mode stands then; the
// encodings the system cannot convert are offered disabled.
TEST_F(TagPaneGuiTest, ContextMenuBuiltAtItsFirstOpening)
{
    const struct
    {
        TagMode mode;
        bool enabled;
        const wxChar* label;
    } cases[] = {
        {Id3v1Tag, true, wxS("Change &Encoding")},
        {Id3v2Tag, true, wxS("Change &Charset")},
        {CommonTag, false, wxS("Change &Encoding")},
    };
    // Both ids are fixed offsets from the first encoding id, and their names are checked just
    // below, so a change to the encoding list fails here plainly. One is expected disabled and the
    // other enabled.
    const int macGreek = ID_Menu_ChangeEnc_Min - 1 + 39;
    const int windows1251 = ID_Menu_ChangeEnc_Min - 1 + 25;
    ASSERT_EQ(wxS("MacGreek"), GetChangeEncoding(macGreek));
    ASSERT_EQ(wxS("WINDOWS-1251"), GetChangeEncoding(windows1251));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // The pane is rebuilt for each mode, so the menu is built anew with no earlier opening to
        // reuse.
        destroy();
        CurrentTagMode::Instance()->set(c.mode);
        build();
        makeCurrent(wxS("a.mp3"));
        EXPECT_FALSE(view()->hasMenu());
        ASSERT_TRUE(view()->prepareMenu(row(wxS("Title"))));
        EXPECT_TRUE(view()->hasMenu());
        EXPECT_EQ(c.enabled, view()->encodingItem()->IsEnabled());
        EXPECT_EQ(wxString(c.label), view()->encodingItem()->GetItemLabel());
        wxMenu* encodings = view()->encodingItem()->GetSubMenu();
        ASSERT_TRUE(encodings);
        EXPECT_FALSE(encodings->IsEnabled(macGreek));
        EXPECT_TRUE(encodings->IsEnabled(windows1251));
        view()->finishMenu();
    }
}

// The menu keeps one order of labels for every row. On a web-address row the first item becomes
// the go-by-URL command: enabled when the row holds an address ('Artist '), disabled when it is
// empty ('Payment'). finishMenu puts the usual item back. The 'Main' row offers no menu.
TEST_F(TagPaneGuiTest, ContextMenuAndWebAddresses)
{
    makeCurrent(wxS("a.mp3"));
    wxMenu* menu = view()->menu();
    auto labels = [&] {
        std::vector<wxString> out;
        for (wxMenuItem* item : menu->GetMenuItems())
            out.push_back(item->IsSeparator() ? wxString(wxS("-")) : item->GetItemLabel());
        return out;
    };
    ASSERT_TRUE(view()->prepareMenu(row(wxS("Title"))));
    const std::vector<wxString> order = {wxS("&Play selected files\tCtrl+P"), wxS("-"), wxS("C&hange case"),
                                         wxS("Modi&fy"), wxS("Change &Charset"), wxS("-"),
                                         wxS("Cu&t\tCtrl+X"), wxS("&Copy\tCtrl+C"), wxS("&Paste\tCtrl+V"),
                                         wxS("&Delete"), wxS("-"), wxS("Cu&t tag\tCtrl+Shift+X"),
                                         wxS("&Copy tag\tCtrl+Shift+C"), wxS("&Paste tag\tCtrl+Shift+V"), wxS("-"),
                                         wxS("Delete ta&g")};
    EXPECT_EQ(order, labels());
    view()->finishMenu();

    ASSERT_TRUE(view()->prepareMenu(row(wxS("Artist "))));
    EXPECT_EQ(ID_Menu_GoByUrl, menu->FindItemByPosition(0)->GetId());
    EXPECT_TRUE(menu->FindItemByPosition(0)->IsEnabled());
    view()->finishMenu();
    EXPECT_EQ(order, labels());
    ASSERT_TRUE(view()->prepareMenu(row(wxS("Payment"))));
    EXPECT_FALSE(menu->FindItemByPosition(0)->IsEnabled());
    view()->finishMenu();
    EXPECT_FALSE(view()->prepareMenu(row(wxS("Main"))));

    // A double click hands the address to the opener; another scheme goes to
    // the clipboard with the message.
    RecordedStarts starts;
    FakeClipboard clipboard;
    ScriptedPrompter prompter;
    PrompterScope scope(prompter);
    // PATH is set to a directory name that does not exist, so no opener program can be found.
    EnvVar path("PATH", wxString(wxS("/nonexistent")));
    wxPropertyGridEvent dbl(wxEVT_PG_DOUBLE_CLICK, grid()->GetId());
    dbl.SetProperty(row(wxS("Artist ")));
    dbl.SetEventObject(grid());
    grid()->GetEventHandler()->ProcessEvent(dbl);
    EXPECT_EQ(std::vector<wxString>{wxS("https://example.org/a")}, clipboard.texts);  // no opener on PATH
    EXPECT_EQ(1u, prompter.asked.size());
}

// Copy tag records no step. Pasting the copied tag onto b.mp3 brings every field across, the web
// page included, as one undo step. Cut tag empties the tag, and deleting c.mp3's ID3v1 tag removes
// its artist; each of these is undone with one undo.
TEST_F(TagPaneGuiTest, TagCommandsOnTheCurrentFile)
{
    makeCurrent(wxS("a.mp3"));
    const size_t before = steps();
    command(ID_Menu_CopyTag, wxS("Title"));
    EXPECT_EQ(before, steps());
    makeCurrent(wxS("b.mp3"));
    command(ID_Menu_PasteTag, wxS("Title"));
    EXPECT_EQ(before + 1, steps());
    EXPECT_EQ(wxS("First"), field(wxS("b.mp3"), MP3FieldCode::Title));
    EXPECT_EQ(wxS("https://example.org/a"), field(wxS("b.mp3"), MP3FieldCode::ArtistUrl));
    EXPECT_EQ_SOON(wxS("First"), shown(wxS("Title")));
    UndoHistory::Instance().undo();
    EXPECT_EQ(wxS("Second"), field(wxS("b.mp3"), MP3FieldCode::Title));
    EXPECT_EQ_SOON(wxS("Second"), shown(wxS("Title")));

    command(ID_Menu_CutTag, wxS("Title"));
    EXPECT_EQ(wxString(), field(wxS("b.mp3"), MP3FieldCode::Title));
    EXPECT_EQ_SOON(wxString(), shown(wxS("Title")));
    UndoHistory::Instance().undo();
    EXPECT_EQ_SOON(wxS("Second"), shown(wxS("Title")));

    makeCurrent(wxS("c.mp3"));
    command(ID_Menu_DeleteId3v1Tag, wxS("Title"));
    EXPECT_EQ(wxString(), field(wxS("c.mp3"), MP3FieldCode::Artist, Id3v1Tag));
    UndoHistory::Instance().undo();
    EXPECT_EQ(wxS("Cy"), field(wxS("c.mp3"), MP3FieldCode::Artist, Id3v1Tag));
}

// Row commands act on the selected row's field in the file, one step each. Upper changes only
// letters and leaves patterns alone, so '100%Live %A' becomes '100%LIVE %A'. A pasted '%A' is
// stored literally, unlike typed text, and Delete leaves read-only rows as they are.
TEST_F(TagPaneGuiTest, RowCommandsRunTheGridsCommands)
{
    makeCurrent(wxS("a.mp3"));
    const int a = fnumOf(wxS("a.mp3"));
    FilesChanger& changer = FilesChanger::Instance();
    changer.setRaw(a, wxS("one\ntwo"), MP3FieldCode(MP3FieldCode::Comment), Id3v2Tag);
    changer.setRaw(a, wxS("100%Live %A"), MP3FieldCode(MP3FieldCode::Album), Id3v2Tag);
    Settle();
    const size_t before = steps();
    command(ID_Menu_Upper, wxS("Comment"));
    EXPECT_EQ(wxS("ONE\nTWO"), field(wxS("a.mp3"), MP3FieldCode::Comment));
    command(ID_Menu_Upper, wxS("Album"));
    EXPECT_EQ(wxS("100%LIVE %A"), field(wxS("a.mp3"), MP3FieldCode::Album));
    EXPECT_EQ_SOON(wxS("100%LIVE %A"), shown(wxS("Album")));
    EXPECT_EQ(before + 2, steps());

    SetClipboardText(wxS("%A"));
    command(ID_Menu_Paste, wxS("Title"));
    EXPECT_EQ(wxS("%A"), field(wxS("a.mp3"), MP3FieldCode::Title));
    EXPECT_EQ_SOON(wxS("%A"), shown(wxS("Title")));
    command(ID_Menu_Delete, wxS("Title"));
    EXPECT_EQ(wxString(), field(wxS("a.mp3"), MP3FieldCode::Title));
    // Read-only rows stay.
    const wxString dir = shown(wxS("Directory"));
    command(ID_Menu_Delete, wxS("Directory"));
    EXPECT_EQ(dir, shown(wxS("Directory")));

    // Re-reading ID3v1 text in another charset, as the grid's command does.
    Singleton<CurrentEncoding>::Instance().set(wxS("windows-1251"));
    makeCurrent(wxS("c.mp3"));
    showView(2);
    // Finds the KOI8-R entry by name among the encoding ids. The loop stops at the first match,
    // and 0 means no match.
    int koi8 = 0;
    for (int id = ID_Menu_ChangeEnc_Min; id <= ID_Menu_ChangeEnc_Max && !koi8; ++id)
        if (GetChangeEncoding(id).CmpNoCase(wxS("KOI8-R")) == 0)
            koi8 = id;
    ASSERT_NE(0, koi8);
    const size_t n = steps();
    // On the Filename row the charset command records no step.
    command(koi8, wxS("Filename"));
    EXPECT_EQ(n, steps());
    // In view 2 the command rewrites c.mp3's ID3v1 title. The expected bytes are compared raw.
    command(koi8, wxS("Title"));
    EXPECT_EQ(wxString::From8BitData("\xf0\xd2\xc9\xd7\xc5\xd4"), field(wxS("c.mp3"), MP3FieldCode::Title, Id3v1Tag));
    UndoHistory::Instance().undo();
    // After the undo, the same command from view 1 leaves the stored bytes as they were.
    showView(1);
    command(koi8, wxS("Title"));
    EXPECT_EQ(wxString::From8BitData("\xcf\xf0\xe8\xe2\xe5\xf2"), field(wxS("c.mp3"), MP3FieldCode::Title, Id3v1Tag));
}

// A paste into the Track row must be a track number as a whole: another (a megabyte of
// text, "A12B") is refused with the reason, the track as it was, by the row's keys, its
// menu and in its editor; typed text keeps the field's validation.
TEST_F(TagPaneGuiTest, TrackTakesOnlyATrackNumberPasted)
{
    const wxString notTrack = wxS("Nothing was changed: the pasted text is not a track number. The Track field takes "
                                  "a number, or a number and the total such as 3/12.");
    makeCurrent(wxS("a.mp3"));
    FilesChanger::Instance().setRaw(fnumOf(wxS("a.mp3")), wxS("2"), MP3FieldCode(MP3FieldCode::Track), Id3v2Tag);
    CurrentFile::Instance()->fileRefreshed();
    ASSERT_EQ_SOON(wxS("2"), shown(wxS("Track")));
    // Each line is 11 + 88 + 1 = 100 characters, so 10,000 lines make 1,000,000.
    wxString megabyte;
    for (int i = 0; i < 10000; ++i)
        megabyte += wxString::Format(wxS("Line %05d "), i + 1) + wxString(wxS('y'), 88) + wxS('\n');
    const size_t before = steps();

    enum class Way
    {
        RowKeys,
        RowMenu,
        Editor
    };
    // '/' alone and 'Side B 7' are refused when pasted, although typing 'Side B 7' stores 7 below.
    // A paste has to be a whole track number, while typed text goes through the field's own
    // validation.
    const struct
    {
        Way way;
        wxString pasted;
    } refused[] = {
        {Way::RowKeys, megabyte}, {Way::RowKeys, wxS("A12B")},   {Way::RowMenu, wxS("Side B 7")},
        {Way::Editor, megabyte},  {Way::Editor, wxS("A12B")},    {Way::RowKeys, wxS("/")},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.pasted.Left(20).utf8_string());
        SetClipboardText(c.pasted);
        const size_t asked = m_prompter.asked.size();
        if (c.way == Way::RowMenu)
            command(ID_Menu_Paste, wxS("Track"));
        else if (c.way == Way::RowKeys)
        {
            grid()->SelectProperty(row(wxS("Track")), false);
            grid()->SetFocus();
            ASSERT_TRUE_SOON(grid()->HasFocus());
            PressKey('V', wxMOD_CONTROL);
        }
        else
        {
            edit(wxS("Track"));
            PressKey('A', wxMOD_CONTROL);
            PressKey('V', wxMOD_CONTROL);
        }
        // The count taken before this case makes sure the message was raised by this paste and not
        // by an earlier one.
        ASSERT_TRUE_SOON(m_prompter.asked.size() > asked);
        EXPECT_EQ(notTrack, m_prompter.asked.back().text);
        EXPECT_EQ(wxS("Not a track number"), m_prompter.asked.back().caption);
        // In the editor, the refused paste leaves '2' in the text box. Return then commits that
        // unchanged value and records no step.
        if (c.way == Way::Editor)
        {
            ASSERT_TRUE(grid()->GetEditorTextCtrl());
            EXPECT_EQ(wxS("2"), grid()->GetEditorTextCtrl()->GetValue());
            PressKey(WXK_RETURN);
        }
        EXPECT_EQ(wxS("2"), field(wxS("a.mp3"), MP3FieldCode::Track));
        EXPECT_EQ_SOON(wxS("2"), shown(wxS("Track")));
        EXPECT_EQ(before, steps());
    }

    // A track number pasted, blanks around it aside, and text typed as before.
    const size_t asked = m_prompter.asked.size();
    // The blanks and the newline around the number are trimmed before it is stored.
    SetClipboardText(wxS(" 3/12\n"));
    command(ID_Menu_Paste, wxS("Track"));
    EXPECT_EQ(wxS("3/12"), field(wxS("a.mp3"), MP3FieldCode::Track));
    SetClipboardText(wxS("5"));
    edit(wxS("Track"));
    PressKey('A', wxMOD_CONTROL);
    PressKey('V', wxMOD_CONTROL);
    ASSERT_EQ_SOON(wxS("5"), grid()->GetEditorTextCtrl()->GetValue());
    PressKey(WXK_RETURN);
    EXPECT_EQ_SOON(wxS("5"), field(wxS("a.mp3"), MP3FieldCode::Track));
    type(wxS("Track"), "Side B 7");
    EXPECT_EQ_SOON(wxS("7"), field(wxS("a.mp3"), MP3FieldCode::Track));
    EXPECT_EQ(asked, m_prompter.asked.size());
    // Three steps: the pasted 3/12, the pasted 5 and the typed 7. None of them raised a message.
    EXPECT_EQ(before + 3, steps());
}

// Selecting and focusing a row does not give the pane focus; only an open row editor does. With
// the editor open, a pasted value is written as one step.
TEST_F(TagPaneGuiTest, EditRoutingNeedsAnOpenEditor)
{
    makeCurrent(wxS("a.mp3"));
    grid()->SelectProperty(row(wxS("Title")), false);
    grid()->SetFocus();
    ASSERT_TRUE_SOON(grid()->HasFocus());
    EXPECT_FALSE(m_pane->hasFocus());
    edit(wxS("Title"));
    EXPECT_TRUE_SOON(m_pane->hasFocus());
    SetClipboardText(wxS("Pasted"));
    const size_t before = steps();
    wxCommandEvent paste(wxEVT_MENU, ID_Menu_Paste);
    EXPECT_TRUE(m_pane->processEditEvent(paste));
    EXPECT_EQ_SOON(before + 1, steps());
    EXPECT_EQ(wxS("Pasted"), field(wxS("a.mp3"), MP3FieldCode::Title));
    EXPECT_EQ_SOON(wxS("Pasted"), shown(wxS("Title")));
}

// Text typed for a.mp3 and never entered is committed to a.mp3 when the current file changes, not
// to b.mp3, which is shown next.
TEST_F(TagPaneGuiTest, TypedTextGoesToTheFileItWasTypedFor)
{
    makeCurrent(wxS("a.mp3"));
    edit(wxS("Title"));
    if (wxTextCtrl* box = grid()->GetEditorTextCtrl())
        box->SelectAll();
    TypeText("For A");
    makeCurrent(wxS("b.mp3"));
    EXPECT_EQ_SOON(wxS("For A"), field(wxS("a.mp3"), MP3FieldCode::Title));
    EXPECT_EQ(wxS("Second"), field(wxS("b.mp3"), MP3FieldCode::Title));
    EXPECT_EQ_SOON(wxS("Second"), shown(wxS("Title")));
}

// The shown view is kept under /TC/TagT/st and written only when the pane is destroyed. Choosing
// the view already shown does no layout. After a rebuild only the stored view is built, the art
// view included. Out-of-range values 7, 6 and -1 fall back to view 0.
TEST_F(TagPaneGuiTest, EachPaneKeepsItsViewUntilDestroyed)
{
    showView(3);
    wxString key = wxS("/TC/TagT/st");
    long stored = -1;
    EXPECT_FALSE(ConfigEx::Get().readLong(key, stored));   // written at destruction only
    // The tool of the view shown lays nothing out.
    const wxRect before = m_pane->viewWindow(3)->GetRect();
    showView(3);
    EXPECT_EQ(before, m_pane->viewWindow(3)->GetRect());
    destroy();
    ASSERT_TRUE(ConfigEx::Get().readLong(key, stored));
    EXPECT_EQ(3, stored);
    build();
    EXPECT_EQ(3, m_pane->viewIndex());
    EXPECT_TRUE(m_pane->viewWindow(3)->IsShown());
    // A view not chosen this time is not built.
    EXPECT_EQ(nullptr, m_pane->viewWindow(0));
    // "Art" comes back as it was left.
    destroy();
    ConfigEx::Get().writeLong(key, TagCtrl::kArtView);
    build();
    EXPECT_EQ(TagCtrl::kArtView, m_pane->viewIndex());
    EXPECT_TRUE(m_pane->viewWindow(TagCtrl::kArtView)->IsShown());
    EXPECT_TRUE(m_pane->toolBar()->GetToolToggled(ID_Menu_ViewArt));
    for (long bad : {7L, 6L, -1L})
    {
        destroy();
        ConfigEx::Get().writeLong(key, bad);
        build();
        EXPECT_EQ(0, m_pane->viewIndex()) << bad;
        EXPECT_TRUE(m_pane->toolBar()->GetToolToggled(ID_Menu_ViewCurrentTag));
    }
}
} // namespace

// A long value, in a text row and in the genre list: the row holds its first part;
// the editor, also after the rows were shown again, a copy and a typed change get
// the whole value, and an editor left untouched changes nothing.
TEST_F(TagPaneGuiTest, LongValueIsEditedAndCopiedWhole)
{
    const int a = fnumOf(wxS("a.mp3"));
    wxString text;
    // 100 parts of 9 + 40 = 49 characters make 4,900, well past the 1,000 the row shows.
    for (int i = 0; i < 100; ++i)
        text += wxString::Format(wxS("Part %03d "), i) + wxString(wxS('x'), 40);
    const struct
    {
        const wxChar* row;
        MP3FieldCode::Code code;
    } cases[] = {{wxS("Title"), MP3FieldCode::Title}, {wxS("Genre"), MP3FieldCode::Genre}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(wxString(c.row).utf8_string());
        makeCurrent(wxS("b.mp3"));
        // The value is written while b.mp3 is current, so making a.mp3 current loads it fresh.
        FilesChanger::Instance().setRaw(a, text, MP3FieldCode(c.code), Id3v2Tag);
        makeCurrent(wxS("a.mp3"));
        EXPECT_EQ_SOON(text.Left(1000), shown(c.row));
        SaveScreenshot(m_frame, wxS("tag-pane-long-") + wxString(c.row).Lower());
        const size_t before = steps();

        edit(c.row);
        ASSERT_TRUE(grid()->GetEditorTextCtrl());
        EXPECT_EQ(text, grid()->GetEditorTextCtrl()->GetValue());
        // fileRefreshed redraws the rows while the editor is open. The editor must still hold the
        // whole value, not the 1,000 characters the row shows.
        CurrentFile::Instance()->fileRefreshed();
        Settle();
        ASSERT_TRUE(grid()->GetEditorTextCtrl());
        EXPECT_EQ(text, grid()->GetEditorTextCtrl()->GetValue());
        // Tabbing out of an untouched editor and then switching files must leave the file as it
        // was and record no step.
        PressKey(WXK_TAB);
        makeCurrent(wxS("b.mp3"));
        EXPECT_EQ(text, field(wxS("a.mp3"), c.code));
        EXPECT_EQ(before, steps());

        makeCurrent(wxS("a.mp3"));
        command(ID_Menu_Copy, c.row);
        EXPECT_EQ(text, TextClipboard::Get());

        edit(c.row);
        CurrentFile::Instance()->fileRefreshed();
        Settle();
        ASSERT_TRUE(grid()->GetEditorTextCtrl());
        EXPECT_EQ(text, grid()->GetEditorTextCtrl()->GetValue());
        grid()->GetEditorTextCtrl()->SetFocus();
        ASSERT_TRUE_SOON(grid()->editorHasFocus());
        // The caret goes to the end, so Z is appended to the whole value. Return then stores the
        // text plus Z as one step.
        grid()->GetEditorTextCtrl()->SetInsertionPointEnd();
        Settle();
        TypeText("Z");
        PressKey(WXK_RETURN);
        EXPECT_EQ_SOON(text + wxS("Z"), field(wxS("a.mp3"), c.code));
        EXPECT_EQ(before + 1, steps());
    }
}
