#include "tag/MP3Header.h"

#include <climits>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "tag/ByteOrder.h"
#include "fio/FileIO.h"

namespace
{
// One block of the file at a time, read with a single call where the caller needs
// bytes that the held block does not cover.
class BlockReader
{
public:
    explicit BlockReader(fio::File& file) : m_file(file), m_length(file.length()) {}

    bool ok() const { return m_length >= 0; }
    int64_t length() const { return m_length; }

    // `n` bytes at `offset`; null when the file ends before them or the read fails.
    const uint8_t* bytes(int64_t offset, size_t n)
    {
        if (!covers(offset, n))
        {
            if (!inFile(offset, n) || !fill(offset, n))
                return nullptr;
        }
        return m_data + (offset - m_start);
    }

    // The held bytes from `offset` on, at least `n` of them; their count in `avail`.
    const uint8_t* window(int64_t offset, size_t n, size_t& avail)
    {
        const uint8_t* p = bytes(offset, n);
        avail = p ? static_cast<size_t>(m_start + static_cast<int64_t>(m_size) - offset) : 0;
        return p;
    }

private:
    bool inFile(int64_t offset, size_t n) const
    {
        return m_length >= 0 && offset >= 0 && offset <= m_length && n <= MP3Header::BlockSize &&
               static_cast<int64_t>(n) <= m_length - offset;
    }

    bool covers(int64_t offset, size_t n) const
    {
        return m_start >= 0 && offset >= m_start &&
               offset - m_start + static_cast<int64_t>(n) <= static_cast<int64_t>(m_size);
    }

    // The first block is small: the first frame usually follows the tags at once.
    bool fill(int64_t offset, size_t need)
    {
        size_t block = MP3Header::BlockSize;
        if (m_size == 0 && m_start < 0)
        {
            // The bytes the file already holds serve as the first block, where they
            // are, when they reach far enough.
            const size_t held = m_file.heldFrom(offset);
            block = held >= MP3Header::MinHeldBlock ? std::min(held, MP3Header::FirstBlock) : MP3Header::FirstBlock;
        }
        block = std::max(need, block);
        const int64_t left = m_length - offset;
        const size_t n = left < static_cast<int64_t>(block) ? static_cast<size_t>(left) : block;
        m_size = 0;
        m_start = -1;
        if (n == 0)
            return false;
        m_data = m_file.held(offset, n);
        if (!m_data)
        {
            // One buffer per thread serves every file read after another.
            thread_local fio::ReadBuffer buf;
            if (buf.size() < n)
                buf.resize(n);
            if (!m_file.readAt(offset, buf.data(), n))
                return false;
            m_data = buf.data();
        }
        m_size = n;
        m_start = offset;
        return true;
    }

    fio::File& m_file;
    int64_t m_length;
    int64_t m_start = -1;
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

// A candidate is a frame when it and the two frames that follow it have valid headers
// of known length.
bool Validate(BlockReader& reader, int64_t pos)
{
    int counted = 0;
    while (counted < 3)
    {
        const uint8_t* p = reader.bytes(pos, 4);
        if (!p)
            break;
        const MP3AudioFrameHeader h(p);
        if (!h.hasKnownLength())
            break;
        ++counted;
        pos += h.frameLength();
    }
    return counted == 3;
}

// Position of the first validated frame at or after `from`, or -1.
int64_t FindFrame(BlockReader& reader, int64_t from)
{
    int64_t off = from < 0 ? 0 : from;
    while (off + 4 <= reader.length())
    {
        size_t avail = 0;
        const uint8_t* p = reader.window(off, 4, avail);
        if (!p)
            return -1;
        bool restart = false;
        for (size_t i = 0; i + 4 <= avail; ++i)
        {
            if (p[i] != 0xFF || (p[i + 1] & 0xE0) != 0xE0 || !MP3AudioFrameHeader(p + i).isValid())
                continue;
            const int64_t candidate = off + static_cast<int64_t>(i);
            if (Validate(reader, candidate))
                return candidate;
            // The check may have read another block; go on from the next byte.
            off = candidate + 1;
            restart = true;
            break;
        }
        if (!restart)
            off += static_cast<int64_t>(avail) - 3;
    }
    return -1;
}

int ClampToInt(int64_t v)
{
    if (v > INT_MAX)
        return INT_MAX;
    if (v < 0)
        return 0;
    return static_cast<int>(v);
}

// A frame count from a VBR header is used only when the stream could hold that many frames.
bool PlausibleFrameCount(const MP3AudioFrameHeader& h, int64_t frames, int64_t bytesFromFirstFrame)
{
    const unsigned minLength = h.minFrameLength();
    return frames > 0 && minLength > 0 && frames <= bytesFromFirstFrame / minLength;
}

// A byte count from a VBR header is used only when it is more than the header frame and
// no more than the file.
bool PlausibleByteCount(const MP3AudioFrameHeader& h, int64_t bytes, int64_t fileLength)
{
    return bytes > static_cast<int64_t>(h.frameLength()) && bytes <= fileLength;
}
} // namespace

void MP3Header::reset()
{
    m_notFound = false;
    m_frameCount = -1;
    m_bitRate = -1;
    m_firstFramePos = -1;
    m_header = MP3AudioFrameHeader();
    m_vbrHeaderFrame = false;
    m_countedByScan = false;
    m_encoderDelay = 0;
    m_encoderPadding = 0;
}

bool MP3Header::read(fio::File& file)
{
    return read(file, file.tell());
}

bool MP3Header::read(fio::File& file, int64_t audioStart)
{
    reset();
    BlockReader reader(file);
    const int64_t pos = reader.ok() && audioStart >= 0 ? FindFrame(reader, audioStart) : -1;
    const uint8_t* p = pos >= 0 ? reader.bytes(pos, 4) : nullptr;
    if (!p)
    {
        m_notFound = true;
        return false;
    }
    m_firstFramePos = pos;
    m_header = MP3AudioFrameHeader(p);
    m_bitRate = m_header.bitRateKbps() * 1000;

    const int64_t available = reader.length() - pos;
    const int rate = m_header.freq();
    const int64_t spf = m_header.samplesPerFrame();

    // Xing/Info: tag, flags, then the flagged fields in order.
    const int64_t xingPos = pos + 4 + m_header.sideInfoSize();
    if (const uint8_t* x = reader.bytes(xingPos, 16))
    {
        const bool xing = std::memcmp(x, "Xing", 4) == 0;
        if (xing || std::memcmp(x, "Info", 4) == 0)
        {
            m_vbrHeaderFrame = true;
            const uint32_t flags = BigEndian32(x + 4);
            size_t field = 8;
            int64_t frames = -1;
            int64_t bytes = -1;
            if (flags & 1)
            {
                frames = BigEndian32(x + field);
                field += 4;
            }
            if (flags & 2)
            {
                bytes = BigEndian32(x + field);
                field += 4;
            }
            if (flags & 4)
                field += 100;
            if (flags & 8)
                field += 4;
            if (PlausibleFrameCount(m_header, frames, available))
            {
                m_frameCount = frames;
                // LAME extension: encoder string, revision 0, delay and padding 12 bits each.
                if (const uint8_t* lame = reader.bytes(xingPos + static_cast<int64_t>(field), 24))
                {
                    const bool named = std::memcmp(lame, "LAME", 4) == 0 || std::memcmp(lame, "L3.99", 5) == 0;
                    if (named && (lame[9] >> 4) == 0)
                    {
                        const int delay = (lame[21] << 4) | (lame[22] >> 4);
                        const int padding = ((lame[22] & 0x0F) << 8) | lame[23];
                        if (delay + padding < spf * frames)
                        {
                            m_encoderDelay = delay;
                            m_encoderPadding = padding;
                        }
                    }
                }
                // Average over the audio frames: the count leaves out the header frame, the bytes do not.
                if (xing && PlausibleByteCount(m_header, bytes, reader.length()))
                {
                    const int64_t audioBits = (bytes - m_header.frameLength()) * 8;
                    const int64_t samples = spf * frames;
                    m_bitRate = ClampToInt((audioBits * rate + samples / 2) / samples);
                }
            }
        }
    }

    // VBRI, only without a Xing/Info header: 32 bytes after the frame header.
    if (!m_vbrHeaderFrame)
    {
        if (const uint8_t* v = reader.bytes(pos + 36, 18); v && std::memcmp(v, "VBRI", 4) == 0)
        {
            m_vbrHeaderFrame = true;
            const int64_t bytes = BigEndian32(v + 10);
            const int64_t frames = BigEndian32(v + 14);
            if (PlausibleFrameCount(m_header, frames, available))
            {
                m_frameCount = frames;
                if (PlausibleByteCount(m_header, bytes, reader.length()))
                    m_bitRate = ClampToInt(bytes * 8 * rate / (spf * frames));
            }
        }
    }
    return true;
}

bool MP3Header::calcDuration(fio::File& file)
{
    if (!isFound())
        return false;
    BlockReader reader(file);
    if (!reader.ok())
        return false;
    int64_t pos = m_firstFramePos;
    int64_t count = 0;
    int64_t sum = 0;
    while (pos + 4 <= reader.length())
    {
        const uint8_t* p = reader.bytes(pos, 4);
        if (!p)
            break;
        MP3AudioFrameHeader h(p);
        if (!h.hasKnownLength())
        {
            pos = FindFrame(reader, pos + 1);
            p = pos >= 0 ? reader.bytes(pos, 4) : nullptr;
            if (!p)
                break;
            h = MP3AudioFrameHeader(p);
        }
        sum += h.bitRateKbps();
        ++count;
        pos += h.frameLength();
    }
    if (count == 0)
        return false;
    m_frameCount = count;
    m_countedByScan = true;
    m_bitRate = ClampToInt(sum / count * 1000);
    return true;
}

bool MP3Header::calcAccurateDuration(const wxString& path, int64_t audioStart)
{
    fio::File file;
    if (!file.open(path, fio::File::Read))
        return false;
    return read(file, audioStart) && calcDuration(file);
}

wxString MP3Header::channelModeName() const
{
    return isFound() ? m_header.channelModeName() : wxString();
}

int MP3Header::duration() const
{
    if (m_frameCount < 0 || !m_header.isValid())
        return -1;
    const int64_t rate = m_header.freq();
    const int64_t spf = m_header.samplesPerFrame();
    int64_t frames = m_frameCount;
    // The scan also counted the header frame, which holds no audio.
    if (m_countedByScan && m_vbrHeaderFrame && frames > 0)
        --frames;
    int64_t samples = spf * frames;
    if (m_encoderDelay + m_encoderPadding < samples)
        samples -= m_encoderDelay + m_encoderPadding;
    return ClampToInt((samples * 1000 + rate - 1) / rate);
}

int MP3Header::estimatedDuration(int64_t audioBytes) const
{
    if (m_bitRate <= 0 || audioBytes <= 0)
        return 0;
    return ClampToInt((audioBytes * 8000 + m_bitRate - 1) / m_bitRate);
}
