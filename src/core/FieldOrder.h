#pragma once

#include <cstddef>
#include <string_view>
#include <vector>
#include <wx/string.h>

#include "tag/MP3FieldCode.h"

class FilesChanger;

// Orders field values as the files store them: durations, bit rates,
// frequencies and sizes as decimal numbers, years and similar fields by their
// leading number, tracks by number and then by the total after '/', the rest as
// text (by character code, so letter case counts). Digits are the ASCII digits.

// True when `a` sorts before `b`.
typedef bool (*LessFieldFunc)(const wxString& a, const wxString& b);

bool LessText(const wxString& a, const wxString& b);
bool LessNumber(const wxString& a, const wxString& b);
bool LessLeadingNumber(const wxString& a, const wxString& b);
bool LessTrack(const wxString& a, const wxString& b);

// The same orders on characters read in place.
typedef bool (*LessViewFunc)(std::wstring_view a, std::wstring_view b);
bool LessTextView(std::wstring_view a, std::wstring_view b);
bool LessNumberView(std::wstring_view a, std::wstring_view b);
bool LessLeadingNumberView(std::wstring_view a, std::wstring_view b);
bool LessTrackView(std::wstring_view a, std::wstring_view b);

// The less function of each field code 0 to 42.
extern const LessFieldFunc LessFunc[43];

// Compares two file numbers by one field's raw value (MP3File::getField: the
// file fields or the file's current tag).
struct FieldLess
{
    const FilesChanger* changer;
    MP3FieldCode code;
    LessFieldFunc less;

    bool operator()(int lhs, int rhs) const;
};

// The comparator of a field; code 0 to 42.
FieldLess GetLessFieldFunc(const FilesChanger& changer, MP3FieldCode code);
// The order of a field on characters read in place (LessTextView beyond 42).
LessViewFunc GetLessViewFunc(MP3FieldCode code);

// Stable sort of file numbers by a field. Descending sorts the sequence read
// from its end with the same comparator, so that in both directions files with
// equal values keep their previous relative order.
void SortFnumsByField(std::vector<int>& fnums, const FieldLess& less, bool ascending);
