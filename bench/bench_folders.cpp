// Times the folder tree over large folders: going to (selecting and expanding) a
// folder with 10,000 subfolders (one file each) and a folder with 50,000 files and
// no subfolder, from a new pane, and building the pane with a saved folder inside
// the first (the program's start-up). Each is timed on its first run and as the
// best of three runs after it, with a new pane for every run; it also checks that
// expanding lists only the expanded folder (its subfolders hold no items).
//
// Needs a display: xvfb-run -a ./build/bench/bench_folders
// The folders are made in a private temporary folder that is removed at the end.
#include "core/ConfigEx.h"
#include "core/SettingsStore.h"
#include "shell/DirTreeCtrl.h"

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
#include <wx/dirctrl.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/treectrl.h>
#include "BenchDisplay.h"
#include "BenchSupport.h"

namespace fs = std::filesystem;

namespace
{
void Touch(const fs::path& path)
{
    std::ofstream(path).put('\0');
}

wxString Text(const fs::path& path)
{
    return wxString::FromUTF8(path.string().c_str());
}

// A pane in a frame of its own, as the program builds it.
struct TreePane
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, wxS("bench"));
    std::unique_ptr<DirTreeCtrl> tree;

    TreePane() { tree = std::make_unique<DirTreeCtrl>(frame); }
    ~TreePane()
    {
        tree.reset();
        delete frame;
    }
    wxTreeCtrl* ctrl() const { return tree->tree()->GetTreeCtrl(); }
    wxTreeItemId selection() const { return ctrl()->GetSelection(); }
};

} // namespace

int main(int argc, char** argv)
{
    if (!StartDisplayApp(argc, argv, "bench_folders"))
        return 2;

    const std::string folder = MakeBenchFolder();
    if (folder.empty())
        return 1;
    const fs::path root(folder);
    const fs::path many = root / "many";
    const fs::path flat = root / "flat";
    std::printf("making 10,000 subfolders and 50,000 files in %s ...\n", folder.c_str());
    for (int i = 0; i < 10000; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "d%05d", i);
        fs::create_directories(many / name);
        Touch(many / name / "a.mp3");
    }
    fs::create_directories(flat);
    for (int i = 0; i < 50000; ++i)
    {
        char name[24];
        std::snprintf(name, sizeof name, "f%05d.mp3", i);
        Touch(flat / name);
    }

    wxConfigBase::Set(OpenSettingsFile(Text(root / "settings.conf"), wxS("Lumivox"), wxS("Bench")).release());
    ConfigEx::Create();

    size_t listed = 0, nested = 0;
    const Timing expandMany = FirstAndBest([&] {
        TreePane pane;
        double s = Seconds([&] { pane.tree->tree()->ExpandPath(Text(many)); });
        const wxTreeItemId item = pane.selection();
        listed = pane.ctrl()->GetChildrenCount(item, false);
        nested = pane.ctrl()->GetChildrenCount(item, true);
        return s;
    });
    wxString flatSelected;
    const Timing expandFlat = FirstAndBest([&] {
        TreePane pane;
        const double s = Seconds([&] { pane.tree->tree()->ExpandPath(Text(flat)); });
        flatSelected = pane.tree->currentPath();
        return s;
    });

    const wxString saved = Text(many / "d05000");
    ConfigEx::Get().writeString(wxS("/Folders/curPath"), saved);
    wxString restored;
    const Timing restore = FirstAndBest([&] {
        std::unique_ptr<TreePane> pane;
        const double s = Seconds([&] { pane = std::make_unique<TreePane>(); });
        restored = pane->tree->currentPath();
        // The pane writes the folder back when it goes.
        return s;
    });

    std::printf("expand a folder of 10,000 subfolders: first %.3f s, warm %.3f s (%zu items listed, %zu below them)\n",
                expandMany.first, expandMany.best, listed, nested - listed);
    std::printf("expand a folder of 50,000 files:      first %.3f s, warm %.3f s (%s)\n", expandFlat.first,
                expandFlat.best, flatSelected == Text(flat) ? "selected" : "NOT selected");
    std::printf("start-up with a saved folder inside the first: first %.3f s, warm %.3f s (%s)\n", restore.first,
                restore.best, restored == saved ? "restored" : "NOT restored");

    ConfigEx::Destroy();
    delete wxConfigBase::Set(nullptr);
    std::error_code ec;
    fs::remove_all(root, ec);
    wxEntryCleanup();
    return restored == saved && flatSelected == Text(flat) && listed == 10000 && nested == listed ? 0 : 1;
}
