/*
 * Writes small files into a temporary directory with the Tag, TagHeader, TextFrame and Audio
 * helpers, loads each with LoadFile and a fresh Id3v2TagParser, and checks the returned flag,
 * isPresent, sizeOnDisk and the frames read. Most tests are tables of cases run in one loop, with
 * SCOPED_TRACE naming the case that fails. The last test checks the file position SkipId3v2Tag
 * leaves behind.
 */
#include <gtest/gtest.h>

#include "Id3v2TagTestUtil.h"
#include "LogCapture.h"

#include <algorithm>

// Reading: headers, extended headers, footer, the end of the frame area and the size limit.

TEST(Id3v2TagReader, ShortFileOrNoMagicIsNoTag)
{
    TempDir dir;
    const wxString path = dir.file(wxS("a.mp3"));
    // An empty file, a file of four bytes and a file whose magic is ID2 all count as no tag.
    for (const std::string& content : {std::string(), std::string("ID3\x03"), std::string("ID2\x03\0\0\0\0\0\0abc", 13)})
    {
        WriteAll(path, content);
        Id3v2TagRawView raw;
        Id3v2TagParser p;
        EXPECT_FALSE(LoadFile(path, raw, p));
        EXPECT_FALSE(p.isPresent());
    }
}

TEST(Id3v2TagReader, FrameAreaEndsAtZeroByteShortRestOrMalformedId)
{
    TempDir dir;
    const wxString path = dir.file(wxS("a.mp3"));
    const Bytes tit2 = TextFrame("TIT2", "T");
    const Bytes unknown = FrameBytes("XYZ1", Hex("01 02 03"));
    struct Case
    {
        const char* name;
        Bytes body;
        std::vector<std::string> ids;
    } cases[] = {
        {"zero right after the header", Bytes(), {}},
        {"unknown alphanumeric id is kept", Concat({unknown, tit2}), {"XYZ1", "TIT2"}},
        {"bad id whose size lands on a frame is passed over", Concat({tit2, FrameBytes("TI 3", Hex("00 41")), tit2}),
         {"TIT2", "TIT2"}},
        {"bad id whose size lands on the end", Concat({tit2, FrameBytes("TI\0" "3", Hex("00 41"))}), {"TIT2"}},
        {"bad id whose size lands nowhere: reading goes on at the next plausible frame",
         Concat({tit2, FrameBytes("TI 3", Hex("00 41")), Hex("'ti 3' 00 00 00 01 00 00 41"), tit2}), {"TIT2", "TIT2"}},
        {"garbage id and size: the frames after it are read",
         Concat({tit2, Hex("01 02 FF FE 7F FF FF FF 12 34 'junk'"), TextFrame("TPE1", "After garbage"),
                 TextFrame("TALB", "A")}),
         {"TIT2", "TPE1", "TALB"}},
        {"size past the end: a frame after it is read", Concat({tit2, Hex("'TALB' 00 00 10 00 00 00 00 41"), tit2}),
         {"TIT2", "TIT2"}},
        {"size past the end, nothing plausible after it, ends", Concat({tit2, Hex("'TALB' 00 00 10 00 00 00 00 41")}),
         {"TIT2"}},
        {"ids with unknown flags or sizes past the end are no frames to go on from",
         Concat({tit2, Hex("'ti 3' 7F 00 00 00 00 00 'TIT2' 00 00 00 02 FF FF 00 41 'TPE1' 00 01 00 00 00 00 00 41"),
                 tit2}),
         {"TIT2", "TIT2"}},
        {"bad frame dropped, reading goes on", Concat({FrameBytes("PCNT", Hex("01")), tit2}), {"TIT2"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A size of 200 plus the 10-byte header gives the 210 every case expects, whatever frames
        // the body holds.
        WriteAll(path, Str(Tag(3, c.body, 200)) + Audio());
        Id3v2TagRawView raw;
        Id3v2TagParser p;
        ASSERT_TRUE(LoadFile(path, raw, p));
        EXPECT_TRUE(p.isPresent());
        EXPECT_EQ(210u, p.sizeOnDisk());
        std::vector<std::string> ids;
        for (const auto& f : raw.frames())
            ids.push_back(std::string(f->header()->frameId().utf8_str()));
        EXPECT_EQ(c.ids, ids);
    }
    // A tag whose last frame fills it exactly, without padding.
    const Bytes body = Concat({tit2, unknown});
    WriteAll(path, Str(Tag(3, body, static_cast<uint32_t>(body.size()))));
    Id3v2TagRawView raw;
    Id3v2TagParser p;
    ASSERT_TRUE(LoadFile(path, raw, p));
    // Both frames are read, including the unknown one that ends at the tag's last byte.
    EXPECT_EQ(2u, raw.frames().size());
}

TEST(Id3v2TagReader, HeadersAcceptedAndRefused)
{
    TempDir dir;
    const wxString path = dir.file(wxS("a.mp3"));
    const Bytes tit2 = TextFrame("TIT2", "A");
    struct Case
    {
        const char* name;
        Bytes tag;
        bool ok;
        uint32_t sizeOnDisk;
    } cases[] = {
        {"2.3 ext header 6", Concat({TagHeader(3, 0x40, 100), Hex("00 00 00 06 00 00 00 00 00 00"), tit2}), true, 110},
        {"2.3 ext header 10",
         Concat({TagHeader(3, 0x40, 100), Hex("00 00 00 0A 80 00 00 00 00 00 12 34 56 78"), tit2}), true, 110},
        {"2.3 ext header 11", Concat({TagHeader(3, 0x40, 100), Hex("00 00 00 0B"), Bytes(11), tit2}), false, 0},
        {"2.3 ext header longer than the tag", Concat({TagHeader(3, 0x40, 8), Hex("00 00 00 06 00 00 00 00")}), false,
         0},
        {"2.4 ext header 6", Concat({TagHeader(4, 0x40, 100), Hex("00 00 00 06 01 00"), FrameBytes("TIT2", Hex("00 41"), Id3v2r4)}),
         true, 110},
        {"2.4 ext header 5", Concat({TagHeader(4, 0x40, 100), Hex("00 00 00 05 01 00")}), false, 0},
        {"2.4 ext header past the tag", Concat({TagHeader(4, 0x40, 100), Hex("00 00 01 00 01 00")}), false, 0},
        {"2.4 footer", Concat({TagHeader(4, 0x10, 100), FrameBytes("TIT2", Hex("00 41"), Id3v2r4)}), true, 120},
        {"2.4 footer, size under 10", TagHeader(4, 0x10, 9), false, 0},
        {"2.2", Concat({TagHeader(2, 0, 100), FrameBytes("TT2", Hex("00 41"), Id3v2r2)}), true, 110},
        {"2.2 compression", TagHeader(2, 0x40, 100), false, 0},
        {"version 5", TagHeader(5, 0, 100), false, 0},
        {"size byte 0x80", Concat({Hex("'ID3' 03 00 00 00 00 00 80")}), false, 0},
        {"tag longer than the file", TagHeader(3, 0, 100000), false, 0},
    };
    // With a footer the expected size is 10 + 100 + 10 = 120; the other accepted tags take 110.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes t = c.tag;
        // A tag holding fewer bytes than its size says is padded with zeros up to that size,
        // unless the size is 1000 or more, which leaves "tag longer than the file" short.
        if (t.size() < 10 + Syncsafe(Str(t), 6) && Syncsafe(Str(t), 6) < 1000)
            t.resize(10 + Syncsafe(Str(t), 6), 0);
        WriteAll(path, Str(t) + Audio(100));
        Id3v2TagRawView raw;
        // A frame placed beforehand: a successful load replaces the list, and a refused one leaves
        // it as it was.
        raw.frames().push_back(NewFrame(MP3FieldCode::Artist, wxS("untouched")));
        Id3v2TagParser p;
        EXPECT_EQ(c.ok, LoadFile(path, raw, p));
        EXPECT_EQ(c.ok, p.isPresent());
        if (c.ok)
        {
            EXPECT_EQ(c.sizeOnDisk, p.sizeOnDisk());
            ASSERT_EQ(1u, raw.frames().size());
            // On success the single frame is the one read from the tag, not the Artist frame
            // placed beforehand.
            EXPECT_EQ(7, int(raw.frames()[0]->code()));
            EXPECT_EQ(wxS("A"), raw.frames()[0]->getValue().Right(1));
        }
        else
        {
            ASSERT_EQ(1u, raw.frames().size());   // untouched
            // 8 is the code of the Artist frame placed beforehand.
            EXPECT_EQ(8, int(raw.frames()[0]->code()));
        }
    }
}

TEST(Id3v2TagReader, SizeLimitIsEightMiB)
{
    TempDir dir;
    const wxString path = dir.file(wxS("big.mp3"));
    // 8388608 is 8 * 1024 * 1024; one byte more is refused.
    for (uint32_t size : {8388608u, 8388609u})
    {
        SCOPED_TRACE(size);
        WriteAll(path, Str(Tag(3, TextFrame("TIT2", "Big"), size)) + Audio(100));
        Id3v2TagRawView raw;
        Id3v2TagParser p;
        const bool ok = LoadFile(path, raw, p);
        EXPECT_EQ(size == 8388608u, ok);
        EXPECT_EQ(ok, p.isPresent());
        EXPECT_EQ(size + 10, p.sizeOnDisk());   // counted as tag bytes either way
        EXPECT_EQ(ok ? 1u : 0u, raw.frames().size());
    }
}

TEST(Id3v2TagReader, UnsynchronisationPerVersion)
{
    TempDir dir;
    const wxString path = dir.file(wxS("a.mp3"));
    // Version 2.3: the whole body; the frame size counts the restored bytes.
    Bytes stored = Hex("'PRIV' 00 00 00 06 00 00 'o' 00 FF 00 00 FF 00 E1");
    // Tag-wide flag 0x80. The stored data 'o' 00 FF 00 00 FF 00 E1 loses each 00 that follows FF,
    // leaving the 6 bytes the frame size counts.
    WriteAll(path, Str(Tag(3, stored, 40, 0x80)));
    {
        Id3v2TagRawView raw;
        Id3v2TagParser p;
        ASSERT_TRUE(LoadFile(path, raw, p));
        ASSERT_EQ(1u, raw.frames().size());
        EXPECT_EQ("6F 00 FF 00 FF E1", ToHex(raw.frames()[0]->rawBytes()));
    }
    // Version 2.4: each frame on its own; the size counts the stored bytes. A
    // frame whose data ends in FF 00 is followed by one that begins with 00.
    const Bytes a = Hex("'PRIV' 00 00 00 05 00 02 'a' 00 FF 00 00");   // frame flag
    const Bytes b = Hex("'PRIV' 00 00 00 04 00 00 00 'b' FF 00");       // no flag
    for (uint8_t tagFlags : {0x00, 0x80})
    {
        SCOPED_TRACE(int(tagFlags));
        WriteAll(path, Str(Tag(4, Concat({a, b}), 60, tagFlags)));
        Id3v2TagRawView raw;
        Id3v2TagParser p;
        ASSERT_TRUE(LoadFile(path, raw, p));
        ASSERT_EQ(2u, raw.frames().size());
        EXPECT_EQ("61 00 FF 00", ToHex(raw.frames()[0]->rawBytes()));
        // Without the tag flag, frame b is read as stored. With it, b's trailing FF 00 is restored
        // to FF, and the 00 that starts b's data is kept.
        EXPECT_EQ(tagFlags ? "00 62 FF" : "00 62 FF 00", ToHex(raw.frames()[1]->rawBytes()));
        // 10 header bytes plus the tag size of 60.
        EXPECT_EQ(70u, p.sizeOnDisk());
    }
}

TEST(Id3v2TagReader, SkipTagPositionsAfterIt)
{
    TempDir dir;
    const wxString path = dir.file(wxS("a.mp3"));
    struct Case
    {
        std::string content;
        bool ok;
        int64_t pos;
    } cases[] = {
        {Str(Tag(3, Bytes(), 100)) + "abc", true, 110},
        {"no tag here", true, 0},
        {"short", false, 0},
        {Str(TagHeader(4, 0, 1000)), true, 10},   // never past the end
    };
    for (const Case& c : cases)
    {
        WriteAll(path, c.content);
        fio::File f;
        ASSERT_TRUE(f.open(path, fio::File::Read));
        // A file without a tag is a success that leaves the position at 0, and a file too short
        // for a header fails. A header whose size runs past the end leaves the position at the end
        // of the file, 10 here.
        EXPECT_EQ(c.ok, SkipId3v2Tag(f));
        EXPECT_EQ(c.pos, f.tell());
    }
}
