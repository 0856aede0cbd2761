#include "shell/MenuItems.h"

#include <wx/menu.h>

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
