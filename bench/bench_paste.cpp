// Pastes a long text (10,000 lines, about 1 MB) into the files grid of a built main
// frame, as a user does with Ctrl+V, and prints:
// - the paste into one Title cell, to idle and painted, and the resident memory it
//   added; the same for one Genre cell and one Comment cell, each on its own row;
// - clicks on cells after each (the long cell among them), each from the press to the
//   window idle and painted again;
// - the paste into the selected Title column of every row (done or refused), with the
//   message it gave;
// - the process's peak resident memory.
// Run under Xvfb:
//   [TMPDIR=folder] xvfb-run -a build/bench/bench_paste [rows] [lines]
// (defaults: 20,000 rows, 10,000 lines of 100 bytes). The address space is capped at
// 8 GiB, so that a build which copies the text per cell stops with an allocation
// failure instead of taking the machine's memory.
#include "BenchFrame.h"
#include "app/MorvelApp.h"
#include "app/MorvelFrame.h"
#include "CommandIds.h"
#include "Mp3Maker.h"
#include "ScriptedPrompter.h"
#include "Singleton.h"
#include "core/FilesCollection.h"
#include "core/SettingsStore.h"
#include "core/TextClipboard.h"
#include "core/UndoHistory.h"
#include "grid/FTGrid.h"
#include "grid/FilesTableCtrl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <wx/app.h>
#include <wx/confbase.h>
#include <wx/init.h>
#include <wx/uiaction.h>
#include "BenchSupport.h"

namespace
{
// Gives the text it was handed, as the toolkit's clipboard gives what another
// program copied.
class HeldClipboard : public TextClipboard
{
public:
    bool setText(const wxString& text) override
    {
        m_text = text;
        return true;
    }
    wxString text() override { return m_text; }

private:
    wxString m_text;
};

void Command(wxWindow* target, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(event);
}

// Runs the event loop until the window has nothing left to do, then paints it.
void SettleIdle(wxWindow* frame)
{
    wxTheApp->Yield(true);
    for (int i = 0; i < 1000 && wxTheApp->ProcessIdle(); ++i)
        wxTheApp->Yield(true);
    frame->Update();
    wxTheApp->Yield(true);
}

long long PeakResidentBytes()
{
    rusage r{};
    ::getrusage(RUSAGE_SELF, &r);
    return static_cast<long long>(r.ru_maxrss) * 1024;
}

double MiB(long long bytes)
{
    return double(bytes) / 1048576.0;
}

int ColumnTitled(FTGrid* grid, const wxString& label)
{
    for (int c = 0; c < grid->GetNumberCols(); ++c)
        if (grid->GetColLabelValue(c) == label)
            return c;
    return -1;
}

// `lines` lines of 100 bytes (99 characters and the line break).
wxString LongText(int lines)
{
    wxString text;
    text.reserve(size_t(lines) * 100);
    for (int i = 0; i < lines; ++i)
    {
        const wxString head = wxString::Format(wxS("Line %05d of a long pasted text "), i + 1);
        text += head + wxString(wxS('x'), 99 - head.length()) + wxS('\n');
    }
    return text;
}

// A real click in the middle of the cell; the seconds from the press until the grid's
// cursor is there and the window idle and painted (`cpu`: the CPU seconds of it).
double Click(wxWindow* frame, FTGrid* grid, int row, int col, double& cpu)
{
    grid->MakeCellVisible(row, col);
    SettleIdle(frame);
    wxRect rect = grid->CellToRect(row, col);
    rect.SetPosition(grid->CalcScrolledPosition(rect.GetPosition()));
    const wxPoint centre = grid->GetGridWindow()->ClientToScreen(rect.GetPosition() + rect.GetSize() / 2);
    wxUIActionSimulator sim;
    sim.MouseMove(centre);
    SettleIdle(frame);
    double wall = 0;
    cpu = CpuSeconds([&] {
        wall = Seconds([&] {
            sim.MouseClick();
            for (int i = 0; i < 100000 && (grid->GetGridCursorRow() != row || grid->GetGridCursorCol() != col); ++i)
                wxTheApp->Yield(true);
            SettleIdle(frame);
        });
    });
    return wall;
}

// Pastes the clipboard's text into one cell of the column titled `label` on `row`,
// then clicks cells while the text is there: other cells of the column, the long
// cell, a cell of another column. Nothing without such a column or rows.
void BenchOneCell(MorvelFrame* frame, FTGrid* grid, const wxString& label, int row)
{
    const int col = ColumnTitled(grid, label);
    const int rows = grid->GetNumberRows();
    if (col < 0 || row >= rows)
        return;
    const std::string name = label.ToStdString(wxConvUTF8);
    grid->SetGridCursor(row, col);
    grid->SelectBlock(row, col, row, col);
    SettleIdle(frame);
    const long long before = ResidentBytes();
    const double one = Seconds([&] {
        Command(grid, ID_Menu_Paste);
        SettleIdle(frame);
    });
    std::printf("%s: paste into one cell: %.3f s to idle and painted (goal under 1 s), %.1f MiB more resident, the "
                "cell holds %zu characters\n",
                name.c_str(), one, MiB(ResidentBytes() - before), grid->GetCellValue(row, col).length());

    const int other = col > 0 ? col - 1 : col + 1;
    const int cells[][2] = {{row + 1, col}, {row, col}, {row + 2, col}, {row, other}, {row + 3, col}, {row, col}};
    double worst = 0;
    double worstCpu = 0;
    for (const auto& cell : cells)
        if (cell[0] < rows && cell[1] < grid->GetNumberCols())
        {
            double cpu = 0;
            const double s = Click(frame, grid, cell[0], cell[1], cpu);
            worst = std::max(worst, s);
            worstCpu = std::max(worstCpu, cpu);
            std::printf("  click on row %d, column %d: %.3f s (CPU %.3f s)\n", cell[0] + 1, cell[1] + 1, s, cpu);
        }
    std::printf("%s: clicks after it: the slowest %.3f s, CPU %.3f s (goal within 0.1 s)\n", name.c_str(), worst, worstCpu);
}

void BenchPaste(MorvelFrame* frame, int lines)
{
    FTGrid* grid = FilesTableCtrl::Instance().grid();
    const int title = ColumnTitled(grid, wxS("Title"));
    if (title < 0)
        return;
    HeldClipboard clipboard;
    TextClipboard::Install(&clipboard);
    ScriptedPrompter prompter;
    PrompterScope prompterScope(prompter);
    const wxString text = LongText(lines);
    clipboard.setText(text);
    std::printf("text: %d lines, %zu characters\n", lines, text.length());

    // One cell each, on rows of their own: the tag panes show the genre in a list
    // and the comment in a row of its own kind.
    BenchOneCell(frame, grid, wxS("Title"), 0);
    BenchOneCell(frame, grid, wxS("Genre"), 5);
    BenchOneCell(frame, grid, wxS("Comment"), 10);

    // The whole column.
    const int rows = grid->GetNumberRows();
    grid->SetGridCursor(0, title);
    grid->SelectCol(title);
    SettleIdle(frame);
    const size_t entries = UndoHistory::Instance().count();
    const size_t messages = prompter.asked.size();
    const long long columnBefore = ResidentBytes();
    const double column = Seconds([&] {
        Command(grid, ID_Menu_Paste);
        SettleIdle(frame);
    });
    const bool done = UndoHistory::Instance().count() > entries;
    std::printf("paste into the column of %d rows: %s in %.3f s (goal within 2 s), %.1f MiB more resident\n", rows,
                done ? "done" : "refused", column, MiB(ResidentBytes() - columnBefore));
    for (size_t i = messages; i < prompter.asked.size(); ++i)
        std::printf("  message: %s\n", static_cast<const char*>(prompter.asked[i].text.utf8_str()));
    TextClipboard::Uninstall(&clipboard);
}
} // namespace

int main(int argc, char** argv)
{
    const int rows = FileCountArg(argc, argv, 20000);
    const int lines = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10000;
    const rlimit cap{8ull << 30, 8ull << 30};
    ::setrlimit(RLIMIT_AS, &cap);

    std::string settings;
    MorvelFrame* frame = StartBenchFrame(argv, settings);
    if (!frame)
        return 1;
    SettleIdle(frame);

    std::printf("%s\n", MachineLoad().c_str());
    const std::string dir = MakeFilesFolder(rows, [](int i) { return mp3maker::TaggedFile(i); });
    if (dir.empty())
        return 1;
    frame->openFolderArgument(wxString(dir.c_str(), *wxConvFileName));
    SettleIdle(frame);
    std::printf("loaded %d files, %.1f MiB resident\n", Singleton<FilesCollection>::Instance().count(),
                MiB(ResidentBytes()));
    BenchPaste(frame, lines);
    std::printf("peak resident memory: %.1f MiB\n", MiB(PeakResidentBytes()));

    frame->Destroy();
    wxTheApp->ProcessIdle();
    EndSettings();
    delete wxConfigBase::Set(nullptr);
    wxEntryCleanup();
    std::error_code ec;
    std::filesystem::remove_all(settings, ec);
    std::filesystem::remove_all(dir, ec);
    std::printf("%s\n", MachineLoad().c_str());
    return 0;
}
