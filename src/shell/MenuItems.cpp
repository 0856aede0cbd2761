#include "shell/MenuItems.h"

#include <wx/menu.h>

#include "shell/Resources.h"

wxMenuItem* AppendMenuItemWithLabel(wxMenu* menu, int id, const wxString& label, const wxString& imageName)
{
    auto* item = new wxMenuItem(menu, id, label, wxString(), wxITEM_NORMAL);
    // The image goes on before the item is appended, as the toolkit requires.
    if (!imageName.empty())
        item->SetBitmap(LoadPngResource(imageName));
    return menu->Append(item);
}
