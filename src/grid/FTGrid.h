#pragma once

#include <boost/signals2.hpp>
#include <functional>
#include <map>
#include <memory>
#include <vector>
#include <wx/grid.h>

#include "grid/FTColHeaderAgregator.h"
#include "grid/FTRowHeader.h"
#include "grid/GridSelection.h"
#include "tag/MP3FieldCode.h"

class Command;
class FilesChanger;
class FTColumnHeader;
class MP3File;
class wxMenu;
class wxMenuItem;

// The files grid window. Every in-place edit becomes one undoable command over the
// selected cells; the grid never stores a value itself. It owns the cell and
// row-label menus, turns the table's keys into commands and keeps the current file
// with the cursor. It owns neither the table nor the headers.
//
// Commands of other parts of the program (play, apply, the tool windows, go by URL,
// moving and removing rows, dragging files out) are wired with setCommand; until
// then their items are disabled and their keys and gestures do nothing.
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

    // Pseudo id of the Alt+click file drag for setCommand.
    static constexpr int kFileDragCommand = -2;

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

    std::unique_ptr<GridSelCursor> selCursor();
    std::unique_ptr<GridSelFields> selFields();
    std::unique_ptr<GridSelFnums> selFnums(int threshold = -1, int step = -1);
    std::unique_ptr<GridSelFnumsWithoutWait> selFnumsWithoutWait();
    std::unique_ptr<GridSelAllFnums> selAllFnums(int threshold = -1, int step = -1);
    std::unique_ptr<GridSelCurFnum> selCurFnum();

    void onTagModeChanged(TagMode mode);
    void onNoColumnsChanged(bool noColumns);

    // Wires a command that another part of the program provides.
    void setCommand(int id, std::function<void()> run);
    bool hasCommand(int id) const { return m_commands.count(id) != 0; }

    // How menus pop up; tests look at the prepared menu instead.
    using MenuPopper = std::function<void(wxMenu* menu, const wxPoint& pos)>;
    void setMenuPopper(MenuPopper popper) { m_popper = std::move(popper); }

    // Prepares the cell menu for a cell, pops it up and takes the preparation back.
    void showContextMenu(int col, int row, const wxPoint& pos);

    wxMenu* cellMenu() const { return m_menu.get(); }
    wxMenu* rowMenu() const { return m_rowMenu.get(); }
    wxMenuItem* encodingItem() const { return m_encodingItem; }
    const wxString& urlValue() const { return m_urlValue; }

protected:
    void DrawCellHighlight(wxDC& dc, const wxGridCellAttr* attr) override;

private:
    void initLook();
    void buildContextMenu();
    void buildRowMenu();
    void popup(wxMenu* menu, const wxPoint& pos);
    void fitRowLabels();
    bool hasCells() const { return GetNumberRows() > 0 && GetNumberCols() > 0; }
    bool hasCursorCell() const;
    // Executes a command inside one batch and hands it to the undo history when it
    // succeeded; a failed one is destroyed.
    void runAndRecord(Command* command);
    void runCommand(int id);

    void OnKeyDown(wxKeyEvent& event);
    void OnChar(wxKeyEvent& event);
    bool OnSpecialKey(wxKeyEvent& event);
    void OnEnterKeyDown(wxKeyEvent& event);
    void OnTab(wxKeyEvent& event);
    bool OnHome(wxKeyEvent& event);
    bool OnEnd(wxKeyEvent& event);
    bool goTo(int row, int col);

    void OnCellLeftClick(wxGridEvent& event);
    void OnCellLeftDClick(wxGridEvent& event);
    void OnCellRightClick(wxGridEvent& event);
    void OnLabelLeftClick(wxGridEvent& event);
    void OnColLabelLeftUp(wxMouseEvent& event);
    void OnLabelRightClick(wxGridEvent& event);
    void OnCellChanging(wxGridEvent& event);
    void OnSelectCell(wxGridEvent& event);
    void OnColMove(wxGridEvent& event);

    void OnRowNumber(wxCommandEvent& event);
    void OnRelNumber(wxCommandEvent& event);
    void OnCut(wxCommandEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnPaste(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnCutTag(wxCommandEvent& event);
    void OnCopyTag(wxCommandEvent& event);
    void OnPasteTag(wxCommandEvent& event);
    void OnDeleteTag(wxCommandEvent& event);
    void OnSyncTag(wxCommandEvent& event);
    void OnChangeRegister(wxCommandEvent& event);
    void OnModify(wxCommandEvent& event);
    void OnChangeEncoding(wxCommandEvent& event);
    void OnLaterCommand(wxCommandEvent& event);

    // The files of the tag commands: the selected rows, else the cursor row's file.
    std::unique_ptr<SelFnums> tagFiles();

    FilesChanger& m_changer;
    FTColumnHeader* m_colHeaderPtr;
    std::unique_ptr<wxMenu> m_menu;
    std::unique_ptr<wxMenu> m_rowMenu;
    wxMenuItem* m_encodingItem = nullptr;
    wxString m_urlValue;
    std::map<int, std::function<void()>> m_commands;
    MenuPopper m_popper;
    bool m_inEnterKey = false;
    // The column label pressed with no key held; -1 when none.
    int m_pressedLabelCol = -1;
    std::vector<boost::signals2::scoped_connection> m_connections;
};
