#include "shell/DirTreeCtrl.h"

#include "core/ConfigEx.h"
#include "core/FolderHistory.h"
#include "core/Mp3FolderWalk.h"
#include "core/Prompter.h"
#include "shell/CommandGuard.h"
#include "shell/PaneNames.h"
#include "shell/Resources.h"
#include "fio/FileIO.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dirctrl.h>
#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>

namespace
{
const wxChar* const kCurPathKey = wxS("/Folders/curPath");
const wxChar* const kSubfoldersKey = wxS("/Folders/subfolders");

// The directory control, which can forget the listing it made of a folder.
class FolderTree final : public wxGenericDirCtrl
{
public:
    using wxGenericDirCtrl::wxGenericDirCtrl;
    // The next expansion of the item reads its folder again.
    void forgetListing(const wxTreeItemId& item) { CollapseDir(item); }

    // The control lists a folder's subfolders by looking at every entry with a
    // path object and a stat of its own: a folder of 50,000 files took a fifth of a
    // second. A folder that holds regular files alone is told at once that it has
    // no subfolder, as the control's listing would find.
    void listFilesOnlyFoldersQuickly()
    {
        GetTreeCtrl()->Bind(wxEVT_TREE_ITEM_EXPANDING, &FolderTree::onExpanding, this);
    }

private:
    void onExpanding(wxTreeEvent& event)
    {
        event.Skip();
        wxTreeCtrl* tree = GetTreeCtrl();
        const wxTreeItemId item = event.GetItem();
        if (!item.IsOk() || item == tree->GetRootItem())
            return;
        auto* data = dynamic_cast<wxDirItemData*>(tree->GetItemData(item));
        if (!data || !data->m_isDir || data->m_isExpanded || !HoldsRegularFilesOnly(data->m_path))
            return;
        data->m_isExpanded = true;
        tree->SetItemHasChildren(item, false);
    }

    static bool HoldsRegularFilesOnly(const wxString& folder)
    {
        const std::string path = fio::PathBytes(folder);
        std::vector<DirLister::Entry> entries;
        uint64_t dev = 0, ino = 0;
        if (path.empty() || !DirLister::FileSystem().list(path, dev, ino, entries))
            return false;
        return std::all_of(entries.begin(), entries.end(),
                           [](const DirLister::Entry& e) { return e.kind == DirLister::File; });
    }
};

// The folder a typed path names, as the tree names it (no trailing "/", no "." or
// ".." parts); empty when it is no absolute path of an existing folder.
wxString ExistingFolder(const wxString& typed)
{
    wxFileName name = wxFileName::DirName(typed);
    if (!name.IsAbsolute() || !name.Normalize(wxPATH_NORM_DOTS))
        return wxString();
    const wxString path = name.GetPath(wxPATH_GET_VOLUME);
    return wxDirExists(path) ? path : wxString();
}
} // namespace

DirTreeCtrl::DirTreeCtrl(wxWindow* parent) : m_parent(parent)
{
    createControls();
    layoutControls();
    loadState();
}

DirTreeCtrl::~DirTreeCtrl()
{
    if (!m_panelAlive)
        return;
    saveState();
    saveHistory();
    // The image list is only lent to the tree, which may outlive this object.
    m_tree->GetTreeCtrl()->SetImageList(nullptr);
}

wxWindow* DirTreeCtrl::window() const
{
    return m_panel;
}

void DirTreeCtrl::createControls()
{
    m_panel = new wxPanel(m_parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, PaneName::Folders);
    m_panelAlive = m_panel;

    // Enter in the box does what the go button does.
    m_pathBox = new wxComboBox(m_panel, ID_PathBox, wxString(), wxDefaultPosition, wxSize(40, -1), 0, nullptr,
                               wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
    m_pathBox->SetHint(wxS("Enter a path here"));
    m_pathBox->Bind(wxEVT_TEXT_ENTER, CommandGuard::Wrap(this, &DirTreeCtrl::onPathEntered));

    m_goButton = new wxBitmapButton(m_panel, ID_Go, LoadPngResource(wxS("go_16.png")));
    m_goButton->SetToolTip(wxS("Open folder"));
    m_goButton->Bind(wxEVT_BUTTON, CommandGuard::Wrap(this, &DirTreeCtrl::onPathEntered));

    m_subfolders = new wxCheckBox(m_panel, ID_Subfolders, wxS("&Search in subfolders"), wxDefaultPosition,
                                  wxDefaultSize, wxCHK_2STATE);

    m_refreshButton = new wxBitmapButton(m_panel, ID_Refresh, LoadPngResource(wxS("refreshtree_16.png")));
    m_refreshButton->SetToolTip(wxS("Refresh Folders Tree"));
    m_refreshButton->Bind(wxEVT_BUTTON, CommandGuard::Wrap(this, &DirTreeCtrl::onRefreshTree));

    createImageList();

    // The control lists a folder's subfolders when the folder is first expanded.
    m_tree = new FolderTree(m_panel, wxID_ANY, wxS("/"), wxDefaultPosition, wxSize(200, 400),
                            wxDIRCTRL_DIR_ONLY | wxDIRCTRL_3D_INTERNAL | wxSUNKEN_BORDER, wxString());
    static_cast<FolderTree*>(m_tree)->listFilesOnlyFoldersQuickly();
    m_tree->GetTreeCtrl()->SetImageList(m_imageList.get());
    m_tree->ShowHidden(true);
    // Bound on the tree itself, and not skipped: the tree does not toggle the item on
    // its own.
    m_tree->GetTreeCtrl()->Bind(wxEVT_TREE_ITEM_ACTIVATED, CommandGuard::Wrap(this, &DirTreeCtrl::onItemActivated));
}

void DirTreeCtrl::createImageList()
{
    m_imageList = std::make_unique<wxImageList>(16, 16, true, 1);
    // The order of the directory control's icon indexes.
    for (const wxChar* name :
         {wxS("folder_16.png"), wxS("folderopen_16.png"), wxS("computer_16.png"), wxS("harddrive_16.png"),
          wxS("cdrom_16.png"), wxS("floppy_16.png"), wxS("removable_16.png"), wxS("normalfile_16.png"),
          wxS("exefile_16.png")})
    {
        wxBitmap bitmap = LoadPngResource(name);
        if (!bitmap.IsOk() || bitmap.GetWidth() != 16 || bitmap.GetHeight() != 16)
            bitmap = wxBitmap(16, 16); // keeps the indexes of the images after it
        m_imageList->Add(bitmap);
    }
}

void DirTreeCtrl::layoutControls()
{
    auto* pathRow = new wxBoxSizer(wxHORIZONTAL);
    pathRow->Add(m_pathBox, 1, wxALL | wxEXPAND, 1);
    pathRow->Add(m_goButton, 0, wxALL | wxEXPAND, 1);

    auto* optionsRow = new wxBoxSizer(wxHORIZONTAL);
    optionsRow->Add(m_subfolders, 1, wxALL | wxEXPAND, 1);
    optionsRow->Add(m_refreshButton, 0, wxALL | wxEXPAND, 1);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(pathRow, 0, wxALL | wxEXPAND, 1);
    sizer->Add(optionsRow, 0, wxALL | wxEXPAND, 1);
    sizer->Add(m_tree, 1, wxALL | wxEXPAND, 1);
    m_panel->SetSizer(sizer);
    sizer->SetSizeHints(m_panel);
}

wxString DirTreeCtrl::currentPath() const
{
    return m_tree->GetPath();
}

void DirTreeCtrl::loadState()
{
    if (!ConfigEx::Exists())
        return;
    const ConfigEx& cfg = ConfigEx::Get();
    wxString path;
    if (cfg.readString(kCurPathKey, path) && !path.empty())
    {
        // Shown selected but closed.
        m_tree->SetPath(path);
        wxTreeCtrl* tree = m_tree->GetTreeCtrl();
        const wxTreeItemId selected = tree->GetSelection();
        if (selected.IsOk())
            tree->Collapse(selected);
    }
    bool subfolders = false;
    if (cfg.readBool(kSubfoldersKey, subfolders))
        m_subfolders->SetValue(subfolders);
    loadHistory();
}

void DirTreeCtrl::saveState()
{
    if (!ConfigEx::Exists())
        return;
    ConfigEx& cfg = ConfigEx::Get();
    cfg.writeString(kCurPathKey, currentPath());
    cfg.writeBool(kSubfoldersKey, m_subfolders->GetValue());
}

void DirTreeCtrl::loadHistory()
{
    if (!ConfigEx::Exists())
        return;
    const std::optional<std::vector<wxString>> pieces = FolderHistory::Read(ConfigEx::Get());
    if (!pieces || pieces->empty())
        return;
    m_pathBox->Clear();
    for (size_t i = 0; i + 1 < pieces->size(); ++i)
        m_pathBox->Append((*pieces)[i]);
    m_pathBox->ChangeValue(pieces->back());
}

void DirTreeCtrl::saveHistory()
{
    if (!ConfigEx::Exists())
        return;
    const wxArrayString entries = m_pathBox->GetStrings();
    FolderHistory::Write(ConfigEx::Get(), std::vector<wxString>(entries.begin(), entries.end()),
                         m_pathBox->GetValue());
}

void DirTreeCtrl::addToHistory()
{
    const wxString text = m_pathBox->GetValue();
    if (m_pathBox->FindString(text, true) != wxNOT_FOUND)
        return;
    const unsigned count = m_pathBox->GetCount();
    m_pathBox->Insert(text, 0);
    if (count >= kMaxHistory)
        m_pathBox->Delete(m_pathBox->GetCount() - 1);
    if (m_pathBox->GetValue() != text)
        m_pathBox->ChangeValue(text);
}

void DirTreeCtrl::announce(const wxString& path)
{
    // Nothing selected (the tree could not show the folder): there is nothing to load.
    if (path.empty())
        return;
    (*this)(path, m_subfolders->GetValue());
    // The folder loaded, also where the tree could not show it.
    m_lastPath = path;
}

void DirTreeCtrl::goTo(const wxString& folder)
{
    // The tree lists a folder once, when it is first opened: a folder made since is
    // missing from that listing. The folder where the walk stops is read again, and
    // the walk goes on, for as long as it gets deeper.
    m_tree->SetPath(folder);
    wxString reached = currentPath();
    while (reached != folder)
    {
        const wxTreeItemId stop = m_tree->GetTreeCtrl()->GetSelection();
        if (!stop.IsOk())
            return;
        static_cast<FolderTree*>(m_tree)->forgetListing(stop);
        m_tree->SetPath(folder);
        const wxString again = currentPath();
        if (again == reached)
            return;
        reached = again;
    }
}

wxString DirTreeCtrl::folderOrSay(const wxString& typed) const
{
    const wxString folder = ExistingFolder(typed);
    if (folder.empty() && Prompter::Exists())
        Prompter::Instance().message(wxString::Format(wxS("The folder %s does not exist."), typed), wxS("Error"),
                                     Prompter::Icon::Error);
    return folder;
}

void DirTreeCtrl::onPathEntered(wxCommandEvent&)
{
    const wxString typed = m_pathBox->GetValue();
    if (typed.empty())
        return;
    // A folder that does not exist loads nothing: not the nearest folder that does.
    // The folder loaded already is not read again (Rescan does that); one that is
    // only selected in the tree is loaded.
    const wxString folder = folderOrSay(typed);
    if (folder.empty() || folder == m_lastPath)
        return;
    goTo(folder);
    addToHistory();
    announce(folder);
}

void DirTreeCtrl::onItemActivated(wxTreeEvent& event)
{
    const wxString path = currentPath();
    if (path == m_lastPath)
    {
        // The folder shown already: open or close it, nothing is reloaded.
        wxTreeCtrl* tree = m_tree->GetTreeCtrl();
        const wxTreeItemId item = event.GetItem();
        if (item.IsOk() && tree->IsExpanded(item))
            tree->Collapse(item);
        else
            m_tree->ExpandPath(path);
        return;
    }
    m_tree->ExpandPath(path);
    announce(path);
}

void DirTreeCtrl::onRefreshTree(wxCommandEvent&)
{
    // The rebuilt tree goes back to the selected folder.
    const wxString path = currentPath();
    if (!path.empty())
        m_tree->SetDefaultPath(path);
    m_tree->ReCreateTree();
}

bool DirTreeCtrl::openFolder()
{
    if (!Prompter::Exists())
        return false;
    wxString chosen;
    CommandGuard::Run([&] {
        chosen = Prompter::Instance().chooseFolder(wxS("Choose folder:"), currentPath());
        if (!chosen.empty())
            selectAndAnnounce(chosen);
    });
    return !chosen.empty();
}

void DirTreeCtrl::selectAndAnnounce(const wxString& path)
{
    if (path.empty())
        return;
    CommandGuard::Run([&] {
        const wxString folder = folderOrSay(path);
        if (folder.empty())
            return;
        goTo(folder);
        announce(folder);
    });
}

void DirTreeCtrl::rescan()
{
    CommandGuard::Run([this] {
        if (m_lastPath.empty())
            m_lastPath = currentPath();
        if (!m_lastPath.empty())
            (*this)(m_lastPath, m_subfolders->GetValue());
    });
}
