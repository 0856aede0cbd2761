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

    LoadAndSave("1,000 comments inflating past 8 MiB each", File24(PastTheBound(false)), 3);
    LoadAndSave("1,000 chapter sub-frames inflating past 8 MiB each", File24(PastTheBound(true)), 3);
    FolderMemory("frames no view shows, 8 MiB inflated per file", File24(HiddenFramesOf8MiB()), files);
    FolderMemory("a comment of 8 MiB inflated per file", File24(CommentOf8MiB()), files);
    LoadAndSave("frames inflating to 7.5 MiB", File24(FramesOf7AndAHalfMiB()), 3);
    // The flags of each user text are kept at the load and given back at the save.
    LoadAndSave("40,000 plain user texts", File24(UserTexts(40000, 0)), 3);
    LoadAndSave("40,000 grouped user texts", File24(UserTexts(40000, Grouping)), 3);
    LoadAndSave("40,000 compressed user texts", File24(UserTexts(40000, Compression)), 3);
    LoadAndSave("100,000 compressed user texts", File24(UserTexts(100000, Compression)), 1);
    return 0;
}
