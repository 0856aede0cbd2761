#pragma once

#include <cstdint>
#include <string_view>
#include <wx/string.h>

// The pieces of the CDDB protocol's replies that the query and read parsers share.
// Every reader works on ASCII: a category, a disc identifier or a number holding
// another character is not of its form.
namespace Cddb
{

// The lines of a reply, split at carriage returns and line feeds; blank lines vanish.
// Keeps its own copy of the text, which the lines it hands out point into.
class Lines
{
public:
    explicit Lines(const wxString& text);
    Lines(const Lines&) = delete;
    Lines& operator=(const Lines&) = delete;

    // The next non-blank line; false at the end of the text.
    bool next(std::wstring_view& line);

private:
    std::wstring m_text;
    size_t m_pos = 0;
};

// The first three characters of a reply as a number; -1 when the reply is shorter or
// they are not digits.
int StatusCode(const wxString& reply);

// Whether a reply came whole: a list or a record (status 210 or 211) holds its closing
// "." line; any other reply ends in a line break.
bool IsComplete(const wxString& reply);

// "artist / title" split after its last " / ", as the xmcd format splits DTITLE (a
// slash inside either part stays there): false without " / ".
bool SplitTitle(std::wstring_view value, std::wstring_view& first, std::wstring_view& second);

// A category: letters and digits. A disc identifier: 2 to 8 hexadecimal digits.
// Only these are taken from a reply or put into a request.
bool IsCategory(std::wstring_view text);
bool IsDiscId(std::wstring_view text);

// The number of ASCII digits the text starts with.
size_t DigitRun(std::wstring_view text);

// A decimal number of 0 .. 2^31-1; -1 for a text that is not digits or a number
// that does not fit.
int64_t Number(std::wstring_view digits);

// One match of a query reply, "category discid artist / title", as parts of its line;
// a title without " / " is the artist's too, as in an xmcd DTITLE.
struct Match
{
    std::wstring_view category;
    std::wstring_view discId;
    std::wstring_view artist;
    std::wstring_view title;
};
// False when the text is not of that form (artist and title not empty); the parts
// point into the text.
bool ParseMatch(std::wstring_view text, Match& match);

wxString ToWx(std::wstring_view text);

} // namespace Cddb
