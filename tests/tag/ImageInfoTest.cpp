#include <gtest/gtest.h>

#include "tag/ImageInfo.h"

#include <wx/image.h>
#include <wx/mstream.h>

namespace
{

std::string EncodeImage(int w, int h, wxBitmapType type)
{
    wxImage img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.SetRGB(x, y, static_cast<unsigned char>(x * 7), static_cast<unsigned char>(y * 5), 90);
    wxMemoryOutputStream os;
    if (!img.SaveFile(os, type))
        return std::string();
    std::string out(static_cast<size_t>(os.GetLength()), '\0');
    os.CopyTo(&out[0], out.size());
    return out;
}

std::string Png(const char* sig, uint32_t w, uint32_t h)
{
    std::string s(sig, 8);
    const unsigned char ihdr[] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    s.append(reinterpret_cast<const char*>(ihdr), sizeof ihdr);
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8)
            s += static_cast<char>((v >> shift) & 0xFF);
    return s;
}

// The toolkit reads GIF but does not write it here: a complete 1 x 1 picture.
std::string Gif1x1()
{
    return std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                       ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                       35);
}

} // namespace

// Every format the sniffer knows, written by the toolkit: the header tells the same
// type the toolkit decodes it as, and the true size.
TEST(ImageInfo, HeadersOfEveryKnownFormatWrittenByTheToolkit)
{
    const wxBitmapType types[] = {wxBITMAP_TYPE_PNG, wxBITMAP_TYPE_JPEG, wxBITMAP_TYPE_BMP,
                                  wxBITMAP_TYPE_TIFF, wxBITMAP_TYPE_ICO, wxBITMAP_TYPE_CUR, wxBITMAP_TYPE_PCX,
                                  wxBITMAP_TYPE_PNM, wxBITMAP_TYPE_TGA};
    for (wxBitmapType type : types)
    {
        const std::string bytes = EncodeImage(37, 23, type);
        ASSERT_FALSE(bytes.empty()) << type;
        const ImageInfo info = ImageInfo::Sniff(bytes);
        EXPECT_EQ(type, info.type) << type;
        EXPECT_EQ(37, info.width) << type;
        EXPECT_EQ(23, info.height) << type;

        wxImage decoded;
        wxMemoryInputStream in(bytes.data(), bytes.size());
        ASSERT_TRUE(decoded.LoadFile(in, wxBITMAP_TYPE_ANY)) << type;
        EXPECT_EQ(type, decoded.GetType()) << type;

        // Every cut of the header is read without going past its end.
        for (size_t n = 0; n < bytes.size() && n < 300; ++n)
        {
            const ImageInfo cut = ImageInfo::Sniff(std::string(bytes, 0, n));
            EXPECT_TRUE(!cut.hasSize() || (cut.width == 37 && cut.height == 23) || type == wxBITMAP_TYPE_PNM)
                << type << " cut at " << n;
        }
    }
}

TEST(ImageInfo, HandMadeHeaders)
{
    struct Case
    {
        std::string bytes;
        wxBitmapType type;
        int w, h;
    };
    const std::string pngSig("\x89PNG\r\n\x1a\n", 8);
    // JPEG: an APP1 segment and a DHT before a progressive frame header (SOF2).
    std::string jpeg("\xFF\xD8\xFF\xE1\x00\x04\xAB\xCD\xFF\xFF\xC4\x00\x02\xFF\xC2\x00\x0B\x08\x00\x0A\x04\xB1", 22);
    // BMP with an info header and a negative (top-down) height.
    std::string bmp("BM", 2);
    bmp += std::string(12, '\0') + std::string("\x28\0\0\0", 4) + std::string("\x10\0\0\0", 4) +
           std::string("\xF6\xFF\xFF\xFF", 4);
    // Icons whose directory says 16 x 16 while the entry's own header, which the
    // decoder goes by, announces far more (a bitmap counts colour and mask rows).
    const std::string icoDir("\0\0\1\0\1\0\x10\x10\0\0\1\0\x18\0\x28\0\0\0\x16\0\0\0", 22);
    const std::string icoBmp = icoDir + std::string("\x28\0\0\0\x20\x4E\0\0\x40\x9C\0\0\1\0\x18\0", 16);
    const std::string icoPng = icoDir + Png(pngSig.c_str(), 20000, 30000);
    const Case cases[] = {
        {icoBmp, wxBITMAP_TYPE_ICO, 20000, 20000},
        {icoPng, wxBITMAP_TYPE_ICO, 20000, 30000},
        {Png(pngSig.c_str(), 1201, 10), wxBITMAP_TYPE_PNG, 1201, 10},
        {Png(pngSig.c_str(), 0xFFFFFFFFu, 5), wxBITMAP_TYPE_PNG, INT_MAX, 5},
        {jpeg, wxBITMAP_TYPE_JPEG, 1201, 10},
        {std::string("\xFF\xD8\xFF\xDA\x00\x02", 6), wxBITMAP_TYPE_JPEG, 0, 0},   // scan before any frame
        {std::string("\xFF\xD8\xFF\xE0\x00\x00", 6), wxBITMAP_TYPE_JPEG, 0, 0},   // bad length
        {bmp, wxBITMAP_TYPE_BMP, 16, 10},
        {std::string("GIF89a\x40\x01\xF0\x00", 10), wxBITMAP_TYPE_GIF, 320, 240},
        {Gif1x1(), wxBITMAP_TYPE_GIF, 1, 1},
        {std::string("P6\n# comment\n640 480\n255\n"), wxBITMAP_TYPE_PNM, 640, 480},
        {std::string("Just text."), wxBITMAP_TYPE_INVALID, 0, 0},
        {std::string(), wxBITMAP_TYPE_INVALID, 0, 0},
        {std::string(40, '\0'), wxBITMAP_TYPE_INVALID, 0, 0},
    };
    for (const Case& c : cases)
    {
        const ImageInfo info = ImageInfo::Sniff(c.bytes);
        EXPECT_EQ(c.type, info.type) << c.bytes.size();
        EXPECT_EQ(c.w, info.width) << c.bytes.size();
        EXPECT_EQ(c.h, info.height) << c.bytes.size();
    }
    wxImage gif;
    const std::string gifBytes = Gif1x1();
    wxMemoryInputStream in(gifBytes.data(), gifBytes.size());
    ASSERT_TRUE(gif.LoadFile(in, wxBITMAP_TYPE_ANY));
    EXPECT_EQ(wxBITMAP_TYPE_GIF, gif.GetType());

    EXPECT_FALSE(ImageInfo::Sniff(Png(pngSig.c_str(), 1201, 10)).fitsWithin(1200));
    EXPECT_TRUE(ImageInfo::Sniff(Png(pngSig.c_str(), 1200, 1200)).fitsWithin(1200));
}

TEST(ImageInfo, TypesFromMimeAndFileName)
{
    const std::pair<const wchar_t*, wxBitmapType> mimes[] = {
        {L"image/jpeg", wxBITMAP_TYPE_JPEG}, {L"image/jpg", wxBITMAP_TYPE_JPEG}, {L"JPG", wxBITMAP_TYPE_JPEG},
        {L"Image/PNG", wxBITMAP_TYPE_PNG},   {L"PNG", wxBITMAP_TYPE_PNG},        {L"image/bmp", wxBITMAP_TYPE_BMP},
        {L"-->", wxBITMAP_TYPE_INVALID},     {L"", wxBITMAP_TYPE_INVALID},       {L"text/plain", wxBITMAP_TYPE_INVALID},
    };
    for (const auto& m : mimes)
        EXPECT_EQ(m.second, ImageTypeFromMime(m.first)) << wxString(m.first).utf8_str();

    const std::pair<const wchar_t*, wxBitmapType> names[] = {
        {L"/a/front.JPG", wxBITMAP_TYPE_JPEG}, {L"front.jpeg", wxBITMAP_TYPE_JPEG}, {L"x.tiff", wxBITMAP_TYPE_TIFF},
        {L"x.png", wxBITMAP_TYPE_PNG},         {L"/d.png/front", wxBITMAP_TYPE_INVALID},
        {L"a.txt", wxBITMAP_TYPE_INVALID},     {L"a.", wxBITMAP_TYPE_INVALID},
    };
    for (const auto& n : names)
        EXPECT_EQ(n.second, ImageTypeFromFileName(n.first)) << wxString(n.first).utf8_str();

    EXPECT_EQ(wxS("image/jpeg"), ImageTypeMime(wxBITMAP_TYPE_JPEG));
    EXPECT_EQ(wxS("jpg"), ImageTypeExtension(wxBITMAP_TYPE_JPEG));
    EXPECT_EQ(wxS(""), ImageTypeExtension(wxBITMAP_TYPE_INVALID));
}
