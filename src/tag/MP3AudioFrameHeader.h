#pragma once

#include <cstdint>
#include <wx/string.h>

// The four header bytes of one MPEG audio frame (MPEG 1, 2 and 2.5, Layers I-III).
class MP3AudioFrameHeader
{
public:
    enum Version
    {
        Mpeg25 = 0,
        VersionReserved = 1,
        Mpeg2 = 2,
        Mpeg1 = 3
    };
    enum Layer
    {
        LayerReserved = 0,
        Layer3 = 1,
        Layer2 = 2,
        Layer1 = 3
    };

    MP3AudioFrameHeader() = default;
    explicit MP3AudioFrameHeader(const uint8_t* b) : m_b{b[0], b[1], b[2], b[3]} {}

    const uint8_t* bytes() const { return m_b; }

    bool hasSync() const { return m_b[0] == 0xFF && (m_b[1] & 0xE0) == 0xE0; }
    int versionBits() const { return (m_b[1] >> 3) & 3; }
    int layerBits() const { return (m_b[1] >> 1) & 3; }
    int bitRateIndex() const { return m_b[2] >> 4; }
    int sampleRateIndex() const { return (m_b[2] >> 2) & 3; }
    int padding() const { return (m_b[2] >> 1) & 1; }
    int channelMode() const { return m_b[3] >> 6; }

    // Sync present, no reserved version or layer, bit-rate index not 15, sample-rate index not 3.
    // Free format (bit-rate index 0) passes.
    bool isValid() const;
    // Free format: the header gives no bit rate, so the frame length is unknown.
    bool isFreeFormat() const { return bitRateIndex() == 0; }
    // A valid frame whose length is known, so the search and the scan can step over it.
    bool hasKnownLength() const { return isValid() && !isFreeFormat() && frameLength() >= 4; }

    int freq() const;              // Hz; 0 for reserved values
    int samplesPerFrame() const;   // 0 for reserved values
    int bitRateKbps() const;       // 0 for free format and reserved values
    // Bytes of the frame, header included.
    unsigned frameLength() const;
    // Bytes between the header and a Xing/Info header.
    int sideInfoSize() const;
    // Smallest length a frame of this version, layer and sample rate can have.
    unsigned minFrameLength() const;

    wxString channelModeName() const;
    static wxString ChannelModeName(int mode);

private:
    uint8_t m_b[4] = {0, 0, 0, 0};
};
