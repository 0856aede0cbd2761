#include "tag/APEv2Tag.h"

#include <cstring>
#include <wx/debug.h>

#include "tag/ByteOrder.h"
#include "tag/FileIO.h"

bool APEv2Tag::load(fio::File& file, int64_t& size, int64_t tail)
{
    wxASSERT_MSG(file.isOpen(), wxS("file.IsOpened()"));
    size = 0;
    const int64_t length = file.length();
    if (length < 0 || tail < 0 || length < tail + 160)
        return false;
    const int64_t end = length - tail;
    uint8_t footer[32];
    if (!file.readAt(end - 32, footer, sizeof footer) || std::memcmp(footer, "APETAGEX", 8) != 0)
        return false;
    int64_t total = LittleEndian32(footer + 12);
    if (LittleEndian32(footer + 20) & 0x80000000u)
        total += 32;
    // The size counts the footer and must fit in front of where the footer ends.
    if (total < 32 || total > end)
        return false;
    size = total;
    return true;
}
