#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "MemorySize.h"

// The music CD identifier of an ID3v2 MCDI frame: the start of every track in CD
// frames (75 per second, the first track at 150) followed by the lead-out.
class Mcdi : public MemorySize
{
public:
    // The largest table of contents: a 4-byte header and 8 bytes for each of at
    // most 99 tracks and the lead-out.
    enum : unsigned { MaxSize = 804 };

    Mcdi() = default;
    // Reads the frame body in its text form or, failing that, as a binary table of
    // contents; the list stays empty when neither fits.
    Mcdi(size_t size, const unsigned char* bytes);

    const std::vector<uint32_t>& offsets() const { return m_offsets; }

    int64_t memSize() const override { return 28 + 4 * static_cast<int64_t>(m_offsets.size()); }

private:
    bool parseText(size_t size, const unsigned char* bytes);
    bool parseBinary(size_t size, const unsigned char* bytes);

    std::vector<uint32_t> m_offsets;
};
