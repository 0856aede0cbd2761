// Times the lookup grids: making the durations of 100 files of four minutes exact
// (what the lookup command hands over at most) and a second call that reads no file,
// then the albums grid filled with 15,000 matches and the found grid with 35,000
// tracks. Each timing is the first run and the best of three after it.
//
// Needs a display: xvfb-run -a ./build/bench/bench_lookup_grids
// The files are made in a private temporary folder that is removed at the end.
#include "Mp3Maker.h"
#include "core/CoreSession.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/ProgressUi.h"
#include "lookup/QueryResponse.h"
#include "lookup/ReadResponse.h"
#include "lookupui/DiskIdGrid.h"
#include "lookupui/FoundAlbumGrid.h"
#include "lookupui/PresentAlbumGrid.h"
#include "tag/MP3File.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include "BenchDisplay.h"
#include "BenchSupport.h"

namespace fs = std::filesystem;

namespace
{
constexpr int kFiles = 100;
// Four minutes of MPEG-1 Layer III frames of 1152 samples at 44.1 kHz.
constexpr int kFramesPerFile = 240 * 44100 / 1152;
constexpr int kMatches = 15000;
constexpr int kTracks = 35000;


// Long texts, as a reply at the text limit holds them.
wxString Text(const wxString& what, int i)
{
    return wxString::Format(wxS("%s number %d of a long reply"), what, i);
}

struct ManyMatches final : QueryResponse
{
    int size() const override { return kMatches; }
    wxString genre(int) const override { return wxS("rock"); }
    wxString discId(int i) const override { return wxString::Format(wxS("%08x"), i); }
    wxString artist(int i) const override { return Text(wxS("Artist"), i); }
    wxString album(int i) const override { return Text(wxS("Album"), i); }
    wxString year(int) const override { return wxString(); }
};

struct ManyTracks final : ReadResponse
{
    wxString trackArtist(int i) const override { return i % 2 ? Text(wxS("Guest"), i) : wxString(); }
    wxString artist() const override { return wxS("Band"); }
    wxString album() const override { return wxS("Record"); }
    wxString year() const override { return wxS("2001"); }
    wxString genre() const override { return wxS("Rock"); }
    wxString trackTitle(int i) const override { return Text(wxS("Title"), i); }
    wxString trackDuration(int) const override { return wxS("03:05"); }
    int trackNumber(int i) const override { return i + 1; }
    int trackCount() const override { return kTracks; }
    bool hasError() const override { return false; }
};

} // namespace

int main(int argc, char** argv)
{
    if (!StartDisplayApp(argc, argv, "bench_lookup_grids"))
        return 2;

    const std::string folder = MakeBenchFolder();
    if (folder.empty())
        return 1;
    const fs::path root(folder);
    std::printf("making %d files of four minutes in %s ...\n", kFiles, folder.c_str());
    const std::string audio = mp3maker::MpegFrames(kFramesPerFile);
    for (int i = 0; i < kFiles; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "%03d.mp3", i);
        std::ofstream out(root / name, std::ios::binary);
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
    int scannedFirst = 0;
    int firstDuration = 0;
    int scannedAgain = -1;
    double second = 0;
    const Timing durations = FirstAndBest([&] {
        CoreSession session;
        if (!session.collection().fill(wxString::FromUTF8(folder.c_str()), false))
            return 0.0;
        VectorSelFnums all;
        for (int i = 0; i < session.collection().count(); ++i)
            all.fnums().push_back(i);
        present->setFiles(all);
        const double s = Seconds([&] { present->calcDurations(); });
        scannedFirst = 0;
        firstDuration = session.changer().file(0)->duration();
        for (int fnum : all.fnums())
            scannedFirst += session.changer().file(fnum)->isDurationExact();
        // The second call finds every duration exact.
        scannedAgain = 0;
        for (int fnum : all.fnums())
            scannedAgain += !session.changer().file(fnum)->isDurationExact();
        second = Seconds([&] { present->calcDurations(); });
        present->clearRows();
        return s;
    });

    const ManyMatches matches;
    const Timing albumsFill =
        FirstAndBest([&] { return Seconds([&] { albums->setResponse(matches, wxS("00000000")); }); });
    const ManyTracks tracks;
    const Timing foundFill = FirstAndBest([&] { return Seconds([&] { found->setResponse(tracks); }); });

    std::printf("calcDurations over %d files of four minutes: first %.3f s, warm %.3f s (%d made exact, the first "
                "%d ms; goal < 1.5 s)\n",
                kFiles, durations.first, durations.best, scannedFirst, firstDuration);
    std::printf("calcDurations again: %.6f s (%d files left to scan; goal: none read)\n", second, scannedAgain);
    std::printf("albums grid with %d matches: first %.3f s, warm %.3f s (%d rows; goal < 1 s)\n", kMatches,
                albumsFill.first, albumsFill.best, albums->GetNumberRows());
    std::printf("found grid with %d tracks: first %.3f s, warm %.3f s (%d rows; goal < 1 s)\n", kTracks,
                foundFill.first, foundFill.best, found->GetNumberRows());

    frame->Destroy();
    wxYield();
    ProgressUi::Uninstall(&progress);
    std::error_code ec;
    fs::remove_all(root, ec);
    wxEntryCleanup();
    return scannedFirst == kFiles && scannedAgain == 0 ? 0 : 1;
}
