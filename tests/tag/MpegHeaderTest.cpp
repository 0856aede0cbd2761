/*
 * Checks the MPEG audio frame header decoder and the stream reader built on it, mostly against
 * small synthetic streams. The helpers assemble frames from their header bytes, sizing each frame
 * with the decoder's own frame length, and can put a Xing/Info or VBRI header into the first
 * frame. ReadBytes writes such bytes to a temporary file and runs MP3Header::read on them. Other
 * tests scan whole streams, compare fixture files with a tab-separated table and with the Python
 * mutagen module, and feed damaged input. fio::Faults counts or fails file calls across tests, so
 * each test that uses it resets it before and after.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "fio/FileIO.h"
#include "tag/MP3Header.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Builds the four header bytes of a frame, with 0xFF as the first sync byte and the three given
// bytes after it.
std::string Hdr(uint8_t b1, uint8_t b2, uint8_t b3)
{
    return std::string{'\xFF', static_cast<char>(b1), static_cast<char>(b2), static_cast<char>(b3)};
}

// One whole frame: its header followed by zero bytes up to its length.
std::string Frame(uint8_t b1 = 0xFB, uint8_t b2 = 0x90, uint8_t b3 = 0x00)
{
    std::string f = Hdr(b1, b2, b3);
    // The length comes from the class under test, so a header with no bit rate yields length 0 and
    // the result is only its header; the defaults give 417 bytes.
    const unsigned len = MP3AudioFrameHeader(reinterpret_cast<const uint8_t*>(f.data())).frameLength();
    // Pads with zeros, which the reader treats as frame body; nothing in the body is checked.
    f.resize(len, '\0');
    return f;
}

// Repeats the same frame n times back to back, so each header sits exactly one frame length after
// the one before.
std::string Frames(int n, uint8_t b1 = 0xFB, uint8_t b2 = 0x90, uint8_t b3 = 0x00)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += Frame(b1, b2, b3);
    return s;
}

// Free-format frames: a header without a bit rate and some bytes behind it.
std::string FreeFrames(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += Hdr(0xFB, 0x00, 0x00) + std::string(200, '\0');
    return s;
}

// Big-endian encoding, the byte order the Xing and VBRI fields are read in.
std::string Be32(uint32_t v)
{
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
}

// A first frame (MPEG 1 Layer III, 128 kbit/s, 44100 Hz, stereo) holding a Xing/Info header.
std::string XingFrame(const char* tag, uint32_t flags, uint32_t frames, uint32_t bytes)
{
    std::string f = Frame();
    std::string x = std::string(tag, 4) + Be32(flags);
    // Bit 1 adds the frame count and bit 2 adds the byte count, in that order; with neither bit
    // set only the tag and flags are written.
    if (flags & 1)
        x += Be32(frames);
    if (flags & 2)
        x += Be32(bytes);
    // The header goes after the 4 frame-header bytes plus the 32 bytes of side information that
    // the table test shows for MPEG 1 stereo.
    f.replace(4 + 32, x.size(), x);
    return f;
}

std::string VbriFrame(uint32_t frames, uint32_t bytes)
{
    std::string f = Frame();
    // tag, version 1, delay, quality, bytes, frames, no table of contents (entry size 2)
    std::string v = std::string("VBRI") + std::string("\x00\x01\x00\x00\x00\x50", 6) + Be32(bytes) + Be32(frames) +
                    std::string("\x00\x00\x00\x01\x00\x02\x00\x00", 8);
    // The VBRI header is placed 36 bytes into the frame, the same spot as the Xing header in the
    // default stereo frame.
    f.replace(36, v.size(), v);
    return f;
}

// Pairs the result of read with the header it filled in, so tests can inspect fields even when
// nothing was found.
struct Loaded
{
    bool found = false;
    MP3Header header;
};

// A positive sparseLength extends the file with truncate, which fills the gap with zero bytes;
// this gives the file a length to match a VBR header without writing the data.
Loaded ReadBytes(const std::string& bytes, int64_t start = 0, int64_t sparseLength = -1)
{
    TempDir dir;
    const wxString path = dir.file(wxS("a.mp3"));
    EXPECT_TRUE(WriteAll(path, bytes));
    if (sparseLength > 0)
    {
        EXPECT_EQ(0, ::truncate(fio::PathBytes(path).c_str(), sparseLength));
    }
    fio::File file;
    Loaded r;
    if (!file.open(path, fio::File::Read))
    {
        ADD_FAILURE() << "cannot open";
        return r;
    }
    r.found = r.header.read(file, start);
    return r;
}

struct Expected
{
    std::string file;
    std::string mode;
    int frequency = 0;
    int bitrate = 0;
    int durationMs = 0;
    int frames = 0;
};

// Reads one row per fixture: the file name and mode name split at tabs, then four
// whitespace-separated integers. Blank lines and lines starting with '#' are skipped, and a
// missing file yields an empty table.
std::vector<Expected> ExpectedTable()
{
    std::vector<Expected> rows;
    std::ifstream in(std::string(FixturePath(wxS("audio/expected.tsv")).utf8_str()));
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream ss(line);
        Expected e;
        std::getline(ss, e.file, '\t');
        std::getline(ss, e.mode, '\t');
        ss >> e.frequency >> e.bitrate >> e.durationMs >> e.frames;
        rows.push_back(e);
    }
    return rows;
}
} // namespace

TEST(MpegFrameHeader, ValidityTablesAndLengths)
{
    struct Case
    {
        uint8_t b1, b2, b3;
        bool valid;
        int freq, spf, kbps;
        unsigned length;
        int sideInfo;
        const wchar_t* mode;
    };
    // Worked lengths: MPEG 1 Layer III gives 144*128000/44100 = 417 truncated, plus 1 for padding
    // gives 418. MPEG 2 Layer III gives 72*48000/16000 = 216, and MPEG 2.5 gives 72*8000/11025 =
    // 52.
    const Case cases[] = {
        {0xFB, 0x90, 0x00, true, 44100, 1152, 128, 417, 32, L"Stereo"},        // MPEG 1 Layer III
        {0xFB, 0x92, 0x40, true, 44100, 1152, 128, 418, 32, L"Joint stereo"},  // padded
        {0xF3, 0x68, 0xC0, true, 16000, 576, 48, 216, 9, L"Mono"},             // MPEG 2 Layer III
        {0xE3, 0x10, 0x80, true, 11025, 576, 8, 52, 17, L"Dual channel"},      // MPEG 2.5 Layer III
        {0xFD, 0x84, 0xC0, true, 48000, 1152, 128, 384, 17, L"Mono"},          // MPEG 1 Layer II
        {0xFF, 0x42, 0x00, true, 44100, 384, 128, 140, 32, L"Stereo"},         // Layer I: (12*128000/44100+1)*4
        {0xFB, 0x00, 0x00, true, 44100, 1152, 0, 0, 32, L"Stereo"},            // free format
        {0xEB, 0x90, 0x00, false, 0, 0, 0, 0, 17, L"Stereo"},                  // reserved version
        {0xF9, 0x90, 0x00, false, 44100, 0, 0, 0, 32, L"Stereo"},              // reserved layer
        {0xFB, 0xF0, 0x00, false, 44100, 1152, 0, 0, 32, L"Stereo"},           // bit-rate index 15
        {0xFB, 0x9C, 0x00, false, 0, 1152, 128, 0, 32, L"Stereo"},             // sample-rate index 3
    };
    for (const Case& c : cases)
    {
        const std::string b = Hdr(c.b1, c.b2, c.b3);
        const MP3AudioFrameHeader h(reinterpret_cast<const uint8_t*>(b.data()));
        SCOPED_TRACE(testing::Message() << std::hex << int(c.b1) << " " << int(c.b2) << " " << int(c.b3));
        EXPECT_EQ(c.valid, h.isValid());
        EXPECT_EQ(c.freq, h.freq());
        EXPECT_EQ(c.spf, h.samplesPerFrame());
        EXPECT_EQ(c.kbps, h.bitRateKbps());
        // The length is only compared for valid headers, since the case table leaves it 0 for the
        // others.
        if (c.valid)
        {
            EXPECT_EQ(c.length, h.frameLength());
        }
        // Free format has bit rate 0, so a valid header still has no known length.
        EXPECT_EQ(c.valid && c.kbps > 0, h.hasKnownLength());
        EXPECT_EQ(c.sideInfo, h.sideInfoSize());
        EXPECT_EQ(wxString(c.mode), h.channelModeName());
    }
    // A second byte of 0x1B lacks the top three bits that complete the 11-bit sync, so the header
    // is rejected even though the first byte is 0xFF.
    const std::string noSync = "\xFF\x1B\x90\x00";
    EXPECT_FALSE(MP3AudioFrameHeader(reinterpret_cast<const uint8_t*>(noSync.data())).isValid());
}

TEST(MpegHeader, FirstFrameNeedsTwoFollowingFrames)
{
    // A stray sync in the data before the audio is skipped: no frames follow it.
    const std::string junk = std::string("ID3junk") + Hdr(0xFB, 0x90, 0x00) + std::string(300, 'x');
    Loaded r = ReadBytes(junk + Frames(5));
    ASSERT_TRUE(r.found);
    // The stray header inside the junk is not confirmed by a following frame, so the first frame
    // found is the first real one, right after the junk.
    EXPECT_EQ(static_cast<int64_t>(junk.size()), r.header.firstFramePos());
    EXPECT_EQ(128000, r.header.bitRate());
    EXPECT_EQ(44100, r.header.sampleRate());
    EXPECT_EQ(wxS("Stereo"), r.header.channelModeName());
    // Without a VBR header, read alone gives no frame count or duration; both stay -1.
    EXPECT_EQ(-1, r.header.frameCount());
    EXPECT_EQ(-1, r.header.duration());
    EXPECT_FALSE(r.header.hasVbrHeader());

    // The search starts where it is told (the end of the ID3v2 tag).
    const std::string mono = Frames(3, 0xFB, 0x90, 0xC0);
    // Starting at 3*417 = 1251 skips the three stereo frames entirely, so the first frame found is
    // mono.
    r = ReadBytes(Frames(3) + mono, 3 * 417);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(3 * 417, r.header.firstFramePos());
    EXPECT_EQ(wxS("Mono"), r.header.channelModeName());

    // Two frames are not enough; neither are three when the third header is cut.
    EXPECT_FALSE(ReadBytes(Frames(2)).found);
    // Three bytes of the third header cannot be decoded, so the second frame is not confirmed.
    EXPECT_FALSE(ReadBytes(Frames(2) + Hdr(0xFB, 0x90, 0x00).substr(0, 3)).found);
    const std::string three = Frames(2) + Hdr(0xFB, 0x90, 0x00);
    // The third frame's header is enough; its body need not be in the file.
    EXPECT_TRUE(ReadBytes(three).found);
}

TEST(MpegHeader, ReadsOneBlockAtTheAudioStart)
{
    const wxString path = FixturePath(wxS("audio/cbr128.mp3"));
    fio::File file;
    ASSERT_TRUE(file.open(path, fio::File::Read));
    fio::Faults::reset();
    MP3Header h;
    ASSERT_TRUE(h.read(file, 0));
    // The length and one block read.
    EXPECT_LE(fio::Faults::calls(), 2);
    fio::Faults::reset();
}

TEST(MpegHeader, SearchGoesOnBeyondTheFirstBlock)
{
    // Frames that begin in one block and continue into the next, at several alignments.
    for (const int64_t at : {int64_t(70000), int64_t(MP3Header::BlockSize - 2), int64_t(MP3Header::BlockSize - 417),
                             int64_t(2 * MP3Header::BlockSize + 5)})
    {
        // BlockSize - 2 splits the first header across a block boundary; BlockSize - 417 ends the
        // first frame exactly at the boundary, so the next header starts a block; 2*BlockSize + 5
        // puts the audio in the third block.
        std::string data(static_cast<size_t>(at), '\0');
        // Lone syncs in the padding must not be taken for frames.
        data[1000] = '\xFF';
        data[1001] = '\xFB';
        data[1002] = '\x90';
        Loaded r = ReadBytes(data + Frames(4));
        ASSERT_TRUE(r.found) << at;
        EXPECT_EQ(at, r.header.firstFramePos());
    }
}

TEST(MpegHeader, XingAndInfoHeaders)
{
    // Info: the frame count gives the duration, the bit rate stays the first frame's.
    std::string data = XingFrame("Info", 1, 1000, 0) + Frames(2);
    // The file is extended to 1000 frames of 417 bytes, so its length agrees with the Info frame
    // count.
    Loaded r = ReadBytes(data, 0, 1000 * 417);
    ASSERT_TRUE(r.found);
    EXPECT_TRUE(r.header.hasVbrHeader());
    EXPECT_EQ(1000, r.header.frameCount());
    EXPECT_EQ(26123, r.header.duration()); // ceil(1152 * 1000 / 44.1)
    EXPECT_EQ(128000, r.header.bitRate());

    // Xing: the bit rate is the average over the audio frames.
    data = XingFrame("Xing", 3, 4000, 3000000) + Frames(2);
    r = ReadBytes(data, 0, 3000000);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(4000, r.header.frameCount());
    EXPECT_EQ(104490, r.header.duration()); // ceil(1152 * 4000 / 44.1)
    EXPECT_EQ(229656, r.header.bitRate());  // (3000000 - 417) * 8 * 44100 / (4000 * 1152)

    // MPEG 2 mono: the Xing header sits 9 bytes after the frame header.
    std::string m = Frame(0xF3, 0x68, 0xC0);
    // 12 bytes are replaced: the tag, flags 1 (frame count only) and the count of 100.
    m.replace(4 + 9, 12, std::string("Xing") + Be32(1) + Be32(100));
    r = ReadBytes(m + Frames(2, 0xF3, 0x68, 0xC0), 0, 100 * 216);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(100, r.header.frameCount());
    EXPECT_EQ(3600, r.header.duration()); // 576 * 100 / 16 kHz
    EXPECT_EQ(48000, r.header.bitRate());  // no byte count
}

TEST(MpegHeader, VbriHeaderAsMutagenReadsIt)
{
    // A VBR stream of 40 frames at changing bit rates, the first holding a VBRI header.
    std::string data = VbriFrame(39, 0);
    for (int i = 0; i < 39; ++i)
        data += Frame(0xFB, i % 3 == 0 ? 0x50 : 0xB0, 0x40); // 64 and 192 kbit/s
    // The stream is built once with a byte count of 0 just to learn its total size. The first 417
    // bytes are then replaced by a VBRI frame of the same length that carries that size.
    data = VbriFrame(39, static_cast<uint32_t>(data.size())) + data.substr(417);

    TempDir dir;
    const wxString path = dir.file(wxS("vbri.mp3"));
    ASSERT_TRUE(WriteAll(path, data));
    fio::File file;
    ASSERT_TRUE(file.open(path, fio::File::Read));
    MP3Header h;
    ASSERT_TRUE(h.read(file, 0));
    EXPECT_TRUE(h.hasVbrHeader());
    EXPECT_EQ(39, h.frameCount());

    std::string out;
    // The script prints the mode as an integer, which is mapped through ChannelModeName to compare
    // with the reader's mode name.
    ASSERT_EQ(0, RunPython("import sys, mutagen.mp3\n"
                           "i = mutagen.mp3.MP3(sys.argv[1]).info\n"
                           "print(i.mode, i.sample_rate, i.bitrate, round(i.length * 1000))\n",
                           {std::string(path.utf8_str())}, out));
    std::istringstream ss(out);
    int mode = -1, rate = 0, bitrate = 0, ms = 0;
    ss >> mode >> rate >> bitrate >> ms;
    EXPECT_EQ(MP3AudioFrameHeader::ChannelModeName(mode), h.channelModeName());
    EXPECT_EQ(rate, h.sampleRate());
    EXPECT_NEAR(bitrate, h.bitRate(), 1);
    EXPECT_NEAR(ms, h.duration(), 1);

    // The scan counts every frame, the VBRI frame too, and averages their bit rates.
    ASSERT_TRUE(h.calcDuration(file));
    EXPECT_EQ(40, h.frameCount());
    // Integer average: (128 + 832 + 4992) / 40 = 5952 / 40 = 148, so 148000 bit/s is expected.
    EXPECT_EQ((128 + 13 * 64 + 26 * 192) / 40 * 1000, h.bitRate());
    EXPECT_NEAR(ms, h.duration(), 1);
}

TEST(MpegHeader, FixturesMatchMutagen)
{
    const std::vector<Expected> rows = ExpectedTable();
    // Requiring exactly four rows makes a missing or shortened table fail here instead of the loop
    // passing with nothing checked.
    ASSERT_EQ(4u, rows.size());
    for (const Expected& e : rows)
    {
        SCOPED_TRACE(e.file);
        const wxString path = FixturePath(wxS("audio/") + wxString::FromUTF8(e.file));
        fio::File file;
        ASSERT_TRUE(file.open(path, fio::File::Read));
        MP3Header h;
        ASSERT_TRUE(h.read(file, 0));
        // Rounds one frame's duration up to whole milliseconds, e.g. 1152*1000/44100 gives 27 ms;
        // it is used as the tolerance for the duration.
        const int frameMs = (h.samplesPerFrame() * 1000 + h.sampleRate() - 1) / h.sampleRate();
        EXPECT_EQ(wxString::FromUTF8(e.mode), h.channelModeName());
        EXPECT_EQ(e.frequency, h.sampleRate());
        // The tolerance is 0.5% of the expected rate, e.g. 640 bit/s at 128000.
        EXPECT_NEAR(e.bitrate, h.bitRate(), e.bitrate / 200);
        // Without a VBR header the duration is estimated from the first frame's bit rate.
        const int duration = h.duration() >= 0 ? h.duration() : h.estimatedDuration(file.length() - h.firstFramePos());
        EXPECT_NEAR(e.durationMs, duration, frameMs);

        // The exact scan counts the frames the file holds.
        MP3Header scan;
        // calcAccurateDuration takes a path and opens the file itself, so the scan is checked
        // apart from the file opened above.
        ASSERT_TRUE(scan.calcAccurateDuration(path, 0));
        EXPECT_EQ(e.frames, scan.frameCount());
        if (h.duration() >= 0)
        {
            EXPECT_EQ(h.duration(), scan.duration());
        }
        else
        {
            // Rounds frames * samplesPerFrame * 1000 / sampleRate up, the same rounding as the
            // durations expected elsewhere in these tests.
            EXPECT_EQ((int64_t(e.frames) * h.samplesPerFrame() * 1000 + h.sampleRate() - 1) / h.sampleRate(),
                      scan.duration());
        }
    }
}

TEST(MpegHeader, ScanReadsLargeBlocksAndNeedsNoWriteAccess)
{
    TempDir dir;
    const wxString path = dir.file(wxS("long.mp3"));
    // 2000 frames (about 52 s, 830 KB) behind a 3000-byte "tag".
    ASSERT_TRUE(WriteAll(path, std::string(3000, '\0') + Frames(1000) + Frames(1000, 0xFB, 0x92, 0x00)));
    // Making the file read-only fails the scan if it tries to open the file for writing.
    ASSERT_EQ(0, ::chmod(fio::PathBytes(path).c_str(), 0444));

    fio::Faults::reset();
    MP3Header h;
    ASSERT_TRUE(h.calcAccurateDuration(path, 3000));
    EXPECT_LT(fio::Faults::calls(), 25); // open, lengths and 64 KiB blocks, not one read per frame
    fio::Faults::reset();
    EXPECT_EQ(2000, h.frameCount());
    EXPECT_EQ(128000, h.bitRate());
    EXPECT_EQ(52245, h.duration()); // ceil(2000 * 1152 / 44.1)

    // Root ignores file permissions, so the read-only check only means something for other users.
    if (::geteuid() != 0)
    {
        fio::File rw;
        EXPECT_FALSE(rw.open(path, fio::File::ReadWrite)); // the file really is read-only
    }
}

TEST(MpegHeader, ScanSkipsJunkBetweenFramesAndEndsAtTheTail)
{
    // 3 + 125 = 128 bytes starting with "TAG", the size and marker of an ID3v1 tag at the end of
    // the file.
    const std::string tail = std::string("TAG") + std::string(125, 'z');
    Loaded r;
    TempDir dir;
    const wxString path = dir.file(wxS("a.mp3"));
    ASSERT_TRUE(WriteAll(path, Frames(4) + std::string(50, '\x11') + Frames(3, 0xFB, 0x50, 0x00) + tail));
    fio::File file;
    ASSERT_TRUE(file.open(path, fio::File::Read));
    ASSERT_TRUE(r.header.read(file, 0));
    ASSERT_TRUE(r.header.calcDuration(file));
    EXPECT_EQ(7, r.header.frameCount());
    // Junk and tail are not counted: (4*128 + 3*64) / 7 = 704 / 7 = 100 after integer division, so
    // 100000.
    EXPECT_EQ((4 * 128 + 3 * 64) / 7 * 1000, r.header.bitRate());
}

TEST(MpegHeader, DamagedStreamsEndWithoutCrash)
{
    struct Case
    {
        const char* name;
        std::string data;
        int64_t sparseLength;
        bool found;
        int64_t frameCount; // after read
        int bitRate;        // after read
    };
    std::string garbage;
    unsigned seed = 7;
    for (int i = 0; i < 150000; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        // A fixed-seed linear congruential generator makes the garbage the same on every run; a
        // zero byte is replaced by 0xFF, so the data holds many sync bytes and no zeros.
        garbage += static_cast<char>((seed >> 16) & 0xFF ? (seed >> 16) & 0xFF : 0xFF);
    }
    std::string syncs;
    // 30000 valid headers back to back: each promises a 417-byte frame, but the next header is
    // only 4 bytes away.
    for (int i = 0; i < 30000; ++i)
        syncs += Hdr(0xFB, 0x90, 0x00);
    std::string freeLayer1;
    for (int i = 0; i < 5000; ++i)
        freeLayer1 += Hdr(0xFF, 0x02, 0x00); // Layer I, free format, padded: length 4

    // frameCount and bitRate are the values right after read. A Xing or VBRI header with a zero or
    // absent frame count leaves the count at -1, and the bit rate then stays the first frame's.
    const Case cases[] = {
        {"empty", "", -1, false, -1, -1},
        {"three bytes", "\xFF\xFB\x90", -1, false, -1, -1},
        {"header cut", Frames(2) + "\xFF\xFB", -1, false, -1, -1},
        {"free format", FreeFrames(3), -1, false, -1, -1},
        {"free format Layer I", freeLayer1, -1, false, -1, -1},
        {"garbage", garbage, -1, false, -1, -1},
        {"every byte a sync", std::string(70000, '\xFF'), -1, false, -1, -1},
        {"headers without frames", syncs, -1, false, -1, -1},
        {"last frame cut short", Frames(2) + Frame().substr(0, 10), -1, true, -1, 128000},
        {"Xing without flags", XingFrame("Xing", 0, 0, 0) + Frames(2), -1, true, -1, 128000},
        {"Xing without frame count", XingFrame("Xing", 2, 0, 9000) + Frames(20), -1, true, -1, 128000},
        {"Xing with zero frames", XingFrame("Xing", 3, 0, 9000) + Frames(20), -1, true, -1, 128000},
        {"Xing with zero bytes", XingFrame("Xing", 3, 10, 0) + Frames(20), -1, true, 10, 128000},
        {"Xing with bytes beyond the file", XingFrame("Xing", 3, 10, 1000000) + Frames(20), -1, true, 10, 128000},
        {"Xing with more frames than the file holds", XingFrame("Xing", 3, 0xFFFFFFFF, 9000) + Frames(20), -1, true,
         -1, 128000},
        {"Info with one frame", XingFrame("Info", 1, 1, 0) + Frames(2), -1, true, 1, 128000},
        {"VBRI with zero frames", VbriFrame(0, 9000) + Frames(20), -1, true, -1, 128000},
        {"VBRI with zero bytes", VbriFrame(10, 0) + Frames(20), -1, true, 10, 128000},
        {"VBRI in a later frame", Frames(2) + VbriFrame(10, 5000).substr(0, 50), -1, true, -1, 128000},
        {"free format in the stream", Frames(3) + FreeFrames(3) + Frames(3), -1, true, -1, 128000},
        {"zeros behind the frames", Frames(3), 200000, true, -1, 128000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const wxString path = dir.file(wxS("d.mp3"));
        ASSERT_TRUE(WriteAll(path, c.data));
        if (c.sparseLength > 0)
        {
            ASSERT_EQ(0, ::truncate(fio::PathBytes(path).c_str(), c.sparseLength));
        }
        fio::File file;
        ASSERT_TRUE(file.open(path, fio::File::Read));
        MP3Header h;
        // notFound must always be the opposite of what read returned.
        EXPECT_EQ(c.found, h.read(file, 0));
        EXPECT_EQ(!c.found, h.notFound());
        EXPECT_EQ(c.frameCount, h.frameCount());
        EXPECT_EQ(c.bitRate, h.bitRate());
        const int d = h.duration();
        // Duration may be -1 when unknown but never less.
        EXPECT_GE(d, -1);
        // calcDuration succeeds exactly when read found a first frame, and then yields at least
        // one frame and a non-negative duration.
        EXPECT_EQ(c.found, h.calcDuration(file));
        if (c.found)
        {
            EXPECT_GE(h.frameCount(), 1);
            EXPECT_GE(h.duration(), 0);
        }
        // The estimate must stay non-negative even when no frame was found.
        EXPECT_GE(h.estimatedDuration(file.length()), 0);
    }

    // A read past the end of the file or a failing file yields nothing.
    TempDir dir;
    const wxString path = dir.file(wxS("e.mp3"));
    ASSERT_TRUE(WriteAll(path, Frames(5)));
    fio::File file;
    ASSERT_TRUE(file.open(path, fio::File::Read));
    MP3Header h;
    // The start lies past the 5*417 = 2085 bytes of the file.
    EXPECT_FALSE(h.read(file, 5 * 417 + 10));
    EXPECT_FALSE(h.read(file, -5));
    // The failed reads above leave no first frame, so the scan has nowhere to start.
    EXPECT_FALSE(h.calcDuration(file));
    fio::Faults::failAt(2); // the block read
    EXPECT_FALSE(h.read(file, 0));
    fio::Faults::reset();
    // A header that never read anything estimates 0 ms and has an empty mode name.
    EXPECT_EQ(0, MP3Header().estimatedDuration(1000));
    EXPECT_EQ(wxString(), MP3Header().channelModeName());
}
