#pragma once

#include <wx/defs.h>
#include <wx/string.h>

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
