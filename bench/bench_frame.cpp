// Drives a built main frame as the program runs it:
// - fires the files' change signal 500,000 times (as a batch over 50,000 files
//   does, once per changed field) and prints the time;
// - makes a folder of generated files (50,000 by default) and loads each file
//   into an MP3File of its own, as bench_load does (the engine's cost per file);
// - loads the folder as the program loads its argument (the folder tree selects
//   it and announces it) and lets the window go idle: CPU and resident memory per
//   file, against the engine's;
// - selects every cell (Ctrl+A) and runs Upper, Undo and Redo from the menu;
// - runs Save all from the menu and compares that with the same files written
//   directly (MP3File saves in row order, as bench_save's writes alone). A round
//   of direct writes goes first (the first write of a file after the load costs
//   more, whoever makes it); then Save all and the direct writes take turns,
//   three times each (Lower and Upper in turn), and the best time of each is
//   printed, wall clock and CPU;
// - starts the program itself (build/src/app/lumivox) with an empty folder, with
//   a folder of a tenth of the files and with the folder, and times each from
//   exec to idle (its CPU time stays still for a second); the differences give
//   its CPU and resident memory per file.
// With "fields" instead of a number of files, only this: the program from exec to
// idle over a folder of seven files, four of them with a field of 1 MB (a comment,
// lyrics, a TXXX and a title), against the same seven files without those fields
// (the median of five runs each); the goal is that the long fields add little.
// Run under Xvfb (LV_BENCH_PROGRAM may name another build of the program to start):
//   [TMPDIR=folder] [LV_BENCH_PROGRAM=path] xvfb-run -a build/bench/bench_frame [files|fields]
#include "BenchFrame.h"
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
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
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

// The engine alone: each file of the folder loaded into an MP3File of its own and
// dropped, as bench_load does. CPU microseconds per file, best of three passes
// after a warm one.
double EngineMicrosPerFile(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    std::vector<wxString> paths;
    for (const std::string& name : names)
        paths.emplace_back(name.c_str(), *wxConvFileName);
    const wxString folder(dir.c_str(), *wxConvFileName);
    double best = 1e9;
    for (int pass = 0; pass < 4; ++pass)
    {
        const double cpu0 = ThreadCpuSeconds();
        for (const wxString& path : paths)
        {
            MP3File f(CommonTag);
            f.load(path, folder);
        }
        if (pass > 0)
            best = std::min(best, ThreadCpuSeconds() - cpu0);
    }
    return best * 1e6 / double(std::max<size_t>(paths.size(), 1));
}

// Runs the event loop until the window has nothing left to do.
void SettleIdle()
{
    wxTheApp->Yield(true);
    for (int i = 0; i < 1000 && wxTheApp->ProcessIdle(); ++i)
        wxTheApp->Yield(true);
}

// The folder loaded as the program loads its argument: the folder tree selects it
// and announces it, the collection fills, the grid shows the rows; then idle.
void BenchProgramLoad(MorvelFrame* frame, const std::string& dir, double engineUs)
{
    const long long resident = ResidentBytes();
    double wall = 0;
    const double cpu = CpuSeconds([&] {
        wall = Seconds([&] {
            frame->openFolderArgument(wxString(dir.c_str(), *wxConvFileName));
            SettleIdle();
        });
    });
    const int files = Singleton<FilesCollection>::Instance().count();
    const double perFile = cpu * 1e6 / std::max(files, 1);
    std::printf("frame: load of %d files through the folder tree to idle %.2f s (CPU %.2f s): %.1f us of CPU per "
                "file, %.2fx the engine's %.1f us (goal: at most 2x); %.2f KiB resident per file (goal: at most "
                "6 KB)\n",
                files, wall, cpu, perFile, perFile / engineUs, engineUs,
                double(ResidentBytes() - resident) / 1024.0 / std::max(files, 1));
}

// Ctrl+A, then Upper, Undo and Redo from the menu.
void BenchCase(MorvelFrame* frame)
{
    FTGrid* grid = FilesTableCtrl::Instance().grid();
    grid->SelectAll();
    const auto step = [&](wxWindow* target, int id) {
        double wall = 0;
        const double cpu = CpuSeconds([&] {
            wall = Seconds([&] {
                Command(target, id);
                wxTheApp->Yield(true);
            });
        });
        return std::make_pair(wall, cpu);
    };
    const int64_t memory = UndoHistory::Instance().usedMemSize();
    const auto upper = step(grid, ID_Menu_Upper);
    const int64_t added = UndoHistory::Instance().usedMemSize() - memory;
    const auto undo = step(frame, ID_Menu_Undo);
    const auto redo = step(frame, ID_Menu_Redo);
    std::printf("frame: Upper over %d x %d cells %.2f s (CPU %.2f s; goal under 1 s), holding %.1f MiB; undo %.2f s "
                "(CPU %.2f s), redo %.2f s (CPU %.2f s) (goal under 0.5 s each)\n",
                grid->GetNumberRows(), grid->GetNumberCols(), upper.first, upper.second, double(added) / 1048576.0,
                undo.first, undo.second, redo.first, redo.second);
}

void BenchSaveAll(MorvelFrame* frame)
{
    FilesCollection& fc = Singleton<FilesCollection>::Instance();
    FTGrid* grid = FilesTableCtrl::Instance().grid();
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
}

// The program itself from exec to idle: its CPU time stays still for a second
// (and its resident memory reached `minResident`). Ended however the run ends.
struct ProgramRun
{
    double toIdle = -1;   // seconds; -1 when it did not go idle within two minutes
    double cpu = 0;
    long long resident = 0;
};

ProgramRun RunProgramToIdle(const std::string& folder, long long minResident)
{
    ProgramRun run;
    const std::string config = MakeBenchFolder();
    if (config.empty())
        return run;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "HOME=", 5) != 0 && std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0)
            env.emplace_back(*e);
    env.push_back("HOME=" + config);
    env.push_back("XDG_CONFIG_HOME=" + config + "/.config");
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // LV_BENCH_PROGRAM names another build of the program to time (an older one).
    const char* other = std::getenv("LV_BENCH_PROGRAM");
    std::string program = other && *other ? other : LV_PROGRAM;
    std::string arg = folder;
    char* argv[] = {program.data(), arg.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned == 0)
    {
        const long ticks = ::sysconf(_SC_CLK_TCK);
        const long long page = ::sysconf(_SC_PAGESIZE);
        const std::string proc = "/proc/" + std::to_string(pid);
        long long lastCpu = -1;
        auto lastChange = start;
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(120))
        {
            ::usleep(10000);
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid)
            {
                pid = -1;
                break;
            }
            std::ifstream stat(proc + "/stat");
            std::string line;
            std::getline(stat, line);
            std::istringstream fields(line.substr(line.rfind(')') + 2));
            std::string field;
            long long utime = 0, stime = 0;
            for (int i = 0; i < 13 && fields >> field; ++i)
                if (i == 11)
                    utime = std::atoll(field.c_str());
                else if (i == 12)
                    stime = std::atoll(field.c_str());
            std::ifstream statm(proc + "/statm");
            long long size = 0, pages = 0;
            statm >> size >> pages;
            const auto now = std::chrono::steady_clock::now();
            if (utime + stime != lastCpu)
            {
                lastCpu = utime + stime;
                lastChange = now;
            }
            else if (now - lastChange > std::chrono::seconds(1) && pages * page >= minResident)
            {
                run.toIdle = std::chrono::duration<double>(lastChange - start).count();
                run.cpu = double(lastCpu) / double(ticks);
                run.resident = pages * page;
                break;
            }
        }
    }
    if (pid > 0)
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(config, ec);
    return run;
}

// The program from exec to idle over an empty folder, a tenth of the files and all
// of them (best of three runs each: on a busy machine a run's CPU time varies).
// The files' cost is the CPU beyond the empty folder's, per file; what each file
// adds once a folder is loaded at all is the difference of the two folders.
void BenchProgram(const std::string& dir, const std::string& tenth, int files, int tenthFiles, double engineUs)
{
    const auto best = [](const std::string& folder, long long minResident) {
        ProgramRun run;
        for (int i = 0; i < 3; ++i)
        {
            const ProgramRun one = RunProgramToIdle(folder, minResident);
            if (one.toIdle < 0)
                return one;
            if (run.toIdle < 0 || one.cpu < run.cpu)
                run.cpu = one.cpu;
            if (run.toIdle < 0 || one.toIdle < run.toIdle)
                run.toIdle = one.toIdle;
            run.resident = run.resident ? std::min(run.resident, one.resident) : one.resident;
        }
        return run;
    };
    const std::string empty = MakeBenchFolder();
    const ProgramRun bare = best(empty, 0);
    const ProgramRun some = best(tenth, bare.resident + tenthFiles * 2048LL);
    const ProgramRun full = best(dir, bare.resident + files * 2048LL);
    std::filesystem::remove(empty);
    if (bare.toIdle < 0 || some.toIdle < 0 || full.toIdle < 0)
    {
        std::printf("program: did not go idle within two minutes\n");
        return;
    }
    const double perFile = (full.cpu - bare.cpu) * 1e6 / files;
    const double further = (full.cpu - some.cpu) * 1e6 / std::max(files - tenthFiles, 1);
    std::printf("program: an empty folder from exec to idle %.2f s (CPU %.2f s, %.0f MiB resident); %d files %.2f s "
                "(CPU %.2f s); %d files %.2f s (CPU %.2f s; goal within 4 s on a quiet machine)\n",
                bare.toIdle, bare.cpu, double(bare.resident) / 1048576.0, tenthFiles, some.toIdle, some.cpu, files,
                full.toIdle, full.cpu);
    std::printf("program: %.1f us of CPU per file beyond the empty folder, %.2fx the engine's %.1f us (goal: at most "
                "2x); each file beyond the first %d %.1f us, %.2fx; %.2f KiB resident per file (goal: at most 6 KB)\n",
                perFile, perFile / engineUs, engineUs, tenthFiles, further, further / engineUs,
                double(full.resident - bare.resident) / 1024.0 / files);
}
// An ID3v2.3 frame of UTF-16 text (with its byte order mark) after `head`, the
// bytes that come before the text (a language, a description).
std::string Utf16Frame(const std::string& id, const std::string& head, const std::string& latin1)
{
    std::string payload = std::string(1, '\1') + head + "\xFF\xFE";
    payload.reserve(payload.size() + 2 * latin1.size());
    for (char c : latin1)
        payload += std::string{c, '\0'};
    return mp3maker::Frame(id, payload);
}

// `size` characters of `line` repeated.
std::string Repeated(const std::string& line, size_t size)
{
    std::string text;
    while (text.size() < size)
        text += line;
    text.resize(size);
    return text;
}

// Seven files; with `longFields`, the first four hold a field of 1 MB each: a comment
// in lines (Latin-1), lyrics in lines and a TXXX (UTF-16), a title on one line.
std::string LongFieldFile(int n, bool longFields)
{
    if (!longFields || n > 3)
        return mp3maker::TaggedFile(n);
    constexpr size_t kLong = size_t(1) << 20;
    const std::string num = std::to_string(n);
    std::vector<std::pair<std::string, std::string>> frames = {
        {"TIT2", n == 3 ? Repeated("A title that goes on ", kLong) : "Title number " + num},
        {"TPE1", "Some Artist"},
        {"TALB", "An Album Name"},
        {"TRCK", num}};
    std::string raw;
    if (n == 0)
        raw = mp3maker::Frame("COMM", std::string(1, '\0') + "eng" + std::string(1, '\0') +
                                          Repeated("A line of a long comment\n", kLong));
    else if (n == 1)
        raw = Utf16Frame("USLT", std::string("eng") + "\xFF\xFE" + std::string(2, '\0'),
                         Repeated("A line of the lyrics\r\n", kLong));
    else if (n == 2)
        raw = Utf16Frame("TXXX", std::string("\xFF\xFE") + "N" + std::string(1, '\0') + std::string(2, '\0'),
                         Repeated("Notes on the recording ", kLong));
    return mp3maker::Id3v23(frames, 256, raw) + mp3maker::MpegFrames(3) +
           mp3maker::Id3v1("Title number " + num, "Some Artist", "An Album Name");
}

// The program from exec to idle over seven files with four fields of 1 MB, against
// the same files without them.
int BenchLongFields()
{
    const std::string plain = MakeFilesFolder(7, [](int i) { return LongFieldFile(i, false); });
    const std::string longer = MakeFilesFolder(7, [](int i) { return LongFieldFile(i, true); });
    if (plain.empty() || longer.empty())
        return 1;
    std::printf("%s\n", MachineLoad().c_str());
    std::vector<double> toIdle[2], cpu[2];
    // Turns taken, so that a change of the machine's load falls on both; the median
    // of five runs each, which a run held up on a busy machine does not move.
    for (int round = 0; round < 5; ++round)
        for (int k = 0; k < 2; ++k)
        {
            const ProgramRun one = RunProgramToIdle(k == 0 ? plain : longer, 0);
            if (one.toIdle < 0)
            {
                std::printf("program: did not go idle within two minutes\n");
                return 1;
            }
            toIdle[k].push_back(one.toIdle);
            cpu[k].push_back(one.cpu);
        }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double wall[2] = {median(toIdle[0]), median(toIdle[1])};
    const double used[2] = {median(cpu[0]), median(cpu[1])};
    std::printf("program: 7 files from exec to idle %.2f s (CPU %.2f s); the same with four fields of 1 MB "
                "(comment, lyrics, TXXX, title) %.2f s (CPU %.2f s): the long fields add %+.2f s (CPU %+.2f s; "
                "goal: little); medians of five runs\n",
                wall[0], used[0], wall[1], used[1], wall[1] - wall[0], used[1] - used[0]);
    std::printf("%s\n", MachineLoad().c_str());
    std::error_code ec;
    std::filesystem::remove_all(plain, ec);
    std::filesystem::remove_all(longer, ec);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "fields") == 0)
        return BenchLongFields();
    const int files = FileCountArg(argc, argv, 50000);
    std::string settings;
    MorvelFrame* frame = StartBenchFrame(argv, settings);
    if (!frame)
        return 1;
    wxTheApp->Yield(true);

    std::printf("%s\n", MachineLoad().c_str());
    BenchSignals(frame);
    const std::string dir = MakeFilesFolder(files, [](int i) { return mp3maker::TaggedFile(i); });
    const int tenthFiles = std::max(1, files / 10);
    const std::string tenth = MakeFilesFolder(tenthFiles, [](int i) { return mp3maker::TaggedFile(i); });
    if (dir.empty() || tenth.empty())
        return 1;
    const double engineUs = EngineMicrosPerFile(dir);
    BenchProgramLoad(frame, dir, engineUs);
    BenchCase(frame);
    BenchSaveAll(frame);

    frame->Destroy();
    wxTheApp->ProcessIdle();
    EndSettings();
    delete wxConfigBase::Set(nullptr);
    wxEntryCleanup();
    std::filesystem::remove_all(settings);
    BenchProgram(dir, tenth, files, tenthFiles, engineUs);
    std::printf("%s\n", MachineLoad().c_str());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::remove_all(tenth, ec);
    return 0;
}
