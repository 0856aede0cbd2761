#pragma once

#include <memory>
#include <vector>

#include "lookup/ReadResponse.h"

// The read responses of the current matches of a lookup: slot i belongs to row i of
// the albums grid. A slot holds one response or nothing; the cache owns what it holds
// and deletes what it drops.
class ReadResponseCache
{
public:
    // Deletes every response; no slot is left.
    void clear() { m_cache.clear(); }
    // `count` empty slots (a negative count gives none).
    void reset(int count);
    // Puts the response (null empties the slot) into slot `index`, deleting what it
    // held. A slot the cache does not have stores nothing: the response is deleted.
    void set(std::unique_ptr<ReadResponse> response, int index);
    // The response of a slot; null when it is empty or there is no such slot.
    const ReadResponse* get(int index) const;
    ReadResponse* get(int index);
    int size() const { return static_cast<int>(m_cache.size()); }

private:
    std::vector<std::unique_ptr<ReadResponse>> m_cache;
};
