#include "tag/Mcdi.h"

#include "tag/ByteOrder.h"

#include <string>

namespace
{

constexpr uint32_t LeadInFrames = 150;
constexpr unsigned char LeadOutTrack = 0xAA;

// A whole text of hexadecimal digits that fits 32 bits.
bool ParseHex(const std::u16string& s, uint32_t& out)
{
    if (s.empty())
        return false;
    uint64_t v = 0;
    for (char16_t c : s)
    {
        unsigned d;
        if (c >= u'0' && c <= u'9')
            d = static_cast<unsigned>(c - u'0');
        else if (c >= u'a' && c <= u'f')
            d = static_cast<unsigned>(c - u'a' + 10);
        else if (c >= u'A' && c <= u'F')
            d = static_cast<unsigned>(c - u'A' + 10);
        else
            return false;
        v = v * 16 + d;
        if (v > 0xFFFFFFFFULL)
            return false;
    }
    out = static_cast<uint32_t>(v);
    return true;
}

} // namespace

Mcdi::Mcdi(size_t size, const unsigned char* bytes)
{
    if (!bytes || size == 0 || size > MaxSize)
        return;
    if (!parseText(size, bytes))
        parseBinary(size, bytes);
}

// "N+start1+...+startN+leadout" in hexadecimal, as UTF-16LE text; "\" escapes a "+".
bool Mcdi::parseText(size_t size, const unsigned char* bytes)
{
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2)
    {
        const char16_t c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (c == 0)
            break;   // terminator
        text += c;
    }

    std::vector<std::u16string> parts(1);
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == u'\\' && i + 1 < text.size())
            parts.back() += text[++i];
        else if (text[i] == u'+')
            parts.emplace_back();
        else
            parts.back() += text[i];
    }

    uint32_t tracks = 0;
    if (parts.size() < 3 || !ParseHex(parts[0], tracks) || tracks != parts.size() - 2)
        return false;
    m_offsets.clear();
    for (size_t i = 1; i < parts.size(); ++i)
    {
        uint32_t v = 0;
        if (!ParseHex(parts[i], v))
        {
            m_offsets.clear();
            return false;
        }
        m_offsets.push_back(v);
    }
    return true;
}

// The CD table of contents: a 2-byte length, the first and last track numbers, then
// 8-byte entries (reserved, ADR/control, track number, reserved, 4-byte big-endian
// logical block address), the last one the lead-out (track 0xAA). Addresses count
// from the end of the 150-frame lead-in.
bool Mcdi::parseBinary(size_t size, const unsigned char* bytes)
{
    constexpr size_t HeaderSize = 4;
    constexpr size_t EntrySize = 8;
    m_offsets.clear();
    if (size < 16)
        return false;

    unsigned expected = 1;
    for (size_t pos = HeaderSize; pos + EntrySize <= size; pos += EntrySize)
    {
        const unsigned char* e = bytes + pos;
        const unsigned char track = e[2];
        const uint32_t address = BigEndian32(e + 4);
        if (track != LeadOutTrack && track != expected)
            break;
        if (address > 0xFFFFFFFFu - LeadInFrames)
            break;
        m_offsets.push_back(address + LeadInFrames);
        if (track == LeadOutTrack)
        {
            if (m_offsets.size() < 2)
                break;   // a lead-out without any track
            m_offsets[0] = LeadInFrames;
            return true;
        }
        ++expected;
    }
    m_offsets.clear();
    return false;
}
