#include "FreedbDialogFixture.h"
#include "PictureBytes.h"
#include "TestDecoderScope.h"
#include "picture/PictureDecoder.h"

#include "DarkThemeRun.h"

#include "core/ConfigEx.h"
#include "lookup/LookupSettings.h"

#include <wx/animate.h>
#include <wx/tooltip.h>
#include <wx/display.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace
{
class FreedbDialogTest : public FreedbDialogFixture
{
protected:
    // Every window of the dialog in creation order (a grid as one window), as
    // "name:label" (a grid, a splitter and a panel by name only).
    static void Walk(wxWindow* parent, std::vector<wxString>& out)
    {
        for (wxWindow* child : parent->GetChildren())
        {
            if (child->IsTopLevel())
                continue;
            const bool plain = wxDynamicCast(child, wxGrid) || wxDynamicCast(child, wxSplitterWindow) ||
                               wxDynamicCast(child, wxPanel);
            out.push_back(plain ? child->GetName() : child->GetName() + wxS(":") + child->GetLabel());
            if (!wxDynamicCast(child, wxGrid))
                Walk(child, out);
        }
    }

    static Cover RedCover(int w, int h) { return Picture(w, h, wxColour(255, 0, 0)); }
};
} // namespace

TEST_F(FreedbDialogTest, WindowsLabelsAndKeyboardOrder)
{
    EXPECT_EQ(wxS("Get album tags from CDDB"), m_dlg->GetTitle());
    EXPECT_EQ(wxS("dialog"), m_dlg->GetName());
    const long style = m_dlg->GetWindowStyleFlag();
    for (long flag : {long(wxCAPTION), long(wxCLOSE_BOX), long(wxMAXIMIZE_BOX), long(wxRESIZE_BORDER)})
        EXPECT_TRUE(style & flag) << flag;
    EXPECT_FALSE(style & wxSYSTEM_MENU);
    EXPECT_FALSE(m_dlg->GetIcons().IsEmpty());

    std::vector<wxString> windows;
    Walk(m_dlg, windows);
    const std::vector<wxString> expected = {
        wxS("splitter"),
        wxS("panel"),
        wxS("groupBox:Found albums:"),
        wxS("grid"),
        wxS("button:Get"),
        wxS("button:Apply"),
        wxS("button:Cancel"),
        wxS("animationctrl:"),
        wxS("staticText:Server:"),
        wxS("choice:"),
        wxS("groupBox:Cover art:"),
        wxS("staticBitmap:"),
        wxS("panel"),
        wxS("splitter"),
        wxS("panel"),
        wxS("groupBox:Found tracks:"),
        wxS("grid"),
        wxS("panel"),
        wxS("groupBox:Present tracks:"),
        wxS("grid"),
    };
    EXPECT_EQ(expected, windows);
    EXPECT_EQ(wxID_OK, m_dlg->applyButton()->GetId());
    EXPECT_EQ(wxID_CANCEL, m_dlg->cancelButton()->GetId());
    EXPECT_EQ(2u, m_dlg->serverChoice()->GetCount());
    EXPECT_EQ(wxS("two.example"), m_dlg->serverChoice()->GetString(1));
    EXPECT_EQ(0, m_dlg->serverIndex());
    EXPECT_EQ(wxS("one.example"), m_dlg->serverText());
    EXPECT_EQ(wxSize(FreedbDialog::kCoverSide, FreedbDialog::kCoverSide), m_dlg->coverPreview()->GetBitmap().GetSize());
    EXPECT_TRUE(m_dlg->throbber()->GetAnimation().IsOk());

    wxSplitterWindow* outer = m_dlg->outerSplitter();
    wxSplitterWindow* inner = m_dlg->innerSplitter();
    EXPECT_EQ(wxSPLIT_HORIZONTAL, outer->GetSplitMode());
    EXPECT_EQ(wxSPLIT_VERTICAL, inner->GetSplitMode());
    EXPECT_DOUBLE_EQ(0.25, outer->GetSashGravity());
    EXPECT_DOUBLE_EQ(0.5, inner->GetSashGravity());
    EXPECT_EQ(25, outer->GetMinimumPaneSize());
    EXPECT_EQ(25, inner->GetMinimumPaneSize());
    EXPECT_EQ(outer->GetWindow1()->GetMinSize().GetHeight(), outer->GetSashPosition());

    // Tab from Get goes to Apply, Cancel and the server choice (the throbber and the
    // label take no focus), and on into the found tracks.
    open();
    scriptThreeMatches();
    pressGet();
    ASSERT_TRUE(applyOn());
    wxUIActionSimulator().MouseMove(m_dlg->GetScreenRect().GetPosition() + wxPoint(30, 30));
    m_dlg->getButton()->SetFocus();
    settle();
    std::vector<wxWindow*> reached;
    wxWindow* focus = m_dlg->getButton();
    for (int i = 0; i < 4; ++i)
    {
        key(WXK_TAB);
        SettleUntil([&] { return wxWindow::FindFocus() != focus; });
        focus = wxWindow::FindFocus();
        reached.push_back(focus);
    }
    EXPECT_EQ(static_cast<wxWindow*>(m_dlg->applyButton()), reached[0]);
    EXPECT_EQ(static_cast<wxWindow*>(m_dlg->cancelButton()), reached[1]);
    // GTK gives the focus to the choice's own button, which the toolkit may not report.
    EXPECT_TRUE(reached[2] == nullptr || reached[2] == m_dlg->serverChoice());
    EXPECT_TRUE(hasFocus(&m_dlg->foundGrid()));
}

// Busy and idle; Apply on exactly when found tracks are shown and Get does not read Stop.
TEST_F(FreedbDialogTest, BusyIdleAndApply)
{
    open();
    EXPECT_EQ(wxS("Get"), m_dlg->getButton()->GetLabel());
    EXPECT_FALSE(m_dlg->throbber()->IsShown());
    EXPECT_FALSE(applyOn());

    m_dlg->setBusy();
    EXPECT_EQ(wxS("Stop"), m_dlg->getButton()->GetLabel());
    EXPECT_TRUE(m_dlg->throbber()->IsShown());
    EXPECT_TRUE(m_dlg->throbber()->IsPlaying());
    EXPECT_FALSE(applyOn());
    m_dlg->foundGrid().setResponse(FakeRead::Album(3));
    EXPECT_FALSE(applyOn());

    m_dlg->setIdle();
    EXPECT_EQ(wxS("Get"), m_dlg->getButton()->GetLabel());
    EXPECT_FALSE(m_dlg->throbber()->IsShown());
    EXPECT_FALSE(m_dlg->throbber()->IsPlaying());
    EXPECT_TRUE(applyOn());
    m_dlg->foundGrid().clearRows();
    EXPECT_FALSE(applyOn());
}

TEST_F(FreedbDialogTest, CoverPreviewSitsInTheTopLeftCornerOfAWhiteSquare)
{
    const struct
    {
        const char* name;
        Cover cover;
        wxSize shown; // the red part; empty for none
    } cases[] = {
        {"300 x 150, halved", RedCover(300, 150), wxSize(150, 75)},
        {"100 x 80, as it is", RedCover(100, 80), wxSize(100, 80)},
        {"90 x 400, to the height", RedCover(90, 400), wxSize(33, 150)},
        {"bytes that are no picture", Cover::fromBytes("not a picture", wxS("image/png")), wxSize()},
        // Pictures that ended the program in the toolkit's decoders.
        {"a TGA whose colour map starts at entry 16", Cover::fromBytes(TgaMapFromEntry16(), wxS("image/tga")),
         wxSize()},
        {"a PNM of maxval 0", Cover::fromBytes(PnmOfMaxvalZero(), wxS("image/pnm")), wxSize()},
        {"no cover", Cover::none(), wxSize()},
    };
    const wxColour red(255, 0, 0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_dlg->showCover(RedCover(150, 150));
        if (c.cover.isOk())
            m_dlg->showCover(c.cover);
        else
            m_dlg->clearCover();
        // The square is white until the decoder sent the picture.
        ASSERT_FALSE_SOON(m_dlg->coverComing());
        const int side = FreedbDialog::kCoverSide;
        ASSERT_EQ(wxSize(side, side), m_dlg->coverPreview()->GetBitmap().GetSize());
        if (c.shown.x > 0)
        {
            EXPECT_EQ(red, coverPixel(0, 0));
            EXPECT_EQ(red, coverPixel(c.shown.x - 1, c.shown.y - 1));
        }
        if (c.shown.x < side)
        {
            EXPECT_EQ(*wxWHITE, coverPixel(c.shown.x, 0));
        }
        if (c.shown.y < side)
        {
            EXPECT_EQ(*wxWHITE, coverPixel(0, c.shown.y));
        }
        EXPECT_EQ(c.shown.x == side && c.shown.y == side ? red : *wxWHITE, coverPixel(side - 1, side - 1));
    }
}

// A cover still being decoded holds nothing: Stop abandons it (the decoder is ended),
// and the next cover shows.
TEST_F(FreedbDialogTest, StopAbandonsACoverStillComing)
{
    TestDecoderScope decoders;
    open();
    m_dlg->showCover(Cover::fromBytes(PngHeader(300, 300) + "LVTEST:sleep", wxS("image/png")));
    PictureDecoder& decoder = PictureDecoder::Instance();
    ASSERT_NE_SOON(0, decoder.pid());
    const pid_t decoding = decoder.pid();
    EXPECT_TRUE(m_dlg->coverComing());
    m_dlg->setBusy();
    ClickCentre(m_dlg->getButton());
    EXPECT_FALSE(m_dlg->coverComing());
    EXPECT_EQ(*wxWHITE, coverPixel(5, 5));
    m_dlg->showCover(RedCover(40, 40));
    EXPECT_EQ(wxColour(255, 0, 0), coverPixel(5, 5));
    EXPECT_NE(decoding, decoder.pid());
}

// Under the light theme and a dark one: the cover box's empty square is the list's
// background, and the present tracks' read-only cells (file name, duration) are a
// shade of it on which their text reads as on the other cells.
TEST_F(FreedbDialogTest, CoverBoxAndPresentTracksTakeTheThemesColours)
{
    open();
    m_dlg->clearCover();
    PresentAlbumGrid& present = m_dlg->presentGrid();
    const auto column = [&](const wxChar* label) {
        for (int col = 0; col < present.GetNumberCols(); ++col)
            if (present.GetColLabelValue(col) == label)
                return col;
        return -1;
    };
    const auto cell = [&](int row, const wxChar* label) {
        wxRect r = present.CellToRect(row, column(label));
        r.Deflate(3);
        r.SetPosition(present.CalcScrolledPosition(r.GetPosition()));
        return CaptureWindow(present.GetGridWindow()).GetSubImage(r);
    };
    ASSERT_GE(column(wxS("Filename")), 0);
    ASSERT_GE(column(wxS("Title")), 0);
    ASSERT_TRUE(present.GetCellValue(0, column(wxS("Title"))).length() > 3);
    const Pictures light = {
        {"cover", CaptureWindow(m_dlg->coverPreview())},
        {"file name", cell(0, wxS("Filename"))},
        {"title", cell(0, wxS("Title"))},
    };
    SaveScreenshot(CaptureScreenOf(m_dlg), InDarkThemeRun() ? wxS("lookup-dark") : wxS("lookup-light"));
    const Pictures dark = PicturesUnderDarkTheme(light);
    if (InDarkThemeRun())
        return;
    for (const Pictures* theme : {&light, &dark})
    {
        const bool isDark = theme == &dark;
        SCOPED_TRACE(isDark ? "dark" : "light");
        const Ink cover = InkOf(theme->at("cover"));
        const Ink name = InkOf(theme->at("file name"));
        const Ink title = InkOf(theme->at("title"));
        EXPECT_EQ(isDark, title.background < 0.5) << title.background;
        EXPECT_GT(title.contrast(), 0.7);
        EXPECT_EQ(title.backgroundColour, cover.backgroundColour);
        EXPECT_EQ(0, cover.contrast());
        EXPECT_NE(title.backgroundColour, name.backgroundColour);
        EXPECT_LT(std::abs(name.background - title.background), 0.1) << name.background;
        EXPECT_GT(name.contrast(), 0.7) << name.ink << " on " << name.background;
    }
}

// Cancel, the close box and Escape run the controller's close once and end the run
// with Cancel; Apply ends it with OK and closes nothing.
TEST_F(FreedbDialogTest, EveryWayOutEmptiesTheDialogOnce)
{
    const struct
    {
        const char* name;
        std::function<void(FreedbDialog*)> leave;
        int result;
        int stops;
    } cases[] = {
        {"Cancel", [](FreedbDialog* d) { ClickCentre(d->cancelButton()); }, wxID_CANCEL, 1},
        {"the close box", [](FreedbDialog* d) { d->Close(); }, wxID_CANCEL, 1},
        {"Escape", [](FreedbDialog*) { key(WXK_ESCAPE); }, wxID_CANCEL, 1},
        {"Apply", [](FreedbDialog* d) { ClickCentre(d->applyButton()); }, wxID_OK, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        build();
        scriptThreeMatches();
        VectorSelFnums files({0, 1, 2});
        m_dlg->setFiles(files);
        FreedbDialog* dlg = m_dlg;
        const int result = RunModal(m_dlg, [&] {
            ClickCentre(dlg->getButton());
            ASSERT_EQ_SOON(3, dlg->foundGrid().GetNumberRows());
            dlg->albumsGrid().SetFocus();
            Settle();
            c.leave(dlg);
        });
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.stops, m_client->stops);
        EXPECT_EQ(0, albumRows());
        EXPECT_EQ(0, foundRows());
        EXPECT_EQ(0, m_dlg->presentGrid().GetNumberRows());
        EXPECT_EQ(*wxWHITE, coverPixel(0, 0));
    }
}

// Each run opens centred on the main window and within the screen, at first high
// enough for five rows in each track grid. The size and sashes a run ends with go to
// the settings once, when the dialog is destroyed, and a new dialog opens with them.
TEST_F(FreedbDialogTest, LayoutIsKeptInTheSettings)
{
    const wxString keys[] = {wxS("/Main/fdbDlg/sel"), wxS("/Main/fdbDlg/size/x"), wxS("/Main/fdbDlg/size/y"),
                             wxS("/Main/fdbDlg/upSh"), wxS("/Main/fdbDlg/dnSh")};
    const auto stored = [&] {
        std::vector<long> values;
        for (const wxString& key : keys)
            values.push_back(TempSettings::store().ReadLong(key, -100));
        return values;
    };
    const auto centredOnMain = [&] {
        const wxRect rect = m_dlg->GetScreenRect();
        return rect == rect.CentreIn(m_main->GetScreenRect());
    };
    const auto rowsShown = [](wxGrid& grid) {
        return grid.GetGridWindow()->GetClientSize().y / grid.GetDefaultRowSize();
    };
    // Shown at this size with these sashes, centred on the main window.
    const auto openedAs = [&](const wxSize& size, int upper, int lower) {
        return SettleUntil([&] {
            return m_dlg->IsShown() && m_dlg->GetSize() == size && centredOnMain() &&
                   m_dlg->outerSplitter()->GetSashPosition() == upper &&
                   m_dlg->innerSplitter()->GetSashPosition() == lower;
        });
    };

    // The default: 750 wide, five rows in each track grid, centred on the main window.
    const wxSize first = m_dlg->defaultSize();
    EXPECT_EQ(750, first.x);
    EXPECT_GE(first.y, 550);
    m_main->Move(60, 20);
    open();
    EXPECT_TRUE(openedAs(first, m_dlg->outerSplitter()->GetWindow1()->GetMinSize().GetHeight(),
                         m_dlg->innerSplitter()->GetSashPosition()));
    EXPECT_GE(rowsShown(m_dlg->foundGrid()), 5);
    EXPECT_GE(rowsShown(m_dlg->presentGrid()), 5);

    // The user's size and sashes, kept for the next run in this session: the main
    // window moved meanwhile, the dialog is centred on it again.
    m_dlg->serverChoice()->SetSelection(1);
    m_dlg->SetSize(900, 700);
    m_dlg->Layout();
    m_dlg->outerSplitter()->SetSashPosition(m_dlg->outerSplitter()->GetSashPosition() + 30);
    m_dlg->innerSplitter()->SetSashPosition(350);
    settle();
    const int upper = m_dlg->outerSplitter()->GetSashPosition();
    const int lower = m_dlg->innerSplitter()->GetSashPosition();
    m_dlg->Hide();
    m_main->Move(100, 40);
    m_dlg->Show();
    EXPECT_TRUE(openedAs(wxSize(900, 700), upper, lower));
    m_dlg->Hide();
    EXPECT_EQ((std::vector<long>(5, -100)), stored()) << "written before the dialog was destroyed";
    destroy();
    EXPECT_EQ((std::vector<long>{1, 900, 700, upper, lower}), stored());

    // A new dialog opens with them.
    m_settings.reopen();
    build();
    EXPECT_EQ(1, m_dlg->serverIndex());
    open();
    EXPECT_TRUE(openedAs(wxSize(900, 700), upper, lower));
    m_dlg->Hide();

    // A main window near the screen's edge and a stored size larger than the screen:
    // the dialog stays within the screen.
    const wxRect screen = wxDisplay(m_main).GetClientArea();
    m_main->Move(screen.GetRight() - 200, screen.GetBottom() - 150);
    open();
    EXPECT_TRUE(SettleUntil([&] { return screen.Contains(m_dlg->GetScreenRect()); }));
    m_dlg->Hide();
    destroy();
    TempSettings::store().Write(keys[1], 5000L);
    TempSettings::store().Write(keys[2], 4000L);
    build();
    m_main->Move(60, 20);
    open();
    EXPECT_TRUE(SettleUntil([&] { return screen.Contains(m_dlg->GetScreenRect()); }));
    m_dlg->Hide();
    TempSettings::store().Write(keys[1], 900L);
    TempSettings::store().Write(keys[2], 700L);

    // Maximised: only the server index is written.
    FreedbDialog::SavedLayout maximised;
    maximised.server = 0;
    maximised.maximized = true;
    maximised.upperSash = 11;
    maximised.lowerSash = 12;
    maximised.size = wxSize(1280, 800);
    FreedbDialog::WriteLayout(ConfigEx::Get(), maximised);
    EXPECT_EQ((std::vector<long>{0, 900, 700, upper, lower}), stored());

    // A stored index without an entry, and one below 0, are ignored.
    for (long index : {2L, -1L})
    {
        SCOPED_TRACE(index);
        destroy();
        TempSettings::store().Write(keys[0], index);
        build();
        EXPECT_EQ(0, m_dlg->serverIndex());
    }
}

// In the General view a click on the "Title" label protects every file's title: after
// Apply and a save, each file's two tags hold the title it had, also the tag the Apply
// created (an ID3v1 tag beside ID3v2 alone, an ID3v2 tag beside ID3v1 alone).
TEST_F(FreedbDialogTest, AProtectedTitleIsKeptInBothTagsOnDisk)
{
    fillCopies(4, {"id3v23.mp3", "v1v2.mp3", "cbr128.mp3", "id3v1.mp3"});
    setAppMode(CommonTag);
    scriptThreeMatches();
    VectorSelFnums files({0, 3, 1});
    m_dlg->setFiles(files);
    FreedbDialog* dlg = m_dlg;
    const int result = RunModal(m_dlg, [&] {
        ClickCentre(dlg->getButton());
        ASSERT_EQ_SOON(3, dlg->foundGrid().GetNumberRows());
        PresentAlbumGrid& present = dlg->presentGrid();
        const int title = present.colHeader().col(MP3FieldCode::Title);
        clickAt(colLabelPoint(&present, title));
        ASSERT_TRUE_SOON(present.IsInSelection(0, title) && present.IsInSelection(2, title));
        ClickCentre(dlg->applyButton());
    });
    ASSERT_EQ(wxID_OK, result);

    // The ID3v1 title at the end of the file; the ID3v2 title as mutagen reads it.
    const auto v1Title = [](const wxString& path) {
        const std::string bytes = ReadAll(path);
        if (bytes.size() < 128 || bytes.compare(bytes.size() - 128, 3, "TAG") != 0)
            return std::string("<none>");
        const std::string field = bytes.substr(bytes.size() - 125, 30);
        return field.substr(0, field.find('\0'));
    };
    const struct
    {
        int fnum;
        std::string title;
    } expected[] = {{0, "Title v2.3"}, {3, "Test Title"}, {1, "Both Tags"}};
    for (const auto& f : expected)
    {
        SCOPED_TRACE(f.title);
        ASSERT_TRUE(m_changer->save(f.fnum));
        const wxString path = m_changer->filePath(f.fnum);
        EXPECT_EQ(f.title, v1Title(path));
        EXPECT_EQ(f.title, MutagenTitle(path));
        EXPECT_EQ(wxS("Band"), m_changer->get(f.fnum, MP3FieldCode::Artist, Id3v1Tag));
    }
}

// Once the matches are shown Escape ends the run as Cancel does, however the lookup
// was started and whichever match was read last; nothing changes in the files.
TEST_F(FreedbDialogTest, EscapeClosesTheDialogOnceResultsAreShown)
{
    const struct
    {
        const char* name;
        std::function<void(FreedbDialog*)> lookUp;
    } cases[] = {
        {"Get clicked", [](FreedbDialog* d) { ClickCentre(d->getButton()); }},
        {"Get pressed with Enter",
         [](FreedbDialog* d) {
             d->getButton()->SetFocus();
             Settle();
             key(WXK_RETURN);
         }},
        {"another match read after Down",
         [this](FreedbDialog* d) {
             ClickCentre(d->getButton());
             ASSERT_EQ_SOON(wxS("A 1"), foundTitle(0));
             key(WXK_DOWN);
             ASSERT_EQ_SOON(wxS("B 1"), foundTitle(0));
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        build();
        scriptThreeMatches();
        VectorSelFnums files({0, 1, 2});
        m_dlg->setFiles(files);
        FreedbDialog* dlg = m_dlg;
        const int result = RunModal(m_dlg, [&] {
            c.lookUp(dlg);
            ASSERT_EQ_SOON(3, dlg->foundGrid().GetNumberRows());
            ASSERT_EQ_SOON(wxS("Get"), dlg->getButton()->GetLabel());
            key(WXK_ESCAPE);
            SettleUntil([&] { return !dlg->IsModal(); });
        });
        EXPECT_EQ(wxID_CANCEL, result);
        EXPECT_EQ(0, foundRows());
        EXPECT_EQ(0, m_dlg->presentGrid().GetNumberRows());
        EXPECT_FALSE(UndoHistory::Instance().canUndo());
        for (int fnum = 0; fnum < 3; ++fnum)
            EXPECT_FALSE(m_changer->isModified(fnum)) << fnum;
    }
}

// A server name of 313 characters in the settings, and one of 30 wide letters: the
// choice shows each cut in the middle with the whole name as its tooltip, it is as wide
// as with the program's own servers, and so are the dialog's least width and "Found
// albums"; Get asks the server by its whole name.
TEST_F(FreedbDialogTest, ALongServerNameIsShownCut)
{
    // The program's own servers.
    {
        const LookupSettings defaults;
        build(LookupServices::FromSettings(defaults, defaults.httpOptions()));
    }
    open();
    ASSERT_TRUE(SettleUntil([&] { return m_dlg->GetSize() == m_dlg->defaultSize(); }));
    const int choiceWidth = m_dlg->serverChoice()->GetSize().x;
    const int albumsWidth = m_dlg->albumsGrid().GetSize().x;
    const wxSize minSize = m_dlg->GetMinSize();
    m_dlg->Hide();

    std::string host;
    while (host.size() < 310)
        host += std::string(60, char('a' + host.size() % 26)) + ".";
    host += "example";
    const wxString longName = wxString::FromUTF8("a" + host.substr(host.size() - 312));
    ASSERT_EQ(313u, longName.length());
    ConfigEx::Get().writeString(wxS("/Lookup/freedb/server"), wxS("http://") + longName);
    ConfigEx::Get().writeString(wxS("/Lookup/freedb/altServer"), wxS("http://short.example"));
    const wxString wideName = wxString(wxS('W'), 30) + wxS(".example");
    ConfigEx::Get().writeString(wxS("/Lookup/musicbrainz/server"), wxS("http://") + wideName);
    const LookupSettings settings = LookupSettings::Read(ConfigEx::Get());
    LookupServices services = LookupServices::FromSettings(settings, settings.httpOptions());
    ASSERT_EQ(3u, services.entries.size());
    ASSERT_EQ(longName, services.entries[0].name);
    const wxString shortName = services.entries[1].name;
    // The requests go to a scripted client under the settings' entries.
    auto client = std::make_shared<ScriptedClient>();
    for (LookupService& entry : services.entries)
        entry.client = client;
    build(std::move(services));
    m_client = client.get();
    scriptThreeMatches();

    wxChoice* choice = m_dlg->serverChoice();
    const wxString shown = choice->GetString(0);
    EXPECT_LE(shown.length(), 32u) << shown;
    EXPECT_TRUE(shown.StartsWith(longName.Left(5))) << shown;
    EXPECT_TRUE(shown.EndsWith(wxS("example"))) << shown;
    EXPECT_NE(wxString::npos, shown.find(wxString::FromUTF8("\u2026"))) << shown;
    EXPECT_EQ(shortName, choice->GetString(1));
    const wxString wide = choice->GetString(2);
    EXPECT_TRUE(wide.StartsWith(wxS("WW")) && wide.EndsWith(wxS("ple"))) << wide;
    EXPECT_NE(wxString::npos, wide.find(wxString::FromUTF8("\u2026"))) << wide;
    EXPECT_EQ(longName, m_dlg->serverText());
    ASSERT_TRUE(choice->GetToolTip());
    EXPECT_EQ(longName, choice->GetToolTip()->GetTip().BeforeFirst(wxS('\n')));

    open();
    EXPECT_TRUE(SettleUntil([&] { return m_dlg->GetSize() == m_dlg->defaultSize(); }));
    EXPECT_EQ(750, m_dlg->GetSize().x);
    EXPECT_EQ(choiceWidth, choice->GetSize().x);
    EXPECT_EQ(albumsWidth, m_dlg->albumsGrid().GetSize().x);
    EXPECT_EQ(minSize.x, m_dlg->GetMinSize().x);
    const wxRect albums = m_dlg->albumsGrid().GetScreenRect();
    EXPECT_TRUE(m_dlg->albumsGrid().IsShownOnScreen());
    EXPECT_GT(albums.width, 100);
    EXPECT_GT(albums.height, 0);
    EXPECT_TRUE(m_dlg->GetScreenRect().Contains(albums));
    SaveScreenshot(CaptureScreenOf(m_dlg), wxS("lookup_long_server_name"));

    // The first match with a million-character artist and first title.
    const wxString longText = wxS("Start of a long text ") + wxString(wxS('x'), 1000000);
    m_client->matches->matches[0].artist = longText;
    m_client->albums[wxS("id0")].tracks[0].title = longText;
    pressGet();
    EXPECT_EQ_SOON(3, albumRows());
    ASSERT_FALSE(m_client->servers.empty());
    EXPECT_EQ(longName, m_client->servers.back());
    ASSERT_EQ_SOON(3, foundRows());
    EXPECT_EQ(longText, foundTitle(0));
    EXPECT_EQ(750, m_dlg->GetSize().x);
    WaitPainted(m_dlg);
    SaveScreenshot(CaptureScreenOf(m_dlg), wxS("lookup_long_texts"));

    // The other entry chosen: its tooltip, and its name asked.
    choice->SetSelection(1);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(1);
    choice->ProcessWindowEvent(event);
    EXPECT_EQ(shortName, choice->GetToolTip()->GetTip().BeforeFirst(wxS('\n')));
    pressGet();
    EXPECT_EQ_SOON(3, albumRows());
    EXPECT_EQ(shortName, m_client->servers.back());
    m_dlg->Hide();
}
