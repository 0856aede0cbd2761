/*
 * Builds files in place inside fixed blocks: index i lives in block i / kFilesPerBlock at slot i %
 * kFilesPerBlock. Adding a block never moves the files already made.
 */
#include "core/FileSlab.h"

#include <new>

#include "tag/MP3File.h"

// Room for one file, left uninitialised until a file is made in it.
struct FileSlab::Place
{
    alignas(MP3File) unsigned char bytes[sizeof(MP3File)];
};

FileSlab::FileSlab() = default;

FileSlab::~FileSlab()
{
    clear();
}

MP3File* FileSlab::at(size_t i) const
{
    // Laundered because the bytes hold an object made by placement new.
    return std::launder(reinterpret_cast<MP3File*>(m_blocks[i / kFilesPerBlock][i % kFilesPerBlock].bytes));
}

MP3File* FileSlab::make(TagMode mode)
{
    const size_t block = m_count / kFilesPerBlock;
    if (block == m_blocks.size())
        m_blocks.emplace_back(new Place[kFilesPerBlock]);
    MP3File* f = new (m_blocks[block][m_count % kFilesPerBlock].bytes) MP3File(mode);
    ++m_count;
    return f;
}

void FileSlab::dropLast()
{
    if (m_count == 0)
        return;
    --m_count;
    at(m_count)->~MP3File();
}

void FileSlab::clear()
{
    while (m_count > 0)
        dropLast();
    // One block, if any exists, is kept so the next files need no allocation.
    if (m_blocks.size() > 1)
        m_blocks.resize(1);
}
