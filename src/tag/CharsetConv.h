#pragma once

#include <memory>
#include <wx/strconv.h>
#include <wx/string.h>

// Converters for the character-set names of the encoding menus ("WINDOWS-1251",
// "KOI8-R", "MacRoman", ...). The Mac names that the system spells differently
// are mapped to its names (MacRoman is MACINTOSH); a name the system has no
// converter for gives none.
//
// Null for the empty name and for a name without a usable converter.
std::unique_ptr<wxMBConv> MakeCharsetConv(const wxString& name);

// Reads 8-bit text held one character per byte with `conv`, all or nothing: false
// and `text` empty when a byte sequence does not decode or a character is no byte.
bool DecodeBytesStrict(const wxMBConv& conv, const wxString& bytes, wxString& text);

// Writes text as bytes of `conv` (one character per byte) when every character
// converts and the bytes read back as the same text; else false and `bytes` empty.
bool EncodeTextExact(const wxMBConv& conv, const wxString& text, wxString& bytes);
