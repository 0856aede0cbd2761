/*
 * Helpers for tag tests that build raw tag bytes and run Id3v2TagParser on files. TagHeader and
 * Tag lay out a header and a zero-padded body as bytes. Syncsafe reads a size back out of such
 * bytes. LoadFile and StoreFile open a file and pass it, with a raw view, to the parser's load or
 * store.
 */
#pragma once

#include "Id3v2TestUtil.h"
#include "TestSupport.h"
#include "fio/FileIO.h"
#include "tag/Id3v2FrameFactory.h"
#include "tag/Id3v2TagParser.h"

#include <string>

inline std::string Str(const Bytes& b)
{
    return std::string(b.begin(), b.end());
}

// Reads the four bytes at `at` as 7-bit groups, high first. For example, 00 00 02 2C gives
// 2*128+44 = 300. Four bytes must follow `at`.
inline uint32_t Syncsafe(const std::string& file, size_t at)
{
    const uint8_t* b = reinterpret_cast<const uint8_t*>(file.data()) + at;
    return ((uint32_t(b[0]) * 128 + b[1]) * 128 + b[2]) * 128 + b[3];
}

// A tag header: "ID3", version, revision 0, flags, syncsafe size.
inline Bytes TagHeader(uint8_t major, uint8_t flags, uint32_t size)
{
    // Each size byte keeps only 7 bits, so 300 is written as 00 00 02 2C; sizes above 2^28-1 lose
    // their high bits.
    return Bytes{'I', 'D', '3', major, 0, flags, static_cast<uint8_t>((size >> 21) & 0x7F),
                 static_cast<uint8_t>((size >> 14) & 0x7F), static_cast<uint8_t>((size >> 7) & 0x7F),
                 static_cast<uint8_t>(size & 0x7F)};
}

// A version 2.3 (or other) tag around `body`, padded with zeros to `size`.
inline Bytes Tag(uint8_t major, const Bytes& body, uint32_t size, uint8_t flags = 0)
{
    Bytes out = TagHeader(major, flags, size);
    out.insert(out.end(), body.begin(), body.end());
    // Pads with zeros to the 10-byte header plus `size`; a body longer than `size` is cut to it.
    out.resize(10 + size, 0);
    return out;
}

inline Bytes TextFrame(const std::string& id, const std::string& latin1)
{
    Bytes body{0};
    body.insert(body.end(), latin1.begin(), latin1.end());
    return FrameBytes(id, body);
}

inline std::unique_ptr<TagId3v2Frame> NewFrame(MP3FieldCode code, const wxString& value)
{
    std::unique_ptr<TagId3v2Frame> f = TagId3v2FrameFactory::createFrameObject(Id3v2r3, code);
    f->setValue(value);
    return f;
}

// Some audio-like bytes that no tag reader takes for a tag.
inline std::string Audio(size_t n = 5000)
{
    std::string a(n, '\0');
    for (size_t i = 0; i < n; ++i)
        a[i] = static_cast<char>((i * 7 + 0xE1) & 0xFF);
    a[0] = static_cast<char>(0xFF);
    a[1] = static_cast<char>(0xF3);
    return a;
}

inline bool LoadFile(const wxString& path, Id3v2TagRawView& raw, Id3v2TagParser& parser)
{
    fio::File f;
    // A failed open returns false without calling the parser; StoreFile below opens read-write
    // instead.
    if (!f.open(path, fio::File::Read))
        return false;
    return parser.load(f, raw);
}

inline bool StoreFile(const wxString& path, Id3v2TagRawView& raw, Id3v2TagParser& parser)
{
    fio::File f;
    if (!f.open(path, fio::File::ReadWrite))
        return false;
    return parser.store(f, raw);
}

inline uint64_t FramesSize(const Id3v2TagRawView& raw)
{
    uint64_t n = 0;
    for (const auto& f : raw.frames())
        n += f->getPackedSize();
    return n;
}
