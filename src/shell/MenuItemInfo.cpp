/*
 * Builds the table of menu item records on first use, then answers lookups by id. The table holds
 * the commands that have a menu label, then the encoding items. The append and insert helpers take
 * an item's label and image from that table.
 */
#include "shell/MenuItemInfo.h"

#include <wx/menu.h>

#include "CommandIds.h"
#include "shell/CommandTable.h"
#include "shell/Encodings.h"
#include "shell/ItemTable.h"
#include "shell/MenuItems.h"

namespace
{
// The commands' menu items in table order, then the encoding items (the view items,
// the change items with the same captions, "Default").
ItemTable<MenuItemInfo> MakeMiiMap()
{
    ItemTable<MenuItemInfo> table(L"MiiMap.count(id)");
    for (const CommandRecord& record : CommandRecords())
        if (!record.menu.label.empty())
            table.add(record.id, record.menu);
    for (const auto& item : EncodingItemLabels())
        table.add(item.first, MenuItemInfo{item.second, wxString()});
    return table;
}

const ItemTable<MenuItemInfo>& MiiMap()
{
    // The local static is built once, on first use; C++11 makes that start-up thread-safe.
    static const ItemTable<MenuItemInfo> table = MakeMiiMap();
    return table;
}

wxMenuItem* MakeItem(wxMenu* menu, int id)
{
    const MenuItemInfo& info = GetMenuItemInfo(id);
    return NewMenuItem(menu, id, info.label, info.image);
}
} // namespace

const MenuItemInfo& GetMenuItemInfo(int id)
{
    return MiiMap().get(id);
}

bool HasMenuItemInfo(int id)
{
    return MiiMap().has(id);
}

int MenuItemInfoCount()
{
    return static_cast<int>(MiiMap().ids().size());
}

const std::vector<int>& MenuItemIds()
{
    return MiiMap().ids();
}

wxMenuItem* AppendMenuItem(wxMenu* menu, int id)
{
    return menu->Append(MakeItem(menu, id));
}

wxMenuItem* InsertGoByUrlItem(wxMenu* menu)
{
    // Position 0 puts the item at the very top of the menu.
    return menu->Insert(0, MakeItem(menu, ID_Menu_GoByUrl));
}

wxMenuItem* AppendDefaultEncodingItem(wxMenu* menu)
{
    return menu->AppendCheckItem(ID_Menu_Enc_Default, GetMenuItemInfo(ID_Menu_Enc_Default).label, wxString());
}
