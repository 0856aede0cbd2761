#pragma once

#include <map>
#include <vector>
#include <wx/aui/framemanager.h>
#include <wx/string.h>

#include "shell/PaneRecord.h"

// Shrinks a left and a right dock that together take more than 90 % of the client
// width to that limit, each keeping its share (integer division). True when it changed
// them.
bool FitSideDocks(int clientWidth, int& left, int& right);

// The main frame's docking manager: the panes built from their records, known by their
// names and by the View commands' identifiers, the layout kept under
// "/Main/amPerspective", and side docks that never leave the centre less than a tenth
// of the width.
class AuiManager : public wxAuiManager
{
public:
    explicit AuiManager(wxWindow* managedWindow);
    ~AuiManager() override;

    // Makes each pane's window (an empty panel for a pane without a factory), adds the
    // panes in the records' order with their docking and state of a first start,
    // installs the dock art, restores the saved layout and lays out.
    void addPanes(const std::vector<PaneRecord>& panes);

    void loadPerspective();
    void savePerspective();

    // The View commands' panes; any other identifier is a programming error.
    void showPane(int id, bool show);
    void showTagPane(int id);
    bool isPaneShown(int id);
    // Whether the identifier is a View command of a pane.
    bool hasPaneOf(int id) const { return m_ids.count(id) != 0; }

    // Called on each size event of the managed frame.
    void fitSideDocks();

    // The first laid-out dock on that side (wxAUI_DOCK_LEFT, ...); null when none.
    wxAuiDockInfo* firstDock(int direction);

    static const wxString& perspectiveKey();

private:
    wxAuiPaneInfo* paneOf(int id);

    std::map<int, wxString> m_ids;
    std::vector<wxString> m_filled;
};
