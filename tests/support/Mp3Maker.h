#pragma once

// Builds small tagged MP3 files in memory: an ID3v2.3 tag of Latin-1 text frames,
// a few silent MPEG-1 Layer III frames (128 kbps, 44.1 kHz, stereo) and an ID3v1 tag.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mp3maker
{
inline std::string SyncSafe(uint32_t n)
{
    std::string s(4, '\0');
    for (int i = 3; i >= 0; --i, n >>= 7)
        s[size_t(i)] = char(n & 0x7f);
    return s;
}

inline std::string BigEndian32(uint32_t n)
{
    return {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
}

// An ID3v2.3 frame; flags1 is the first flags byte (status flags).
inline std::string Frame(const std::string& id, const std::string& payload, uint8_t flags1 = 0)
{
    return id + BigEndian32(uint32_t(payload.size())) + char(flags1) + '\0' + payload;
}

// A front cover of `size` bytes: a JPEG header (start of image, a 300 x 300 frame
// header) followed by filler.
inline std::string Apic(size_t size)
{
    std::string data = {char(0xFF), char(0xD8), char(0xFF), char(0xC0), 0, 17, 8, 1, 44, 1, 44, 3,
                        1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
    for (size_t i = data.size(); i < size; ++i)
        data += char((i * 7919) >> 3);
    return Frame("APIC", std::string(1, '\0') + "image/jpeg" + std::string(1, '\0') + char(3) + std::string(1, '\0') +
                             data);
}

// Frames as (identifier, Latin-1 text) pairs, then raw frames; `padding` zero bytes
// after them.
inline std::string Id3v23(const std::vector<std::pair<std::string, std::string>>& frames, uint32_t padding = 0,
                          const std::string& rawFrames = std::string())
{
    std::string body;
    for (const auto& [id, text] : frames)
        body += Frame(id, std::string(1, '\0') + text);
    body += rawFrames + std::string(padding, '\0');
    return "ID3" + std::string{3, 0, 0} + SyncSafe(uint32_t(body.size())) + body;
}

inline std::string MpegFrames(int count)
{
    const std::string header = {char(0xFF), char(0xFB), char(0x90), char(0x00)};
    std::string out;
    for (int i = 0; i < count; ++i)
        out += header + std::string(417 - 4, '\0');
    return out;
}

inline std::string Field(const std::string& s, size_t n)
{
    std::string f = s.substr(0, n);
    f.resize(n, '\0');
    return f;
}

inline std::string Id3v1(const std::string& title, const std::string& artist, const std::string& album)
{
    return "TAG" + Field(title, 30) + Field(artist, 30) + Field(album, 30) + "2001" + Field("", 28) +
           std::string{0, 3} + std::string(1, char(17));
}

// A typical file: title, artist, album, track and optionally an audio length and a
// cover of `pictureSize` bytes.
inline std::string TaggedFile(int n, const std::string& audioLength = std::string(), int frames = 3,
                              size_t pictureSize = 0)
{
    const std::string num = std::to_string(n);
    std::vector<std::pair<std::string, std::string>> f = {
        {"TIT2", "Title number " + num}, {"TPE1", "Some Artist"}, {"TALB", "An Album Name"}, {"TRCK", num}};
    if (!audioLength.empty())
        f.push_back({"TLEN", audioLength});
    return Id3v23(f, 256, pictureSize ? Apic(pictureSize) : std::string()) + MpegFrames(frames) + Id3v1("Title number " + num, "Some Artist", "An Album Name");
}
} // namespace mp3maker
