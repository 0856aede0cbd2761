#pragma once

#include <cstdint>

namespace fio
{
class File;
}

// The MusicMatch tag probe. It looks for a MusicMatch footer that ends `tail` bytes
// before the end of the file (the ID3v1 tag and Lyrics3 block take those bytes),
// reading 68 bytes (from the bytes the file read ahead when they hold them); the
// file's position is not moved.
class MusicMatchTag
{
public:
    static constexpr int64_t Size = 8204;
    // True and 8204 when a MusicMatch footer ends there; otherwise false and size 0.
    static bool load(fio::File& file, int64_t& size, int64_t tail);
    // Whether a MusicMatch footer ends there, whether or not the file holds the
    // whole tag in front of it.
    static bool footer(fio::File& file, int64_t tail);
};
