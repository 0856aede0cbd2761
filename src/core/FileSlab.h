#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "tag/MP3FieldCode.h"

class MP3File;

// The files of one collection, made in place in blocks that each hold many of them
// and destroyed all at once: one allocation per block instead of one large one per
// file. A file keeps its address until clear().
class FileSlab
{
public:
    FileSlab();
    ~FileSlab();
    FileSlab(const FileSlab&) = delete;
    FileSlab& operator=(const FileSlab&) = delete;

    // A new file in the next free place.
    MP3File* make(TagMode mode);
    // Destroys the file made last; its place takes the next one.
    void dropLast();
    // Destroys every file; the first block is kept for the next files.
    void clear();
    size_t size() const { return m_count; }

    static constexpr size_t kFilesPerBlock = 256;

private:
    struct Place;
    MP3File* at(size_t i) const;

    std::vector<std::unique_ptr<Place[]>> m_blocks;
    size_t m_count = 0;
};
