// Fills the files collection from a generated folder of tagged MP3 files and prints
// the files read per second and the resident memory each loaded file keeps.
//
// Usage: bench_collection [files] [passes] [picture bytes] [one file in N has a picture]
//        (defaults: 10000 files, 4 passes, no pictures)
// The files are made in a private temporary folder that is removed at the end. The
// first fill measures memory (resident size from /proc/self/statm before and after);
// the best of the later fills (warm page cache, one thread) gives the speed. With
// pictures, their encoded bytes are subtracted before the per-file figure.
#include "Mp3Maker.h"
#include "core/FilesCollection.h"
#include "core/ProgressUi.h"
#include "fio/FileIO.h"
#include "tag/MP3File.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/init.h>
#include <wx/log.h>
#include "BenchSupport.h"

namespace
{
bool Write(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}
} // namespace

int main(int argc, char** argv)
{
    const int files = FileCountArg(argc, argv, 10000);
    const int passes = argc > 2 ? std::max(2, std::atoi(argv[2])) : 4;
    const long pictureSize = argc > 3 ? std::max(0, std::atoi(argv[3])) : 0;
    const int pictureEvery = argc > 4 ? std::max(1, std::atoi(argv[4])) : 1;

    wxInitializer init;
    if (!init.IsOk())
        return 2;
    wxLog::EnableLogging(false);

    const std::string dir = MakeBenchFolder();
    if (dir.empty())
        return 2;
    // The files are made by a child process, so that the memory it used and freed
    // is not found again by the fills measured here.
    int64_t pictureBytes = 0;
    for (int i = 0; i < files; ++i)
        if (pictureSize > 0 && i % pictureEvery == 0)
            pictureBytes += pictureSize;
    const pid_t child = ::fork();
    if (child < 0)
        return 2;
    if (child == 0)
    {
        for (int i = 0; i < files; ++i)
        {
            const bool picture = pictureSize > 0 && i % pictureEvery == 0;
            char name[32];
            std::snprintf(name, sizeof name, "/track%05d.mp3", i);
            if (!Write(dir + name, mp3maker::TaggedFile(i, std::string(), 3, picture ? size_t(pictureSize) : 0)))
                ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        std::fprintf(stderr, "cannot write the files\n");
        return 2;
    }

    HeadlessProgress ui;
    int64_t memoryPerFile = 0, rawPerFile = 0;
    double best = 0;
    int loaded = 0;
    {
        FilesCollection fc(ui);
        for (int pass = 0; pass < passes; ++pass)
        {
            fc.clear();
            const int64_t before = ResidentBytes();
            const auto t0 = std::chrono::steady_clock::now();
            fc.fill(wxString(dir.c_str(), *wxConvFileName), false);
            const auto t1 = std::chrono::steady_clock::now();
            const int64_t after = ResidentBytes();
            loaded = fc.count();
            const double seconds = std::chrono::duration<double>(t1 - t0).count();
            const double rate = loaded / seconds;
            if (pass == 0)
            {
                rawPerFile = (after - before) / std::max(1, loaded);
                memoryPerFile = (after - before - pictureBytes) / std::max(1, loaded);
            }
            else
                best = std::max(best, rate);
            std::printf("pass %d: %d files in %.3f s, %.0f files/s%s\n", pass + 1, loaded, seconds, rate,
                        pass == 0 ? " (cold, memory measured)" : "");
        }
    }
    std::printf("files: %d, loaded: %d, pictures: %lld bytes in all\n", files, loaded, (long long)pictureBytes);
    std::printf("speed (best warm pass, one thread): %.0f files/s (goal >= 15000)\n", best);
    std::printf("resident memory per file: %.2f KB\n", rawPerFile / 1024.0);
    if (pictureBytes)
        std::printf("  less the encoded pictures (%.2f KB per file): %.2f KB (goal <= 8 KB)\n",
                    pictureBytes / 1024.0 / std::max(1, loaded), memoryPerFile / 1024.0);
    else
        std::printf("  (goal <= 8 KB)\n");

    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return ec ? 1 : 0;
}
