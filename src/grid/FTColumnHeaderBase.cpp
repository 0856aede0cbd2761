/*
 * One column set's side of the files grid: its ColumnsManager, a width manager made for each grid
 * it is given, and the header's popup menu. Menu commands reach this object as the menu's next
 * handler. Toggling a column changes the manager's order first, then inserts or deletes the grid
 * column at the returned visible index and re-emits the change. The menu and width manager exist
 * only after setGrid.
 */
#include "grid/FTColumnHeaderBase.h"

#include <algorithm>
#include <wx/grid.h>
#include <wx/menu.h>

#include "CommandIds.h"
#include "grid/FTGridCellRenderers.h"
#include "shell/MenuItems.h"

FTColumnHeaderBase::FTColumnHeaderBase(const wxString& name, const FTColHeaderStaticArray& columns,
                                       std::vector<CellEditorFactory> factories)
    : m_colMgr(columns, std::move(factories), name), m_name(name)
{
    // Column item ids run from ID_Menu_ColMin, one per record index, so one range binding serves
    // them all.
    Bind(wxEVT_MENU, &FTColumnHeaderBase::onAutosize, this, ID_Menu_Autosize);
    Bind(wxEVT_MENU, &FTColumnHeaderBase::onSizeByDefault, this, ID_Menu_SizeByDefault);
    Bind(wxEVT_MENU, &FTColumnHeaderBase::onCustomize, this, ID_Menu_Customize);
    Bind(wxEVT_MENU, &FTColumnHeaderBase::onToggleColumn, this, ID_Menu_ColMin, ID_Menu_ColMax);
    Bind(wxEVT_MENU, &FTColumnHeaderBase::onSortMenu, this, ID_Menu_SortAscending, ID_Menu_SortDescending);
}

FTColumnHeaderBase::~FTColumnHeaderBase()
{
    // The menu must stop forwarding to this object before the object is destroyed.
    if (m_menu)
        m_menu->SetNextHandler(nullptr);
    m_menu.reset();
    m_widthMgr.reset();
}

void FTColumnHeaderBase::setGrid(wxGrid* grid)
{
    m_grid = grid;
    m_widthMgr.reset(); // the old one writes its settings first
    m_widthMgr = std::make_unique<WidthManager>(grid, m_colMgr, m_name);
    initMenu();
}

void FTColumnHeaderBase::fitSize()
{
    wxASSERT_MSG(m_grid, wxS("m_grid"));
    if (m_widthMgr)
        m_widthMgr->fitSize();
}

void FTColumnHeaderBase::initMenu()
{
    // Ids are ID_Menu_ColMin plus the record index; records past the id range get no menu item.
    wxASSERT_MSG((ID_Menu_ColMax - ID_Menu_ColMin + 1) >= (int)m_colMgr.colCount(),
                 wxS("(ID_Menu_ColMax - ID_Menu_ColMin + 1) >= (int)m_colMgr.colCount()"));
    if (m_menu)
        m_menu->SetNextHandler(nullptr);
    m_menu = std::make_unique<wxMenu>();
    wxMenu* top = m_menu.get();
    top->Append(ID_Menu_SortAscending, wxS("Sort ascending"));
    top->Append(ID_Menu_SortDescending, wxS("Sort descending"));
    top->AppendSeparator();

    wxMenu* current = top;
    const int count = std::min(m_colMgr.colCount(), ID_Menu_ColMax - ID_Menu_ColMin + 1);
    for (int i = 0; i < count; ++i)
    {
        const FTColHeaderItem& item = m_colMgr.col(i).first;
        if (item.code == MP3FieldCode::Marker)
        {
            current->AppendSeparator();
            // After a "more" separator, every later record goes into the submenu.
            if (item.title == wxS("more"))
            {
                auto* more = new wxMenu;
                current->AppendSubMenu(more, wxS("More"));
                current = more;
            }
            continue;
        }
        current->AppendCheckItem(ID_Menu_ColMin + i, item.title)->Check(item.visible);
    }

    top->AppendSeparator();
    AppendMenuItemWithLabel(top, ID_Menu_Customize, wxS("Customize columns..."), wxS("columns16.png"));
    top->AppendSeparator();
    // "Size by default" is disabled while autosizing is on, both here and in onAutosize.
    const bool autosize = m_widthMgr && m_widthMgr->isAutosize();
    top->AppendCheckItem(ID_Menu_Autosize, wxS("Autosizing"))->Check(autosize);
    top->Append(ID_Menu_SizeByDefault, wxS("Size by default"))->Enable(!autosize);

    // The menu's commands reach this set's handlers.
    top->SetNextHandler(this);
}

void FTColumnHeaderBase::updateColAttrs()
{
    if (!m_grid)
        return;
    // Bounded by both counts, in case the grid has fewer columns than the set shows.
    for (int v = 0; v < m_colMgr.visCount() && v < m_grid->GetNumberCols(); ++v)
        updateColAttr(v);
    if (m_menu)
    {
        // Sorting needs at least one row.
        const bool rows = m_grid->GetNumberRows() > 0;
        m_menu->Enable(ID_Menu_SortAscending, rows);
        m_menu->Enable(ID_Menu_SortDescending, rows);
    }
}

void FTColumnHeaderBase::updateColAttr(int visIndex)
{
    const auto column = m_colMgr.visCol(visIndex);
    const FTColHeaderItem& item = column.first;
    // A new attribute for each column replaces the old one; the factory's editor, when the record
    // has one, is made fresh too.
    auto* attr = new wxGridCellAttr;
    attr->SetOverflow(false);
    if (column.second)
        attr->SetEditor(column.second());
    switch (item.code)
    {
    case MP3FieldCode::Rating:
        attr->SetRenderer(new FTGridCellRatingRenderer);
        break;
    case MP3FieldCode::Art:
        attr->SetRenderer(new FTGridCellArtRenderer(FTGridCellArtRenderer::Pictures));
        break;
    case MP3FieldCode::Lyrics:
        attr->SetRenderer(new FTGridCellArtRenderer(FTGridCellArtRenderer::Lyrics));
        break;
    default:
        break; // the grid's default renderer
    }
    if (item.readOnly)
    {
        attr->SetReadOnly();
        attr->SetTextColour(wxColour(127, 127, 127));
    }
    attr->SetAlignment(item.align, wxALIGN_BOTTOM);
    m_grid->SetColAttr(visIndex, attr); // takes the reference
}

void FTColumnHeaderBase::onToggleColumn(wxCommandEvent& event)
{
    // Example: id ID_Menu_ColMin + 2 is record 2, Artist in the general set; separators and ids
    // past the set are ignored.
    const int index = event.GetId() - ID_Menu_ColMin;
    if (index < 0 || index >= m_colMgr.colCount() || m_colMgr.col(index).first.code == MP3FieldCode::Marker)
        return;
    // The event carries the item's new check state.
    const bool shown = event.IsChecked();
    const int pos = m_colMgr.setVisible(index, shown);
    applyColumnShown(pos, shown);
    // Announced by title so the dialog, whose lists are sorted, can find its item.
    columnToggled(m_colMgr.col(index).first.title, shown);
}

void FTColumnHeaderBase::onDialogToggle(const wxString& title, bool shown)
{
    if (!m_menu)
        return;
    const int id = m_menu->FindItem(title);
    // The title is looked up in the menu so the record index can be taken back from the item id.
    if (id == wxNOT_FOUND || id < ID_Menu_ColMin || id > ID_Menu_ColMax)
        return;
    wxMenuItem* item = m_menu->FindItem(id);
    // Unchanged marks stop here, since the dialog announces every title on "&Ok".
    if (!item || item->IsChecked() == shown)
        return;
    item->Check(shown);
    const int pos = m_colMgr.setVisible(id - ID_Menu_ColMin, shown);
    // An inactive set only records the change and leaves the grid alone.
    if (m_active)
        applyColumnShown(pos, shown);
}

void FTColumnHeaderBase::applyColumnShown(int pos, bool shown)
{
    // pos -1 comes from hiding a record that was not shown.
    if (!m_grid || pos < 0)
        return;
    if (shown)
    {
        const int before = m_grid->GetNumberCols();
        m_grid->InsertCols(pos, 1);
        updateColAttr(pos);
        if (m_widthMgr)
            m_widthMgr->applyWidth(pos);
        // noColumnsChanged fires only when the grid goes from zero columns to one, or from one to
        // zero.
        if (before == 0)
            noColumnsChanged(false);
    }
    else
    {
        m_grid->DeleteCols(pos, 1);
        if (m_grid->GetNumberCols() == 0)
            noColumnsChanged(true);
    }
    columnsChanged();
}

void FTColumnHeaderBase::onSortMenu(wxCommandEvent& event)
{
    // m_clickedCol must be a visible index; otherwise the menu does nothing.
    if (m_clickedCol < 0 || m_clickedCol >= m_colMgr.visCount())
        return;
    // The clicked column's field is sent, ascending for the first sort item and descending for the
    // second.
    sortRequested(m_colMgr.visCol(m_clickedCol).first.code, event.GetId() == ID_Menu_SortAscending);
}

void FTColumnHeaderBase::onAutosize(wxCommandEvent& event)
{
    const bool checked = event.IsChecked();
    if (m_menu)
        m_menu->Enable(ID_Menu_SizeByDefault, !checked);
    if (m_widthMgr)
        m_widthMgr->setAutosize(checked);
}

void FTColumnHeaderBase::onSizeByDefault(wxCommandEvent&)
{
    if (m_widthMgr)
        m_widthMgr->sizeByDefault();
}

void FTColumnHeaderBase::onCustomize(wxCommandEvent&)
{
    customizeRequested();
}
