#include "tag/ImageInfo.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <wx/image.h>

namespace
{

class Bytes
{
public:
    Bytes(const void* data, size_t size) : m_p(static_cast<const unsigned char*>(data)), m_n(data ? size : 0) {}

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

ImageInfo Make(wxBitmapType type, uint64_t w = 0, uint64_t h = 0)
{
    ImageInfo info;
    info.type = type;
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
        info = Make(wxBITMAP_TYPE_PNG, b.be32(16), b.be32(20));
    else
        info = Make(wxBITMAP_TYPE_PNG);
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
    info = Make(wxBITMAP_TYPE_JPEG);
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
                info = Make(wxBITMAP_TYPE_JPEG, b.be16(pos + 5), b.be16(pos + 3));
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
    info = b.has(6, 4) ? Make(wxBITMAP_TYPE_GIF, b.le16(6), b.le16(8)) : Make(wxBITMAP_TYPE_GIF);
    return true;
}

bool SniffBmp(const Bytes& b, ImageInfo& info)
{
    if (!b.startsWith("BM", 2) || !b.has(0, 18))
        return false;
    const uint32_t header = b.le32(14);
    if (header == 12 && b.has(18, 4))
        info = Make(wxBITMAP_TYPE_BMP, b.le16(18), b.le16(20));
    else if (header >= 16 && b.has(18, 8))
    {
        const int64_t w = static_cast<int32_t>(b.le32(18));
        const int64_t h = static_cast<int32_t>(b.le32(22));   // negative: stored top-down
        info = Make(wxBITMAP_TYPE_BMP, static_cast<uint64_t>(w < 0 ? -w : w), static_cast<uint64_t>(h < 0 ? -h : h));
    }
    else
        info = Make(wxBITMAP_TYPE_BMP);
    return true;
}

bool SniffTiff(const Bytes& b, ImageInfo& info)
{
    const bool le = b.startsWith("II*\0", 4);
    if (!le && !b.startsWith("MM\0*", 4))
        return false;
    info = Make(wxBITMAP_TYPE_TIFF);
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
    info = Make(wxBITMAP_TYPE_TIFF, w, h);
    return true;
}

bool SniffIcon(const Bytes& b, ImageInfo& info)
{
    if (!b.has(0, 6) || b.le16(0) != 0 || (b.le16(2) != 1 && b.le16(2) != 2) || b.le16(4) == 0)
        return false;
    const wxBitmapType type = b.le16(2) == 1 ? wxBITMAP_TYPE_ICO : wxBITMAP_TYPE_CUR;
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
    info = (x1 >= x0 && y1 >= y0) ? Make(wxBITMAP_TYPE_PCX, x1 - x0 + 1, y1 - y0 + 1) : Make(wxBITMAP_TYPE_PCX);
    return true;
}

bool SniffPnm(const Bytes& b, ImageInfo& info)
{
    if (!b.has(0, 3) || b.at(0) != 'P' || b.at(1) < '1' || b.at(1) > '6')
        return false;
    auto space = [](unsigned c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    if (!space(b.at(2)))
        return false;
    uint64_t dims[2] = {0, 0};
    size_t pos = 2;
    for (uint64_t& d : dims)
    {
        for (;;)
        {
            while (pos < b.size() && space(b.at(pos)))
                ++pos;
            if (pos < b.size() && b.at(pos) == '#')
            {
                while (pos < b.size() && b.at(pos) != '\n')
                    ++pos;
                continue;
            }
            break;
        }
        size_t digits = 0;
        while (pos < b.size() && b.at(pos) >= '0' && b.at(pos) <= '9' && digits < 10)
        {
            d = d * 10 + (b.at(pos++) - '0');
            ++digits;
        }
        if (digits == 0)
            break;
    }
    info = Make(wxBITMAP_TYPE_PNM, dims[0], dims[1]);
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
    info = Make(wxBITMAP_TYPE_TGA, b.le16(12), b.le16(14));
    return true;
}

wxImageHandler* HandlerOf(wxBitmapType type)
{
    return type == wxBITMAP_TYPE_INVALID ? nullptr : wxImage::FindHandler(type);
}

} // namespace

ImageInfo ImageInfo::Sniff(const void* data, size_t size)
{
    const Bytes b(data, size);
    ImageInfo info;
    if (SniffPng(b, info) || SniffJpeg(b, info) || SniffGif(b, info) || SniffBmp(b, info) || SniffTiff(b, info) ||
        SniffIcon(b, info) || SniffPcx(b, info) || SniffPnm(b, info) || SniffTga(b, info))
        return info;
    return ImageInfo();
}

wxBitmapType ImageTypeFromMime(const wxString& mime)
{
    wxString m = mime.Strip(wxString::both).Lower();
    if (m.empty() || m == wxS("-->"))
        return wxBITMAP_TYPE_INVALID;
    if (!m.Contains(wxS("/")))
        m = wxS("image/") + m;   // "JPG", "PNG" as some taggers write them
    if (m == wxS("image/jpg") || m == wxS("image/pjpeg"))
        m = wxS("image/jpeg");
    else if (m == wxS("image/x-png"))
        m = wxS("image/png");
    else if (m == wxS("image/tif"))
        m = wxS("image/tiff");
    wxImageHandler* h = wxImage::FindHandlerMime(m);
    if (!h)
    {
        // "image/bmp" against "image/x-bmp" and the like.
        const wxString sub = m.AfterFirst(wxS('/'));
        h = sub.StartsWith(wxS("x-")) ? wxImage::FindHandlerMime(wxS("image/") + sub.Mid(2))
                                      : wxImage::FindHandlerMime(wxS("image/x-") + sub);
    }
    return h ? h->GetType() : wxBITMAP_TYPE_INVALID;
}

wxBitmapType ImageTypeFromFileName(const wxString& fileName)
{
    const wxString last = fileName.AfterLast(wxS('/'));
    if (!last.Contains(wxS(".")))
        return wxBITMAP_TYPE_INVALID;
    const wxString ext = last.AfterLast(wxS('.')).Lower();
    if (ext.empty())
        return wxBITMAP_TYPE_INVALID;
    wxImageHandler* h = wxImage::FindHandler(ext, wxBITMAP_TYPE_ANY);
    return h ? h->GetType() : wxBITMAP_TYPE_INVALID;
}

wxString ImageTypeMime(wxBitmapType type)
{
    wxImageHandler* h = HandlerOf(type);
    return h ? h->GetMimeType() : wxString();
}

wxString ImageTypeExtension(wxBitmapType type)
{
    wxImageHandler* h = HandlerOf(type);
    return h ? h->GetExtension() : wxString();
}
