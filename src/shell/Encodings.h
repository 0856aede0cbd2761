#pragma once

#include <vector>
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

// Whether the system has a converter for entry n (the charset helper is asked);
// entry 0, the fixed ISO-8859-1 conversion, always converts.
bool EncodingAvailable(int n);

// The character-set name of a view-encoding id: empty for "Default" (6193), entry
// id - 6193 for 6194 to 6266; empty outside.
wxString GetEncoding(int id);
// The caption of a view-encoding id ("Default" for 6193); empty outside.
wxString GetEncodingDescription(int id);
// The character-set name of a change-encoding id (6267 to 6339); empty outside.
wxString GetChangeEncoding(int id);

// The entries shown in the encoding menus (39 of the 73), in menu order.
std::vector<int> MenuEncodingEntries();

// A new view-encoding menu: "Default" (checked), a separator and the five groups of
// view items. Items the system cannot convert are disabled. The caller hangs it into
// its menu, which then owns it.
wxMenu* AppendViewEncodingMenu();
// A new menu of the change-encoding items in the same five groups, with no
// "Default" item; owned as above.
wxMenu* AppendChangeEncodingMenu();
