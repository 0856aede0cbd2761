// Loads generated folders of tagged MP3 files through MP3File and prints the load
// rate, and per file the system calls made through the file layer, the bytes
// read, the page faults and how often the heap shrank (a trim or an unmapped
// block); and how many pictures were decoded.
//
// Usage: bench_load [files] [passes]   (defaults: 2400 files, 5 passes)
// The files are made in a private temporary folder (removed at the end): a few
// templates of about 160 KB of audio are tagged through MP3File itself (texts,
// some with a cover of 100 KB or 1 MB), then copied. The first pass warms the page cache; the best of the
// other passes gives the load rate, on one thread; one more pass, with a counter read around every load,
// gives the per-file figures (its times include the counting).
// A last set loads files with one name against files with a second name in
// another folder, as a folder load does (the journal of interrupted saves read
// once), and prints both rates and the system calls per file.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <wx/init.h>
#include <wx/log.h>

#include "fio/FileIO.h"
#include "tag/MP3File.h"
#include "tag/PictureCodec.h"
#include "fio/SaveJournal.h"
#include "BenchSupport.h"

// Every allocation through operator new is counted.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static long long g_allocations = 0;
void* operator new(std::size_t n)
{
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace
{
// Counts every picture the engine hands out for decoding or conversion.
class CountingCodec final : public PictureCodec
{
public:
    mutable long calls = 0;
    ImageInfo decode(const std::string&, ImageFormat) const override
    {
        ++calls;
        return ImageInfo();
    }
    bool convert(const std::string&, ImageFormat, ImageFormat, std::string&) const override
    {
        ++calls;
        return false;
    }
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

wxString W(const std::string& s)
{
    return wxString::FromUTF8(s.c_str());
}

// A PNG signature and header chunk followed by filler: never decoded by a load.
std::string FakePicture(size_t size, unsigned seed)
{
    const std::string png = ReadFile(LV_FIXTURES_DIR "/cover.png");
    std::string bytes = png.substr(0, std::min<size_t>(png.size(), 33));
    bytes.reserve(size);
    while (bytes.size() < size)
    {
        seed = seed * 1103515245u + 12345u;
        bytes.push_back(static_cast<char>(seed >> 16));
    }
    return bytes;
}

struct Template
{
    std::string name;
    std::string bytes;
    int coverKb = 0;
};

// Tags a copy of the fixture through MP3File and returns the bytes of the result.
bool MakeTemplate(const std::string& dir, int index, int coverKb, Template& out)
{
    const std::string path = dir + "/template" + std::to_string(index) + ".mp3";
    // About 160 KB of audio, so that the reads at the head and the tail are whole.
    const std::string one = ReadFile(LV_FIXTURES_DIR "/audio/cbr128.mp3");
    std::string audio;
    while (audio.size() < 160 * 1024)
        audio += one;
    if (one.empty() || !WriteFile(path, audio))
        return false;
    MP3File f(CommonTag);
    if (!f.load(W(path)))
        return false;
    const wxString n = wxString::Format(wxS("%d"), index);
    f.setField(MP3FieldCode::Title, wxS("Title number ") + n);
    f.setField(MP3FieldCode::Artist, wxString::FromUTF8("K\xc3\xbcnstler ") + n);
    f.setField(MP3FieldCode::Album, wxS("Benchmark album"));
    f.setField(MP3FieldCode::Year, wxS("2024"));
    f.setField(MP3FieldCode::Track, n);
    f.setField(MP3FieldCode::Genre, wxS("Jazz"));
    f.setField(MP3FieldCode::Comment, wxS("A comment of some length for file ") + n);
    f.setField(MP3FieldCode::Composer, wxS("Composer"));
    if (coverKb > 0)
    {
        Cover c = Cover::fromBytes(FakePicture(size_t(coverKb) * 1024, unsigned(index)), wxS("image/png"));
        c.setPictureType(3);
        c.setDescription(wxS("Front"));
        f.chooseTag(Id3v2Tag)->addCover(c);
    }
    if (!f.save())
        return false;
    out.name = path;
    out.bytes = ReadFile(path);
    out.coverKb = coverKb;
    ::unlink(path.c_str());
    return true;
}

struct Group
{
    long files = 0;
    double seconds = 0;
    double rawSeconds = 0;   // reading the whole file once, for comparison
    long long reads = 0, bytes = 0, calls = 0;
    long long fileBytes = 0;
    long long faults = 0, shrinks = 0;
    long long allocations = 0;
};

long long PageFaults()
{
    struct rusage ru;
    ::getrusage(RUSAGE_SELF, &ru);
    return ru.ru_minflt + ru.ru_majflt;
}

// The heap as malloc holds it: the main arena and the blocks mapped on their own.
struct HeapSize
{
    size_t arena, mapped;
    static HeapSize now()
    {
        const struct mallinfo2 mi = ::mallinfo2();
        return HeapSize{mi.arena, mi.hblkhd};
    }
};

// Loads one set of files (one template per 16 files, `coverKb[i]` the cover of
// template i) and prints its figures; false when a load failed.
bool RunSet(const char* title, const std::string& dir, const std::vector<int>& coverKb, long count, int passes)
{
    std::vector<Template> templates;
    for (size_t i = 0; i < coverKb.size(); ++i)
    {
        Template t;
        if (!MakeTemplate(dir, int(i), coverKb[i], t))
        {
            std::fprintf(stderr, "could not make template %zu\n", i);
            return false;
        }
        templates.push_back(std::move(t));
    }
    std::vector<std::string> paths;
    std::vector<int> kinds;   // 0 no cover, 1 under 1 MB, 2 1 MB
    for (long i = 0; i < count; ++i)
    {
        const Template& t = templates[size_t(i) % templates.size()];
        char name[64];
        std::snprintf(name, sizeof name, "/%05ld.mp3", i);
        paths.push_back(dir + name);
        kinds.push_back(t.coverKb == 0 ? 0 : t.coverKb < 1024 ? 1 : 2);
        if (!WriteFile(paths.back(), t.bytes))
            return false;
    }

    const wxString folder = W(dir);
    long failures = 0;
    std::vector<wxString> wpaths;
    for (const std::string& p : paths)
        wpaths.push_back(W(p));

    // Timed passes: the loads alone, nothing counted between them. The thread's
    // CPU time is kept beside the wall time: on a machine busy with other work the
    // wall time also holds the time the thread waited for its core.
    double best = 1e30, bestCpu = 1e30;
    for (int pass = 0; pass < passes; ++pass)
    {
        const auto start = std::chrono::steady_clock::now();
        const double cpu0 = ThreadCpuSeconds();
        for (const wxString& path : wpaths)
        {
            MP3File f(CommonTag);
            if (!f.load(path, folder))
                ++failures;
        }
        const double cpu = ThreadCpuSeconds() - cpu0;
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (pass > 0)
        {
            best = std::min(best, secs);
            bestCpu = std::min(bestCpu, cpu);
        }
    }

    // One counted pass: per file its calls, bytes, faults, heap and time.
    Group groups[3];
    {
        for (size_t i = 0; i < paths.size(); ++i)
        {
            fio::ReadStats::reset();
            fio::IoStats::reset();
            const long long faults0 = PageFaults();
            const long long allocations0 = g_allocations;
            const auto t0 = std::chrono::steady_clock::now();
            HeapSize loaded{0, 0};
            long long size = 0;
            {
                MP3File f(CommonTag);
                if (!f.load(wpaths[i], folder))
                    ++failures;
                size = f.fileSize();
                loaded = HeapSize::now();
            }
            const auto t1 = std::chrono::steady_clock::now();
            const HeapSize freed = HeapSize::now();
            Group& g = groups[kinds[i]];
            ++g.files;
            g.seconds += std::chrono::duration<double>(t1 - t0).count();
            g.reads += fio::ReadStats::calls();
            g.bytes += fio::ReadStats::bytes();
            g.calls += fio::IoStats::calls();
            g.fileBytes += size;
            g.faults += PageFaults() - faults0;
            g.allocations += g_allocations - allocations0;
            g.shrinks += (freed.arena < loaded.arena) + (freed.mapped < loaded.mapped);
        }
        // The cost of only reading each file's bytes once, as a yardstick.
        std::vector<char> buf;
        for (size_t i = 0; i < paths.size(); ++i)
        {
            const auto t0 = std::chrono::steady_clock::now();
            fio::File raw;
            if (raw.open(wpaths[i], fio::File::Read))
            {
                const int64_t len = raw.length();
                buf.resize(size_t(std::max<int64_t>(len, 1)));
                raw.readAt(0, buf.data(), size_t(len));
            }
            groups[kinds[i]].rawSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
    }

    Group all;
    for (const Group& g : groups)
    {
        all.reads += g.reads;
        all.bytes += g.bytes;
        all.calls += g.calls;
        all.fileBytes += g.fileBytes;
        all.faults += g.faults;
        all.shrinks += g.shrinks;
        all.allocations += g.allocations;
    }
    const double n = double(paths.size());
    std::printf("%s: %zu files (%.1f MB), warm cache, one thread, best of %d passes\n", title, paths.size(),
                double(all.fileBytes) / 1e6, passes - 1);
    std::printf("  load rate: %.0f files/s (%.1f us per file; %.1f us of CPU time)\n", n / best, best / n * 1e6,
                bestCpu / n * 1e6);
    std::printf("  per file: %.2f system calls (%.2f reads, %.0f bytes), %.2f page faults, %.2f heap shrinks, "
                "%.1f allocations\n",
                double(all.calls) / n, double(all.reads) / n, double(all.bytes) / n, double(all.faults) / n,
                double(all.shrinks) / n, double(all.allocations) / n);
    const char* names[3] = {"no cover", "cover < 1 MB", "1 MB cover"};
    for (int k = 0; k < 3; ++k)
    {
        const Group& g = groups[k];
        if (g.files == 0)
            continue;
        const double f = double(g.files);
        std::printf("    %-13s %5ld files: %6.1f us/file (whole file read: %6.1f us), %8.0f bytes read/file "
                    "(file %8.0f), %.2f calls, %.2f faults, %.2f shrinks per file\n",
                    names[k], g.files, g.seconds / f * 1e6, g.rawSeconds / f * 1e6, double(g.bytes) / f,
                    double(g.fileBytes) / f, double(g.calls) / f, double(g.faults) / f, double(g.shrinks) / f);
    }
    if (failures)
        std::printf("  failed loads: %ld\n", failures);
    for (const std::string& p : paths)
        ::unlink(p.c_str());
    return failures == 0;
}
// Files with one name against the same files with a second name each (in another
// folder), loaded as a folder load does: the journal read once for all of them.
// Passes alternate between the two sets; the best of each is printed.
bool RunLinked(const std::string& dir, long count, int passes)
{
    Template t;
    if (!MakeTemplate(dir, 0, 0, t))
        return false;
    const std::string single = dir + "/single", linked = dir + "/linked", others = dir + "/others";
    for (const std::string& d : {single, linked, others})
        if (::mkdir(d.c_str(), 0700) != 0)
            return false;
    std::vector<std::string> files;
    std::vector<wxString> singlePaths, linkedPaths;
    for (long i = 0; i < count; ++i)
    {
        char name[64];
        std::snprintf(name, sizeof name, "/%05ld.mp3", i);
        files.insert(files.end(), {single + name, linked + name, others + name});
        if (!WriteFile(single + name, t.bytes) || !WriteFile(linked + name, t.bytes) ||
            ::link((linked + name).c_str(), (others + name).c_str()) != 0)
            return false;
        singlePaths.push_back(W(single + name));
        linkedPaths.push_back(W(linked + name));
    }
    long failures = 0;
    const auto loadAll = [&](const std::vector<wxString>& paths, const wxString& folder) {
        const fio::SaveJournal::LoadScope journal;
        for (const wxString& path : paths)
        {
            MP3File f(CommonTag);
            failures += !f.load(path, folder);
        }
    };
    const wxString singleFolder = W(single), linkedFolder = W(linked);
    double best[2] = {1e30, 1e30}, bestCpu[2] = {1e30, 1e30};
    for (int pass = 0; pass < passes; ++pass)
    {
        for (int k = 0; k < 2; ++k)
        {
            const double cpu0 = ThreadCpuSeconds();
            const double secs = Seconds([&] { loadAll(k ? linkedPaths : singlePaths, k ? linkedFolder : singleFolder); });
            const double cpu = ThreadCpuSeconds() - cpu0;
            if (pass > 0)
            {
                best[k] = std::min(best[k], secs);
                bestCpu[k] = std::min(bestCpu[k], cpu);
            }
        }
    }
    double calls[2];
    for (int k = 0; k < 2; ++k)
    {
        fio::IoStats::reset();
        loadAll(k ? linkedPaths : singlePaths, k ? linkedFolder : singleFolder);
        calls[k] = double(fio::IoStats::calls()) / double(count);
    }
    const double n = double(count);
    std::printf("one name against two names: %ld files each, as a folder load, best of %d passes\n", count,
                passes - 1);
    const char* titles[2] = {"one name", "two names"};
    for (int k = 0; k < 2; ++k)
        std::printf("  %-10s %.0f files/s (%.1f us per file; %.1f us of CPU time), %.2f system calls per file\n",
                    titles[k], n / best[k], best[k] / n * 1e6, bestCpu[k] / n * 1e6, calls[k]);
    std::printf("  two names against one: %+.1f%% time, %+.1f%% CPU time\n", (best[1] / best[0] - 1) * 100,
                (bestCpu[1] / bestCpu[0] - 1) * 100);
    if (failures)
        std::printf("  failed loads: %ld\n", failures);
    for (const std::string& f : files)
        ::unlink(f.c_str());
    for (const std::string& d : {single, linked, others})
        ::rmdir(d.c_str());
    return failures == 0;
}
} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    if (!init.IsOk())
        return 1;
    wxLog::EnableLogging(false);
    static const CountingCodec codec;
    PictureCodec::Install(&codec);

    const long count = argc > 1 ? std::max(1L, std::atol(argv[1])) : 2400;
    const int passes = argc > 2 ? std::max(2, std::atoi(argv[2])) : 5;

    const std::string dir = MakeBenchFolder();
    if (dir.empty())
        return 1;
    // The journal of interrupted saves is a private one, not the user's.
    const std::string state = dir + "/state";
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);

    // Three sets of 16 templates: no covers; the mix of a typical folder (two
    // covers of 100 KB, one of 1 MB); a third with covers of 100 KB to 1 MB.
    const std::vector<int> plain(15, 0);
    std::vector<int> mixed(16, 0);
    mixed[5] = mixed[11] = 100;
    mixed[15] = 1024;
    std::vector<int> covers(15, 0);
    for (int i = 0; i < 15; i += 3)
        covers[size_t(i)] = 100 + i * 66;   // 100 KB .. 1024 KB
    covers[12] = 1024;
    bool ok = RunSet("no covers", dir, plain, count, passes) && RunSet("typical mix", dir, mixed, count, passes) &&
              RunSet("a third with covers", dir, covers, count, passes) && RunLinked(dir, count, passes);
    std::printf("pictures decoded: %ld\n", codec.calls);
    for (const char* sub : {"/Lumivox/in-place-saves", "/Lumivox", ""})
        ::rmdir((state + sub).c_str());
    ::rmdir(dir.c_str());
    return ok && codec.calls == 0 ? 0 : 1;
}
