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
} // namespace compressedtags
