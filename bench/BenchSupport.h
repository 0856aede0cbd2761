#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

// A new private folder for a benchmark's files under $TMPDIR (else /tmp), which
// chooses the disk: on a tmpfs the writes cost little and the rest shows. Empty
// when none could be made.
inline std::string MakeBenchFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/lvbench.XXXXXX";
    return ::mkdtemp(tmpl.data()) ? tmpl : std::string();
}

// A new bench folder holding `files` files named `nameOf(i)` ("000000.mp3", ...
// by default) with the bytes `bytesOf(i)`; empty when none could be made.
inline std::string MakeFilesFolder(int files, const std::function<std::string(int)>& bytesOf,
                                   const std::function<std::string(int)>& nameOf = {})
{
    const std::string dir = MakeBenchFolder();
    for (int i = 0; i < files && !dir.empty(); ++i)
    {
        char number[64];
        std::snprintf(number, sizeof number, "%06d.mp3", i);
        std::ofstream out(dir + "/" + (nameOf ? nameOf(i) : std::string(number)), std::ios::binary);
        const std::string bytes = bytesOf(i);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    return dir;
}

// The wall-clock seconds `work` takes.
inline double Seconds(const std::function<void()>& work)
{
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The process's CPU seconds (user and system) that `work` takes: on a busy machine
// a steadier figure than the wall clock.
inline double CpuSeconds(const std::function<void()>& work)
{
    const auto cpu = [] {
        rusage r{};
        ::getrusage(RUSAGE_SELF, &r);
        return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
    };
    const double before = cpu();
    work();
    return cpu() - before;
}

// The calling thread's CPU seconds so far.
inline double ThreadCpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The process's resident memory in bytes.
inline long long ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

// "load average 7.12 6.80 5.01 on 8 cores", for the figures' context.
inline std::string MachineLoad()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return "load average " + one + " " + five + " " + fifteen + " on " + std::to_string(::sysconf(_SC_NPROCESSORS_ONLN)) +
           " cores";
}

// The first run (cold caches) and the best of three after it, in seconds.
struct Timing
{
    double first = 0;
    double best = 1e9;
};

inline Timing FirstAndBest(const std::function<double()>& run)
{
    Timing t;
    t.first = run();
    for (int i = 0; i < 3; ++i)
        t.best = std::min(t.best, run());
    return t;
}

// The number of files given as the first argument (at least 1), or `fallback`.
inline int FileCountArg(int argc, char** argv, int fallback)
{
    return argc > 1 ? std::max(1, std::atoi(argv[1])) : fallback;
}
