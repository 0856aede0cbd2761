#include "tag/ImageInfo.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace
{

class Bytes
{
public:
    Bytes(const void* data, size_t size) : m_p(static_cast<const unsigned char*>(data)), m_n(data ? size : 0) {}

    const unsigned char* data() const { return m_p; }
    size_t size() const { return m_n; }
    bool has(size_t pos, size_t n) const { return pos <= m_n && n <= m_n - pos; }
    unsigned at(size_t pos) const { return pos < m_n ? m_p[pos] : 0u; }
    bool startsWith(const char* sig, size_t n) const { return has(0, n) && std::memcmp(m_p, sig, n) == 0; }

    uint32_t le16(size_t pos) const { return at(pos) | at(pos + 1) << 8; }
    uint32_t be16(size_t pos) const { return at(pos) << 8 | at(pos + 1); }
    uint32_t le32(size_t pos) const { return le16(pos) | le16(pos + 2) << 16; }
    uint32_t be32(size_t pos) const { return be16(pos) << 16 | be16(pos + 2); }

private:
    const unsigned char* m_p;
    size_t m_n;
};

int Clamp(uint64_t v)
{
    return v > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(v);
}

ImageInfo Make(ImageFormat format, uint64_t w = 0, uint64_t h = 0)
{
    ImageInfo info;
    info.format = format;
    if (w > 0 && h > 0)
    {
        info.width = Clamp(w);
        info.height = Clamp(h);
    }
    return info;
}

bool SniffPng(const Bytes& b, ImageInfo& info)
{
    if (!b.startsWith("\x89PNG\r\n\x1a\n", 8))
        return false;
    if (b.has(12, 12) && b.be32(8) >= 13 && b.at(12) == 'I' && b.at(13) == 'H' && b.at(14) == 'D' && b.at(15) == 'R')
        info = Make(ImageFormat::Png, b.be32(16), b.be32(20));
    else
        info = Make(ImageFormat::Png);
    return true;
}

bool IsSof(unsigned marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool SniffJpeg(const Bytes& b, ImageInfo& info)
{
    if (!b.has(0, 3) || b.at(0) != 0xFF || b.at(1) != 0xD8 || b.at(2) != 0xFF)
        return false;
    info = Make(ImageFormat::Jpeg);
    size_t pos = 2;
    while (pos < b.size())
    {
        if (b.at(pos) != 0xFF)
            return true;   // not at a marker: the size stays unknown
        while (pos < b.size() && b.at(pos) == 0xFF)
            ++pos;         // fill bytes
        if (pos >= b.size())
            return true;
        const unsigned marker = b.at(pos++);
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue;      // markers without a length
        if (marker == 0xD9 || marker == 0xDA || !b.has(pos, 2))
            return true;   // end of image or start of scan before any frame header
        const size_t len = b.be16(pos);
        if (len < 2)
            return true;
        if (IsSof(marker))
        {
            if (len >= 7 && b.has(pos, 7))
                info = Make(ImageFormat::Jpeg, b.be16(pos + 5), b.be16(pos + 3));
            return true;
        }
        pos += len;
    }
    return true;
}

bool SniffGif(const Bytes& b, ImageInfo& info)
{
    if (!b.startsWith("GIF87a", 6) && !b.startsWith("GIF89a", 6))
        return false;
    info = b.has(6, 4) ? Make(ImageFormat::Gif, b.le16(6), b.le16(8)) : Make(ImageFormat::Gif);
    return true;
}

bool SniffBmp(const Bytes& b, ImageInfo& info)
{
    if (!b.startsWith("BM", 2) || !b.has(0, 18))
        return false;
    const uint32_t header = b.le32(14);
    if (header == 12 && b.has(18, 4))
        info = Make(ImageFormat::Bmp, b.le16(18), b.le16(20));
    else if (header >= 16 && b.has(18, 8))
    {
        const int64_t w = static_cast<int32_t>(b.le32(18));
        const int64_t h = static_cast<int32_t>(b.le32(22));   // negative: stored top-down
        info = Make(ImageFormat::Bmp, static_cast<uint64_t>(w < 0 ? -w : w), static_cast<uint64_t>(h < 0 ? -h : h));
    }
    else
        info = Make(ImageFormat::Bmp);
    return true;
}

bool SniffTiff(const Bytes& b, ImageInfo& info)
{
    const bool le = b.startsWith("II*\0", 4);
    if (!le && !b.startsWith("MM\0*", 4))
        return false;
    info = Make(ImageFormat::Tiff);
    auto u16 = [&](size_t p) { return le ? b.le16(p) : b.be16(p); };
    auto u32 = [&](size_t p) { return le ? b.le32(p) : b.be32(p); };
    const size_t ifd = u32(4);
    if (!b.has(ifd, 2))
        return true;
    const size_t count = u16(ifd);
    uint64_t w = 0, h = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const size_t e = ifd + 2 + 12 * i;
        if (!b.has(e, 12))
            break;
        const uint32_t tag = u16(e), type = u16(e + 2);
        uint64_t value;
        if (type == 3)
            value = u16(e + 8);
        else if (type == 4)
            value = u32(e + 8);
        else
            continue;
        if (tag == 256)
            w = value;
        else if (tag == 257)
            h = value;
    }
    info = Make(ImageFormat::Tiff, w, h);
    return true;
}

bool SniffIcon(const Bytes& b, ImageInfo& info)
{
    if (!b.has(0, 6) || b.le16(0) != 0 || (b.le16(2) != 1 && b.le16(2) != 2) || b.le16(4) == 0)
        return false;
    const ImageFormat type = b.le16(2) == 1 ? ImageFormat::Ico : ImageFormat::Cur;
    const size_t count = b.le16(4);
    uint64_t w = 0, h = 0;
    for (size_t i = 0; i < count && b.has(6 + 16 * i, 16); ++i)
    {
        const size_t entry = 6 + 16 * i;
        uint64_t ew = b.at(entry) ? b.at(entry) : 256;
        uint64_t eh = b.at(entry + 1) ? b.at(entry + 1) : 256;
        // The decoder sizes the picture from the entry's own header, not from the
        // directory: the larger of the two counts.
        const size_t data = b.le32(entry + 12);
        uint64_t dw = 0, dh = 0;
        if (b.has(data, 24) && b.be32(data) == 0x89504E47u && b.be32(data + 4) == 0x0D0A1A0Au)
        {
            dw = b.be32(data + 16);
            dh = b.be32(data + 20);
        }
        else if (b.has(data, 8) && b.le32(data) == 12)
        {
            dw = b.le16(data + 4);
            dh = b.le16(data + 6) / 2;   // the colour and mask rows together
        }
        else if (b.has(data, 12) && b.le32(data) >= 16)
        {
            const int64_t sw = static_cast<int32_t>(b.le32(data + 4));
            const int64_t sh = static_cast<int32_t>(b.le32(data + 8));
            dw = static_cast<uint64_t>(sw < 0 ? -sw : sw);
            dh = static_cast<uint64_t>(sh < 0 ? -sh : sh) / 2;
        }
        ew = std::max(ew, dw);
        eh = std::max(eh, dh);
        w = std::max(w, ew);
        h = std::max(h, eh);
    }
    info = Make(type, w, h);
    return true;
}

bool SniffPcx(const Bytes& b, ImageInfo& info)
{
    if (!b.has(0, 128) || b.at(0) != 0x0A)
        return false;
    const unsigned version = b.at(1), encoding = b.at(2), bpp = b.at(3);
    if ((version != 0 && (version < 2 || version > 5)) || encoding > 1 || (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8))
        return false;
    const uint32_t x0 = b.le16(4), y0 = b.le16(6), x1 = b.le16(8), y1 = b.le16(10);
    info = (x1 >= x0 && y1 >= y0) ? Make(ImageFormat::Pcx, x1 - x0 + 1, y1 - y0 + 1) : Make(ImageFormat::Pcx);
    return true;
}

// A decimal number of at most 10 digits at pos (moved past it); false when none.
bool ReadNumber(const Bytes& b, size_t& pos, uint64_t& value)
{
    size_t digits = 0;
    while (b.at(pos) >= '0' && b.at(pos) <= '9' && digits < 10)
    {
        value = value * 10 + (b.at(pos++) - '0');
        ++digits;
    }
    return digits > 0;
}

// PNM as the toolkit's reader takes it: lines of comment, "P" and its kind, then the
// rest of that line is skipped whatever it holds (numbers too), lines of comment, and
// width and height as words, each read as strtoul reads it and cut to 32 bits. The
// character its text reader puts back after a lone "\r" is not seen by its look for a
// comment, which sees the next one. How it takes a NUL depends on what is around it:
// a header with one before its size counts as of no size it can be decoded at.
class PnmReader
{
public:
    explicit PnmReader(const Bytes& b) : m_b(b) {}

    // At "P" and its kind after lines of comment.
    bool magic()
    {
        skipComments();
        if (!m_b.has(m_pos, 2) || m_b.at(m_pos) != 'P' || m_b.at(m_pos + 1) < '1' || m_b.at(m_pos + 1) > '6')
            return false;
        m_pos += 2;
        return true;
    }
    void skipComments()
    {
        while (m_b.at(m_pos + m_putBack) == '#' && m_pos + m_putBack < m_b.size())
            skipLine();
    }
    // To past the end of the line: "\n", "\r\n", a NUL, or "\r" (then the next
    // character is put back; a NUL is not).
    void skipLine()
    {
        m_putBack = 0;
        while (m_pos < m_b.size())
        {
            const unsigned c = m_b.at(m_pos++);
            m_nul = m_nul || c == 0;
            if (c == 0 || c == '\n')
                return;
            if (c == '\r')
            {
                m_nul = m_nul || (m_pos < m_b.size() && m_b.at(m_pos) == 0);
                if (m_b.at(m_pos) == '\n' || m_b.at(m_pos) == 0)
                    ++m_pos;
                else
                    m_putBack = std::min(CharLength(m_pos), m_b.size() - m_pos);
                return;
            }
        }
    }
    // The next word (after blanks and line ends; a NUL ends it) as a number.
    uint32_t number()
    {
        m_putBack = 0;
        auto separator = [](unsigned c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        while (m_pos < m_b.size() && separator(m_b.at(m_pos)))
            ++m_pos;
        const size_t start = m_pos;
        while (m_pos < m_b.size() && m_b.at(m_pos) != 0 && !separator(m_b.at(m_pos)))
            ++m_pos;
        const size_t stop = m_pos;
        m_nul = m_nul || (m_pos < m_b.size() && m_b.at(m_pos) == 0);
        if (m_pos < m_b.size())
            ++m_pos;   // what ends the word is taken with it
        size_t p = start;
        while (p < stop && (m_b.at(p) == '\v' || m_b.at(p) == '\f'))
            ++p;
        bool negative = false;
        if (p < stop && (m_b.at(p) == '+' || m_b.at(p) == '-'))
            negative = m_b.at(p++) == '-';
        uint64_t value = 0;
        for (; p < stop && m_b.at(p) >= '0' && m_b.at(p) <= '9'; ++p)
        {
            const unsigned digit = m_b.at(p) - '0';
            if (value > (UINT64_MAX - digit) / 10)
                return UINT32_MAX;   // strtoul's ULONG_MAX
            value = value * 10 + digit;
        }
        return static_cast<uint32_t>(negative ? 0 - value : value);
    }

private:
    // Bytes of the UTF-8 character at pos (1 for a byte that starts none).
    size_t CharLength(size_t pos) const
    {
        const unsigned c = m_b.at(pos);
        const size_t n = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 1;
        for (size_t i = 1; i < n; ++i)
            if ((m_b.at(pos + i) & 0xC0) != 0x80)
                return 1;
        return n;
    }

public:
    bool sawNul() const { return m_nul; }

private:
    const Bytes& m_b;
    size_t m_pos = 0;
    size_t m_putBack = 0;
    bool m_nul = false;
};

bool SniffPnm(const Bytes& b, ImageInfo& info)
{
    PnmReader r(b);
    if (!r.magic())
        return false;
    r.skipLine();
    r.skipComments();
    const uint32_t w = r.number();
    const uint32_t h = r.number();
    info = r.sawNul() ? Make(ImageFormat::Pnm, UINT32_MAX, UINT32_MAX) : Make(ImageFormat::Pnm, w, h);
    return true;
}

// TGA has no signature: accept only a header whose every field is consistent.
bool SniffTga(const Bytes& b, ImageInfo& info)
{
    if (!b.has(0, 18))
        return false;
    const unsigned mapType = b.at(1), imageType = b.at(2), mapEntry = b.at(7), bpp = b.at(16), descr = b.at(17);
    const bool mapped = imageType == 1 || imageType == 9;
    if (mapType > 1 || (mapped != (mapType == 1)))
        return false;
    if (imageType != 1 && imageType != 2 && imageType != 3 && imageType != 9 && imageType != 10 && imageType != 11)
        return false;
    if (mapType == 1 && mapEntry != 15 && mapEntry != 16 && mapEntry != 24 && mapEntry != 32)
        return false;
    if (bpp != 8 && bpp != 15 && bpp != 16 && bpp != 24 && bpp != 32)
        return false;
    if ((descr & 0xC0) != 0 || b.le16(12) == 0 || b.le16(14) == 0)
        return false;
    info = Make(ImageFormat::Tga, b.le16(12), b.le16(14));
    return true;
}

// Animated cursor: a RIFF form ("ACON") whose frames are icons, or any RIFF form
// holding an "anih" chunk, as the toolkit's reader takes it. The decoder shows the
// first icon, so its header gives the size; without one, the "anih" chunk's.
bool SniffAni(const Bytes& b, ImageInfo& info)
{
    if (!b.startsWith("RIFF", 4) || !b.has(8, 4))
        return false;
    auto is = [&b](size_t pos, const char* id) { return b.has(pos, 4) && std::memcmp(b.data() + pos, id, 4) == 0; };
    bool anih = false;
    uint64_t w = 0, h = 0;
    ImageInfo icon;
    for (size_t pos = 12; b.has(pos, 4);)
    {
        const size_t data = pos + 8;
        const size_t size = b.has(pos + 4, 4) ? b.le32(pos + 4) : 0;
        if (is(pos, "anih"))
        {
            anih = true;
            if (size >= 20 && b.has(data, 20))
            {
                w = b.le32(data + 12);
                h = b.le32(data + 16);
            }
        }
        else if (is(pos, "icon"))
        {
            const size_t start = std::min(data, b.size());
            SniffIcon(Bytes(b.data() + start, std::min(size, b.size() - start)), icon);
            break;
        }
        if (!b.has(pos + 4, 4))
            break;
        if (is(pos, "LIST"))
            pos += 12;   // into the list: its type, then its chunks
        else if (b.has(data, size + (size & 1)))
            pos = data + size + (size & 1);
        else
            break;
    }
    if (!anih && !is(8, "ACON"))
        return false;
    info = icon.hasSize() ? Make(ImageFormat::Ani, uint64_t(icon.width), uint64_t(icon.height))
                          : Make(ImageFormat::Ani, w, h);
    return true;
}

// XPM is C source: the first string holds "<width> <height> <colours> <chars per pixel>".
bool SniffXpm(const Bytes& b, ImageInfo& info)
{
    if (!b.startsWith("/* XPM */", 9))
        return false;
    size_t pos = 9;
    while (pos < b.size() && b.at(pos) != '"')
        ++pos;
    ++pos;
    uint64_t dims[2] = {0, 0};
    for (uint64_t& d : dims)
    {
        while (pos < b.size() && (b.at(pos) == ' ' || b.at(pos) == '\t'))
            ++pos;
        if (!ReadNumber(b, pos, d))
            break;
    }
    info = Make(ImageFormat::Xpm, dims[0], dims[1]);
    return true;
}

// The first bytes the toolkit's readers take a picture by, where they ask less than
// the sniffers above: a picture whose header is cut short or unusual keeps its format
// (and so its tag frame), without a size.
ImageFormat ReadersSignature(const Bytes& b)
{
    if (b.startsWith("BM", 2))
        return ImageFormat::Bmp;
    if (b.startsWith("\x89PNG", 4))
        return ImageFormat::Png;
    if (b.at(0) == 0xFF && b.at(1) == 0xD8)
        return ImageFormat::Jpeg;
    if (b.startsWith("II", 2) || b.startsWith("MM", 2))
        return ImageFormat::Tiff;
    if (b.startsWith("GIF", 3))
        return ImageFormat::Gif;
    // PNM: "P2", "P3", "P5" or "P6" after lines of comment.
    size_t pos = 0;
    while (b.at(pos) == '#')
    {
        while (pos < b.size() && b.at(pos) != '\n' && b.at(pos) != '\r')
            ++pos;
        if (b.at(pos) == '\r')
            ++pos;
        if (b.at(pos) == '\n')
            ++pos;
    }
    const unsigned kind = b.at(pos + 1);
    if (b.at(pos) == 'P' && (kind == '2' || kind == '3' || kind == '5' || kind == '6'))
        return ImageFormat::Pnm;
    if (b.at(0) == 0x0A)
        return ImageFormat::Pcx;
    const unsigned imageType = b.at(2), bpp = b.at(16);
    if (b.has(0, 17) && b.at(1) <= 1 && imageType != 0 && imageType != 32 && imageType != 33 &&
        (bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32))
        return ImageFormat::Tga;
    return ImageFormat::Unknown;
}

const ImageFormatEntry* EntryOf(ImageFormat format)
{
    for (const ImageFormatEntry& e : kImageFormats)
        if (e.format == format)
            return &e;
    return nullptr;
}

ImageFormat FormatOfMime(const wxString& lowerMime)
{
    const std::string mime = lowerMime.utf8_string();
    for (const ImageFormatEntry& e : kImageFormats)
        if (mime == e.mime)
            return e.format;
    return ImageFormat::Unknown;
}

} // namespace

ImageInfo ImageInfo::Sniff(const void* data, size_t size)
{
    const Bytes b(data, size);
    ImageInfo info;
    if (SniffPng(b, info) || SniffJpeg(b, info) || SniffGif(b, info) || SniffBmp(b, info) || SniffTiff(b, info) ||
        SniffIcon(b, info) || SniffAni(b, info) || SniffXpm(b, info) || SniffPcx(b, info) || SniffPnm(b, info) ||
        SniffTga(b, info))
        return info;
    info.format = ReadersSignature(b);
    return info;
}

ImageFormat ImageFormatFromMime(const wxString& mime)
{
    wxString m = mime.Strip(wxString::both).Lower();
    if (m.empty() || m == wxS("-->"))
        return ImageFormat::Unknown;
    if (!m.Contains(wxS("/")))
        m = wxS("image/") + m;   // "JPG", "PNG" as some taggers write them
    if (m == wxS("image/jpg") || m == wxS("image/pjpeg"))
        m = wxS("image/jpeg");
    else if (m == wxS("image/x-png"))
        m = wxS("image/png");
    else if (m == wxS("image/tif"))
        m = wxS("image/tiff");
    const ImageFormat format = FormatOfMime(m);
    if (format != ImageFormat::Unknown)
        return format;
    // "image/bmp" against "image/x-bmp" and the like.
    const wxString sub = m.AfterFirst(wxS('/'));
    return FormatOfMime(sub.StartsWith(wxS("x-")) ? wxS("image/") + sub.Mid(2) : wxS("image/x-") + sub);
}

ImageFormat ImageFormatFromFileName(const wxString& fileName)
{
    const wxString last = fileName.AfterLast(wxS('/'));
    if (!last.Contains(wxS(".")))
        return ImageFormat::Unknown;
    const std::string ext = last.AfterLast(wxS('.')).Lower().utf8_string();
    if (ext.empty())
        return ImageFormat::Unknown;
    for (const ImageFormatEntry& e : kImageFormats)
    {
        if (ext == e.extension)
            return e.format;
        for (const char* other : e.otherExtensions)
            if (other && ext == other)
                return e.format;
    }
    return ImageFormat::Unknown;
}

wxString ImageFormatMime(ImageFormat format)
{
    const ImageFormatEntry* e = EntryOf(format);
    return e ? wxString::FromAscii(e->mime) : wxString();
}

wxString ImageFormatExtension(ImageFormat format)
{
    const ImageFormatEntry* e = EntryOf(format);
    return e ? wxString::FromAscii(e->extension) : wxString();
}
