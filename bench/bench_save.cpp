// Save all and Save of all rows over a generated folder: one command changes every
// Title to a text of the same length (the saves stay in place), then the save runs.
// Prints the whole save, the file writes alone (the same files written directly)
// and the rest (snapshots pruned, signals, progress), per file at each size. A
// round of direct writes goes first, untimed in the comparison.
//
// Then the same with every file renamed after its new title too: Save all against
// the same writes and renames made directly (each file saved, the folder synced
// once), best of three each, and those writes and renames with a folder sync after
// each rename, as every rename had before.
//
// Usage: [TMPDIR=folder] bench_save [files]   (default: 50000; 1000 is run first
// for comparison; the files are made under $TMPDIR, else /tmp)
//
// With --in-place [MiB] (default 200): one file of that size with two names, its
// tag grown by each save, so that each save rewrites it in place from a synced
// backup; the whole save, best of three, against its record's part of it (the
// checksum of every page read back from the new content, and the record beside
// the backup written and synced once), best of three.
#include "FakeFilesGrid.h"
#include "Mp3Maker.h"
#include "core/CommandGrid.h"
#include "core/CommandSaveFiles.h"
#include "core/CommandTask.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/Placeholders.h"
#include "core/ProgressUi.h"
#include "core/UndoHistory.h"
#include "tag/FieldService.h"
#include "fio/FileIO.h"
#include "tag/MP3File.h"
#include "fio/SaveJournal.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/init.h>
#include <wx/log.h>
#include "BenchSupport.h"

namespace
{
void Run(int files)
{
    const std::string dir = MakeFilesFolder(files, [](int i) { return mp3maker::TaggedFile(i); });
    if (dir.empty())
        return;
    HeadlessProgress ui;
    {
        FilesCollection fc(ui);
        fc.fill(wxString(dir.c_str(), *wxConvFileName), false);
        FilesChanger changer(fc);
        UndoHistory history;
        FakeFilesGrid grid(ui, &fc);
        grid.showAllFiles();
        std::vector<SelCell> cells;
        for (int i = 0; i < fc.count(); ++i)
            cells.push_back({i, MP3FieldCode::Title});
        const auto change = [&](const wxString& value, FilesChanger::Expand expand) {
            VectorSelFields sel(cells);
            auto cmd = std::make_unique<CommandAssignValue>(changer, &sel, value, expand);
            cmd->execute();
            history.add(std::move(cmd));
        };
        const auto retitle = [&](const wxString& value) { change(value, FilesChanger::Expand::None); };
        // The first write of each file after the load costs more than later ones
        // (whoever comes first pays it): one untimed round of direct writes first.
        retitle(wxS("Saved title 00"));
        const double first = Seconds([&] {
            for (int i = 0; i < fc.count(); ++i)
                fc.save(i);
        });
        history.clear();
        retitle(wxS("Saved title 01"));
        const double all = Seconds([&] { CommandSaveAllFiles(changer, history, grid, ui).execute(); });
        retitle(wxS("Saved title 02"));
        grid.m_selected = std::vector<int>(grid.m_order.fnums());
        const double rows = Seconds([&] { CommandSaveFile(changer, history, grid, ui).execute(); });
        retitle(wxS("Saved title 03"));
        const double writes = Seconds([&] {
            for (int i = 0; i < fc.count(); ++i)
                fc.save(i);
        });
        history.clear();
        const double n = fc.count();
        std::printf("%6d files: first writes %.3f s; save all %.3f s, save of all rows %.3f s, writes alone %.3f s; "
                    "rest: save all %.3f s (%.2f us per file), save %.3f s (%.2f us per file)\n",
                    fc.count(), first, all, rows, writes, all - writes, (all - writes) / n * 1e6, rows - writes,
                    (rows - writes) / n * 1e6);

        // Every title changed ("Moved 04 17", the round and the row) and every file
        // renamed after it, as one rename command does.
        std::vector<int> fnums(grid.m_order.fnums());
        const auto moveAll = [&](int round) {
            change(wxString::Format(wxS("Moved %02d %%#"), round), FilesChanger::Expand::Placeholders);
            auto task = std::make_unique<TaskRename>(CommonTag);
            task->add(MP3FieldCode::Filename, wxS("%T"));
            VectorSelFnums sel(fnums);
            history.run(std::make_unique<CommandTaskRename>(changer, std::move(task), &sel));
        };
        // The same writes and renames made directly: each file saved, then its folder
        // synced once (FolderSync::ByCaller), or synced after each rename (Now).
        const auto direct = [&](MP3File::FolderSync sync) {
            for (int i = 0; i < fc.count(); ++i)
                fc.file(i)->save(sync);
            if (sync == MP3File::FolderSync::ByCaller)
            {
                const int error = fio::SyncFolder(fc.folder()) ? 0 : fio::LastError();
                for (int i = 0; i < fc.count(); ++i)
                    fc.file(i)->folderSynced(error);
            }
            for (int i = 0; i < fc.count(); ++i)
                fc.noteModified(i);
        };
        // An untimed round first, then Save all and the direct way in turn, three
        // times each: on a disk the synced writes vary more than the rest costs.
        int round = 4;
        moveAll(round++);
        const double firstMoves = Seconds([&] { direct(MP3File::FolderSync::ByCaller); });
        history.clear();
        double allMoves = 1e9, directMoves = 1e9;
        for (int k = 0; k < 3; ++k)
        {
            moveAll(round++);
            allMoves = std::min(allMoves, Seconds([&] { CommandSaveAllFiles(changer, history, grid, ui).execute(); }));
            moveAll(round++);
            directMoves = std::min(directMoves, Seconds([&] { direct(MP3File::FolderSync::ByCaller); }));
            history.clear();
        }
        moveAll(round++);
        const double syncEach = Seconds([&] { direct(MP3File::FolderSync::Now); });
        history.clear();
        std::printf("%6d files renamed: first writes %.3f s; best of three: save all %.3f s, writes and renames "
                    "alone %.3f s (save all %.2fx); with a folder sync per rename %.3f s\n",
                    fc.count(), firstMoves, allMoves, directMoves, allMoves / directMoves, syncEach);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (ec)
        std::fprintf(stderr, "cannot remove %s\n", dir.c_str());
}
void RunInPlace(int mib)
{
    const std::string dir = MakeBenchFolder();
    if (dir.empty())
        return;
    const wxString folder(dir.c_str(), *wxConvFileName);
    const wxString path = folder + wxS("/a.mp3"), other = folder + wxS("/b.mp3");
    ::setenv("XDG_STATE_HOME", (dir + "/state").c_str(), 1);
    {
        const std::string frame = mp3maker::MpegFrames(1);
        std::string bytes = mp3maker::Id3v23({{"TIT2", "Large"}}, 0);
        bytes.reserve(size_t(mib) << 20);
        while (bytes.size() < (size_t(mib) << 20))
            bytes += frame;
        std::ofstream out(dir + "/a.mp3", std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    if (::link((dir + "/a.mp3").c_str(), (dir + "/b.mp3").c_str()) != 0)
        return;
    double save = 1e9, journal = 1e9;
    for (int round = 1; round <= 3; ++round)
    {
        MP3File f(CommonTag);
        if (!f.load(path))
            return;
        f.setField(MP3FieldCode::Comment, wxString(wxS('q'), size_t(2000 * round)));
        bool ok = false;
        save = std::min(save, Seconds([&] { ok = f.save(); }));
        if (!ok)
        {
            std::fprintf(stderr, "the save failed: %s\n", static_cast<const char*>(f.lastFailure().text().utf8_str()));
            return;
        }
    }
    // The record's part alone: the checksums of every page of the new content,
    // read back from it as the save does (there while the backup is made), and
    // the record written and synced.
    {
        struct stat st {};
        if (::stat((dir + "/a.mp3").c_str(), &st) != 0)
            return;
        fio::File content;
        if (!content.open(path, fio::File::Read))
            return;
        for (int round = 0; round < 3; ++round)
        {
            fio::SaveJournal::Writer record;
            if (!record.prepare(path, st, wxS(".bench.lvbackup"), 1, int64_t(st.st_size)))
                return;
            bool ok = false;
            journal = std::min(journal, Seconds([&] {
                record.sum(content);
                ok = record.record();
            }));
            record.forget();
            if (!ok)
                return;
        }
    }
    std::printf("%d MiB rewritten in place (two names): save %.3f s, best of three; its record (the checksums "
                "of every page read from the new content, written and synced) %.3f s (%.1f%% of the save, %.2f ms per "
                "MiB)\n",
                mib, save, journal, 100 * journal / save, 1000 * journal / mib);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (ec)
        std::fprintf(stderr, "cannot remove %s\n", dir.c_str());
}
} // namespace

int main(int argc, char** argv)
{
    const bool inPlace = argc > 1 && std::string(argv[1]) == "--in-place";
    const int files = inPlace ? (argc > 2 ? std::atoi(argv[2]) : 200) : FileCountArg(argc, argv, 50000);
    wxInitializer init;
    if (!init.IsOk())
        return 2;
    wxLog::EnableLogging(false);
    ConnectFieldFuncTables();
    ConnectPlaceholderTable();
    if (inPlace)
        RunInPlace(std::max(files, 1));
    else
    {
        Run(1000);
        Run(files);
    }
    DisconnectFieldFuncTables();
    DisconnectPlaceholderTable();
    return 0;
}
