/*
 * Fills the about box's record: the product name, a fixed version text, a description and a
 * compiled-in icon name.
 */
#include "core/AboutInfo.h"

#include "core/AppNames.h"

AboutInfo MakeAboutInfo()
{
    AboutInfo info;
    info.name = GetProductName();
    info.version = wxString::Format(wxS("%d.%d"), 1, 9);
    info.description = wxS("\nThis program is created to edit tags in MP3 files.");
    info.iconName = wxS("lvx_48.png");
    return info;
}
