#pragma once

#include <wx/string.h>

class SelFields;

// A file name typed in a cell and one built by the rename page follow one rule,
// ValidateFileName: each character a name cannot hold becomes "_". These say what
// the rule changed, so that the user is told.

// `A file name cannot hold "/": it was replaced by "_".` (several characters:
// `"/", ":" or a control character: each was ...`); empty when the rule keeps the text.
wxString FileNameReplacedNote(const wxString& typed);

// The note for a value typed into the selected cells: empty unless one of the cells
// is validated as a file name and the rule changes the value.
wxString TypedValueNote(SelFields& sel, const wxString& value);
