#pragma once

#include <cstddef>
#include <vector>
#include <wx/defs.h>
#include <wx/string.h>

struct MenuEntry;
class wxMenu;
class wxMenuItem;

// Appends a normal item with the given label (a tab followed by an accelerator where
// it has one) and an empty help text; with the named PNG image when the name is not
// empty. Returns the appended item.
wxMenuItem* AppendMenuItemWithLabel(wxMenu* menu, int id, const wxString& label, const wxString& imageName);

// A new item of the given kind with that label, an empty help text and the named PNG
// image when the name is not empty; not yet in the menu.
wxMenuItem* NewMenuItem(wxMenu* menu, int id, const wxString& label, const wxString& imageName,
                        wxItemKind kind = wxITEM_NORMAL);

// The parts of a built menu that its owner keeps.
struct BuiltMenuParts
{
    wxMenu* viewEncodings = nullptr;       // the menu of a view-encodings entry
    wxMenu* changeEncodings = nullptr;     // the menu of a change-encodings entry
    wxMenuItem* changeEncodingsItem = nullptr;
    wxMenu* sortParent = nullptr;          // the menu where the sort menu goes, and its place
    size_t sortPosition = 0;
};

// A new menu from a layout (CommandTable.h): each item with its record's label (or
// the entry's own) and image; a check item checked, a radio item checked when its
// value is the current tag mode, the change-encoding entry following that mode.
// Whoever hangs it into a menu or pops it up owns it.
wxMenu* BuildMenu(const std::vector<MenuEntry>& entries, int tagMode, BuiltMenuParts& parts);
