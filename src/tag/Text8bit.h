#pragma once

#include <string>
#include <wx/string.h>

// The fixed 8-bit conversion for file content (ISO-8859-1): every byte is one
// character U+0000-U+00FF and converts back to the same byte, whatever the locale.
wxString Latin1ToString(const char* bytes, size_t n);
inline wxString Latin1ToString(const std::string& bytes) { return Latin1ToString(bytes.data(), bytes.size()); }

// False (and `out` cleared) when a character lies above U+00FF.
bool StringToLatin1(const wxString& text, std::string& out);

// Locale-independent decimal helpers (ASCII digits only).
bool ParseInt64(const wxString& text, long long& out);   // whole text, optional sign
wxString FormatInt(long long v);

// Stores a new text without copying it: the toolkit's string has no move
// assignment, so `to = Make()` would copy (and allocate) once more.
inline void TakeText(wxString& to, wxString from)
{
    to.swap(from);
}
