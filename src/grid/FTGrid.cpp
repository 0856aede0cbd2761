/*
 * Runs the files grid window. The constructor binds key, mouse, label, edit and column-move
 * events, and connects to the tag mode and the column header. Table loads, cursor moves and column
 * changes keep FilesChanger's current file in step with the cursor row; the row header maps each
 * grid row to a file number. Keys go through the key rules, and doKey carries out what they
 * decide. A column-label press and its release are paired through m_pressedLabelCol to sort a
 * column. In-cell edits are vetoed and run as undoable commands; column moves are vetoed and given
 * to the active column set's model.
 */
#include "grid/FTGrid.h"

#include <algorithm>
#include <wx/menu.h>

#include "core/CommandGrid.h"
#include "core/CurrentFile.h"
#include "core/FileNameNote.h"
#include "core/FilesChanger.h"
#include "core/Prompter.h"
#include "core/UndoHistory.h"
#include "grid/FTColumnHeader.h"
#include "grid/FTColumnHeaderBase.h"
#include "grid/FTGridMenus.h"
#include "grid/GridKeyRules.h"
#include "shell/CommandGuard.h"
#include "shell/CommandTable.h"
#include "shell/MenuAccelerators.h"
#include "tag/CurrentTagMode.h"
#include "tag/MP3File.h"

namespace
{
// Web-page fields, whose cell menu offers "Go by URL".
bool IsUrlField(int code)
{
    // The range is inclusive and depends on the order of the MP3FieldCode values: every code from
    // AudioFileUrl to PaymentUrl counts as a URL field.
    return code >= MP3FieldCode::AudioFileUrl && code <= MP3FieldCode::PaymentUrl;
}

GridShape ShapeOf(const wxGrid& grid)
{
    // A snapshot for the key rules: row count, column count, cursor row, cursor column.
    return GridShape{grid.GetNumberRows(), grid.GetNumberCols(), grid.GetGridCursorRow(), grid.GetGridCursorCol()};
}
} // namespace

FTGrid::FTGrid(wxWindow* parent, FTRowHeader* rowHeader, FTColumnHeader* colHeader, const wxString& name,
               const wxPoint& pos, const wxSize& size)
    : wxGrid(parent, wxID_ANY, pos, size, wxWANTS_CHARS | wxBORDER_NONE, name), FTRowHeaderAgregator(rowHeader),
      FTColHeaderAgregator(colHeader), m_changer(FilesChanger::Instance()), m_colHeaderPtr(colHeader),
      m_menus(std::make_unique<FTGridMenus>())
{
    m_connections.emplace_back(
        CurrentTagMode::Instance()->changed.connect([this](TagMode mode) { onTagModeChanged(mode); }));
    // Both column sets get the grid, so each has a width manager and a menu ready whichever of
    // them becomes active.
    colHeader->v1()->setGrid(this);
    colHeader->v2()->setGrid(this);
    // Widths go to the column header first; Skip lets the grid go on with its own handling of the
    // resize.
    Bind(wxEVT_GRID_COL_SIZE, [this](wxGridSizeEvent& event) {
        m_colHeaderPtr->onColSize(event);
        event.Skip();
    });
    m_connections.emplace_back(colHeader->noColumnsChanged.connect([this](bool none) { onNoColumnsChanged(none); }));

    initLook();

    // Keys and clicks start nothing while a long operation runs.
    Bind(wxEVT_KEY_DOWN, CommandGuard::Wrap(this, &FTGrid::OnKeyDown));
    Bind(wxEVT_CHAR, CommandGuard::Wrap(this, &FTGrid::OnChar));
    // Plain cell clicks are not wrapped; OnCellLeftClick runs only its Alt+click branch under
    // CommandGuard.
    Bind(wxEVT_GRID_CELL_LEFT_CLICK, &FTGrid::OnCellLeftClick, this);
    Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &FTGrid::OnCellLeftDClick, this);
    Bind(wxEVT_GRID_CELL_RIGHT_CLICK, CommandGuard::Wrap(this, &FTGrid::OnCellRightClick));
    Bind(wxEVT_GRID_LABEL_LEFT_CLICK, &FTGrid::OnLabelLeftClick, this);
    // GTK turns the second of two quick clicks into a double click alone: it sorts
    // again like any click.
    Bind(wxEVT_GRID_LABEL_LEFT_DCLICK, &FTGrid::OnLabelLeftClick, this);
    Bind(wxEVT_GRID_LABEL_RIGHT_CLICK, CommandGuard::Wrap(this, &FTGrid::OnLabelRightClick));
    // The release is caught on the column label window itself, where OnColLabelLeftUp finishes the
    // press recorded by OnLabelLeftClick.
    GetGridColLabelWindow()->Bind(wxEVT_LEFT_UP, &FTGrid::OnColLabelLeftUp, this);
    Bind(wxEVT_GRID_CELL_CHANGING, &FTGrid::OnCellChanging, this);
    Bind(wxEVT_GRID_SELECT_CELL, &FTGrid::OnSelectCell, this);
    Bind(wxEVT_GRID_COL_MOVE, &FTGrid::OnColMove, this);
}

FTGrid::~FTGrid()
{
    // Disconnecting first means no tag-mode or header signal can reach the grid while it is being
    // torn down.
    m_connections.clear();
    m_menus.reset();
}

void FTGrid::popup(wxMenu* menu, const wxPoint& pos)
{
    // A popper set by tests replaces the real popup.
    if (m_popper)
        m_popper(menu, pos);
    else
        PopupMenu(menu, pos);
}

MP3File* FTGrid::file(int row) const
{
    // Rows past the row header's count have no file. For the others, fnumAt turns the visible row
    // into the file number that FilesChanger looks up.
    if (row < 0 || row >= m_rowHeader->rowCount())
        return nullptr;
    return m_changer.file(m_rowHeader->fnumAt(row));
}

bool FTGrid::hasCursorCell() const
{
    return hasCells() && GetGridCursorRow() >= 0 && GetGridCursorCol() >= 0;
}

unsigned FTGrid::conditions() const
{
    // Example: in a mode other than Id3v1, with 3 rows and 0 columns, only kNeedsNotId3v1 is set,
    // because hasCells also needs columns.
    unsigned met = CurrentTagMode::Instance()->mode() == Id3v1Tag ? 0u : unsigned(kNeedsNotId3v1);
    if (hasCells())
        met |= kNeedsFiles;
    if (GetNumberCols() > 0)
        met |= kNeedsColumns;
    return met;
}

wxMenu* FTGrid::cellMenu() const
{
    return m_menus->cellMenu();
}

wxMenu* FTGrid::rowMenu() const
{
    return m_menus->rowMenu();
}

wxMenuItem* FTGrid::encodingItem() const
{
    return m_menus->encodingItem();
}

void FTGrid::runCommand(int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(this);
    // Handlers of this window and its pushed handlers see the event, without passing it up to the
    // parent.
    ProcessWindowEventLocally(event);
}

// Table and folder loads

void FTGrid::resetTable(wxGridTableBase* table, int row)
{
    // The table is not taken over (false), so the caller keeps owning it.
    SetTable(table, false, wxGridSelectCells);
    const int rows = GetNumberRows();
    // The toolkit keeps the cursor of the table before, cut to the new size but one
    // past its last row or column when the table shrank: a later move would ask for
    // that cell.
    if (m_currentCellCoords.GetRow() >= rows || m_currentCellCoords.GetCol() >= GetNumberCols())
        m_currentCellCoords = wxGridNoCellCoords;
    // The row labels first: autosizing caps the columns by the width left to them.
    if (rows == 0)
        SetRowLabelSize(15);
    else
        fitRowLabels();
    // Column fitting runs after the row labels are sized.
    m_colHeaderPtr->m_active->fitSize();
    m_colHeaderPtr->m_active->updateColAttrs();
    // With rows but no columns the cursor is not placed; onNoColumnsChanged below handles that
    // case.
    if (rows == 0)
        m_changer.setCurrentFile(-1);
    else if (GetNumberCols() > 0)
    {
        // A row out of range falls back to the top: row 7 of a 5-row table goes to (0, 0).
        if (row >= 0 && row < rows)
            goTo(row, 0);
        else
            goTo(0, 0);
    }
    onNoColumnsChanged(GetNumberCols() == 0);
    ForceRefresh();
}

bool FTGrid::reloadTable()
{
    wxGridTableBase* table = GetTable();
    // Nothing to empty: no table, or no rows.
    if (!table || GetNumberRows() == 0)
        return false;
    // Typed text is committed before the rows are cleared, while its row still maps to a file.
    stopEditing();
    m_rowHeader->clear();
    ClearSelection();
    // Setting the same table again makes the grid re-read its now empty size.
    SetTable(table, false, wxGridSelectCells);
    m_colHeaderPtr->m_active->fitSize();
    m_colHeaderPtr->m_active->updateColAttrs();
    m_changer.setCurrentFile(-1);
    return true;
}

void FTGrid::stopEditing()
{
    // The text typed so far goes through OnCellChanging like any finished edit.
    if (IsCellEditControlEnabled())
        DisableCellEditControl();
}

void FTGrid::onTagModeChanged(TagMode mode)
{
    if (GetNumberRows() == 0 || !GetTable())
        return;
    // The same table is attached again, so columns and attributes are rebuilt for the new mode at
    // the current cursor row.
    resetTable(GetTable(), GetGridCursorRow());
    m_menus->onTagMode(mode);
}

void FTGrid::onNoColumnsChanged(bool noColumns)
{
    if (noColumns)
    {
        m_changer.setCurrentFile(-1);
        // The cursor is cleared only when cells exist.
        if (GetNumberCols() > 0 && GetNumberRows() > 0)
            SetGridCursor(-1, -1);
        ClearSelection();
        noColumnsChanged(true);
        return;
    }
    if (GetNumberRows() > 0)
    {
        // When columns come back, a grid without a cursor puts it on (0, 0) before taking the
        // current file.
        if (GetGridCursorRow() < 0 || GetGridCursorCol() < 0)
            goTo(0, 0);
        const int row = GetGridCursorRow();
        m_changer.setCurrentFile(row >= 0 && row < m_rowHeader->rowCount() ? m_rowHeader->fnumAt(row) : -1);
    }
    noColumnsChanged(false);
}

void FTGrid::updateCurrentFile()
{
    const int row = GetGridCursorRow();
    if (GetNumberRows() > 0 && row >= 0 && GetGridCursorCol() >= 0 && row < m_rowHeader->rowCount())
    {
        const int fnum = m_rowHeader->fnumAt(row);
        // The current file is set again only when it is missing or differs from the cursor row's
        // file.
        if (!CurrentFile::Exists() || CurrentFile::Instance()->fnum() != fnum)
            m_changer.setCurrentFile(fnum);
    }
    else
        m_changer.setCurrentFile(-1);
}

int FTGrid::firstSelectedRow() const
{
    // A selected column covers every row, so row 0 comes first.
    if (!GetSelectedCols().IsEmpty())
        return 0;
    int first = -1;
    // Keeps the lowest non-negative row. Example: cursor on row 5 and a block from row 2 give 2.
    // With no cursor and no selection the result is -1.
    const auto take = [&first](int row) {
        if (row >= 0 && (first < 0 || row < first))
            first = row;
    };
    take(GetGridCursorRow());
    for (const wxGridBlockCoords& block : GetSelectedBlocks())
        take(block.GetTopRow());
    const wxGridCellCoordsArray cells = GetSelectedCells();
    for (size_t i = 0; i < cells.GetCount(); ++i)
        take(cells[i].GetRow());
    const wxArrayInt rows = GetSelectedRows();
    for (size_t i = 0; i < rows.GetCount(); ++i)
        take(rows[i]);
    return first;
}

// Selections

std::unique_ptr<GridSelCursor> FTGrid::selCursor()
{
    // Each selection object is built new over the grid and the row header as they are at the time
    // of the call.
    return std::make_unique<GridSelCursor>(this, m_rowHeader, *this);
}

std::unique_ptr<GridSelFields> FTGrid::selFields()
{
    return std::make_unique<GridSelFields>(this, m_rowHeader, *this);
}

std::unique_ptr<GridSelFnums> FTGrid::selFnums(int threshold, int step)
{
    return std::make_unique<GridSelFnums>(this, m_rowHeader, *this, threshold, step);
}

std::unique_ptr<GridSelFnumsWithoutWait> FTGrid::selFnumsWithoutWait()
{
    return std::make_unique<GridSelFnumsWithoutWait>(this, m_rowHeader, *this);
}

std::unique_ptr<GridSelAllFnums> FTGrid::selAllFnums(int threshold, int step)
{
    return std::make_unique<GridSelAllFnums>(this, m_rowHeader, *this, threshold, step);
}

std::unique_ptr<GridSelCurFnum> FTGrid::selCurFnum()
{
    return std::make_unique<GridSelCurFnum>(this, m_rowHeader, *this);
}

// Keys

void FTGrid::OnKeyDown(wxKeyEvent& event)
{
    // The rules decide from key code, modifiers and grid shape; doKey only carries out the
    // decision.
    doKey(GridKeyDown(event.GetKeyCode(), event.GetModifiers(), ShapeOf(*this)), event);
}

void FTGrid::OnChar(wxKeyEvent& event)
{
    doKey(GridChar(event.GetKeyCode(), event.GetModifiers(), ShapeOf(*this)), event);
}

void FTGrid::doKey(const GridKey& key, wxKeyEvent& event)
{
    switch (key.action)
    {
    case GridKey::Pass:
        // The rules may hand the grid a different key code than the one pressed.
        event.m_keyCode = key.keyCode;
        event.Skip();
        break;
    case GridKey::Swallow:
        break;
    case GridKey::Accelerator:
        RunMenuAccelerator(this, event);
        break;
    case GridKey::LeaveGrid:
        leaveGrid(key.backward);
        break;
    case GridKey::Edit:
        editOnEnter(event);
        break;
    case GridKey::PopupMenu:
        // The menu's items are prepared for the grid's current conditions before each popup.
        m_menus->prepare(cellMenu(), conditions());
        popup(cellMenu(), event.GetPosition());
        event.Skip();
        break;
    case GridKey::Command:
        runCommand(key.id);
        break;
    case GridKey::GoTo:
        goTo(key.row, key.col);
        break;
    }
}

bool FTGrid::goTo(int row, int col)
{
    if (row < 0 || col < 0 || row >= GetNumberRows() || col >= GetNumberCols())
        return false;
    GoToCell(row, col); // scrolls the cell into view when the move was accepted
    // False also when the grid did not accept the move and the cursor stayed elsewhere.
    return GetGridCursorRow() == row && GetGridCursorCol() == col;
}

void FTGrid::editOnEnter(wxKeyEvent& event)
{
    wxASSERT_MSG(!m_inEnterKey, wxS("wxGrid::OnKeyDown called while already active"));
    // Guards against re-entry while Return is being handled.
    if (m_inEnterKey)
        return;
    m_inEnterKey = true;
    if (event.ControlDown())
        event.Skip(); // the editor receives the Return
    else if (IsCellEditControlEnabled())
        DisableCellEditControl(); // commits through OnCellChanging; the cursor stays
    else if (CanEnableCellControl())
        EnableCellEditControl();
    m_inEnterKey = false;
}

void FTGrid::leaveGrid(bool backward)
{
    stopEditing();
    // The next (previous) control of the parent in tab order takes the focus.
    wxWindow* parent = GetParent();
    if (!parent)
        return;
    const wxWindowList& siblings = parent->GetChildren();
    const int count = static_cast<int>(siblings.GetCount());
    const int self = siblings.IndexOf(this);
    for (int step = 1; self != wxNOT_FOUND && step < count; ++step)
    {
        // Wraps around in both directions. Example: with 4 siblings, self at 0 and backward at
        // step 1, ((-1 % 4) + 4) % 4 = 3, the last sibling.
        const int index = ((backward ? self - step : self + step) % count + count) % count;
        wxWindow* sibling = siblings[static_cast<size_t>(index)];
        if (sibling->IsShown() && sibling->IsEnabled() && sibling->CanAcceptFocusFromKeyboard())
        {
            sibling->SetFocusFromKbd();
            return;
        }
    }
}

// Mouse

void FTGrid::OnCellLeftClick(wxGridEvent& event)
{
    // Without Alt the grid handles the click as usual. Alt+click moves the cursor and starts the
    // file drag.
    if (!event.AltDown())
    {
        event.Skip();
        return;
    }
    CommandGuard::Run([&] {
        stopEditing();
        goTo(event.GetRow(), event.GetCol());
        if (m_fileDrag)
            m_fileDrag();
    });
}

void FTGrid::OnCellLeftDClick(wxGridEvent& event)
{
    // Alt double-clicks are swallowed, so the grid's own double-click handling does not follow an
    // Alt+click.
    if (!event.AltDown())
        event.Skip();
}

void FTGrid::OnCellRightClick(wxGridEvent& event)
{
    // The cursor moves first, so the menu's commands act on the clicked cell.
    goTo(event.GetRow(), event.GetCol());
    showContextMenu(event.GetCol(), event.GetRow(), event.GetPosition());
}

void FTGrid::showContextMenu(int col, int row, const wxPoint& pos)
{
    if (col < 0 || col >= GetNumberCols() || row < 0 || row >= GetNumberRows())
        return;
    m_urlValue = GetCellValue(row, col);
    m_menus->prepare(cellMenu(), conditions());
    // The "Go by URL" item is inserted only for URL fields, enabled when the cell has text. It is
    // removed after the popup returns, so the shared cell menu is left as before.
    wxMenuItem* goByUrl = IsUrlField(fieldCode(col)) ? m_menus->insertGoByUrl(!m_urlValue.empty()) : nullptr;
    popup(cellMenu(), pos);
    m_menus->removeGoByUrl(goByUrl);
}

void FTGrid::OnLabelLeftClick(wxGridEvent& event)
{
    // Each press starts with no pending sort.
    m_pressedLabelCol = -1;
    if (event.GetCol() >= 0 && event.GetRow() < 0)
    {
        // Alt alone turns column dragging on; Alt+Ctrl leaves it as it was; any other press turns
        // it off.
        if (event.AltDown() && !event.ControlDown())
            EnableDragColMove(true);
        else if (!(event.AltDown() && event.ControlDown()))
            EnableDragColMove(false);
        // A plain press sorts when the button comes up on the same label. The grid
        // does not select the column (Ctrl+click does); a press on a label's edge
        // sizes the column and never comes here.
        if (!event.AltDown() && !event.ControlDown() && !event.ShiftDown() && !event.MetaDown())
        {
            m_pressedLabelCol = event.GetCol();
            return;
        }
    }
    // Other presses go to the grid's default handling.
    event.Skip();
}

void FTGrid::OnColLabelLeftUp(wxMouseEvent& event)
{
    // The label window still handles the release itself.
    event.Skip();
    const int pressed = m_pressedLabelCol;
    // A press is used once, whatever the release does.
    m_pressedLabelCol = -1;
    if (pressed < 0 || pressed >= GetNumberCols())
        return;
    // Released elsewhere: no click.
    const wxPoint pos = event.GetPosition();
    if (!wxRect(GetGridColLabelWindow()->GetClientSize()).Contains(pos))
        return;
    int x = 0;
    int y = 0;
    // Unscrolled coordinates, so XToCol finds the right column when the grid is scrolled.
    CalcUnscrolledPosition(pos.x, 0, &x, &y);
    // Example: a press on column 2 and a release over column 3 do not sort.
    if (XToCol(x) == pressed)
        CommandGuard::Run([&] { sortColumnRequested(pressed); });
}

void FTGrid::OnLabelRightClick(wxGridEvent& event)
{
    stopEditing();
    // A negative row is a column label; the active set's menu then knows which column was clicked.
    if (event.GetRow() < 0)
    {
        FTColumnHeaderBase* set = m_colHeaderPtr->m_active;
        set->m_clickedCol = event.GetCol();
        popup(set->menu(), event.GetPosition());
        return;
    }
    m_menus->prepare(rowMenu(), conditions());
    popup(rowMenu(), event.GetPosition());
}

void FTGrid::OnColMove(wxGridEvent& event)
{
    // The column model is the only source of the order: the grid's own move is vetoed.
    event.Veto();
    stopEditing();
    // The drop target comes from the mouse position now, turned into a visible position; it is -1
    // past the last column.
    const wxPoint mouse = GetGridColLabelWindow()->ScreenToClient(wxGetMousePosition());
    int x = 0;
    int y = 0;
    CalcUnscrolledPosition(mouse.x, 0, &x, &y);
    const int under = XToCol(x);
    const int pos = under == wxNOT_FOUND ? -1 : GetColPos(under);
    FTColumnHeaderBase* set = m_colHeaderPtr->m_active;
    // Only a move that changes the order refits the widths, resets the attributes and signals
    // listeners.
    if (set->m_colMgr.moveCol(event.GetCol(), pos))
    {
        set->fitSize();
        set->updateColAttrs();
        columnsMoved();
        ForceRefresh();
    }
}

// Editing and current file

void FTGrid::OnCellChanging(wxGridEvent& event)
{
    // The table never stores an edit: the value becomes one command over the
    // cursor cell and every selected editable cell.
    event.Veto();
    // The selection and the note are taken from the typed text before the command changes any
    // cell.
    std::unique_ptr<GridSelFields> sel = selFields();
    const wxString note = TypedValueNote(*sel, event.GetString());
    {
        // Repaints wait until the whole command has run.
        wxGridUpdateLocker batch(this);
        UndoHistory::Instance().run(std::make_unique<CommandAssignValue>(m_changer, sel.get(), event.GetString(),
                                                                         FilesChanger::Expand::Placeholders));
    }
    // Told once the edit has ended and the cells show the new names.
    if (!note.empty())
        CallAfter([note] {
            if (Prompter::Exists())
                Prompter::Instance().message(note, wxS("Filename"), Prompter::Icon::Information);
        });
}

void FTGrid::OnSelectCell(wxGridEvent& event)
{
    event.Skip();
    // Without cells the current file is left as it is.
    if (!hasCells())
        return;
    const int row = event.GetRow();
    if (row < 0 || row >= m_rowHeader->rowCount())
        m_changer.setCurrentFile(-1);
    else
        m_changer.setCurrentFile(m_rowHeader->fnumAt(row));
}
