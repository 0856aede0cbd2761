/*
 * Turns a menu layout into toolkit menus. BuildMenu walks the entries in order, recursing for
 * submenus. It records the encoding menus and the sort marker in the caller's BuiltMenuParts, and
 * NewMenuItem gives each item its image before it is added.
 */
#include "shell/MenuItems.h"

#include <wx/menu.h>

#include "shell/CommandTable.h"
#include "shell/Encodings.h"
#include "shell/MenuItemInfo.h"
#include "shell/Resources.h"

wxMenuItem* NewMenuItem(wxMenu* menu, int id, const wxString& label, const wxString& imageName, wxItemKind kind)
{
    auto* item = new wxMenuItem(menu, id, label, wxString(), kind);
    // The image goes on before the item is added, as the toolkit requires.
    if (!imageName.empty())
        item->SetBitmap(LoadPngResource(imageName));
    return item;
}

wxMenuItem* AppendMenuItemWithLabel(wxMenu* menu, int id, const wxString& label, const wxString& imageName)
{
    return menu->Append(NewMenuItem(menu, id, label, imageName));
}

wxMenu* BuildMenu(const std::vector<MenuEntry>& entries, int tagMode, BuiltMenuParts& parts)
{
    auto* menu = new wxMenu;
    for (const MenuEntry& entry : entries)
    {
        switch (entry.kind)
        {
        case MenuEntry::Item:
            // With no caption of its own, the item takes the table's label and image.
            if (entry.caption.empty())
                AppendMenuItem(menu, entry.id);
            else
                AppendMenuItemWithLabel(menu, entry.id, entry.caption, GetMenuItemInfo(entry.id).image);
            break;
        case MenuEntry::Check:
            // A check item starts checked when its layout value is nonzero.
            menu->AppendCheckItem(entry.id, GetMenuItemInfo(entry.id).label, wxString())->Check(entry.value != 0);
            break;
        case MenuEntry::Radio:
            menu->AppendRadioItem(entry.id, GetMenuItemInfo(entry.id).label, wxString())
                ->Check(entry.value == tagMode);
            break;
        case MenuEntry::Separator:
            menu->AppendSeparator();
            break;
        case MenuEntry::Submenu:
        {
            // Submenus write into the same parts, so a marker anywhere in the tree reaches the
            // caller; if a marker occurs twice, the later one wins.
            wxMenu* sub = BuildMenu(entry.entries, tagMode, parts);
            wxMenuItem* item = NewMenuItem(menu, wxID_ANY, entry.caption, entry.image);
            item->SetSubMenu(sub);
            menu->Append(item);
            break;
        }
        case MenuEntry::ViewEncodings:
            parts.viewEncodings = AppendViewEncodingMenu();
            menu->Append(wxID_ANY, entry.caption, parts.viewEncodings);
            break;
        case MenuEntry::ChangeEncodings:
            parts.changeEncodings = AppendChangeEncodingMenu();
            parts.changeEncodingsItem = menu->Append(wxID_ANY, wxS("Change &Encoding"), parts.changeEncodings);
            FollowTagModeInEncodingItem(parts.changeEncodingsItem, tagMode);
            break;
        case MenuEntry::SortMenu:
            parts.sortParent = menu;
            // The marker adds no item. It records how many items come before it, so a sort menu
            // inserted later lands where the marker stood, before any entries that follow it.
            parts.sortPosition = menu->GetMenuItemCount();
            break;
        }
    }
    return menu;
}
