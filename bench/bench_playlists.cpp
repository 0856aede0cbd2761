// Writes playlists of a loaded folder of generated MP3 files (in 500 subfolders) and
// prints the time and the peak of extra resident memory of each write.
//
// Usage: bench_playlists [files] (default 50000)
// The files are made in a private temporary folder that is removed at the end. The
// playlists are M3U with relative paths and PLS with absolute paths, written by the
// dialog's command over every row; the peak comes from the resident high-water mark
// (VmHWM, reset through /proc/self/clear_refs before each write).
#include "FakeFilesGrid.h"
#include "Mp3Maker.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/PlaylistCommand.h"
#include "core/ProgressUi.h"
#include "core/Prompter.h"
#include "ScriptedPrompter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <wx/init.h>
#include <wx/log.h>
#include "BenchSupport.h"

namespace
{
// A value of /proc/self/status in bytes ("VmRSS", "VmHWM").
long long StatusBytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string k = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.compare(0, k.size(), k) == 0)
            return std::atoll(line.c_str() + k.size()) * 1024;
    return 0;
}

bool ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return bool(clear);
}

long long FileSize(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}
} // namespace

int main(int argc, char** argv)
{
    const int files = FileCountArg(argc, argv, 50000);
    wxInitializer init;
    if (!init.IsOk())
        return 2;
    wxLog::EnableLogging(false);

    const std::string dir = MakeBenchFolder();
    if (dir.empty())
        return 2;
    const std::string music = dir + "/Music";
    ::mkdir(music.c_str(), 0755);
    const int folders = 500;
    for (int f = 0; f < folders; ++f)
        ::mkdir((music + "/Album " + std::to_string(f)).c_str(), 0755);
    for (int i = 0; i < files; ++i)
    {
        char name[64];
        std::snprintf(name, sizeof name, "/Album %d/%02d Track %06d.mp3", i % folders, i / folders % 100, i);
        std::ofstream out(music + name, std::ios::binary);
        const std::string bytes = mp3maker::TaggedFile(i);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }

    HeadlessProgress ui;
    ScriptedPrompter prompter;
    PrompterScope scope(prompter);
    int status = 0;
    {
        FilesCollection fc(ui);
        fc.fill(wxString(music.c_str(), *wxConvFileName), true);
        FilesChanger changer(fc);
        FakeFilesGrid grid(ui, &fc);
        grid.showAllFiles();
        std::printf("files loaded: %d\n", fc.count());

        struct Run
        {
            const char* label;
            const char* name;
            int kind;
            const char* type;
        };
        for (const Run& run : {Run{"M3U, relative paths", "/lists/all.m3u", 0, "m3u"},
                               Run{"PLS, absolute paths", "/lists/all.pls", 1, "pls"}})
        {
            PlaylistAnswers a;
            a.path = wxString((dir + run.name).c_str(), *wxConvFileName);
            a.allFiles = true;
            a.pathKind = run.kind;
            a.type = wxString::FromAscii(run.type);
            prompter.playlists.push_back(a);
            const bool peak = ResetPeak();
            const long long base = StatusBytes("VmRSS");
            const auto t0 = std::chrono::steady_clock::now();
            const bool ok = PlaylistCommand(fc, changer, grid).execute();
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            const long long extra = StatusBytes("VmHWM") - base;
            const long long size = FileSize(dir + run.name);
            std::printf("%s: %s, %.3f s (goal < 1 s), playlist %.2f MB, peak extra memory %s%.2f MB\n", run.label,
                        ok ? "written" : "FAILED", seconds, size / 1048576.0, peak ? "" : "(no reset) ",
                        extra / 1048576.0);
            if (!ok)
                status = 1;
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return status;
}
