#pragma once

#include "tag/Id3TagDataInputStream.h"
#include "tag/Id3TagDataOutputStream.h"
#include "tag/Id3v2FrameIds.h"
#include "tag/Id3v2Frames.h"

#include <cctype>
#include <memory>
#include <string>
#include <vector>
#include <wx/string.h>

typedef std::vector<uint8_t> Bytes;

// "FF FE 41" or "FFFE41" -> bytes; quoted text 'abc' is taken as its ASCII bytes.
inline Bytes Hex(const std::string& s)
{
    Bytes out;
    for (size_t i = 0; i < s.size();)
    {
        if (s[i] == '\'')
        {
            size_t j = s.find('\'', i + 1);
            for (size_t k = i + 1; k < j; ++k)
                out.push_back(static_cast<uint8_t>(s[k]));
            i = j + 1;
            continue;
        }
        if (std::isxdigit(static_cast<unsigned char>(s[i])))
        {
            out.push_back(static_cast<uint8_t>(std::stoul(s.substr(i, 2), nullptr, 16)));
            i += 2;
            continue;
        }
        ++i;
    }
    return out;
}

inline std::string ToHex(const Bytes& b)
{
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < b.size(); ++i)
    {
        if (i)
            s += ' ';
        s += d[b[i] >> 4];
        s += d[b[i] & 15];
    }
    return s;
}

inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A version 2.3 (or 2.4, syncsafe) frame header for `body`.
inline Bytes FrameBytes(const std::string& id, const Bytes& body, Id3v2Version ver = Id3v2r3, uint8_t flags1 = 0,
                        uint8_t flags2 = 0)
{
    Bytes out(id.begin(), id.end());
    const uint32_t n = static_cast<uint32_t>(body.size());
    if (ver == Id3v2r2)
    {
        out.push_back(static_cast<uint8_t>(n >> 16));
        out.push_back(static_cast<uint8_t>(n >> 8));
        out.push_back(static_cast<uint8_t>(n));
    }
    else
    {
        if (ver == Id3v2r4)
        {
            out.push_back(static_cast<uint8_t>((n >> 21) & 0x7F));
            out.push_back(static_cast<uint8_t>((n >> 14) & 0x7F));
            out.push_back(static_cast<uint8_t>((n >> 7) & 0x7F));
            out.push_back(static_cast<uint8_t>(n & 0x7F));
        }
        else
        {
            out.push_back(static_cast<uint8_t>(n >> 24));
            out.push_back(static_cast<uint8_t>(n >> 16));
            out.push_back(static_cast<uint8_t>(n >> 8));
            out.push_back(static_cast<uint8_t>(n));
        }
        out.push_back(flags1);
        out.push_back(flags2);
    }
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A frame object for an id as the tag reader makes it: the class of its table
// row, or a generic frame. None for an id that is not letters and digits.
inline std::unique_ptr<TagId3v2Frame> MakeFrame(const wxString& id, Id3v2Version ver)
{
    if (id.length() != (ver == Id3v2r2 ? 3u : 4u))
        return nullptr;
    for (wxUniChar c : id)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return nullptr;
    if (const FrameIdReadRow* row = FindFrameIdRow(id, ver))
        return std::unique_ptr<TagId3v2Frame>(row->creator(row->code, ver));
    return std::unique_ptr<TagId3v2Frame>(new TagId3v2Frame(MP3FieldCode::Marker, ver));
}

// Walks a tag body frame by frame as the tag reader does: frames that refuse
// are dropped, a zero byte, a short rest or a malformed id ends the walk.
inline std::vector<std::unique_ptr<TagId3v2Frame>> WalkFrames(Bytes body, Id3v2Version ver)
{
    std::vector<std::unique_ptr<TagId3v2Frame>> frames;
    Id3TagDataInputStream in(body.data(), static_cast<uint32_t>(body.size()));
    const uint32_t hs = ver == Id3v2r2 ? 6 : 10;
    while (in.bytesLeft() >= hs && *in.current() != 0)
    {
        std::unique_ptr<TagId3v2Frame> f = MakeFrame(in.peekFrameId(ver == Id3v2r2 ? 3 : 4), ver);
        if (!f)
            break;
        const uint32_t before = in.position();
        if (f->parse(in))
            frames.push_back(std::move(f));
        if (in.position() <= before)
            break;   // never happens: parse always moves on
    }
    return frames;
}

// Packs one frame into a buffer of exactly its packed size; returns the bytes
// written (the test compares their count with getPackedSize).
inline Bytes PackFrame(TagId3v2Frame& f, bool* ok = nullptr)
{
    Bytes buf(f.getPackedSize(), 0xEE);
    Id3TagDataOutputStream out(buf.data(), f.getPackedSize());
    const bool r = f.pack(out);
    if (ok)
        *ok = r;
    buf.resize(out.position());
    return buf;
}

// The frame as a tag write puts it (compressed when it was read compressed).
inline Bytes Written(TagId3v2Frame& f)
{
    Bytes out;
    f.write(out);
    return out;
}

// Data compressed as zlib data, as the writer compresses it.
inline Bytes Deflated(const Bytes& plain)
{
    Bytes out;
    DeflateFrameData(plain.data(), plain.size(), out);
    return out;
}

// Parses one frame (header included) of the given bytes.
inline bool ParseOne(TagId3v2Frame& f, Bytes bytes, uint32_t* consumed = nullptr)
{
    Id3TagDataInputStream in(bytes.data(), static_cast<uint32_t>(bytes.size()));
    const bool ok = f.parse(in);
    if (consumed)
        *consumed = in.position();
    return ok;
}

inline wxString W(const wchar_t* s)
{
    return wxString(s);
}

inline wxString WithNul(const wchar_t* s, size_t n)
{
    return wxString(s, n);
}
