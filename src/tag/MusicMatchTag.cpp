#include "tag/MusicMatchTag.h"

#include <cstring>
#include <wx/debug.h>

#include "tag/FileIO.h"

bool MusicMatchTag::load(fio::File& file, int64_t& size, int64_t tail)
{
    wxASSERT_MSG(file.isOpen(), wxS("file.IsOpened()"));
    size = 0;
    const int64_t length = file.length();
    if (length < 0 || tail < 0 || length < tail + Size)
        return false;
    uint8_t block[68];
    if (!file.readAt(length - tail - 68, block, sizeof block) ||
        std::memcmp(block + 20, "Brava Software Inc.", 19) != 0)
        return false;
    size = Size;
    return true;
}
