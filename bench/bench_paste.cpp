// Pastes a long text (10,000 lines, about 1 MB) into the files grid of a built main
// frame, as a user does with Ctrl+V, and prints:
// - the paste into one Title cell, to idle and painted, and the resident memory it
//   added; the same for one Genre cell and one Comment cell, each on its own row;
// - clicks on cells after each (the long cell among them), each from the press to the
//   window idle and painted again;
// - the paste into the selected Title column of every row (done or refused), with the
//   message it gave;
// - the boxes outside the grid: the megabyte pasted into the Title and Genre rows of
//   the tag pane and the Comment and Genre rows of the batch editor, each committed
//   (Enter) and its editor opened again; into the replace box; Replace all with the
//   megabyte as the text to find; then, from another program's clipboard (a child
//   process), the megabyte taken and 70 MB refused, with the memory the refusal took;
// - the lyrics pane of the tag pane: the megabyte pasted over its text (Ctrl+A,
//   Ctrl+V), "Save changes to tag", the undo of that; then another program's 20 MB
//   pasted, refused;
// - the lyrics pane at the budget: a text of exactly 16 Mi characters pasted, stored
//   with "Save changes to tag" and undone; for each, how long the window did not
//   answer and when a progress showed; the pointer moved over the window before and
//   while the tag holds the text;
// - pastes from clipboard owners that lie about their size, drip, die or never answer
//   (BenchClipboardOwners);
// - the process's peak resident memory.
// Run under Xvfb:
//   [TMPDIR=folder] xvfb-run -a build/bench/bench_paste [rows] [lines] [--lyrics-budget]
// (defaults: 20,000 rows, 10,000 lines of 100 bytes; --lyrics-budget runs the lyrics
// pane at the budget alone). The address space is capped at
// 8 GiB, so that a build which copies the text per cell stops with an allocation
// failure instead of taking the machine's memory.
#include "BenchFrame.h"
#include "app/FindReplaceDialog.h"
#include "app/MorvelApp.h"
#include "app/MorvelFrame.h"
#include "CommandIds.h"
#include "Mp3Maker.h"
#include "ScriptedPrompter.h"
#include "SelectionServer.h"
#include "Singleton.h"
#include "core/FilesCollection.h"
#include "core/ProgressUi.h"
#include "core/SettingsStore.h"
#include "core/WaitDialogUsing.h"
#include "core/TextClipboard.h"
#include "core/TextBudget.h"
#include "tag/MP3File.h"
#include "tag/MP3Tag.h"
#include "tag/CurrentTagMode.h"
#include "core/UndoHistory.h"
#include "grid/FTGrid.h"
#include "grid/FilesTableCtrl.h"
#include "panels/fields/TagEditorCtrl.h"
#include "panels/lyrics/LyricsCtrl.h"
#include "panels/processor/FileProcessorCtrl.h"
#include "panels/tags/TagCtrl.h"
#include "panels/tags/TagPropertiesCtrl.h"
#include "shell/CtrlSingleton.h"
#include "shell/LongTextEntry.h"
#include "shell/ToolkitClipboard.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/confbase.h>
#include <wx/fdrepdlg.h>
#include <wx/init.h>
#include <wx/propgrid/propgrid.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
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

// The time of `work`, to the window idle and painted.
double Timed(wxWindow* frame, const std::function<void()>& work)
{
    return Seconds([&] {
        work();
        SettleIdle(frame);
    });
}

// The megabyte pasted into a row's editor (the grid's row `name`, the editor focused
// as a click and Tab do), committed as Enter does, and the editor opened again from
// another row.
void BenchRow(MorvelFrame* frame, wxPropertyGrid* rows, const char* pane, const wxChar* name)
{
    wxPGProperty* row = rows->GetPropertyByName(name);
    if (!row)
        return;
    rows->SelectProperty(row, true);
    SettleIdle(frame);
    wxTextCtrl* box = rows->GetEditorTextCtrl();
    if (!box)
        return;
    const double paste = Timed(frame, [&] { box->Paste(); });
    const size_t held = EntryText(box).length();
    const double enter = Timed(frame, [&] { rows->CommitChangesFromEditor(); });
    const double reopen = Timed(frame, [&] {
        rows->SelectProperty(rows->GetFirstChild(rows->GetRoot()), false);
        rows->SelectProperty(row, true);
    });
    box = rows->GetEditorTextCtrl();
    std::printf("%s, %s row: paste %.3f s (holds %zu characters), Enter %.3f s, opened again %.3f s (holds %zu)\n",
                pane, static_cast<const char*>(wxString(name).utf8_str()), paste, held, enter, reopen,
                box ? EntryText(box).length() : size_t(0));
}

// Another program holding a text of `bytes` copies of `fill` on the clipboard: a child
// process that serves it until this one ends it.
class OtherProgram
{
public:
    OtherProgram(int64_t bytes, char fill, OwnerManner manner = OwnerManner::Honest, int dripMs = 0)
        : m_state(NewSharedSelectionState())
    {
        if (!m_state)
            return;
        m_pid = ::fork();
        if (m_pid == 0)
        {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::_exit(ServeSelection("CLIPBOARD", bytes, fill, m_state, manner, dripMs));
        }
        for (int i = 0; i < 2000 && m_pid > 0 && !m_state->owning; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~OtherProgram()
    {
        if (m_pid > 0)
        {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        FreeSharedSelectionState(m_state);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    bool owning() const { return m_state && m_state->owning; }
    int64_t sent() const { return m_state ? m_state->sent.load() : 0; }
    int64_t lastSentMs() const { return m_state ? m_state->lastSentMs.load() : 0; }
    // Ends it at once, as a program that crashes.
    void kill()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGKILL);
    }

private:
    SelectionServerState* m_state;
    pid_t m_pid = -1;
};

long long PeakBytesSinceReset()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    return 0;
}

void BenchBoxes(MorvelFrame* frame, const wxString& text, ScriptedPrompter& prompter)
{
    FTGrid* grid = FilesTableCtrl::Instance().grid();
    FileProcessorCtrl& tools = *CtrlSingleton<FileProcessorCtrl>::Instance();
    const int title = ColumnTitled(grid, wxS("Title"));
    const int row = std::min(20, grid->GetNumberRows() - 1);
    if (title < 0 || row < 0)
        return;
    grid->SetGridCursor(row, title);
    Command(frame, ID_Menu_TagWindow);
    SettleIdle(frame);
    TagPropertyGrid* tagRows = tools.tagCtrl()->propertyView(0)->activeGrid();
    BenchRow(frame, tagRows, "tag pane", wxS("Title"));
    BenchRow(frame, tagRows, "tag pane", wxS("Genre"));
    Command(frame, ID_Menu_EditorWindow);
    SettleIdle(frame);
    EditorPropertyGrid* editorRows = tools.editorCtrl()->activeGrid();
    BenchRow(frame, editorRows, "batch editor", wxS("Comment"));
    BenchRow(frame, editorRows, "batch editor", wxS("Genre"));

    // The replace box, then Replace all over every row with the megabyte to find (the
    // Title cell where it was pasted holds it).
    FindReplaceDialog::Instance()->showReplaceDialog();
    wxFindReplaceDialog* dialog = FindReplaceDialog::Instance()->replaceDialog();
    SettleIdle(frame);
    std::vector<wxTextCtrl*> boxes;
    for (wxWindow* child : dialog->GetChildren())
        if (auto* box = wxDynamicCast(child, wxTextCtrl))
            boxes.push_back(box);
    auto* all = wxDynamicCast(dialog->FindWindow(wxID_REPLACE_ALL), wxButton);
    if (boxes.size() == 2 && all)
    {
        wxTextCtrl* find = boxes[0];
        wxTextCtrl* replace = boxes[1];
        const double paste = Timed(frame, [&] { replace->Paste(); });
        std::printf("replace box: paste %.3f s (holds %zu characters)\n", paste, EntryText(replace).length());
        find->Paste();
        SetEntryText(replace, wxS("short"));
        SettleIdle(frame);
        grid->SelectAll();
        const double replaced = Timed(frame, [&] {
            wxCommandEvent click(wxEVT_BUTTON, wxID_REPLACE_ALL);
            click.SetEventObject(all);
            all->GetEventHandler()->ProcessEvent(click);
        });
        std::printf("Replace all with the megabyte to find, over %d rows: %.3f s (row 1's Title now %zu characters)\n",
                    grid->GetNumberRows(), replaced, grid->GetCellValue(0, title).length());
        FindReplaceDialog::Destroy();
        SettleIdle(frame);
    }

    // Another program's clipboard, read through the toolkit's.
    ToolkitClipboard toolkit;
    TextClipboard::Install(&toolkit);
    wxPGProperty* comment = editorRows->GetPropertyByName(wxS("Comment"));
    editorRows->SelectProperty(comment, true);
    SettleIdle(frame);
    if (wxTextCtrl* box = editorRows->GetEditorTextCtrl())
    {
        {
            OtherProgram other(int64_t(text.length()), 'o');
            if (other.owning())
            {
                SetEntryText(box, wxString());
                const double taken = Timed(frame, [&] { box->Paste(); });
                std::printf("another program's megabyte: paste %.3f s (holds %zu characters, %lld bytes sent)\n",
                            taken, EntryText(box).length(), static_cast<long long>(other.sent()));
            }
        }
        OtherProgram other(int64_t(70) << 20, 'p');
        if (other.owning())
        {
            const size_t messages = prompter.asked.size();
            std::ofstream("/proc/self/clear_refs") << "5";
            const long long peak = PeakBytesSinceReset();
            const double refused = Timed(frame, [&] { box->Paste(); });
            std::printf("another program's 70 MB: refused in %.3f s, %.1f MiB more peak memory, %lld bytes sent\n",
                        refused, MiB(PeakBytesSinceReset() - peak), static_cast<long long>(other.sent()));
            for (size_t i = messages; i < prompter.asked.size(); ++i)
                std::printf("  message: %s\n", static_cast<const char*>(prompter.asked[i].text.utf8_str()));
        }
    }
    editorRows->ClearSelection(false);
    TextClipboard::Uninstall(&toolkit);
}

// The lyrics pane of the tag pane over the file at the grid's `row` (its last row in
// a shorter grid); null when there is none.
LyricsCtrl* OpenLyricsPane(MorvelFrame* frame, int row)
{
    FTGrid* grid = FilesTableCtrl::Instance().grid();
    row = std::min(row, grid->GetNumberRows() - 1);
    if (row < 0)
        return nullptr;
    grid->SetGridCursor(row, 0);
    Command(frame, ID_Menu_TagWindow);
    SettleIdle(frame);
    TagCtrl& tags = *CtrlSingleton<FileProcessorCtrl>::Instance()->tagCtrl();
    tags.toolBar()->ToggleTool(ID_Menu_ViewLyrics, true);
    wxCommandEvent view(wxEVT_MENU, ID_Menu_ViewLyrics);
    tags.onViewTool(view);
    SettleIdle(frame);
    return tags.lyricsView();
}

// The clipboard's text pasted over the pane's text (Ctrl+A, Ctrl+V).
void PasteOver(LyricsCtrl* pane)
{
    pane->text()->SelectAll();
    wxCommandEvent event(wxEVT_MENU, wxID_PASTE);
    pane->processEditEvent(event);
}

// "Save changes to tag".
void StoreLyrics(LyricsCtrl* pane)
{
    wxCommandEvent click(wxEVT_TOOL, ID_Tool_LyricsApply);
    click.SetEventObject(pane);
    pane->GetEventHandler()->ProcessEvent(click);
}

// The lyrics pane of the tag pane over the file at the grid's row 20: the megabyte
// on the clipboard pasted over its text, stored with "Save changes to tag" and
// undone; then another program's 20 MB pasted, which the budget refuses.
void BenchLyricsPane(MorvelFrame* frame, HeldClipboard& clipboard, ScriptedPrompter& prompter)
{
    LyricsCtrl* pane = OpenLyricsPane(frame, 20);
    if (!pane)
        return;
    wxTextCtrl* text = pane->text();
    text->SetFocus();
    SettleIdle(frame);

    const auto paste = [pane] { PasteOver(pane); };
    const long long before = ResidentBytes();
    const double pasted = Timed(frame, paste);
    std::printf("lyrics pane: paste of %zu characters %.3f s (goal under 1 s), %.1f MiB more resident; holds %zu "
                "characters, shows %zu\n",
                clipboard.text().length(), pasted, MiB(ResidentBytes() - before), EntryText(text).length(),
                text->GetValue().length());
    const double stored = Timed(frame, [pane] { StoreLyrics(pane); });
    const double undone = Timed(frame, [] { UndoHistory::Instance().undo(); });
    std::printf("lyrics pane: Save changes to tag %.3f s, its Undo %.3f s (holds %zu characters after)\n", stored,
                undone, EntryText(text).length());

    // 20 MB from another program, through the toolkit's clipboard.
    ToolkitClipboard toolkit;
    TextClipboard::Install(&toolkit);
    {
        OtherProgram other(20000000, 'z');
        if (other.owning())
        {
            const size_t messages = prompter.asked.size();
            std::ofstream("/proc/self/clear_refs") << "5";
            const long long peak = PeakBytesSinceReset();
            const double refused = Timed(frame, paste);
            std::printf("lyrics pane: another program's 20,000,000 characters refused in %.3f s, %.1f MiB more peak "
                        "memory, holds %zu characters\n",
                        refused, MiB(PeakBytesSinceReset() - peak), EntryText(text).length());
            for (size_t i = messages; i < prompter.asked.size(); ++i)
                std::printf("  message: %s\n", static_cast<const char*>(prompter.asked[i].text.utf8_str()));
        }
    }
    TextClipboard::Uninstall(&toolkit);
}

// How a piece of work on the window's thread looked to the user: the seconds until it
// ended, the longest the window did not answer (between ticks of a 10 ms timer), the
// CPU seconds, and when the progress first showed (negative: never).
struct Responsiveness
{
    double wall = 0;
    double longestFrozen = 0;
    double cpu = 0;
    double progressAfter = -1;
};

Responsiveness Watch(wxWindow* frame, const std::function<void()>& work)
{
    Responsiveness r;
    const auto t0 = std::chrono::steady_clock::now();
    auto last = t0;
    const auto since = [](std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
        return std::chrono::duration<double>(b - a).count();
    };
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const auto now = std::chrono::steady_clock::now();
        r.longestFrozen = std::max(r.longestFrozen, since(last, now));
        last = now;
        if (r.progressAfter < 0 && ProgressUi::Exists() && ProgressUi::Instance().isProgressShown())
            r.progressAfter = since(t0, now);
    });
    timer.Start(10);
    r.cpu = CpuSeconds([&] {
        work();
        const auto end = std::chrono::steady_clock::now();
        r.longestFrozen = std::max(r.longestFrozen, since(last, end));
        r.wall = since(t0, end);
        timer.Stop();
        SettleIdle(frame);
    });
    return r;
}

void PrintWatched(const char* what, const Responsiveness& r)
{
    char progress[64] = "never";
    if (r.progressAfter >= 0)
        std::snprintf(progress, sizeof progress, "after %.3f s", r.progressAfter);
    std::printf("%s: %.3f s, CPU %.3f s, the window did not answer for %.3f s at most, progress shown %s (goal: "
                "under 2 s, or progress within 1 s)\n",
                what, r.wall, r.cpu, r.longestFrozen, progress);
}

// The pointer moved across the window in 20 steps, each to idle and painted: the
// slowest step and the CPU seconds of all, what the window costs while a user works.
void PointerMoves(wxWindow* frame, const char* when)
{
    wxUIActionSimulator sim;
    const wxRect r = frame->GetScreenRect();
    double slowest = 0;
    const double cpu = CpuSeconds([&] {
        for (int i = 0; i < 20; ++i)
            slowest = std::max(slowest, Seconds([&] {
                sim.MouseMove(r.x + r.width * (i + 1) / 22, r.y + r.height / 2);
                SettleIdle(frame);
            }));
    });
    std::printf("  pointer moved over the window %s: the slowest of 20 steps %.3f s, CPU %.3f s in all\n", when,
                slowest, cpu);
}

// The lyrics pane at the budget: a text of exactly 16 Mi characters pasted over the
// pane's text, stored with "Save changes to tag" and undone; the pointer moved over
// the window before the paste and while the tag holds the text.
void BenchLyricsAtBudget(MorvelFrame* frame, HeldClipboard& clipboard)
{
    LyricsCtrl* pane = OpenLyricsPane(frame, 30);
    if (!pane)
        return;
    const auto store = [pane] { StoreLyrics(pane); };
    // Lyrics of a few lines first, which the undo gives back.
    SetEntryText(pane->text(), wxS("Old words\nof a song\n"), true);
    store();
    wxString text = LongText(int(kTextBudget / 100));
    text += wxString(wxS('y'), size_t(kTextBudget) - text.length());
    clipboard.setText(text);
    text.clear();
    pane->text()->SetFocus();
    SettleIdle(frame);
    PointerMoves(frame, "before the paste");

    const long long before = ResidentBytes();
    const double pasted = Timed(frame, [pane] { PasteOver(pane); });
    std::printf("lyrics pane at the budget: paste of %zu characters %.3f s, %.1f MiB more resident, holds %zu\n",
                clipboard.text().length(), pasted, MiB(ResidentBytes() - before), EntryText(pane->text()).length());
    const auto stored = [&] {
        const MP3Tag* tag = pane->file() ? pane->file()->chooseTag(CurrentTag) : nullptr;
        return tag && tag->lyricsCount() ? pane->file()->getLyric(0, CurrentTag).text().length() : size_t(0);
    };
    const long long stored0 = ResidentBytes();
    PrintWatched("lyrics pane at the budget: Save changes to tag", Watch(frame, store));
    std::printf("  %.1f MiB more resident, the tag holds %zu characters\n", MiB(ResidentBytes() - stored0), stored());
    PointerMoves(frame, "with the text stored");
    PrintWatched("lyrics pane at the budget: its Undo", Watch(frame, [] { UndoHistory::Instance().undo(); }));
    std::printf("  the tag holds %zu characters after, the pane %zu\n", stored(), EntryText(pane->text()).length());
}

// Pastes into a Title cell from clipboard owners that misbehave, through the toolkit's
// clipboard: one that announces 100 bytes and sends 100 MB, one that sends 4 KB every
// 8 s (Stop pressed once the progress shows), one killed after its first part and one
// that never answers. For each: how long the window was busy, how soon after the
// owner's last bytes (or Stop, or the kill) the paste ended, the bytes sent, the peak
// memory added, the paints of the progress dialog and what the user was told.
void BenchClipboardOwners(MorvelFrame* frame, ScriptedPrompter& prompter)
{
    FTGrid* grid = FilesTableCtrl::Instance().grid();
    const int title = ColumnTitled(grid, wxS("Title"));
    if (title < 0 || grid->GetNumberRows() == 0)
        return;
    ToolkitClipboard toolkit;
    TextClipboard::Install(&toolkit);
    const struct
    {
        const char* name;
        OwnerManner manner;
        int64_t bytes;
        int dripMs;
        bool stop;
        bool kill;
        char fill = 'o';
    } owners[] = {
        {"announces 100 bytes, sends 100 MB", OwnerManner::Lies, int64_t(100) << 20, 0, false, false},
        {"announces 100 bytes, sends 100 MB of UTF-8 continuation bytes", OwnerManner::Lies, int64_t(100) << 20, 0,
         false, false, '\x80'},
        {"sends 20 MB of UTF-8 continuation bytes", OwnerManner::Honest, 20000000, 0, false, false, '\xBF'},
        {"sends 4 KB every 8 s, Stop pressed", OwnerManner::Drips, int64_t(8) << 20, 8000, true, false},
        {"was killed after its first part", OwnerManner::Drips, int64_t(8) << 20, 8000, false, true},
        {"never answers", OwnerManner::Silent, 100, 0, false, false},
    };
    for (const auto& o : owners)
    {
        grid->SetGridCursor(1, title);
        grid->SelectBlock(1, title, 1, title);
        SettleIdle(frame);
        OtherProgram other(o.bytes, o.fill, o.manner, o.dripMs);
        if (!other.owning())
            continue;
        const size_t messages = prompter.asked.size();
        // Stop once the progress shows; the kill once the first part went.
        int64_t actedMs = 0;
        int paints = 0;
        auto counted = [&](wxPaintEvent& event) {
            ++paints;
            event.Skip();
        };
        ProgressUi& progress = ProgressUi::Instance();
        auto* dialog = dynamic_cast<wxWindow*>(&progress);
        if (dialog)
            dialog->Bind(wxEVT_PAINT, counted);
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (o.stop && !actedMs && progress.isProgressShown())
            {
                actedMs = SteadyClockMs();
                progress.requestStop();
            }
        });
        timer.Start(20);
        std::thread killer;
        if (o.kill)
            killer = std::thread([&] {
                for (int i = 0; i < 20000 && other.sent() == 0; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                actedMs = SteadyClockMs();
                other.kill();
            });
        std::ofstream("/proc/self/clear_refs") << "5";
        const long long peak = PeakBytesSinceReset();
        const int64_t start = SteadyClockMs();
        Command(grid, ID_Menu_Paste);
        const int64_t end = SteadyClockMs();
        timer.Stop();
        if (killer.joinable())
            killer.join();
        if (dialog)
            dialog->Unbind(wxEVT_PAINT, counted);
        SettleIdle(frame);
        const int64_t after = o.stop || o.kill ? actedMs : other.lastSentMs();
        char ended[96] = "";
        if (after)
            std::snprintf(ended, sizeof ended, ", ended %.3f s after %s (goal within 0.2 s)", double(end - after) / 1000,
                          o.stop ? "Stop" : o.kill ? "the kill" : "its last bytes");
        std::printf("clipboard owner that %s: busy %.3f s%s, %lld bytes sent, %.1f MiB more peak memory, %d paints "
                    "of the progress\n",
                    o.name, double(end - start) / 1000, ended, static_cast<long long>(other.sent()),
                    MiB(PeakBytesSinceReset() - peak), paints);
        for (size_t i = messages; i < prompter.asked.size(); ++i)
            std::printf("  message: %s\n", static_cast<const char*>(prompter.asked[i].text.utf8_str()));
    }
    TextClipboard::Uninstall(&toolkit);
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

    BenchBoxes(frame, text, prompter);
    BenchLyricsPane(frame, clipboard, prompter);
    BenchLyricsAtBudget(frame, clipboard);
    BenchClipboardOwners(frame, prompter);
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
    if (argc > 3 && std::string(argv[3]) == "--lyrics-budget")
    {
        HeldClipboard clipboard;
        TextClipboard::Install(&clipboard);
        ScriptedPrompter prompter;
        PrompterScope prompterScope(prompter);
        BenchLyricsAtBudget(frame, clipboard);
        TextClipboard::Uninstall(&clipboard);
    }
    else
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
