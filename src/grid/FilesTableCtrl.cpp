/*
 * Builds the files grid from its parts and keeps them in step. The constructor creates the row
 * order, column header, table, grid window and sort controller, then connects grid, column-header
 * and file-changer signals to refreshes and sorts. Row removals and insertions change the row
 * order first and then report the same change to the grid table, in runs of consecutive rows. The
 * destructor disconnects the signals and detaches the table from the grid before freeing the
 * objects they point at. Most other methods forward to the grid, the table or the row order.
 */
#include "grid/FilesTableCtrl.h"

#include <wx/debug.h>
#include <wx/evtloop.h>

#include <wx/dataobj.h>
#include <wx/dnd.h>

#include "core/CommandDragAndDrop.h"
#include "core/FilesChanger.h"
#include "grid/GridCommands.h"
#include "grid/GridSelection.h"
#include "grid/FTColumnHeader.h"
#include "grid/FTColumnHeaderBase.h"
#include "grid/FTGrid.h"
#include "grid/FTGridSortController.h"
#include "grid/FTGridTable.h"
#include "grid/FTRowHeader.h"
#include "shell/CommandGuard.h"
#include "shell/PaneNames.h"

FilesTableCtrl& FilesTableCtrl::Instance()
{
    // Valid only while the first constructed object lives, since the destructor clears the
    // pointer.
    wxASSERT_MSG(m_instance, wxS("m_instance"));
    return *m_instance;
}

FilesTableCtrl::FilesTableCtrl(wxWindow* parent) : m_parent(parent)
{
    FilesChanger& changer = FilesChanger::Instance();
    m_rowHeader = std::make_unique<FTRowHeader>(changer);
    m_colHeader = std::make_unique<FTColumnHeader>(parent);
    // The table reads rows and columns through both headers, so they must exist first; the sort
    // controller needs the headers and the grid, so it comes last.
    m_table = std::make_unique<FTGridTable>(m_colHeader.get(), m_rowHeader.get(), changer);
    m_grid = new FTGrid(parent, m_rowHeader.get(), m_colHeader.get(), PaneName::FilesTable, wxPoint(0, 0),
                        wxSize(150, 250));
    m_grid->resetTable(m_table.get(), 0);
    m_sortCtrl = std::make_unique<FTGridSortController>(m_rowHeader.get(), m_colHeader.get(), m_grid);

    FTGridSortController* sortCtrl = m_sortCtrl.get();
    // A hand-made row move leaves the rows out of sort order, so the sort is forgotten; a column
    // move only changes where the sort indicator sits.
    m_connections.push_back(m_grid->rowsMoved.connect([this] { resetSort(); }));
    m_connections.push_back(m_grid->columnsMoved.connect([this] { updateSortIndicator(); }));
    m_connections.push_back(m_grid->sortColumnRequested.connect([this](int col) { sortByCol(col); }));
    // Re-emits the grid's signals through this object's signals of the same names.
    m_grid->noRowsChanged.connect([this](bool none) { noRowsChanged(none); });
    m_grid->noColumnsChanged.connect([this](bool none) { noColumnsChanged(none); });
    m_connections.push_back(
        m_colHeader->sortRequested.connect([sortCtrl](MP3FieldCode code, bool up) { sortCtrl->sort(code, up); }));
    m_connections.push_back(m_colHeader->columnsChanged.connect([sortCtrl] { sortCtrl->onColumnsChanged(); }));
    // The changer reports file numbers; the refresh methods map each one through the row order to
    // the row showing that file.
    m_connections.push_back(changer.fileChanged.connect([this](int fnum) { refreshRow(fnum); }));
    m_connections.push_back(changer.fileReloaded.connect([this](int fnum) { refreshRow(fnum); }));
    m_connections.push_back(
        changer.fieldChanged.connect([this](int fnum, MP3FieldCode code) { refreshCell(fnum, code); }));
    m_connections.push_back(changer.fileModified.connect([this](int fnum) { refreshRowLabel(fnum); }));
    wireCommands();
    // Only the first object made becomes the instance; a later one leaves it in place.
    if (!m_instance)
        m_instance = this;
}

void FilesTableCtrl::wireCommands()
{
    // The grid's menu items, keys and the main window's forwarded items; any other
    // command goes on up to the main window.
    m_grid->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
        // Commands that are not grid commands are skipped, so the event keeps propagating upward.
        if (IsGridCommand(event.GetId()))
            RunGridCommand(*this, event.GetId());
        else
            event.Skip();
    });
    m_grid->setFileDrag([this] {
        CommandDragAndDrop drag(FilesChanger::Instance().collection(), *this);
        // No drag starts when the command's execute returns false.
        if (!drag.execute())
            return;
        // Copy only: a drop target must not move files away from the collection.
        wxFileDataObject data;
        for (const wxString& path : drag.paths())
            data.AddFile(path);
        wxDropSource source(data, m_grid);
        source.DoDragDrop(wxDrag_CopyOnly);
    });
}

FilesTableCtrl::~FilesTableCtrl()
{
    if (m_instance == this)
        m_instance = nullptr;
    // Disconnecting first keeps changer and header signals from reaching this object while its
    // parts are being torn down.
    for (boost::signals2::connection& connection : m_connections)
        connection.disconnect();
    if (m_grid->IsCellEditControlEnabled())
        m_grid->DisableCellEditControl();
    // The grid is detached from the table before the table is freed; the sort controller, which
    // points at the grid, goes before the grid window, and the headers last, as the table and grid
    // used them.
    m_grid->SetTable(nullptr);
    m_sortCtrl.reset();
    m_table.reset();
    m_grid->Destroy();
    m_grid = nullptr;
    m_colHeader.reset();
    m_rowHeader.reset();
}

bool FilesTableCtrl::handlesCommand(int id) const
{
    return IsGridCommand(id) || FTGridSortController::Handles(id);
}

bool FilesTableCtrl::runCommand(wxCommandEvent& event)
{
    // Both handled kinds return true; an id belonging to neither returns false so the caller can
    // route it elsewhere.
    if (IsGridCommand(event.GetId()))
        RunGridCommand(*this, event.GetId());
    else if (FTGridSortController::Handles(event.GetId()))
        CommandGuard::Run([&] { m_sortCtrl->onSortEvent(event); });
    else
        return false;
    return true;
}

wxWindow* FilesTableCtrl::window() const
{
    return m_grid;
}

bool FilesTableCtrl::hasEditFocus() const
{
    return IsWithin(wxWindow::FindFocus(), m_grid) && !m_grid->IsCellEditControlShown();
}

bool FilesTableCtrl::processEditEvent(wxCommandEvent& event)
{
    return runCommand(event);
}

void FilesTableCtrl::refreshRow(int fnum)
{
    // rowOf gives -1 for a file that has no row, such as one removed from the grid.
    m_grid->RefreshRow(m_rowHeader->rowOf(fnum));
}

void FilesTableCtrl::refreshCell(int fnum, MP3FieldCode code)
{
    // visIndexByCode gives -1 for a field without a visible column in the active column set.
    const int col = m_colHeader->m_active->m_colMgr.visIndexByCode(code);
    m_grid->RefreshCell(m_rowHeader->rowOf(fnum), col);
}

void FilesTableCtrl::refreshRowLabel(int fnum)
{
    m_grid->RefreshRowLabel(m_rowHeader->rowOf(fnum));
}

void FilesTableCtrl::resetSort()
{
    m_sortCtrl->reset();
}

void FilesTableCtrl::updateSortIndicator()
{
    const int v = m_colHeader->m_active->m_colMgr.visIndexByCode(m_sortCtrl->m_code);
    // A sort field without a visible column clears the indicator; the sort menu is rebuilt either
    // way.
    if (v == -1)
        m_grid->UnsetSortingColumn();
    else
        m_grid->SetSortingColumn(v, m_sortCtrl->m_ascending);
    m_sortCtrl->buildMenu();
}

void FilesTableCtrl::sortByCol(int col)
{
    wxASSERT_MSG(col < m_grid->GetNumberCols(), wxS("col < m_grid->GetNumberCols()"));
    // With assertions off, an out-of-range column returns here without sorting.
    if (col < 0 || col >= m_grid->GetNumberCols())
        return;
    m_grid->stopEditing();
    const MP3FieldCode code = m_colHeader->m_active->m_colMgr.visCol(col).first.code;
    // Clicking the sort column again flips the direction: sorted ascending by that field, a click
    // sorts descending; any other column starts ascending.
    const bool ascending = code == m_sortCtrl->m_code ? !m_sortCtrl->m_ascending : true;
    m_sortCtrl->sort(code, ascending);
}

std::unique_ptr<SelFnums> FilesTableCtrl::selectedFnums(int threshold, int step)
{
    return m_grid->selFnums(threshold, step);
}

std::unique_ptr<SelFnums> FilesTableCtrl::allFnums(int threshold, int step)
{
    return m_grid->selAllFnums(threshold, step);
}

int FilesTableCtrl::rowCount() const
{
    return m_rowHeader->rowCount();
}

int FilesTableCtrl::fnumAt(int row) const
{
    return m_rowHeader->fnumAt(row);
}

const RowOrder& FilesTableCtrl::rowOrder() const
{
    return *m_rowHeader;
}

std::unique_ptr<SelFnums> FilesTableCtrl::cursorFnum()
{
    return m_grid->selCurFnum();
}

std::unique_ptr<SelFnums> FilesTableCtrl::selectedFnumsWithoutWait()
{
    return m_grid->selFnumsWithoutWait();
}

void FilesTableCtrl::stopEditing()
{
    m_grid->stopEditing();
}

void FilesTableCtrl::refreshAll()
{
    m_grid->ForceRefresh();
}

bool FilesTableCtrl::emptyGrid()
{
    // When the table cannot be reloaded, nothing is painted or yielded and false is returned.
    if (!m_grid->reloadTable())
        return false;
    // Paint the empty grid before the folder is read; user input waits, so no
    // click can start a second load or a save inside this one.
    m_grid->Refresh();
    // With no active event loop, nothing is yielded.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->YieldFor(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_TIMER);
    return true;
}

void FilesTableCtrl::showAllFiles()
{
    // Every file of the collection gets a row again in file order, with the sort flag cleared,
    // before the grid is reset over the table.
    m_rowHeader->reset();
    m_grid->resetTable(m_table.get(), 0);
}

void FilesTableCtrl::rememberFocus()
{
    m_focus = wxWindow::FindFocus();
}

void FilesTableCtrl::restoreFocus()
{
    // m_focus is a weak reference, so a window destroyed since rememberFocus reads as null;
    // clearing it makes a second restore do nothing.
    if (m_focus)
        m_focus->SetFocus();
    m_focus = nullptr;
}

int FilesTableCtrl::colCount() const
{
    return m_grid->GetNumberCols();
}

MP3FieldCode FilesTableCtrl::colCode(int col) const
{
    return m_grid->fieldCode(col);
}

bool FilesTableCtrl::colReadOnly(int col) const
{
    return m_grid->isReadOnly(col);
}

wxString FilesTableCtrl::cellText(int row, int col) const
{
    return m_table->GetValue(row, col);
}

int FilesTableCtrl::cursorRow() const
{
    return m_grid->GetGridCursorRow();
}

int FilesTableCtrl::cursorCol() const
{
    return m_grid->GetGridCursorCol();
}

void FilesTableCtrl::goToCell(int row, int col)
{
    m_grid->GoToCell(row, col);
    // The final false replaces any earlier selection with this one cell rather than adding to it.
    m_grid->SelectBlock(row, col, row, col, false);
}

std::vector<int> FilesTableCtrl::selectedRows()
{
    std::vector<int> rows;
    GridSelRows sel(m_grid);
    RowFn collect([&rows](int row) { rows.push_back(row); });
    sel.foreachRow(collect);
    return rows;
}

bool FilesTableCtrl::moveRow(int row, bool up)
{
    // The row order changes first; only a move that happened repaints the two swapped rows.
    if (!(up ? m_rowHeader->moveRowUp(row) : m_rowHeader->moveRowDown(row)))
        return false;
    m_grid->RefreshRow(row);
    m_grid->RefreshRow(up ? row - 1 : row + 1);
    return true;
}

void FilesTableCtrl::selectRows(const std::vector<int>& rows)
{
    m_grid->ClearSelection();
    const int lastCol = m_grid->GetNumberCols() - 1;
    if (lastCol < 0)
        return;
    // Expects ascending rows: consecutive ones merge into one full-width block, so rows 3, 4, 5, 9
    // give blocks 3 to 5 and 9 to 9, each added to the selection.
    for (size_t i = 0; i < rows.size();)
    {
        size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        m_grid->SelectBlock(rows[i], 0, rows[j], lastCol, true);
        i = j + 1;
    }
}

void FilesTableCtrl::rowsMoved()
{
    m_grid->rowsMoved();
    m_grid->updateCurrentFile();
}

void FilesTableCtrl::removeRows(const std::vector<int>& rows)
{
    if (rows.empty())
        return;
    m_grid->stopEditing();
    // The selection is cleared because row numbers shift once rows go.
    m_grid->ClearSelection();
    // The row order drops all the rows in one pass; the loop then reports the same deletions to
    // the grid, so the grid's row count matches the row order again.
    m_rowHeader->removeRows(rows);
    wxGridUpdateLocker batch(m_grid);
    // Runs from the end, so the positions of the earlier ones stay valid.
    for (size_t j = rows.size(); j-- > 0;)
    {
        size_t i = j;
        // Groups a run of consecutive rows: for rows 2, 3, 7 the first message deletes one row at
        // 7, the second two rows at 2.
        while (i > 0 && rows[i - 1] == rows[i] - 1)
            --i;
        wxGridTableMessage msg(m_table.get(), wxGRIDTABLE_NOTIFY_ROWS_DELETED, rows[i], int(j - i + 1));
        m_grid->ProcessTableMessage(msg);
        j = i;
    }
    // Once the last row is gone the grid's noRowsChanged fires, which the constructor re-emits
    // from this object.
    if (m_rowHeader->rowCount() == 0)
        m_grid->noRowsChanged(true);
}

void FilesTableCtrl::insertFiles(const std::vector<std::pair<int, int>>& rowFnums)
{
    if (rowFnums.empty())
        return;
    // Read before the insertion, since afterwards the count is never zero.
    const bool none = m_rowHeader->rowCount() == 0;
    m_grid->stopEditing();
    const std::vector<int> at = m_rowHeader->insertFnums(rowFnums);
    if (none)
    {
        // A grid that had no rows is reset over the table instead of being told of insertions, and
        // the no-rows state is lifted.
        m_grid->resetTable(m_table.get(), 0);
        m_grid->noRowsChanged(false);
        return;
    }
    wxGridUpdateLocker batch(m_grid);
    // Ascending: each run's place counts the runs before it, as the rows now stand.
    for (size_t i = 0; i < at.size();)
    {
        size_t j = i;
        while (j + 1 < at.size() && at[j + 1] == at[j] + 1)
            ++j;
        // For final places 1, 2, 5 this inserts two rows at 1, then one row at 5, which already
        // counts the two before it.
        wxGridTableMessage msg(m_table.get(), wxGRIDTABLE_NOTIFY_ROWS_INSERTED, at[i], int(j - i + 1));
        m_grid->ProcessTableMessage(msg);
        i = j + 1;
    }
}

void FilesTableCtrl::updateCurrentFile()
{
    m_grid->updateCurrentFile();
}
