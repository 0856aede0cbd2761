/*
 * Shows the files to be tagged as grid rows and lets the user reorder rows, sort them, move
 * columns and protect cells. m_fnums runs parallel to the rows: row i shows file m_fnums[i], and
 * setCell reads each cell's text from the file changer using the field code that m_colHeader maps
 * to the column. Row moves swap both the cell text and m_fnums entries, while sorting permutes
 * m_fnums and re-reads every cell. Column moves rewrite m_colHeader and then rebuild the text,
 * widths, colours and sort mark. The current cell selection doubles as the set of protected fields
 * that readonly reports to the found grid.
 */
#include "lookupui/PresentAlbumGrid.h"

#include <algorithm>
#include <map>
#include <set>
#include <wx/menu.h>
#include <wx/utils.h>

#include "CommandIds.h"
#include "core/FieldOrder.h"
#include "core/FilesChanger.h"
#include "lookup/CDTocCreator.h"
#include "shell/MenuItemInfo.h"
#include "shell/ThemeColours.h"
#include "tag/CurrentTagMode.h"
#include "tag/MP3File.h"

PresentAlbumGrid::PresentAlbumGrid(wxWindow* parent, const wxString& name)
    : SimpleGridEx(parent, wxSize(270, 150), name, PresentAlbumColumns(), wxGridSelectCells)
{
    // This runs on the empty grid, so the grey columns and the hidden columns are set before any
    // file arrives.
    markReadOnlyColumns();

    // Bound after the base's key handler, so it runs first.
    Bind(wxEVT_KEY_DOWN, &PresentAlbumGrid::onKeyDown, this);
    // A second click soon after the first comes as a double click.
    Bind(wxEVT_GRID_CELL_LEFT_CLICK, &PresentAlbumGrid::onCellLeftClick, this);
    // Both single and double clicks go to the same handler, so fast clicks still toggle.
    Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &PresentAlbumGrid::onCellLeftClick, this);
    Bind(wxEVT_GRID_LABEL_LEFT_CLICK, &PresentAlbumGrid::onLabelLeftClick, this);
    Bind(wxEVT_GRID_LABEL_RIGHT_CLICK, &PresentAlbumGrid::onLabelRightClick, this);
    Bind(wxEVT_MENU, &PresentAlbumGrid::onMoveRowsUp, this, ID_Menu_MoveRowsUp);
    Bind(wxEVT_MENU, &PresentAlbumGrid::onMoveRowsDown, this, ID_Menu_MoveRowsDown);
    // One handler covers both sort ids, told apart by event id.
    Bind(wxEVT_MENU, &PresentAlbumGrid::onSort, this, ID_Menu_SortAscending, ID_Menu_SortDescending);
    Bind(wxEVT_GRID_COL_MOVE, &PresentAlbumGrid::onColMove, this);
}

FilesChanger& PresentAlbumGrid::changer() const
{
    return FilesChanger::Instance();
}

bool PresentAlbumGrid::isShown(MP3FieldCode code) const
{
    if (code == MP3FieldCode::UniqueFileId)
        return false;
    // In the ID3v1 view only codes below OriginalFilename show text; every other column stays
    // blank.
    return CurrentTagMode::Instance()->mode() != Id3v1Tag || code < MP3FieldCode::OriginalFilename;
}

void PresentAlbumGrid::setCell(int row, int col)
{
    const MP3FieldCode code = m_colHeader.code(col);
    // The row must already have its m_fnums entry, since the file number is looked up by row.
    SetCellValue(row, col, isShown(code) ? changer().get(m_fnums[static_cast<size_t>(row)], code) : wxString());
}

// Filling

void PresentAlbumGrid::setFiles(SelFnums& files)
{
    wxGridUpdateLocker batch(this);
    clearRows();
    // The new rows are in selection order, so no column keeps its sort mark.
    UnsetSortingColumn();
    if (files.empty())
        return;
    // foreachFnum calls operator(), which calls addFile, once for each file.
    files.foreachFnum(*this);
    fitRowLabels();
    autoSizeColumns();
    hideExtraColumns();
}

void PresentAlbumGrid::addFile(int fnum)
{
    // A file the changer does not know gets no row, which keeps rows and m_fnums the same length.
    if (!changer().file(fnum))
        return;
    AppendRows(1);
    // Pushed before the cells are filled because setCell reads m_fnums[row].
    m_fnums.push_back(fnum);
    const int row = GetNumberRows() - 1;
    for (int col = 0; col < GetNumberCols(); ++col)
        setCell(row, col);
}

void PresentAlbumGrid::clearRows()
{
    SimpleGridEx::clearRows();
    m_fnums.clear();
}

void PresentAlbumGrid::updateTableContent()
{
    wxGridUpdateLocker batch(this);
    for (int row = 0; row < GetNumberRows(); ++row)
        for (int col = 0; col < GetNumberCols(); ++col)
            setCell(row, col);
}

// Questions of the found grid

int PresentAlbumGrid::fnum(int row) const
{
    // Returns -1 for a row outside the grid.
    if (row < 0 || static_cast<size_t>(row) >= m_fnums.size())
        return -1;
    return m_fnums[static_cast<size_t>(row)];
}

bool PresentAlbumGrid::readonly(int row, MP3FieldCode code) const
{
    const int col = m_colHeader.col(code);
    // A field with no column (col < 0) counts as protected, so it is never applied.
    if (row < 0 || row >= GetNumberRows() || col < 0)
        return true;
    // IsInSelection also covers cells inside a selected whole row or column.
    return code == MP3FieldCode::Duration || IsInSelection(row, col);
}

// Table of contents

void PresentAlbumGrid::calcDurations()
{
    const int col = m_colHeader.col(MP3FieldCode::Duration);
    // The busy cursor is created only when the first file needs a scan and disappears when the
    // function returns.
    std::unique_ptr<wxBusyCursor> busy;
    for (int row = 0; row < GetNumberRows(); ++row)
    {
        const int fnum = m_fnums[static_cast<size_t>(row)];
        MP3File* file = changer().file(fnum);
        // Missing files and files with an exact duration are skipped, so a second call scans
        // nothing.
        if (!file || file->isDurationExact())
            continue;
        if (!busy)
            busy = std::make_unique<wxBusyCursor>();
        file->calcAccurateDuration();
        // The files are still scanned when no duration column exists; only the display is skipped.
        if (col >= 0)
            SetCellValue(row, col, changer().get(fnum, MP3FieldCode::Duration));
    }
}

std::shared_ptr<CDTocCreator> PresentAlbumGrid::createToc()
{
    calcDurations();
    auto creator = std::make_shared<CDTocCreator>(changer());
    // Durations are used only when fromMcdi returns false.
    if (!creator->fromMcdi(m_fnums))
        creator->fromDurations(m_fnums);
    return creator;
}

// Rows

void PresentAlbumGrid::swapRows(int a, int b)
{
    // The text is swapped rather than re-read, and the file numbers are swapped with it so both
    // stay parallel.
    for (int col = 0; col < GetNumberCols(); ++col)
    {
        const wxString text = GetCellValue(a, col);
        SetCellValue(a, col, GetCellValue(b, col));
        SetCellValue(b, col, text);
    }
    std::swap(m_fnums[static_cast<size_t>(a)], m_fnums[static_cast<size_t>(b)]);
}

void PresentAlbumGrid::moveRowUp(int row)
{
    if (row <= 0 || row >= GetNumberRows())
        return;
    swapRows(row, row - 1);
}

void PresentAlbumGrid::moveRowDown(int row)
{
    if (row < 0 || row >= GetNumberRows() - 1)
        return;
    swapRows(row, row + 1);
}

std::vector<int> PresentAlbumGrid::selectedRows() const
{
    // A row selected by its label is also a full-width block: a set takes it once.
    std::set<int> rows;
    const wxArrayInt whole = GetSelectedRows();
    for (size_t i = 0; i < whole.GetCount(); ++i)
        rows.insert(whole[i]);
    const int cols = GetNumberCols();
    for (const wxGridBlockCoords& block : GetSelectedBlocks())
        if (block.GetLeftCol() == 0 && block.GetRightCol() == cols - 1)
            for (int row = block.GetTopRow(); row <= block.GetBottomRow(); ++row)
                rows.insert(row);
    // With no whole row selected, the cursor row alone is moved.
    if (rows.empty() && GetGridCursorRow() >= 0)
        rows.insert(GetGridCursorRow());
    return std::vector<int>(rows.begin(), rows.end());
}

void PresentAlbumGrid::moveRows(bool up)
{
    std::vector<int> rows = selectedRows();
    // If any row already sits at the edge, nothing moves: for example rows {0, 2} moved up stay
    // where they are.
    if (rows.empty() || (up ? rows.front() == 0 : rows.back() == GetNumberRows() - 1))
        return;
    UnsetSortingColumn();
    // The old selection is cleared so protection does not stay at the old positions; the moved
    // rows are reselected below.
    ClearSelection();
    if (!up)
        std::reverse(rows.begin(), rows.end());
    wxGridUpdateLocker batch(this);
    for (int row : rows)
    {
        if (up)
            moveRowUp(row);
        else
            moveRowDown(row);
        // Adds the moved row at its new position to the selection.
        SelectRow(up ? row - 1 : row + 1, true);
    }
}

void PresentAlbumGrid::onMoveRowsUp(wxCommandEvent&)
{
    moveRows(true);
}

void PresentAlbumGrid::onMoveRowsDown(wxCommandEvent&)
{
    moveRows(false);
}

void PresentAlbumGrid::onKeyDown(wxKeyEvent& event)
{
    // On an empty grid every key is dropped, since Skip is not called.
    if (GetNumberRows() == 0)
        return; // swallowed
    // Only Ctrl with no other modifier; J moves up and K moves down.
    if (event.GetModifiers() == wxMOD_CONTROL && (event.GetKeyCode() == 'J' || event.GetKeyCode() == 'K'))
    {
        moveRows(event.GetKeyCode() == 'J');
        return;
    }
    event.Skip();
}

// Sorting

bool PresentAlbumGrid::sortable(int col) const
{
    const MP3FieldCode code = m_colHeader.code(col);
    return code >= 0 && code <= MP3FieldCode::PaymentUrl;
}

void PresentAlbumGrid::sortByColumn(int col, bool ascending)
{
    if (!sortable(col))
        return;
    const MP3FieldCode code = m_colHeader.code(col);
    // Only m_fnums is reordered; updateTableContent then re-reads every cell, and the selection
    // stays by position.
    SortFnumsByField(m_fnums, GetLessFieldFunc(changer(), code), ascending);
    updateTableContent();
}

void PresentAlbumGrid::onSort(wxCommandEvent& event)
{
    // The column comes from the last right-click on a column label.
    const int col = m_sortMenuCol;
    if (!sortable(col))
        return;
    const bool ascending = event.GetId() == ID_Menu_SortAscending;
    // Unset first when the column changes, so the old column loses its sort mark.
    if (GetSortingColumn() != col)
        UnsetSortingColumn();
    SetSortingColumn(col, ascending);
    sortByColumn(col, ascending);
}

// Cells

bool PresentAlbumGrid::isOnlySelected(int row, int col) const
{
    const wxGridBlocks blocks = GetSelectedBlocks();
    auto it = blocks.begin();
    if (it == blocks.end())
        return false;
    const wxGridBlockCoords block = *it;
    // True only for exactly one block that is that single cell.
    return ++it == blocks.end() && block == wxGridBlockCoords(row, col, row, col);
}

void PresentAlbumGrid::onCellLeftClick(wxGridEvent& event)
{
    const int row = event.GetRow();
    const int col = event.GetCol();
    // A plain Ctrl-click is handled here alone; not calling Skip keeps the grid from changing the
    // selection itself.
    if (event.ControlDown() && !event.ShiftDown() && !event.AltDown())
    {
        // Ctrl+click adds the cell to the protected ones or takes it out.
        if (IsInSelection(row, col))
            DeselectCell(row, col);
        else
            SelectBlock(row, col, row, col, true);
        SetGridCursor(row, col);
        return;
    }
    // Other modifiers go to the grid's own block selection.
    if (event.ShiftDown() || event.AltDown() || event.MetaDown())
    {
        event.Skip();
        return;
    }
    // A click protects the cell, a click on the one protected cell releases it. The
    // grid first moves its cursor and may start a drag over more cells.
    const bool release = isOnlySelected(row, col);
    event.Skip();
    // Deferred until after the grid's handling; the bounds check covers rows removed in between.
    CallAfter([this, row, col, release] {
        if (row >= GetNumberRows() || col >= GetNumberCols())
            return;
        if (release)
            ClearSelection();
        else if (!IsSelection())
            SelectBlock(row, col, row, col);
    });
}

// Labels

void PresentAlbumGrid::popup(wxMenu& menu, const wxPoint& pos)
{
    if (m_popper)
        m_popper(menu, pos);
    else
        PopupMenu(&menu, pos);
}

void PresentAlbumGrid::onLabelLeftClick(wxGridEvent& event)
{
    // Column labels only: Alt alone enables a drag move, Ctrl alone disables it, and Ctrl+Alt
    // leaves the setting as it was.
    if (event.GetCol() >= 0 && event.GetRow() < 0)
    {
        const bool control = event.ControlDown();
        const bool alt = event.AltDown();
        if (!control)
            EnableDragColMove(alt);
        else if (!alt)
            EnableDragColMove(false);
    }
    event.Skip();
}

void PresentAlbumGrid::onLabelRightClick(wxGridEvent& event)
{
    const int row = event.GetRow();
    const int col = event.GetCol();
    if (row < 0 && col >= 0)
    {
        // Stored even for a column that cannot be sorted; onSort checks again.
        m_sortMenuCol = col;
        // The unique identifier has no order to sort by.
        if (!sortable(col))
            return;
        wxMenu menu;
        menu.Append(ID_Menu_SortAscending, wxS("Sort ascending"));
        menu.Append(ID_Menu_SortDescending, wxS("Sort descending"));
        popup(menu, event.GetPosition());
    }
    else if (row >= 0 && col < 0)
    {
        wxMenu menu;
        AppendMenuItem(&menu, ID_Menu_MoveRowsUp);
        AppendMenuItem(&menu, ID_Menu_MoveRowsDown);
        popup(menu, event.GetPosition());
    }
}

// Columns

void PresentAlbumGrid::hideExtraColumns()
{
    for (int col = kFirstHiddenCol; col < GetNumberCols(); ++col)
        SetColSize(col, 0);
}

void PresentAlbumGrid::colourReadOnlyColumns(const wxColour& background, const wxColour& text)
{
    for (MP3FieldCode code : {MP3FieldCode(MP3FieldCode::Filename), MP3FieldCode(MP3FieldCode::Duration)})
    {
        const int col = m_colHeader.col(code);
        if (col < 0)
            continue;
        // SetColAttr takes over the new attribute, replacing any earlier attribute of the column.
        auto* attr = new wxGridCellAttr;
        attr->SetBackgroundColour(background);
        attr->SetTextColour(text);
        SetColAttr(col, attr);
    }
    // Hidden again after each recolouring, because a column move has just reset every width.
    hideExtraColumns();
}

void PresentAlbumGrid::markReadOnlyColumns()
{
    colourReadOnlyColumns(StripeColour(), ListTextColour());
}

void PresentAlbumGrid::unmarkReadOnlyColumns()
{
    // Restored before a move so the grey follows the fields and not the positions.
    colourReadOnlyColumns(GetDefaultCellBackgroundColour(), GetDefaultCellTextColour());
}

void PresentAlbumGrid::onColMove(wxGridEvent& event)
{
    // The column list is the only source of the order: the grid's own move is vetoed.
    event.Veto();
    const int col = event.GetCol();
    // The target column is read from the mouse now, converted to unscrolled coordinates; it is -1
    // when no column is under the mouse.
    const wxPoint mouse = GetGridColLabelWindow()->ScreenToClient(wxGetMousePosition());
    int x = 0;
    int y = 0;
    CalcUnscrolledPosition(mouse.x, 0, &x, &y);
    const int under = XToCol(x);
    const int pos = under == wxNOT_FOUND ? -1 : under;
    // Dropping a column onto itself changes nothing.
    if (col == pos || col < 0 || col >= GetNumberCols())
        return;

    wxGridUpdateLocker batch(this);
    std::map<int, int> widths;
    // Widths are keyed by field code, so each field keeps its width at its new position.
    for (int c = 0; c < GetNumberCols(); ++c)
        widths[m_colHeader.code(c)] = GetColSize(c);
    unmarkReadOnlyColumns();
    // The sort mark is remembered by field code and put back on whatever column that field moves
    // to.
    int sortCode = -1;
    const bool ascending = IsSortOrderAscending();
    if (GetSortingColumn() != wxNOT_FOUND)
    {
        sortCode = m_colHeader.code(GetSortingColumn());
        UnsetSortingColumn();
    }
    m_colHeader.moveCol(col, pos);
    if (sortCode != -1)
        SetSortingColumn(m_colHeader.col(MP3FieldCode(sortCode)), ascending);
    // Every cell is re-read, since the columns now map to different fields.
    updateTableContent();
    for (int c = 0; c < GetNumberCols(); ++c)
        SetColSize(c, widths[m_colHeader.code(c)]);
    // Also hides whichever fields have landed at positions kFirstHiddenCol and beyond.
    markReadOnlyColumns();
}
