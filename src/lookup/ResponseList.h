#pragma once

#include <cstddef>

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
