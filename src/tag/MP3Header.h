#pragma once

#include <cstddef>
#include <cstdint>
#include <wx/string.h>

#include "tag/MP3AudioFrameHeader.h"

namespace fio
{
class File;
}

// The audio properties of an MPEG stream: the first frame (found after the tags and
// confirmed by the two frames that follow it), an optional Xing/Info or VBRI header in
// it, and on request a scan over every frame.
//
// The file is read in blocks of `BlockSize` bytes at absolute offsets; the search
// normally needs the one block at the audio start, which also holds the VBR header.
// The file's position is not used or moved.
class MP3Header
{
public:
    static constexpr size_t BlockSize = 64 * 1024;
    // The first block read at the audio start is smaller: the first frame usually
    // follows the tags at once. Bytes the file holds already serve as that block
    // when at least `MinHeldBlock` of them follow the audio start.
    static constexpr size_t FirstBlock = 4 * 1024;
    static constexpr size_t MinHeldBlock = 2 * 1024;

    MP3Header() = default;

    // Finds the first frame at or after `audioStart` (the end of the ID3v2 tag, 0 without
    // one) and reads its properties. False when no frame is found.
    bool read(fio::File& file, int64_t audioStart);
    // The same, from the file's current position.
    bool read(fio::File& file);

    // Counts every frame from the first one (after a successful `read` of the same file);
    // afterwards the frame count and the bit rate are those of the whole stream.
    bool calcDuration(fio::File& file);

    // Opens `path` for reading only, finds the first frame at or after `audioStart` and
    // scans all frames. False when the file cannot be opened or holds no frame.
    bool calcAccurateDuration(const wxString& path, int64_t audioStart);

    bool isFound() const { return !m_notFound && m_firstFramePos >= 0; }
    bool notFound() const { return m_notFound; }
    int64_t firstFramePos() const { return m_firstFramePos; }
    const MP3AudioFrameHeader& firstFrame() const { return m_header; }

    // Properties of the first frame; empty or 0 before a successful `read`.
    wxString channelModeName() const;
    int sampleRate() const { return isFound() ? m_header.freq() : 0; }
    int samplesPerFrame() const { return isFound() ? m_header.samplesPerFrame() : 0; }
    // Bits per second: the first frame's, the VBR header's average or the scan's average; -1 until read.
    int bitRate() const { return m_bitRate; }
    // Frames from the VBR header or the scan; -1 when unknown.
    int64_t frameCount() const { return m_frameCount; }
    // The first frame holds a Xing/Info or VBRI header rather than audio.
    bool hasVbrHeader() const { return m_vbrHeaderFrame; }
    // Encoder delay and padding in samples from a LAME extension of the Xing/Info header; 0 without one.
    int encoderDelay() const { return m_encoderDelay; }
    int encoderPadding() const { return m_encoderPadding; }

    // Exact duration in milliseconds when the frame count is known, else -1.
    int duration() const;
    // Duration in milliseconds of `audioBytes` at the bit rate; 0 without a bit rate.
    int estimatedDuration(int64_t audioBytes) const;

private:
    void reset();

    bool m_notFound = false;
    int64_t m_frameCount = -1;
    int m_bitRate = -1;
    int64_t m_firstFramePos = -1;
    MP3AudioFrameHeader m_header;
    bool m_vbrHeaderFrame = false;
    bool m_countedByScan = false;
    int m_encoderDelay = 0;
    int m_encoderPadding = 0;
};
