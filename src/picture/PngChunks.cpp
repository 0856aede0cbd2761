#include "picture/PngChunks.h"

#include "tag/Cover.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>
#include <zlib.h>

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

// Calls `chunk(start, end, inflated)` for each chunk from the one at `at` on, up to
// IEND or to a chunk cut short (`end` then the end of the bytes), while it returns
// true; the end of the last chunk walked.
template <class F>
size_t Walk(const std::string& b, size_t at, F chunk)
{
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
        if (!chunk(at, end, Inflated(b, type, data, length)))
            return end;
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

// Whether the chunk walked from `start` to `end` (see Walk) was cut short.
bool CutShort(const std::string& b, size_t start, size_t end)
{
    if (end != b.size())
        return false;
    const size_t there = b.size() - start - 8;
    const size_t length = Be32(b, start);
    return length > there || there - length < 4;
}
} // namespace

bool PngChunkCutShort(const std::string& png)
{
    if (!IsPng(png))
        return false;
    bool cut = false;
    Walk(png, kSignatureSize, [&](size_t start, size_t end, bool) { return !(cut = CutShort(png, start, end)); });
    return cut;
}

bool EmbeddedPngChunkCutShort(const std::string& bytes)
{
    // A chunk's start -> whether the walk from it meets a chunk cut short; each chunk
    // is walked once however many images reach it.
    std::unordered_map<size_t, bool> fromChunk;
    for (size_t sig = bytes.find(kSignature, 0, kSignatureSize); sig != std::string::npos;
         sig = bytes.find(kSignature, sig + 1, kSignatureSize))
    {
        std::vector<size_t> walked;
        bool cut = false;
        Walk(bytes, sig + kSignatureSize, [&](size_t start, size_t end, bool) {
            const auto known = fromChunk.find(start);
            if (known != fromChunk.end())
            {
                cut = known->second;
                return false;
            }
            walked.push_back(start);
            return !(cut = CutShort(bytes, start, end));
        });
        if (cut)
            return true;
        for (size_t start : walked)
            fromChunk[start] = false;
    }
    return false;
}

uint64_t PngInflatedChunkBytes(const std::string& png)
{
    if (!IsPng(png))
        return 0;
    uint64_t total = 0;
    Walk(png, kSignatureSize, [&](size_t start, size_t end, bool inflated) {
        if (inflated)
            total += end - start;
        return true;
    });
    return total;
}

std::string PngWithoutInflatedChunks(const std::string& png)
{
    if (!IsPng(png))
        return png;
    std::string out(png, 0, kSignatureSize);
    const size_t end = Walk(png, kSignatureSize, [&](size_t start, size_t chunkEnd, bool inflated) {
        if (!inflated)
            out.append(png, start, chunkEnd - start);
        return true;
    });
    out.append(png, end, std::string::npos);
    return out;
}

uint64_t EmbeddedPngInflatedChunkBytes(const std::string& bytes)
{
    // A chunk's start -> the bytes of such chunks from it to the end of its image. A
    // chunk that several images reach (nested or overlapping) is walked once.
    std::unordered_map<size_t, uint64_t> fromChunk;
    uint64_t most = 0;
    for (size_t sig = bytes.find(kSignature, 0, kSignatureSize); sig != std::string::npos;
         sig = bytes.find(kSignature, sig + 1, kSignatureSize))
    {
        std::vector<std::pair<size_t, uint64_t>> walked;   // start, its own bytes counted
        uint64_t rest = 0;
        Walk(bytes, sig + kSignatureSize, [&](size_t start, size_t end, bool inflated) {
            const auto known = fromChunk.find(start);
            if (known != fromChunk.end())
            {
                rest = known->second;
                return false;
            }
            walked.emplace_back(start, inflated ? end - start : 0);
            return true;
        });
        for (auto it = walked.rbegin(); it != walked.rend(); ++it)
            fromChunk[it->first] = rest += it->second;
        most = std::max(most, rest);
    }
    return most;
}

namespace
{
// The bytes the image data of the PNG whose signature is at `at` inflates to, from
// its header chunk: a filter byte and the packed pixels of each row of each pass; 0
// for a header libpng refuses, and for a picture too large to be decoded (its data is
// never read).
uint64_t ImageDataBytes(const std::string& b, size_t at)
{
    if (b.size() - at < 33 || Be32(b, at + 8) != 13 || b.compare(at + 12, 4, "IHDR") != 0)
        return 0;
    const uint64_t width = Be32(b, at + 16);
    const uint64_t height = Be32(b, at + 20);
    const uint64_t depth = uint8_t(b[at + 24]);
    uint64_t channels = 0;
    switch (uint8_t(b[at + 25]))
    {
    case 0:
    case 3:
        channels = 1;
        break;
    case 2:
        channels = 3;
        break;
    case 4:
        channels = 2;
        break;
    case 6:
        channels = 4;
        break;
    default:
        return 0;
    }
    if (depth == 0 || depth > 16 || width == 0 || height == 0 || width * height > uint64_t(Cover::MaxDecodePixels))
        return 0;
    const auto rows = [&](uint64_t w, uint64_t h) { return w && h ? h * (1 + (w * channels * depth + 7) / 8) : 0; };
    if (uint8_t(b[at + 28]) == 0)
        return rows(width, height);
    // Adam7: the seven passes' columns and rows.
    static const uint8_t kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    uint64_t total = 0;
    for (const auto& p : kPass)
        total += rows(width > p[0] ? (width - p[0] + p[2] - 1) / p[2] : 0,
                      height > p[1] ? (height - p[1] + p[3] - 1) / p[3] : 0);
    return total;
}

// What the images held inside other bytes may cost together: the image data they
// inflate, and the chunks walked (images nested in one another's chunks may each
// walk the same chunks after them).
struct EmbeddedBudget
{
    uint64_t inflated = kMaxEmbeddedPngImageData;
    uint64_t chunks = 65536;
};

// Whether the image data of the PNG whose signature is at `at` overruns its rows (see
// PngImageDataOverruns), or it would take more than is left of `budget`; takes from it.
bool Overruns(const std::string& png, size_t at, EmbeddedBudget& budget)
{
    const uint64_t wanted = ImageDataBytes(png, at);
    if (wanted == 0)
        return false;
    z_stream zs = {};
    if (inflateInit(&zs) != Z_OK)
        return false;
    const uint64_t allowed = std::min(wanted + kMaxPngImageDataOverrun, budget.inflated);
    uint64_t made = 0;
    bool inData = false;
    int rc = Z_OK;
    bool tooMany = false;
    Walk(png, at + kSignatureSize, [&](size_t start, size_t end, bool) {
        if (budget.chunks == 0)
            return !(tooMany = true);
        --budget.chunks;
        if (end - start < 12 || png.compare(start + 4, 4, "IDAT") != 0)
            return !inData;   // the image data is one run of IDAT chunks
        inData = true;
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(png.data() + start + 8));
        zs.avail_in = static_cast<uInt>(end - start - 12);
        unsigned char out[16384];
        do
        {
            zs.next_out = out;
            zs.avail_out = sizeof out;
            rc = inflate(&zs, Z_NO_FLUSH);
            made += sizeof out - zs.avail_out;
        } while (rc == Z_OK && zs.avail_out == 0 && made <= allowed);
        if (rc == Z_BUF_ERROR)
            rc = Z_OK;   // this chunk's data used up: the next one goes on
        return rc == Z_OK && made <= allowed;
    });
    inflateEnd(&zs);
    budget.inflated -= std::min(made, budget.inflated);
    return tooMany || made > allowed;
}
} // namespace

bool PngImageDataOverruns(const std::string& png)
{
    EmbeddedBudget unbounded{UINT64_MAX, UINT64_MAX};
    return IsPng(png) && Overruns(png, 0, unbounded);
}

bool EmbeddedPngImageDataOverruns(const std::string& bytes)
{
    EmbeddedBudget budget;
    for (size_t sig = bytes.find(kSignature, 0, kSignatureSize); sig != std::string::npos;
         sig = bytes.find(kSignature, sig + 1, kSignatureSize))
        if (Overruns(bytes, sig, budget))
            return true;
    return false;
}

bool PngWithinDecodingBounds(const std::string& png)
{
    return !PngChunkCutShort(png) && PngInflatedChunkBytes(png) <= kMaxPngInflatedChunkBytes &&
           !PngImageDataOverruns(png);
}
