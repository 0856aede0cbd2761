#pragma once

// Builds ID3v2.4 tags of zlib-compressed frames in memory, up to crafted ones whose
// frames inflate to far more than the tag holds (header only; the tests and the
// benchmarks share it).

#include "Mp3Maker.h"

#include <cstdint>
#include <string>
#include <zlib.h>

namespace compressedtags
{
// Version 2.4 format flags.
enum : uint8_t
{
    Grouping = 0x40,
    Compression = 0x08,
    DataLength = 0x01
};

inline std::string Deflate(const std::string& plain)
{
    uLongf n = compressBound(static_cast<uLong>(plain.size()));
    std::string out(n, '\0');
    if (compress(reinterpret_cast<Bytef*>(&out[0]), &n, reinterpret_cast<const Bytef*>(plain.data()),
                 static_cast<uLong>(plain.size())) != Z_OK)
        return std::string();
    out.resize(n);
    return out;
}

// zlib data of `plain` (under 64 KiB) in one stored block: made without a deflater,
// which takes some 300 KB to set up.
inline std::string Stored(const std::string& plain)
{
    const uint32_t n = uint32_t(plain.size());
    const uint32_t adler = uint32_t(adler32(1, reinterpret_cast<const Bytef*>(plain.data()), uInt(n)));
    return std::string{0x78, 0x01, 0x01, char(n), char(n >> 8), char(~n), char(~n >> 8)} + plain +
           mp3maker::BigEndian32(adler);
}

// A version 2.4 frame whose data (the bytes its flags announce included) is `data`.
inline std::string Frame24(const std::string& id, const std::string& data, uint8_t format = 0, uint8_t status = 0)
{
    return id + mp3maker::SyncSafe(uint32_t(data.size())) + char(status) + char(format) + data;
}

// A version 2.4 frame of `plain` compressed, with a data length indicator or without.
inline std::string Compressed24(const std::string& id, const std::string& plain, bool dataLength = true)
{
    if (!dataLength)
        return Frame24(id, Deflate(plain), Compression);
    return Frame24(id, mp3maker::SyncSafe(uint32_t(plain.size())) + Deflate(plain), Compression | DataLength);
}

// The same for zlib data made beforehand (shared by many frames), of `plainSize` bytes.
inline std::string Compressed24Of(const std::string& id, const std::string& zlib, uint32_t plainSize, bool dataLength)
{
    if (!dataLength)
        return Frame24(id, zlib, Compression);
    return Frame24(id, mp3maker::SyncSafe(plainSize) + zlib, Compression | DataLength);
}

// A file: a version 2.4 tag of these frames (and some padding) before a few audio frames.
inline std::string File24(const std::string& frames)
{
    const std::string body = frames + std::string(256, '\0');
    return "ID3" + std::string{4, 0, 0} + mp3maker::SyncSafe(uint32_t(body.size())) + body + mp3maker::MpegFrames(3);
}

// The data of a chapter frame (element id "ch", 0 to 5 s, no offsets) holding sub-frames.
inline std::string Chapter(const std::string& subFrames)
{
    return std::string("ch", 3) + mp3maker::BigEndian32(0) + mp3maker::BigEndian32(5000) +
           mp3maker::BigEndian32(0xFFFFFFFF) + mp3maker::BigEndian32(0xFFFFFFFF) + subFrames;
}
// Text that compresses about 1,000 times (8 MiB in some 8 KB), or, `varied`, about
// six times.
inline std::string Text(size_t n, bool varied = false)
{
    std::string s;
    while (s.size() < n)
        s += varied ? "la la lie " + std::to_string(s.size()) + "\n" : std::string("la la lie\n");
    s.resize(n);
    return s;
}

// A version 2.4 title frame in 8-bit text.
inline std::string Title24(const std::string& title)
{
    return Frame24("TIT2", std::string(1, '\0') + title);
}

// The frames of crafted tags (each tag: File24(frames)).

// A title and 1,000 frames of 8 KB, each inflating to 8 MiB and a byte (without
// data length indicators): comments, or the sub-frames of one chapter.
inline std::string PastTheBound(bool chapter)
{
    const uint32_t over = (8u << 20) + 1;
    const std::string data = Deflate(std::string(over, '\0'));
    std::string frames;
    for (int i = 0; i < 1000; ++i)
        frames += Compressed24Of(chapter ? "TIT3" : "COMM", data, over, false);
    return Title24("Old title") + (chapter ? Frame24("CHAP", Chapter(frames)) : frames);
}

// Frames that no view shows (a private frame, an object in UTF-8, a frame of an
// unknown id) inflating to 8 MiB in all from some 8 KB.
inline std::string HiddenFramesOf8MiB()
{
    const std::string nul(1, '\0');
    return Title24("Old title") + Compressed24("PRIV", "owner" + nul + Text(4u << 20)) +
           Compressed24("GEOB", "\x03text/plain" + nul + "f" + nul + "d" + nul + Text(2u << 20), false) +
           Compressed24("XYZ1", Text(2u << 20));
}

// A comment that inflates to just under a tag's bound (8 MiB) from some 8 KB.
inline std::string CommentOf8MiB()
{
    const std::string nul(1, '\0');
    return Title24("Old title") + Compressed24("COMM", nul + "eng" + nul + Text((8u << 20) - 64));
}

// Frames of every kind that inflate to 7.5 MiB in all (over 11 MiB as a version
// 2.3 tag writes them plain, texts in UTF-16): a title, lyrics, a user text, a
// picture, a private frame and an object, some with data length indicators.
inline std::string FramesOf7AndAHalfMiB()
{
    const std::string nul(1, '\0');
    // A JPEG header (start of image, a frame header) before filler.
    const std::string jpeg = std::string{char(0xFF), char(0xD8), char(0xFF), char(0xC0), 0, 17, 8, 1, 44, 1, 44,
                                         3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1} +
                             std::string(3u << 19, '\x55');
    return Compressed24("TIT2", "\x03Old title") + Frame24("TPE1", nul + "Artist") +
           Compressed24("USLT", nul + "eng" + nul + Text(5u << 19, true), false) +
           Compressed24("TXXX", "\x03note" + nul + Text(1u << 20, true)) +
           Compressed24("APIC", nul + "image/jpeg" + nul + "\x03" + "cover" + nul + jpeg) +
           Compressed24("PRIV", "owner" + nul + Text(2u << 20, true)) +
           Compressed24("GEOB", "\x03text/plain" + nul + "f" + nul + "d" + nul + Text(1u << 19, true), false);
}

// A title and `count` user texts ("note 0" to "note <count - 1>", each "value"), each
// compressed (`flags` Compression), grouped (Grouping, group 1) or plain (0).
inline std::string UserTexts(int count, uint8_t flags)
{
    const std::string nul(1, '\0');
    std::string frames = Title24("Old title");
    for (int i = 0; i < count; ++i)
    {
        const std::string data = nul + "note " + std::to_string(i) + nul + "value";
        if (flags & Compression)
            frames += Frame24("TXXX", mp3maker::SyncSafe(uint32_t(data.size())) + Stored(data), Compression | DataLength);
        else if (flags & Grouping)
            frames += Frame24("TXXX", "\x01" + data, Grouping);
        else
            frames += Frame24("TXXX", data);
    }
    return frames;
}
} // namespace compressedtags
