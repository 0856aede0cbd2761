/*
 * Compares the frames read from tag-only fixture files with expectation files written from
 * mutagen's reading of the same tags. ReadTagFile checks the 10-byte tag header, takes the version
 * and the syncsafe size from it, and walks the frame bytes. CheckAgainstMutagen then finds, for
 * each expected row, the frame with that id, and for COMM also that description, and compares the
 * fields that kind of frame has. Two more tests pack every read frame back and parse it again, and
 * feed cut and randomly damaged tag bodies to the walker in all three versions.
 */
#include <gtest/gtest.h>

#include "Id3v2TestUtil.h"
#include "TestSupport.h"

#include <sstream>

namespace
{
// One line of an expectation file. extra holds the description, email or owner, and lang holds the
// language or, for APIC, the picture type as decimal text.
struct Expected
{
    std::string id;
    std::string extra, value, lang;   // UTF-8 (raw bytes for UFID and MCDI)
};

// Turns each pair of hex digits into one byte, so "4869" becomes "Hi". A trailing odd digit is
// ignored, and an empty field gives an empty string.
std::string Unhex(const std::string& h)
{
    std::string out;
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        out += static_cast<char>(std::stoul(h.substr(i, 2), nullptr, 16));
    return out;
}

std::vector<Expected> ReadExpected(const wxString& name)
{
    std::vector<Expected> rows;
    std::istringstream in(ReadAll(FixturePath(name)));
    std::string line;
    while (std::getline(in, line))
    {
        std::vector<std::string> f;
        std::istringstream ls(line);
        std::string field;
        while (std::getline(ls, field, '\t'))
            f.push_back(field);
        // Pads short lines with empty fields and drops fields past the fourth, so the four indexes
        // below are always in range.
        f.resize(4);
        rows.push_back({f[0], Unhex(f[1]), Unhex(f[2]), Unhex(f[3])});
    }
    return rows;
}

std::string Utf8(const wxString& s)
{
    // Built from the buffer's length, so zero bytes inside the string are kept.
    const wxScopedCharBuffer b = s.utf8_str();
    return std::string(b.data(), b.length());
}

std::string Raw(const std::vector<uint8_t>& b)
{
    return std::string(b.begin(), b.end());
}

// Reads the tag header of a tag-only file and walks its frames.
std::vector<std::unique_ptr<TagId3v2Frame>> ReadTagFile(const wxString& name, Id3v2Version& ver)
{
    const std::string file = ReadAll(FixturePath(name));
    EXPECT_GE(file.size(), 10u);
    EXPECT_EQ("ID3", file.substr(0, 3));
    const uint8_t* h = reinterpret_cast<const uint8_t*>(file.data());
    // Byte 3 is the major version; any value other than 2 or 3 is read as version 2.4.
    ver = h[3] == 2 ? Id3v2r2 : h[3] == 3 ? Id3v2r3 : Id3v2r4;
    EXPECT_EQ(0, h[5]);   // no unsynchronisation, no extended header
    // Syncsafe size: four 7-bit bytes, most significant first, so 00 00 02 01 gives 2*128+1 = 257.
    const uint32_t size = ((uint32_t(h[6]) * 128 + h[7]) * 128 + h[8]) * 128 + h[9];
    EXPECT_LE(10 + size, file.size());
    // Clamped to the file, so a size past the end only fails the check above and never reads
    // beyond the string.
    Bytes body(file.begin() + 10, file.begin() + 10 + std::min<size_t>(size, file.size() - 10));
    return WalkFrames(body, ver);
}

void CheckAgainstMutagen(const wxString& tagFile, const wxString& expectedFile, Id3v2Version wantVer)
{
    Id3v2Version ver = Id3v2r2;
    auto frames = ReadTagFile(tagFile, ver);
    ASSERT_EQ(wantVer, ver);
    const std::vector<Expected> expected = ReadExpected(expectedFile);
    ASSERT_EQ(expected.size(), frames.size());
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.id);
        // When several frames fit a row, the search keeps the last one.
        const TagId3v2Frame* match = nullptr;
        for (auto& f : frames)
        {
            if (f->header()->frameId() != wxString::FromUTF8(e.id.c_str()))
                continue;
            // COMM frames are told apart by description, since one id may appear several times.
            if (auto c = dynamic_cast<const TagId3v2FrameCOMM*>(f.get()))
                if (Utf8(c->description()) != e.extra)
                    continue;
            match = f.get();
        }
        ASSERT_TRUE(match);
        const TagId3v2Frame& f = *match;
        if (auto c = dynamic_cast<const TagId3v2FrameCOMM*>(&f))
        {
            EXPECT_EQ(e.lang, Utf8(c->language()));
            EXPECT_EQ(e.value, Utf8(c->getValue()));
        }
        else if (auto t = dynamic_cast<const TagId3v2FrameTXXX*>(&f))
        {
            EXPECT_EQ(e.extra, Utf8(t->description()));
            EXPECT_EQ(e.value, Utf8(t->getValue()));
        }
        else if (auto w = dynamic_cast<const TagId3v2FrameWXXX*>(&f))
        {
            EXPECT_EQ(e.extra, Utf8(w->description()));
            EXPECT_EQ(e.value, Utf8(w->getValue()));
        }
        else if (auto p = dynamic_cast<const TagId3v2FramePOPM*>(&f))
        {
            EXPECT_EQ(e.extra, Utf8(p->email()));
            EXPECT_EQ(e.value, Utf8(p->getValue()));
            EXPECT_EQ(std::string("\0\0\0\x07", 4), Raw(p->rawBytes()));   // the count
        }
        else if (auto u = dynamic_cast<const TagId3v2FrameUFID*>(&f))
        {
            EXPECT_EQ(e.extra, Utf8(u->owner()));
            EXPECT_EQ(e.value, Raw(u->identifier()));
        }
        else if (dynamic_cast<const TagId3v2FrameMCDI*>(&f))
        {
            EXPECT_EQ(e.value, Raw(f.rawBytes()));
        }
        else if (f.code() == MP3FieldCode::Marker)
        {
            // A frame in no table (TDRC) keeps its body as it is.
            EXPECT_NE(std::string::npos, Raw(f.rawBytes()).find(e.value));
        }
        else if (auto a = dynamic_cast<const TagId3v2FrameAPIC*>(&f))
        {
            EXPECT_EQ(e.extra, Utf8(a->cover().description()));
            EXPECT_EQ(e.value, Utf8(a->cover().mimeType()));
            EXPECT_EQ(e.lang, std::to_string(a->cover().pictureType()));
            EXPECT_EQ(ReadAll(FixturePath(wxS("id3v2/picture.png"))), a->cover().bytes());
        }
        else if (auto l = dynamic_cast<const TagId3v2FrameUSLT*>(&f))
        {
            EXPECT_EQ(e.extra, Utf8(l->lyric().description()));
            EXPECT_EQ(e.value, Utf8(l->lyric().text()));
            EXPECT_EQ(e.lang, Utf8(l->lyric().language()));
        }
        else
        {
            EXPECT_EQ(e.value, Utf8(f.getValue()));
        }
    }
}
} // namespace

TEST(Id3v2Mutagen, Version23FramesReadAsMutagenReadsThem)
{
    CheckAgainstMutagen(wxS("id3v2/v23.id3"), wxS("id3v2/v23.expected"), Id3v2r3);
}

TEST(Id3v2Mutagen, Version24Utf8FramesReadAsMutagenReadsThem)
{
    CheckAgainstMutagen(wxS("id3v2/v24.id3"), wxS("id3v2/v24.expected"), Id3v2r4);
}

// Every frame mutagen wrote packs to its own size and reads back to its value.
TEST(Id3v2Mutagen, Version23FramesPackBackToTheirSizes)
{
    Id3v2Version ver = Id3v2r2;
    auto frames = ReadTagFile(wxS("id3v2/v23.id3"), ver);
    ASSERT_FALSE(frames.empty());
    for (auto& f : frames)
    {
        const Bytes written = PackFrame(*f);
        EXPECT_EQ(f->getPackedSize(), written.size()) << f->header()->frameId();
        // Reparsed as version 2.3, the version of the fixture the frames came from.
        auto back = MakeFrame(f->header()->frameId(), Id3v2r3);
        ASSERT_TRUE(ParseOne(*back, written)) << f->header()->frameId();
        EXPECT_EQ(f->getValue(), back->getValue()) << f->header()->frameId();
    }
}

// Every cut and many damaged copies of the mutagen tags read without reading
// outside their bytes (the sanitizer build checks this), in every version.
TEST(Id3v2Mutagen, DamagedTagsReadSafely)
{
    for (const wxString name : {wxS("id3v2/v23.id3"), wxS("id3v2/v24.id3")})
    {
        const std::string file = ReadAll(FixturePath(name));
        ASSERT_GT(file.size(), 10u);
        // Everything after the 10-byte header, padding included.
        const Bytes body(file.begin() + 10, file.end());
        // Every prefix length from 0 to the whole body is read as each version. The frames are
        // discarded, since only the reading itself is checked.
        for (size_t cut = 0; cut <= body.size(); ++cut)
            for (Id3v2Version v : {Id3v2r2, Id3v2r3, Id3v2r4})
                WalkFrames(Bytes(body.begin(), body.begin() + cut), v);
        // A fixed seed makes the 3000 damaged copies the same on every run.
        uint32_t seed = 12345;
        for (int i = 0; i < 3000; ++i)
        {
            Bytes damaged = body;
            for (int k = 0; k < 4; ++k)
            {
                // A linear congruential step. The index comes from bits 8 and up, and the new byte
                // from the top 8 bits; each copy gets four changed bytes.
                seed = seed * 1103515245u + 12345u;
                damaged[(seed >> 8) % damaged.size()] = static_cast<uint8_t>(seed >> 24);
            }
            for (Id3v2Version v : {Id3v2r2, Id3v2r3, Id3v2r4})
                for (auto& f : WalkFrames(damaged, v))
                {
                    const Bytes written = PackFrame(*f);
                    // Only frames that pack to some bytes are held to their predicted size.
                    if (!written.empty())
                    {
                        EXPECT_EQ(f->getPackedSize(), written.size());
                    }
                }
        }
    }
}
