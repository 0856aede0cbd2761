/*
 * Keeps owned read responses in a vector of slots sized by reset. Both set and get check the index
 * against size(), so an out-of-range slot stores nothing and reads as null.
 */
#include "lookup/ReadResponseCache.h"

#include <utility>

void ReadResponseCache::reset(int count)
{
    clear();
    if (count > 0)
        m_cache.resize(static_cast<size_t>(count));
}

void ReadResponseCache::set(std::unique_ptr<ReadResponse> response, int index)
{
    if (index < 0 || index >= size())
        return;
    m_cache[static_cast<size_t>(index)] = std::move(response);
}

ReadResponse* ReadResponseCache::get(int index)
{
    // Reuses the const overload's bounds check and casts away the constness of its result.
    return const_cast<ReadResponse*>(static_cast<const ReadResponseCache&>(*this).get(index));
}

const ReadResponse* ReadResponseCache::get(int index) const
{
    if (index < 0 || index >= size())
        return nullptr;
    return m_cache[static_cast<size_t>(index)].get();
}
