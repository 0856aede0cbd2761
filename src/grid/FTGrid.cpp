#include "grid/FTGrid.h"

#include <algorithm>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcclient.h>
#include <wx/menu.h>

#include "CommandIds.h"
#include "core/CommandGrid.h"
#include "core/CommandTag.h"
#include "core/CurrentFile.h"
#include "core/FilesChanger.h"
#include "core/ProgressUi.h"
#include "shell/MenuAccelerators.h"
#include "core/UndoHistory.h"
#include "grid/FTColumnHeader.h"
#include "grid/FTColumnHeaderBase.h"
#include "grid/FTGridCellEditors.h"
#include "grid/FTGridCellRenderers.h"
#include "shell/Encodings.h"
#include "shell/MenuItemInfo.h"
#include "shell/MenuItems.h"
#include "shell/WaitingItems.h"
#include "tag/CurrentTagMode.h"
#include "tag/MP3File.h"

namespace
{
// Web-page fields, whose cell menu offers "Go by URL".
bool IsUrlField(int code)
{
    return code >= MP3FieldCode::AudioFileUrl && code <= MP3FieldCode::PaymentUrl;
}

// The items of other parts of the program, disabled until they are wired.
const int kLaterCommands[] = {ID_Menu_Play,        ID_Menu_Apply,        ID_Menu_EditorWindow,
                              ID_Menu_RenameWindow, ID_Menu_FillTagWindow, ID_Menu_GoByUrl,
                              ID_Menu_MoveRowsUp,   ID_Menu_MoveRowsDown,  ID_Menu_RemoveRows};

// Runs a key handler that takes a menu-command event.
template <class Handler>
void RunMenuHandler(FTGrid* grid, Handler handler, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(grid);
    (grid->*handler)(event);
}
} // namespace

FTGrid::FTGrid(wxWindow* parent, FTRowHeader* rowHeader, FTColumnHeader* colHeader, const wxString& name,
               const wxPoint& pos, const wxSize& size)
    : wxGrid(parent, wxID_ANY, pos, size, wxWANTS_CHARS | wxBORDER_NONE, name), FTRowHeaderAgregator(rowHeader),
      FTColHeaderAgregator(colHeader), m_changer(FilesChanger::Instance()), m_colHeaderPtr(colHeader),
      m_menu(std::make_unique<wxMenu>()), m_rowMenu(std::make_unique<wxMenu>())
{
    m_connections.emplace_back(
        CurrentTagMode::Instance()->changed.connect([this](TagMode mode) { onTagModeChanged(mode); }));
    colHeader->v1()->setGrid(this);
    colHeader->v2()->setGrid(this);
    Bind(wxEVT_GRID_COL_SIZE, [this](wxGridSizeEvent& event) {
        m_colHeaderPtr->onColSize(event);
        event.Skip();
    });
    m_connections.emplace_back(colHeader->noColumnsChanged.connect([this](bool none) { onNoColumnsChanged(none); }));

    initLook();
    buildContextMenu();
    buildRowMenu();

    Bind(wxEVT_KEY_DOWN, &FTGrid::OnKeyDown, this);
    Bind(wxEVT_CHAR, &FTGrid::OnChar, this);
    Bind(wxEVT_GRID_CELL_LEFT_CLICK, &FTGrid::OnCellLeftClick, this);
    Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &FTGrid::OnCellLeftDClick, this);
    Bind(wxEVT_GRID_CELL_RIGHT_CLICK, &FTGrid::OnCellRightClick, this);
    Bind(wxEVT_GRID_LABEL_LEFT_CLICK, &FTGrid::OnLabelLeftClick, this);
    Bind(wxEVT_GRID_LABEL_RIGHT_CLICK, &FTGrid::OnLabelRightClick, this);
    GetGridColLabelWindow()->Bind(wxEVT_LEFT_UP, &FTGrid::OnColLabelLeftUp, this);
    Bind(wxEVT_GRID_CELL_CHANGING, &FTGrid::OnCellChanging, this);
    Bind(wxEVT_GRID_SELECT_CELL, &FTGrid::OnSelectCell, this);
    Bind(wxEVT_GRID_COL_MOVE, &FTGrid::OnColMove, this);

    Bind(wxEVT_MENU, &FTGrid::OnRowNumber, this, ID_Menu_RowNumber);
    Bind(wxEVT_MENU, &FTGrid::OnRelNumber, this, ID_Menu_RelativeNumber);
    Bind(wxEVT_MENU, &FTGrid::OnCut, this, ID_Menu_Cut);
    Bind(wxEVT_MENU, &FTGrid::OnCopy, this, ID_Menu_Copy);
    Bind(wxEVT_MENU, &FTGrid::OnPaste, this, ID_Menu_Paste);
    Bind(wxEVT_MENU, &FTGrid::OnDelete, this, ID_Menu_Delete);
    Bind(wxEVT_MENU, &FTGrid::OnCutTag, this, ID_Menu_CutTag);
    Bind(wxEVT_MENU, &FTGrid::OnCopyTag, this, ID_Menu_CopyTag);
    Bind(wxEVT_MENU, &FTGrid::OnPasteTag, this, ID_Menu_PasteTag);
    Bind(wxEVT_MENU, &FTGrid::OnDeleteTag, this, ID_Menu_DeleteAllTags, ID_Menu_DeleteId3v2Tag);
    Bind(wxEVT_MENU, &FTGrid::OnSyncTag, this, ID_Menu_CopyId3v1ToId3v2, ID_Menu_CopyMutually);
    Bind(wxEVT_MENU, &FTGrid::OnChangeRegister, this, ID_Menu_Upper, ID_Menu_CapitalizeWords);
    Bind(wxEVT_MENU, &FTGrid::OnModify, this, ID_Menu_TrimStart, ID_Menu_UnderscoresToSpaces);
    Bind(wxEVT_MENU, &FTGrid::OnChangeEncoding, this, ID_Menu_ChangeEnc_Min, ID_Menu_ChangeEnc_Max);
    for (int id : kLaterCommands)
        Bind(wxEVT_MENU, &FTGrid::OnLaterCommand, this, id);
}

FTGrid::~FTGrid()
{
    m_connections.clear();
    m_menu.reset();
    m_rowMenu.reset();
}

void FTGrid::initLook()
{
    SetDefaultEditor(new FTGridCellTextEditor);
    SetDefaultRenderer(new FTGridCellRenderer);
    SetDefaultCellOverflow(false);
    DisableDragRowSize();
    DisableDragGridSize();
    EnableDragColSize(true);
    SetSelectionBackground(wxColour(255, 255, 128));
    SetSelectionForeground(*wxBLACK);
    SetGridLineColour(*wxLIGHT_GREY);
    SetRowLabelAlignment(wxALIGN_RIGHT, wxALIGN_CENTRE);
    SetColLabelAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
    wxFont labelFont = GetLabelFont();
    labelFont.SetWeight(wxFONTWEIGHT_NORMAL);
    SetLabelFont(labelFont);
    const int h = GetCharHeight();
    wxClientDC dc(this);
    dc.SetFont(GetDefaultCellFont());
    const int cellHeight = dc.GetCharHeight();
    SetDefaultRowSize((cellHeight > 0 ? cellHeight : h) + 8, true);
    SetColLabelSize((cellHeight > 0 ? cellHeight : h) + 8);
    SetUseNativeColLabels(true);
}

void FTGrid::buildContextMenu()
{
    wxMenu* menu = m_menu.get();
    AppendMenuItem(menu, ID_Menu_Play);
    menu->AppendSeparator();

    auto* caseMenu = new wxMenu;
    for (int id : {ID_Menu_Upper, ID_Menu_Lower, ID_Menu_CapitalizeFirst, ID_Menu_CapitalizeWords})
        AppendMenuItem(caseMenu, id);
    menu->AppendSubMenu(caseMenu, wxS("C&hange case"));

    auto* modifyMenu = new wxMenu;
    for (int id : {ID_Menu_TrimEnd, ID_Menu_TrimStart, ID_Menu_UnderscoresToSpaces, ID_Menu_SpacesToUnderscores})
        AppendMenuItem(modifyMenu, id);
    menu->AppendSubMenu(modifyMenu, wxS("Modi&fy"));

    m_encodingItem = menu->AppendSubMenu(AppendChangeEncodingMenu(), wxS("Change &Encoding"));
    FollowTagModeInEncodingItem(m_encodingItem, CurrentTagMode::Instance()->mode());

    menu->AppendSeparator();
    AppendMenuItem(menu, ID_Menu_Cut);
    AppendMenuItem(menu, ID_Menu_Copy);
    AppendMenuItem(menu, ID_Menu_Paste);
    AppendMenuItemWithLabel(menu, ID_Menu_Delete, wxS("&Delete\tDel"), wxS("delete16.png"));

    menu->AppendSeparator();
    AppendMenuItem(menu, ID_Menu_RowNumber);
    AppendMenuItem(menu, ID_Menu_RelativeNumber);

    menu->AppendSeparator();
    AppendMenuItem(menu, ID_Menu_CutTag);
    AppendMenuItem(menu, ID_Menu_CopyTag);
    AppendMenuItem(menu, ID_Menu_PasteTag);

    menu->AppendSeparator();
    auto* deleteMenu = new wxMenu;
    for (int id : {ID_Menu_DeleteAllTags, ID_Menu_DeleteId3v1Tag, ID_Menu_DeleteId3v2Tag})
        AppendMenuItem(deleteMenu, id);
    menu->AppendSubMenu(deleteMenu, wxS("Delete ta&g"));

    menu->AppendSeparator();
    auto* syncMenu = new wxMenu;
    for (int id : {ID_Menu_CopyId3v1ToId3v2, ID_Menu_CopyId3v2ToId3v1, ID_Menu_CopyMutually})
        AppendMenuItem(syncMenu, id);
    menu->AppendSubMenu(syncMenu, wxS("Sy&nchronize tags"));
}

void FTGrid::buildRowMenu()
{
    wxMenu* menu = m_rowMenu.get();
    AppendMenuItem(menu, ID_Menu_MoveRowsUp);
    AppendMenuItem(menu, ID_Menu_MoveRowsDown);
    AppendMenuItem(menu, ID_Menu_RemoveRows);
    menu->AppendSeparator();
    AppendMenuItem(menu, ID_Menu_Apply);
    menu->AppendSeparator();
    AppendMenuItem(menu, ID_Menu_EditorWindow);
    AppendMenuItem(menu, ID_Menu_RenameWindow);
    AppendMenuItem(menu, ID_Menu_FillTagWindow);
}

void FTGrid::setCommand(int id, std::function<void()> run)
{
    if (run)
        m_commands[id] = std::move(run);
    else
        m_commands.erase(id);
}

void FTGrid::runCommand(int id)
{
    const auto found = m_commands.find(id);
    if (found != m_commands.end() && !LongOperation::IsRunning())
        found->second();
}

void FTGrid::popup(wxMenu* menu, const wxPoint& pos)
{
    if (m_popper)
        m_popper(menu, pos);
    else
        PopupMenu(menu, pos);
}

MP3File* FTGrid::file(int row) const
{
    if (row < 0 || row >= m_rowHeader->rowCount())
        return nullptr;
    return m_changer.file(m_rowHeader->fnumAt(row));
}

bool FTGrid::hasCursorCell() const
{
    return hasCells() && GetGridCursorRow() >= 0 && GetGridCursorCol() >= 0;
}

// Table and folder loads

void FTGrid::fitRowLabels()
{
    // The widest label is the last row's number with the modified mark.
    wxClientDC dc(GetGridRowLabelWindow());
    dc.SetFont(GetLabelFont());
    const wxSize extent = dc.GetTextExtent(wxString::Format(wxS("%d *"), GetNumberRows()));
    SetRowLabelSize(extent.x + 12);
}

void FTGrid::resetTable(wxGridTableBase* table, int row)
{
    SetTable(table, false, wxGridSelectCells);
    const int rows = GetNumberRows();
    // The row labels first: autosizing caps the columns by the width left to them.
    if (rows == 0)
        SetRowLabelSize(15);
    else
        fitRowLabels();
    m_colHeaderPtr->m_active->fitSize();
    m_colHeaderPtr->m_active->updateColAttrs();
    if (rows == 0)
        m_changer.setCurrentFile(-1);
    else if (GetNumberCols() > 0)
    {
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
    if (!table || GetNumberRows() == 0)
        return false;
    stopEditing();
    m_rowHeader->clear();
    ClearSelection();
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
    resetTable(GetTable(), GetGridCursorRow());
    FollowTagModeInEncodingItem(m_encodingItem, mode);
}

void FTGrid::onNoColumnsChanged(bool noColumns)
{
    if (noColumns)
    {
        m_changer.setCurrentFile(-1);
        if (GetNumberCols() > 0 && GetNumberRows() > 0)
            SetGridCursor(-1, -1);
        ClearSelection();
        noColumnsChanged(true);
        return;
    }
    if (GetNumberRows() > 0)
    {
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
        if (!CurrentFile::Exists() || CurrentFile::Instance()->fnum() != fnum)
            m_changer.setCurrentFile(fnum);
    }
    else
        m_changer.setCurrentFile(-1);
}

int FTGrid::firstSelectedRow() const
{
    if (!GetSelectedCols().IsEmpty())
        return 0;
    int first = -1;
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

// Repainting

void FTGrid::RefreshCell(int row, int col)
{
    if (row == -1 || col == -1)
        return;
    wxASSERT_MSG(row >= 0 && row < GetNumberRows(), wxS("row >= 0 && row < GetNumberRows()"));
    wxASSERT_MSG(col >= 0 && col < GetNumberCols(), wxS("col >= 0 && col < GetNumberCols()"));
    if (!GetTable() || row < 0 || row >= GetNumberRows() || col < 0 || col >= GetNumberCols())
        return;
    if (!IsVisible(row, col, false))
        return;
    if (!GetBatchCount())
    {
        RefreshBlock(row, col, row, col);
        if (row == GetGridCursorRow() && col == GetGridCursorCol() && IsCellEditControlShown())
        {
            HideCellEditControl();
            ShowCellEditControl();
        }
    }
    RefreshRowLabel(row);
}

void FTGrid::RefreshRow(int row)
{
    if (row == -1)
        return;
    if (GetNumberCols() > 0)
    {
        wxASSERT_MSG(row >= 0 && row < GetNumberRows(), wxS("row >= 0 && row < GetNumberRows()"));
        if (GetTable() && !GetBatchCount() && row >= 0 && row < GetNumberRows())
        {
            RefreshBlock(row, 0, row, GetNumberCols() - 1);
            if (row == GetGridCursorRow() && IsCellEditControlShown())
            {
                HideCellEditControl();
                ShowCellEditControl();
            }
        }
    }
    RefreshRowLabel(row);
}

void FTGrid::RefreshRowLabel(int row)
{
    if (row == -1)
        return;
    wxASSERT_MSG(row >= 0 && row < GetNumberRows(), wxS("row >= 0 && row < GetNumberRows()"));
    if (!GetTable() || GetBatchCount() || row < 0 || row >= GetNumberRows() || GetRowHeight(row) < 1)
        return;
    int x = 0;
    int y = GetRowTop(row);
    CalcScrolledPosition(0, y, &x, &y);
    GetGridRowLabelWindow()->RefreshRect(wxRect(0, y, GetRowLabelSize(), GetRowHeight(row)));
}

void FTGrid::DrawCellHighlight(wxDC& dc, const wxGridCellAttr* attr)
{
    const int row = GetGridCursorRow();
    const int col = GetGridCursorCol();
    if (row < 0 || col < 0 || GetColSize(col) < 1 || GetRowSize(row) < 1)
        return;
    const int penWidth = attr->IsReadOnly() ? GetCellHighlightROPenWidth() : GetCellHighlightPenWidth();
    if (penWidth < 1)
        return;
    wxRect rect = CellToRect(row, col);
    rect.x += penWidth / 2;
    rect.y += penWidth / 2;
    rect.width -= penWidth - 1;
    rect.height -= penWidth - 1;

    wxColour colour = GetCellHighlightColour();
    if (IsInSelection(row, col))
        colour = GetSelectionForeground();
    else
    {
        // The frame stays visible, in grey, while another window has the focus.
        const wxWindow* focus = FindFocus();
        if (!focus || (focus != this && !IsDescendant(const_cast<wxWindow*>(focus))))
            colour = wxColour(140, 140, 140);
    }
    dc.SetPen(wxPen(colour, penWidth, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(rect);
}

// Selections

std::unique_ptr<GridSelCursor> FTGrid::selCursor()
{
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

std::unique_ptr<SelFnums> FTGrid::tagFiles()
{
    std::unique_ptr<SelFnums> files = selFnums(-1, -1);
    if (files->empty())
        files = selCurFnum();
    return files;
}

void FTGrid::runAndRecord(Command* command)
{
    wxGridUpdateLocker batch(this);
    UndoHistory::Instance().run(std::unique_ptr<Command>(command));
}

// Keys

void FTGrid::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_TAB)
    {
        OnTab(event);
        return;
    }
    if (!hasCells())
    {
        // Swallowed, but the menu accelerators still work.
        RunMenuAccelerator(this, event);
        return;
    }
    if (LongOperation::IsRunning())
        return;
    switch (key)
    {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        OnEnterKeyDown(event);
        return;
    case WXK_NUMPAD_LEFT:
        event.m_keyCode = WXK_LEFT;
        break;
    case WXK_NUMPAD_UP:
        event.m_keyCode = WXK_UP;
        break;
    case WXK_NUMPAD_RIGHT:
        event.m_keyCode = WXK_RIGHT;
        break;
    case WXK_NUMPAD_DOWN:
        event.m_keyCode = WXK_DOWN;
        break;
    case WXK_NUMPAD_PAGEUP:
        event.m_keyCode = WXK_PAGEUP;
        break;
    case WXK_NUMPAD_PAGEDOWN:
        event.m_keyCode = WXK_PAGEDOWN;
        break;
    case WXK_MENU:
    case WXK_WINDOWS_MENU:
        popup(m_menu.get(), event.GetPosition());
        break;
    default:
        if (event.ControlDown() && (key == 'C' || key == 'V' || key == 'X'))
        {
            // Cell clipboard; with Shift the tag clipboard.
            const bool tag = event.ShiftDown();
            if (key == 'C')
                tag ? RunMenuHandler(this, &FTGrid::OnCopyTag, ID_Menu_CopyTag)
                    : RunMenuHandler(this, &FTGrid::OnCopy, ID_Menu_Copy);
            else if (key == 'V')
                tag ? RunMenuHandler(this, &FTGrid::OnPasteTag, ID_Menu_PasteTag)
                    : RunMenuHandler(this, &FTGrid::OnPaste, ID_Menu_Paste);
            else
                tag ? RunMenuHandler(this, &FTGrid::OnCutTag, ID_Menu_CutTag)
                    : RunMenuHandler(this, &FTGrid::OnCut, ID_Menu_Cut);
            return;
        }
        if (OnSpecialKey(event))
            return;
        break;
    }
    event.Skip();
}

void FTGrid::OnChar(wxKeyEvent& event)
{
    if (!hasCells())
        return; // swallowed
    if (!OnSpecialKey(event))
        event.Skip();
}

bool FTGrid::OnSpecialKey(wxKeyEvent& event)
{
    switch (event.GetKeyCode())
    {
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE:
        RunMenuHandler(this, &FTGrid::OnDelete, ID_Menu_Delete);
        return true;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        return OnHome(event);
    case WXK_END:
    case WXK_NUMPAD_END:
        return OnEnd(event);
    case WXK_INSERT:
    case WXK_NUMPAD_INSERT:
    case WXK_F1:
    case WXK_F2:
    case WXK_F3:
    case WXK_F4:
    case WXK_F5:
    case WXK_F6:
    case WXK_F7:
    case WXK_F8:
    case WXK_F9:
    case WXK_F10:
    case WXK_F11:
    case WXK_F12:
    case WXK_WINDOWS_LEFT:
    case WXK_WINDOWS_RIGHT:
        // Never starts the editor (F2 is the General tag mode, not the toolkit's edit
        // key); a menu accelerator still reaches its item.
        RunMenuAccelerator(this, event);
        return true;
    default:
        return false;
    }
}

bool FTGrid::goTo(int row, int col)
{
    if (row < 0 || col < 0 || row >= GetNumberRows() || col >= GetNumberCols())
        return false;
    GoToCell(row, col); // scrolls the cell into view when the move was accepted
    return GetGridCursorRow() == row && GetGridCursorCol() == col;
}

bool FTGrid::OnHome(wxKeyEvent& event)
{
    switch (event.GetModifiers())
    {
    case wxMOD_NONE:
        goTo(0, GetGridCursorCol());
        return true;
    case wxMOD_SHIFT:
        goTo(GetGridCursorRow(), 0);
        return true;
    case wxMOD_CONTROL:
        goTo(0, 0);
        return true;
    default:
        return false;
    }
}

bool FTGrid::OnEnd(wxKeyEvent& event)
{
    const int lastRow = std::max(GetNumberRows() - 1, 0);
    const int lastCol = std::max(GetNumberCols() - 1, 0);
    switch (event.GetModifiers())
    {
    case wxMOD_NONE:
        goTo(lastRow, GetGridCursorCol());
        return true;
    case wxMOD_SHIFT:
        goTo(GetGridCursorRow(), lastCol);
        return true;
    case wxMOD_CONTROL:
        goTo(lastRow, lastCol);
        return true;
    default:
        return false;
    }
}

void FTGrid::OnEnterKeyDown(wxKeyEvent& event)
{
    wxASSERT_MSG(!m_inEnterKey, wxS("wxGrid::OnKeyDown called while already active"));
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

void FTGrid::OnTab(wxKeyEvent& event)
{
    const bool backward = event.GetModifiers() == wxMOD_SHIFT;
    const int col = GetGridCursorCol();
    if (backward ? hasCells() && col != 0 : hasCells() && col != GetNumberCols() - 1)
    {
        event.Skip();
        return;
    }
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
    if (!event.AltDown())
    {
        event.Skip();
        return;
    }
    if (LongOperation::IsRunning())
        return;
    stopEditing();
    goTo(event.GetRow(), event.GetCol());
    runCommand(kFileDragCommand);
}

void FTGrid::OnCellLeftDClick(wxGridEvent& event)
{
    if (!event.AltDown())
        event.Skip();
}

void FTGrid::OnCellRightClick(wxGridEvent& event)
{
    if (LongOperation::IsRunning())
        return;
    goTo(event.GetRow(), event.GetCol());
    showContextMenu(event.GetCol(), event.GetRow(), event.GetPosition());
}

void FTGrid::showContextMenu(int col, int row, const wxPoint& pos)
{
    if (col < 0 || col >= GetNumberCols() || row < 0 || row >= GetNumberRows())
        return;
    const int code = fieldCode(col);
    m_urlValue = GetCellValue(row, col);
    for (int id : kLaterCommands)
        if (m_menu->FindItem(id))
            m_menu->Enable(id, EnabledUnlessWaiting(id, hasCommand(id)));
    const bool url = IsUrlField(code);
    if (url)
        InsertGoByUrlItem(m_menu.get())->Enable(!m_urlValue.empty() && hasCommand(ID_Menu_GoByUrl));
    popup(m_menu.get(), pos);
    if (url)
        m_menu->Destroy(ID_Menu_GoByUrl);
}

void FTGrid::OnLabelLeftClick(wxGridEvent& event)
{
    m_pressedLabelCol = -1;
    if (event.GetCol() >= 0 && event.GetRow() < 0)
    {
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
    event.Skip();
}

void FTGrid::OnColLabelLeftUp(wxMouseEvent& event)
{
    event.Skip();
    const int pressed = m_pressedLabelCol;
    m_pressedLabelCol = -1;
    if (pressed < 0 || pressed >= GetNumberCols() || LongOperation::IsRunning())
        return;
    // Released elsewhere: no click.
    const wxPoint pos = event.GetPosition();
    if (!wxRect(GetGridColLabelWindow()->GetClientSize()).Contains(pos))
        return;
    int x = 0;
    int y = 0;
    CalcUnscrolledPosition(pos.x, 0, &x, &y);
    if (XToCol(x) == pressed)
        sortColumnRequested(pressed);
}

void FTGrid::OnLabelRightClick(wxGridEvent& event)
{
    stopEditing();
    if (event.GetRow() < 0)
    {
        FTColumnHeaderBase* set = m_colHeaderPtr->m_active;
        set->m_clickedCol = event.GetCol();
        popup(set->menu(), event.GetPosition());
        return;
    }
    for (int id : {ID_Menu_MoveRowsUp, ID_Menu_MoveRowsDown, ID_Menu_RemoveRows, ID_Menu_Apply,
                   ID_Menu_EditorWindow, ID_Menu_RenameWindow, ID_Menu_FillTagWindow})
    {
        const bool needsColumns = id != ID_Menu_EditorWindow && id != ID_Menu_RenameWindow &&
                                  id != ID_Menu_FillTagWindow;
        m_rowMenu->Enable(id, EnabledUnlessWaiting(id, hasCommand(id) && (!needsColumns || GetNumberCols() > 0)));
    }
    popup(m_rowMenu.get(), event.GetPosition());
}

void FTGrid::OnColMove(wxGridEvent& event)
{
    // The column model is the only source of the order: the grid's own move is vetoed.
    event.Veto();
    stopEditing();
    const wxPoint mouse = GetGridColLabelWindow()->ScreenToClient(wxGetMousePosition());
    int x = 0;
    int y = 0;
    CalcUnscrolledPosition(mouse.x, 0, &x, &y);
    const int under = XToCol(x);
    const int pos = under == wxNOT_FOUND ? -1 : GetColPos(under);
    FTColumnHeaderBase* set = m_colHeaderPtr->m_active;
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
    const wxString text = event.GetString();
    std::unique_ptr<GridSelFields> sel = selFields();
    runAndRecord(new CommandAssignValue(m_changer, sel.get(), text, FilesChanger::Expand::Placeholders));
}

void FTGrid::OnSelectCell(wxGridEvent& event)
{
    event.Skip();
    if (!hasCells())
        return;
    const int row = event.GetRow();
    if (row < 0 || row >= m_rowHeader->rowCount())
        m_changer.setCurrentFile(-1);
    else
        m_changer.setCurrentFile(m_rowHeader->fnumAt(row));
}

// Commands

void FTGrid::OnRowNumber(wxCommandEvent&)
{
    if (!hasCells() || LongOperation::IsRunning())
        return;
    stopEditing();
    std::unique_ptr<GridSelFields> sel = selFields();
    runAndRecord(new CommandRowNumber(m_changer, sel.get(), *m_rowHeader));
}

void FTGrid::OnRelNumber(wxCommandEvent&)
{
    if (!hasCells() || LongOperation::IsRunning())
        return;
    stopEditing();
    const int base = firstSelectedRow();
    std::unique_ptr<GridSelFields> sel = selFields();
    runAndRecord(new CommandRelNumber(m_changer, sel.get(), *m_rowHeader, base));
}

void FTGrid::OnCut(wxCommandEvent&)
{
    if (!hasCursorCell() || LongOperation::IsRunning())
        return;
    stopEditing();
    wxTheClipboard->UsePrimarySelection(false);
    if (!wxTheClipboard->Open())
        return; // nothing is cleared either
    wxTheClipboard->SetData(new wxTextDataObject(GetCellValue(GetGridCursorRow(), GetGridCursorCol())));
    wxTheClipboard->Close();
    std::unique_ptr<GridSelCursor> sel = selCursor();
    runAndRecord(new CommandAssignValue(m_changer, sel.get(), wxString(), FilesChanger::Expand::None));
}

void FTGrid::OnCopy(wxCommandEvent&)
{
    if (!hasCursorCell())
        return;
    stopEditing();
    wxTheClipboard->UsePrimarySelection(false);
    if (!wxTheClipboard->Open())
        return;
    wxTheClipboard->SetData(new wxTextDataObject(GetCellValue(GetGridCursorRow(), GetGridCursorCol())));
    wxTheClipboard->Close();
}

void FTGrid::OnPaste(wxCommandEvent&)
{
    if (!hasCells() || LongOperation::IsRunning())
        return;
    stopEditing();
    wxTheClipboard->UsePrimarySelection(false);
    if (!wxTheClipboard->Open())
        return;
    wxString text;
    if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT))
    {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            text = data.GetText();
    }
    wxTheClipboard->Close();
    if (text.empty())
        return;
    std::unique_ptr<GridSelFields> sel = selFields();
    runAndRecord(new CommandAssignValue(m_changer, sel.get(), text, FilesChanger::Expand::None));
}

void FTGrid::OnDelete(wxCommandEvent&)
{
    if (!hasCells() || LongOperation::IsRunning())
        return;
    stopEditing();
    std::unique_ptr<GridSelFields> sel = selFields();
    runAndRecord(new CommandAssignValue(m_changer, sel.get(), wxString(), FilesChanger::Expand::None));
}

void FTGrid::OnCutTag(wxCommandEvent&)
{
    if (!hasCells() || LongOperation::IsRunning())
        return;
    stopEditing();
    std::unique_ptr<GridSelCurFnum> sel = selCurFnum();
    runAndRecord(new CommandTagCut(m_changer, sel.get()));
}

void FTGrid::OnCopyTag(wxCommandEvent&)
{
    if (!hasCells() || LongOperation::IsRunning())
        return;
    stopEditing();
    MP3File* current = file(GetGridCursorRow());
    if (!current)
        return;
    MP3File* clipboard = TagClipboard::Instance();
    clipboard->copyTag(*current, CommonTag);
    clipboard->setModified(true);
}

void FTGrid::OnPasteTag(wxCommandEvent&)
{
    if (!hasCells() || LongOperation::IsRunning())
        return;
    stopEditing();
    std::unique_ptr<SelFnums> files = tagFiles();
    runAndRecord(new CommandTagPaste(m_changer, files.get()));
}

void FTGrid::OnDeleteTag(wxCommandEvent& event)
{
    if (!hasCells() || LongOperation::IsRunning())
        return;
    stopEditing();
    const int id = event.GetId();
    const TagMode mode = id == ID_Menu_DeleteAllTags ? CommonTag : id == ID_Menu_DeleteId3v1Tag ? Id3v1Tag : Id3v2Tag;
    std::unique_ptr<SelFnums> files = tagFiles();
    runAndRecord(new CommandTagDelete(m_changer, files.get(), mode));
}

void FTGrid::OnSyncTag(wxCommandEvent& event)
{
    if (!hasCells() || LongOperation::IsRunning())
        return;
    stopEditing();
    const int id = event.GetId();
    const TagSyncWay way = id == ID_Menu_CopyId3v1ToId3v2   ? SyncId3v1ToId3v2
                           : id == ID_Menu_CopyId3v2ToId3v1 ? SyncId3v2ToId3v1
                                                            : SyncBothWays;
    std::unique_ptr<SelFnums> files = tagFiles();
    runAndRecord(new CommandTagSync(m_changer, files.get(), CommonTag, way, true));
}

void FTGrid::OnChangeRegister(wxCommandEvent& event)
{
    if (!hasCells() || LongOperation::IsRunning())
        return;
    stopEditing();
    std::unique_ptr<GridSelFields> sel = selFields();
    switch (event.GetId())
    {
    case ID_Menu_Upper:
        runAndRecord(new CommandUpper(m_changer, sel.get()));
        break;
    case ID_Menu_Lower:
        runAndRecord(new CommandLower(m_changer, sel.get()));
        break;
    case ID_Menu_CapitalizeFirst:
        runAndRecord(new CommandCapitalized(m_changer, sel.get()));
        break;
    default:
        runAndRecord(new CommandAllCapitalized(m_changer, sel.get()));
        break;
    }
}

void FTGrid::OnModify(wxCommandEvent& event)
{
    if (!hasCells() || LongOperation::IsRunning())
        return;
    stopEditing();
    std::unique_ptr<GridSelFields> sel = selFields();
    switch (event.GetId())
    {
    case ID_Menu_TrimStart:
        runAndRecord(new CommandRemoveLeftSpaces(m_changer, sel.get()));
        break;
    case ID_Menu_TrimEnd:
        runAndRecord(new CommandRemoveRightSpaces(m_changer, sel.get()));
        break;
    case ID_Menu_SpacesToUnderscores:
        runAndRecord(new CommandReplaceSpaces(m_changer, sel.get()));
        break;
    default:
        runAndRecord(new CommandReplaceUnderscores(m_changer, sel.get()));
        break;
    }
}

void FTGrid::OnChangeEncoding(wxCommandEvent& event)
{
    if (!hasCells() || LongOperation::IsRunning())
        return;
    stopEditing();
    std::unique_ptr<GridSelFields> sel = selFields();
    auto command = std::make_unique<CommandEncoding>(m_changer, sel.get(), GetChangeEncoding(event.GetId()));
    if (command->isOk())
        runAndRecord(command.release());
}

void FTGrid::OnLaterCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    const bool needsCells = id == ID_Menu_MoveRowsUp || id == ID_Menu_MoveRowsDown || id == ID_Menu_RemoveRows;
    if (needsCells && !hasCells())
        return;
    if (id != ID_Menu_Play && id != ID_Menu_GoByUrl)
        stopEditing();
    runCommand(id);
}
