#pragma once

#include <map>
#include <wx/aui/framemanager.h>
#include <wx/string.h>

// Shrinks a left and a right dock that together take more than 90 % of the client
// width to that limit, each keeping its share (integer division). True when it changed
// them.
bool FitSideDocks(int clientWidth, int& left, int& right);

// The main frame's docking manager: the panes by their names and by the View
// commands' identifiers, the layout kept under "/Main/amPerspective", and side docks
// that never leave the centre less than a tenth of the width.
class AuiManager : public wxAuiManager
{
public:
    explicit AuiManager(wxWindow* managedWindow);

    // Adds the seven panes (docking and state of a first start), installs the dock
    // art, restores the saved layout and lays out. Windows the program does not have
    // yet are empty panels carrying the pane's name.
    void addPanes(wxWindow* filesGrid, wxWindow* folders, wxWindow* processor, wxWindow* prompt, wxWindow* tag2,
                  wxWindow* tag3, wxWindow* tag4);

    void loadPerspective();
    void savePerspective();

    // The View commands' panes; any other identifier is a programming error.
    void showPane(int id, bool show);
    void showTagPane(int id);
    bool isPaneShown(int id);

    // Called on each size event of the managed frame.
    void fitSideDocks();

    // The first laid-out dock on that side (wxAUI_DOCK_LEFT, ...); null when none.
    wxAuiDockInfo* firstDock(int direction);

    static const wxString& perspectiveKey();

private:
    wxAuiPaneInfo* paneOf(int id);

    std::map<int, wxString> m_ids;
};
