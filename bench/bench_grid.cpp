// Sorts the rows of a generated folder of tagged MP3 files by a text field and by
// Track, times the row-order work of hiding every second row and showing it again,
// and (on an X display) counts and walks the selected rows of a wxGrid over them
// and times the files table's commands; prints the times.
//
// Usage: bench_grid [files]      (default 50000; run under xvfb-run -a for the walks)
// The files are made in a private temporary folder that is removed at the end. Each
// sort starts from file-number order and the best of three runs is printed.
#include "Mp3Maker.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/ProgressUi.h"
#include "core/CoreSession.h"
#include "core/CommandReplace.h"
#include "core/CommandRows.h"
#include "core/Selection.h"
#include "grid/ColumnsManager.h"
#include "grid/FTGridTable.h"
#include "grid/FTRowHeader.h"
#include "grid/FTColumnHeader.h"
#include "grid/FTGrid.h"
#include "grid/FTGridSortController.h"
#include "grid/FilesTableCtrl.h"
#include "grid/GridSelection.h"
#include "CommandIds.h"
#include "Singleton.h"
#include "core/CurrentFile.h"
#include "core/Placeholders.h"
#include "core/UndoHistory.h"
#include "tag/CurrentTagMode.h"
#include "tag/FieldService.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/init.h>
#include <wx/log.h>
#include "BenchSupport.h"

namespace
{
bool Write(const std::string& path, const std::string& bytes)
{
    // The trunc flag replaces any earlier file of that name whole, so a rerun cannot leave stale
    // bytes after a shorter write.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // This is false when the file could not be opened or the write failed, and main then stops
    // with exit code 2.
    return bool(out);
}

// Best of `runs` timings of `work`, in seconds; `prepare` runs untimed before each.
double Best(int runs, const std::function<void()>& prepare, const std::function<void()>& work)
{
    // Starting at 1e9 lets the first run always set the minimum, so with three runs of 0.2, 0.15
    // and 0.3 s the result is 0.15.
    double best = 1e9;
    for (int i = 0; i < runs; ++i)
    {
        // `prepare` runs before t0 is taken, so work such as restoring the row order stays outside
        // the timing.
        prepare();
        const auto t0 = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// Hiding every second row and its undo, in a sorted and in an unsorted grid; moving
// a block of half the rows up; replace-all matching one cell in every row.
void BenchRowCommands(FilesTableCtrl& ctrl)
{
    FTGrid* grid = ctrl.grid();
    UndoHistory& history = UndoHistory::Instance();
    // This is the index of the last column, so each SelectBlock below spans whole rows.
    const int last = grid->GetNumberCols() - 1;
    const auto hideEverySecondRow = [&](const char* order) {
        grid->ClearSelection();
        // Rows 1, 3, 5 and so on are selected, so six rows give three selected rows; the true
        // argument adds each block to the selection instead of replacing it.
        for (int row = 1; row < grid->GetNumberRows(); row += 2)
            grid->SelectBlock(row, 0, row, last, true);
        // The row count is read before the command runs, so the number of hidden rows is the drop
        // in the grid's row count rather than the size of the selection.
        const int rows = grid->GetNumberRows();
        auto hide = std::make_unique<CommandDeleteRows>(FilesChanger::Instance(), ctrl);
        const double tHide = Seconds([&] {
            hide->execute();
            grid->Update();
        });
        const int hidden = rows - grid->GetNumberRows();
        // The command is added to the history only after its timed execute, so the undo that
        // follows is what brings the hidden rows back.
        history.add(std::move(hide));
        const double tShow = Seconds([&] {
            history.undo();
            grid->Update();
        });
        std::printf("files table, %s: hide %d rows %.3f s, undo %.3f s (goal < 0.5 s each), %d rows again\n", order,
                    hidden, tHide, tShow, grid->GetNumberRows());
    };
    // This first pass runs on the order left by the last sort in BenchFilesTable, which is Track
    // descending.
    hideEverySecondRow("sorted");
    ctrl.showAllFiles();
    hideEverySecondRow("file order");

    // Half of the rows are moved, e.g. 25000 of 50000; the block starts at row 1 so that its top
    // row can move up into row 0.
    const int block = grid->GetNumberRows() / 2;
    grid->ClearSelection();
    // Without the fifth argument, SelectBlock replaces the earlier selection instead of adding to
    // it.
    grid->SelectBlock(1, 0, block, last);
    const double tMove = Seconds([&] {
        // This command is executed directly and never added to the history, so it is not undone.
        CommandRowUp(ctrl).execute();
        grid->Update();
    });
    std::printf("files table: move a block of %d selected rows up %.3f s (goal < 0.5 s)\n", block, tMove);

    grid->ClearSelection();
    grid->SetGridCursor(0, 0);
    auto replace = std::make_unique<CommandReplaceAll>(FilesChanger::Instance(), ctrl, wxS("Title"), wxS("Name"),
                                                       false, true);
    bool replaced = false;
    const double tReplace = Seconds([&] {
        replaced = replace->execute();
        grid->Update();
    });
    // The size of the command's state is read only when execute returned true; otherwise zero rows
    // are printed.
    const size_t changedRows = replaced ? replace->state()->size() : 0;
    history.add(std::move(replace));
    const double tUndo = Seconds([&] {
        history.undo();
        grid->Update();
    });
    std::printf("files table: replace-all, one cell in each of %zu rows, %.3f s (goal < 2 s), undo %.3f s\n",
                changedRows, tReplace, tUndo);
}

// The whole files table in a frame, as the program shows it: the load, the grid
// fill, sorting, and Upper over every cell of the default columns with its undo.
void BenchFilesTable(const std::string& dir)
{
    HeadlessProgress ui;
    // The headless progress sink is installed before anything loads and is uninstalled last, after
    // the session is gone.
    ProgressUi::Install(&ui);
    auto core = std::make_unique<CoreSession>();
    // The frame is handed to wx, which releases it through Destroy below rather than through
    // delete.
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, wxS("bench"), wxDefaultPosition, wxSize(1280, 800));
    auto table = std::make_unique<FilesTableCtrl>(frame);
    FilesTableCtrl& ctrl = *table;
    FTGrid* grid = ctrl.grid();
    frame->Show();
    // Pending events from Show are handled here, so the timings below do not include showing the
    // frame.
    wxTheApp->Yield(true);

    const double tLoad = Seconds([&] {
        Singleton<FilesCollection>::Instance().fill(wxString(dir.c_str(), *wxConvFileName), false);
    });
    std::printf("files table: collection load %.3f s\n", tLoad);
    const double tFill = Seconds([&] {
        grid->reloadTable();
        ctrl.resetSort();
        ctrl.rowHeader()->reset();
        grid->resetTable(ctrl.table(), 0);
        ctrl.resetSort();
        // The fill time includes this first paint, because Update paints at once.
        grid->Update(); // the first paint
    });
    std::printf("files table: grid fill (row header, resetTable, first paint) %.3f s (goal < 0.3 s), %d rows\n",
                tFill, grid->GetNumberRows());

    FTGridSortController* sort = ctrl.sortCtrl();
    const struct
    {
        const char* name;
        MP3FieldCode code;
        bool ascending;
    } sorts[] = {{"Title ascending", MP3FieldCode::Title, true},
                 {"Title descending", MP3FieldCode::Title, false},
                 {"Track ascending", MP3FieldCode::Track, true},
                 {"Track descending", MP3FieldCode::Track, false}};
    // Each sort is timed once rather than as a best of three, and each one starts from the order
    // the previous sort left.
    for (const auto& s : sorts)
        std::printf("files table: sort by %s %.3f s (goal < 0.3 s)\n", s.name, Seconds([&] {
                        sort->sort(s.code, s.ascending);
                        grid->Update();
                    }));

    const double tSelect = Seconds([&] {
        grid->SelectAll();
        grid->Update();
    });
    std::printf("files table: select all, %d x %d cells, %.3f s\n", grid->GetNumberRows(), grid->GetNumberCols(),
                tSelect);
    // The history's memory is read before and after Upper; the difference is divided by 1048576 to
    // give MiB, e.g. 3145728 bytes print as 3.0.
    const int64_t before = UndoHistory::Instance().usedMemSize();
    wxCommandEvent upper(wxEVT_MENU, ID_Menu_Upper);
    const double tUpper = Seconds([&] {
        // The menu event goes through the grid's own event handler, the same path a menu command
        // takes.
        grid->GetEventHandler()->ProcessEvent(upper);
        grid->Update();
    });
    std::printf("files table: Upper %.3f s (goal < 4 s), the command adds %.1f MiB\n", tUpper,
                double(UndoHistory::Instance().usedMemSize() - before) / 1048576.0);
    const double tUndo = Seconds([&] {
        UndoHistory::Instance().undo();
        grid->Update();
    });
    std::printf("files table: undo of Upper %.3f s (goal < 2 s)\n", tUndo);

    BenchRowCommands(ctrl);

    // Teardown runs in the reverse order of setup: the table before its frame, a yield so the
    // frame's delayed destruction runs, then the session, and finally the progress sink.
    table.reset();
    frame->Destroy();
    wxTheApp->Yield(true);
    core.reset();
    ProgressUi::Uninstall(&ui);
}

bool HaveDisplay()
{
    const char* x = std::getenv("DISPLAY");
    // An unset or empty DISPLAY counts as no display.
    return x && *x;
}
} // namespace

int main(int argc, char** argv)
{
    // A non-numeric or too small argument becomes 2, because atoi returns 0 for text it cannot
    // read.
    const int files = argc > 1 ? std::max(2, std::atoi(argv[1])) : 50000;

    const std::string dir = MakeBenchFolder();
    if (dir.empty())
        return 2;
    // Titles and tracks in an order unrelated to the file names, with repeats.
    for (int i = 0; i < files; ++i)
    {
        // The 64-bit product avoids overflow for large counts; with 10 files, i = 1 gives n = 9
        // and i = 2 gives 15838 % 10 = 8.
        const int n = int((i * 7919LL) % files);
        std::vector<std::pair<std::string, std::string>> frames = {
            {"TIT2", "Title " + std::to_string(n % (files / 2 + 1))},
            {"TPE1", "Artist"},
            {"TRCK", std::to_string(n % 40 + 1) + "/40"}};
        char name[32];
        std::snprintf(name, sizeof name, "/track%06d.mp3", i);
        // Each file is an ID3v2.3 tag with the three frames, followed by MPEG audio frame bytes.
        if (!Write(dir + name, mp3maker::Id3v23(frames, 64) + mp3maker::MpegFrames(1)))
        {
            std::fprintf(stderr, "cannot write the files\n");
            return 2;
        }
    }

    const bool gui = HaveDisplay();
    if (gui)
    {
        wxApp::SetInstance(new wxApp);
        // Only the program name reaches wxEntryStart, which may also change this count.
        int wxArgc = 1; // the toolkit does not know our arguments
        if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit())
            return 2;
    }
    else if (!wxInitialize())
        return 2;
    // Logging is turned off so that wx messages do not mix with the printed figures.
    wxLog::EnableLogging(false);

    // The exit code becomes 1 when any selection shape counts a number of rows other than `files`.
    int rc = 0;
    {
        HeadlessProgress ui;
        // The objects in this scope are destroyed before BenchFilesTable and the wx cleanup run.
        FilesCollection fc(ui);
        fc.fill(wxString(dir.c_str(), *wxConvFileName), false);
        FilesChanger changer(fc);
        FTRowHeader rows(changer);
        std::printf("files loaded: %d\n", fc.count());

        const auto reset = [&] { rows.reset(); };
        std::printf("sort by Title ascending:  %.3f s (goal < 0.3 s)\n",
                    Best(3, reset, [&] { rows.sort(true, MP3FieldCode::Title); }));
        std::printf("sort by Title descending: %.3f s\n", Best(3, reset, [&] { rows.sort(false, MP3FieldCode::Title); }));
        std::printf("sort by Track ascending:  %.3f s (goal < 0.3 s)\n",
                    Best(3, reset, [&] { rows.sort(true, MP3FieldCode::Track); }));
        // The untimed Track sort runs first, so only the Title sort is timed, and it works on an
        // already sorted list.
        std::printf("sort by Track, then by Title (stable, on a sorted list): %.3f s\n",
                    Best(3, [&] { rows.reset(); rows.sort(true, MP3FieldCode::Track); },
                         [&] { rows.sort(true, MP3FieldCode::Title); }));

        // The row-order work of hiding every second row and showing it again.
        std::vector<int> everySecond;
        // Each removed row is paired with its file number, read before removal, so insertFnums can
        // put every file back at its former row.
        std::vector<std::pair<int, int>> rowFnums;
        const auto hideAndShow = [&](const char* order) {
            everySecond.clear();
            rowFnums.clear();
            for (int row = 1; row < rows.rowCount(); row += 2)
            {
                everySecond.push_back(row);
                rowFnums.emplace_back(row, rows.fnumAt(row));
            }
            const double tRemove = Seconds([&] {
                rows.removeRows(everySecond);
                // The row-map rebuild after each change is part of both timings.
                rows.rebuildRowMap();
            });
            const double tInsert = Seconds([&] {
                rows.insertFnums(rowFnums);
                rows.rebuildRowMap();
            });
            std::printf("row order, %s: remove %zu rows %.1f ms, put them back %.1f ms (goal < 20 ms each)\n", order,
                        everySecond.size(), tRemove * 1e3, tInsert * 1e3);
        };
        rows.reset();
        hideAndShow("file order");
        rows.sort(true, MP3FieldCode::Title);
        hideAndShow("sorted by Title");
        rows.sort(false, MP3FieldCode::Track);
        hideAndShow("sorted by Track descending");

        if (!gui)
            std::printf("no display: selection walks skipped (run under xvfb-run -a)\n");
        else
        {
            rows.reset();
            std::vector<FTColHeaderItem> records = GeneralColumnTable();
            ColumnsManager columns(ViewOf(records), {}, wxS("v2"));
            FTGridTable table(&columns, &rows, changer);
            wxFrame* frame = new wxFrame(nullptr, wxID_ANY, wxS("bench"));
            wxGrid* grid = new wxGrid(frame, wxID_ANY);
            // The false argument leaves the stack-held table owned here, which is why the frame is
            // deleted before the table goes out of scope.
            grid->SetTable(&table, false, wxGrid::wxGridSelectCells);
            const int last = grid->GetNumberCols() - 1;
            HeadlessProgress walkUi;
            ProgressUi::Install(&walkUi);

            struct Shape
            {
                const char* name;
                std::function<void()> select;
            };
            const Shape shapes[] = {
                {"one block of all rows", [&] { grid->SelectBlock(0, 0, files - 1, last); }},
                {"two overlapping blocks", [&] {
                     // The first block replaces the selection and the second adds to it; rows
                     // files/4 to 3*files/4 are selected twice, but every row is in the union.
                     grid->SelectBlock(0, 0, files * 3 / 4, last);
                     grid->SelectBlock(files / 4, 0, files - 1, last, true);
                 }},
                {"500 blocks", [&] {
                     grid->ClearSelection();
                     // With 50000 files each block is 100 rows high, giving 500 blocks; below 500
                     // files the height is 1, and std::min clips the last block at the final row.
                     const int height = std::max(1, files / 500);
                     for (int top = 0; top < files; top += height)
                         grid->SelectBlock(top, 0, std::min(files - 1, top + height - 1), last, true);
                 }},
            };
            for (const Shape& shape : shapes)
            {
                shape.select();
                GridSelFnums sel(grid, &rows, &columns);
                GridSelFnumsWithoutWait quiet(grid, &rows, &columns);
                GridSelRows selRows(grid);
                int count = 0;
                long long sum = 0;
                FnumFn addFnum([&](int fnum) { sum += fnum; });
                RowFn addRow([&](int row) { sum += row; });
                // The empty prepare means nothing is reset between runs; `count` keeps the value
                // from the last run.
                const double tCount = Best(3, [] {}, [&] { count = sel.size(); });
                const double tWalk = Best(3, [] {}, [&] { sel.foreachFnum(addFnum); });
                const double tQuiet = Best(3, [] {}, [&] { quiet.foreachFnum(addFnum); });
                const double tRows = Best(3, [] {}, [&] { selRows.foreachRow(addRow); });
                std::printf("%s: %d rows; count %.4f s, file walk %.4f s (without dialog %.4f s), row walk %.4f s\n",
                            shape.name, count, tCount, tWalk, tQuiet, tRows);
                // Every shape covers every row once in the union, so any other count, such as
                // overlapping rows counted twice, marks the run as failed.
                if (count != files)
                    rc = 1;
            }
            // Cells: every editable cell of all rows.
            grid->SelectBlock(0, 0, files - 1, last);
            GridSelFields cells(grid, &rows, &columns);
            long long cellCount = 0;
            FieldFn countCell([&](int, MP3FieldCode) { ++cellCount; });
            // Resetting before each run makes the printed count that of a single walk rather than
            // the sum of three.
            const double tCells = Best(3, [&] { cellCount = 0; }, [&] { cells.foreachField(countCell); });
            std::printf("cell walk over all rows: %lld cells in %.4f s\n", cellCount, tCells);
            ProgressUi::Uninstall(&walkUi);
            delete frame; // before the table it shows
        }
    }
    if (gui)
        BenchFilesTable(dir);
    if (gui)
    {
        // OnExit and wxEntryCleanup pair with wxEntryStart; wxUninitialize pairs with wxInitialize
        // in the headless path.
        wxTheApp->OnExit();
        wxEntryCleanup();
    }
    else
        wxUninitialize();

    std::error_code ec;
    // The error_code overload reports failure without throwing.
    std::filesystem::remove_all(dir, ec);
    // A folder that cannot be removed yields exit code 1 even when every count matched.
    return ec ? 1 : rc;
}
