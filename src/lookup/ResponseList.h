#pragma once

#include <vector>

// Item `index` of one of a response's lists, or the empty value when the index is
// outside the list: a response asked for an item it does not have answers "", 0 or
// an empty cover.
template <class T>
T ResponseItem(const std::vector<T>& list, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return T();
    return list[static_cast<size_t>(index)];
}
