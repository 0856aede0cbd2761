/*
 * Drives the album lookup dialog end to end through the real main frame, over copies of the sample
 * MP3s in a temporary folder. The lookup servers in the settings point at local TestHttpServer
 * instances that answer only the request targets each test scripts. The dialog opens from the
 * lookup key, runs modally inside that key's handling, and a LookupDriver timer runs each test's
 * script inside that modal loop, so the driver must exist before the key is pressed. After the
 * dialog closes, the tests check the grid rows, undo and redo, the tags mutagen reads from the
 * saved files, and the dialog's placement and the size it restores.
 */
#include "MainFrameFixture.h"

#include <functional>
#include <unistd.h>
#include <wx/dir.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/statbmp.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

#include "../../lookup/FreedbTestRecords.h"
#include "WindowManagerSession.h"
#include "DarkThemeRun.h"
#include "CommandIds.h"
#include "ScriptedPrompter.h"
#include "TestHttpServer.h"
#include "core/FilesChanger.h"
#include "core/UndoHistory.h"
#include "grid/FTGrid.h"
#include "grid/FilesTableCtrl.h"
#include "lookup/CDToc.h"
#include "lookup/CDTocCreator.h"
#include "lookup/MusicBrainzClient.h"
#include "lookupui/DiskIdGrid.h"
#include "lookupui/FoundAlbumGrid.h"
#include "lookupui/FreedbDialog.h"
#include "lookupui/PresentAlbumGrid.h"
#include "shell/DirTreeCtrl.h"
#include "shell/WindowManager.h"
#include "tag/MP3File.h"

namespace
{
// Runs `script` on the lookup dialog once its modal run is on the screen; a run the
// script left open is ended with wxID_ABORT.
class LookupDriver : public wxTimer
{
public:
    // Starting the timer in the constructor polls every 50 ms. The polls are handled by the event
    // loop of the modal dialog that the key press starts later.
    explicit LookupDriver(std::function<void(FreedbDialog&)> script) : m_script(std::move(script)) { Start(50); }
    void Notify() override
    {
        FreedbDialog* dlg = FreedbDialog::Instance();
        // The timer keeps polling until the dialog is both modal and visible, so the script never
        // runs against a dialog that is still opening.
        if (!dlg->IsModal() || !dlg->IsShownOnScreen())
            return;
        // The timer stops before the script runs, because the script pumps events while it waits.
        // If it kept running, Notify could fire again and start the script a second time.
        Stop();
        // ran is set before the script, so a failed ASSERT that returns early from the script
        // still counts as a run.
        ran = true;
        WaitPainted(dlg);
        m_script(*dlg);
        // A script that left the dialog open would leave the key handler, and so pressLookupKey,
        // blocked in the modal loop. Aborting the dialog lets the test go on.
        if (dlg->IsModal())
            dlg->EndModal(wxID_ABORT);
    }
    // This stays false when the dialog never opens, as in the check for a grid without files.
    bool ran = false;

private:
    std::function<void(FreedbDialog&)> m_script;
};

// The fields the lookup writes, as mutagen reads them: title|artist|album|year|track|genre.
std::string Mutagen(const wxString& path)
{
    // sys.argv[1] is the file path. The first text of the five text frames and the first genre of
    // TCON are printed, separated by '|'.
    return PythonLine("import sys, mutagen.id3\n"
                      "t = mutagen.id3.ID3(sys.argv[1])\n"
                      "print(*[str(t[k].text[0]) for k in ('TIT2', 'TPE1', 'TALB', 'TDRC', 'TRCK')],\n"
                      "      t['TCON'].genres[0], sep='|')\n",
                      {std::string(path.utf8_str())});
}

// The album lookup as a user meets it, through the real frame, over copies of the
// samples (LV_SAMPLES_DIR, else samples/), asking a local freedb server that the
// settings name; the dialog after Get with the second match read is saved as
// album-lookup.png, and to LV_ALBUM_LOOKUP_OUT when that is set (scripts/screenshots.sh).
class AlbumLookupEndToEnd : public MainFrameFixture
{
protected:
    void SetUp() override
    {
        // The proxy variables are cleared before the frame fixture is set up, ahead of any request
        // to the local server.
        TestHttpServer::ClearProxyVariables();
        MainFrameFixture::SetUp();
        ASSERT_TRUE(m_server.ok());
        // The freedb server setting is written before any test calls buildFrame, so the dialog
        // uses the local server.
        ConfigEx::Get().writeString(wxS("/Lookup/freedb/server"), wxString::FromUTF8(m_server.baseUrl().c_str()));

        const char* env = std::getenv("LV_SAMPLES_DIR");
        const wxString samples = env ? wxString::FromUTF8(env) : wxString::FromUTF8(LV_SOURCE_DIR "/samples");
        wxArrayString paths;
        // Only top-level *.mp3 files are copied. They are sorted so the copies are made in a fixed
        // order.
        wxDir::GetAllFiles(samples, &paths, wxS("*.mp3"), wxDIR_FILES);
        paths.Sort();
        // The tests select rows up to 5, so at least six samples are needed.
        ASSERT_GE(paths.size(), 6u);
        for (const wxString& path : paths)
            ASSERT_TRUE(WriteAll(m_music.file(wxFileName(path).GetFullName()), ReadAll(path)));
    }

    // The columns are searched by their label text. The result is -1 when no column has that
    // title.
    int column(const wxString& title) const
    {
        FilesTableCtrl& table = FilesTableCtrl::Instance();
        for (int c = 0; c < table.colCount(); ++c)
            if (table.grid()->GetColLabelValue(c) == title)
                return c;
        return -1;
    }
    // The grid's texts of a row: title|artist|album|year|track|genre.
    wxString row(int r) const
    {
        wxString out;
        for (const wxChar* title : {wxS("Title"), wxS("Artist"), wxS("Album"), wxS("Year"), wxS("Track"), wxS("Genre")})
        {
            const int c = column(title);
            // A missing column shows as "?", so a failed comparison shows which field is absent
            // instead of reading a cell at -1.
            out += (out.empty() ? wxS("") : wxS("|")) + (c >= 0 ? FilesTableCtrl::Instance().cellText(r, c) : wxS("?"));
        }
        return out;
    }

    // The lookup's key on the focused files grid; the dialog it opens runs while the
    // key is handled.
    void pressLookupKey()
    {
        // The pointer is moved into the grid and the grid takes the focus, so the simulated
        // Ctrl+Shift+D goes to the files grid. The settle after the key is where the dialog's
        // modal run, and any LookupDriver script, take place.
        FTGrid* grid = FilesTableCtrl::Instance().grid();
        wxUIActionSimulator().MouseMove(grid->GetScreenRect().GetPosition() + wxPoint(40, 40));
        grid->SetFocus();
        Settle();
        wxUIActionSimulator().Char('d', wxMOD_CONTROL | wxMOD_SHIFT);
        Settle();
    }

    void choose(int id)
    {
        // The menu command is sent straight to the frame's event handler, with the frame as its
        // object, so no menu needs to open. The settle then lets the command's effects reach the
        // grid.
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        m_frame->GetEventHandler()->ProcessEvent(event);
        Settle();
    }

    TestHttpServer m_server;
    TempDir m_music;
};
} // namespace

// A first day's lookup: the dialog says where its servers are set.
TEST_F(AlbumLookupEndToEnd, DialogSaysWhereTheServersAreSet)
{
    MorvelFrame* frame = buildFrame();
    FTGrid* grid = FilesTableCtrl::Instance().grid();
    frame->dirTree().selectAndAnnounce(m_music.path());
    // The scan of the copied folder is asynchronous, so the row count is awaited. Clicking row 0's
    // label gives the lookup one file.
    ASSERT_EQ_SOON(7, grid->GetNumberRows());
    ClickAtScreen(GridRowLabelOnScreen(grid, 0));
    LookupDriver lookup([&](FreedbDialog& dlg) {
        const wxString tip = dlg.serverChoice()->GetToolTipText();
        // The server choice's tooltip must contain the line about the [Lookup] section and end
        // with the settings file name, ending in ".conf)".
        EXPECT_NE(wxNOT_FOUND, tip.Find(wxS("\nServers are set in the settings file, under [Lookup]. ("))) << tip;
        EXPECT_TRUE(tip.EndsWith(wxS(".conf)"))) << tip;
        SaveScreenshot(&dlg, wxS("lookup-servers-note"));
    });
    pressLookupKey();
    EXPECT_TRUE(lookup.ran);
}

// The files grid's selection under the open dialog, which has the focus, is drawn in
// the theme's selection colours, the light theme's and the dark one's.
TEST_F(AlbumLookupEndToEnd, SelectionUnderTheDialogInTheThemesColours)
{
    buildFrame();
    FTGrid* grid = FilesTableCtrl::Instance().grid();
    m_frame->dirTree().selectAndAnnounce(m_music.path());
    ASSERT_EQ_SOON(7, grid->GetNumberRows());
    ClickAtScreen(GridRowLabelOnScreen(grid, 0));
    const int title = column(wxS("Title"));
    ASSERT_GE(title, 0);
    Pictures pictures;
    LookupDriver lookup([&](FreedbDialog& dlg) {
        // The open dialog must hold the focus, so the grid draws an unfocused selection.
        EXPECT_FALSE(FocusIsIn(grid));
        const wxRect cell = grid->CellToRect(0, title);
        // CellToRect gives unscrolled grid coordinates. CalcScrolledPosition and then
        // ClientToScreen turn the cell's corner into a screen point for the capture.
        wxRect onScreen(grid->GetGridWindow()->ClientToScreen(grid->CalcScrolledPosition(cell.GetPosition())),
                        cell.GetSize());
        // The dialog moved below the row, which the grid then draws again.
        dlg.Move(dlg.GetPosition().x, onScreen.GetBottom() + 10);
        // The capture is only valid once the dialog no longer covers the cell.
        ASSERT_TRUE_SOON(!dlg.GetScreenRect().Intersects(onScreen));
        grid->Refresh();
        grid->Update();
        ASSERT_TRUE(WaitPainted(grid));
        // Deflating by 2 pixels keeps the cell's border lines out of the picture, so only its fill
        // and text are measured.
        pictures["selected cell"] = CaptureScreen(onScreen.Deflate(2));
        SaveScreenshot(CaptureScreenOf(m_frame),
                       InDarkThemeRun() ? wxS("lookup-selection-dark") : wxS("lookup-selection-light"));
    });
    pressLookupKey();
    ASSERT_TRUE(lookup.ran);
    ASSERT_TRUE(pictures["selected cell"].IsOk());
    const Ink selected = InkOf(pictures["selected cell"]);
    // The colours are compared as HTML strings, so a failure prints readable values.
    EXPECT_EQ(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT).GetAsString(wxC2S_HTML_SYNTAX).utf8_string(),
              selected.backgroundColour.GetAsString(wxC2S_HTML_SYNTAX).utf8_string());
    // The text must stand clearly apart from the highlight background, by a contrast above 0.5.
    EXPECT_GT(selected.contrast(), 0.5) << selected.ink << " on " << selected.background;
    // The dark theme's run makes the same checks.
    PicturesUnderDarkTheme(pictures);
}

TEST_F(AlbumLookupEndToEnd, SelectLookUpCompareProtectApplyUndo)
{
    MorvelFrame* frame = buildFrame();
    FTGrid* grid = FilesTableCtrl::Instance().grid();

    // Without files the item is off, and its key opens nothing.
    {
        // The script is empty because it should never run: with no folder shown, the menu item is
        // off and the key must not open the dialog.
        LookupDriver none([](FreedbDialog&) {});
        EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(ID_Menu_Freedb));
        grid->SetFocus();
        // PressHandledKey is used instead of pressLookupKey because no modal run is expected here.
        PressHandledKey('d', wxMOD_CONTROL | wxMOD_SHIFT);
        EXPECT_FALSE(none.ran);
    }

    frame->dirTree().selectAndAnnounce(m_music.path());
    ASSERT_EQ_SOON(7, grid->GetNumberRows());
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(ID_Menu_Freedb));
    // These texts are kept for the Undo check further down.
    const wxString before[] = {row(3), row(4), row(5)};
    EXPECT_EQ(wxString::FromUTF8("Café Pequeño|Marta Quílez|Canciones de Invierno|2015|7|Latin"), before[2]);

    // Rows 3 to 5: a click on the first row label, Ctrl+clicks on the others.
    ClickAtScreen(GridRowLabelOnScreen(grid, 3));
    ClickAtScreen(GridRowLabelOnScreen(grid, 4), wxMOD_CONTROL);
    ClickAtScreen(GridRowLabelOnScreen(grid, 5), wxMOD_CONTROL);

    // discId and the request targets are filled in inside the script and used after the dialog
    // closes.
    std::string discId;
    std::vector<std::string> targets;
    // This suffix ends every freedb request target that the server is scripted to answer.
    const std::string hello = "&hello=user+localhost+LVX+v1.8&proto=6";
    LookupDriver lookup([&](FreedbDialog& dlg) {
        PresentAlbumGrid& present = dlg.presentGrid();
        ASSERT_EQ(3, present.GetNumberRows());
        EXPECT_EQ(wxS("04 - Static Bloom.mp3"), present.GetCellValue(0, 0));
        EXPECT_EQ(wxString::FromUTF8("06 - Café Pequeño.mp3"), present.GetCellValue(2, 0));

        // The table the query names is that of the files' durations, in row order.
        const std::shared_ptr<CDTocCreator> creator = present.createToc();
        const CDToc& toc = *creator->toc();
        CDToc byDurations;
        std::vector<int32_t> durations;
        for (int fnum : present.rowFnums())
            durations.push_back(FilesChanger::Instance().file(fnum)->duration());
        byDurations.fromDurations(durations);
        discId = std::string(byDurations.freedbDiscId().utf8_str());
        ASSERT_EQ(byDurations.freedbDiscId(), toc.freedbDiscId());
        // The query reply lists two matches: the disc's own id under misc, and a fixed id under
        // folk.
        m_server.script("/~cddb/cddb.cgi?cmd=cddb+query+" + discId + "+" +
                            std::string(toc.freedbQueryArgs().utf8_str()) + hello,
                        TestHttpServer::Reply("200 OK", "Content-Type: text/plain; charset=UTF-8\r\n",
                                              "211 Found inexact matches, list follows (until terminating `.')\r\n"
                                              "misc " + discId + " Orbit Garden / Signals\r\n"
                                              "folk 0a0b0c03 Harbour Band / Lights and Ferries\r\n"
                                              ".\r\n"));
        // Each entry's three offsets come from the table of contents. The disc length is the last
        // entry's offset divided by 75, the number of CD frames per second.
        const auto record = [&](const std::string& genre, const std::string& id, const std::string& dtitle,
                                 const std::string& year, std::vector<std::string> titles) {
            FreedbRecord r;
            r.status = "210 " + genre + " " + id + " CD database entry follows (until terminating `.')";
            r.offsets.clear();
            for (int i = 0; i < 3; ++i)
                r.offsets.push_back("#\t" + std::to_string(toc.entries()[size_t(i)].offset));
            r.discLength = "# Disc length: " + std::to_string(toc.entries().back().offset / 75) + " seconds";
            r.discId = "DISCID=" + id;
            r.dtitle = "DTITLE=" + dtitle;
            r.dyear = "DYEAR=" + year;
            r.dgenre = "DGENRE=Folk Rock";
            r.tracks = std::move(titles);
            r.ext = {"EXTT0=", "EXTT1=", "EXTT2="};
            // The record's text becomes the reply body.
            return TestHttpServer::Reply("200 OK", "", r.text());
        };
        m_server.script("/~cddb/cddb.cgi?cmd=cddb+read+misc+" + discId + hello,
                        record("misc", discId, "Orbit Garden / Signals", "2021",
                               {"TTITLE0=Static Bloom", "TTITLE1=Slow Satellite", "TTITLE2=Quiet Orbit"}));
        m_server.script("/~cddb/cddb.cgi?cmd=cddb+read+folk+0a0b0c03" + hello,
                        record("folk", "0a0b0c03", "Harbour Band / Lights and Ferries", "2020",
                               {"TTITLE0=Pier Lights", "TTITLE1=Lantern Walk", "TTITLE2=Last Crossing (Live)"}));

        // Get: two matches, the first one's tracks beside the files.
        ClickCentre(dlg.getButton());
        // Get sends the query and then reads the first match, so the found grid fills with that
        // match's three tracks.
        ASSERT_EQ_SOON(3, dlg.foundGrid().GetNumberRows());
        EXPECT_EQ(2, dlg.albumsGrid().GetNumberRows());
        EXPECT_EQ(wxS("Quiet Orbit"), dlg.foundGrid().GetCellValue(2, 0));

        // The second match, read when selected; the "Genre" label keeps the genres, a
        // Ctrl+click the second file's title. The dialog made wide enough for the columns.
        ClickAtScreen(GridCellOnScreen(&dlg.albumsGrid(), 1, DiskIdGrid::AlbumCol));
        ASSERT_EQ_SOON(wxS("Pier Lights"), dlg.foundGrid().GetCellValue(0, 0));
        const int genre = present.colHeader().col(MP3FieldCode::Genre);
        const int title = present.colHeader().col(MP3FieldCode::Title);
        // The width needed for the columns up to Genre is the row labels, each column up to Genre
        // and a margin of 30. The dialog is then sized and the sash placed so the wait below can
        // see the Genre column's right edge inside the grid window.
        int columns = present.GetRowLabelSize() + 30;
        for (int col = 0; col <= genre; ++col)
            columns += present.GetColSize(col);
        dlg.SetSize(360 + columns, dlg.GetSize().y);
        dlg.innerSplitter()->SetSashPosition(340);
        ASSERT_TRUE_SOON(present.GetGridWindow()->GetClientSize().x > present.CellToRect(0, genre).GetRight());
        ASSERT_TRUE(WaitPainted(&dlg));
        // Clicking the Genre column label selects that column, and Ctrl+clicking row 1's title
        // adds that cell. The rows expected after Apply keep exactly these: the files' genres
        // (Electronic, Electronic, Latin) and "Slow Satellite" in place of "Lantern Walk".
        ClickAtScreen(GridColLabelOnScreen(&present, genre));
        ClickAtScreen(GridCellOnScreen(&present, 1, title), wxMOD_CONTROL);
        ASSERT_TRUE_SOON(present.IsInSelection(2, genre) && present.IsInSelection(1, title));
        // The grid is scrolled back to its origin so the screenshot shows the first column.
        present.Scroll(0, 0);
        const wxImage image = CaptureWindow(&dlg);
        ASSERT_TRUE(image.IsOk());
        EXPECT_TRUE(SaveReadmeScreenshot(image, wxS("album-lookup"), "LV_ALBUM_LOOKUP_OUT"));

        // The Apply button is awaited because it is only clicked once it is enabled.
        ASSERT_TRUE_SOON(dlg.applyButton()->IsEnabled());
        ClickCentre(dlg.applyButton());
    });
    pressLookupKey();
    ASSERT_TRUE_SOON(lookup.ran);
    EXPECT_FALSE_SOON(FreedbDialog::Instance()->IsShown());
    for (const TestHttpServer::Request& r : m_server.requests())
        targets.push_back(r.target());
    // Three requests: the query, the automatic read of the misc match, and the read of the
    // selected folk match.
    ASSERT_EQ(3u, targets.size());
    // "+3+" is the track count the query arguments begin with.
    EXPECT_NE(std::string::npos, targets[0].find("cmd=cddb+query+" + discId + "+3+"));
    EXPECT_NE(std::string::npos, targets[2].find("cmd=cddb+read+folk+0a0b0c03"));

    // The grid shows the new fields, the genres and the protected title as they were.
    const wxString after[] = {
        wxS("Pier Lights|Harbour Band|Lights and Ferries|2020|1|Electronic"),
        wxS("Slow Satellite|Harbour Band|Lights and Ferries|2020|2|Electronic"),
        wxS("Last Crossing (Live)|Harbour Band|Lights and Ferries|2020|3|Latin"),
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(after[i], row(3 + i)) << i;
    // The whole Apply makes a single undo entry.
    EXPECT_EQ(1u, UndoHistory::Instance().count());

    // One Undo brings every field back (freedb has no covers: one entry), Redo the album.
    choose(ID_Menu_Undo);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ_SOON(before[i], row(3 + i)) << i;
    choose(ID_Menu_Redo);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ_SOON(after[i], row(3 + i)) << i;

    // Saved, another program reads them.
    choose(ID_Menu_SaveAll);
    // Saving writes the tags, and mutagen reads them back outside the program. The title and genre
    // protected in the dialog stay in the saved file too.
    EXPECT_EQ("Pier Lights|Harbour Band|Lights and Ferries|2020|1|Electronic",
              Mutagen(m_music.file(wxS("04 - Static Bloom.mp3"))));
    EXPECT_EQ("Last Crossing (Live)|Harbour Band|Lights and Ferries|2020|3|Latin",
              Mutagen(m_music.file(wxString::FromUTF8("06 - Café Pequeño.mp3"))));

    // The next time the dialog opens empty but for the files.
    grid->ClearSelection();
    ClickAtScreen(GridRowLabelOnScreen(grid, 0));
    // -1 marks a count that the script never read.
    int albums = -1, found = -1, files = -1;
    LookupDriver again([&](FreedbDialog& dlg) {
        albums = dlg.albumsGrid().GetNumberRows();
        found = dlg.foundGrid().GetNumberRows();
        files = dlg.presentGrid().GetNumberRows();
        ClickCentre(dlg.cancelButton());
    });
    pressLookupKey();
    ASSERT_TRUE_SOON(again.ran);
    // The albums and found tracks of the previous lookup must not carry over.
    EXPECT_EQ(0, albums);
    EXPECT_EQ(0, found);
    EXPECT_EQ(1, files);
}

namespace
{
// Every ID3v2 frame as mutagen reads it, in one line; a picture as its type and which
// of the given picture files its bytes equal ("?" for none).
std::string MutagenFrames(const wxString& path, const std::vector<wxString>& pictures = {})
{
    // sys.argv[1] is the file, and the remaining arguments are the picture files, matched by their
    // index. Keys are sorted, so the line is stable enough to compare whole before and after a
    // save.
    std::vector<std::string> args{std::string(path.utf8_str())};
    for (const wxString& p : pictures)
        args.push_back(std::string(p.utf8_str()));
    return PythonLine(
        "import sys, mutagen.id3\n"
        "t = mutagen.id3.ID3(sys.argv[1])\n"
        "pics = [open(p, 'rb').read() for p in sys.argv[2:]]\n"
        "out = []\n"
        "for k in sorted(t.keys()):\n"
        "    f = t[k]\n"
        "    if k.startswith('APIC'):\n"
        "        out.append('APIC %d %s' % (f.type, pics.index(f.data) if f.data in pics else '?'))\n"
        "    elif k.startswith('UFID'):\n"
        "        out.append('UFID %s %s' % (f.owner, f.data.decode('latin-1')))\n"
        "    elif hasattr(f, 'url'):\n"
        "        out.append('%s %s' % (f.FrameID, f.url))\n"
        "    elif hasattr(f, 'text'):\n"
        "        out.append('%s %s' % (k, '/'.join(str(x) for x in f.text)))\n"
        "    else:\n"
        "        out.append(k)\n"
        "print(' | '.join(out))\n",
        args);
}

// A release of the MusicBrainz web service (ws/2 XML) with one medium of three tracks
// that carries the disc, labels A and B, and its Discogs and store links.
std::string MusicBrainzRelease(const std::string& id, const std::string& discId)
{
    // Each track and recording id ends in the track number 1 to 3, so the recording ids become the
    // UFID values the covers test expects. Every track lasts 180000 ms.
    std::string tracks;
    const char* titles[] = {"Static Bloom", "Slow Satellite", "Quiet Orbit"};
    for (int i = 0; i < 3; ++i)
    {
        const std::string n = std::to_string(i + 1);
        tracks += "<track id=\"b1b2c3d4-0002-4000-8000-00000000000" + n + "\"><position>" + n + "</position><number>" +
                  n + "</number><length>180000</length><recording id=\"f1e2d3c4-b5a6-4978-8899-aabbccddee0" + n +
                  "\"><title>" + titles[i] + "</title><length>180000</length><artist-credit><name-credit>"
                  "<artist id=\"5b11f4ce-a62d-471e-81fc-a69a8278c7da\"><name>Orbit Garden</name><sort-name>Orbit "
                  "Garden</sort-name></artist></name-credit></artist-credit></recording></track>";
    }
    // The disc element carries the given disc id. The two labels A and B feed the publisher "A /
    // B". The Amazon relation feeds WCOM, and the Discogs relation to release 777 is the one the
    // covers test serves from its local Discogs server.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><metadata xmlns=\"http://musicbrainz.org/ns/mmd-2.0#\">"
           "<release id=\"" + id + "\"><title>Signals</title><status id=\"4e304316-386d-3409-af2e-78857eec5cfe\">"
           "Official</status><artist-credit><name-credit><artist id=\"5b11f4ce-a62d-471e-81fc-a69a8278c7da\"><name>"
           "Orbit Garden</name><sort-name>Orbit Garden</sort-name></artist></name-credit></artist-credit>"
           "<date>2004-05-17</date><country>GB</country><asin>B0001XAMPL</asin>"
           "<label-info-list count=\"2\"><label-info><catalog-number>A-1</catalog-number><label id=\"2182a316-c4bd-"
           "4605-936a-5e2fac52bdd2\"><name>A</name><sort-name>A</sort-name></label></label-info><label-info>"
           "<catalog-number>B-2</catalog-number><label id=\"6b2a8c5e-1f0d-4c3b-9a7e-5d4c3b2a1f0e\"><name>B</name>"
           "<sort-name>B</sort-name></label></label-info></label-info-list>"
           "<medium-list count=\"1\"><medium><position>1</position><format>CD</format><disc-list count=\"1\">"
           "<disc id=\"" + discId + "\"><sectors>40650</sectors></disc></disc-list><track-list count=\"3\" "
           "offset=\"0\">" + tracks + "</track-list></medium></medium-list>"
           "<relation-list target-type=\"url\"><relation type=\"amazon asin\" type-id=\"4f2e710d-166c-480c-a293-"
           "2e2c8d658d87\"><target>https://www.amazon.com/gp/product/B0001XAMPL</target><direction>forward"
           "</direction></relation><relation type=\"discogs\" type-id=\"4a78823c-1c53-4176-a5f3-58026c76f2bc\">"
           "<target>https://www.discogs.com/release/777</target><direction>forward</direction></relation>"
           "</relation-list></release></metadata>";
}

// The album lookup at the MusicBrainz web service and Discogs, both local servers that
// the settings name; the dialog with the first release read is saved as
// album-lookup-musicbrainz.png (and to LV_ALBUM_LOOKUP_MB_OUT when set).
class MusicBrainzLookupEndToEnd : public AlbumLookupEndToEnd
{
protected:
    void SetUp() override
    {
        // The base SetUp first writes the freedb server and copies the samples. Both extra servers
        // must then be up before their addresses are written, which happens before any test builds
        // its frame.
        AlbumLookupEndToEnd::SetUp();
        ASSERT_TRUE(m_musicBrainz.ok() && m_discogs.ok());
        ConfigEx::Get().writeString(wxS("/Lookup/musicbrainz/server"),
                                    wxString::FromUTF8(m_musicBrainz.baseUrl().c_str()));
        ConfigEx::Get().writeString(wxS("/Lookup/discogs/server"), wxString::FromUTF8(m_discogs.baseUrl().c_str()));
    }

    TestHttpServer m_musicBrainz;
    TestHttpServer m_discogs;
};
} // namespace

TEST_F(MusicBrainzLookupEndToEnd, ReleaseWithCoversAppliedUndoneAndSaved)
{
    MorvelFrame* frame = buildFrame();
    FTGrid* grid = FilesTableCtrl::Instance().grid();
    frame->dirTree().selectAndAnnounce(m_music.path());
    ASSERT_EQ_SOON(7, grid->GetNumberRows());
    const wxString files[] = {m_music.file(wxS("04 - Static Bloom.mp3")), m_music.file(wxS("05 - Slow Satellite.mp3")),
                              m_music.file(wxString::FromUTF8("06 - Café Pequeño.mp3"))};
    std::string before[3];
    const wxString beforeRows[] = {row(3), row(4), row(5)};
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(wxFileExists(files[i])) << files[i];
        // The frames read before any lookup, which the undone-and-saved files must match again.
        // They must hold no UFID, so any UFID found later comes from the lookup.
        before[i] = MutagenFrames(files[i]);
        EXPECT_EQ(std::string::npos, before[i].find("UFID"));
    }
    ClickAtScreen(GridRowLabelOnScreen(grid, 3));
    ClickAtScreen(GridRowLabelOnScreen(grid, 4), wxMOD_CONTROL);
    ClickAtScreen(GridRowLabelOnScreen(grid, 5), wxMOD_CONTROL);

    // The covers as Discogs serves them.
    TempDir pictures;
    // A red 120x120 PNG as the front cover and a blue 60x80 JPEG as the back, so each picture's
    // bytes and colour can be told apart.
    const wxString front = pictures.file(wxS("front.png"));
    const wxString back = pictures.file(wxS("back.jpg"));
    {
        wxImage red(120, 120);
        red.SetRGB(wxRect(0, 0, 120, 120), 220, 30, 30);
        ASSERT_TRUE(red.SaveFile(front, wxBITMAP_TYPE_PNG));
        wxImage blue(60, 80);
        blue.SetRGB(wxRect(0, 0, 60, 80), 30, 30, 220);
        ASSERT_TRUE(blue.SaveFile(back, wxBITMAP_TYPE_JPEG));
    }
    m_discogs.script("/image/R-777-1.png", TestHttpServer::Reply("200 OK", "Content-Type: image/png\r\n", ReadAll(front)));
    m_discogs.script("/image/R-777-2.jpg", TestHttpServer::Reply("200 OK", "Content-Type: image/jpeg\r\n", ReadAll(back)));
    // The image URIs name a public host, but only their paths are scripted on the local Discogs
    // server. The covers the dialog finds, and the red preview, show the images were fetched from
    // the local server.
    m_discogs.script("/release/777",
                     TestHttpServer::Reply("200 OK", "Content-Type: application/xml\r\n",
                                           "<resp stat=\"ok\" version=\"2.0\"><release id=\"777\"><images>"
                                           "<image height=\"120\" type=\"primary\" uri=\"https://api.discogs.com/image/"
                                           "R-777-1.png\" uri150=\"\" width=\"120\"/>"
                                           "<image height=\"80\" type=\"secondary\" uri=\"https://api.discogs.com/image/"
                                           "R-777-2.jpg\" uri150=\"\" width=\"60\"/></images></release></resp>"));

    const std::string firstId = "0f3a6c53-8d2e-4b8a-9b61-3c1f0e7d2a41";
    int shown = 0;
    wxColour previewCorner;
    // The same script serves both lookups of this test. shown counts its runs, and only the first
    // run saves a screenshot.
    const auto lookUpAndApply = [&](FreedbDialog& dlg) {
        const std::shared_ptr<CDTocCreator> creator = dlg.presentGrid().createToc();
        const CDToc& toc = *creator->toc();
        const std::string discId(toc.musicBrainzDiscId().utf8_str());
        const auto releaseOf = [&](const std::string& id, const std::string& title, const std::string& date) {
            return "<release id=\"" + id + "\"><title>" + title + "</title><artist-credit><name-credit><artist "
                   "id=\"5b11f4ce-a62d-471e-81fc-a69a8278c7da\"><name>Orbit Garden</name></artist></name-credit>"
                   "</artist-credit><date>" + date + "</date></release>";
        };
        // The disc id request lists two releases, but only the first release is scripted in full,
        // because only the first one is read.
        m_musicBrainz.script("/ws/2/discid/" + discId + "?toc=" + std::string(toc.musicBrainzToc().utf8_str()) +
                                 "&inc=artists&cdstubs=no",
                             TestHttpServer::Reply("200 OK", "Content-Type: application/xml\r\n",
                                                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><metadata xmlns=\"http://"
                                                   "musicbrainz.org/ns/mmd-2.0#\"><disc id=\"" + discId +
                                                   "\"><release-list count=\"2\">" +
                                                   releaseOf(firstId, "Signals", "2004-05-17") +
                                                   releaseOf("7c2d9e10-55b4-4f0e-a3c8-d1e2f3a4b5c6",
                                                             "Signals (Japan)", "2004") +
                                                   "</release-list></disc></metadata>"));
        m_musicBrainz.script("/ws/2/release/" + firstId +
                                 "?inc=artists+recordings+url-rels+discids+artist-credits+labels",
                             TestHttpServer::Reply("200 OK", "Content-Type: application/xml\r\n",
                                                   MusicBrainzRelease(firstId, discId)));

        // The third entry is the MusicBrainz server.
        wxChoice* servers = dlg.serverChoice();
        ASSERT_EQ(3u, servers->GetCount());
        // The MusicBrainz entry is labelled with the local server's address and port.
        EXPECT_EQ(wxS("127.0.0.1:") + wxString::Format(wxS("%d"), m_musicBrainz.port()), servers->GetString(2));
        servers->SetSelection(2);
        // SetSelection does not send a choice event, so the event the dialog listens for is built
        // and processed by hand.
        wxCommandEvent chosen(wxEVT_CHOICE, servers->GetId());
        chosen.SetInt(2);
        chosen.SetEventObject(servers);
        servers->ProcessWindowEvent(chosen);

        ClickCentre(dlg.getButton());
        // The lookup counts as finished only when the tracks are shown and the Get button reads
        // Get again.
        ASSERT_TRUE_SOON(dlg.foundGrid().GetNumberRows() == 3 && dlg.getButton()->GetLabel() == wxS("Get"));
        EXPECT_EQ(2, dlg.albumsGrid().GetNumberRows());
        EXPECT_EQ(wxS("Quiet Orbit"), dlg.foundGrid().GetCellValue(2, 0));
        // Two covers: the primary and the secondary image of the Discogs release.
        EXPECT_EQ(2u, dlg.foundGrid().covers().size());
        // The colour of the preview's pixel at (5, 5). Red means the front cover, the primary
        // image, is the one shown.
        const auto corner = [&dlg] {
            const wxImage preview = dlg.coverPreview()->GetBitmap().ConvertToImage();
            return wxColour(preview.GetRed(5, 5), preview.GetGreen(5, 5), preview.GetBlue(5, 5));
        };
        SettleUntil([&] { return corner() == wxColour(220, 30, 30); });
        previewCorner = corner();
        if (shown++ == 0)
        {
            const wxImage image = CaptureWindow(&dlg);
            ASSERT_TRUE(image.IsOk());
            EXPECT_TRUE(SaveReadmeScreenshot(image, wxS("album-lookup-musicbrainz"), "LV_ALBUM_LOOKUP_MB_OUT"));
        }
        ClickCentre(dlg.applyButton());
    };
    {
        // The block ends the driver's lifetime, so its timer stops before the test goes on.
        LookupDriver lookup(lookUpAndApply);
        pressLookupKey();
        ASSERT_TRUE_SOON(lookup.ran);
    }
    ASSERT_EQ_SOON(1, shown);
    EXPECT_EQ(wxColour(220, 30, 30), previewCorner);
    EXPECT_FALSE_SOON(FreedbDialog::Instance()->IsShown());
    // Two undo entries this time, one for the fields and one for the covers, where the freedb
    // lookup made one.
    ASSERT_EQ(2u, UndoHistory::Instance().count());
    // The Genre cell is empty because the release has no genre.
    EXPECT_EQ(wxS("Quiet Orbit|Orbit Garden|Signals|2004|3|"), row(5));

    // Undo the covers, then the fields: saved, the files read as before (a save empties
    // the undo history, so the undo comes first).
    choose(ID_Menu_Undo);
    // The first Undo removes only the covers, so the row's fields still show the release.
    EXPECT_EQ(wxS("Quiet Orbit|Orbit Garden|Signals|2004|3|"), row(5));
    choose(ID_Menu_Undo);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ_SOON(beforeRows[i], row(3 + i)) << i;
    choose(ID_Menu_SaveAll);
    // After both undos and a save, every frame, pictures included, reads as before the lookup.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(before[i], MutagenFrames(files[i])) << i;

    // Again, applied and saved: another program reads the album, its links and covers.
    grid->ClearSelection();
    ClickAtScreen(GridRowLabelOnScreen(grid, 3));
    ClickAtScreen(GridRowLabelOnScreen(grid, 4), wxMOD_CONTROL);
    ClickAtScreen(GridRowLabelOnScreen(grid, 5), wxMOD_CONTROL);
    {
        LookupDriver again(lookUpAndApply);
        pressLookupKey();
        ASSERT_TRUE_SOON(again.ran);
    }
    ASSERT_EQ_SOON(2, shown);
    choose(ID_Menu_SaveAll);
    const char* titles[] = {"Static Bloom", "Slow Satellite", "Quiet Orbit"};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const std::string n = std::to_string(i + 1);
        const std::string frames = MutagenFrames(files[i], {front, back});
        // "APIC 3 0" is an ID3 front cover (type 3) equal to front.png, and "APIC 0 1" a picture
        // of type 0 equal to back.jpg. TPUB joins both labels, and the UFID holds the track's
        // recording id.
        for (const std::string& wanted :
             std::vector<std::string>{"APIC 3 0", "APIC 0 1", "TALB Signals", "TDRC 2004", "TIT2 " + std::string(titles[i]),
              std::string("TPE1 Orbit Garden"), std::string("TPUB A / B"), "TRCK " + n,
              "UFID http://musicbrainz.org f1e2d3c4-b5a6-4978-8899-aabbccddee0" + n,
              std::string("WCOM https://www.amazon.com/gp/product/B0001XAMPL"),
              std::string("WOAF https://www.discogs.com/release/777")})
            EXPECT_NE(std::string::npos, frames.find(wanted)) << wanted << "\n" << frames;
    }

    // The release has no genre: the saved ID3v1 tags hold genre byte 255, which the
    // General and the ID3v1 views show as an empty cell, read again from the files.
    for (const wxString& path : files)
        EXPECT_EQ('\xff', ReadAll(path).back()) << path;
    // An ID3v1 tag ends the file, with the genre as its last byte, so each file's last byte is
    // that genre. The rescan reads the files again before the views are checked.
    choose(ID_Menu_Rescan);
    ASSERT_TRUE(SettleUntil([&] { return grid->GetNumberRows() == 7; }));
    // Both views must show an empty Genre cell for rows 3 to 5, the files of the lookup.
    for (int mode : {ID_Menu_TagModeCommon, ID_Menu_TagModeId3v1})
    {
        SCOPED_TRACE(mode);
        choose(mode);
        ASSERT_TRUE(SettleUntil([&] { return column(wxS("Genre")) >= 0; }));
        for (int r = 3; r < 6; ++r)
            EXPECT_EQ(wxString(), FilesTableCtrl::Instance().cellText(r, column(wxS("Genre")))) << r;
    }
}

// Store keys of a megabyte in the settings: the lookup of a release without a Discogs
// link neither signs nor sends them; it says once why the store is off, and the
// release's tracks show as ever.
TEST_F(MusicBrainzLookupEndToEnd, StoreKeysOfAMegabyteAreNeitherSignedNorSent)
{
    // A store server that must receive no request at all.
    TestHttpServer store;
    ASSERT_TRUE(store.ok());
    ConfigEx& settings = ConfigEx::Get();
    settings.writeString(wxS("/Lookup/store/server"), wxString::FromUTF8(store.baseUrl().c_str()));
    // Each of the three store settings holds 1 << 20 = 1048576 characters.
    settings.writeString(wxS("/Lookup/store/accessKey"), wxString(wxS('a'), size_t(1) << 20));
    settings.writeString(wxS("/Lookup/store/secretKey"), wxString(wxS('s'), size_t(1) << 20));
    settings.writeString(wxS("/Lookup/store/associateTag"), wxString(wxS('t'), size_t(1) << 20));
    // The scripted prompter records every notice the program shows while the scope lasts.
    ScriptedPrompter prompter;
    PrompterScope prompts(prompter);
    MorvelFrame* frame = buildFrame();
    FTGrid* grid = FilesTableCtrl::Instance().grid();
    frame->dirTree().selectAndAnnounce(m_music.path());
    ASSERT_EQ_SOON(7, grid->GetNumberRows());
    ClickAtScreen(GridRowLabelOnScreen(grid, 3));
    ClickAtScreen(GridRowLabelOnScreen(grid, 4), wxMOD_CONTROL);
    ClickAtScreen(GridRowLabelOnScreen(grid, 5), wxMOD_CONTROL);

    const std::string ids[] = {"0f3a6c53-8d2e-4b8a-9b61-3c1f0e7d2a41", "7c2d9e10-55b4-4f0e-a3c8-d1e2f3a4b5c6"};
    bool read = false;
    LookupDriver lookup([&](FreedbDialog& dlg) {
        const std::shared_ptr<CDTocCreator> creator = dlg.presentGrid().createToc();
        const CDToc& toc = *creator->toc();
        const std::string discId(toc.musicBrainzDiscId().utf8_str());
        std::string releases;
        for (const std::string& id : ids)
        {
            releases += "<release id=\"" + id + "\"><title>Signals</title></release>";
            // The release without its Discogs link.
            std::string release = MusicBrainzRelease(id, discId);
            const size_t discogs = release.find("<relation type=\"discogs\"");
            // The Discogs relation is removed from its opening tag to the end of its closing
            // "</relation>", which is 11 characters long, so the length erased is that tag's
            // position + 11 - the start.
            release.erase(discogs, release.find("</relation>", discogs) + 11 - discogs);
            m_musicBrainz.script("/ws/2/release/" + id + "?inc=artists+recordings+url-rels+discids+artist-credits+labels",
                                 TestHttpServer::Reply("200 OK", "Content-Type: application/xml\r\n", release));
        }
        m_musicBrainz.script("/ws/2/discid/" + discId + "?toc=" + std::string(toc.musicBrainzToc().utf8_str()) +
                                 "&inc=artists&cdstubs=no",
                             TestHttpServer::Reply("200 OK", "Content-Type: application/xml\r\n",
                                                   "<?xml version=\"1.0\"?><metadata xmlns=\"http://musicbrainz.org/"
                                                   "ns/mmd-2.0#\"><disc id=\"" + discId + "\"><release-list count=\"2\">" +
                                                   releases + "</release-list></disc></metadata>"));
        wxChoice* servers = dlg.serverChoice();
        ASSERT_EQ(3u, servers->GetCount());
        servers->SetSelection(2);
        wxCommandEvent chosen(wxEVT_CHOICE, servers->GetId());
        chosen.SetInt(2);
        chosen.SetEventObject(servers);
        servers->ProcessWindowEvent(chosen);
        ClickCentre(dlg.getButton());
        ASSERT_TRUE_SOON(dlg.foundGrid().GetNumberRows() == 3 && dlg.getButton()->GetLabel() == wxS("Get"));
        // The other release too: the store stays off, said once.
        dlg.albumsGrid().SetGridCursor(1, 0);
        // Three MusicBrainz requests: the disc id lookup and one read for each release.
        ASSERT_TRUE_SOON(m_musicBrainz.requests().size() == 3 && dlg.getButton()->GetLabel() == wxS("Get"));
        EXPECT_EQ(wxS("Quiet Orbit"), dlg.foundGrid().GetCellValue(2, 0));
        read = true;
    });
    pressLookupKey();
    ASSERT_TRUE_SOON(lookup.ran);
    EXPECT_TRUE(read);
    EXPECT_TRUE(store.requests().empty());
    // Only one notice, even though two releases were read.
    ASSERT_EQ(1u, prompter.asked.size());
    EXPECT_EQ(wxString(MusicBrainzClient::StoreKeyTooLongNotice), prompter.asked[0].text);
}

namespace
{
// The dialog as a user opens it from the main window, on a bare display and under a
// window manager (openbox on the test's display).
class AlbumLookupPlacement : public AlbumLookupEndToEnd, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        AlbumLookupEndToEnd::SetUp();
        // With the parameter false, or with a window manager already running, the test runs as it
        // is. Otherwise openbox is started, or the test is skipped when it is not installed.
        if (!GetParam() || WindowManagerRunning())
            return;
        if (!WindowManagerSession::Installed())
            GTEST_SKIP() << "openbox is not installed";
        m_windowManager = std::make_unique<WindowManagerSession>();
        ASSERT_TRUE(m_windowManager->running()) << "openbox did not start";
    }
    void TearDown() override
    {
        // The base teardown runs first, so the frame is torn down while the window manager still
        // runs. The window manager is stopped after it.
        AlbumLookupEndToEnd::TearDown();
        m_windowManager.reset();
    }

    // The frame over the samples with rows 0 to 5 selected.
    MorvelFrame* openWithSixFiles()
    {
        // The folder's scan is awaited before selecting. SelectRow with true adds each row, so
        // rows 0 to 5 end up selected together.
        MorvelFrame* frame = buildFrame();
        frame->dirTree().selectAndAnnounce(m_music.path());
        FTGrid* grid = FilesTableCtrl::Instance().grid();
        EXPECT_TRUE(SettleUntil([&] { return grid->GetNumberRows() == 7; }));
        grid->ClearSelection();
        for (int row = 0; row < 6; ++row)
            grid->SelectRow(row, true);
        return frame;
    }

    // The dialog is centred on the frame (as far as the screen lets it) and lies within
    // the screen.
    static bool Placed(const wxDialog& dlg, const wxWindow& frame)
    {
        // The expected position is the dialog centred on the frame, pushed back inside the
        // screen's client area. For example, with a client area from x 0 to 1919, a dialog 600
        // wide and a centred x of 1500, x clamps to 1919 - 600 + 1 = 1320. std::max keeps the
        // clamp's range valid when the dialog is wider than the screen.
        const wxRect screen = wxDisplay(&frame).GetClientArea();
        const wxRect rect = dlg.GetScreenRect();
        const wxRect parent = frame.GetScreenRect();
        const wxRect centred = rect.CentreIn(parent);
        // A 2-pixel tolerance.
        const auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
        const int x = std::clamp(centred.x, screen.x, std::max(screen.x, screen.GetRight() - rect.width + 1));
        const int y = std::clamp(centred.y, screen.y, std::max(screen.y, screen.GetBottom() - rect.height + 1));
        return screen.Contains(rect) && near(rect.x, x) && near(rect.y, y);
    }

    // Whole rows the grid's cells area shows.
    static int RowsShown(wxGrid& grid)
    {
        // Integer division counts only whole rows of the default row height.
        return grid.GetGridWindow()->GetClientSize().y / grid.GetDefaultRowSize();
    }

    std::unique_ptr<WindowManagerSession> m_windowManager;
};
} // namespace

// At first the dialog opens centred on the window at its default size, five rows in
// each track grid; the size and sashes it was left with come back after a restart,
// again centred.
TEST_P(AlbumLookupPlacement, CentredWithFiveRowsAndTheLastSizeAfterARestart)
{
    // The suffix keeps the screenshots of the two display runs apart.
    const std::string suffix = GetParam() ? "_openbox" : "_bare";
    wxSize left;
    int upper = -1, lower = -1;
    {
        MorvelFrame* frame = openWithSixFiles();
        LookupDriver lookup([&](FreedbDialog& dlg) {
            const wxSize opened = dlg.defaultSize();
            // Both the default size and the centring are awaited, because a window manager may
            // place and size the dialog after it appears.
            EXPECT_TRUE(SettleUntil([&] { return dlg.GetSize() == opened && Placed(dlg, *frame); }))
                << dlg.GetScreenRect().x << "," << dlg.GetScreenRect().y << " " << dlg.GetSize().x << "x"
                << dlg.GetSize().y << " in " << frame->GetScreenRect().x << "," << frame->GetScreenRect().y << " "
                << frame->GetSize().x << "x" << frame->GetSize().y;
            EXPECT_EQ(6, dlg.presentGrid().GetNumberRows());
            EXPECT_GE(RowsShown(dlg.presentGrid()), 5);
            EXPECT_GE(RowsShown(dlg.foundGrid()), 5);
            SaveScreenshot(CaptureScreen(wxDisplay(frame).GetGeometry()), wxString::FromUTF8("lookup_opened" + suffix));

            // The user makes it larger and moves both sashes, then cancels.
            dlg.SetSize(opened.x + 180, opened.y + 60);
            EXPECT_TRUE(SettleUntil([&] { return dlg.GetSize() == wxSize(opened.x + 180, opened.y + 60); }));
            dlg.outerSplitter()->SetSashPosition(dlg.outerSplitter()->GetSashPosition() + 40);
            dlg.innerSplitter()->SetSashPosition(dlg.innerSplitter()->GetSashPosition() - 90);
            // The size and sashes are read back after the changes, because those are the values
            // the next opening must restore.
            left = dlg.GetSize();
            upper = dlg.outerSplitter()->GetSashPosition();
            lower = dlg.innerSplitter()->GetSashPosition();
            ClickCentre(dlg.cancelButton());
        });
        pressLookupKey();
        ASSERT_TRUE(lookup.ran);
    }
    // Destroying the frame writes the settings. The dialog's size must appear under its section in
    // the settings file.
    destroyFrame();
    const std::string settings = ReadAll(settingsFile());
    EXPECT_NE(std::string::npos,
              settings.find("[Main/fdbDlg/size]\nx=" + std::to_string(left.x) + "\ny=" + std::to_string(left.y)))
        << settings;

    // A new frame over the same settings stands for a restart. The dialog must come back at the
    // size and sash positions it was left with, and centred again.
    MorvelFrame* frame = openWithSixFiles();
    LookupDriver again([&](FreedbDialog& dlg) {
        EXPECT_TRUE(SettleUntil([&] {
            return dlg.GetSize() == left && Placed(dlg, *frame) && dlg.outerSplitter()->GetSashPosition() == upper &&
                   dlg.innerSplitter()->GetSashPosition() == lower;
        })) << dlg.GetSize().x << "x" << dlg.GetSize().y << " sashes " << dlg.outerSplitter()->GetSashPosition()
            << " " << dlg.innerSplitter()->GetSashPosition() << " (" << upper << " " << lower << ")";
        SaveScreenshot(CaptureScreen(wxDisplay(frame).GetGeometry()), wxString::FromUTF8("lookup_reopened" + suffix));
        ClickCentre(dlg.cancelButton());
    });
    pressLookupKey();
    ASSERT_TRUE(again.ran);
}

// Runs the placement test twice, once on the bare display and once under openbox, with readable
// instance names.
INSTANTIATE_TEST_SUITE_P(Display, AlbumLookupPlacement, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithOpenbox" : "WithoutWindowManager");
                         });
