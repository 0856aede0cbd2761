/*
 * Checks three identifier types against hand-built input: PictureType names by code, Mcdi offsets
 * read from a disc's table of contents in text or binary form, and Ufid bytes built from text or
 * from raw data. Utf16Le and Toc build the inputs that Mcdi reads. memSize is checked as a fixed
 * base plus four bytes per offset for Mcdi, and plus one per byte for Ufid.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tag/Mcdi.h"
#include "tag/PictureType.h"
#include "tag/Ufid.h"

namespace
{

// Widens ASCII to UTF-16 little-endian by adding a zero byte after each character, the form in
// which the text Mcdi is given.
std::string Utf16Le(const std::string& ascii)
{
    std::string out;
    for (char c : ascii)
    {
        out += c;
        out += '\0';
    }
    return out;
}

Mcdi FromBytes(const std::string& b)
{
    // Passes the length and buffer rather than a terminated string, so embedded zero bytes reach
    // Mcdi.
    return Mcdi(b.size(), reinterpret_cast<const unsigned char*>(b.data()));
}

// A table of contents: the given block addresses for tracks 1..n, then the lead-out.
std::string Toc(const std::vector<uint32_t>& addresses, uint32_t leadOut, std::vector<int> trackNumbers = {})
{
    const size_t n = addresses.size();
    // The length field counts the two track-number bytes plus one 8-byte entry for each track and
    // for the lead-out; three tracks give 2 + 32 = 34. It leaves out the two length bytes
    // themselves.
    const size_t len = 2 + 8 * (n + 1);
    std::string t;
    t += static_cast<char>(len >> 8);
    t += static_cast<char>(len & 0xFF);
    // First and last track numbers.
    t += static_cast<char>(1);
    t += static_cast<char>(n);
    // Each entry is a zero byte, 0x14, the track number, a zero byte, then the address as four
    // big-endian bytes.
    auto entry = [&t](int track, uint32_t lba) {
        t += '\0';
        t += '\x14';
        t += static_cast<char>(track);
        t += '\0';
        for (int shift = 24; shift >= 0; shift -= 8)
            t += static_cast<char>((lba >> shift) & 0xFF);
    };
    for (size_t i = 0; i < n; ++i)
        entry(trackNumbers.empty() ? static_cast<int>(i + 1) : trackNumbers[i], addresses[i]);
    // 0xAA numbers the lead-out entry that closes the table.
    entry(0xAA, leadOut);
    return t;
}

} // namespace

TEST(PictureTypes, Names)
{
    EXPECT_EQ(wxS("Other"), PictureType::CodeTypeToString(0));
    EXPECT_EQ(wxS("Cover Front"), PictureType::CodeTypeToString(3));
    EXPECT_EQ(wxS("Label Side of CD"), PictureType::CodeTypeToString(6));
    EXPECT_EQ(wxS("Coloured Fish"), PictureType::CodeTypeToString(17));
    EXPECT_EQ(wxS("Publisher Logo"), PictureType::CodeTypeToString(20));
    EXPECT_EQ(wxS("Cover Back"), PictureType(4).toString());
    // Every code below Count has a non-empty name.
    for (unsigned c = 0; c < PictureType::Count; ++c)
        EXPECT_FALSE(PictureType::CodeTypeToString(c).empty()) << c;
}

TEST(McdiText, ReadsHexOffsets)
{
    // The first part, 2, is the track count, and the three parts after it are hexadecimal offsets:
    // 0x96 = 150, 0x3AD3 = 15059, 0x7A02 = 31234.
    EXPECT_EQ((std::vector<uint32_t>{150, 15059, 31234}), FromBytes(Utf16Le("2+96+3AD3+7A02")).offsets());
    // A terminating zero character as written by rippers.
    EXPECT_EQ((std::vector<uint32_t>{150, 15059, 31234}),
              FromBytes(Utf16Le("2+96+3ad3+7A02") + std::string(2, '\0')).offsets());

    const char* bad[] = {
        "3+96+3AD3+7A02",  // three tracks but three values
        "1+96",            // too few parts
        "2+96+3AD3+7A0G",  // not hexadecimal
        "2+96++7A02",      // empty part
        "2+96+3AD3+100000000",
        "X+96+3AD3+7A02",
        "",
    };
    for (const char* text : bad)
    {
        const Mcdi m = FromBytes(Utf16Le(text));
        EXPECT_TRUE(m.offsets().empty()) << text;
        // A rejected text leaves no offsets and memSize at its base of 28.
        EXPECT_EQ(28, m.memSize()) << text;
    }
    EXPECT_EQ(28 + 4 * 3, FromBytes(Utf16Le("2+96+3AD3+7A02")).memSize());
}

TEST(McdiBinary, ReadsTableOfContents)
{
    const std::vector<uint32_t> expected{150, 15059, 31234, 40150};
    // Each address gains 150: 0, 14909, 31084 and the lead-out 40000 become 150, 15059, 31234 and
    // 40150.
    EXPECT_EQ(expected, FromBytes(Toc({0, 14909, 31084}, 40000)).offsets());
    // Trailing bytes after the lead-out are ignored.
    EXPECT_EQ(expected, FromBytes(Toc({0, 14909, 31084}, 40000) + std::string(5, '\x55')).offsets());
    // The first track always starts at 150.
    EXPECT_EQ(150u, FromBytes(Toc({32, 14909}, 40000)).offsets().at(0));

    const std::string good = Toc({0, 14909, 31084}, 40000);
    const std::string bad[] = {
        Toc({0, 14909, 31084}, 40000, {1, 3, 2}),           // track numbers out of order
        Toc({0, 14909}, 40000, {2, 3}),                     // not starting at 1
        good.substr(0, good.size() - 8),                    // no lead-out
        good.substr(0, good.size() - 1),                    // lead-out cut short
        good.substr(0, 15),                                 // under 16 bytes
        Toc({}, 40000),                                     // lead-out only
        Toc({0, 0xFFFFFFF0u}, 40000),                       // address overflows
    };
    for (const std::string& b : bad)
        EXPECT_TRUE(FromBytes(b).offsets().empty()) << b.size();
}

TEST(McdiBinary, SizeLimit)
{
    std::vector<uint32_t> addresses;
    for (uint32_t i = 0; i < 99; ++i)
        addresses.push_back(i * 1000);
    const std::string full = Toc(addresses, 99000);
    // 99 tracks give 2 length bytes plus 2 + 8 * 100 = 804 bytes.
    ASSERT_EQ(804u, full.size());
    const Mcdi m = FromBytes(full);
    ASSERT_EQ(100u, m.offsets().size());
    EXPECT_EQ(150u, m.offsets().front());
    EXPECT_EQ(99150u, m.offsets().back());
    EXPECT_EQ(28 + 4 * 100, m.memSize());

    // One byte past 804 is refused, while a shorter table accepts trailing bytes. So 804 is the
    // longest input Mcdi reads.
    EXPECT_TRUE(FromBytes(full + '\0').offsets().empty());
    // A zero length or a null buffer gives no offsets.
    EXPECT_TRUE(Mcdi(0, reinterpret_cast<const unsigned char*>(full.data())).offsets().empty());
    EXPECT_TRUE(Mcdi(16, nullptr).offsets().empty());
}

TEST(Ufids, TextAndBytes)
{
    const Ufid accented(wxString(L"abc\u00e9d"));
    // The é becomes '_': each UTF-16 unit turns into one byte.
    ASSERT_EQ(5, accented.size());
    EXPECT_EQ("abc_d", std::string(reinterpret_cast<const char*>(accented.data()), 5));
    EXPECT_EQ(12 + 5, accented.memSize());

    // A character outside the BMP is two UTF-16 units.
    const Ufid astral(wxString::FromUTF8("x\xF0\x9F\x8E\xB5"));
    // Two units give two underscores after the x.
    ASSERT_EQ(3, astral.size());
    EXPECT_EQ("x__", std::string(reinterpret_cast<const char*>(astral.data()), 3));

    const Ufid none;
    EXPECT_EQ(0, none.size());
    EXPECT_EQ(nullptr, none.data());
    // An empty Ufid has null data and memSize at its base of 12.
    EXPECT_EQ(12, none.memSize());
    EXPECT_EQ(12, Ufid(wxString()).memSize());

    const unsigned char raw[] = {0x00, 0xFF, 0x41};
    const Ufid bytes(sizeof raw, raw);
    ASSERT_EQ(3, bytes.size());
    // Raw bytes are kept as given, zero and 0xFF included.
    EXPECT_EQ(std::string("\x00\xff\x41", 3), std::string(reinterpret_cast<const char*>(bytes.data()), 3));
    EXPECT_EQ(15, bytes.memSize());
    // A length of zero gives an empty Ufid, even with a buffer.
    EXPECT_EQ(0, Ufid(0, raw).size());
}
