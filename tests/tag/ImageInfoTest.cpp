#include <gtest/gtest.h>

#include "PictureBytes.h"
#include "tag/ImageInfo.h"

TEST(ImageInfo, HandMadeHeaders)
{
    struct Case
    {
        std::string bytes;
        ImageFormat type;
        int w, h;
    };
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
    const std::string icoPng = icoDir + PngHeader(20000, 30000);
    // An animated cursor's size is its first icon's; without one, its header's.
    const std::string ani = Ani(icoBmp, 32, 48);
    const Case cases[] = {
        {icoBmp, ImageFormat::Ico, 20000, 20000},
        {icoPng, ImageFormat::Ico, 20000, 30000},
        {PngHeader(1201, 10), ImageFormat::Png, 1201, 10},
        {PngHeader(0xFFFFFFFFu, 5), ImageFormat::Png, INT_MAX, 5},
        {jpeg, ImageFormat::Jpeg, 1201, 10},
        {std::string("\xFF\xD8\xFF\xDA\x00\x02", 6), ImageFormat::Jpeg, 0, 0},   // scan before any frame
        {std::string("\xFF\xD8\xFF\xE0\x00\x00", 6), ImageFormat::Jpeg, 0, 0},   // bad length
        {bmp, ImageFormat::Bmp, 16, 10},
        {std::string("GIF89a\x40\x01\xF0\x00", 10), ImageFormat::Gif, 320, 240},
        {Gif1x1(), ImageFormat::Gif, 1, 1},
        {ani, ImageFormat::Ani, 20000, 20000},
        {Ani(std::string(), 32, 48), ImageFormat::Ani, 32, 48},
        {ani.substr(0, ani.size() - 20), ImageFormat::Ani, 32, 48},   // the icon cut short
        {ani.substr(0, 12), ImageFormat::Ani, 0, 0},
        {"RIFF" + ani.substr(4, 4) + "WAVE", ImageFormat::Unknown, 0, 0},
        {std::string("/* XPM */\nstatic char *x[] = {\n\"37 23 2 1\",\n"), ImageFormat::Xpm, 37, 23},
        {std::string("/* XPM */"), ImageFormat::Xpm, 0, 0},
        {std::string("Just text."), ImageFormat::Unknown, 0, 0},
        {std::string(), ImageFormat::Unknown, 0, 0},
        {std::string(40, '\0'), ImageFormat::Unknown, 0, 0},
    };
    for (const Case& c : cases)
    {
        const ImageInfo info = ImageInfo::Sniff(c.bytes);
        EXPECT_EQ(c.type, info.format) << c.bytes.size();
        EXPECT_EQ(c.w, info.width) << c.bytes.size();
        EXPECT_EQ(c.h, info.height) << c.bytes.size();
    }
    EXPECT_FALSE(ImageInfo::Sniff(PngHeader(1201, 10)).fitsWithin(1200));
}

// PNM headers as the toolkit's reader takes them: the rest of the magic's line is
// skipped, whatever it holds.
TEST(ImageInfo, PnmHeadersAsTheDecoderReadsThem)
{
    const struct
    {
        std::string bytes;
        int w, h;
    } cases[] = {
        {Pnm162(), 13936, 13936},
        {"P6\n# comment\n640 480\n255\n", 640, 480},
        {"P2 3 2 255\n1 2 3 4 5 6\n", 1, 2},                  // the numbers after the magic are not read
        {"P213936 13936 255\n", 0, 0},                        // nor are they without a blank
        {"# made by hand\nP5\n7 9\n255\n", 7, 9},             // comments before the magic
        {"P3\r7 9 255\n", 7, 9},                               // a lone CR ends a line
        {"P3\r\n#c\n7 9 255\n", 7, 9},
        {"P3\r#c\r\n7 9 255\n", 0, 0},                         // its look for a comment misses the "#" put back
        {std::string("P5\n2\0" "22 255\n", 11), INT_MAX, INT_MAX},   // a NUL: no size it decodes at
        {std::string("P2\0\r#\r 1 1 255\n", 14), INT_MAX, INT_MAX},
        {"P6\n+12 -1 255\n", 12, INT_MAX},                     // strtoul's signs, cut to 32 bits
        {"P6\n4294967298 99999999999999999999 255\n", 2, INT_MAX},
        {"P6\n12x 9# 255\n", 12, 9},
    };
    for (const auto& c : cases)
    {
        const ImageInfo info = ImageInfo::Sniff(c.bytes);
        EXPECT_EQ(ImageFormat::Pnm, info.format) << c.bytes;
        EXPECT_EQ(c.w, info.width) << c.bytes;
        EXPECT_EQ(c.h, info.height) << c.bytes;
    }
    EXPECT_TRUE(ImageInfo::Sniff(PngHeader(1200, 1200)).fitsWithin(1200));
}

TEST(ImageInfo, TypesFromMimeAndFileName)
{
    const std::pair<const wchar_t*, ImageFormat> mimes[] = {
        {L"image/jpeg", ImageFormat::Jpeg}, {L"image/jpg", ImageFormat::Jpeg}, {L"JPG", ImageFormat::Jpeg},
        {L"Image/PNG", ImageFormat::Png},   {L"PNG", ImageFormat::Png},        {L"image/bmp", ImageFormat::Bmp},
        {L"-->", ImageFormat::Unknown},     {L"", ImageFormat::Unknown},       {L"text/plain", ImageFormat::Unknown},
    };
    for (const auto& m : mimes)
        EXPECT_EQ(m.second, ImageFormatFromMime(m.first)) << wxString(m.first).utf8_str();

    const std::pair<const wchar_t*, ImageFormat> names[] = {
        {L"/a/front.JPG", ImageFormat::Jpeg}, {L"front.jpeg", ImageFormat::Jpeg}, {L"x.tiff", ImageFormat::Tiff},
        {L"x.png", ImageFormat::Png},         {L"/d.png/front", ImageFormat::Unknown},
        {L"a.txt", ImageFormat::Unknown},     {L"a.", ImageFormat::Unknown},
    };
    for (const auto& n : names)
        EXPECT_EQ(n.second, ImageFormatFromFileName(n.first)) << wxString(n.first).utf8_str();

    EXPECT_EQ(wxS("image/jpeg"), ImageFormatMime(ImageFormat::Jpeg));
    EXPECT_EQ(wxS("jpg"), ImageFormatExtension(ImageFormat::Jpeg));
    EXPECT_EQ(wxS(""), ImageFormatExtension(ImageFormat::Unknown));
}
