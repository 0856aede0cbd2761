#pragma once

#include <utility>
#include <vector>
#include <wx/string.h>

class RecentEncodings;
class wxMenu;
class wxMenuItem;

// The 73 character sets the user can pick for 8-bit text. Entry n (1 to 73)
// belongs to the n-th view-encoding id after "Default" and to the n-th change-encoding id;
// both items carry the same caption.
constexpr int kEncodingCount = 73;

// Name (as wxCSConv takes it) and caption of entry n, 1 to kEncodingCount; empty
// texts outside that range.
wxString EncodingName(int n);
wxString EncodingCaption(int n);

// Whether the system has a converter for entry n (the charset helper is asked once
// per entry and process); entry 0, the fixed ISO-8859-1 conversion, always converts.
bool EncodingAvailable(int n);

// The character-set name of a view-encoding id: empty for "Default", the
// table entry of the encoding ids in their order; empty outside.
wxString GetEncoding(int id);
// The caption of a view-encoding id ("Default" for the default item); empty outside.
wxString GetEncodingDescription(int id);
// The character-set name of a change-encoding id; empty outside.
wxString GetChangeEncoding(int id);

// The labels of the encoding items, by id: the view items, the change items with
// the same captions, then "Default".
std::vector<std::pair<int, wxString>> EncodingItemLabels();
// Whether the id chooses a view encoding: a recent entry, "Default" or an encoding.
bool IsViewEncodingCommand(int id);

// The entries shown in the encoding menus (39 of the 73), in menu order.
std::vector<int> MenuEncodingEntries();

// A new view-encoding menu: "Default" (checked), a separator and the five groups of
// view items. Items the system cannot convert are disabled. The caller hangs it into
// its menu, which then owns it.
wxMenu* AppendViewEncodingMenu();
// A new menu of the change-encoding items in the same five groups, with no
// "Default" item; owned as above.
wxMenu* AppendChangeEncodingMenu();

// The user chose a view-encoding item of `menu` (a menu from AppendViewEncodingMenu):
// the recent entries above the separator follow `recent`, the item showing the
// current encoding is checked. Returns the view-encoding id whose charset is to be
// applied.
int ChooseViewEncoding(wxMenu* menu, RecentEncodings& recent, int id);

// The entry that opens a change-encoding menu follows the tag mode: off with the
// label "Change &Encoding" in the General mode, on in ID3v1, on as "Change &Charset"
// in ID3v2; the current-tag mode changes nothing.
void FollowTagModeInEncodingItem(wxMenuItem* item, int tagMode);
