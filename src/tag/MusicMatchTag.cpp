/*
 * Detects a MusicMatch tag by its footer: 68 bytes ending `tail` bytes before the file's end, with
 * a fixed 19-byte signature at offset 20.
 */
#include "tag/MusicMatchTag.h"

#include <cstring>
#include <wx/debug.h>

#include "fio/FileIO.h"

namespace
{
bool HasFooter(fio::File& file, int64_t length, int64_t tail)
{
    // The file is too short for the footer here: with length 100 and tail 40, the check fails
    // because 100 < 108.
    if (length < 0 || tail < 0 || length < tail + 68)
        return false;
    uint8_t block[68];
    return file.readAt(length - tail - 68, block, sizeof block) &&
           std::memcmp(block + 20, "Brava Software Inc.", 19) == 0;
}
} // namespace

bool MusicMatchTag::load(fio::File& file, int64_t& size, int64_t tail)
{
    wxASSERT_MSG(file.isOpen(), wxS("file.IsOpened()"));
    size = 0;
    const int64_t length = file.length();
    if (length < 0 || tail < 0 || length < tail + Size || !HasFooter(file, length, tail))
        return false;
    size = Size;
    return true;
}

bool MusicMatchTag::footer(fio::File& file, int64_t tail)
{
    wxASSERT_MSG(file.isOpen(), wxS("file.IsOpened()"));
    return HasFooter(file, file.length(), tail);
}
