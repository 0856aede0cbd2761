// Drives the tool panels in a built main frame as the program runs it: loads a
// generated folder (50,000 small tagged files by default) through the frame, puts
// the "Processor" pane on "Rename files" with the first row current, and runs
// "%A - %T" with a maximum length through the page's Apply over all rows, then Undo
// and Redo from the menu; then the same with the pane hidden. Each step is timed
// (best of three rounds, wall clock and CPU) and the preview's recomputations in it
// are counted. Goals on one core: the shown page adds at most 5% to each step; the
// preview recomputes at most twice per step whatever the number of files.
// Run under Xvfb:
//   [TMPDIR=folder] xvfb-run -a build/bench/bench_panels [files]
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
#include "panels/FileProcessorCtrl.h"
#include "panels/RenameCtrl.h"
#include "panels/RenameResultExampleCtrl.h"
#include "shell/AuiManager.h"
#include "shell/CtrlSingleton.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/confbase.h>
#include <wx/init.h>
#include <wx/spinctrl.h>
#include "BenchSupport.h"

namespace
{
void Command(wxWindow* target, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(event);
}

struct Step
{
    const char* name;
    double wall = 1e9;
    double cpu = 1e9;
    long recomputed = 0;
};

// One round: Apply, Undo, Redo, each timed with its recomputations; an Undo after it
// (not timed) leaves the names as they were.
void Round(MorvelFrame* frame, RenameCtrl& page, Step steps[3])
{
    const RenameResultExampleCtrl& preview = page.preview();
    const std::function<void()> work[3] = {
        [&] { page.apply(); },
        [&] { Command(frame, ID_Menu_Undo); },
        [&] { Command(frame, ID_Menu_Redo); },
    };
    for (int i = 0; i < 3; ++i)
    {
        const long before = preview.recomputations();
        double wall = 0;
        const double cpu = CpuSeconds([&] {
            wall = Seconds([&] {
                work[i]();
                wxTheApp->Yield(true);
            });
        });
        steps[i].wall = std::min(steps[i].wall, wall);
        steps[i].cpu = std::min(steps[i].cpu, cpu);
        steps[i].recomputed = std::max(steps[i].recomputed, preview.recomputations() - before);
    }
    Command(frame, ID_Menu_Undo);
    wxTheApp->Yield(true);
    UndoHistory::Instance().clear();
}

void BenchRename(MorvelFrame* frame, int files)
{
    const std::string dir = MakeFilesFolder(files, [](int i) { return mp3maker::TaggedFile(i); });
    if (dir.empty())
        return;
    const double tLoad = Seconds([&] {
        frame->onFolderChosen(wxString(dir.c_str(), *wxConvFileName), false);
        wxTheApp->Yield(true);
    });
    FilesCollection& fc = Singleton<FilesCollection>::Instance();
    std::printf("panels: load of %d files %.2f s\n", fc.count(), tLoad);

    FileProcessorCtrl& tools = *CtrlSingleton<FileProcessorCtrl>::Instance();
    RenameCtrl& page = *tools.renameCtrl();
    Command(frame, ID_Menu_RenameWindow);
    FilesTableCtrl::Instance().grid()->SetGridCursor(0, 0);
    page.patternBox()->ChangeValue(wxS("%A - %T"));
    page.lengthCheck()->SetValue(true);
    page.lengthSpin()->SetValue(40);
    wxTheApp->Yield(true);

    Step shown[3] = {{"Apply"}, {"Undo"}, {"Redo"}};
    Step hidden[3] = {{"Apply"}, {"Undo"}, {"Redo"}};
    for (int round = 0; round < 3; ++round)
    {
        frame->auiManager().showPane(ID_Menu_ProcessorWindow, true);
        wxTheApp->Yield(true);
        Round(frame, page, shown);
        frame->auiManager().showPane(ID_Menu_ProcessorWindow, false);
        wxTheApp->Yield(true);
        Round(frame, page, hidden);
    }
    for (int i = 0; i < 3; ++i)
        std::printf("panels: %-5s over %d files: page shown %.2f s (CPU %.2f s), hidden %.2f s (CPU %.2f s): "
                    "%+.1f%% CPU (goal: at most +5%%); preview recomputed %ld and %ld times (goal: at most 2)\n",
                    shown[i].name, fc.count(), shown[i].wall, shown[i].cpu, hidden[i].wall, hidden[i].cpu,
                    (shown[i].cpu / hidden[i].cpu - 1) * 100, shown[i].recomputed, hidden[i].recomputed);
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

    BenchRename(frame, files);

    frame->Destroy();
    wxTheApp->ProcessIdle();
    EndSettings();
    delete wxConfigBase::Set(nullptr);
    wxEntryCleanup();
    std::filesystem::remove_all(config);
    return 0;
}
