// The remove-pictures batch over a generated folder: every file holds one embedded
// 4 KB picture. Runs the batch over all rows, its undo and its redo, and prints the
// time of each step, the resident memory before and after, and the number of
// pictures decoded (the batch decodes none: the pictures keep their bytes and
// copies share them).
//
// Usage: bench_covers [files]   (default: 50000)
#include "FakeFilesGrid.h"
#include "Mp3Maker.h"
#include "core/CommandCoverRemove.h"
#include "core/CurrentFile.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/ProgressUi.h"
#include "core/UndoHistory.h"
#include "tag/Cover.h"
#include "picture/ImageHandlers.h"
#include "picture/PictureImage.h"
#include "tag/MP3File.h"
#include "tag/MP3Tag.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <wx/init.h>
#include <wx/log.h>
#include "BenchSupport.h"

namespace
{
// Resident memory in MiB.
double ResidentMiB()
{
    // Reads the second field of /proc/self/statm (resident pages) and scales it by the page size;
    // for example, 25600 pages of 4096 bytes give 100.0 MiB. It returns 0 when the file cannot be
    // opened or parsed.
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(f);
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}
} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    wxLog::EnableLogging(false);
    RegisterImageHandlers();
    // atoi gives 0 for text that is not a number, so such an argument, or a negative one, reaches
    // the usage message.
    const int files = argc > 1 ? std::atoi(argv[1]) : 50000;
    if (files <= 0)
    {
        std::fprintf(stderr, "usage: bench_covers [files]\n");
        return 2;
    }
    const std::string dir = MakeBenchFolder();
    if (dir.empty())
        return 1;
    for (int i = 0; i < files; ++i)
    {
        char name[64];
        std::snprintf(name, sizeof name, "/%06d.mp3", i);
        std::ofstream out(dir + name, std::ios::binary);
        // Every file carries one 4096-byte picture, so after loading the picture count should
        // equal the file count. Write failures are not checked here.
        const std::string bytes = mp3maker::TaggedFile(i, std::string(), 3, 4096);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    int result = 0;
    {
        HeadlessProgress ui;
        ProgressUi::Install(&ui);
        FilesCollection fc(ui);
        const double load = Seconds([&] { fc.fill(wxString(dir.c_str(), *wxConvFileName), false); });
        FilesChanger changer(fc);
        UndoHistory history;
        FakeFilesGrid grid(ui, &fc);
        grid.showAllFiles();
        // Selects every file the grid shows, so the batch runs over all rows.
        grid.m_selected = std::vector<int>(grid.m_order.fnums());
        int pictures = 0;
        for (int i = 0; i < fc.count(); ++i)
            pictures += fc.file(i)->id3v2().coversCount();
        std::printf("%d files loaded in %.2f s, %d pictures\n", fc.count(), load, pictures);

        // The decode counter is read before the batch; the difference after undo and redo must be
        // zero.
        const long long decodedBefore = PictureDecodeCount();
        const double before = ResidentMiB();
        bool changed = false;
        // The timed work includes building, executing and recording the batch. It goes into the
        // history only when it changed something, so the undo and redo below act on it.
        const double exec = Seconds([&] {
            auto batch = std::make_unique<CommandCoverRemoveBatch>(changer, grid);
            changed = batch->execute();
            if (changed)
                history.add(std::move(batch));
        });
        const double removed = ResidentMiB();
        const double undo = Seconds([&] { history.undo(); });
        const double redo = Seconds([&] { history.redo(); });
        const double after = ResidentMiB();
        // The second undo should bring every picture back; `back` is checked against the count
        // taken before the batch.
        const double undo2 = Seconds([&] { history.undo(); });
        int back = 0;
        for (int i = 0; i < fc.count(); ++i)
            back += fc.file(i)->id3v2().coversCount();
        const long long decoded = PictureDecodeCount() - decodedBefore;

        std::printf("remove batch: %.3f s (changed: %s)\n", exec, changed ? "yes" : "no");
        std::printf("undo:         %.3f s\n", undo);
        std::printf("redo:         %.3f s\n", redo);
        std::printf("undo again:   %.3f s, %d pictures back\n", undo2, back);
        // The change is relative to the resident size before the batch; for example, 200 MiB
        // before and 203 MiB after prints +1.50%.
        std::printf("resident: %.1f MiB before, %.1f MiB after the batch, %.1f MiB after undo and redo (%+.2f%%)\n",
                    before, removed, after, before > 0 ? (after - before) * 100.0 / before : 0.0);
        std::printf("pictures decoded: %lld\n", decoded);
        std::printf("undo history: %lld bytes\n", static_cast<long long>(history.usedMemSize()));
        // Fails when the batch changed nothing, when not all pictures came back, or when any
        // picture was decoded.
        if (!changed || back != pictures || decoded != 0)
            result = 1;
        // The grid is declared after the history and so is destroyed first. Clearing the history
        // here drops the batch, which was built from the grid and the changer, before either goes.
        history.clear();
        ProgressUi::Uninstall(&ui);
    }
    std::error_code ec;
    // A removal error is ignored; the result depends only on the checks above.
    std::filesystem::remove_all(dir, ec);
    return result;
}
