/*
 * Writes and reads the fixed headers of decode requests and replies, with numbers sent least
 * significant byte first through Put32 and read back through Get32. A request header is 24 bytes:
 * magic, id, kind, format, target, a zero pad byte, box width, box height and body length. A reply
 * header is 32 bytes. Each parse checks the magic, every enum byte and the body length against
 * bounds before the caller reads the body. ParseReplyHeader also takes the request being answered,
 * so the reply's id, sizes and length are held to what that request's kind allows.
 */
#include "picture/DecodeProtocol.h"

namespace decode_protocol
{
namespace
{
constexpr uint32_t kRequestMagic = 0x5150564c;   // "LVPQ"
constexpr uint32_t kReplyMagic = 0x5250564c;     // "LVPR"

// Appends v low byte first, whatever the host's byte order: 0x01020304 becomes the bytes 04 03 02
// 01.
void Put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The bytes are read as unsigned so that one of 0x80 or more does not sign-extend into the upper
// bits. The caller must supply at least four readable bytes.
uint32_t Get32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// Accepts any byte from 0 up to ImageFormat::Xpm's value, so that value bounds the range. On
// false, format is left as it was.
bool FormatOf(unsigned char byte, ImageFormat& format)
{
    if (byte > static_cast<unsigned char>(ImageFormat::Xpm))
        return false;
    format = static_cast<ImageFormat>(byte);
    return true;
}
} // namespace

std::string EncodeRequestHeader(const DecodeRequest& r)
{
    std::string out;
    Put32(out, kRequestMagic);
    Put32(out, r.id);
    out.push_back(static_cast<char>(r.kind));
    out.push_back(static_cast<char>(r.format));
    out.push_back(static_cast<char>(r.target));
    // A pad byte, so the three 32-bit fields after it start at offset 12, where ParseRequestHeader
    // reads them.
    out.push_back('\0');
    Put32(out, r.boxWidth);
    Put32(out, r.boxHeight);
    Put32(out, static_cast<uint32_t>(r.bytes.size()));
    return out;
}

bool ParseRequestHeader(const char* h, DecodeRequest& r, uint32_t& length)
{
    if (Get32(h) != kRequestMagic)
        return false;
    r.id = Get32(h + 4);
    const auto kind = static_cast<unsigned char>(h[8]);
    // Only kinds from Show (1) through Convert (4) pass, so a byte of 0 or 5 fails.
    if (kind < uint8_t(DecodeKind::Show) || kind > uint8_t(DecodeKind::Convert))
        return false;
    r.kind = static_cast<DecodeKind>(kind);
    if (!FormatOf(static_cast<unsigned char>(h[9]), r.format) || !FormatOf(static_cast<unsigned char>(h[10]), r.target))
        return false;
    r.boxWidth = Get32(h + 12);
    r.boxHeight = Get32(h + 16);
    length = Get32(h + 20);
    // The fields are filled in before this check, so on false `r` may already be partly
    // overwritten.
    return length <= kMaxRequestBytes;
}

std::string EncodeReplyHeader(const DecodeReply& r)
{
    std::string out;
    Put32(out, kReplyMagic);
    Put32(out, r.id);
    out.push_back(static_cast<char>(r.status));
    out.push_back(static_cast<char>(r.format));
    out.push_back(r.alpha ? '\1' : '\0');
    out.push_back(r.last ? '\1' : '\0');
    Put32(out, r.fullWidth);
    Put32(out, r.fullHeight);
    Put32(out, r.width);
    Put32(out, r.height);
    Put32(out, static_cast<uint32_t>(r.data.size()));
    return out;
}

bool ParseReplyHeader(const char* h, const DecodeRequest& asked, DecodeReply& r, uint64_t& length)
{
    // Matching the id means a late reply to an earlier request is never taken for this one.
    if (Get32(h) != kReplyMagic || Get32(h + 4) != asked.id)
        return false;
    const auto status = static_cast<unsigned char>(h[8]);
    // The alpha and last flags must be exactly 0 or 1, so a byte of 2 fails the whole header.
    if (status > uint8_t(DecodeStatus::OutOfMemory) || !FormatOf(static_cast<unsigned char>(h[9]), r.format) ||
        static_cast<unsigned char>(h[10]) > 1 || static_cast<unsigned char>(h[11]) > 1)
        return false;
    r.id = asked.id;
    r.status = static_cast<DecodeStatus>(status);
    r.alpha = h[10] == 1;
    r.last = h[11] == 1;
    r.fullWidth = Get32(h + 12);
    r.fullHeight = Get32(h + 16);
    r.width = Get32(h + 20);
    r.height = Get32(h + 24);
    length = Get32(h + 28);
    // A failed status carries no body: any length but 0 fails.
    if (r.status != DecodeStatus::Done)
        return length == 0;
    // The product is taken in 64 bits, so two 32-bit sizes cannot overflow it; 65536 by 65536 is
    // 2^32.
    const uint64_t full = uint64_t(r.fullWidth) * r.fullHeight;
    const bool sized = r.fullWidth > 0 && r.fullHeight > 0 && full <= uint64_t(Cover::MaxDecodePixels);
    if (!sized && (asked.kind == DecodeKind::Show || asked.kind == DecodeKind::Probe))
        return false;
    switch (asked.kind)
    {
    case DecodeKind::Show:
    {
        // A box of 0 by a nonzero height is not whole. Its maxWidth is then 0, so every reply to
        // it fails.
        const bool whole = asked.boxWidth == 0 && asked.boxHeight == 0;
        const uint64_t maxWidth = whole ? r.fullWidth : asked.boxWidth;
        const uint64_t maxHeight = whole ? r.fullHeight : asked.boxHeight;
        if (r.width == 0 || r.height == 0 || r.width > maxWidth || r.height > maxHeight || r.width > r.fullWidth ||
            r.height > r.fullHeight)
            return false;
        // Example: a 200x100 reply with alpha must carry 200*100*4 = 80000 bytes, RGB rows then
        // the alpha plane; without alpha it must carry 60000.
        return length == uint64_t(r.width) * r.height * (r.alpha ? 4 : 3);
    }
    case DecodeKind::Convert:
        return length > 0 && length <= kMaxEncodedBytes;
    case DecodeKind::Probe:
    case DecodeKind::Whole:
        return length == 0;
    }
    // Reached only when asked.kind holds a value outside the listed kinds.
    return false;
}
} // namespace decode_protocol
