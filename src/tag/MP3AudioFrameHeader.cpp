/*
 * Decodes an MPEG audio frame header's fields into sample rate, bit rate, samples per frame, frame
 * length in bytes and side-information size, using tables indexed by the header's bit fields.
 * isValid rejects the reserved codes and the indexes whose table entries are 0. frameLength and
 * minFrameLength share LengthFor.
 */
#include "tag/MP3AudioFrameHeader.h"

#include <wx/debug.h>

namespace
{
// kbit/s by [MPEG 1 | MPEG 2 and 2.5][Layer I, II, III][index].
const int kBitRates[2][3][16] = {
    {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    },
    {
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    },
};

// Hz by [version bits][sample-rate index].
const int kSampleRates[4][4] = {
    {11025, 12000, 8000, 0},
    {0, 0, 0, 0},
    {22050, 24000, 16000, 0},
    {44100, 48000, 32000, 0},
};

const wxChar* const kChannelModeNames[4] = {wxS("Stereo"), wxS("Joint stereo"), wxS("Dual channel"), wxS("Mono")};

unsigned LengthFor(int layerBits, int samples, int kbps, int rate, int pad)
{
    const unsigned d = layerBits == MP3AudioFrameHeader::Layer1 ? 4u : 1u;
    return ((static_cast<unsigned>(samples) / d / 8u) * static_cast<unsigned>(kbps) * 1000u /
                static_cast<unsigned>(rate) +
            static_cast<unsigned>(pad)) *
           d;
}
} // namespace

bool MP3AudioFrameHeader::isValid() const
{
    return hasSync() && versionBits() != VersionReserved && layerBits() != LayerReserved && bitRateIndex() != 15 &&
           sampleRateIndex() != 3;
}

int MP3AudioFrameHeader::freq() const
{
    return kSampleRates[versionBits()][sampleRateIndex()];
}

int MP3AudioFrameHeader::samplesPerFrame() const
{
    if (versionBits() == VersionReserved)
        return 0;
    switch (layerBits())
    {
    case Layer1:
        return 384;
    case Layer2:
        return 1152;
    case Layer3:
        return versionBits() == Mpeg1 ? 1152 : 576;
    default:
        return 0;
    }
}

int MP3AudioFrameHeader::bitRateKbps() const
{
    if (versionBits() == VersionReserved || layerBits() == LayerReserved)
        return 0;
    const int column = versionBits() == Mpeg1 ? 0 : 1;
    // Layer I's bits are 3, so it maps to row 0.
    const int layer = 3 - layerBits(); // Layer I first
    return kBitRates[column][layer][bitRateIndex()];
}

unsigned MP3AudioFrameHeader::frameLength() const
{
    const int rate = freq();
    wxASSERT_MSG(rate, wxS("freq()"));
    // A rate of 0 comes from a reserved index; the length is then 0 rather than a division by
    // zero.
    if (rate == 0)
        return 0;
    return LengthFor(layerBits(), samplesPerFrame(), bitRateKbps(), rate, padding());
}

unsigned MP3AudioFrameHeader::minFrameLength() const
{
    const int rate = freq();
    if (rate == 0 || versionBits() == VersionReserved || layerBits() == LayerReserved)
        return 0;
    const int column = versionBits() == Mpeg1 ? 0 : 1;
    // Index 1 is the lowest non-zero rate in each row, with no padding: Layer III at 32 kbps and
    // 44100 Hz gives 144·32000/44100 = 104.
    return LengthFor(layerBits(), samplesPerFrame(), kBitRates[column][3 - layerBits()][1], rate, 0);
}

int MP3AudioFrameHeader::sideInfoSize() const
{
    const bool mpeg1 = versionBits() == Mpeg1;
    // Mode 3, named Mono in the names table, has the smaller side information.
    if (channelMode() == 3)
        return mpeg1 ? 17 : 9;
    return mpeg1 ? 32 : 17;
}

wxString MP3AudioFrameHeader::channelModeName() const
{
    return ChannelModeName(channelMode());
}

wxString MP3AudioFrameHeader::ChannelModeName(int mode)
{
    // Any mode outside 0 to 3 gives an empty name.
    if (mode < 0 || mode > 3)
        return wxString();
    return wxString(kChannelModeNames[mode]);
}
