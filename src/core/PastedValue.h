#pragma once

#include <wx/string.h>

#include "tag/MP3FieldCode.h"

// What a pasted text may become. Typed text goes through the fields' validation,
// which keeps what it can use of it (the Track field the first run of digits and
// "/", so "Side B 7" gives 7): that suits typing, where the user sees what he types.
// A paste is often a whole text copied from elsewhere, of which that run would be a
// number the user never meant. So a paste into the Track field must be a track
// number as a whole ("7", "07/12"; blanks around it aside), within the largest track
// number taken (TrackNumber.h); another is refused with the reason, nothing changed.
// Every other field takes a paste as the budget allows.

// Whether a paste of `text` may be written into a field of `code`; when not, tells the
// user why (through the prompter) and returns false. A track number is, blanks around
// it aside, digits, or digits, "/" and digits, each number within the largest track
// number.
bool AdmitPastedValue(MP3FieldCode code, const wxString& text);

// The same where the value is a pattern (the batch editor's rows): a pattern that
// expands a placeholder is taken too.
bool AdmitPastedPattern(MP3FieldCode code, const wxString& text);
