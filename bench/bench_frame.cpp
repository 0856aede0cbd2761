// Drives a built main frame as the program runs it:
// - fires the files' change signal 500,000 times (as a batch over 50,000 files
//   does, once per changed field) and prints the time;
// - loads a generated folder (50,000 files by default) through the folder tree's
//   path, selects every cell (Ctrl+A), runs Upper and then Save all from the menu,
//   and compares that with the same files written directly (MP3File saves in row
//   order, as bench_save's writes alone). A round of direct writes goes first
//   (the first write of a file after the load costs more, whoever makes it); then
//   Save all and the direct writes take turns, three times each (Lower and Upper
//   in turn), and the best time of each is printed, wall clock and CPU.
// Run under Xvfb:
//   [TMPDIR=folder] xvfb-run -a build/bench/bench_frame [files]
#include "app/MorvelApp.h"
#include "app/MorvelFrame.h"
#include "CommandIds.h"
#include "Mp3Maker.h"
#include "Singleton.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/SettingsStore.h"
#include "core/UndoHistory.h"
#include "grid/FTGrid.h"
#include "grid/FilesTableCtrl.h"
#include "tag/MP3File.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <unistd.h>
#include <wx/app.h>
#include <wx/confbase.h>
#include <wx/init.h>
#include "BenchSupport.h"

namespace
{
constexpr int kSignals = 500000;

void BenchSignals(MorvelFrame* frame)
{
    FilesChanger& changer = FilesChanger::Instance();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSignals; ++i)
        changer.anyFileChanged();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("anyFileChanged x %d: %.3f s (%.1f ns per signal), title \"%s\"\n", kSignals, seconds,
                seconds * 1e9 / kSignals, static_cast<const char*>(frame->GetTitle().utf8_str()));
}

void Command(wxWindow* target, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(event);
}

int ModifiedFiles(const FilesCollection& fc)
{
    int n = 0;
    for (int i = 0; i < fc.count(); ++i)
        n += fc.file(i)->isModified() ? 1 : 0;
    return n;
}

void BenchSaveAll(MorvelFrame* frame, int files)
{
    const std::string dir = MakeFilesFolder(files, [](int i) { return mp3maker::TaggedFile(i); });
    if (dir.empty())
        return;

    const double tLoad = Seconds([&] {
        frame->onFolderChosen(wxString(dir.c_str(), *wxConvFileName), false);
        wxTheApp->Yield(true);
    });
    FilesCollection& fc = Singleton<FilesCollection>::Instance();
    FTGrid* grid = FilesTableCtrl::Instance().grid();
    std::printf("frame: load of %d files %.2f s\n", fc.count(), tLoad);

    // Ctrl+A and a case command, as the user gives them with the grid focused.
    const auto change = [&](int id) {
        grid->SelectAll();
        Command(grid, id);
        wxTheApp->Yield(true);
    };
    const auto directWrites = [&] {
        for (int row = 0; row < grid->GetNumberRows(); ++row)
            fc.save(FilesTableCtrl::Instance().fnumAt(row));
    };
    change(ID_Menu_Upper);
    const double first = Seconds(directWrites);
    UndoHistory::Instance().clear();

    // Save all and the direct writes take turns (each after a case change of every
    // cell); the best of three of each is compared.
    struct Best
    {
        double wall = 1e9;
        double cpu = 1e9;
        void take(double w, double c)
        {
            wall = std::min(wall, w);
            cpu = std::min(cpu, c);
        }
    } saveAll, writes;
    int changed = 0, left = 0;
    bool lower = true;
    for (int round = 0; round < 3; ++round)
    {
        double wall = 0;
        change(lower ? ID_Menu_Lower : ID_Menu_Upper);
        lower = !lower;
        changed = ModifiedFiles(fc);
        double cpu = CpuSeconds([&] {
            wall = Seconds([&] {
                Command(frame, ID_Menu_SaveAll);
                wxTheApp->Yield(true);
            });
        });
        saveAll.take(wall, cpu);
        left += ModifiedFiles(fc);

        change(lower ? ID_Menu_Lower : ID_Menu_Upper);
        lower = !lower;
        cpu = CpuSeconds([&] { wall = Seconds(directWrites); });
        writes.take(wall, cpu);
        UndoHistory::Instance().clear();
    }

    std::printf("frame: %d files changed (Ctrl+A, case); first direct writes %.2f s; best of three: Save all "
                "%.2f s (CPU %.2f s, %d left modified), the writes alone %.2f s (CPU %.2f s): %.2fx, CPU %.2fx "
                "(goal: at most 1.2x)\n",
                changed, first, saveAll.wall, saveAll.cpu, left, writes.wall, writes.cpu, saveAll.wall / writes.wall,
                saveAll.cpu / writes.cpu);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
} // namespace

int main(int argc, char** argv)
{
    const int files = FileCountArg(argc, argv, 50000);
    // The settings go to a private folder, not the user's.
    const std::string folder = MakeBenchFolder();
    if (folder.empty())
        return 1;
    const std::filesystem::path config(folder);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);

    wxApp::SetInstance(new wxApp);
    int wxArgc = 1; // the toolkit does not know our arguments
    if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "no display (run under xvfb-run)\n");
        return 1;
    }
    PrepareApplication();
    MorvelFrame* frame = CreateMainFrame();
    frame->SetSize(1280, 800);
    frame->Show();
    wxTheApp->Yield(true);

    std::printf("load average %s\n", LoadAverage().c_str());
    BenchSignals(frame);
    BenchSaveAll(frame, files);
    std::printf("load average %s\n", LoadAverage().c_str());

    frame->Destroy();
    wxTheApp->ProcessIdle();
    EndSettings();
    delete wxConfigBase::Set(nullptr);
    wxEntryCleanup();
    std::filesystem::remove_all(config);
    return 0;
}
