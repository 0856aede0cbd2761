#pragma once

#include <cstddef>
#include <wx/string.h>

#include "core/StringUtils.h"
#include "tag/FieldService.h"

// Item `index` of one of a response's lists (a vector or a deque), or the empty value
// when the index is outside the list: a response asked for an item it does not have
// answers "", 0 or an empty cover.
template <class List>
typename List::value_type ResponseItem(const List& list, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return typename List::value_type();
    return list[static_cast<size_t>(index)];
}

// A found text is one line, as a tag field is: a tab, a line break and a NUL become a
// space (BecomesSpace).
inline wxString OneLine(wxString text)
{
    SpacesForBreaks(text, true);
    return text;
}

// The year of a response as Apply writes it from the text a service gives: the first
// run of digits (full-width digits as ASCII ones), blanks around it dropped, as the
// Year field takes a value; "" for none, for year 0 ("0000" is no year) and for more
// than four digits ("99999" is none a tag holds).
inline wxString ResponseYear(const wxString& text)
{
    wxString ascii;
    ascii.reserve(text.length());
    for (wxUniChar c : text)
        ascii += c >= 0xFF10 && c <= 0xFF19 ? wxUniChar('0' + (c.GetValue() - 0xFF10)) : c;
    const wxString year = ValidateDigits(ascii);
    if (year.length() > 4 || year.find_first_not_of(wxS('0')) == wxString::npos)
        return wxString();
    return year;
}
