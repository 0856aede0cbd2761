// Loads a generated folder of tagged MP3 files through MP3File and prints the
// load rate, the bytes and read calls per file, and how many pictures were decoded.
//
// Usage: bench_load [files] [passes]   (defaults: 2400 files, 5 passes)
// The files are made in a private temporary folder (removed at the end): a few
// templates of about 160 KB of audio are tagged through MP3File itself (texts,
// some with a cover of 100 KB or 1 MB), then copied. The first pass warms the page cache; the best of the
// other passes is reported, on one thread.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include "tag/FileIO.h"
#include "tag/MP3File.h"

namespace
{
// Counts every attempt to decode a picture: registered as the only image handler.
class CountingHandler : public wxImageHandler
{
public:
    static long s_loads;
    explicit CountingHandler(wxBitmapType type, const char* name)
    {
        SetName(wxString::FromAscii(name));
        SetType(type);
    }
    bool LoadFile(wxImage*, wxInputStream&, bool, int) override
    {
        ++s_loads;
        return false;
    }
    bool SaveFile(wxImage*, wxOutputStream&, bool) override { return false; }

protected:
    bool DoCanRead(wxInputStream&) override { return true; }
};
long CountingHandler::s_loads = 0;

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
    f.setField(28, wxS("Composer"));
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
    long long reads = 0, bytes = 0;
    long long fileBytes = 0;
};
} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    if (!init.IsOk())
        return 1;
    wxLog::EnableLogging(false);
    wxImage::AddHandler(new CountingHandler(wxBITMAP_TYPE_PNG, "png-counter"));
    wxImage::AddHandler(new CountingHandler(wxBITMAP_TYPE_JPEG, "jpeg-counter"));

    const long count = argc > 1 ? std::max(1L, std::atol(argv[1])) : 2400;
    const int passes = argc > 2 ? std::max(2, std::atoi(argv[2])) : 5;

    char tmpl[] = "/tmp/lvbench.XXXXXX";
    if (!::mkdtemp(tmpl))
        return 1;
    const std::string dir = tmpl;

    // 16 templates: 13 without a cover, two with 100 KB, one with 1 MB.
    std::vector<Template> templates;
    for (int i = 0; i < 16; ++i)
    {
        const int coverKb = i == 5 || i == 11 ? 100 : i == 15 ? 1024 : 0;
        Template t;
        if (!MakeTemplate(dir, i, coverKb, t))
        {
            std::fprintf(stderr, "could not make template %d\n", i);
            return 1;
        }
        templates.push_back(std::move(t));
    }
    std::vector<std::string> paths;
    std::vector<int> kinds;   // 0 no cover, 1 100 KB, 2 1 MB
    for (long i = 0; i < count; ++i)
    {
        const Template& t = templates[size_t(i) % templates.size()];
        char name[64];
        std::snprintf(name, sizeof name, "/%05ld.mp3", i);
        paths.push_back(dir + name);
        kinds.push_back(t.coverKb == 0 ? 0 : t.coverKb < 1024 ? 1 : 2);
        if (!WriteFile(paths.back(), t.bytes))
            return 1;
    }

    const wxString folder = W(dir);
    double best = 1e30;
    Group bestGroups[3];
    long failures = 0;
    for (int pass = 0; pass < passes; ++pass)
    {
        Group groups[3];
        const auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < paths.size(); ++i)
        {
            fio::ReadStats::reset();
            const auto t0 = std::chrono::steady_clock::now();
            MP3File f(CommonTag);
            if (!f.load(W(paths[i]), folder))
                ++failures;
            const auto t1 = std::chrono::steady_clock::now();
            Group& g = groups[kinds[i]];
            ++g.files;
            g.seconds += std::chrono::duration<double>(t1 - t0).count();
            g.reads += fio::ReadStats::calls();
            g.bytes += fio::ReadStats::bytes();
            g.fileBytes += f.fileSize();
        }
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The cost of only reading each file's bytes once, as a yardstick.
        std::vector<char> buf;
        for (size_t i = 0; i < paths.size(); ++i)
        {
            const auto t0 = std::chrono::steady_clock::now();
            fio::File raw;
            if (raw.open(W(paths[i]), fio::File::Read))
            {
                const int64_t len = raw.length();
                buf.resize(size_t(std::max<int64_t>(len, 1)));
                raw.readAt(0, buf.data(), size_t(len));
            }
            groups[kinds[i]].rawSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
        if (pass > 0 && secs < best)
        {
            best = secs;
            std::copy(groups, groups + 3, bestGroups);
        }
    }

    long long reads = 0, bytes = 0, fileBytes = 0;
    for (const Group& g : bestGroups)
    {
        reads += g.reads;
        bytes += g.bytes;
        fileBytes += g.fileBytes;
    }
    const double n = double(paths.size());
    std::printf("files: %zu in %s (%.1f MB), warm cache, one thread, best of %d passes\n", paths.size(), dir.c_str(),
                double(fileBytes) / 1e6, passes - 1);
    std::printf("load rate: %.0f files/s (%.1f us per file)\n", n / best, best / n * 1e6);
    std::printf("per file: %.0f bytes read, %.2f read calls\n", double(bytes) / n, double(reads) / n);
    const char* names[3] = {"no cover", "100 KB cover", "1 MB cover"};
    for (int k = 0; k < 3; ++k)
    {
        const Group& g = bestGroups[k];
        if (g.files == 0)
            continue;
        std::printf("  %-13s %5ld files: %6.1f us/file (reading the whole file: %6.1f us), %8.0f bytes read/file "
                    "(file %8.0f), %.2f reads/file\n",
                    names[k], g.files, g.seconds / double(g.files) * 1e6, g.rawSeconds / double(g.files) * 1e6,
                    double(g.bytes) / double(g.files), double(g.fileBytes) / double(g.files),
                    double(g.reads) / double(g.files));
    }
    std::printf("pictures decoded: %ld\n", CountingHandler::s_loads);
    std::printf("failed loads: %ld\n", failures);

    for (const std::string& p : paths)
        ::unlink(p.c_str());
    ::rmdir(dir.c_str());
    return failures == 0 && CountingHandler::s_loads == 0 ? 0 : 1;
}
