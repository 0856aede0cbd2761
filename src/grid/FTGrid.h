#pragma once

#include <boost/signals2.hpp>
#include <functional>
#include <memory>
#include <vector>
#include <wx/grid.h>

#include "grid/FTColHeaderAgregator.h"
#include "grid/FTRowHeader.h"
#include "grid/GridSelection.h"
#include "tag/MP3FieldCode.h"

class FilesChanger;
class FTColumnHeader;
class FTGridMenus;
class MP3File;
class wxMenu;
class wxMenuItem;
struct GridKey;

// The files grid window: a view of the loaded files. Every in-place edit becomes one
// undoable command over the selected cells; the grid never stores a value itself. It
// shows the cell and row-label menus (FTGridMenus), carries out what the key rules
// decide (GridKeyRules), and keeps the current file with the cursor. Its commands
// come to it as menu events, from its menus, its keys and the main window, and are
// run by the grid's command table (GridCommands) bound by FilesTableCtrl; any other
// command goes up to the main window. It owns neither the table nor the headers.
class FTGrid : public wxGrid, public FTRowHeaderAgregator, public FTColHeaderAgregator
{
public:
    FTGrid(wxWindow* parent, FTRowHeader* rowHeader, FTColumnHeader* colHeader, const wxString& name,
           const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~FTGrid() override;

    boost::signals2::signal<void()> rowsMoved;
    boost::signals2::signal<void()> columnsMoved;
    boost::signals2::signal<void(bool)> noRowsChanged;
    boost::signals2::signal<void(bool)> noColumnsChanged;
    // A left click on a column label (the button pressed and released on the same
    // label, with no key held): sort by that visible column.
    boost::signals2::signal<void(int)> sortColumnRequested;

    // The file of a grid row.
    MP3File* file(int row) const;
    // Attaches the table and shows it with the cursor on `row`.
    void resetTable(wxGridTableBase* table, int row);
    // Empties the grid before the files collection is refilled; false when there
    // was nothing to empty.
    bool reloadTable();
    // Ends an active in-cell edit, committing the text typed so far as an edit.
    void stopEditing();

    void RefreshCell(int row, int col);
    void RefreshRow(int row);
    void RefreshRowLabel(int row);

    void updateCurrentFile();
    int firstSelectedRow() const;

    bool hasCells() const { return GetNumberRows() > 0 && GetNumberCols() > 0; }
    bool hasCursorCell() const;
    // What the grid meets of the commands' needs (CommandNeed bits of CommandTable.h).
    unsigned conditions() const;

    std::unique_ptr<GridSelCursor> selCursor();
    std::unique_ptr<GridSelFields> selFields();
    std::unique_ptr<GridSelFnums> selFnums(int threshold = -1, int step = -1);
    std::unique_ptr<GridSelFnumsWithoutWait> selFnumsWithoutWait();
    std::unique_ptr<GridSelAllFnums> selAllFnums(int threshold = -1, int step = -1);
    std::unique_ptr<GridSelCurFnum> selCurFnum();

    void onTagModeChanged(TagMode mode);
    void onNoColumnsChanged(bool noColumns);

    // Alt+click on a cell drags the selected files out of the window; FilesTableCtrl
    // sets what does it (tests count instead).
    void setFileDrag(std::function<void()> drag) { m_fileDrag = std::move(drag); }

    // How menus pop up; tests look at the prepared menu instead.
    using MenuPopper = std::function<void(wxMenu* menu, const wxPoint& pos)>;
    void setMenuPopper(MenuPopper popper) { m_popper = std::move(popper); }

    // Prepares the cell menu for a cell, pops it up and takes the preparation back.
    void showContextMenu(int col, int row, const wxPoint& pos);

    wxMenu* cellMenu() const;
    wxMenu* rowMenu() const;
    wxMenuItem* encodingItem() const;
    // The text of the cell whose menu was shown last ("Go by URL" opens it).
    const wxString& urlValue() const { return m_urlValue; }

protected:
    void DrawCellHighlight(wxDC& dc, const wxGridCellAttr* attr) override;

private:
    void initLook();
    // The selection in the theme's colours.
    void takeSelectionColours();
    void popup(wxMenu* menu, const wxPoint& pos);
    void fitRowLabels();
    // Sends the command to the grid's own handlers, as its menu item would.
    void runCommand(int id);
    bool goTo(int row, int col);
    // Carries out what the key rules decided.
    void doKey(const GridKey& key, wxKeyEvent& event);
    void editOnEnter(wxKeyEvent& event);
    void leaveGrid(bool backward);

    void OnKeyDown(wxKeyEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnCellLeftClick(wxGridEvent& event);
    void OnCellLeftDClick(wxGridEvent& event);
    void OnCellRightClick(wxGridEvent& event);
    void OnLabelLeftClick(wxGridEvent& event);
    void OnColLabelLeftUp(wxMouseEvent& event);
    void OnLabelRightClick(wxGridEvent& event);
    void OnCellChanging(wxGridEvent& event);
    void OnSelectCell(wxGridEvent& event);
    void OnColMove(wxGridEvent& event);

    FilesChanger& m_changer;
    FTColumnHeader* m_colHeaderPtr;
    std::unique_ptr<FTGridMenus> m_menus;
    wxString m_urlValue;
    std::function<void()> m_fileDrag;
    MenuPopper m_popper;
    bool m_inEnterKey = false;
    // The column label pressed with no key held; -1 when none.
    int m_pressedLabelCol = -1;
    std::vector<boost::signals2::scoped_connection> m_connections;
};
