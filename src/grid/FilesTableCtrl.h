#pragma once

#include <boost/signals2.hpp>
#include <memory>
#include <vector>

#include "tag/MP3FieldCode.h"

class wxWindow;
class FTColumnHeader;
class FTGrid;
class FTGridSortController;
class FTGridTable;
class FTRowHeader;

// The files grid as a whole: the row order, the column sets, the grid window named
// "FilesTable", its table and the sort controller, wired to each other and to the
// file changer. There is one instance, made by init and deleted by the main window;
// commands reach the grid's parts through it.
class FilesTableCtrl
{
public:
    // Creates the instance with that parent; a second call does nothing.
    static void init(wxWindow* parent);
    static FilesTableCtrl& Instance();
    static bool Exists() { return m_instance != nullptr; }
    // Deletes the instance (the main window's shutdown; tests).
    static void Destroy();

    // Re-sent from the grid: true when the last row went, false when rows came back.
    boost::signals2::signal<void(bool)> noRowsChanged;
    // Re-sent from the grid: true when no column is visible, false when columns are.
    boost::signals2::signal<void(bool)> noColumnsChanged;

    FTGrid* grid() const { return m_grid; }
    FTGridTable* table() const { return m_table.get(); }
    FTRowHeader* rowHeader() const { return m_rowHeader.get(); }
    FTColumnHeader* colHeader() const { return m_colHeader.get(); }
    FTGridSortController* sortCtrl() const { return m_sortCtrl.get(); }

    void refreshRow(int fnum);
    void refreshCell(int fnum, MP3FieldCode code);
    void refreshRowLabel(int fnum);
    // Forgets the sort: rows were moved by hand or a folder is loaded.
    void resetSort();
    void updateSortIndicator();
    // Sorts by a visible column: reversed when it is the sort column, else ascending.
    void sortByCol(int col);

private:
    explicit FilesTableCtrl(wxWindow* parent);
    ~FilesTableCtrl();
    FilesTableCtrl(const FilesTableCtrl&) = delete;
    FilesTableCtrl& operator=(const FilesTableCtrl&) = delete;

    std::unique_ptr<FTRowHeader> m_rowHeader;
    std::unique_ptr<FTColumnHeader> m_colHeader;
    wxWindow* m_parent;
    FTGrid* m_grid = nullptr; // a child window of m_parent, destroyed here
    std::unique_ptr<FTGridTable> m_table;
    std::unique_ptr<FTGridSortController> m_sortCtrl;
    std::vector<boost::signals2::connection> m_connections;

    static inline FilesTableCtrl* m_instance = nullptr;
};
