/*
 * Checks Id3TagDataInputStream and Id3TagDataOutputStream over byte buffers built from hex text.
 * Read cases cover each encoding number: 0 and unknown numbers as 8-bit, 1 as UTF-16 with a
 * byte-order mark, 2 as big-endian UTF-16, 3 as UTF-8. They cover plain and null-terminated text,
 * counters, frame ids, raw reads and removal of unsynchronisation. Write cases compare the bytes
 * produced by each writer. Both streams keep a position and the byte count of the last operation,
 * and the tests require the two to agree.
 */
#include <gtest/gtest.h>

#include "Id3v2TestUtil.h"

namespace
{
// maximum limits the bytes a read may take; lastRead is the byte count the read is expected to
// consume.
struct TextCase
{
    int encoding;
    const char* bytes;
    uint32_t maximum;
    const wchar_t* expected;
    size_t expectedLen;   // characters of `expected` (it may hold zeros)
    uint32_t lastRead;
};

// Renders every character as U+XXXX, so a failed comparison shows zeros and replacement characters
// that would print as nothing.
std::string Show(const wxString& s)
{
    std::string out;
    for (wxUniChar c : s)
    {
        char buf[16];
        snprintf(buf, sizeof buf, "U+%04X ", static_cast<unsigned>(c.GetValue()));
        out += buf;
    }
    return out;
}
} // namespace

TEST(Id3TagDataStream, ReadTextCases)
{
    const TextCase cases[] = {
        {1, "FF FE 41 00 42 00 00 00", 100, L"AB", 2, 8},       // one trailing zero removed
        {1, "FE FF 00 41 00 42", 100, L"AB", 2, 6},             // big-endian mark
        {1, "00 00 41 00", 100, L"A", 1, 4},                    // unknown mark: little-endian
        {1, "41", 100, L"A", 1, 1},                             // shorter than a mark: 8-bit
        {1, "FF FE 41 00 42", 100, L"A", 1, 5},                 // odd length: last byte ignored
        {1, "FF FE 3D D8 00 DE", 100, L"\U0001F600", 1, 6},     // surrogate pair
        {1, "FF FE 00 D8 41 00", 100, L"\xFFFD" L"A", 2, 6},    // lone high surrogate
        {1, "FF FE 00 DC", 100, L"\xFFFD", 1, 4},               // lone low surrogate
        {1, "FF FE 3D D8", 100, L"\xFFFD", 1, 4},               // high surrogate at the end
        {1, "FF FE 41 00 42 00", 4, L"A", 1, 4},                // maximum limits the bytes
        {2, "00 41 D8 3D DE 00", 100, L"A\U0001F600", 2, 6},
        {2, "00 41 00", 100, L"A", 1, 3},
        {3, "61 C3 A9 F0 9F 98 80", 100, L"a\xE9\U0001F600", 3, 7},
        {3, "61 FF 62 C3", 100, L"a\xFFFD" L"b\xFFFD", 4, 4},   // invalid and cut sequences
        {3, "C0 AF ED A0 80", 100, L"\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD", 5, 5},   // overlong, surrogate
        {0, "41 00 42 00", 100, L"A\0B", 3, 4},                 // inner zeros stay
        {0, "41 E9", 100, L"A\xE9", 2, 2},
        {5, "41 E9", 100, L"A\xE9", 2, 2},                      // unknown encoding: 8-bit
        {0, "41 42", 1, L"A", 1, 1},
        {0, "", 100, L"", 0, 0},
    };
    for (const TextCase& c : cases)
    {
        Bytes b = Hex(c.bytes);
        // The stream gets one byte less than the buffer, so the appended 0x99 lies past its end
        // and any read of it would show in the text.
        b.push_back(0x99);   // a byte after the text, outside the maximum unless noted
        Id3TagDataInputStream in(b.data(), static_cast<uint32_t>(b.size() - 1));
        const wxString s = in.readText(c.encoding, c.maximum);
        EXPECT_EQ(Show(wxString(c.expected, c.expectedLen)), Show(s)) << c.bytes;
        EXPECT_EQ(c.lastRead, in.lastRead()) << c.bytes;
        EXPECT_EQ(c.lastRead, in.position()) << c.bytes;
    }
}

TEST(Id3TagDataStream, ReadTextNTCases)
{
    // Null-terminated reads need a terminator aligned to the code unit and within the maximum;
    // otherwise nothing is read and the position stays. "FF FE 41 00 00" has its only zero pair at
    // an odd offset, so it gives "" and reads 0 bytes.
    const TextCase cases[] = {
        {1, "FF FE 41 00 00 00 42 00", 100, L"A", 1, 6},
        {1, "00 00 41 00", 100, L"", 0, 2},                // terminator first: empty
        {1, "FF FE 3D D8 00 00", 100, L"\xFFFD", 1, 6},    // lone surrogate before the end
        {1, "FF FE 41 00 00", 100, L"", 0, 0},             // zero pair only at an odd offset
        {2, "00 41 00 00", 100, L"A", 1, 4},
        {2, "00 41 00 42", 100, L"", 0, 0},                // no zero pair
        {3, "61 62 00 63", 100, L"ab", 2, 3},
        {3, "FF 00", 100, L"\xFFFD", 1, 2},
        {0, "00 41", 100, L"", 0, 1},
        {0, "41 42 00", 2, L"", 0, 0},                     // terminator beyond the maximum
        {7, "E9 00", 100, L"\xE9", 1, 2},
    };
    for (const TextCase& c : cases)
    {
        Bytes b = Hex(c.bytes);
        Id3TagDataInputStream in(b.data(), static_cast<uint32_t>(b.size()));
        const wxString s = in.readTextNT(c.encoding, c.maximum);
        EXPECT_EQ(Show(wxString(c.expected, c.expectedLen)), Show(s)) << c.bytes;
        EXPECT_EQ(c.lastRead, in.lastRead()) << c.bytes;
        EXPECT_EQ(c.lastRead, in.position()) << c.bytes;
    }
    Bytes b = Hex("FF FE 41 00 00 00 42 00");
    Id3TagDataInputStream in(b.data(), static_cast<uint32_t>(b.size()));
    // The read leaves the position just past the terminator, so the next byte is 0x42.
    in.readTextNT(1, 100);
    EXPECT_EQ(0x42, in.readByte());
}

TEST(Id3TagDataStream, BytesCountersAndIds)
{
    // Quoted text in Hex stands for its ASCII bytes. peekFrameId does not move the position.
    // readCounter(4) reads 00 00 01 00 as big-endian 256.
    Bytes b = Hex("'TIT2' 00 00 01 00 07");
    Id3TagDataInputStream in(b.data(), static_cast<uint32_t>(b.size()));
    EXPECT_EQ(wxS("TIT2"), in.peekFrameId(4));
    EXPECT_EQ(0u, in.position());
    in.skip(4);
    EXPECT_EQ(wxS("256"), in.readCounter(4));
    EXPECT_EQ(4u, in.lastRead());
    // With one byte left, a four-byte read returns 0 and consumes nothing.
    EXPECT_EQ(0u, in.readUInt32());   // one byte left
    EXPECT_EQ(0u, in.lastRead());
    EXPECT_EQ(wxS("\x07"), in.peekFrameId(4));
    EXPECT_EQ(7, in.readByte());
    // At the end, readByte returns 0 and lastRead is 0.
    EXPECT_EQ(0, in.readByte());
    EXPECT_EQ(0u, in.lastRead());
    uint8_t dest[4];
    EXPECT_EQ(0u, in.readBytes(dest, 4));

    Bytes c = Hex("FF FF FF FE 01 02 03 04");
    Id3TagDataInputStream in2(c.data(), static_cast<uint32_t>(c.size()));
    // The counter is read as signed, so FF FF FF FE gives "-2"; readUInt32 takes the next bytes
    // little-endian.
    EXPECT_EQ(wxS("-2"), in2.readCounter(4));   // signed
    EXPECT_EQ(0x04030201u, in2.readUInt32());   // little-endian
}

TEST(Id3TagDataStream, RemoveUnsynchronisation)
{
    // Only a 00 right after FF is removed: "FF 00 00" keeps its second 00, and "FF FF 00 00 FF"
    // loses one 00.
    const std::pair<const char*, const char*> cases[] = {
        {"FF 00 E0", "FF E0"},
        {"FF 41", "FF 41"},
        {"FF 00 00", "FF 00"},
        {"FF FF 00 00 FF", "FF FF 00 FF"},
        {"00 FF", "00 FF"},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        Bytes b = Hex(c.first);
        Id3TagDataInputStream in(b.data(), static_cast<uint32_t>(b.size()));
        // One byte is read first to show that the removal rewinds to position 0.
        in.readByte();
        in.removeUnsynchronisation();
        EXPECT_EQ(0u, in.position());
        EXPECT_EQ(0u, in.lastRead());
        // The stream works on b in place; its new size tells how many leading bytes of b hold the
        // result.
        b.resize(in.size());
        EXPECT_EQ(c.second, ToHex(b)) << c.first;
    }
}

TEST(Id3TagDataStream, WriteCases)
{
    typedef void (*Writer)(Id3TagDataOutputStream&, const wxString&);
    const Writer latin1 = [](Id3TagDataOutputStream& o, const wxString& s) { o.writeLatin1(s); };
    const Writer latin1NT = [](Id3TagDataOutputStream& o, const wxString& s) { o.writeLatin1NT(s); };
    const Writer utf16 = [](Id3TagDataOutputStream& o, const wxString& s) { o.writeUtf16(s); };
    const Writer utf16NT = [](Id3TagDataOutputStream& o, const wxString& s) { o.writeUtf16NT(s); };
    const Writer counter = [](Id3TagDataOutputStream& o, const wxString& s) { o.writeCounter(s); };
    // A NUL inside Latin-1 text is written as a space before the terminator. UTF-16 writers start
    // with the little-endian mark FF FE. Counters are written big-endian in four bytes: 300 is 00
    // 00 01 2C, non-numeric text gives zero, and 4294967296 gives zero.
    const struct
    {
        Writer write;
        wxString text;
        const char* expected;
    } cases[] = {
        {latin1NT, WithNul(L"a\0", 2), "61 20 00"},
        {latin1, W(L"\xE9\x416"), "E9 3F"},   // beyond ISO-8859-1: '?'
        {latin1, W(L""), ""},
        {utf16NT, W(L""), "FF FE 00 00"},
        {utf16, W(L"A\U0001F600"), "FF FE 41 00 3D D8 00 DE"},
        {utf16, W(L"\xD800" L"B"), "FF FE FD FF 42 00"},   // lone surrogate: U+FFFD
        {utf16NT, W(L"\xE9"), "FF FE E9 00 00 00"},
        {counter, W(L"abc"), "00 00 00 00"},
        {counter, W(L"300"), "00 00 01 2C"},
        {counter, W(L"-2"), "FF FF FF FE"},
        {counter, W(L"4294967295"), "FF FF FF FF"},
        {counter, W(L"4294967296"), "00 00 00 00"},
    };
    for (const auto& c : cases)
    {
        // Filling with 0xEE makes any byte written past the position visible.
        Bytes buf(64, 0xEE);
        Id3TagDataOutputStream out(buf.data(), static_cast<uint32_t>(buf.size()));
        c.write(out, c.text);
        EXPECT_EQ(out.position(), out.lastWrite());
        buf.resize(out.position());
        EXPECT_EQ(c.expected, ToHex(buf)) << c.expected;
    }
    // getUtf16Len counts code units: 'A' plus a surrogate pair is 3. getAsciiStringNTLen counts
    // the terminator: "ab" is 3.
    EXPECT_EQ(3u, Id3TagDataOutputStream::getUtf16Len(W(L"A\U0001F600")));
    EXPECT_EQ(3u, Id3TagDataOutputStream::getAsciiStringNTLen(W(L"ab")));
}

TEST(Id3TagDataStream, WriteWithoutRoomWritesNothing)
{
    Bytes buf(3, 0xEE);
    Id3TagDataOutputStream out(buf.data(), 3);
    // An empty UTF-16 text with terminator needs 4 bytes (mark plus terminator), more than the 3
    // available, so nothing is written.
    out.writeUtf16NT(wxString());
    EXPECT_EQ(0u, out.lastWrite());
    EXPECT_EQ(0u, out.position());
    out.writeCounter(wxS("1"));
    EXPECT_EQ(0u, out.position());
    out.writeLatin1NT(wxS("abc"));
    EXPECT_EQ(0u, out.position());
    EXPECT_EQ("EE EE EE", ToHex(buf));
    // writeBytes writes as many raw bytes as fit and returns that count; after it the buffer is
    // full, so writeByte writes nothing.
    EXPECT_EQ(3u, out.writeBytes("abcd", 4));   // raw bytes: as many as fit
    out.writeByte(1);
    EXPECT_EQ(0u, out.lastWrite());
    EXPECT_EQ("61 62 63", ToHex(buf));
}
