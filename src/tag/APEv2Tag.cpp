#include "tag/APEv2Tag.h"

#include <cstring>
#include <wx/debug.h>

#include "tag/ByteOrder.h"
#include "fio/FileIO.h"

namespace
{
// The size claimed by an APEv2 footer that ends `tail` bytes before the end of a
// file of `length` bytes; false when there is none.
bool ReadFooter(fio::File& file, int64_t length, int64_t tail, int64_t& claimed)
{
    claimed = 0;
    if (length < 0 || tail < 0 || length < tail + 32)
        return false;
    uint8_t footer[32];
    if (!file.readAt(length - tail - 32, footer, sizeof footer) || std::memcmp(footer, "APETAGEX", 8) != 0)
        return false;
    claimed = LittleEndian32(footer + 12);
    if (LittleEndian32(footer + 20) & 0x80000000u)
        claimed += 32;
    return true;
}
} // namespace

bool APEv2Tag::load(fio::File& file, int64_t& size, int64_t tail)
{
    wxASSERT_MSG(file.isOpen(), wxS("file.IsOpened()"));
    size = 0;
    const int64_t length = file.length();
    if (length < 0 || tail < 0 || !fits(32, length - tail))
        return false;
    int64_t total = 0;
    // The size counts the footer and must fit in front of where the footer ends.
    if (!ReadFooter(file, length, tail, total) || !fits(total, length - tail))
        return false;
    size = total;
    return true;
}

bool APEv2Tag::footer(fio::File& file, int64_t& claimed, int64_t tail)
{
    wxASSERT_MSG(file.isOpen(), wxS("file.IsOpened()"));
    return ReadFooter(file, file.length(), tail, claimed);
}
