#include "tag/TagSum.h"

#include <cstring>

namespace
{
uint64_t Read64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

uint32_t Read32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    return v;
}

uint64_t Rotl(uint64_t v, int r)
{
    return (v << r) | (v >> (64 - r));
}
} // namespace

// XXH64 with seed 0: four lanes of 8 bytes, each mixed in by multiplications, a few
// times faster than a CRC; little-endian on every machine, so sums written to disk
// read back the same.
uint64_t TagSum(const uint8_t* p, size_t n)
{
    const uint64_t P1 = 11400714785074694791ULL, P2 = 14029467366897019727ULL, P3 = 1609587929392839161ULL,
                   P4 = 9650029242287828579ULL, P5 = 2870177450012600261ULL;
    const auto round = [&](uint64_t acc, uint64_t input) { return Rotl(acc + input * P2, 31) * P1; };
    // Counted by what is left, not by an end pointer: `p` may be null when `n` is 0.
    size_t left = n;
    uint64_t h;
    if (left >= 32)
    {
        uint64_t v[4] = {P1 + P2, P2, 0, 0 - P1};
        for (; left >= 32; p += 32, left -= 32)
            for (int k = 0; k < 4; ++k)
                v[k] = round(v[k], Read64(p + 8 * k));
        h = Rotl(v[0], 1) + Rotl(v[1], 7) + Rotl(v[2], 12) + Rotl(v[3], 18);
        for (uint64_t lane : v)
            h = (h ^ round(0, lane)) * P1 + P4;
    }
    else
        h = P5;
    h += n;
    for (; left >= 8; p += 8, left -= 8)
        h = Rotl(h ^ round(0, Read64(p)), 27) * P1 + P4;
    if (left >= 4)
    {
        h = Rotl(h ^ (uint64_t(Read32(p)) * P1), 23) * P2 + P3;
        p += 4;
        left -= 4;
    }
    for (; left > 0; ++p, --left)
        h = Rotl(h ^ (*p * P5), 11) * P1;
    h ^= h >> 33;
    h *= P2;
    h ^= h >> 29;
    h *= P3;
    h ^= h >> 32;
    return h;
}
