// Parses freedb replies at the size limit of a text reply (0x80000 characters) and
// prints the times; with --grids (on a display) times the lookup grids.
//
// Usage: bench_lookup
//        xvfb-run -a bench_lookup --grids
// Three replies: a query list of some 15,000 matches; a record of some 35,000 track
// titles; a record whose one title is continued over 20,000 lines.
//
// --grids: making the durations of 100 generated files of four minutes exact (the
// most the lookup command hands over) and a second call, which reads no file; then
// the albums grid filled with the query list's matches and the found grid with the
// record's tracks. Each is timed on its first run and as the best of three after it.
// The files are made in a private temporary folder that is removed at the end.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <wx/frame.h>
#include <wx/init.h>

#include "BenchDisplay.h"
#include "BenchSupport.h"
#include "Mp3Maker.h"
#include "core/CoreSession.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/ProgressUi.h"
#include "lookup/FreedbQueryResponse.h"
#include "lookup/FreedbReadResponse.h"
#include "lookupui/DiskIdGrid.h"
#include "lookupui/FoundAlbumGrid.h"
#include "lookupui/PresentAlbumGrid.h"
#include "tag/MP3File.h"

namespace
{

constexpr size_t Limit = 0x80000;

std::string RecordHead(int tracks)
{
    std::string s = "210 rock 7a09a709 CD database entry follows (until terminating `.')\n# xmcd\n#\n"
                    "# Track frame offsets:\n";
    for (int i = 0; i < tracks; ++i)
        s += "#\t" + std::to_string(150 + 15000 * i) + "\n";
    s += "#\n# Disc length: 99999 seconds\n#\nDISCID=7a09a709\nDTITLE=Some Artist / Some Album\nDYEAR=1999\n"
         "DGENRE=Rock\n";
    return s;
}

// Adds lines while the text stays within the limit, then the end.
template <class Line>
std::string Fill(std::string text, const std::string& end, Line line, int& count)
{
    count = 0;
    for (;;)
    {
        const std::string next = line(count);
        if (text.size() + next.size() + end.size() > Limit)
            return text + end;
        text += next;
        ++count;
    }
}

void Report(const char* name, int lines, size_t chars, double seconds, bool ok)
{
    std::printf("%-36s %6d lines %7zu chars  %7.1f ms%s\n", name, lines, chars, seconds * 1000, ok ? "" : "  FAILED");
}

// The query list of as many matches as the limit allows.
wxString QueryList(int& count)
{
    return wxString::FromUTF8(Fill("211 Found inexact matches, list follows (until terminating `.')\r\n", ".\r\n",
                                   [](int i) {
                                       char line[64];
                                       std::snprintf(line, sizeof line, "rock %08x AC/DC / Album %d\r\n", i, i);
                                       return std::string(line);
                                   },
                                   count)
                                  .c_str());
}

// A record of as many track titles as the limit allows; offsets for the first 1000
// tracks, the rest get no duration.
wxString ManyTitles(int& count)
{
    return wxString::FromUTF8(
        Fill(RecordHead(1000), "EXTD=\nEXTT0=\n.\n",
             [](int i) { return "TTITLE" + std::to_string(i) + (i % 4 ? "=T\n" : "=G / T\n"); }, count)
            .c_str());
}

int ParseReplies()
{
    wxInitializer init;
    int count = 0;

    const wxString listText = QueryList(count);
    int matches = 0;
    double t = Seconds([&] { matches = FreedbQueryResponse(listText).size(); });
    Report("query list", count, listText.length(), t, matches == count);

    int tracks = 0;
    const wxString manyText = ManyTitles(tracks);
    int read = 0;
    t = Seconds([&] { read = FreedbReadResponse(manyText).trackCount(); });
    Report("record, many titles", tracks, manyText.length(), t, read == tracks);

    int pieces = 0;
    const std::string piece = "a continued title";
    const std::string continued = Fill(RecordHead(1), "EXTD=\nEXTT0=\n.\n",
                                       [&](int) { return "TTITLE0=" + piece + "\n"; }, pieces);
    const wxString continuedText = wxString::FromUTF8(continued.c_str());
    size_t length = 0;
    t = Seconds([&] { length = FreedbReadResponse(continuedText).trackTitle(0).length(); });
    Report("record, one title over many lines", pieces, continuedText.length(), t,
           length == size_t(pieces) * piece.size());
    return 0;
}

constexpr int kFiles = 100;
// Four minutes of MPEG-1 Layer III frames of 1152 samples at 44.1 kHz.
constexpr int kFramesPerFile = 240 * 44100 / 1152;

int TimeGrids(char* program)
{
    namespace fs = std::filesystem;
    // The toolkit sees no option of ours.
    char* args[] = {program, nullptr};
    if (!StartDisplayApp(1, args, "bench_lookup --grids"))
        return 2;
    const std::string folder = MakeBenchFolder();
    if (folder.empty())
        return 1;
    std::printf("making %d files of four minutes in %s ...\n", kFiles, folder.c_str());
    const std::string audio = mp3maker::MpegFrames(kFramesPerFile);
    for (int i = 0; i < kFiles; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "%03d.mp3", i);
        std::ofstream out(fs::path(folder) / name, std::ios::binary);
        const std::string tag = mp3maker::Id3v23({{"TIT2", "Song " + std::to_string(i)}});
        out.write(tag.data(), std::streamsize(tag.size()));
        out.write(audio.data(), std::streamsize(audio.size()));
    }

    HeadlessProgress progress;
    ProgressUi::Install(&progress);
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, wxS("bench"), wxDefaultPosition, wxSize(1000, 700));
    auto* albums = new DiskIdGrid(frame);
    auto* found = new FoundAlbumGrid(frame);
    auto* present = new PresentAlbumGrid(frame);
    frame->Show();
    wxYield();

    // A new session per run: every file's duration starts inexact.
    int exact = 0;
    int inexactAgain = -1;
    int firstDuration = 0;
    double again = 0;
    const Timing durations = FirstAndBest([&] {
        CoreSession session;
        if (!session.collection().fill(wxString::FromUTF8(folder.c_str()), false))
            return 0.0;
        VectorSelFnums all;
        for (int i = 0; i < session.collection().count(); ++i)
            all.fnums().push_back(i);
        present->setFiles(all);
        const double s = Seconds([&] { present->calcDurations(); });
        exact = 0;
        for (int fnum : all.fnums())
            exact += session.changer().file(fnum)->isDurationExact();
        inexactAgain = kFiles - exact;
        firstDuration = session.changer().file(0)->duration();
        again = Seconds([&] { present->calcDurations(); });
        present->clearRows();
        return s;
    });

    int count = 0;
    const FreedbQueryResponse matches(QueryList(count));
    const Timing albumsFill =
        FirstAndBest([&] { return Seconds([&] { albums->setResponse(matches, wxS("00000000")); }); });
    const FreedbReadResponse tracks(ManyTitles(count));
    const Timing foundFill = FirstAndBest([&] { return Seconds([&] { found->setResponse(tracks); }); });

    std::printf("calcDurations, %d files of four minutes: first %.3f s, warm %.3f s (%d made exact, the first "
                "%d ms; goal under 1.5 s)\n",
                kFiles, durations.first, durations.best, exact, firstDuration);
    std::printf("calcDurations again: %.6f s (%d files left to scan: it reads none)\n", again, inexactAgain);
    std::printf("albums grid, %d matches: first %.3f s, warm %.3f s (goal under 1 s)\n", albums->GetNumberRows(),
                albumsFill.first, albumsFill.best);
    std::printf("found grid, %d tracks: first %.3f s, warm %.3f s (goal under 1 s)\n", found->GetNumberRows(),
                foundFill.first, foundFill.best);

    frame->Destroy();
    wxYield();
    ProgressUi::Uninstall(&progress);
    std::error_code ec;
    fs::remove_all(folder, ec);
    wxEntryCleanup();
    return exact == kFiles && inexactAgain == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--grids")
        return TimeGrids(argv[0]);
    return ParseReplies();
}
