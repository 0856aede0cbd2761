// Crafted ID3v2.4 tags of compressed frames: what they cost at the load and at the
// save. Prints, for a tag of 1,000 frames of 8 KB each inflating to 8 MiB and a
// byte (without data length indicators; as comments read at the load, and as a
// chapter's sub-frames read at the save), the CPU time of a load and of a save and
// the bytes inflated; for a folder of small files whose frames inflate to 8 MiB
// each (frames no view shows, and comments, which the view shows), the resident
// memory the filled files collection adds; and for a tag whose frames inflate to
// 7.5 MiB, the save's time and the saved file's size.
//
// Usage: bench_compressed [files]   (default: 200 files in the folders; made under
// $TMPDIR, else /tmp, and removed at the end)
#include "CompressedTags.h"
#include "core/FilesCollection.h"
#include "core/ProgressUi.h"
#include "tag/Id3v2Frames.h"
#include "tag/MP3File.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/init.h>
#include <wx/log.h>
#include "BenchSupport.h"

namespace
{
using namespace compressedtags;

const std::string Nul(1, '\0');

// Text that compresses about 1,000 times (so 8 MiB take some 8 KB), or, `varied`,
// about 6 times.
std::string Text(size_t n, bool varied = false)
{
    std::string s;
    while (s.size() < n)
        s += varied ? "la la lie " + std::to_string(s.size()) + "\n" : std::string("la la lie\n");
    s.resize(n);
    return s;
}

wxString Path(const std::string& s)
{
    return wxString(s.c_str(), *wxConvFileName);
}

// Loads and saves (with a new title) a copy of `bytes` `rounds` times: the least CPU
// time of each, and the bytes the last round inflated at each.
void LoadAndSave(const char* name, const std::string& bytes, int rounds)
{
    const std::string dir = MakeBenchFolder();
    const std::string path = dir + "/crafted.mp3";
    double load = 1e9, save = 1e9;
    long long loadInflated = 0, saveInflated = 0;
    std::size_t saved = 0;
    for (int i = 0; i < rounds; ++i)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        MP3File f(CommonTag);
        long long before = InflatedBytesTotal();
        load = std::min(load, CpuSeconds([&] { f.load(Path(path)); }));
        loadInflated = InflatedBytesTotal() - before;
        f.setField(MP3FieldCode::Title, wxS("New title"));
        before = InflatedBytesTotal();
        bool ok = false;
        save = std::min(save, CpuSeconds([&] { ok = f.save(); }));
        saveInflated = InflatedBytesTotal() - before;
        saved = ok ? std::filesystem::file_size(path) : 0;
    }
    std::printf("%s (%.2f MB): load %.3f s of CPU, %.1f MiB inflated; save %.3f s of CPU, %.1f MiB inflated, "
                "%s\n",
                name, bytes.size() / 1e6, load, loadInflated / 1048576.0, save, saveInflated / 1048576.0,
                saved ? ("file of " + std::to_string(saved) + " bytes").c_str() : "refused");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// Fills a files collection from a folder of `files` copies of `bytes`, in a child
// process: the resident memory it adds.
void FolderMemory(const char* name, const std::string& bytes, int files)
{
    const std::string dir = MakeFilesFolder(files, [&](int) { return bytes; });
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0)
    {
        HeadlessProgress ui;
        FilesCollection fc(ui);
        const long long before = ResidentBytes();
        const long long inflated = InflatedBytesTotal();
        double seconds = Seconds([&] { fc.fill(Path(dir), false); });
        std::printf("%s: %d files of %zu bytes, filled in %.2f s, %.1f MiB inflated, %.1f MiB resident added "
                    "(goal for 200 files: under 400 MB)\n",
                    name, fc.count(), bytes.size(), seconds, (InflatedBytesTotal() - inflated) / 1048576.0,
                    (ResidentBytes() - before) / 1048576.0);
        std::fflush(stdout);
        ::_exit(0);
    }
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
} // namespace

int main(int argc, char** argv)
{
    const int files = FileCountArg(argc, argv, 200);
    wxInitializer init;
    if (!init.IsOk())
        return 2;
    wxLog::EnableLogging(false);
    std::printf("%s\n", MachineLoad().c_str());

    const uint32_t over = (8u << 20) + 1;
    const std::string zlib = Deflate(std::string(over, '\0'));
    std::string comments, subFrames;
    for (int i = 0; i < 1000; ++i)
    {
        comments += Compressed24Of("COMM", zlib, over, false);
        subFrames += Compressed24Of("TIT3", zlib, over, false);
    }
    const std::string title = Frame24("TIT2", Nul + "Old title");
    LoadAndSave("1,000 comments inflating past 8 MiB each", File24(title + comments), 3);
    LoadAndSave("1,000 chapter sub-frames inflating past 8 MiB each", File24(title + Frame24("CHAP", Chapter(subFrames))), 3);

    const std::string hidden =
        title + Compressed24("PRIV", "owner" + Nul + Text(4u << 20)) +
        Compressed24("GEOB", "\x03text/plain" + Nul + "f" + Nul + "d" + Nul + Text(2u << 20), false) +
        Compressed24("XYZ1", Text(2u << 20));
    FolderMemory("frames no view shows, 8 MiB inflated per file", File24(hidden), files);
    // The comment inflates to just under the tag's bound.
    const std::string shown = title + Compressed24("COMM", Nul + "eng" + Nul + Text((8u << 20) - 64));
    FolderMemory("a comment of 8 MiB inflated per file", File24(shown), files);

    const std::string jpeg = std::string{char(0xFF), char(0xD8), char(0xFF), char(0xC0), 0, 17, 8, 1, 44, 1, 44,
                                         3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1} +
                             std::string(3u << 19, '\x55');
    const std::string near =
        title + Compressed24("USLT", Nul + "eng" + Nul + Text(5u << 19, true), false) +
        Compressed24("TXXX", "\x03note" + Nul + Text(1u << 20, true)) +
        Compressed24("APIC", Nul + "image/jpeg" + Nul + "\x03" + "cover" + Nul + jpeg) +
        Compressed24("PRIV", "owner" + Nul + Text(2u << 20, true)) +
        Compressed24("GEOB", "\x03text/plain" + Nul + "f" + Nul + "d" + Nul + Text(1u << 19, true), false);
    LoadAndSave("frames inflating to 7.5 MiB", File24(near), 3);
    return 0;
}
