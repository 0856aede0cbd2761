#include "MainFrameFixture.h"

#include <functional>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "../../lookup/FreedbTestRecords.h"
#include "CommandIds.h"
#include "TestHttpServer.h"
#include "core/FilesChanger.h"
#include "core/UndoHistory.h"
#include "grid/FTGrid.h"
#include "grid/FilesTableCtrl.h"
#include "lookup/CDToc.h"
#include "lookup/CDTocCreator.h"
#include "lookupui/DiskIdGrid.h"
#include "lookupui/FoundAlbumGrid.h"
#include "lookupui/FreedbDialog.h"
#include "lookupui/PresentAlbumGrid.h"
#include "shell/DirTreeCtrl.h"
#include "tag/MP3File.h"

namespace
{
// Runs `script` on the lookup dialog once its modal run is up; a run the script left
// open is ended with wxID_ABORT.
class LookupDriver : public wxTimer
{
public:
    explicit LookupDriver(std::function<void(FreedbDialog&)> script) : m_script(std::move(script)) { Start(50); }
    void Notify() override
    {
        FreedbDialog* dlg = FreedbDialog::Instance();
        if (!dlg->IsModal() || ++m_ticks < 3)
            return;
        Stop();
        ran = true;
        m_script(*dlg);
        if (dlg->IsModal())
            dlg->EndModal(wxID_ABORT);
    }
    bool ran = false;

private:
    std::function<void(FreedbDialog&)> m_script;
    int m_ticks = 0;
};

// Until `done` holds, for at most about two seconds.
bool WaitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 40 && !done(); ++i)
        RunPendingEvents(50);
    return done();
}

// A simulated click, with the keys held.
void ClickAt(const wxPoint& screen, int modifiers = wxMOD_NONE)
{
    wxUIActionSimulator sim;
    sim.MouseMove(screen);
    RunPendingEvents(30);
    if (modifiers & wxMOD_CONTROL)
        sim.KeyDown(WXK_CONTROL);
    sim.MouseClick();
    if (modifiers & wxMOD_CONTROL)
        sim.KeyUp(WXK_CONTROL);
    RunPendingEvents(80);
}

wxPoint CellPoint(wxGrid* grid, int row, int col)
{
    grid->MakeCellVisible(row, col);
    RunPendingEvents(30);
    const wxRect cell = grid->CellToRect(row, col);
    int x = 0, y = 0;
    grid->CalcScrolledPosition(cell.x + cell.width / 2, cell.y + cell.height / 2, &x, &y);
    return grid->GetGridWindow()->ClientToScreen(wxPoint(x, y));
}

wxPoint RowLabelPoint(wxGrid* grid, int row)
{
    const wxPoint cell = CellPoint(grid, row, 0);
    wxWindow* labels = grid->GetGridRowLabelWindow();
    return wxPoint(labels->GetScreenRect().x + labels->GetClientSize().x / 2, cell.y);
}

wxPoint ColLabelPoint(wxGrid* grid, int col)
{
    const wxPoint cell = CellPoint(grid, 0, col);
    wxWindow* labels = grid->GetGridColLabelWindow();
    return wxPoint(cell.x, labels->GetScreenRect().y + labels->GetClientSize().y / 2);
}

// The fields the lookup writes, as mutagen reads them: title|artist|album|year|track|genre.
std::string Mutagen(const wxString& path)
{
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
        TestHttpServer::ClearProxyVariables();
        MainFrameFixture::SetUp();
        ASSERT_TRUE(m_server.ok());
        ConfigEx::Get().writeString(wxS("/Lookup/freedb/server"), wxString::FromUTF8(m_server.baseUrl().c_str()));

        const char* env = std::getenv("LV_SAMPLES_DIR");
        const wxString samples = env ? wxString::FromUTF8(env) : wxString::FromUTF8(LV_SOURCE_DIR "/samples");
        wxArrayString paths;
        wxDir::GetAllFiles(samples, &paths, wxS("*.mp3"), wxDIR_FILES);
        paths.Sort();
        ASSERT_GE(paths.size(), 6u);
        for (const wxString& path : paths)
            ASSERT_TRUE(WriteAll(m_music.file(wxFileName(path).GetFullName()), ReadAll(path)));
    }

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
            out += (out.empty() ? wxS("") : wxS("|")) + (c >= 0 ? FilesTableCtrl::Instance().cellText(r, c) : wxS("?"));
        }
        return out;
    }

    void pressLookupKey()
    {
        FTGrid* grid = FilesTableCtrl::Instance().grid();
        wxUIActionSimulator().MouseMove(grid->GetScreenRect().GetPosition() + wxPoint(40, 40));
        grid->SetFocus();
        RunPendingEvents(50);
        wxUIActionSimulator().Char('d', wxMOD_CONTROL | wxMOD_SHIFT);
        RunPendingEvents(200);
    }

    void choose(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        m_frame->GetEventHandler()->ProcessEvent(event);
        RunPendingEvents(100);
    }

    TestHttpServer m_server;
    TempDir m_music;
};
} // namespace

TEST_F(AlbumLookupEndToEnd, SelectLookUpCompareProtectApplyUndo)
{
    MorvelFrame* frame = buildFrame();
    FTGrid* grid = FilesTableCtrl::Instance().grid();

    // Without files the item is off, and its key opens nothing.
    {
        LookupDriver none([](FreedbDialog&) {});
        EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(ID_Menu_Freedb));
        pressLookupKey();
        EXPECT_FALSE(none.ran);
    }

    frame->dirTree().selectAndAnnounce(m_music.path());
    RunPendingEvents(200);
    ASSERT_EQ(6, grid->GetNumberRows());
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(ID_Menu_Freedb));
    const wxString before[] = {row(3), row(4), row(5)};
    EXPECT_EQ(wxString::FromUTF8("Café Pequeño|Marta Quílez|Canciones de Invierno|2015|7|Latin"), before[2]);

    // Rows 3 to 5: a click on the first row label, Ctrl+clicks on the others.
    ClickAt(RowLabelPoint(grid, 3));
    ClickAt(RowLabelPoint(grid, 4), wxMOD_CONTROL);
    ClickAt(RowLabelPoint(grid, 5), wxMOD_CONTROL);

    std::string discId;
    std::vector<std::string> targets;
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
        m_server.script("/~cddb/cddb.cgi?cmd=cddb+query+" + discId + "+" +
                            std::string(toc.freedbQueryArgs().utf8_str()) + hello,
                        TestHttpServer::Reply("200 OK", "Content-Type: text/plain; charset=UTF-8\r\n",
                                              "211 Found inexact matches, list follows (until terminating `.')\r\n"
                                              "misc " + discId + " Orbit Garden / Signals\r\n"
                                              "folk 0a0b0c03 Harbour Band / Lights and Ferries\r\n"
                                              ".\r\n"));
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
        ASSERT_TRUE(WaitFor([&] { return dlg.foundGrid().GetNumberRows() == 3; }));
        EXPECT_EQ(2, dlg.albumsGrid().GetNumberRows());
        EXPECT_EQ(wxS("Quiet Orbit"), dlg.foundGrid().GetCellValue(2, 0));

        // The second match, read when selected; the "Genre" label keeps the genres.
        ClickAt(CellPoint(&dlg.albumsGrid(), 1, DiskIdGrid::AlbumCol));
        ASSERT_TRUE(WaitFor([&] { return dlg.foundGrid().GetCellValue(0, 0) == wxS("Pier Lights"); }));
        ClickAt(ColLabelPoint(&present, present.colHeader().col(MP3FieldCode::Genre)));
        present.Scroll(0, 0);
        RunPendingEvents(200);
        const wxImage image = CaptureWindow(&dlg);
        ASSERT_TRUE(image.IsOk());
        EXPECT_TRUE(SaveReadmeScreenshot(image, wxS("album-lookup"), "LV_ALBUM_LOOKUP_OUT"));

        ASSERT_TRUE(WaitFor([&] { return dlg.applyButton()->IsEnabled(); }));
        ClickCentre(dlg.applyButton());
    });
    pressLookupKey();
    ASSERT_TRUE(lookup.ran);
    RunPendingEvents(100);
    EXPECT_FALSE(FreedbDialog::Instance()->IsShown());
    for (const TestHttpServer::Request& r : m_server.requests())
        targets.push_back(r.target());
    ASSERT_EQ(3u, targets.size());
    EXPECT_NE(std::string::npos, targets[0].find("cmd=cddb+query+" + discId + "+3+"));
    EXPECT_NE(std::string::npos, targets[2].find("cmd=cddb+read+folk+0a0b0c03"));

    // The grid shows the new fields, the genres as they were.
    const wxString after[] = {
        wxS("Pier Lights|Harbour Band|Lights and Ferries|2020|1|Electronic"),
        wxS("Lantern Walk|Harbour Band|Lights and Ferries|2020|2|Electronic"),
        wxS("Last Crossing (Live)|Harbour Band|Lights and Ferries|2020|3|Latin"),
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(after[i], row(3 + i)) << i;
    EXPECT_EQ(1u, UndoHistory::Instance().count());

    // One Undo brings every field back (freedb has no covers: one entry), Redo the album.
    choose(ID_Menu_Undo);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(before[i], row(3 + i)) << i;
    choose(ID_Menu_Redo);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(after[i], row(3 + i)) << i;

    // Saved, another program reads them.
    choose(ID_Menu_SaveAll);
    EXPECT_EQ("Pier Lights|Harbour Band|Lights and Ferries|2020|1|Electronic",
              Mutagen(m_music.file(wxS("04 - Static Bloom.mp3"))));
    EXPECT_EQ("Last Crossing (Live)|Harbour Band|Lights and Ferries|2020|3|Latin",
              Mutagen(m_music.file(wxString::FromUTF8("06 - Café Pequeño.mp3"))));

    // The next time the dialog opens empty but for the files.
    grid->ClearSelection();
    ClickAt(RowLabelPoint(grid, 0));
    int albums = -1, found = -1, files = -1;
    LookupDriver again([&](FreedbDialog& dlg) {
        albums = dlg.albumsGrid().GetNumberRows();
        found = dlg.foundGrid().GetNumberRows();
        files = dlg.presentGrid().GetNumberRows();
        ClickCentre(dlg.cancelButton());
    });
    pressLookupKey();
    ASSERT_TRUE(again.ran);
    EXPECT_EQ(0, albums);
    EXPECT_EQ(0, found);
    EXPECT_EQ(1, files);
}
