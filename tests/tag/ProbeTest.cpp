/*
 * Tests APEv2Tag::load and MusicMatchTag::load, probes that look for a tag block ending just
 * before the last `tail` bytes of an open fio::File. The helpers build synthetic files: audio
 * filler, an APEv2 or MusicMatch block, then 128 bytes of ID3v1 data. Probe writes the bytes to a
 * temporary file and can run readAhead first. It resets the fault and I/O counters, runs both
 * probes, and returns their results with the counts of calls they made. The cases cover placement,
 * sizes that cannot fit, and how many reads each probe costs.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "tag/APEv2Tag.h"
#include "fio/FileIO.h"
#include "tag/MusicMatchTag.h"

namespace
{
std::string Le32(uint32_t v)
{
    // Little-endian byte order: the lowest byte comes first.
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

// An APEv2 tag whose footer gives `size` (items and footer) and, with `header`, the header flag.
std::string ApeTag(uint32_t size, bool header)
{
    // The footer is 32 bytes (8 + 4 × 4 + 8), with the size field at offset 12, which the refusal
    // test overwrites.
    const std::string footer = std::string("APETAGEX") + Le32(2000) + Le32(size) + Le32(1) +
                               Le32(header ? 0x80000000u : 0u) + std::string(8, '\0');
    std::string tag = header ? std::string("APETAGEX") + std::string(24, 'h') : std::string();
    // The items fill size − 32 bytes, so items and footer together are `size`; the header is
    // extra. For example, ApeTag(1000, true) is 32 + 968 + 32 = 1032 bytes, the size the first
    // case expects.
    tag += std::string(size >= 32 ? size - 32 : 0, 'i');
    return tag + footer;
}

// A MusicMatch tag's last 48 bytes carry the vendor text; the probe looks at nothing else.
std::string MusicMatch()
{
    std::string block(8204, 'm');
    block.replace(8204 - 48, 19, "Brava Software Inc.");
    return block;
}

// 3 + 125 = 128 bytes, the tail passed in most cases.
const std::string kId3v1 = std::string("TAG") + std::string(125, ' ');

struct Probed
{
    bool ape = false;
    // Starts at -1 so the checks can tell a size the probe never wrote from the 0 it writes on a
    // miss.
    int64_t apeSize = -1;
    bool mm = false;
    int64_t mmSize = -1;
    long calls = 0;
    long long systemCalls = 0;
};

Probed Probe(const std::string& bytes, int64_t tail, bool cached)
{
    TempDir dir;
    const wxString path = dir.file(wxS("p.mp3"));
    EXPECT_TRUE(WriteAll(path, bytes));
    fio::File file;
    Probed r;
    if (!file.open(path, fio::File::Read))
    {
        ADD_FAILURE() << "cannot open";
        return r;
    }
    if (cached)
    {
        // Done before the counters are reset, so the read-ahead's own reads are not counted.
        EXPECT_TRUE(file.readAhead(0, 16 * 1024));
    }
    fio::Faults::reset();
    fio::IoStats::reset();
    r.ape = APEv2Tag::load(file, r.apeSize, tail);
    r.mm = MusicMatchTag::load(file, r.mmSize, tail);
    r.calls = fio::Faults::calls();
    r.systemCalls = fio::IoStats::calls();
    // Reset again so that no fault state leaks into the next Probe or test.
    fio::Faults::reset();
    return r;
}
} // namespace

TEST(Probes, FindTheBlockInFrontOfTheId3v1Data)
{
    const std::string audio(20000, '\x55');
    struct Case
    {
        const char* name;
        std::string data;
        int64_t tail;
        bool ape;
        int64_t apeSize;
        bool mm;
    };
    // A miss must report size 0. "Shorter" cases: ApeTag(32) plus ID3v1 is 160 bytes, under 128 +
    // 160; the MusicMatch one is 8203 + 128 bytes, under 128 + 8204.
    const Case cases[] = {
        {"APEv2 with header", audio + ApeTag(1000, true) + kId3v1, 128, true, 1032, false},
        {"APEv2 without header", audio + ApeTag(1000, false) + kId3v1, 128, true, 1000, false},
        {"APEv2 at the very end, no ID3v1", audio + ApeTag(200, false), 0, true, 200, false},
        {"APEv2 behind the ID3v1 tag", audio + kId3v1 + ApeTag(1000, true), 128, false, 0, false},
        {"MusicMatch", audio + MusicMatch() + kId3v1, 128, false, 0, true},
        {"MusicMatch in front of APEv2: only APEv2", audio + MusicMatch() + ApeTag(100, false) + kId3v1, 128, true, 100,
         false},
        {"APEv2 in front of MusicMatch: only MusicMatch", audio + ApeTag(100, false) + MusicMatch() + kId3v1, 128,
         false, 0, true},
        {"nothing", audio + kId3v1, 128, false, 0, false},
        {"file shorter than the ID3v1 data plus 160", ApeTag(32, false) + kId3v1, 128, false, 0, false},
        {"file shorter than the ID3v1 data plus 8204", MusicMatch().substr(1) + kId3v1, 128, false, 0, false},
        {"tail beyond the file", audio, 30000, false, 0, false},
        {"negative tail", audio + ApeTag(100, false), -32, false, 0, false},
    };
    for (const Case& c : cases)
    {
        // Each case runs both uncached and after readAhead, and both paths must give the same
        // answer.
        for (const bool cached : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.name << (cached ? " (cached)" : ""));
            const Probed r = Probe(c.data, c.tail, cached);
            EXPECT_EQ(c.ape, r.ape);
            EXPECT_EQ(c.apeSize, r.apeSize);
            EXPECT_EQ(c.mm, r.mm);
            EXPECT_EQ(c.mm ? 8204 : 0, r.mmSize);
        }
    }
}

TEST(Probes, SizesThatDoNotFitAreRefused)
{
    const std::string audio(20000, '\x55');
    struct Case
    {
        const char* name;
        uint32_t size;
        bool header;
    };
    const Case cases[] = {
        {"size beyond the file start", 0xFFFFFFF0u, false},
        {"header flag pushes it beyond", 20001, true},
        {"size smaller than the footer", 16, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A footer saying `size`, with only the footer actually there.
        const std::string footer = ApeTag(32, c.header).substr(c.header ? 32 : 0);
        std::string bad = footer;
        bad.replace(12, 4, Le32(c.size));
        // Audio is 20000 bytes, so 20032 bytes lie in front of the ID3v1 data. A size of 20001
        // fits by itself, but adding the 32-byte header makes 20033, which does not fit.
        const Probed r = Probe(audio + bad + kId3v1, 128, false);
        EXPECT_FALSE(r.ape);
        EXPECT_EQ(0, r.apeSize);
    }
    // Exactly the whole file in front of the ID3v1 tag fits.
    std::string whole = ApeTag(32, false);
    // 20000 + 32 = 20032 is every byte in front of the ID3v1 data, the largest size that fits.
    whole.replace(12, 4, Le32(20000 + 32));
    const Probed r = Probe(audio + whole + kId3v1, 128, false);
    EXPECT_TRUE(r.ape);
    EXPECT_EQ(20032, r.apeSize);
}

TEST(Probes, ReadOncePerProbeOrNotAtAllFromTheTail)
{
    const std::string data = std::string(30000, '\x55') + ApeTag(500, true) + kId3v1;
    const Probed direct = Probe(data, 128, false);
    EXPECT_TRUE(direct.ape);
    // Each probe: the length and one small read.
    EXPECT_LE(direct.calls, 4);
    const Probed cached = Probe(data, 128, true);
    EXPECT_TRUE(cached.ape);
    EXPECT_EQ(532, cached.apeSize);
    // After readAhead, the probe is answered with no system calls at all.
    EXPECT_EQ(0, cached.systemCalls);

    // A tail that does not reach far enough makes the probe read for itself.
    TempDir dir;
    const wxString path = dir.file(wxS("big.mp3"));
    ASSERT_TRUE(WriteAll(path, std::string(30000, '\x55') + MusicMatch() + std::string(16300, 'L') + kId3v1));
    fio::File file;
    ASSERT_TRUE(file.open(path, fio::File::Read));
    ASSERT_TRUE(file.readAhead(0, 16 * 1024));
    int64_t size = 0;
    // The MusicMatch block ends 16300 + 128 = 16428 bytes before the end of the file, the tail
    // passed here.
    EXPECT_TRUE(MusicMatchTag::load(file, size, 16300 + 128));
    EXPECT_EQ(8204, size);
}
