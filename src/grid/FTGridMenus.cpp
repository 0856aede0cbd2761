/*
 * Builds the cell and row popup menus once, in the tag mode current at construction, and keeps the
 * cell menu's encoding item following later tag modes. Before a popup, prepare walks the menu tree
 * and enables each command-table item by the met bits.
 */
#include "grid/FTGridMenus.h"

#include <wx/menu.h>

#include "shell/CommandTable.h"
#include "shell/Encodings.h"
#include "shell/MenuItemInfo.h"
#include "shell/MenuItems.h"
#include "tag/CurrentTagMode.h"

FTGridMenus::FTGridMenus()
{
    BuiltMenuParts parts;
    const TagMode mode = CurrentTagMode::Instance()->mode();
    // Both builds fill the same parts record, so the encoding item is read after the cell build,
    // before the row build reuses it.
    m_cell.reset(BuildMenu(GridCellMenuLayout(), mode, parts));
    m_encodingItem = parts.changeEncodingsItem;
    m_row.reset(BuildMenu(GridRowMenuLayout(), mode, parts));
}

FTGridMenus::~FTGridMenus() = default;

void FTGridMenus::onTagMode(TagMode mode)
{
    FollowTagModeInEncodingItem(m_encodingItem, mode);
}

void FTGridMenus::prepare(wxMenu* menu, unsigned met)
{
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        if (item->IsSubMenu())
            prepare(item->GetSubMenu(), met);
        else if (!item->IsSeparator() && FindCommand(item->GetId()))
            item->Enable(CommandEnabled(item->GetId(), met));
    }
}

wxMenuItem* FTGridMenus::insertGoByUrl(bool hasAddress)
{
    wxMenuItem* item = InsertGoByUrlItem(m_cell.get());
    item->Enable(hasAddress);
    return item;
}

void FTGridMenus::removeGoByUrl(wxMenuItem* item)
{
    // A null item is ignored.
    if (item)
        m_cell->Destroy(item);
}
