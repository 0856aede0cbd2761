#pragma once

#include <functional>
#include <wx/string.h>

class wxTextEntry;
class wxWindow;

// Text entries (a text box, a combo box's text, a multi-line text) that take a pasted
// text as the files grid does: whole, or refused at once with the reason when it is
// longer than one change writes (TextBudget.h). The toolkit's one-line entry holds at
// most 65,535 characters, and every entry lays out all it holds, so a text longer than
// the entry edits is held beside it: the entry shows its first line (a multi-line
// entry its first lines), cut, selected and read-only; typing or Delete replaces the
// whole text, Copy and Cut take it whole, and whoever reads the entry reads it through
// EntryText.
//
// Every paste reaches the entry's paste event (the keys, its menu, Edit > Paste), so
// none goes past the check; a middle click's paste of the primary selection is made
// here, through the same check.

// Texts up to this length stay in the entry itself and are edited there.
constexpr size_t kEntryEditLimit = 8192;

// Whether a paste may leave this text in the entry; one that may not tells the user
// why, and the entry stays as it was.
using PasteCheck = std::function<bool(const wxString& text)>;

// Makes `control`'s entry take long texts (once per control): texts up to `editLimit`
// characters are edited in the entry itself, and a paste passes `check` too.
void TakeLongTexts(wxWindow* control, wxTextEntry* entry, size_t editLimit = kEntryEditLimit,
                   PasteCheck check = nullptr);

// The whole text of the entry: the held text while the entry shows it.
wxString EntryText(const wxTextEntry* entry);
// Sets the entry's text, held when longer than the entry edits; `notify` sends the
// toolkit's text event as a typed change would.
void SetEntryText(wxTextEntry* entry, const wxString& text, bool notify = false);
// Whether the entry holds a text longer than it shows.
bool EntryHoldsLongText(const wxTextEntry* entry);
