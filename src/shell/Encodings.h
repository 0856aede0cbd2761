#pragma once

#include <wx/string.h>

class wxMenu;

// The 73 character sets the user can pick for 8-bit text. Entry n (1 to 73)
// belongs to the view-encoding id 6193 + n and to the change-encoding id 6266 + n;
// both items carry the same caption.
constexpr int kEncodingCount = 73;

// Name (as wxCSConv takes it) and caption of entry n, 1 to kEncodingCount; empty
// texts outside that range.
wxString EncodingName(int n);
wxString EncodingCaption(int n);

// The character-set name of a change-encoding id (6267 to 6339); empty outside.
wxString GetChangeEncoding(int id);

// A new menu of the change-encoding items in five groups by script, with no
// "Default" item; the caller appends it under its own label and owns it.
wxMenu* AppendChangeEncodingMenu();
