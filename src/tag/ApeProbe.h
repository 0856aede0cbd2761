#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fio
{
class File;
}

// The last bytes of a file, read with one call so that the probes at the end of the
// file can share them.
struct FileTail
{
    static constexpr size_t DefaultSize = 16 * 1024;

    int64_t fileLength = -1;
    std::vector<uint8_t> bytes;   // the last bytes.size() bytes of the file

    bool read(fio::File& file, size_t maxBytes = DefaultSize);
    // `n` bytes at `offset` when the tail holds them, else null.
    const uint8_t* at(int64_t offset, size_t n) const;
};

// The probes measure a block that ends `tail` bytes before the end of the file (the
// ID3v1 tag and Lyrics3 block take those bytes). They read one small piece of the file,
// or nothing when `cache` holds it; the file's position is not moved.

// APEv2 tag: true and its size (items, footer and, when flagged, header) when an
// APEv2 footer ends there; otherwise false and size 0.
class APEv2Tag
{
public:
    static bool load(fio::File& file, int64_t& size, int64_t tail, const FileTail* cache = nullptr);
};

// MusicMatch tag: true and 8204 when a MusicMatch footer ends there; otherwise false and size 0.
class MusicMatchTag
{
public:
    static constexpr int64_t Size = 8204;
    static bool load(fio::File& file, int64_t& size, int64_t tail, const FileTail* cache = nullptr);
};
