#include "core/FieldOrder.h"

#include <algorithm>
#include <wx/debug.h>

#include "core/FilesChanger.h"
#include "tag/MP3File.h"

namespace
{
bool IsDigit(wxUniChar c)
{
    return c >= wxUniChar('0') && c <= wxUniChar('9');
}

size_t SkipZeros(const wxString& s, size_t pos)
{
    while (pos < s.length() && s[pos] == wxUniChar('0'))
        ++pos;
    return pos;
}

size_t SkipDigits(const wxString& s, size_t pos)
{
    while (pos < s.length() && IsDigit(s[pos]))
        ++pos;
    return pos;
}

// Compares a[ab, ae) with b[bb, be) as numbers without leading zeros: the
// shorter is smaller, equal lengths compare character by character.
// -1, 0 or 1.
int CompareDigitRuns(const wxString& a, size_t ab, size_t ae, const wxString& b, size_t bb, size_t be)
{
    const size_t la = ae - ab;
    const size_t lb = be - bb;
    if (la != lb)
        return la < lb ? -1 : 1;
    for (size_t i = 0; i < la; ++i)
    {
        const wxUniChar ca = a[ab + i];
        const wxUniChar cb = b[bb + i];
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return 0;
}

bool StartsWithNonDigit(const wxString& s)
{
    return !s.empty() && !IsDigit(s[0]);
}

// The first steps shared by LessLeadingNumber and LessTrack: compares the
// leading numbers and reports where each ends. -1, 0, 1.
int CompareLeadingNumbers(const wxString& a, const wxString& b, size_t& aEnd, size_t& bEnd)
{
    const size_t ab = SkipZeros(a, 0);
    const size_t bb = SkipZeros(b, 0);
    aEnd = SkipDigits(a, ab);
    bEnd = SkipDigits(b, bb);
    return CompareDigitRuns(a, ab, aEnd, b, bb, bEnd);
}
} // namespace

bool LessText(const wxString& a, const wxString& b)
{
    // Ordinal: by code point, a proper prefix first.
    return a.compare(b) < 0;
}

bool LessNumber(const wxString& a, const wxString& b)
{
    const size_t ab = SkipZeros(a, 0);
    const size_t bb = SkipZeros(b, 0);
    return CompareDigitRuns(a, ab, a.length(), b, bb, b.length()) < 0;
}

bool LessLeadingNumber(const wxString& a, const wxString& b)
{
    if (StartsWithNonDigit(a) || StartsWithNonDigit(b))
        return LessText(a, b);
    size_t ae = 0;
    size_t be = 0;
    const int cmp = CompareLeadingNumbers(a, b, ae, be);
    if (cmp != 0)
        return cmp < 0;
    return LessText(a.Mid(ae), b.Mid(be));
}

bool LessTrack(const wxString& a, const wxString& b)
{
    if (StartsWithNonDigit(a) || StartsWithNonDigit(b))
        return LessText(a, b);
    size_t ae = 0;
    size_t be = 0;
    const int cmp = CompareLeadingNumbers(a, b, ae, be);
    if (cmp != 0)
        return cmp < 0;
    const wxUniChar slash('/');
    if (ae < a.length() && be < b.length() && a[ae] == slash && b[be] == slash)
        return LessLeadingNumber(a.Mid(ae + 1), b.Mid(be + 1));
    return LessText(a.Mid(ae), b.Mid(be));
}

const LessFieldFunc LessFunc[43] = {
    LessText,          // 0 Filename
    LessText,          // 1 Directory
    LessNumber,        // 2 Duration
    LessNumber,        // 3 Bitrate
    LessText,          // 4 Mode
    LessNumber,        // 5 Frequency
    LessNumber,        // 6 File size
    LessText,          // 7 Title
    LessText,          // 8 Artist
    LessText,          // 9 Album
    LessLeadingNumber, // 10 Year
    LessText,          // 11 Genre
    LessTrack,         // 12 Track
    LessText,          // 13 Comment
    LessText,          // 14 Writer
    LessText,          // 15 Lyrics
    LessText,          // 16 Art
    LessText,          // 17 Original filename
    LessLeadingNumber, // 18 Audio length
    LessLeadingNumber, // 19 BMP
    LessLeadingNumber, // 20 Play counter
    LessLeadingNumber, // 21 Rating
    LessText,          // 22 Content group
    LessText,          // 23 Subtitle
    LessText,          // 24 Band
    LessText,          // 25 Conductor
    LessText,          // 26 Remixed by
    LessText,          // 27 Original artist
    LessText,          // 28 Composer
    LessText,          // 29 Original album
    LessText,          // 30 Original year
    LessText,          // 31 Original writer
    LessText,          // 32 Encoded by
    LessText,          // 33 Publisher
    LessText,          // 34 Copyright
    LessText,          // 35 File owner
    LessText,          // 36 Audio file web page
    LessText,          // 37 Artist web page
    LessText,          // 38 Audio source web page
    LessText,          // 39 Commercial info web page
    LessText,          // 40 Copyright info web page
    LessText,          // 41 Publisher web page
    LessText,          // 42 Payment web page
};

bool FieldLess::operator()(int lhs, int rhs) const
{
    return less(changer->file(lhs)->getField(code), changer->file(rhs)->getField(code));
}

FieldLess GetLessFieldFunc(const FilesChanger& changer, MP3FieldCode code)
{
    const bool inRange = code >= 0 && code < int(sizeof(LessFunc) / sizeof(LessFunc[0]));
    wxASSERT_MSG(inRange, wxS("code >= 0 && code < (sizeof(LessFunc)/sizeof(LessFunc[0]))"));
    return FieldLess{&changer, code, inRange ? LessFunc[int(code)] : LessText};
}

void SortFnumsByField(std::vector<int>& fnums, const FieldLess& less, bool ascending)
{
    if (ascending)
        std::stable_sort(fnums.begin(), fnums.end(), less);
    else
        std::stable_sort(fnums.rbegin(), fnums.rend(), less);
}
