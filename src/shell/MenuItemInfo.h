#pragma once

#include <vector>
#include <wx/string.h>

class wxMenu;
class wxMenuItem;

// What a menu item looks like: its label (caption with "&" mnemonic, then a tab and
// the accelerator where it has one) and the name of its 16-pixel image (may be empty).
struct MenuItemInfo
{
    wxString label;
    wxString image;
};

// The record of a command id in the menu-item table. An id the table does not
// hold is a caller's error; the table's first record is returned for it.
const MenuItemInfo& GetMenuItemInfo(int id);
// Whether the table holds the id.
bool HasMenuItemInfo(int id);
// Number of records in the table, and their ids in table order.
int MenuItemInfoCount();
const std::vector<int>& MenuItemIds();

// Appends a normal item with the table's label and image for the id, empty help.
wxMenuItem* AppendMenuItem(wxMenu* menu, int id);
// Inserts "Go by URL" with its image at position 0; returns the item.
wxMenuItem* InsertGoByUrlItem(wxMenu* menu);
// Appends "Default" as a check item with the table's label, no image.
wxMenuItem* AppendDefaultEncodingItem(wxMenu* menu);
