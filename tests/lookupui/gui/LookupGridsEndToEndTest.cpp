#include <cstdlib>
#include <memory>
#include <wx/dir.h>
#include <wx/filename.h>

#include "../../lookup/FreedbTestRecords.h"
#include "../../lookup/LookupTestSupport.h"
#include "LookupGridsFixture.h"
#include "TestHttpServer.h"
#include "core/CommandFcState.h"
#include "lookup/CDTocCreator.h"
#include "lookup/FreedbClient.h"
#include "lookup/LookupSettings.h"

namespace
{
// The album lookup as a user meets it, over copies of the first three samples
// (LV_SAMPLES_DIR, else samples/): the table of the present files goes to the freedb
// client, whose local server lists two matches and sends the record of the first; the
// user puts the files in the album's order and keeps their genre. The frame is saved
// as lookup-grids.png.
class LookupGridsEndToEnd : public LookupGridsFixture
{
protected:
    void fillSamples(size_t count)
    {
        const char* env = std::getenv("LV_SAMPLES_DIR");
        const wxString folder = env ? wxString::FromUTF8(env) : wxString::FromUTF8(LV_SOURCE_DIR "/samples");
        wxArrayString paths;
        wxDir::GetAllFiles(folder, &paths, wxS("*.mp3"), wxDIR_FILES);
        paths.Sort();
        ASSERT_GE(paths.size(), count);
        std::vector<std::pair<wxString, std::string>> files;
        for (size_t i = 0; i < count; ++i)
            files.emplace_back(wxFileName(paths[i]).GetFullName(), ReadAll(paths[i]));
        fill(files);
    }

    // Track, title and genre as mutagen reads them.
    static std::string Mutagen(const wxString& path)
    {
        return PythonLine("import sys, mutagen.id3\n"
                          "t = mutagen.id3.ID3(sys.argv[1])\n"
                          "print(t['TRCK'].text[0], t['TIT2'].text[0], t['TCON'].genres[0], sep='|')\n",
                          {std::string(path.utf8_str())});
    }
};
} // namespace

TEST_F(LookupGridsEndToEnd, AFreedbAlbumPutOnThreeFiles)
{
    fillSamples(3);
    m_before->Hide();
    m_after->Hide();
    m_frame->SetSize(1240, 600);
    m_before->GetParent()->Layout();
    WaitPainted(m_frame);
    present({0, 1, 2});
    ASSERT_EQ(wxS("01 - Harbour Lights.mp3"), m_present->GetCellValue(0, 0));

    // The table of the three files, in row order.
    const std::shared_ptr<CDTocCreator> creator = m_present->createToc();
    const CDToc& toc = *creator->toc();
    ASSERT_EQ(3, toc.trackCount());
    const std::string discId(toc.freedbDiscId().utf8_str());
    const std::string hello = "&hello=user+localhost+LVX+v1.8&proto=6";

    TestHttpServer server;
    ASSERT_TRUE(server.ok());
    server.script("/~cddb/cddb.cgi?cmd=cddb+query+" + discId + "+" + std::string(toc.freedbQueryArgs().utf8_str()) +
                      hello,
                  TestHttpServer::Reply("200 OK", "Content-Type: text/plain; charset=UTF-8\r\n",
                                        "211 Found inexact matches, list follows (until terminating `.')\r\n"
                                        "folk " + discId + " The Paper Lanterns / Low Tide Songs\r\n"
                                        "misc 0a0b0c03 Harbour Band / Lights and Ferries\r\n"
                                        ".\r\n"));
    FreedbRecord record;
    record.status = "210 folk " + discId + " CD database entry follows (until terminating `.')";
    record.offsets.clear();
    for (int i = 0; i < 3; ++i)
        record.offsets.push_back("#\t" + std::to_string(toc.entries()[size_t(i)].offset));
    record.discLength = "# Disc length: " + std::to_string(toc.entries().back().offset / 75) + " seconds";
    record.discId = "DISCID=" + discId;
    record.dtitle = "DTITLE=The Paper Lanterns / Low Tide Songs";
    record.dyear = "DYEAR=2019";
    record.dgenre = "DGENRE=Acoustic";
    record.tracks = {"TTITLE0=Harbour Lights", "TTITLE1=Night Ferry", "TTITLE2=Copper Sky (Reprise)"};
    record.ext = {"EXTT0=", "EXTT1=", "EXTT2="};
    server.script("/~cddb/cddb.cgi?cmd=cddb+read+folk+" + discId + hello,
                  TestHttpServer::Reply("200 OK", "", record.text()));

    LookupSettings settings;
    settings.freedbServer = wxString::FromUTF8(server.baseUrl().c_str());
    HttpOptions options = settings.httpOptions();
    options.mayResolve = LocalOptions().mayResolve;
    FreedbClient client(settings, options);
    client.setServer(client.defaultServerName());
    client.setToc(creator);

    // The matches fill the albums grid, the first one's record the found grid.
    m_albums->setMuted(true);
    const std::unique_ptr<QueryResponse> matches = client.query();
    ASSERT_NE(nullptr, matches) << client.lastError();
    m_albums->setResponse(*matches, client.discId());
    m_albums->setMuted(false);
    ASSERT_EQ(2, m_albums->GetNumberRows());
    EXPECT_EQ(wxString::FromUTF8(discId.c_str()), m_albums->discIdAt(0));
    EXPECT_EQ(wxS("Low Tide Songs"), m_albums->GetCellValue(0, DiskIdGrid::AlbumCol));
    const std::unique_ptr<ReadResponse> album = client.read(m_albums->discIdAt(0), m_albums->genreAt(0));
    ASSERT_NE(nullptr, album) << client.lastError();
    m_found->setResponse(*album);
    ASSERT_EQ(3, m_found->GetNumberRows());
    EXPECT_EQ(wxS("Night Ferry"), m_found->GetCellValue(1, 0));

    // The third file is the album's second track: a click on its row label, Ctrl+J.
    // Then a click on the "Genre" label keeps every file's genre.
    clickAt(rowLabelPoint(m_present, 2));
    key('j', wxMOD_CONTROL);
    EXPECT_EQ_SOON((std::vector<int>{0, 2, 1}), m_present->rowFnums());
    const int genre = presentCol(MP3FieldCode::Genre);
    clickAt(colLabelPoint(m_present, genre));
    EXPECT_TRUE_SOON(m_present->IsInSelection(2, genre));

    EXPECT_FALSE(SaveScreenshot(m_frame, wxS("lookup-grids")).empty());

    // Each file gets the track of its row, and no genre.
    const FcState state = m_found->buildState(*m_present);
    ASSERT_EQ(3u, state.size());
    const wxString tracks[] = {wxS("1"), wxS("2"), wxS("3")};
    for (size_t row = 0; row < 3; ++row)
    {
        const FileState& s = state[row];
        EXPECT_EQ(m_present->rowFnums()[row], s.fnum());
        bool track = false;
        for (int i = 0; i < s.count(); ++i)
        {
            EXPECT_NE(MP3FieldCode::Genre, s.code(i));
            if (s.code(i) == MP3FieldCode::Track)
                track = s.value(i) == tracks[row];
        }
        EXPECT_TRUE(track) << row;
    }

    // Applied and saved, the files say so to another program.
    CommandFcState command(*m_changer, state);
    ASSERT_TRUE(command.execute());
    for (int fnum = 0; fnum < 3; ++fnum)
        ASSERT_TRUE(m_changer->save(fnum));
    EXPECT_EQ("1|Harbour Lights|Folk", Mutagen(m_changer->filePath(0)));
    EXPECT_EQ("3|Copper Sky (Reprise)|Folk", Mutagen(m_changer->filePath(1)));
    EXPECT_EQ("2|Night Ferry|Folk", Mutagen(m_changer->filePath(2)));
    EXPECT_EQ(2u, server.requests().size());
}
