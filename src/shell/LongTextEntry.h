#pragma once

#include <wx/string.h>

class wxTextEntry;
class wxWindow;

// One-line text entries (a text box, a combo box's text) that take a pasted text as
// the files grid does: whole, or refused at once with the reason when it is longer
// than one change writes (TextBudget.h). The toolkit's entry holds at most 65,535
// characters and lays out all it holds, so a longer text is held beside it: the
// entry shows its first line, cut, selected and read-only; typing or Delete replaces
// the whole text, Copy and Cut take it whole, and whoever reads the entry reads it
// through EntryText.
//
// Every paste reaches the entry's paste event (the keys, its menu, Edit > Paste), so
// none goes past the check; a middle click's paste of the primary selection is made
// here, through the same check.

// Texts up to this length stay in the entry itself and are edited there.
constexpr size_t kEntryEditLimit = 8192;

// Makes `control`'s entry take long texts (once per control).
void TakeLongTexts(wxWindow* control, wxTextEntry* entry);

// The whole text of the entry: the held text while the entry shows it.
wxString EntryText(const wxTextEntry* entry);
// Sets the entry's text, held when longer than kEntryEditLimit; `notify` sends the
// toolkit's text event as a typed change would.
void SetEntryText(wxTextEntry* entry, const wxString& text, bool notify = false);
// Whether the entry holds a text longer than it shows.
bool EntryHoldsLongText(const wxTextEntry* entry);
