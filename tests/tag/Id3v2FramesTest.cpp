/*
 * These tests exercise reading and writing single ID3v2 frames through the frame classes. Byte
 * strings built with the helpers are walked as a tag, and each resulting frame is checked for its
 * value, its second text, its Unicode flag and its data size. Further tests cover how compression,
 * encryption and grouping are handled in versions 2.3 and 2.4, and a limit on inflated bytes that
 * applies to the whole tag. Writing is tested for exact bytes, for agreement between getPackedSize
 * and the bytes pack writes, and for round trips back through parsing. Malformed frames must be
 * dropped or read as far as they decode, without losing the frame that follows them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <zlib.h>

#include "Id3v2TestUtil.h"
#include "tag/Mcdi.h"
#include "tag/Ufid.h"

namespace
{
// The second text of a frame: description, owner or e-mail, by class.
wxString Extra(const TagId3v2Frame& f)
{
    // The casts are tried in order and the first class that matches wins. Every other class, such
    // as the plain text and URL frames, gives an empty string, which is what the case tables
    // expect for them.
    if (auto c = dynamic_cast<const TagId3v2FrameCOMM*>(&f))
        return c->description();
    if (auto t = dynamic_cast<const TagId3v2FrameTXXX*>(&f))
        return t->description();
    if (auto w = dynamic_cast<const TagId3v2FrameWXXX*>(&f))
        return w->description();
    if (auto u = dynamic_cast<const TagId3v2FrameUFID*>(&f))
        return u->owner();
    if (auto p = dynamic_cast<const TagId3v2FramePOPM*>(&f))
        return p->email();
    return wxString();
}

// Only version 2.2 has its own ids; version 2.3 and 2.4 frames are both made from the 2.3 id.
std::unique_ptr<TagId3v2Frame> NewFrame(MP3FieldCode code, Id3v2Version ver = Id3v2r3)
{
    return MakeFrame(ver == Id3v2r2 ? GetId3v22FrameIdByCode(code) : GetId3v23FrameIdByCode(code), ver);
}

// This TPE1 frame has encoding byte 0 and the text "next". It is appended after each frame under
// test, so its presence shows the walk went on past a refused frame.
const Bytes Next = FrameBytes("TPE1", Hex("00 'next'"));
} // namespace

// Each frame is followed by a TPE1 frame: a refused frame is passed over and the
// next one is still read.
TEST(Id3v2Frames, ParseCases)
{
    // When ok is false the frame is refused, so the walk yields only the Next frame, and value,
    // extra and unicode are not checked. Among the bounds shown here: a PCNT body of 4 bytes reads
    // and one of 3 does not, a UFID identifier of 64 bytes reads and one of 65 does not, and an
    // MCDI body of 804 bytes reads while 805 or 11 bytes are refused.
    const struct
    {
        const char* id;
        Bytes body;
        bool ok;
        wxString value;
        wxString extra;
        bool unicode;
    } cases[] = {
        {"TIT2", Hex("01"), true, W(L""), W(L""), true},
        {"TIT2", Hex("00 'Hi'"), true, W(L"Hi"), W(L""), false},
        {"TIT2", Hex("03 'a' C3 A9 00"), true, W(L"a\xE9"), W(L""), true},
        {"TIT2", Hex("01 FF FE 3D D8 00 DE 00 00"), true, W(L"\U0001F600"), W(L""), true},
        {"TIT2", Hex("02 00 41"), true, W(L"A"), W(L""), true},
        {"TCON", Hex("00 '(17)Rock'"), true, W(L"Rock"), W(L""), false},
        {"TLEN", Hex("00 '1234'"), true, W(L"1234"), W(L""), false},
        {"TIT2", Hex(""), false, W(L""), W(L""), true},
        {"COMM", Hex("01 'eng' FF FE 00 00 FF FE 48 00 69 00"), true, W(L"Hi"), W(L""), true},
        {"COMM", Hex("00 00 00 00 'd' 00 'text'"), true, W(L"text"), W(L"d"), false},
        {"COMM", Hex("00 'eng' 'abc'"), true, W(L"abc"), W(L""), false},   // no terminator: kept
        {"COMM", Hex("00 'eng'"), false, W(L""), W(L""), true},
        {"TXXX", Hex("00 'key' 00 'val'"), true, W(L"val"), W(L"key"), false},
        {"TXXX", Hex("01 FF FE 41 00"), true, W(L"A"), W(L""), true},   // no terminator: kept
        {"TXXX", Hex("01 00"), false, W(L""), W(L""), true},
        {"WXXX", Hex("00 'd' 00 'http://x'"), true, W(L"http://x"), W(L"d"), false},
        {"WXXX", Hex("01 FF FE 64 00 00 00 'http://x'"), true, W(L"http://x"), W(L"d"), true},
        {"WOAR", Hex("'http://a'"), true, W(L"http://a"), W(L""), true},
        {"WPAY", Hex("'http://a' 00"), true, W(L"http://a"), W(L""), true},
        {"POPM", Hex("00 FF"), true, W(L"255"), W(L""), true},
        {"POPM", Hex("'a@b' 00 80 00 00 00 05"), true, W(L"128"), W(L"a@b"), true},
        {"POPM", Hex("00"), false, W(L""), W(L""), true},
        {"PCNT", Hex("00 00 01 00"), true, W(L"256"), W(L""), true},
        {"PCNT", Hex("00 01 00"), false, W(L""), W(L""), true},
        {"UFID", Concat({Hex("'own' 00"), Bytes(64, 7)}), true, W(L""), W(L"own"), true},
        {"UFID", Concat({Hex("'own' 00"), Bytes(65, 7)}), false, W(L""), W(L""), true},
        {"UFID", Hex("'own' 00"), true, W(L""), W(L"own"), true},
        {"UFID", Hex("'abcdefghij'"), true, W(L""), W(L""), true},   // no terminator: all identifier
        {"MCDI", Bytes(804, 1), true, W(L""), W(L""), true},
        {"MCDI", Bytes(805, 1), false, W(L""), W(L""), true},
        {"MCDI", Bytes(11, 1), false, W(L""), W(L""), true},
        {"XYZ1", Hex("01 02 03"), true, W(L""), W(L""), true},
        {"tit2", Hex("01 02 03"), true, W(L""), W(L""), true},
    };
    for (const auto& c : cases)
    {
        const Bytes tag = Concat({FrameBytes(c.id, c.body), Next});
        auto frames = WalkFrames(tag, Id3v2r3);
        // Only the first 40 hex characters of the body go into the failure label, which keeps
        // messages short for the long UFID and MCDI bodies.
        const std::string what = std::string(c.id) + " " + ToHex(c.body).substr(0, 40);
        ASSERT_EQ(c.ok ? 2u : 1u, frames.size()) << what;
        EXPECT_EQ(wxS("next"), frames.back()->getValue()) << what;
        if (!c.ok)
            continue;
        const TagId3v2Frame& f = *frames.front();
        EXPECT_EQ(c.value, f.getValue()) << what;
        EXPECT_EQ(c.extra, Extra(f)) << what;
        EXPECT_EQ(c.unicode, f.isUnicode()) << what;
        // The reported data size is the body length from the header even when the text ends at an
        // early terminator.
        EXPECT_EQ(c.body.size(), f.frameDataSize()) << what;
    }
}

TEST(Id3v2Frames, ParsedDetails)
{
    auto frames = WalkFrames(Concat({FrameBytes("COMM", Hex("00 00 00 00 'd' 00 'x'")),
                                     FrameBytes("POPM", Hex("'a@b' 00 80 00 00 00 05")),
                                     FrameBytes("UFID", Hex("'abcdefghij'")), FrameBytes("XYZ1", Hex("01 02 03")),
                                     FrameBytes("MCDI", Bytes(12, 9))}),
                             Id3v2r3);
    ASSERT_EQ(5u, frames.size());
    // A language of zero bytes is kept as read rather than replaced by a default.
    EXPECT_EQ(wxString(L"\0\0", 2), static_cast<TagId3v2FrameCOMM&>(*frames[0]).language());
    auto& popm = static_cast<TagId3v2FramePOPM&>(*frames[1]);
    // The rating byte 80 gives 128, and the four counter bytes after it are kept unchanged as the
    // frame's raw bytes.
    EXPECT_EQ(128, popm.rating());
    EXPECT_EQ(4u, popm.counterSize());
    EXPECT_EQ("00 00 00 05", ToHex(popm.rawBytes()));
    auto& ufid = static_cast<TagId3v2FrameUFID&>(*frames[2]);
    // With no terminator, all ten bytes are taken as the identifier and the owner stays empty.
    EXPECT_EQ(10u, ufid.identifierSize());
    EXPECT_EQ(Hex("'abcdefghij'"), ufid.identifier());
    // XYZ1 is in no table, so it becomes a generic Marker frame that keeps its body as raw bytes;
    // MCDI likewise keeps its 12 bytes as read.
    EXPECT_EQ(MP3FieldCode::Marker, frames[3]->code());
    EXPECT_EQ("01 02 03", ToHex(frames[3]->rawBytes()));
    EXPECT_EQ(Bytes(12, 9), frames[4]->rawBytes());
}

// Version 2.3 frames that cannot be read (data that does not inflate, encrypted)
// are kept and written back byte for byte with their flags; compressed data that
// inflates is read as any frame's and compressed again.
TEST(Id3v2Frames, CompressedAndEncryptedFrames)
{
    // In version 2.3, format flag 0x80 marks compression, and the body starts with the four-byte
    // size before compression. Here that size is 4, the length of "00 'abc'". The frame also
    // carries status flags 0x40.
    const Bytes title = FrameBytes("TIT2", Concat({Hex("00 00 00 04"), Deflated(Hex("00 'abc'"))}), Id3v2r3, 0x40, 0x80);
    auto read = WalkFrames(title, Id3v2r3);
    ASSERT_EQ(1u, read.size());
    EXPECT_FALSE(read[0]->isOpaque());
    EXPECT_EQ(wxS("abc"), read[0]->getValue());
    // Setting the value makes the frame write from its value, which is UTF-16 with a BOM. The
    // inflated size therefore becomes 9 bytes (1 encoding byte, 2 BOM bytes, 6 text bytes), the
    // data is deflated again, and both flag bytes stay as they were.
    read[0]->setValue(wxS("abc"));
    EXPECT_EQ(ToHex(FrameBytes("TIT2", Concat({Hex("00 00 00 09"), Deflated(Hex("01 FF FE 'a' 00 'b' 00 'c' 00"))}),
                               Id3v2r3, 0x40, 0x80)),
              ToHex(Written(*read[0])));
    // A picture whose encoding no version knows is kept as read, compressed.
    const Bytes picture =
        FrameBytes("APIC", Concat({Hex("00 00 00 0F"), Deflated(Hex("05 'image/png' 00 03 00 89 50"))}), Id3v2r3, 0, 0x80);
    // The inflated data starts with encoding byte 05, so the frame is both opaque and unreadable,
    // and it is written back exactly as read.
    read = WalkFrames(picture, Id3v2r3);
    ASSERT_EQ(1u, read.size());
    EXPECT_TRUE(read[0]->isOpaque() && read[0]->isUnreadable());
    EXPECT_EQ(ToHex(picture), ToHex(Written(*read[0])));

    // The flags tried are 0x80 alone, over data that is not deflated, then 0x40 (encryption), then
    // all three format flags at once. Each frame must stay opaque with an empty value, and
    // PackFrame must give back the same bytes.
    for (uint8_t flag : {uint8_t(0x80), uint8_t(0x40), uint8_t(0x80 | 0x40 | 0x20)})
    {
        const Bytes frame = FrameBytes("TIT2", Hex("00 00 00 09 00 'abc' 11 22"), Id3v2r3, 0x40, flag);
        auto frames = WalkFrames(Concat({frame, Next}), Id3v2r3);
        ASSERT_EQ(2u, frames.size());
        EXPECT_TRUE(frames[0]->isOpaque());
        EXPECT_EQ(wxString(), frames[0]->getValue());
        EXPECT_EQ(wxS("next"), frames[1]->getValue());
        EXPECT_EQ(ToHex(frame), ToHex(PackFrame(*frames[0])));
    }
}

// Version 2.4: compressed data is read as any frame once it inflates within the
// tag's limit, and written compressed again; frames in no table, encrypted frames,
// and compressed data that does not inflate, are kept as read and written in the
// version 2.3 layout: the size before compression (from the data length
// indicator), the method byte, the group byte. A grouped frame keeps its group
// whatever its data becomes.
TEST(Id3v2Frames, Version24FormatFlags)
{
    // Each case gives a 2.4 frame and its expected 2.3 form. In 2.4, format flags 0x40, 0x08, 0x04
    // and 0x01 mark grouping, compression, encryption and a data length indicator, and 2.3 uses
    // 0x80, 0x40 and 0x20 for compression, encryption and grouping. For example, flags 0x49 become
    // 0xA0, and status flags 0x60 become 0xC0. The 2.4 indicator is synchsafe: for "00 00 01 00"
    // it gives 1 shifted by 7, which is 128, and the 2.3 size is written as "00 00 00 80".
    const Bytes text = Hex("00 'abc'");
    const Bytes z = Deflated(text);
    const Bytes utf16 = Hex("01 FF FE 'a' 00 'b' 00 'c' 00");
    const Bytes secret = Hex("91 22 03 F4");
    // The 9 MiB of this stream matches its synchsafe indicator "04 40 00 00": 4 times 2^21 plus
    // 0x40 times 2^14 makes 9437184. The 2.3 form writes the same size plainly as "00 90 00 00".
    const Bytes bomb = Deflated(Bytes(9u << 20, 'a'));   // inflates beyond any tag
    struct Case
    {
        const char* name;
        Bytes frame;   // a version 2.4 frame
        bool opaque;
        const char* value;
        Bytes written;   // the frame in its version 2.3 form
    } cases[] = {
        {"compressed with a data length indicator", FrameBytes("TIT2", Concat({Hex("00 00 00 04"), z}), Id3v2r4, 0, 0x09),
         false, "abc", FrameBytes("TIT2", Concat({Hex("00 00 00 09"), Deflated(utf16)}), Id3v2r3, 0, 0x80)},
        {"compressed without one", FrameBytes("TIT2", z, Id3v2r4, 0, 0x08), false, "abc",
         FrameBytes("TIT2", Concat({Hex("00 00 00 09"), Deflated(utf16)}), Id3v2r3, 0, 0x80)},
        {"compressed and grouped, status flags", FrameBytes("TIT2", Concat({Hex("07 00 00 00 04"), z}), Id3v2r4, 0x60, 0x49),
         false, "abc", FrameBytes("TIT2", Concat({Hex("00 00 00 09 07"), Deflated(utf16)}), Id3v2r3, 0xC0, 0xA0)},
        {"grouped", FrameBytes("TIT2", Concat({Hex("07"), text}), Id3v2r4, 0, 0x40), false, "abc",
         FrameBytes("TIT2", Hex("07 01 FF FE 'a' 00 'b' 00 'c' 00"), Id3v2r3, 0, 0x20)},
        {"encrypted", FrameBytes("TIT2", Concat({Hex("80"), secret}), Id3v2r4, 0, 0x04), true, "",
         FrameBytes("TIT2", Concat({Hex("80"), secret}), Id3v2r3, 0, 0x40)},
        {"encrypted with a data length indicator", FrameBytes("TIT2", Concat({Hex("80 00 00 00 04"), secret}), Id3v2r4, 0, 0x05),
         true, "", FrameBytes("TIT2", Concat({Hex("80"), secret}), Id3v2r3, 0, 0x40)},
        {"compressed, encrypted and grouped",
         FrameBytes("XYZ1", Concat({Hex("07 80 00 00 01 00"), secret}), Id3v2r4, 0x20, 0x4D), true, "",
         FrameBytes("XYZ1", Concat({Hex("00 00 00 80 80 07"), secret}), Id3v2r3, 0x40, 0xE0)},
        {"compressed data that does not inflate", FrameBytes("TIT2", Concat({Hex("00 00 00 04"), secret}), Id3v2r4, 0, 0x09),
         true, "", FrameBytes("TIT2", Concat({Hex("00 00 00 04"), secret}), Id3v2r3, 0, 0x80)},
        {"compressed beyond the tag's limit", FrameBytes("TIT2", Concat({Hex("04 40 00 00"), bomb}), Id3v2r4, 0, 0x09),
         true, "", FrameBytes("TIT2", Concat({Hex("00 90 00 00"), bomb}), Id3v2r3, 0, 0x80)},
        {"compressed, in no table: not inflated", FrameBytes("PRIV", Concat({Hex("04 40 00 00"), bomb}), Id3v2r4, 0, 0x09),
         true, "", FrameBytes("PRIV", Concat({Hex("00 90 00 00"), bomb}), Id3v2r3, 0, 0x80)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // This snapshot of the global inflate counter lets the test check that a frame in no table
        // (a Marker, such as the PRIV case) inflates nothing at all.
        const long long inflatedBefore = InflatedBytesTotal();
        auto frames = WalkFrames(Concat({c.frame, FrameBytes("TPE1", Hex("00 'next'"), Id3v2r4)}), Id3v2r4);
        ASSERT_EQ(2u, frames.size());
        EXPECT_EQ(wxS("next"), frames[1]->getValue());
        TagId3v2Frame& f = *frames[0];
        EXPECT_EQ(c.opaque, f.isOpaque());
        EXPECT_EQ(wxString::FromUTF8(c.value), f.getValue());
        if (f.code() == MP3FieldCode::Marker)
        {
            EXPECT_EQ(inflatedBefore, InflatedBytesTotal());
        }
        // The frame is converted to the 2.3 layout before it is written, and a readable frame is
        // then written from its value, as a save does.
        f.convertTo23();
        if (!c.opaque && f.code() != MP3FieldCode::Marker)
            f.setValue(f.getValue());   // written from the value, as a save does
        const Bytes written = Written(f);
        // The hex comparison only gives a readable diff for frames under 64 bytes; the byte
        // comparison on the next line checks every case, including the 9 MiB ones.
        EXPECT_EQ(c.written.size() < 64 ? ToHex(c.written) : "", written.size() < 64 ? ToHex(written) : "");
        EXPECT_TRUE(c.written == written);
        // The version 2.3 form reads back as the same frame.
        auto back = WalkFrames(written, Id3v2r3);
        ASSERT_EQ(1u, back.size());
        EXPECT_EQ(c.opaque, back[0]->isOpaque());
        EXPECT_EQ(wxString::FromUTF8(c.value), back[0]->getValue());
        // After the frame is read back as version 2.3, it must still choose to write compressed
        // exactly when the converted frame did.
        EXPECT_EQ(f.writesCompressed(), back[0]->writesCompressed());
    }
}

// What compressed frames inflate is bounded for the whole tag, counting also what a
// frame inflated before it was given up: of two frames that inflate to 5 MiB each,
// the second is kept as read; after one that inflates to 8 MiB and a byte, every
// other is, at almost no cost.
TEST(Id3v2Frames, InflatingIsBoundedForTheWholeTag)
{
    // The indicator "02 40 00 01" decodes as 2 times 2^21 plus 0x40 times 2^14 plus 1, which is
    // 5242881: 5 MiB of text plus the encoding byte. The first frame fits and is read, while the
    // second would push the tag's total past its limit, so it is kept opaque.
    const Bytes half = Deflated(Concat({Hex("00"), Bytes(5u << 20, 'a')}));
    const Bytes two = FrameBytes("TIT2", Concat({Hex("02 40 00 01"), half}), Id3v2r4, 0, 0x09);
    auto frames = WalkFrames(Concat({two, two}), Id3v2r4);
    ASSERT_EQ(2u, frames.size());
    EXPECT_FALSE(frames[0]->isOpaque());
    EXPECT_EQ((5u << 20) + 1, frames[0]->frameDataSize());
    EXPECT_TRUE(frames[1]->isOpaque());

    // This frame has only the compression flag and no length indicator, and it inflates to one
    // byte beyond 8 MiB. The 1000 copies check that once the limit is used up, the later frames
    // are given up without inflating more.
    const Bytes over = FrameBytes("COMM", Deflated(Bytes((8u << 20) + 1, 0)), Id3v2r4, 0, 0x08);
    const Bytes small = FrameBytes("TIT2", Deflated(Hex("00 'abc'")), Id3v2r4, 0, 0x08);
    Bytes body;
    for (int i = 0; i < 1000; ++i)
        body.insert(body.end(), over.begin(), over.end());
    body.insert(body.end(), small.begin(), small.end());
    const long long before = InflatedBytesTotal();
    frames = WalkFrames(body, Id3v2r4);
    // At most one frame's worth of inflating is counted, which shows the copies after the first
    // cost almost nothing. Even the small TIT2 frame at the end stays opaque.
    EXPECT_LE(InflatedBytesTotal() - before, (8 << 20) + 1);
    ASSERT_EQ(1001u, frames.size());
    for (const auto& f : frames)
        EXPECT_TRUE(f->isOpaque());
}

// Each expected string is the whole version 2.3 frame, including the ten-byte header. For example,
// the comment's size 0E is 14 bytes: 1 encoding byte, 3 language bytes, 4 bytes of BOM and
// terminator for the empty description, and 6 bytes of BOM and "Hi".
TEST(Id3v2Frames, PackCases)
{
    const struct
    {
        const char* name;
        std::function<std::unique_ptr<TagId3v2Frame>()> make;
        const char* expected;   // the whole frame, header included
    } cases[] = {
        {"comment", [] {
             auto f = NewFrame(MP3FieldCode::Comment);
             f->setValue(wxS("Hi"));
             return f;
         },
         "'COMM' 00 00 00 0E 00 00 01 65 6E 67 FF FE 00 00 FF FE 48 00 69 00"},
        {"empty tag comment", [] {
             auto f = NewFrame(MP3FieldCode::Comment);
             f->setValue(wxS(" "));
             return f;
         },
         "'COMM' 00 00 00 0C 00 00 01 65 6E 67 FF FE 00 00 FF FE 20 00"},
        {"8-bit text read, written as UTF-16", [] {
             auto f = MakeFrame(wxS("TIT2"), Id3v2r3);
             ParseOne(*f, FrameBytes("TIT2", Hex("00 'Hi'")));
             return f;
         },
         "'TIT2' 00 00 00 07 00 00 01 FF FE 48 00 69 00"},
        {"POPM value 300 gives rating 0", [] {
             auto f = MakeFrame(wxS("POPM"), Id3v2r3);
             ParseOne(*f, FrameBytes("POPM", Hex("00 FF")));
             // A value of 300 does not fit the rating byte, so it is written as rating 0 after the
             // empty e-mail terminator.
             f->setValue(wxS("300"));
             return f;
         },
         "'POPM' 00 00 00 02 00 00 00 00"},
        {"POPM keeps e-mail and counter", [] {
             auto f = MakeFrame(wxS("POPM"), Id3v2r3);
             ParseOne(*f, FrameBytes("POPM", Hex("'a@b' 00 80 00 00 00 05")));
             f->setValue(wxS("255"));
             return f;
         },
         "'POPM' 00 00 00 09 00 00 'a@b' 00 FF 00 00 00 05"},
        {"counter", [] {
             auto f = NewFrame(MP3FieldCode::PlayCounter);
             // The count 300 is written as four big-endian bytes, 00 00 01 2C.
             f->setValue(wxS("300"));
             return f;
         },
         "'PCNT' 00 00 00 04 00 00 00 00 01 2C"},
        {"length", [] {
             auto f = NewFrame(MP3FieldCode::AudioLength);
             f->setValue(wxS("1234"));
             return f;
         },
         "'TLEN' 00 00 00 05 00 00 00 '1234'"},
        {"URL", [] {
             auto f = NewFrame(MP3FieldCode::PublisherUrl);
             f->setValue(wxS("http://a"));
             return f;
         },
         "'WPUB' 00 00 00 08 00 00 'http://a'"},
        {"user text", [] {
             auto f = NewFrame(MP3FieldCode::UserText);
             static_cast<TagId3v2FrameTXXX&>(*f).setDescription(wxS("k"));
             f->setValue(wxS("v"));
             return f;
         },
         "'TXXX' 00 00 00 0B 00 00 01 FF FE 6B 00 00 00 FF FE 76 00"},
        {"user URL", [] {
             auto f = NewFrame(MP3FieldCode::UserUrl);
             static_cast<TagId3v2FrameWXXX&>(*f).setDescription(wxS("d"));
             // The description is written in UTF-16, but the URL after it is the single 8-bit byte
             // 'u', giving 1+2+2+2+1 = 8 bytes.
             f->setValue(wxS("u"));
             return f;
         },
         "'WXXX' 00 00 00 08 00 00 01 FF FE 64 00 00 00 'u'"},
        {"identifier", [] {
             auto f = NewFrame(MP3FieldCode::UniqueFileId);
             static_cast<TagId3v2FrameUFID&>(*f).setOwner(wxS("o"));
             static_cast<TagId3v2FrameUFID&>(*f).setIdentifier(Hex("01 02"));
             return f;
         },
         "'UFID' 00 00 00 04 00 00 'o' 00 01 02"},
        {"generic, status flags kept", [] {
             auto f = MakeFrame(wxS("XYZ1"), Id3v2r3);
             ParseOne(*f, FrameBytes("XYZ1", Hex("01 02 03"), Id3v2r3, 0x80, 0));
             return f;
         },
         "'XYZ1' 00 00 00 03 80 00 01 02 03"},
        {"grouped frame keeps its group", [] {
             auto f = MakeFrame(wxS("XYZ1"), Id3v2r3);
             ParseOne(*f, FrameBytes("XYZ1", Hex("05 01 02 03"), Id3v2r3, 0x40, 0x20));
             return f;
         },
         "'XYZ1' 00 00 00 04 40 20 05 01 02 03"},
        {"comment language cut to three characters", [] {
             auto f = MakeFrame(wxS("COMM"), Id3v2r3);
             // The language read from zero bytes is written back as three spaces.
             ParseOne(*f, FrameBytes("COMM", Hex("00 00 00 00 00 'x'")));
             return f;
         },
         "'COMM' 00 00 00 0C 00 00 01 20 20 20 FF FE 00 00 FF FE 78 00"},
    };
    for (const auto& c : cases)
    {
        auto f = c.make();
        bool ok = false;
        const Bytes written = PackFrame(*f, &ok);
        EXPECT_TRUE(ok) << c.name;
        EXPECT_EQ(ToHex(Hex(c.expected)), ToHex(written)) << c.name;
        // The size getPackedSize predicts must equal the bytes actually written, header included.
        EXPECT_EQ(f->getPackedSize(), written.size()) << c.name;
    }
}

// A new URL frame and a new CD identifier frame hold nothing to write, so pack fails and leaves
// the position at 0 in a buffer filled with EE. A generic frame with no body still reports the 10
// header bytes as its size, yet pack also fails for it.
TEST(Id3v2Frames, EmptyBodiesWriteNothing)
{
    for (MP3FieldCode code : {MP3FieldCode::AudioFileUrl, MP3FieldCode::MusicCdId})
    {
        auto f = NewFrame(code);
        Bytes buf(32, 0xEE);
        Id3TagDataOutputStream out(buf.data(), 32);
        EXPECT_FALSE(f->pack(out)) << code;
        EXPECT_EQ(0u, out.position());
    }
    auto generic = MakeFrame(wxS("XYZ1"), Id3v2r3);
    EXPECT_EQ(10u, generic->getPackedSize());
    Bytes buf(32);
    Id3TagDataOutputStream out(buf.data(), 32);
    EXPECT_FALSE(generic->pack(out));
}

// For every frame class the size function answers the bytes pack writes, also
// for text outside the BMP and outside ISO-8859-1, and the written frame reads
// back to what was held.
TEST(Id3v2Frames, PackedSizeEqualsBytesWritten)
{
    // The texts cover the empty string, ISO-8859-1, Cyrillic, characters outside the BMP, a lone
    // high surrogate and an embedded zero.
    const wxString texts[] = {W(L""), W(L"x"), W(L"\xE9t\xE9"), W(L"\x416\x43D\x44F"), W(L"a\U0001F600b\U00010348"),
                              W(L"\xD800lone"), WithNul(L"in\0side", 7)};
    const MP3FieldCode::Code codes[] = {MP3FieldCode::Title,      MP3FieldCode::Genre,     MP3FieldCode::Comment,
                                        MP3FieldCode::AudioLength, MP3FieldCode::PlayCounter, MP3FieldCode::Rating,
                                        MP3FieldCode::AudioFileUrl, MP3FieldCode::UserUrl,  MP3FieldCode::UserText,
                                        MP3FieldCode::UniqueFileId, MP3FieldCode::MusicCdId, MP3FieldCode::Marker};
    for (MP3FieldCode code : codes)
    {
        for (const wxString& text : texts)
        {
            // A description ends at its terminator, so it cannot hold a zero.
            wxString desc = text + wxS("d");
            desc.Replace(wxString(L"\0", 1), wxS(""));
            std::unique_ptr<TagId3v2Frame> f =
                code == MP3FieldCode::Marker ? MakeFrame(wxS("XYZ1"), Id3v2r3) : NewFrame(code);
            // The counter and rating frames take a number, so they get "42" instead of the text.
            f->setValue(code == MP3FieldCode::PlayCounter || code == MP3FieldCode::Rating ? wxS("42") : text);
            if (auto c = dynamic_cast<TagId3v2FrameCOMM*>(f.get()))
                c->setDescription(desc);
            if (auto t = dynamic_cast<TagId3v2FrameTXXX*>(f.get()))
                t->setDescription(desc);
            if (auto w = dynamic_cast<TagId3v2FrameWXXX*>(f.get()))
                w->setDescription(desc);
            if (auto u = dynamic_cast<TagId3v2FrameUFID*>(f.get()))
            {
                u->setOwner(text);
                u->setIdentifier(Hex("01 02 03"));
            }
            // These two codes have no text value to set, so 20 bytes of 03 are parsed in as their
            // body: MCDI for code 46 and the generic XYZ1 for the other.
            if (code == 46 || code == 47)
                ParseOne(*f, FrameBytes(code == 46 ? "MCDI" : "XYZ1", Bytes(20, 3)));
            const uint32_t packed = f->getPackedSize();
            bool ok = false;
            const Bytes written = PackFrame(*f, &ok);
            const std::string what = std::to_string(code) + " " + std::string(text.utf8_str());
            // A frame that refuses to pack must write nothing and predict only its 10-byte header.
            if (!ok)
            {
                EXPECT_TRUE(written.empty()) << what;
                EXPECT_EQ(10u, packed) << what;   // nothing to write: an empty URL
                continue;
            }
            ASSERT_EQ(packed, written.size()) << what;

            // Read back.
            auto back = MakeFrame(f->header()->frameId(), Id3v2r3);
            uint32_t consumed = 0;
            ASSERT_TRUE(ParseOne(*back, written, &consumed)) << what;
            EXPECT_EQ(written.size(), consumed) << what;
            // Value and description are compared only for these codes. In both, a lone surrogate
            // comes back as U+FFFD.
            if (code == 7 || code == 11 || code == 13 || code == 44)
            {
                wxString expected = text;
                expected.Replace(W(L"\xD800"), W(L"\xFFFD"));
                if (code == MP3FieldCode::Title)
                    // A text frame holds every value; its view text is the first.
                    EXPECT_EQ(expected, dynamic_cast<TagId3v2FrameT&>(*back).values()) << what;
                else if (code == MP3FieldCode::Genre)
                    EXPECT_EQ(expected.BeforeFirst(wxUniChar(0)), back->getValue()) << what;
                else
                    EXPECT_EQ(expected, back->getValue()) << what;
                expected = desc;
                expected.Replace(W(L"\xD800"), W(L"\xFFFD"));
                if (code != 7 && code != 11)
                {
                    EXPECT_EQ(expected, Extra(*back)) << what;
                }
            }
        }
    }
}

// Broken frames: each is dropped or read as the format rules say, never read
// beyond its bytes, and the frames after it are still read unless its size
// runs past the end of the tag.
TEST(Id3v2Frames, MalformedFrames)
{
    // Each case is followed by a frame whose value is "next", and values lists what the walk
    // returns in order. An empty list means the size ran past the end, so the walk stopped and
    // even the following frame was lost.
    const struct
    {
        const char* name;
        Bytes frame;
        Id3v2Version ver;
        std::vector<wxString> values;   // values of the frames kept, the next frame's included
    } cases[] = {
        {"size 0", FrameBytes("TIT2", Bytes()), Id3v2r3, {W(L"next")}},
        {"counter too short", FrameBytes("PCNT", Hex("01 02 03")), Id3v2r3, {W(L"next")}},
        {"comment too short", FrameBytes("COMM", Hex("00 'eng'")), Id3v2r3, {W(L"next")}},
        {"POPM too short", FrameBytes("POPM", Hex("00")), Id3v2r3, {W(L"next")}},
        {"TXXX too short", FrameBytes("TXXX", Hex("00 00")), Id3v2r3, {W(L"next")}},
        {"CD identifier too short", FrameBytes("MCDI", Bytes(11, 0)), Id3v2r3, {W(L"next")}},
        {"CD identifier too long", FrameBytes("MCDI", Bytes(805, 0)), Id3v2r3, {W(L"next")}},
        {"identifier too long", FrameBytes("UFID", Concat({Hex("'o' 00"), Bytes(65, 1)})), Id3v2r3, {W(L"next")}},
        {"size past the end", Hex("'TIT2' 00 00 00 40 00 00 00 'abc'"), Id3v2r3, {}},
        {"size FFFFFFFF", Hex("'TIT2' FF FF FF FF 00 00 00 'abc'"), Id3v2r3, {}},
        {"2.4 size past the end", Hex("'TIT2' 7F 7F 7F 7F 00 00 00 'abc'"), Id3v2r4, {}},
        {"2.2 size past the end", Hex("'TT2' FF FF FF 00 'abc'"), Id3v2r2, {}},
        {"grouping, size 0", FrameBytes("TIT2", Bytes(), Id3v2r3, 0, 0x20), Id3v2r3, {W(L"next")}},
        {"compression, size 3", FrameBytes("TIT2", Hex("00 00 00"), Id3v2r3, 0, 0x80), Id3v2r3, {W(L"next")}},
        {"encryption+grouping, size 1", FrameBytes("TIT2", Hex("00"), Id3v2r3, 0, 0x60), Id3v2r3, {W(L"next")}},
        {"grouping, size 1", FrameBytes("TIT2", Hex("07"), Id3v2r3, 0, 0x20), Id3v2r3, {W(L"next")}},
        {"2.4 data length, size 2", FrameBytes("TIT2", Hex("00 00"), Id3v2r4, 0, 0x01), Id3v2r4, {W(L"next")}},
        {"2.4 unsynchronised", FrameBytes("TIT2", Hex("00 'a'"), Id3v2r4, 0, 0x02), Id3v2r4, {W(L"next")}},
        // Text that does not decode cleanly is kept as far as it decodes.
        {"odd-length UTF-16", FrameBytes("TIT2", Hex("01 FF FE 41 00 42")), Id3v2r3, {W(L"A"), W(L"next")}},
        {"odd-length UTF-16 BE", FrameBytes("TIT2", Hex("02 00 41 00")), Id3v2r3, {W(L"A"), W(L"next")}},
        {"lone surrogates", FrameBytes("TIT2", Hex("01 FF FE 00 DC 41 00 00 D8")), Id3v2r3,
         {W(L"\xFFFD" L"A\xFFFD"), W(L"next")}},
        {"invalid UTF-8", FrameBytes("TIT2", Hex("03 'a' FF C3 28 F4 90 80 80")), Id3v2r3,
         {W(L"a\xFFFD\xFFFD(\xFFFD\xFFFD\xFFFD\xFFFD"), W(L"next")}},
        {"unknown encoding", FrameBytes("TIT2", Hex("09 'a' E9")), Id3v2r3, {W(L"a\xE9"), W(L"next")}},
        {"comment without terminators", FrameBytes("COMM", Hex("01 'eng' FF FE 41 00 42")), Id3v2r3,
         {W(L"A"), W(L"next")}},
        {"user text without terminator, odd", FrameBytes("TXXX", Hex("01 FF FE 41")), Id3v2r3,
         {W(L""), W(L"next")}},
        {"user URL without terminator", FrameBytes("WXXX", Hex("01 FF FE 41 00")), Id3v2r3,
         {W(L"\xFF\xFE" L"A"), W(L"next")}},
        {"POPM without terminator", FrameBytes("POPM", Hex("'abc'")), Id3v2r3, {W(L"97"), W(L"next")}},
        {"counter of 5 bytes: first four", FrameBytes("PCNT", Hex("00 00 00 01 05")), Id3v2r3, {W(L"1"), W(L"next")}},
    };
    for (const auto& c : cases)
    {
        // Version 2.2 needs its own three-character id and header for the following frame.
        const Bytes next = FrameBytes(c.ver == Id3v2r2 ? "TP1" : "TPE1", Hex("00 'next'"), c.ver);
        const Bytes tag = Concat({c.frame, next});
        auto frames = WalkFrames(tag, c.ver);
        std::vector<wxString> values;
        for (auto& f : frames)
            values.push_back(f->getValue());
        EXPECT_EQ(c.values, values) << c.name;
    }
}

// Setting the genre to "Rock" writes it as "(17)Rock" in UTF-16, and the frame size 0x13 = 19
// comes from 1 encoding byte, a 2-byte BOM and 8 characters of 2 bytes each. The value still reads
// back as "Rock", and "Rock-ish" is kept as typed.
TEST(Id3v2Frames, GenreIdentifierAndCdValues)
{
    auto tcon = NewFrame(MP3FieldCode::Genre);
    tcon->setValue(wxS("Rock"));
    EXPECT_EQ(wxS("Rock"), tcon->getValue());
    EXPECT_EQ(ToHex(Hex("'TCON' 00 00 00 13 00 00 01 FF FE '(' 00 '1' 00 '7' 00 ')' 00 'R' 00 'o' 00 'c' 00 'k' 00")),
              ToHex(PackFrame(*tcon)));
    tcon->setValue(wxS("Rock-ish"));
    EXPECT_EQ(wxS("Rock-ish"), tcon->getValue());

    auto frames = WalkFrames(
        Concat({FrameBytes("UFID", Hex("'o' 00 01 02 03")),
                FrameBytes("MCDI", Hex("'2' 00 '+' 00 '9' 00 '6' 00 '+' 00 '3' 00 'A' 00 'D' 00 '3' 00 '+' 00 "
                                       "'7' 00 'A' 00 '0' 00 '2' 00"))}),
        Id3v2r3);
    ASSERT_EQ(2u, frames.size());
    auto& ufid = static_cast<TagId3v2FrameUFID&>(*frames[0]);
    std::shared_ptr<Ufid> id = ufid.ufid();
    ASSERT_EQ(3, id->size());
    EXPECT_EQ(0, memcmp(id->data(), "\x01\x02\x03", 3));
    // An empty Ufid leaves the identifier as it was, and a non-empty one replaces only the
    // identifier, keeping the owner "o".
    ufid.setUfid(Ufid());   // empty: unchanged
    EXPECT_EQ(3u, ufid.identifierSize());
    ufid.setUfid(Ufid(wxS("xy")));
    EXPECT_EQ(ToHex(Hex("'UFID' 00 00 00 04 00 00 'o' 00 'xy'")), ToHex(PackFrame(ufid)));
    // A new UFID frame still writes its owner terminator, so it takes 10 header bytes plus 1.
    EXPECT_EQ(11u, NewFrame(MP3FieldCode::UniqueFileId)->getPackedSize());   // header and the owner terminator

    std::shared_ptr<Mcdi> cd = static_cast<TagId3v2FrameMCDI&>(*frames[1]).mcdi();
    // The CD identifier text is hexadecimal numbers joined by '+'. Its offsets 150, 15059 and
    // 31234 are 96, 3AD3 and 7A02 read in hexadecimal, and the leading 2 is not among them.
    EXPECT_EQ((std::vector<uint32_t>{150, 15059, 31234}), cd->offsets());
}
