#pragma once

#include <boost/signals2/signal.hpp>
#include <memory>
#include <wx/string.h>
#include <wx/weakref.h>

#include "shell/Pane.h"

class wxBitmapButton;
class wxCheckBox;
class wxComboBox;
class wxCommandEvent;
class wxGenericDirCtrl;
class wxImageList;
class wxPanel;
class wxTreeEvent;
class wxWindow;

// The "Folders" pane: a path box with its history and go button, the "&Search in
// subfolders" box, a refresh button and the folder tree. It loads nothing itself:
// it is a signal that announces the folder the user chose, with the state of the
// subfolders box, and returns when the connected slots have run. It announces only
// on the user's actions (go button or Enter in the path box, double click,
// openFolder, rescan), never while a long operation runs, and never at
// construction: the saved folder is selected, not loaded.
//
// A typed or chosen folder is loaded when it exists, also when the tree's listing
// of its parent is older than the folder; one that does not exist is reported
// ("The folder ... does not exist.") and nothing is loaded.
//
// The "Folders" pane's object (Pane): the panel and its controls are children of the
// parent window; this object owns the image list. Settings ("/Folders/...") are read at construction and written
// by the destructor, which must run before the parent window is destroyed to save
// them (it is harmless after).
class DirTreeCtrl : public boost::signals2::signal<void(const wxString&, bool)>, public Pane
{
public:
    enum
    {
        ID_PathBox = 6000,
        ID_Go = 6001,
        ID_Refresh = 6002,
        ID_Subfolders = 6003,
    };
    static constexpr unsigned kMaxHistory = 8;

    explicit DirTreeCtrl(wxWindow* parent);
    ~DirTreeCtrl() override;
    DirTreeCtrl(const DirTreeCtrl&) = delete;
    DirTreeCtrl& operator=(const DirTreeCtrl&) = delete;

    // The pane's window, named "Folders".
    wxPanel* getPanel() const { return m_panel; }
    wxWindow* window() const override;

    // Asks for a folder ("Choose folder:", starting at the tree's folder) and
    // announces it, also when it is the folder already loaded. The history stays.
    // Whether a folder was chosen.
    bool openFolder();
    // Announces the folder last announced; before the first announcement, the
    // tree's selected folder.
    void rescan();
    // Selects the folder `path` and announces it, also when it is the folder loaded
    // already; the history stays. A path that names no existing folder is reported
    // and announces nothing.
    void selectAndAnnounce(const wxString& path);

    // The tree's selected folder; empty when none is selected.
    wxString currentPath() const;
    const wxString& lastPath() const { return m_lastPath; }

    wxGenericDirCtrl* tree() const { return m_tree; }
    wxComboBox* pathBox() const { return m_pathBox; }
    wxCheckBox* subfoldersBox() const { return m_subfolders; }
    wxBitmapButton* goButton() const { return m_goButton; }
    wxBitmapButton* refreshButton() const { return m_refreshButton; }

private:
    void createControls();
    void createImageList();
    void layoutControls();
    void loadState();
    void saveState();
    void loadHistory();
    void saveHistory();
    void addToHistory();
    void announce(const wxString& path);
    // Selects the existing folder in the tree, reading again the listings that do
    // not show it yet; where the tree cannot list its way there (a folder that may
    // not be listed), the deepest folder it reaches.
    void goTo(const wxString& folder);
    // The existing folder a typed path names; empty, with the user told, when none.
    wxString folderOrSay(const wxString& typed) const;

    void onPathEntered(wxCommandEvent& event);
    void onRefreshTree(wxCommandEvent& event);
    void onItemActivated(wxTreeEvent& event);

    wxWindow* m_parent;
    wxPanel* m_panel = nullptr;
    wxComboBox* m_pathBox = nullptr;
    wxBitmapButton* m_goButton = nullptr;
    wxCheckBox* m_subfolders = nullptr;
    wxBitmapButton* m_refreshButton = nullptr;
    wxGenericDirCtrl* m_tree = nullptr;
    std::unique_ptr<wxImageList> m_imageList;
    wxString m_lastPath;
    // Cleared when the panel goes with the parent before this object.
    wxWeakRef<wxPanel> m_panelAlive;
};
