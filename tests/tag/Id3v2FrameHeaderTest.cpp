/*
 * Tests Id3v2FrameHeaderParser on its own, using byte buffers. Headers made with Create are packed
 * through Id3TagDataOutputStream and compared as hex. parse is run through Id3TagDataInputStream
 * to check the flags it reads, the data size it reports and where it leaves the stream. The cases
 * cover the three size encodings: 2.2's three bytes, 2.3's plain four bytes and 2.4's syncsafe
 * four bytes, plus the extra bytes that format flags put before the data.
 */
#include <gtest/gtest.h>

#include "Id3v2TestUtil.h"

namespace
{
// The header from Create is owned by the unique_ptr and freed at the end of each use; Marker is
// the default code for tests where only the version matters.
std::unique_ptr<Id3v2FrameHeaderParser> Header(Id3v2Version v, MP3FieldCode code = MP3FieldCode::Marker)
{
    return std::unique_ptr<Id3v2FrameHeaderParser>(Id3v2FrameHeaderParser::Create(v, code));
}
} // namespace

TEST(Id3v2FrameHeader, NewHeadersAndPackedSizes)
{
    // Worked sizes: 200 is C8 in 2.3 and 2.2, but 2.4 keeps seven bits per byte, so 200 = 1*128 +
    // 72 becomes 00 00 01 48, and 0x0FFFFFFF, the largest syncsafe value, packs as 7F 7F 7F 7F;
    // 2.2 headers have no flag bytes.
    const struct
    {
        Id3v2Version ver;
        MP3FieldCode code;
        uint32_t size;
        const char* expected;
    } cases[] = {
        {Id3v2r4, MP3FieldCode::Title, 200, "54 49 54 32 00 00 01 48 00 00"},
        {Id3v2r3, MP3FieldCode::Title, 200, "54 49 54 32 00 00 00 C8 00 00"},
        {Id3v2r2, MP3FieldCode::Title, 200, "54 54 32 00 00 C8"},
        {Id3v2r3, MP3FieldCode::Title, 0x01020304, "54 49 54 32 01 02 03 04 00 00"},
        {Id3v2r4, MP3FieldCode::Title, 0x0FFFFFFF, "54 49 54 32 7F 7F 7F 7F 00 00"},
        {Id3v2r2, MP3FieldCode::Title, 0xFFFFFF, "54 54 32 FF FF FF"},
        {Id3v2r3, MP3FieldCode::Marker, 1, "58 58 58 58 00 00 00 01 00 00"},
        {Id3v2r2, MP3FieldCode::Marker, 1, "58 58 58 00 00 01"},
    };
    for (const auto& c : cases)
    {
        auto h = Header(c.ver, c.code);
        EXPECT_EQ(0u, h->dataSize());
        EXPECT_FALSE(h->tagAlterPreservation() || h->fileAlterPreservation() || h->isCompressed() || h->isEncrypted());
        // The stream is bounded to headerSize, and the buffer is cut to the stream position, so
        // only the bytes pack wrote are compared.
        Bytes buf(10, 0xEE);
        Id3TagDataOutputStream out(buf.data(), h->headerSize());
        EXPECT_TRUE(h->pack(out, c.size));
        // pack records the size it was given, so dataSize goes from 0 to that size.
        EXPECT_EQ(c.size, h->dataSize());
        buf.resize(out.position());
        EXPECT_EQ(c.expected, ToHex(buf));
    }
    EXPECT_EQ(wxS("TIT2"), Header(Id3v2r3, MP3FieldCode::Title)->frameId());
    EXPECT_EQ(wxS("TT2"), Header(Id3v2r2, MP3FieldCode::Title)->frameId());
    EXPECT_EQ(6u, Header(Id3v2r2)->headerSize());
    EXPECT_EQ(10u, Header(Id3v2r4)->headerSize());
}

// Each case: a frame's bytes followed by "'NEXT'"; what parse answers, the data
// size it reports and where the position stands after it.
TEST(Id3v2FrameHeader, ParseCases)
{
    // Each extra field the format flags announce is consumed and taken off the data size: in 2.3,
    // grouping 0x20 takes 1 byte, compression 0x80 a 4-byte size and encryption 1 byte; in 2.4,
    // grouping 0x40, encryption 0x04 and data length 0x01 take 1, 1 and 4 bytes. So 0xE0 on 7
    // bytes leaves 7 - 6 = 1 at position 10 + 6 = 16.
    const struct
    {
        const char* name;
        Id3v2Version ver;
        Bytes bytes;
        bool ok;
        uint32_t dataSize;
        uint32_t position;   // after parse
    } cases[] = {
        {"2.3 plain", Id3v2r3, FrameBytes("TIT2", Hex("01 02 03")), true, 3, 10},
        {"2.4 syncsafe", Id3v2r4, Concat({Hex("'TIT2' 00 00 01 00 00 00"), Bytes(128, 0x41)}), true, 128, 10},
        {"2.2", Id3v2r2, FrameBytes("TT2", Hex("01 02"), Id3v2r2), true, 2, 6},
        {"2.3 grouping", Id3v2r3, FrameBytes("TIT2", Hex("07 01 02"), Id3v2r3, 0, 0x20), true, 2, 11},
        {"2.3 compression", Id3v2r3, FrameBytes("TIT2", Hex("00 00 00 09 01 02"), Id3v2r3, 0, 0x80), true, 2, 14},
        {"2.3 compression+encryption+grouping", Id3v2r3,
         FrameBytes("TIT2", Hex("00 00 00 09 05 07 01"), Id3v2r3, 0, 0xE0), true, 1, 16},
        {"2.4 data length", Id3v2r4, FrameBytes("TIT2", Hex("00 00 00 02 01 02"), Id3v2r4, 0, 0x01), true, 2, 14},
        {"2.4 grouping+encryption+length", Id3v2r4,
         FrameBytes("TIT2", Hex("07 05 00 00 00 01 01"), Id3v2r4, 0, 0x45), true, 1, 16},
        {"2.4 unsynchronised: skipped", Id3v2r4, FrameBytes("TIT2", Hex("01 02"), Id3v2r4, 0, 0x02), false, 2, 12},
        // Sizes smaller than the extra bytes the flags announce: passed over.
        {"2.3 compression, size 3", Id3v2r3, FrameBytes("TIT2", Hex("00 00 00"), Id3v2r3, 0, 0x80), false, 3, 13},
        {"2.3 grouping, size 0", Id3v2r3, FrameBytes("TIT2", Hex(""), Id3v2r3, 0, 0x20), false, 0, 10},
        {"2.3 compression+grouping, size 4", Id3v2r3, FrameBytes("TIT2", Hex("00 00 00 00"), Id3v2r3, 0, 0xA0),
         false, 0, 14},
        {"2.4 data length, size 3", Id3v2r4, FrameBytes("TIT2", Hex("00 00 00"), Id3v2r4, 0, 0x01), false, 3, 13},
    };
    for (const auto& c : cases)
    {
        Bytes b = c.bytes;
        const uint32_t frameLen = static_cast<uint32_t>(b.size());
        b = Concat({b, Hex("'NEXT'")});
        auto h = Header(c.ver);
        Id3TagDataInputStream in(b.data(), static_cast<uint32_t>(b.size()));
        EXPECT_EQ(c.ok, h->parse(in)) << c.name;
        EXPECT_EQ(c.dataSize, h->dataSize()) << c.name;
        // In each failed case here the position is 10 plus the frame size, right at the 'NEXT' id,
        // so the frame is passed over as a whole.
        EXPECT_EQ(c.position, in.position()) << c.name;
        if (c.ok)
        {
            // On success the data size is exactly the number of bytes between the position and the
            // frame's end.
            EXPECT_EQ(c.dataSize, frameLen - c.position) << c.name;
        }
    }
}

TEST(Id3v2FrameHeader, SizesAgainstTheBytesLeft)
{
    // Data size equal to the bytes left: read.
    Bytes exact = FrameBytes("TIT2", Hex("01 41 42"));
    auto h = Header(Id3v2r3);
    Id3TagDataInputStream in(exact.data(), static_cast<uint32_t>(exact.size()));
    EXPECT_TRUE(h->parse(in));
    EXPECT_EQ(10u, in.position());

    // One byte more than left: the position jumps to the end.
    Bytes over = exact;
    // Byte 7 is the low byte of the 2.3 size, so the size goes from 3 to 4, one more than the data
    // present.
    over[7] = 4;
    Id3TagDataInputStream in2(over.data(), static_cast<uint32_t>(over.size()));
    EXPECT_FALSE(Header(Id3v2r3)->parse(in2));
    EXPECT_EQ(0u, in2.bytesLeft());

    // Huge sizes in every version, and headers cut short.
    for (const Bytes& b : {Hex("'TIT2' FF FF FF FF 00 00 01"), Hex("'TIT2' 7F 7F 7F 7F 00 00"),
                           Hex("'TT2' FF FF FF 00"), Hex("'TIT2' 00 00"), Hex("'TT'")})
    {
        // Each buffer, in every version, is either too short for that version's header or claims
        // more data than follows; every parse must fail and leave no bytes to read.
        for (Id3v2Version v : {Id3v2r2, Id3v2r3, Id3v2r4})
        {
            Bytes copy = b;
            Id3TagDataInputStream s(copy.data(), static_cast<uint32_t>(copy.size()));
            EXPECT_FALSE(Header(v)->parse(s)) << ToHex(b);
            EXPECT_EQ(0u, s.bytesLeft());
        }
    }
}

TEST(Id3v2FrameHeader, FlagsReadAndGroupKeptOnWrite)
{
    // Status 0xC0 sets both preservation flags, and format 0x20 adds the group byte 07, which
    // parse takes out of the 3 data bytes.
    Bytes b = FrameBytes("TIT2", Hex("07 01 41"), Id3v2r3, 0xC0, 0x20);
    auto h = Header(Id3v2r3);
    Id3TagDataInputStream in(b.data(), static_cast<uint32_t>(b.size()));
    ASSERT_TRUE(h->parse(in));
    EXPECT_TRUE(h->tagAlterPreservation());
    EXPECT_TRUE(h->fileAlterPreservation());
    EXPECT_FALSE(h->isCompressed());
    EXPECT_TRUE(h->isGrouped());
    EXPECT_EQ(7, h->groupId());
    EXPECT_EQ(2u, h->dataSize());
    EXPECT_EQ(0x01, *in.current());   // data begins after the group byte

    // Written back with the data as it is held now: status flags and the group
    // byte stay.
    Bytes buf(11);
    Id3TagDataOutputStream out(buf.data(), 11);
    // pack is given the 2 data bytes but writes size 3, because it counts the group byte it puts
    // back after the flags.
    ASSERT_TRUE(h->pack(out, 2));
    EXPECT_EQ("54 49 54 32 00 00 00 03 C0 20 07", ToHex(buf));

    // The bytes of version 2.4's flags: group, method, data length indicator.
    Bytes b4 = FrameBytes("TIT2", Hex("07 80 00 00 01 00 'x'"), Id3v2r4, 0, 0x45);
    auto h4 = Header(Id3v2r4);
    Id3TagDataInputStream in4(b4.data(), static_cast<uint32_t>(b4.size()));
    ASSERT_TRUE(h4->parse(in4));
    EXPECT_EQ(7, h4->groupId());
    EXPECT_EQ(0x80, h4->encryptionMethod());
    EXPECT_TRUE(h4->hasDataLength());
    // 00 00 01 00 read as syncsafe is 128.
    EXPECT_EQ(128u, h4->dataLength());
    EXPECT_EQ(1u, h4->dataSize());

    // The same bits mean different things per version: 2.3 has tag and file alter at status 0x80
    // and 0x40, and compression and encryption at format 0x80 and 0x40; 2.4 uses 0x40 and 0x20,
    // and 0x08 and 0x04. So 2.3's 0x80 bits set nothing in 2.4.
    const struct
    {
        Id3v2Version ver;
        uint8_t status, format;
        bool tagAlter, fileAlter, compressed, encrypted;
    } flags[] = {
        {Id3v2r3, 0x80, 0x80, true, false, true, false},
        {Id3v2r3, 0x40, 0x40, false, true, false, true},
        {Id3v2r4, 0x40, 0x08, true, false, true, false},
        {Id3v2r4, 0x20, 0x04, false, true, false, true},
        {Id3v2r4, 0x80, 0x80, false, false, false, false},
    };
    for (const auto& f : flags)
    {
        // Eight zero data bytes are enough for any extra field these flags announce, so every
        // parse succeeds.
        Bytes fb = FrameBytes("TIT2", Bytes(8, 0), f.ver, f.status, f.format);
        auto hh = Header(f.ver);
        Id3TagDataInputStream s(fb.data(), static_cast<uint32_t>(fb.size()));
        EXPECT_TRUE(hh->parse(s));
        EXPECT_EQ(f.tagAlter, hh->tagAlterPreservation());
        EXPECT_EQ(f.fileAlter, hh->fileAlterPreservation());
        EXPECT_EQ(f.compressed, hh->isCompressed());
        EXPECT_EQ(f.encrypted, hh->isEncrypted());
    }
}
