#include "picture/PngChunks.h"

#include <cstring>

namespace
{
const char kSignature[] = "\x89PNG\r\n\x1a\n";
const size_t kSignatureSize = 8;

uint32_t Be32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint8_t(b[at + 3]);
}

// Whether a chunk of `type` whose data starts at `data` (`n` bytes of it there) is
// inflated by libpng. An iTXt counts unless its compression flag, after the keyword
// of at most 79 bytes and its NUL, says plain text.
bool Inflated(const std::string& b, size_t type, size_t data, size_t n)
{
    if (b.compare(type, 4, "zTXt") == 0 || b.compare(type, 4, "iCCP") == 0)
        return true;
    if (b.compare(type, 4, "iTXt") != 0)
        return false;
    const void* nul = std::memchr(b.data() + data, 0, n < 80 ? n : 80);
    if (!nul)
        return true;
    const size_t flag = size_t(static_cast<const char*>(nul) - b.data()) + 1;
    return flag >= data + n || b[flag] != 0;
}

// Calls `chunk(start, end, inflated)` for each chunk from the first on, up to IEND or
// to a chunk cut short (`end` then the end of the bytes); the end of the last.
template <class F>
size_t Walk(const std::string& b, F chunk)
{
    size_t at = kSignatureSize;
    while (b.size() - at >= 8)
    {
        const size_t type = at + 4;
        const size_t data = at + 8;
        const size_t length = Be32(b, at);
        const size_t there = b.size() - data;
        if (length > there || there - length < 4)
        {
            chunk(at, b.size(), Inflated(b, type, data, length < there ? length : there));
            return b.size();
        }
        const size_t end = data + length + 4;
        chunk(at, end, Inflated(b, type, data, length));
        at = end;
        if (b.compare(type, 4, "IEND") == 0)
            break;
    }
    return at;
}

bool IsPng(const std::string& b)
{
    return b.size() >= kSignatureSize && b.compare(0, kSignatureSize, kSignature, kSignatureSize) == 0;
}
} // namespace

uint64_t PngInflatedChunkBytes(const std::string& png)
{
    if (!IsPng(png))
        return 0;
    uint64_t total = 0;
    Walk(png, [&](size_t start, size_t end, bool inflated) {
        if (inflated)
            total += end - start;
    });
    return total;
}

std::string PngWithoutInflatedChunks(const std::string& png)
{
    if (!IsPng(png))
        return png;
    std::string out(png, 0, kSignatureSize);
    const size_t end = Walk(png, [&](size_t start, size_t chunkEnd, bool inflated) {
        if (!inflated)
            out.append(png, start, chunkEnd - start);
    });
    out.append(png, end, std::string::npos);
    return out;
}
