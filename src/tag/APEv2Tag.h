#pragma once

#include <cstdint>

namespace fio
{
class File;
}

// The APEv2 tag probe. It measures a tag that ends `tail` bytes before the end of
// the file (the ID3v1 tag and Lyrics3 block take those bytes), reading its 32-byte
// footer (from the bytes the file read ahead when they hold it); the file's
// position is not moved.
class APEv2Tag
{
public:
    // True and the tag's size (items, footer and, when flagged, header) when an
    // APEv2 footer ends there; otherwise false and size 0.
    static bool load(fio::File& file, int64_t& size, int64_t tail);
    // True and the size the footer claims when an APEv2 footer ends there, whether
    // or not the file holds that much; otherwise false and 0.
    static bool footer(fio::File& file, int64_t& claimed, int64_t tail);
    // Whether load accepts a tag of `claimed` bytes whose footer ends `end` bytes
    // from the start of the file.
    static bool fits(int64_t claimed, int64_t end) { return end >= 160 && claimed >= 32 && claimed <= end; }
};
