#pragma once

#include <boost/signals2.hpp>
#include <memory>
#include <vector>

#include <wx/weakref.h>
#include <wx/window.h>

#include "core/FilesGridAccess.h"
#include "shell/Pane.h"
#include "tag/MP3FieldCode.h"

class wxCommandEvent;
class wxWindow;
class FTColumnHeader;
class FTGrid;
class FTGridSortController;
class FTGridTable;
class FTRowHeader;

// The files grid as a whole: the row order, the column sets, the grid window named
// "FilesTable", its table and the sort controller, wired to each other and to the
// file changer; commands reach the grid's parts through it. It is the central pane's
// object, owned by the main window's docking manager; the grid window goes with it.
// The first one made is reachable through Instance while it lives.
class FilesTableCtrl final : public FilesGridAccess, public Pane
{
public:
    explicit FilesTableCtrl(wxWindow* parent);
    ~FilesTableCtrl() override;

    static FilesTableCtrl& Instance();
    static bool Exists() { return m_instance != nullptr; }

    // Re-sent from the grid: true when the last row went, false when rows came back.
    boost::signals2::signal<void(bool)> noRowsChanged;
    // Re-sent from the grid: true when no column is visible, false when columns are.
    boost::signals2::signal<void(bool)> noColumnsChanged;

    FTGrid* grid() const { return m_grid; }
    FTGridTable* table() const { return m_table.get(); }
    FTRowHeader* rowHeader() const { return m_rowHeader.get(); }
    FTColumnHeader* colHeader() const { return m_colHeader.get(); }
    FTGridSortController* sortCtrl() const { return m_sortCtrl.get(); }

    // Whether the grid side runs the command of that id: the grid's command table or
    // the sort menu.
    bool handlesCommand(int id) const;
    // Runs a command the main window forwards; false when it is not one of them.
    bool runCommand(wxCommandEvent& event);

    // Pane: the grid window; the Edit commands while the grid has the focus and no cell
    // is being edited (a cell editor is a text box, which takes them itself).
    wxWindow* window() const override;
    bool hasEditFocus() const override;
    bool processEditEvent(wxCommandEvent& event) override;

    void refreshRow(int fnum);
    void refreshCell(int fnum, MP3FieldCode code);
    void refreshRowLabel(int fnum);
    // Forgets the sort: rows were moved by hand or a folder is loaded.
    void resetSort() override;
    void updateSortIndicator();
    // Sorts by a visible column: reversed when it is the sort column, else ascending.
    void sortByCol(int col);

    // The grid as the folder, save and row commands see it.
    std::unique_ptr<SelFnums> selectedFnums(int threshold = kDefaultThreshold, int step = kDefaultStep) override;
    std::unique_ptr<SelFnums> allFnums(int threshold = kDefaultThreshold, int step = kDefaultStep) override;
    int rowCount() const override;
    int fnumAt(int row) const override;
    const RowOrder& rowOrder() const override;
    std::unique_ptr<SelFnums> cursorFnum() override;
    std::unique_ptr<SelFnums> selectedFnumsWithoutWait() override;
    void stopEditing() override;
    void refreshAll() override;
    bool emptyGrid() override;
    void showAllFiles() override;
    void rememberFocus() override;
    void restoreFocus() override;
    int colCount() const override;
    MP3FieldCode colCode(int col) const override;
    bool colReadOnly(int col) const override;
    wxString cellText(int row, int col) const override;
    int cursorRow() const override;
    int cursorCol() const override;
    void goToCell(int row, int col) override;
    std::vector<int> selectedRows() override;
    bool moveRow(int row, bool up) override;
    void selectRows(const std::vector<int>& rows) override;
    void rowsMoved() override;
    void removeRows(const std::vector<int>& rows) override;
    void insertFiles(const std::vector<std::pair<int, int>>& rowFnums) override;
    void updateCurrentFile() override;

private:
    // The grid's commands and its file drag.
    void wireCommands();
    FilesTableCtrl(const FilesTableCtrl&) = delete;
    FilesTableCtrl& operator=(const FilesTableCtrl&) = delete;

    std::unique_ptr<FTRowHeader> m_rowHeader;
    std::unique_ptr<FTColumnHeader> m_colHeader;
    wxWindow* m_parent;
    FTGrid* m_grid = nullptr; // a child window of m_parent, destroyed here
    std::unique_ptr<FTGridTable> m_table;
    std::unique_ptr<FTGridSortController> m_sortCtrl;
    std::vector<boost::signals2::connection> m_connections;
    wxWeakRef<wxWindow> m_focus;

    static inline FilesTableCtrl* m_instance = nullptr;
};
