#include "tag/TagSum.h"

#include <cstring>

namespace
{
uint64_t Rotl(uint64_t x, int r)
{
    return (x << r) | (x >> (64 - r));
}
} // namespace

// Four lanes of 8 bytes each mixed in by a multiplication, a few times faster than
// a CRC. Each step is one-to-one for a lane's state, so a change of any bytes
// changes the sum but for chance.
uint64_t TagSum(const uint8_t* bytes, size_t n)
{
    constexpr uint64_t K1 = 0x9E3779B97F4A7C15ull, K2 = 0xC2B2AE3D27D4EB4Full;
    uint64_t lanes[4] = {K1, K2, K1 + n, K2 + n};
    const auto step = [&lanes](const uint8_t* block) {
        for (int l = 0; l < 4; ++l)
        {
            uint64_t v;
            std::memcpy(&v, block + 8 * l, 8);
            lanes[l] = Rotl((lanes[l] ^ v) * K1, 29);
        }
    };
    size_t i = 0;
    for (; i + 32 <= n; i += 32)
        step(bytes + i);
    if (i < n)
    {
        uint8_t rest[32] = {};
        std::memcpy(rest, bytes + i, n - i);
        step(rest);
    }
    uint64_t sum = n;
    for (const uint64_t lane : lanes)
    {
        sum = (sum ^ lane) * K2;
        sum ^= sum >> 31;
    }
    return sum;
}
