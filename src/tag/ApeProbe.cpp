/*
 * Measures tag blocks that end a given distance before the end of a file. FileTail::read keeps up
 * to the file's last maxBytes bytes with one read, and at lends pointers into them. Fetch takes a
 * probe's footer from that cache when it holds it, and otherwise reads it into the caller's
 * buffer. Each probe checks a fixed marker and derives a size, so one cache serves every probe.
 */
#include "tag/ApeProbe.h"

#include <cstring>
#include <wx/debug.h>

#include "tag/ByteOrder.h"
#include "tag/FileIO.h"

namespace
{

// `n` bytes at `offset`, from the cache when it holds them, else with one read.
const uint8_t* Fetch(fio::File& file, const FileTail* cache, int64_t offset, size_t n, std::vector<uint8_t>& buf)
{
    if (cache)
    {
        if (const uint8_t* p = cache->at(offset, n))
            return p;
    }
    // The pointer then points into buf, and stays valid only while the caller keeps that buffer
    // unchanged.
    buf.resize(n);
    return file.readAt(offset, buf.data(), n) ? buf.data() : nullptr;
}

int64_t LengthOf(fio::File& file, const FileTail* cache)
{
    return cache && cache->fileLength >= 0 ? cache->fileLength : file.length();
}
} // namespace

bool FileTail::read(fio::File& file, size_t maxBytes)
{
    bytes.clear();
    fileLength = file.length();
    if (fileLength < 0)
        return false;
    const size_t n = fileLength < static_cast<int64_t>(maxBytes) ? static_cast<size_t>(fileLength) : maxBytes;
    bytes.resize(n);
    if (n > 0 && !file.readAt(fileLength - static_cast<int64_t>(n), bytes.data(), n))
    {
        // A failed read leaves the length at -1, so at refuses every request and LengthOf asks the
        // file again.
        bytes.clear();
        fileLength = -1;
        return false;
    }
    return true;
}

const uint8_t* FileTail::at(int64_t offset, size_t n) const
{
    const int64_t start = fileLength - static_cast<int64_t>(bytes.size());
    // Comparing n with fileLength - offset keeps offset + n from overflowing.
    if (fileLength < 0 || offset < start || offset > fileLength || static_cast<int64_t>(n) > fileLength - offset)
        return nullptr;
    return bytes.data() + (offset - start);
}

bool APEv2Tag::load(fio::File& file, int64_t& size, int64_t tail, const FileTail* cache)
{
    wxASSERT_MSG(file.isOpen(), wxS("file.IsOpened()"));
    size = 0;
    const int64_t length = LengthOf(file, cache);
    // The footer must end at least 160 bytes from the start of the file.
    if (length < 0 || tail < 0 || length < tail + 160)
        return false;
    const int64_t end = length - tail;
    std::vector<uint8_t> buf;
    const uint8_t* footer = Fetch(file, cache, end - 32, 32, buf);
    if (!footer || std::memcmp(footer, "APETAGEX", 8) != 0)
        return false;
    int64_t total = LittleEndian32(footer + 12);
    // E.g. a claimed 1000 with the header flag set gives 1032.
    if (LittleEndian32(footer + 20) & 0x80000000u)
        total += 32;
    // The size counts the footer and must fit in front of where the footer ends.
    if (total < 32 || total > end)
        return false;
    size = total;
    return true;
}

bool MusicMatchTag::load(fio::File& file, int64_t& size, int64_t tail, const FileTail* cache)
{
    wxASSERT_MSG(file.isOpen(), wxS("file.IsOpened()"));
    size = 0;
    const int64_t length = LengthOf(file, cache);
    if (length < 0 || tail < 0 || length < tail + Size)
        return false;
    std::vector<uint8_t> buf;
    const uint8_t* block = Fetch(file, cache, length - tail - 68, 68, buf);
    if (!block || std::memcmp(block + 20, "Brava Software Inc.", 19) != 0)
        return false;
    size = Size;
    return true;
}
