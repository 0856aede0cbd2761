#include <gtest/gtest.h>

#include "fio/JournalEntry.h"
#include "fio/TagSum.h"

#include <cstring>
#include <vector>

namespace
{
// Sums of earlier versions, as written to disk in journal entries: they must read
// back the same whoever computes them.
TEST(TagSum, KnownSumsAndJournalLinesAreUnchanged)
{
    const struct
    {
        const char* text;
        uint64_t sum;
    } texts[] = {{"", 0xef46db3751d8e999ULL},
                 {"a", 0xd24ec4f1a98c6e5bULL},
                 {"abc", 0x44bc2cf5ad770999ULL},
                 {"Lumivox", 0x430ad55739a66ea7ULL},
                 {"0123456789abcdef0123456789abcdef0", 0xe87684f08d6d0816ULL}};
    for (const auto& t : texts)
        EXPECT_EQ(TagSum(reinterpret_cast<const uint8_t*>(t.text), std::strlen(t.text)), t.sum) << t.text;
    EXPECT_EQ(TagSum(nullptr, 0), 0xef46db3751d8e999ULL);

    // Every tail length of the last lanes (32 and more bytes, 8, 4 and 1 at a time).
    std::vector<uint8_t> bytes(10000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7 + 3);
    const struct
    {
        size_t n;
        uint64_t sum;
    } lengths[] = {{31, 0xa2aa5f33cc4a6119ULL}, {32, 0x23c3c17ef790fd97ULL},   {33, 0x50a7cfc7ba588784ULL},
                   {35, 0xa5b3456011d2913bULL}, {36, 0xc0b52b0dcc5e3f7fULL},   {39, 0x880bbeea606e4b37ULL},
                   {40, 0xb620306b253d76b6ULL}, {63, 0x5e3e54b431c7493cULL},   {64, 0x0eb64b3ef6eeb01fULL},
                   {4096, 0x796398cd432797ccULL}, {10000, 0xb195585f9792dbcaULL}};
    for (const auto& l : lengths)
        EXPECT_EQ(TagSum(bytes.data(), l.n), l.sum) << l.n;
    // A page line of the journal: the low 32 bits of each page's sum.
    EXPECT_EQ(fio::journal::BlockLines(0, bytes.data(), bytes.size()), "block 0 432797cc432797cc14f748b7\n");
}
} // namespace
