// Prints the machine's load average first and last. Drives the tool panels in a built
// main frame as the program runs it: loads a generated folder (50,000 small tagged
// files by default) through the frame, puts
// the "Processor" pane on a page with the first row current, and runs the page's
// Apply over all rows, then Undo and Redo from the menu; then the same with the pane
// hidden. The rename page runs "%A - %T" with a maximum length over tagged files; the
// fill page runs "%A - %T" over files named "Artist n - Title n.mp3" whose artist and
// title are blank. Each step is timed (best of three rounds, wall clock and CPU) and
// the preview's recomputations in it are counted; the preview's own refresh on the
// shown page is timed apart. Goals on one core: the shown page adds at most 5% to
// each step; the rename preview recomputes at most twice per step, the fill preview
// at most once, whatever the number of files.
// The same for the "Editor" page: Title "%A (live)" and an emptied Comment through
// its "&Apply", counting how often the page followed the application (goal: never
// during a step; it follows the tag mode and the current file only).
// Then the tag panes: the cursor moved down 1,000 rows (one current-file change each)
// with the "Tag" page and "Tag window 2" to "4" shown on property views, and with them
// hidden, at 1,000 files and at the given number; and the rename step with the three
// tag windows shown and hidden in turn over one loaded folder. Goals on one core: under
// 5 ms per move with the panes shown on a quiet machine, the same within 10% at both
// sizes; the rename step within 5% of its figure without the panes.
// Then the cover panes (BenchCoverPanes), and the "Art" view over a folder of at most
// 1,000 files with ordinary covers (BenchArtView).
// Run under Xvfb (with "pages", only the pages' part; with "tag", only the tag panes';
// with "covers", only the cover panes'; with "art", only the "Art" view's):
//   [TMPDIR=folder] xvfb-run -a build/bench/bench_panels [files] [pages|tag|covers|art]
#include "BenchFrame.h"
#include "app/MorvelApp.h"
#include "app/MorvelFrame.h"
#include "CommandIds.h"
#include "Mp3Maker.h"
#include "Singleton.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/SettingsStore.h"
#include "core/UndoHistory.h"
#include "grid/FTGrid.h"
#include "grid/FilesTableCtrl.h"
#include "panels/covers/ArtThumbnailItem.h"
#include "panels/covers/CoverListCtrl.h"
#include "panels/covers/ThumbnailCtrl.h"
#include "panels/fields/TagEditorCtrl.h"
#include "panels/processor/FileProcessorCtrl.h"
#include "panels/processor/FillTagCtrl.h"
#include "panels/processor/FillTagResultExampleCtrl.h"
#include "panels/processor/RenameCtrl.h"
#include "panels/processor/RenameResultExampleCtrl.h"
#include "panels/tags/TagCtrl.h"
#include "picture/PictureDecoder.h"
#include "picture/PictureImage.h"
#include "tag/Cover.h"
#include "tag/MP3File.h"
#include "tag/MP3Tag.h"
#include "shell/AuiManager.h"
#include "shell/CtrlSingleton.h"
#include "shell/PaneNames.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/confbase.h>
#include <wx/init.h>
#include <wx/mstream.h>
#include <wx/spinctrl.h>
#include <unistd.h>
#include "BenchSupport.h"

namespace
{
const wchar_t* const kTagWindows[] = {PaneName::TagWindow2, PaneName::TagWindow3, PaneName::TagWindow4};

void Command(wxWindow* target, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(event);
}

struct Step
{
    const char* name;
    double wall = 1e9;
    double cpu = 1e9;
    long recomputed = 0;
};

// Lets a pane just shown or hidden be laid out and painted, so that the next step
// does not pay for it.
void Settle()
{
    for (int i = 0; i < 10; ++i)
    {
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        wxMilliSleep(20);
    }
}

// One round: Apply, Undo, Redo, each timed with what `count` counts in it; an Undo after it
// (not timed) leaves the files as they were.
void Round(MorvelFrame* frame, const std::function<void()>& apply, const std::function<long()>& count,
           Step steps[3])
{
    const std::function<void()> work[3] = {
        apply,
        [&] { Command(frame, ID_Menu_Undo); },
        [&] { Command(frame, ID_Menu_Redo); },
    };
    for (int i = 0; i < 3; ++i)
    {
        const long before = count();
        double wall = 0;
        const double cpu = CpuSeconds([&] {
            wall = Seconds([&] {
                work[i]();
                wxTheApp->Yield(true);
            });
        });
        steps[i].wall = std::min(steps[i].wall, wall);
        steps[i].cpu = std::min(steps[i].cpu, cpu);
        steps[i].recomputed = std::max(steps[i].recomputed, count() - before);
    }
    Command(frame, ID_Menu_Undo);
    wxTheApp->Yield(true);
    UndoHistory::Instance().clear();
}

// Three rounds of `Round`, each first with `show(true)` into `shown`, then with
// `show(false)` into `hidden`.
void ShownAndHidden(MorvelFrame* frame, const std::function<void(bool)>& show, const std::function<void()>& apply,
                    const std::function<long()>& count, Step shown[3], Step hidden[3])
{
    for (int round = 0; round < 3; ++round)
    {
        show(true);
        Round(frame, apply, count, shown);
        show(false);
        Round(frame, apply, count, hidden);
    }
}

// The "Processor" pane shown or hidden, settled.
void ShowProcessor(MorvelFrame* frame, bool shown)
{
    frame->auiManager().showPane(ID_Menu_ProcessorWindow, shown);
    Settle();
}

// Loads the folder through the frame; false when it could not be made.
bool Load(MorvelFrame* frame, const std::string& dir)
{
    if (dir.empty())
        return false;
    const double tLoad = Seconds([&] {
        frame->onFolderChosen(wxString(dir.c_str(), *wxConvFileName), false);
        wxTheApp->Yield(true);
    });
    std::printf("panels: load of %d files %.2f s\n", Singleton<FilesCollection>::Instance().count(), tLoad);
    return true;
}

// Three rounds with the pane shown and hidden, on the page of `pageId` with the first
// row current, and the figures.
void Measure(MorvelFrame* frame, const char* what, int pageId, PatternPanel& page,
             const std::function<long()>& recomputations, const std::function<void()>& refreshPreview, long goal)
{
    Command(frame, pageId);
    // The first row current and the focus in the grid, as a click on the row leaves them.
    FTGrid* grid = FilesTableCtrl::Instance().grid();
    grid->SetGridCursor(0, 0);
    grid->SetFocus();
    wxTheApp->Yield(true);
    const std::function<void()> apply = [&] { page.apply(); };
    Step shown[3] = {{"Apply"}, {"Undo"}, {"Redo"}};
    Step hidden[3] = {{"Apply"}, {"Undo"}, {"Redo"}};
    ShownAndHidden(
        frame, [frame](bool show) { ShowProcessor(frame, show); }, apply, recomputations, shown, hidden);
    // The preview's own share of a step: a refresh of the shown page, painted.
    ShowProcessor(frame, true);
    const std::function<void()> refresh = [&] {
        for (int k = 0; k < 100; ++k)
        {
            refreshPreview();
            wxTheApp->Yield(true);
        }
    };
    const double idle = CpuSeconds([] {
        for (int k = 0; k < 100; ++k)
            wxTheApp->Yield(true);
    });
    std::printf("panels: %s preview refresh with the page shown: %.2f ms CPU\n", what,
                std::max(0.0, CpuSeconds(refresh) - idle) * 10);
    const int count = Singleton<FilesCollection>::Instance().count();
    for (int i = 0; i < 3; ++i)
        std::printf("panels: %s %-5s over %d files: page shown %.2f s (CPU %.2f s), hidden %.2f s (CPU %.2f s): "
                    "%+.1f%% CPU (goal: at most +5%%); preview recomputed %ld and %ld times (goal: at most %ld)\n",
                    what, shown[i].name, count, shown[i].wall, shown[i].cpu, hidden[i].wall, hidden[i].cpu,
                    (shown[i].cpu / hidden[i].cpu - 1) * 100, shown[i].recomputed, hidden[i].recomputed, goal);
}

void BenchRename(MorvelFrame* frame, int files)
{
    const std::string dir = MakeFilesFolder(files, [](int i) { return mp3maker::TaggedFile(i); });
    if (!Load(frame, dir))
        return;
    RenameCtrl& page = *CtrlSingleton<FileProcessorCtrl>::Instance()->renameCtrl();
    page.patternBox()->ChangeValue(wxS("%A - %T"));
    page.lengthCheck()->SetValue(true);
    page.lengthSpin()->SetValue(40);
    Measure(
        frame, "rename", ID_Menu_RenameWindow, page, [&] { return page.preview().recomputations(); },
        [&] { page.preview().refresh(); }, 2);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void BenchFill(MorvelFrame* frame, int files)
{
    const std::string dir = MakeFilesFolder(
        files, [](int) { return mp3maker::Id3v23({{"TALB", "An Album Name"}}, 256) + mp3maker::MpegFrames(3); },
        [](int i) {
            char name[64];
            std::snprintf(name, sizeof name, "Artist %06d - Title %06d.mp3", i, i);
            return std::string(name);
        });
    if (!Load(frame, dir))
        return;
    FillTagCtrl& page = *CtrlSingleton<FileProcessorCtrl>::Instance()->fillTagCtrl();
    page.patternBox()->ChangeValue(wxS("%A - %T"));
    Measure(
        frame, "fill", ID_Menu_FillTagWindow, page, [&] { return page.preview().recomputations(); },
        [&] { page.preview().refresh(); }, 1);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// The "Editor" page over tagged files: Title "%A (live)" and Comment emptied through
// its "&Apply", counting how often the page followed the application (goal: never
// during a step; it follows the tag mode and the current file only).
void BenchEditor(MorvelFrame* frame, int files)
{
    const std::string dir = MakeFilesFolder(files, [](int i) { return mp3maker::TaggedFile(i); });
    if (!Load(frame, dir))
        return;
    TagEditorCtrl& editor = *CtrlSingleton<FileProcessorCtrl>::Instance()->editorCtrl();
    Command(frame, ID_Menu_EditorWindow);
    FilesTableCtrl::Instance().grid()->ClearSelection();
    EditorPropertyGrid& grid = *editor.activeGrid();
    grid.clearValues();
    grid.changeValue(grid.GetPropertyByName(wxS("Title")), wxS("%A (live)"));
    grid.SelectProperty(grid.GetPropertyByName(wxS("Comment")), false);
    grid.pressButton();
    wxTheApp->Yield(true);

    wxButton* button = editor.window()->m_apply;
    const std::function<void()> apply = [button] {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    };
    const std::function<long()> updates = [&] { return editor.updates(); };
    Step shown[3] = {{"Apply"}, {"Undo"}, {"Redo"}};
    Step hidden[3] = {{"Apply"}, {"Undo"}, {"Redo"}};
    ShownAndHidden(frame, [frame](bool show) { ShowProcessor(frame, show); }, apply, updates, shown, hidden);
    for (int i = 0; i < 3; ++i)
        std::printf("editor: %-5s over %d files: page shown %.2f s (CPU %.2f s), hidden %.2f s (CPU %.2f s): "
                    "%+.1f%% CPU (goal: at most +5%%); page updated %ld and %ld times (goal: 0)\n",
                    shown[i].name, files, shown[i].wall, shown[i].cpu, hidden[i].wall, hidden[i].cpu,
                    (shown[i].cpu / hidden[i].cpu - 1) * 100, shown[i].recomputed, hidden[i].recomputed);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void ShowTagWindows(MorvelFrame* frame, bool shown)
{
    for (int id : {ID_Menu_TagWindow2, ID_Menu_TagWindow3, ID_Menu_TagWindow4})
        frame->auiManager().showPane(id, shown);
    Settle();
}

// The rename step of BenchRename with "Tag window 2" to "4" shown and hidden in turn,
// over one loaded folder, the page shown.
void BenchRenameTagWindows(MorvelFrame* frame, int files)
{
    const std::string dir = MakeFilesFolder(files, [](int i) { return mp3maker::TaggedFile(i); });
    if (!Load(frame, dir))
        return;
    RenameCtrl& page = *CtrlSingleton<FileProcessorCtrl>::Instance()->renameCtrl();
    page.patternBox()->ChangeValue(wxS("%A - %T"));
    page.lengthCheck()->SetValue(true);
    page.lengthSpin()->SetValue(40);
    Command(frame, ID_Menu_RenameWindow);
    frame->auiManager().showPane(ID_Menu_ProcessorWindow, true);
    FTGrid* grid = FilesTableCtrl::Instance().grid();
    grid->SetGridCursor(0, 0);
    grid->SetFocus();
    wxTheApp->Yield(true);
    const std::function<void()> apply = [&] { page.apply(); };
    const std::function<long()> recomputations = [&] { return page.preview().recomputations(); };
    Step shown[3] = {{"Apply"}, {"Undo"}, {"Redo"}};
    Step hidden[3] = {{"Apply"}, {"Undo"}, {"Redo"}};
    ShownAndHidden(
        frame, [frame](bool show) { ShowTagWindows(frame, show); }, apply, recomputations, shown, hidden);
    for (int i = 0; i < 3; ++i)
        std::printf("panels: rename %-5s over %d files: Tag window 2 to 4 shown %.2f s (CPU %.2f s), hidden %.2f s "
                    "(CPU %.2f s): %+.1f%% CPU (goal: at most +5%%)\n",
                    shown[i].name, files, shown[i].wall, shown[i].cpu, hidden[i].wall, hidden[i].cpu,
                    (shown[i].cpu / hidden[i].cpu - 1) * 100);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void ShowTagPanes(MorvelFrame* frame, bool shown)
{
    for (int id : {ID_Menu_TagWindow2, ID_Menu_TagWindow3, ID_Menu_TagWindow4})
        frame->auiManager().showPane(id, shown);
    frame->auiManager().showPane(ID_Menu_ProcessorWindow, true);
    // The tool notebook on the "Tag" page, or on another page.
    Command(frame, shown ? ID_Menu_TagWindow : ID_Menu_RenameWindow);
    wxTheApp->Yield(true);
}

// Milliseconds per cursor move over `moves` rows from the top.
double CursorMoves(FTGrid* grid, int moves)
{
    grid->SetGridCursor(0, 0);
    wxTheApp->Yield(true);
    const double cpu = CpuSeconds([&] {
        for (int row = 1; row <= moves; ++row)
        {
            grid->SetGridCursor(row, 0);
            wxTheApp->Yield(true);
        }
    });
    return cpu * 1000 / moves;
}

void BenchTagPanes(MorvelFrame* frame, int files)
{
    const std::string dir = MakeFilesFolder(files, [](int i) { return mp3maker::TaggedFile(i); });
    if (!Load(frame, dir))
        return;
    FTGrid* grid = FilesTableCtrl::Instance().grid();
    const int moves = std::min(1000, grid->GetNumberRows() - 1);
    double shown = 1e9;
    double hidden = 1e9;
    for (int round = 0; round < 3; ++round)
    {
        ShowTagPanes(frame, true);
        shown = std::min(shown, CursorMoves(grid, moves));
        ShowTagPanes(frame, false);
        hidden = std::min(hidden, CursorMoves(grid, moves));
    }
    std::printf("panels: cursor moved %d rows over %d files: tag panes shown %.2f ms per move (goal: under 5 on a "
                "quiet machine), hidden %.2f ms per move (CPU)\n",
                moves, grid->GetNumberRows(), shown, hidden);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// The four tag panes on "Art": "Tag" and "Tag window 2" to "4" shown, or all hidden
// (the "Processor" pane too, so that no other page works meanwhile).
void ShowArtViews(MorvelFrame* frame, bool shown)
{
    ShowTagPanes(frame, true);
    if (!shown)
    {
        for (int id : {ID_Menu_TagWindow2, ID_Menu_TagWindow3, ID_Menu_TagWindow4, ID_Menu_ProcessorWindow})
            frame->auiManager().showPane(id, false);
        wxTheApp->Yield(true);
    }
    std::vector<TagCtrl*> panes = {CtrlSingleton<FileProcessorCtrl>::Instance()->tagCtrl()};
    for (const wchar_t* name : kTagWindows)
        panes.push_back(frame->pane<TagCtrl>(name));
    for (TagCtrl* pane : panes)
    {
        wxCommandEvent click(wxEVT_MENU, ID_Menu_ViewArt);
        pane->onViewTool(click);
    }
    Settle();
}

std::vector<CoverListCtrl*> CoverPanes(MorvelFrame* frame)
{
    std::vector<CoverListCtrl*> panes = {CtrlSingleton<FileProcessorCtrl>::Instance()->tagCtrl()->coverView()};
    for (const wchar_t* name : kTagWindows)
        panes.push_back(frame->pane<TagCtrl>(name)->coverView());
    return panes;
}

// Resident memory in MiB.
double ResidentMiB()
{
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(f);
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A 1200x1200 JPEG of its own pattern for each n.
std::string BigJpeg(int n)
{
    wxImage image(1200, 1200);
    unsigned char* p = image.GetData();
    for (int y = 0; y < 1200; ++y)
        for (int x = 0; x < 1200; ++x, p += 3)
        {
            p[0] = static_cast<unsigned char>((x + n * 25) & 0xFF);
            p[1] = static_cast<unsigned char>((y * (n + 1)) & 0xFF);
            p[2] = static_cast<unsigned char>(((x ^ y) + n * 40) & 0xFF);
        }
    wxMemoryOutputStream os;
    image.SaveFile(os, wxBITMAP_TYPE_JPEG);
    std::string out(static_cast<size_t>(os.GetLength()), '\0');
    os.CopyTo(&out[0], out.size());
    return out;
}

// Lets the panes paint what they show; true once every pane shows each of its
// thumbnails in view with its picture (or why it cannot be shown). `longest` gets the
// longest the window's thread was away from its events meanwhile.
bool ThumbnailsPainted(const std::vector<CoverListCtrl*>& panes, double& longest)
{
    bool all = true;
    longest = std::max(longest, Seconds([&] {
                           wxTheApp->Yield(true);
                           for (CoverListCtrl* pane : panes)
                           {
                               pane->thumbnails()->Update();
                               for (int i = 0; i < pane->thumbnails()->GetItemCount(); ++i)
                               {
                                   auto* item = dynamic_cast<ArtThumbnailItem*>(pane->thumbnails()->GetItem(i));
                                   if (item && pane->thumbnails()->IsItemInView(i) && !item->bitmap(pane->thumbnails()->GetThumbnailImageSize()).IsOk() &&
                                       item->failure().empty())
                                       all = false;
                               }
                           }
                       }));
    return all;
}

// Waits until the panes show the pictures of the thumbnails in view (ThumbnailsPainted),
// meanwhile waiting for events as the program's event loop does and looking again when
// a picture came.
void WaitThumbnails(const std::vector<CoverListCtrl*>& panes, double& longest)
{
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    long arrivals = 0;
    boost::signals2::scoped_connection arrived =
        ThumbnailCache::arrived().connect([&arrivals](const Cover&) { ++arrivals; });
    for (long seen = arrivals; !ThumbnailsPainted(panes, longest); seen = arrivals)
        while (arrivals == seen && loop.DispatchTimeout(50) >= 0 && arrivals == seen)
            wxTheApp->ProcessPendingEvents();
}

// The CPU seconds the picture decoder's process has used so far (0 without one).
double DecoderCpuSeconds()
{
    const pid_t pid = PictureDecoder::Instance().pid();
    if (pid <= 0)
        return 0;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14)
            user = std::stoull(field);
        else if (i == 15)
            system = std::stoull(field);
    return double(user + system) / double(::sysconf(_SC_CLK_TCK));
}

// The cover panes: a file with 10 embedded 1200x1200 JPEG pictures made current with the
// four panes on "Art" (time until the thumbnails are painted, pictures decoded, resident
// memory added); then the remove-pictures batch over `files` files with the four "Art"
// views shown and hidden (pictures decoded meanwhile).
void BenchCoverPanes(MorvelFrame* frame, int files)
{
    std::string frames;
    for (int n = 0; n < 10; ++n)
        frames += mp3maker::Frame("APIC", std::string(1, '\0') + "image/jpeg" + std::string(1, '\0') + char(3) + "p" +
                                              std::to_string(n) + std::string(1, '\0') + BigJpeg(n));
    const std::string pictured = mp3maker::Id3v23({{"TIT2", "Pictures"}}, 0, frames) + mp3maker::MpegFrames(3);
    const std::string small =
        MakeFilesFolder(2, [&](int i) { return i == 0 ? mp3maker::TaggedFile(0) : pictured; });
    if (!Load(frame, small))
        return;
    ShowArtViews(frame, true);
    FTGrid* grid = FilesTableCtrl::Instance().grid();
    const std::vector<CoverListCtrl*> panes = CoverPanes(frame);
    // The panes paint the thumbnails in view; then each is scrolled through all ten.
    double best = 1e9, bestAll = 1e9;
    long long decodes = 0, decodesAll = 0;
    double added = 0;
    for (int round = 0; round < 3; ++round)
    {
        grid->SetGridCursor(0, 0);
        Settle();
        const long long before = PictureDecodeCount();
        const double resident = ResidentMiB();
        double away = 0;
        const double t = Seconds([&] {
            grid->SetGridCursor(1, 0);
            WaitThumbnails(panes, away);
        });
        decodes = std::max(decodes, PictureDecodeCount() - before);
        const double all = Seconds([&] {
            for (int n = 0; n < 10; ++n)
            {
                for (CoverListCtrl* pane : panes)
                    pane->thumbnails()->MakeItemVisible(n);
                WaitThumbnails(panes, away);
            }
        });
        best = std::min(best, t);
        bestAll = std::min(bestAll, t + all);
        decodesAll = std::max(decodesAll, PictureDecodeCount() - before);
        Settle();
        added = std::max(added, ResidentMiB() - resident);
    }
    int shown = 0;
    for (CoverListCtrl* pane : panes)
        shown += pane->thumbnails()->GetItemCount();
    std::printf("covers: 10 pictures of 1200x1200 made current with 4 panes on \"Art\" (%d thumbnails): those in "
                "view painted in %.3f s (%lld pictures decoded); every pane scrolled through all ten: %.3f s in all "
                "(goal: under 0.5), %lld pictures decoded (goal: 10); %.1f MiB resident added (goal: under 10)\n",
                shown, best, decodes, bestAll, decodesAll, added);
    std::error_code ec;
    std::filesystem::remove_all(small, ec);

    const std::string dir = MakeFilesFolder(files, [](int i) { return mp3maker::TaggedFile(i, std::string(), 3, 4096); });
    if (!Load(frame, dir))
        return;
    double cpu[2] = {1e9, 1e9};
    double wall[2] = {1e9, 1e9};
    long long decoded[2] = {0, 0};
    for (int round = 0; round < 5; ++round)
        for (int k = 0; k < 2; ++k)
        {
            const bool viewsShown = k == 0;
            ShowArtViews(frame, viewsShown);
            grid->SetGridCursor(0, 0);
            grid->SelectAll();
            Settle();
            const long long before = PictureDecodeCount();
            double w = 0;
            cpu[k] = std::min(cpu[k], CpuSeconds([&] {
                w = Seconds([&] {
                    Command(frame, ID_Menu_ArtRemoveBatch);
                    wxTheApp->Yield(true);
                    for (CoverListCtrl* pane : panes)
                        pane->thumbnails()->Update();
                });
            }));
            wall[k] = std::min(wall[k], w);
            decoded[k] = std::max(decoded[k], PictureDecodeCount() - before);
            if (round == 0 && k == 0)
            {
                int left = 0;
                for (int i = 0; i < Singleton<FilesCollection>::Instance().count(); ++i)
                    left += Singleton<FilesCollection>::Instance().file(i)->id3v2().coversCount();
                std::printf("covers: pictures left after the batch: %d\n", left);
            }
            Command(frame, ID_Menu_Undo);
            Settle();
            UndoHistory::Instance().clear();
        }
    std::printf("covers: remove batch over %d files: \"Art\" views shown %.2f s (CPU %.2f s), hidden %.2f s (CPU "
                "%.2f s): %+.1f%% CPU (goal: at most +5%%); pictures decoded %lld and %lld (the current file's at "
                "most)\n",
                grid->GetNumberRows(), wall[0], cpu[0], wall[1], cpu[1], (cpu[0] / cpu[1] - 1) * 100, decoded[0],
                decoded[1]);
    std::filesystem::remove_all(dir, ec);
}


// An ordinary cover for file n: JPEG for even n, PNG for odd, of 500 to 1500 pixels a
// side, shaded like a photograph, each of its own.
std::string OrdinaryCover(int n, std::string& mime)
{
    const int w = 500 + (n * 37) % 1001;
    const int h = std::max(500, w - (n % 3) * 60);
    wxImage image(w, h);
    unsigned char* p = image.GetData();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 3)
        {
            p[0] = static_cast<unsigned char>((x * 255 / w + n * 7) & 0xFF);
            p[1] = static_cast<unsigned char>((y * 255 / h + ((x * y) >> 12)) & 0xFF);
            p[2] = static_cast<unsigned char>(((x + y) * 128 / (w + h) + n) & 0xFF);
        }
    const bool jpeg = n % 2 == 0;
    mime = jpeg ? "image/jpeg" : "image/png";
    wxMemoryOutputStream os;
    image.SaveFile(os, jpeg ? wxBITMAP_TYPE_JPEG : wxBITMAP_TYPE_PNG);
    std::string out(static_cast<size_t>(os.GetLength()), '\0');
    os.CopyTo(&out[0], out.size());
    return out;
}

// The "Art" view over a folder of `files` files with an ordinary cover each: the cursor
// goes down one row at a time, each time as soon as the four panes on "Art" show the
// current file's thumbnail. Prints the time to the last thumbnail and the longest the
// window did not answer.
void BenchArtView(MorvelFrame* frame, int files)
{
    long long pictureBytes = 0;
    const std::string dir = MakeFilesFolder(files, [&](int i) {
        std::string mime;
        const std::string picture = OrdinaryCover(i, mime);
        pictureBytes += static_cast<long long>(picture.size());
        const std::string apic = mp3maker::Frame(
            "APIC", std::string(1, '\0') + mime + std::string(1, '\0') + char(3) + std::string(1, '\0') + picture);
        return mp3maker::Id3v23({{"TIT2", "Cover " + std::to_string(i)}}, 0, apic) + mp3maker::MpegFrames(3);
    });
    std::printf("art: %d covers, %.1f MB of pictures\n", files, double(pictureBytes) / 1e6);
    if (!Load(frame, dir))
        return;
    ShowArtViews(frame, true);
    FTGrid* grid = FilesTableCtrl::Instance().grid();
    const std::vector<CoverListCtrl*> panes = CoverPanes(frame);
    const int rows = grid->GetNumberRows();
    double total = 1e9, cpuBest = 1e9, stallBest = 1e9, decoderBest = 1e9;
    for (int round = 0; round < 2; ++round)
    {
        grid->SetGridCursor(0, 0);
        Settle();
        double longest = 0;
        double wall = 0;
        const double decoderBefore = DecoderCpuSeconds();
        const double cpu = CpuSeconds([&] {
            wall = Seconds([&] {
                for (int row = 0; row < rows; ++row)
                {
                    grid->SetGridCursor(row, 0);
                    WaitThumbnails(panes, longest);
                }
            });
        });
        total = std::min(total, wall);
        cpuBest = std::min(cpuBest, cpu);
        decoderBest = std::min(decoderBest, DecoderCpuSeconds() - decoderBefore);
        stallBest = std::min(stallBest, longest);
    }
    std::printf("art: the \"Art\" view over %d files with ordinary covers (JPEG and PNG, 500 to 1500 a side): "
                "%.2f s to the last thumbnail (%.2f ms a file; CPU: the program %.2f s, its picture decoder %.2f s); "
                "the window away from its events at most %.0f ms at a time\n",
                rows, total, total * 1000 / std::max(1, rows), cpuBest, decoderBest, stallBest * 1000);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace

int main(int argc, char** argv)
{
    const int files = FileCountArg(argc, argv, 50000);
    std::string settings;
    MorvelFrame* frame = StartBenchFrame(argv, settings);
    if (!frame)
        return 1;
    wxTheApp->Yield(true);

    std::printf("%s\n", MachineLoad().c_str());
    const std::string part = argc > 2 ? argv[2] : "";
    if (part.empty() || part == "pages")
    {
        BenchRename(frame, files);
        BenchFill(frame, files);
        BenchEditor(frame, files);
    }
    if (part.empty() || part == "tag")
    {
        BenchRenameTagWindows(frame, files);
        BenchTagPanes(frame, std::min(files, 1000));
        if (files > 1000)
            BenchTagPanes(frame, files);
    }
    if (part.empty() || part == "covers")
        BenchCoverPanes(frame, files);
    if (part.empty() || part == "art")
        BenchArtView(frame, std::min(files, 1000));
    std::printf("%s\n", MachineLoad().c_str());

    frame->Destroy();
    wxTheApp->ProcessIdle();
    EndSettings();
    delete wxConfigBase::Set(nullptr);
    wxEntryCleanup();
    std::filesystem::remove_all(settings);
    return 0;
}
