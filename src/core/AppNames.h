#pragma once

#include <wx/string.h>

// The fixed texts naming the program: the vendor and application names of the
// settings store, the window title, the about box.
wxString GetCompanyName();
wxString GetProductName();
