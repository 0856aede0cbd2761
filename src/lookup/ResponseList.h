#pragma once

#include <cstddef>
#include <wx/string.h>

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

// The year of a response from the text a service gives: a number of 1 to 4 digits
// other than 0 ("0000" is no year, and "99999" none a tag holds) is kept as given,
// any other number gives ""; a text that is not a number is kept as it is. Blanks
// around it are dropped.
inline wxString ResponseYear(const wxString& text)
{
    wxString year = text;
    year.Trim(true).Trim(false);
    bool digits = !year.empty();
    bool zero = true;
    for (wxUniChar c : year)
    {
        digits = digits && c >= '0' && c <= '9';
        zero = zero && c == '0';
    }
    if (digits && (zero || year.length() > 4))
        return wxString();
    return year;
}
