/*
 * Keeps the files grid's sort field and direction, the grid's sort indicator and the sort menu in
 * step. sort reorders the row header's rows and repaints; reset and changes of columns or tag mode
 * only move the indicator and rebuild or recheck the menu. A column entry's id is ID_Menu_ColMin
 * plus its visible index, so the entries are rebuilt whenever the visible columns change.
 */
#include "grid/FTGridSortController.h"

#include "CommandIds.h"
#include "grid/FTColumnHeader.h"
#include "grid/FTColumnHeaderBase.h"
#include "grid/FTGrid.h"
#include "grid/FTRowHeader.h"
#include "tag/CurrentTagMode.h"

FTGridSortController::FTGridSortController(FTRowHeader* rowHeader, FTColumnHeader* colHeader, FTGrid* grid)
    : m_rowHeader(rowHeader), m_colHeader(colHeader), m_grid(grid), m_menu(new wxMenu)
{
    buildMenu();
    // A tag-mode change goes through followColumns, which moves the indicator and rebuilds the
    // column entries.
    m_tagModeConn = CurrentTagMode::Instance()->changed.connect([this](TagMode mode) { onTagModeChanged(mode); });
}

FTGridSortController::~FTGridSortController()
{
    m_tagModeConn.disconnect();
    // After releaseMenu the menu is no longer deleted here.
    if (m_ownsMenu)
        delete m_menu;
}

wxMenu* FTGridSortController::releaseMenu()
{
    m_ownsMenu = false;
    return m_menu;
}

void FTGridSortController::sort(MP3FieldCode code, bool ascending)
{
    // Asking for the current sort again, or sorting an empty grid, skips the work but still
    // rechecks the menu.
    if (!(code == m_code && ascending == m_ascending) && m_grid->GetNumberRows() > 0)
    {
        const int v = m_colHeader->m_active->m_colMgr.visIndexByCode(code);
        // A field with no visible column leaves the sort state unchanged.
        if (v != -1)
        {
            m_code = code;
            m_ascending = ascending;
            // Editing is ended before the rows move under the editor.
            m_grid->stopEditing();
            m_grid->SetSortingColumn(v, ascending);
            m_rowHeader->sort(ascending, code);
            m_grid->ForceRefresh();
        }
    }
    updateMenu();
}

void FTGridSortController::reset()
{
    m_code = MP3FieldCode::Marker;
    m_ascending = true;
    m_grid->UnsetSortingColumn();
    updateMenu();
}

void FTGridSortController::followColumns()
{
    // If the sort field has lost its visible column, only the indicator goes; m_code is kept, so
    // the indicator returns when the column is shown again.
    const int v = m_colHeader->m_active->m_colMgr.visIndexByCode(m_code);
    if (v == -1)
        m_grid->UnsetSortingColumn();
    else
        m_grid->SetSortingColumn(v, m_ascending);
    buildMenu();
}

void FTGridSortController::onTagModeChanged(TagMode)
{
    followColumns();
}

void FTGridSortController::onColumnsChanged()
{
    followColumns();
}

void FTGridSortController::clearMenu()
{
    // The item at position 0 is destroyed until none are left.
    while (m_menu->GetMenuItemCount() > 0)
        m_menu->Destroy(m_menu->FindItemByPosition(0));
}

void FTGridSortController::buildMenu()
{
    // The direction items' enabled state survives the rebuild; on the first build there is no item
    // yet, so they start enabled.
    wxMenuItem* ascending = m_menu->FindItem(ID_Menu_SortAscending);
    const bool enabled = ascending ? ascending->IsEnabled() : true;
    clearMenu();
    m_menu->AppendCheckItem(ID_Menu_SortAscending, wxS("Ascending"))->Check(m_ascending);
    m_menu->AppendCheckItem(ID_Menu_SortDescending, wxS("Descending"))->Check(!m_ascending);
    m_menu->AppendSeparator();
    m_menu->Enable(ID_Menu_SortAscending, enabled);
    m_menu->Enable(ID_Menu_SortDescending, enabled);

    const ColumnsManager& columns = m_colHeader->m_active->m_colMgr;
    // Columns beyond the id range up to ID_Menu_ColMax get no entry.
    for (int v = 0; v < columns.visCount() && ID_Menu_ColMin + v <= ID_Menu_ColMax; ++v)
    {
        const FTColHeaderItem& item = columns.visCol(v).first;
        wxMenuItem* entry = m_menu->AppendCheckItem(ID_Menu_ColMin + v, item.title);
        entry->Check(item.code == m_code);
        entry->Enable(enabled);
    }
}

void FTGridSortController::updateMenu()
{
    const ColumnsManager& columns = m_colHeader->m_active->m_colMgr;
    for (wxMenuItem* item : m_menu->GetMenuItems())
    {
        // An id below ID_Menu_ColMin gives a negative v and is skipped; the separator is not
        // checkable and is skipped too.
        const int v = item->GetId() - ID_Menu_ColMin;
        if (v >= 0 && item->IsCheckable())
            item->Check(v < columns.visCount() && columns.visCol(v).first.code == m_code);
    }
    m_menu->Check(ID_Menu_SortAscending, m_ascending);
    m_menu->Check(ID_Menu_SortDescending, !m_ascending);
}

bool FTGridSortController::Handles(int id)
{
    // Both ranges are inclusive.
    return (id >= ID_Menu_SortAscending && id <= ID_Menu_SortDescending) || (id >= ID_Menu_ColMin && id <= ID_Menu_ColMax);
}

void FTGridSortController::onSortEvent(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == ID_Menu_SortAscending || id == ID_Menu_SortDescending)
    {
        // A direction item keeps the current field.
        sort(m_code, id == ID_Menu_SortAscending);
        return;
    }
    wxASSERT_MSG(id >= ID_Menu_ColMin && id <= ID_Menu_ColMax,
                 wxS("evt.GetId() >= ID_Menu_ColMin && evt.GetId() <= ID_Menu_ColMax"));
    const ColumnsManager& columns = m_colHeader->m_active->m_colMgr;
    const int v = id - ID_Menu_ColMin;
    // An id past the visible columns changes nothing.
    if (v < 0 || v >= columns.visCount())
        return;
    // Choosing a column keeps the current direction.
    sort(columns.visCol(v).first.code, m_ascending);
}
