#pragma once

#include <wx/string.h>

// The 126 genre names by number and the conversions between numbers, names and
// the texts of the ID3v2 genre frame (TCON).
class Id3Genres
{
public:
    enum : unsigned { Count = 126 };

    // Names by genre number.
    static const wxChar* const Genres[Count];
    // The same names in ascending order of their UTF-16 code units.
    static const wxChar* const GenresSorted[Count];
    // Genre number of the name at the same position of GenresSorted.
    static const unsigned char Nums[Count];

    // The name of a genre number; empty outside 0-125.
    static wxString Name(unsigned number);
    // The name at a position of the sorted list; empty outside 0-125.
    static wxString SortedName(unsigned position);
    // The number of a genre name (exact, case-sensitive); -1 when there is none.
    static int Num(const wxString& name);
    // The name of the number, or the number in decimal when it has none.
    static wxString NumToText(int number);
    // "(n)name" for a genre name, any other text unchanged.
    static wxString TextToTcon(const wxString& text);
    // The text shown for a stored TCON value.
    static wxString TconToText(const wxString& value);
    // Splits a TCON value into a leading "(n)" number (-1 when none) and the rest.
    static void SplitToNumAndRefinement(const wxString& field, int& number, wxString& refinement);
};
