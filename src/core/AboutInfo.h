#pragma once

#include <wx/string.h>

// What the about box shows; the window layer turns it into the toolkit's about box.
struct AboutInfo
{
    wxString name;        // the product name
    wxString version;     // "1.9"
    wxString description; // starts with a line break
    wxString iconName;    // compiled-in image, "lvx_48.png"
};

AboutInfo MakeAboutInfo();
