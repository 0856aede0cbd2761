#pragma once

#include <map>
#include <memory>
#include <tuple>
#include <vector>
#include <wx/aui/framemanager.h>
#include <wx/string.h>

#include "shell/PaneRecord.h"

// Shrinks a left and a right dock that together take more than 90 % of the client
// width to that limit, each keeping its share (integer division). True when it changed
// them.
bool FitSideDocks(int clientWidth, int& left, int& right);

// Where a floating window of `size` opens: centred on the frame's client area (its
// part on the screen), within the screen, and never above the client area's top (the
// menu and tool bars) even when that leaves its bottom off the screen.
wxPoint FloatingPlace(const wxRect& client, const wxRect& screen, const wxSize& size);

// The main frame's docking manager: the panes built from their records, known by their
// names and by the View commands' identifiers, the layout kept under
// "/Main/amPerspective", and side docks that never leave the centre less than a tenth
// of the width.
//
// It owns the panes' objects (Pane) in the records' order; destroyPanes takes them down
// in the reverse order, each writing its settings, while the frame's windows stand.
//
// The side docks keep the widths the layout or the user gave them: a frame that is
// narrower for a while (before a window manager has maximised it, or while the user
// shrinks it) squeezes them, and they come back as it grows. The layout saves the
// kept widths, never a squeeze. A floating pane opens centred on the frame, below
// its menu and tool bars and within the screen.
class AuiManager : public wxAuiManager
{
public:
    explicit AuiManager(wxWindow* managedWindow);
    ~AuiManager() override;

    // Makes each pane's object, in the records' order (a factory finds the panes made
    // before it through pane()), adds the panes with their docking and state of a first
    // start, installs the dock art, restores the saved layout and lays out.
    void addPanes(const std::vector<PaneRecord>& panes);
    // Destroys the panes' objects, the last made first.
    void destroyPanes();

    // The object of the pane of that name as a T; null when there is none or it is
    // not a T.
    template <class T>
    T* pane(const wxString& name) const
    {
        for (const MadePane& made : m_made)
            if (made.name == name)
                return dynamic_cast<T*>(made.pane.get());
        return nullptr;
    }
    // The panes' objects in the records' order.
    std::vector<Pane*> panes() const;

    // Applies the layout saved under "/Main/amPerspective" and lays out; false when
    // there is none.
    bool loadPerspective();
    // Saves the layout with the widths the docks keep.
    void savePerspective();
    // Puts every shown floating pane centred on the frame as it is now, then lays out:
    // the frame calls it again once a window manager has given it its final place.
    void placeFloatingPanes();

    // The View commands' panes; any other identifier is a programming error.
    void showPane(int id, bool show);
    void showTagPane(int id);
    bool isPaneShown(int id);
    // Whether the identifier is a View command of a pane.
    bool hasPaneOf(int id) const { return m_ids.count(id) != 0; }

    // Called on each size event of the managed frame: the first left and the first
    // right dock take their kept widths, shrunk together to 90 % of the client width.
    void fitSideDocks();
    // The width a dock keeps (the one it comes back to); -1 for a dock not seen yet.
    int keptWidth(const wxAuiDockInfo& dock) const;

    // The first laid-out dock on that side (wxAUI_DOCK_LEFT, ...); null when none.
    wxAuiDockInfo* firstDock(int direction);

    static const wxString& perspectiveKey();

private:
    wxAuiPaneInfo* paneOf(int id);
    // Shows or hides the pane, then lays out; a floating pane that comes into view is
    // placed over the frame first.
    void showAndUpdate(wxAuiPaneInfo& pane, bool show);
    // Puts a floating pane centred on the frame's client area, within the screen.
    void placeFloating(wxAuiPaneInfo& pane);
    // placeFloating for every shown floating pane; whether there was one.
    bool placeShownFloatingPanes();

    // A side dock's width: the one it keeps and the one it was last given here.
    struct DockWidth
    {
        int kept = 0;
        int given = -1;
    };
    using DockKey = std::tuple<int, int, int>; // direction, layer, row
    static DockKey keyOf(const wxAuiDockInfo& dock);
    // The kept width of the dock, taken over from the dock when it changed since it
    // was last given one (a layout, a sash dragged); a width too small to show
    // anything becomes the panes' own.
    DockWidth& widthOf(const wxAuiDockInfo& dock);

    struct MadePane
    {
        wxString name;
        std::unique_ptr<Pane> pane;
    };

    std::map<int, wxString> m_ids;
    std::vector<MadePane> m_made;
    std::map<DockKey, DockWidth> m_widths;
};
