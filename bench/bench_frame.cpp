// Fires the files' change signal 500,000 times at a built main frame (as a batch over
// 50,000 files does, once per changed field) and prints the time. Run under Xvfb:
//   xvfb-run -a build/bench/bench_frame
#include "app/MorvelApp.h"
#include "app/MorvelFrame.h"
#include "core/FilesChanger.h"
#include "core/SettingsStore.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <wx/app.h>
#include <wx/confbase.h>
#include <wx/init.h>
#include "BenchSupport.h"

namespace
{
constexpr int kSignals = 500000;
}

int main(int argc, char** argv)
{
    // The settings go to a private folder, not the user's.
    const std::string folder = MakeBenchFolder();
    if (folder.empty())
        return 1;
    const std::filesystem::path config(folder);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);

    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "no display (run under xvfb-run)\n");
        return 1;
    }
    PrepareApplication();
    MorvelFrame* frame = CreateMainFrame();
    frame->Show();
    wxTheApp->Yield(true);

    FilesChanger& changer = FilesChanger::Instance();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSignals; ++i)
        changer.anyFileChanged();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("anyFileChanged x %d: %.3f s (%.1f ns per signal), title \"%s\"\n", kSignals, seconds,
                seconds * 1e9 / kSignals, static_cast<const char*>(frame->GetTitle().utf8_str()));

    frame->Destroy();
    wxTheApp->ProcessIdle();
    EndSettings();
    delete wxConfigBase::Set(nullptr);
    wxEntryCleanup();
    std::filesystem::remove_all(config);
    return 0;
}
