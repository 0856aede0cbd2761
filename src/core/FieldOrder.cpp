#include "core/FieldOrder.h"

#include <algorithm>
#include <string_view>
#include <wx/debug.h>

#include "core/FilesChanger.h"
#include "tag/MP3File.h"

namespace
{
// The comparisons read the characters in place, without copies.
using Text = std::wstring_view;

Text View(const wxString& s)
{
    return Text(s.wc_str(), s.length());
}

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

size_t SkipZeros(Text s, size_t pos)
{
    while (pos < s.size() && s[pos] == L'0')
        ++pos;
    return pos;
}

size_t SkipDigits(Text s, size_t pos)
{
    while (pos < s.size() && IsDigit(s[pos]))
        ++pos;
    return pos;
}

// Compares a[ab, ae) with b[bb, be) as numbers without leading zeros: the
// shorter is smaller, equal lengths compare character by character.
// -1, 0 or 1.
int CompareDigitRuns(Text a, size_t ab, size_t ae, Text b, size_t bb, size_t be)
{
    const size_t la = ae - ab;
    const size_t lb = be - bb;
    if (la != lb)
        return la < lb ? -1 : 1;
    const int cmp = a.substr(ab, la).compare(b.substr(bb, lb));
    return cmp < 0 ? -1 : cmp > 0 ? 1 : 0;
}

bool StartsWithNonDigit(Text s, size_t pos)
{
    return pos < s.size() && !IsDigit(s[pos]);
}

// a from `ap` against b from `bp`, as text: by code point, a proper prefix first.
bool LessTextFrom(Text a, size_t ap, Text b, size_t bp)
{
    return a.substr(ap).compare(b.substr(bp)) < 0;
}

// The order of the leading numbers of the texts from `ap` and `bp`; `aEnd` and
// `bEnd` get where they end. -1, 0, 1; 0 when the rest decides.
int CompareLeadingNumbersFrom(Text a, size_t ap, Text b, size_t bp, size_t& aEnd, size_t& bEnd)
{
    const size_t ab = SkipZeros(a, ap);
    const size_t bb = SkipZeros(b, bp);
    aEnd = SkipDigits(a, ab);
    bEnd = SkipDigits(b, bb);
    return CompareDigitRuns(a, ab, aEnd, b, bb, bEnd);
}

bool LessLeadingNumberFrom(Text a, size_t ap, Text b, size_t bp)
{
    if (StartsWithNonDigit(a, ap) || StartsWithNonDigit(b, bp))
        return LessTextFrom(a, ap, b, bp);
    size_t ae = 0;
    size_t be = 0;
    const int cmp = CompareLeadingNumbersFrom(a, ap, b, bp, ae, be);
    if (cmp != 0)
        return cmp < 0;
    return LessTextFrom(a, ae, b, be);
}
} // namespace

bool LessTextView(std::wstring_view a, std::wstring_view b)
{
    // Ordinal: by code point, a proper prefix first.
    return a.compare(b) < 0;
}

bool LessNumberView(std::wstring_view a, std::wstring_view b)
{
    const size_t ab = SkipZeros(a, 0);
    const size_t bb = SkipZeros(b, 0);
    return CompareDigitRuns(a, ab, a.size(), b, bb, b.size()) < 0;
}

bool LessLeadingNumberView(std::wstring_view a, std::wstring_view b)
{
    return LessLeadingNumberFrom(a, 0, b, 0);
}

bool LessTrackView(std::wstring_view a, std::wstring_view b)
{
    if (StartsWithNonDigit(a, 0) || StartsWithNonDigit(b, 0))
        return LessTextFrom(a, 0, b, 0);
    size_t ae = 0;
    size_t be = 0;
    const int cmp = CompareLeadingNumbersFrom(a, 0, b, 0, ae, be);
    if (cmp != 0)
        return cmp < 0;
    if (ae < a.size() && be < b.size() && a[ae] == L'/' && b[be] == L'/')
        return LessLeadingNumberFrom(a, ae + 1, b, be + 1);
    return LessTextFrom(a, ae, b, be);
}

bool LessText(const wxString& a, const wxString& b)
{
    return LessTextView(View(a), View(b));
}

bool LessNumber(const wxString& a, const wxString& b)
{
    return LessNumberView(View(a), View(b));
}

bool LessLeadingNumber(const wxString& a, const wxString& b)
{
    return LessLeadingNumberView(View(a), View(b));
}

bool LessTrack(const wxString& a, const wxString& b)
{
    return LessTrackView(View(a), View(b));
}

LessViewFunc GetLessViewFunc(MP3FieldCode code)
{
    const LessFieldFunc less = code >= 0 && code < int(sizeof(LessFunc) / sizeof(LessFunc[0])) ? LessFunc[int(code)] : LessText;
    if (less == LessNumber)
        return LessNumberView;
    if (less == LessLeadingNumber)
        return LessLeadingNumberView;
    if (less == LessTrack)
        return LessTrackView;
    return LessTextView;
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
