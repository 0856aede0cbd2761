#include <gtest/gtest.h>

#include "PictureBytes.h"
#include "TestPictures.h"
#include "LogCapture.h"
#include "Mp3Maker.h"
#include "TestSupport.h"
#include "picture/ImageHandlers.h"
#include "picture/PictureImage.h"
#include "picture/PngChunks.h"
#include "tag/Cover.h"
#include "tag/MP3File.h"
#include "tag/PictureCodec.h"

#include <ctime>
#include <png.h>
#include <functional>
#include <set>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

namespace
{
wxString Ascii(const char* s)
{
    return wxString::FromAscii(s);
}

// A PNG of blank pixels as libpng writes it.
std::string LibpngPicture(uint32_t w, uint32_t h, int colourType, int depth, int interlace)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
        },
        nullptr);
    png_set_IHDR(png, info, w, h, depth, colourType, interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[2] = {{0, 0, 0}, {255, 255, 255}};
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette, 2);
    png_write_info(png, info);
    const std::vector<png_byte> row(png_get_rowbytes(png, info), 0);
    std::vector<png_bytep> rows(h, const_cast<png_bytep>(row.data()));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A 30 x 20 RGB PNG whose image data goes on for `extra` zero bytes past its rows.
std::string PngWithLongImageData(size_t extra)
{
    const std::string png = EncodedPicture(wxBITMAP_TYPE_PNG, 30, 20, 90);
    std::string raw;
    for (int y = 0; y < 20; ++y)
        raw += '\0' + std::string(90, char(y));
    z_stream zs = {};
    deflateInit(&zs, 9);
    std::string packed;
    const std::string zeros(1 << 20, '\0');
    const auto feed = [&](const std::string& in, int flush) {
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        zs.avail_in = uInt(in.size());
        char out[65536];
        do
        {
            zs.next_out = reinterpret_cast<Bytef*>(out);
            zs.avail_out = sizeof out;
            deflate(&zs, flush);
            packed.append(out, sizeof out - zs.avail_out);
        } while (zs.avail_out == 0);
    };
    feed(raw, Z_NO_FLUSH);
    for (; extra > zeros.size(); extra -= zeros.size())
        feed(zeros, Z_NO_FLUSH);
    feed(zeros.substr(0, extra), Z_FINISH);
    deflateEnd(&zs);
    return png.substr(0, 33) + PngChunk("IDAT", packed) + PngChunk("IEND", "");
}
} // namespace

// The engine's table names each format as the toolkit's handler for it does, and the
// start-up registers exactly those handlers and installs the codec on them.
TEST(ImageHandlers, TheTableOfFormatsIsTheRegisteredHandlers)
{
    std::set<wxBitmapType> tableTypes;
    for (const ImageFormatEntry& e : kImageFormats)
    {
        SCOPED_TRACE(e.extension);
        const wxBitmapType type = ToolkitImageType(e.format);
        tableTypes.insert(type);
        EXPECT_EQ(e.format, ImageFormatOfToolkitType(type));
        const wxImageHandler* h = wxImage::FindHandler(type);
        ASSERT_NE(nullptr, h);
        EXPECT_EQ(Ascii(e.mime), h->GetMimeType());
        EXPECT_EQ(Ascii(e.extension), h->GetExtension());
        wxArrayString others;
        for (const char* other : e.otherExtensions)
            if (other)
                others.push_back(Ascii(other));
        EXPECT_EQ(h->GetAltExtensions(), others);
        EXPECT_EQ(e.format, ImageFormatFromMime(h->GetMimeType()));
        for (const wxString& ext : others)
            EXPECT_EQ(e.format, ImageFormatFromFileName(wxS("a.") + ext.Upper()));
    }
    EXPECT_EQ(kImageFormats.size(), wxImage::GetHandlers().GetCount());
    EXPECT_EQ(&ToolkitPictureCodec(), PictureCodec::Installed());
}

// Every format the toolkit writes, and the two it only reads built by hand: the header
// tells the format the toolkit decodes the bytes as, and the true size.
TEST(PictureImage, HeadersAgreeWithTheDecoder)
{
    std::vector<std::pair<ImageFormat, std::string>> pictures;
    for (ImageFormat format : {ImageFormat::Png, ImageFormat::Jpeg, ImageFormat::Bmp, ImageFormat::Tiff,
                               ImageFormat::Ico, ImageFormat::Cur, ImageFormat::Pcx, ImageFormat::Pnm,
                               ImageFormat::Tga, ImageFormat::Xpm})
        pictures.emplace_back(format, EncodedPicture(ToolkitImageType(format), 37, 23, 90));
    const std::string icon = EncodedPicture(wxBITMAP_TYPE_ICO, 37, 23, 90);
    pictures.emplace_back(ImageFormat::Ani, Ani(icon, 0, 0));
    pictures.emplace_back(ImageFormat::Gif, Gif1x1());

    for (const auto& p : pictures)
    {
        const std::string& bytes = p.second;
        SCOPED_TRACE(ImageFormatExtension(p.first).utf8_string());
        ASSERT_FALSE(bytes.empty());
        const ImageInfo info = ImageInfo::Sniff(bytes);
        EXPECT_EQ(p.first, info.format);
        const wxImage decoded = DecodePicture(bytes);
        ASSERT_TRUE(decoded.IsOk());
        EXPECT_EQ(p.first, ImageFormatOfToolkitType(decoded.GetType()));
        EXPECT_EQ(decoded.GetWidth(), info.width);
        EXPECT_EQ(decoded.GetHeight(), info.height);

        // Every cut of the header is read without going past its end; the text formats'
        // numbers may be cut, the others' size is all or nothing.
        const bool text = p.first == ImageFormat::Pnm || p.first == ImageFormat::Xpm;
        for (size_t n = 0; n < bytes.size() && n < 300; ++n)
        {
            const ImageInfo cut = ImageInfo::Sniff(std::string(bytes, 0, n));
            EXPECT_TRUE(!cut.hasSize() || (cut.width == info.width && cut.height == info.height) || text)
                << "cut at " << n;
        }
    }
}

// A tag's picture is kept when its first bytes are a picture's by the sniffer: that
// is at least every start the toolkit's readers take for theirs, however short, then
// with the format and no size.
TEST(PictureImage, EveryStartTheReadersTakeIsKnown)
{
    std::string tga(17, '\0');
    tga[2] = 2, tga[16] = 24, tga[12] = 9;
    tga[1] = 1;   // a colour map without a mapped image type: the sniffer's own check refuses it
    const std::string wave("RIFF\0\0\0\0WAVEfmt \2\0\0\0ab", 22);
    const struct
    {
        std::string bytes;
        ImageFormat format;
    } cases[] = {
        {"BM", ImageFormat::Bmp},
        {"\x89PNG", ImageFormat::Png},
        {"\xFF\xD8", ImageFormat::Jpeg},
        {"II", ImageFormat::Tiff},
        {"MM", ImageFormat::Tiff},
        {"GIF", ImageFormat::Gif},
        {"P5", ImageFormat::Pnm},
        {"#a comment\r\n#another\nP6", ImageFormat::Pnm},
        {"\n", ImageFormat::Pcx},
        {tga, ImageFormat::Tga},
        {wave + "anih", ImageFormat::Ani},
        {std::string("RIFF\0\0\0\0WAVELIST\4\0\0\0INFOanih", 28), ImageFormat::Ani},
        {"\x89PN", ImageFormat::Unknown},
        {"GI", ImageFormat::Unknown},
        {"P7", ImageFormat::Unknown},
        {"#only a comment", ImageFormat::Unknown},
        {wave, ImageFormat::Unknown},
        {tga.substr(0, 16), ImageFormat::Unknown},
        {std::string("\0\0\1\0\0\0", 6), ImageFormat::Unknown},   // an icon directory of no icon
        {"/* XPM", ImageFormat::Unknown},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        const ImageInfo info = ImageInfo::Sniff(c.bytes);
        EXPECT_EQ(c.format, info.format);
        EXPECT_FALSE(info.hasSize());
        wxMemoryInputStream in(c.bytes.data(), c.bytes.size());
        wxLogNull quiet;
        EXPECT_EQ(c.format != ImageFormat::Unknown, wxImage::CanRead(in));
    }
}

TEST(PictureImage, DecodingTriesTheHintThenEveryHandler)
{
    const std::string png = EncodedPicture(wxBITMAP_TYPE_PNG, 30, 20, 90);
    const long long before = PictureDecodeCount();
    const wxImage wrongHint = DecodePicture(png, ImageFormat::Jpeg);
    ASSERT_TRUE(wrongHint.IsOk());
    EXPECT_EQ(wxBITMAP_TYPE_PNG, wrongHint.GetType());
    EXPECT_FALSE(DecodePicture("not a picture", ImageFormat::Png).IsOk());
    EXPECT_EQ(before + 2, PictureDecodeCount());

    // Nothing to decode, or a header announcing more than the limit: not even tried.
    std::string huge = png;
    huge[16] = 0, huge[17] = 0, huge[18] = 0x75, huge[19] = 0x30;   // 30000 x 30000
    huge[20] = 0, huge[21] = 0, huge[22] = 0x75, huge[23] = 0x30;
    EXPECT_FALSE(DecodePicture(huge).IsOk());
    EXPECT_FALSE(DecodePicture(std::string()).IsOk());
    Cover link;
    link.setUrl(wxS("front.png"));
    link.setMimeType(Cover::LinkMime);
    EXPECT_FALSE(DecodePicture(link).IsOk());
    EXPECT_EQ(before + 2, PictureDecodeCount());
}

TEST(PictureImage, PixelsAreEncodedOnceInTheirOwnFormat)
{
    wxImage picture(40, 30);
    picture.SetRGB(wxRect(0, 0, 40, 30), 10, 120, 200);
    const wxImage jpegImage = DecodePicture(EncodedPicture(wxBITMAP_TYPE_JPEG, 40, 30, 90));
    ASSERT_EQ(wxBITMAP_TYPE_JPEG, jpegImage.GetType());
    const Cover c = CoverFromImage(jpegImage);
    ASSERT_TRUE(c.isOk());
    EXPECT_EQ(wxS("image/jpeg"), c.mimeType());
    EXPECT_EQ(ImageFormat::Jpeg, ImageInfo::Sniff(c.bytes()).format);
    EXPECT_EQ(0, c.dataSize());
    EXPECT_EQ(0, c.pictureType());
    EXPECT_EQ(40, DecodePicture(c).GetWidth());

    EXPECT_FALSE(CoverFromImage(wxImage()).isOk());
    EXPECT_FALSE(CoverFromImage(picture).isOk());   // pixels of no format
    EXPECT_FALSE(CoverFromImage(DecodePicture(EncodedPicture(wxBITMAP_TYPE_PNG, 1201, 10, 90))).isOk());
    EXPECT_TRUE(CoverFromImage(DecodePicture(EncodedPicture(wxBITMAP_TYPE_PNG, 1200, 1200, 90))).isOk());
    // A format the toolkit reads but does not write: PNG.
    const Cover cursor = CoverFromImage(DecodePicture(Ani(EncodedPicture(wxBITMAP_TYPE_ICO, 16, 16, 90), 0, 0)));
    ASSERT_TRUE(cursor.isOk());
    EXPECT_EQ(wxS("image/png"), cursor.mimeType());

    Cover edited = Cover::fromBytes(EncodedPicture(wxBITMAP_TYPE_JPEG, 5, 5, 90), wxS("image/jpeg"));
    SetCoverImage(edited, picture);   // pixels alone: PNG
    EXPECT_EQ(wxS("image/png"), edited.mimeType());
    EXPECT_EQ(ImageFormat::Png, edited.imageFormat());
    EXPECT_EQ(40, DecodePicture(edited).GetWidth());
    SetCoverImage(edited, wxImage());
    EXPECT_FALSE(edited.hasPicture());
}

// The codec the engine loads and converts pictures with.
TEST(PictureImage, TheCodecDecodesAndConverts)
{
    const PictureCodec& codec = ToolkitPictureCodec();
    const std::string png = EncodedPicture(wxBITMAP_TYPE_PNG, 30, 20, 90);
    const ImageInfo decoded = codec.decode(png, ImageFormat::Unknown);
    EXPECT_EQ(ImageFormat::Png, decoded.format);
    EXPECT_EQ(30, decoded.width);
    EXPECT_EQ(20, decoded.height);
    EXPECT_FALSE(codec.decode(png.substr(0, 40), ImageFormat::Png).known());

    std::string out;
    ASSERT_TRUE(codec.convert(png, ImageFormat::Png, ImageFormat::Jpeg, out));
    const ImageInfo jpeg = ImageInfo::Sniff(out);
    EXPECT_EQ(ImageFormat::Jpeg, jpeg.format);
    EXPECT_EQ(30, jpeg.width);
    EXPECT_FALSE(codec.convert(png, ImageFormat::Png, ImageFormat::Ani, out));   // not written by the toolkit
    EXPECT_FALSE(codec.convert("not a picture", ImageFormat::Png, ImageFormat::Bmp, out));
}

// A picture cut short, or damaged in its data, does not decode whole, though the
// toolkit decodes most of them (the missing rows grey); bytes after the end do not
// count.
TEST(PictureImage, OnlyAWholePictureDecodesWhole)
{
    // Pixels that vary, so that the image data is most of the bytes.
    wxImage image(64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            image.SetRGB(x, y, static_cast<unsigned char>(x * 37 + y * 11), static_cast<unsigned char>(x * y),
                         static_cast<unsigned char>(y * 53));
    std::string jpeg;
    std::string png;
    ASSERT_TRUE(EncodePicture(image, ImageFormat::Jpeg, jpeg));
    ASSERT_TRUE(EncodePicture(image, ImageFormat::Png, png));
    const std::string gif = Gif1x1();
    ASSERT_EQ("\xff\xd9", jpeg.substr(jpeg.size() - 2));
    const size_t idat = png.find("IDAT");
    ASSERT_NE(std::string::npos, idat);
    std::string badCrc = png;
    badCrc[idat + 4] = static_cast<char>(~badCrc[idat + 4]);
    const size_t iend = png.size() - 12;
    const std::string badPrivateChunk = png.substr(0, iend) + PngChunk("prVt", "data", true) + png.substr(iend);
    const struct
    {
        const char* name;
        ImageFormat format;
        std::string bytes;
        bool whole;
    } cases[] = {
        {"JPEG", ImageFormat::Jpeg, jpeg, true},
        {"JPEG and bytes after its end", ImageFormat::Jpeg, jpeg + std::string(100, '\0'), true},
        {"JPEG without its end marker", ImageFormat::Jpeg, jpeg.substr(0, jpeg.size() - 2), false},
        {"JPEG cut in its data", ImageFormat::Jpeg, jpeg.substr(0, jpeg.size() * 3 / 4), false},
        {"JPEG of its header only", ImageFormat::Jpeg, jpeg.substr(0, jpeg.find("\xff\xda")), false},
        {"PNG", ImageFormat::Png, png, true},
        {"PNG and bytes after IEND", ImageFormat::Png, png + std::string(100, '\0'), true},
        {"PNG without IEND", ImageFormat::Png, png.substr(0, png.size() - 12), false},
        {"PNG cut in its data", ImageFormat::Png, png.substr(0, idat + 20), false},
        {"PNG with a damaged IDAT", ImageFormat::Png, badCrc, false},
        {"PNG with a text chunk failing its CRC", ImageFormat::Png,
         PngWithChunks(png, PngChunk("tEXt", std::string("Title\0a", 7), true)), false},
        {"PNG with a private chunk failing its CRC after the image", ImageFormat::Png, badPrivateChunk, false},
        {"PNG with a compressed text", ImageFormat::Png, PngWithChunks(png, ZtxtChunks(2, 100000)), true},
        {"PNG with a compressed text failing its CRC", ImageFormat::Png,
         PngWithChunks(png, PngChunk("zTXt", std::string("Comment\0\0x", 10), true)), false},
        {"PNG with compressed texts of gigabytes", ImageFormat::Png, PngWithChunks(png, ZtxtChunks(70, 7000000)),
         false},
        {"GIF", ImageFormat::Gif, gif, true},
        {"GIF without its trailer", ImageFormat::Gif, gif.substr(0, gif.size() - 1), false},
        {"GIF cut in its image", ImageFormat::Gif, gif.substr(0, gif.size() - 4), false},
        {"PNG bytes as JPEG", ImageFormat::Jpeg, png, false},
        {"nothing", ImageFormat::Png, std::string(), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.whole, DecodesWhole(c.bytes, c.format));
    }
    // What the toolkit alone took.
    wxLogNull quiet;
    EXPECT_TRUE(DecodePicture(jpeg.substr(0, jpeg.size() - 2), ImageFormat::Jpeg).IsOk());
    EXPECT_TRUE(DecodePicture(jpeg.substr(0, jpeg.size() * 3 / 4), ImageFormat::Jpeg).IsOk());
}

// A PNG of compressed texts that inflate to gigabytes (7 MB each; as many as a tag
// holds, and as a picture file of at most 2 MB holds) costs little wherever it is
// decoded: shown from a tag, added from a file, converted for a save, checked as a
// found picture (which refuses it). The pictures keep their bytes.
TEST(PictureImage, CompressedTextChunksAreNotInflated)
{
    const std::string png = EncodedPicture(wxBITMAP_TYPE_PNG, 30, 20, 90);
    const std::string inTag = PngWithChunks(png, ZtxtChunks(1000, 7000000));
    const std::string inFile = PngWithChunks(png, ZtxtChunks(280, 7000000));
    ASSERT_LE(inFile.size(), Cover::MaxFileSize);
    TempDir dir;
    const wxString path = dir.file(wxS("texts.png"));
    ASSERT_TRUE(WriteAll(path, inFile));
    const wxString mp3 = dir.file(wxS("texts.mp3"));
    ASSERT_TRUE(WriteAll(mp3, mp3maker::Id3v23({{"TIT2", "Texts"}}, 0,
                                               mp3maker::Frame("APIC", std::string("\0image/png\0\3\0", 13) + inTag)) +
                                  mp3maker::MpegFrames(3)));
    MP3File file(Id3v2Tag);
    ASSERT_TRUE(file.load(mp3));
    ASSERT_EQ(1, file.id3v2().view().coversCount());
    const Cover fromTag = file.id3v2().view().getCover(0);
    ASSERT_EQ(inTag, fromTag.bytes());
    const struct
    {
        const char* name;
        std::function<void()> run;
    } paths[] = {
        {"shown from a tag",
         [&] {
             const wxImage image = DecodePicture(fromTag);
             ASSERT_TRUE(image.IsOk());
             EXPECT_EQ(30, image.GetWidth());
         }},
        {"added from a file",
         [&] {
             Cover added;
             ASSERT_TRUE(added.Load(path, wxS("front"), 3, dir.path(), false));
             EXPECT_EQ(inFile, added.bytes());
         }},
        {"saved as JPEG", [&] { EXPECT_TRUE(fromTag.Save(dir.file(wxS("texts.jpg")))); }},
        {"checked as a found picture", [&] { EXPECT_FALSE(DecodesWhole(inTag, ImageFormat::Png)); }},
    };
    for (const auto& p : paths)
    {
        SCOPED_TRACE(p.name);
        const double start = ThreadCpuSeconds();
        p.run();
        // Milliseconds; inflating the texts took seconds.
        EXPECT_LT(ThreadCpuSeconds() - start, 1.5);
    }
    EXPECT_EQ(ImageFormat::Jpeg, ImageInfo::Sniff(ReadAll(dir.file(wxS("texts.jpg")))).format);
}

// An icon's or a cursor's PNG images are decoded by libpng as a PNG file is (an
// animated cursor's are read, though not shown): such a picture whose images hold
// compressed texts of gigabytes, or image data that goes on far past the rows, is
// refused at once, shown or checked; a plain icon still shows.
TEST(PictureImage, CompressedDataInsideIconsIsNotInflated)
{
    const std::string png = EncodedPicture(wxBITMAP_TYPE_PNG, 30, 20, 90);
    const std::string texts = PngWithChunks(png, ZtxtChunks(300, 7000000));
    const struct
    {
        const char* name;
        ImageFormat format;
        std::string withTexts;
        std::string plain;
    } cases[] = {
        {"icon", ImageFormat::Ico, IconOfPngs({texts}), IconOfPngs({png})},
        {"cursor", ImageFormat::Cur, IconOfPngs({texts}, 2), IconOfPngs({png}, 2)},
        {"animated cursor", ImageFormat::Ani, Ani(IconOfPngs({texts}), 0, 0), ""},
        {"icon whose second image has the texts", ImageFormat::Ico, IconOfPngs({png, texts}),
         IconOfPngs({png, png})},
        {"icon whose image data goes on", ImageFormat::Ico, IconOfPngs({PngWithLongImageData(size_t(1) << 29)}),
         IconOfPngs({PngWithLongImageData(1000)})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.format, ImageInfo::Sniff(c.withTexts).format);
        const double start = ThreadCpuSeconds();
        EXPECT_FALSE(DecodePicture(c.withTexts).IsOk());
        EXPECT_FALSE(DecodesWhole(c.withTexts, c.format));
        // Milliseconds; inflating the texts took seconds.
        EXPECT_LT(ThreadCpuSeconds() - start, 1.5);
        if (!c.plain.empty())
        {
            EXPECT_EQ(30, DecodePicture(c.plain).GetWidth());
        }
    }
    // The images of one picture inflate at most 64 MiB of image data together.
    const std::string large = LibpngPicture(4200, 4200, PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_NONE);
    EXPECT_FALSE(PngImageDataOverruns(large));
    EXPECT_FALSE(EmbeddedPngImageDataOverruns(IconOfPngs({png, png})));
    EXPECT_TRUE(EmbeddedPngImageDataOverruns(IconOfPngs({large})));
    // 20,000 images nested in one another's text chunks, all of which end where 80,000
    // chunks begin that every image would walk: the walks are bounded together.
    const std::string header = png.substr(0, 33);
    std::string nested;
    for (uint32_t inner = 20000; inner-- > 0;)
    {
        const uint32_t n = inner * uint32_t(header.size() + 8);   // the levels inside this one
        nested += header + std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)} + "tEXt";
    }
    nested += std::string(4, '\0');
    for (int i = 0; i < 80000; ++i)
        nested += PngChunk("tEXt", "");
    const double walked = ThreadCpuSeconds();
    EXPECT_TRUE(EmbeddedPngImageDataOverruns("ab" + nested));
    EXPECT_LT(ThreadCpuSeconds() - walked, 1.5);
    // Each image measured alone, wherever it starts.
    EXPECT_EQ(PngInflatedChunkBytes(texts), EmbeddedPngInflatedChunkBytes(IconOfPngs({png, texts})));
    EXPECT_EQ(0u, EmbeddedPngInflatedChunkBytes(IconOfPngs({png})));
    EXPECT_EQ(PngInflatedChunkBytes(texts), EmbeddedPngInflatedChunkBytes("ab" + texts + png));
}

// libpng inflates a PNG's image data to its end, however far past the rows: a
// picture whose data goes on for half a gigabyte (half a megabyte in the file) is refused at
// once, shown, added or checked; a few bytes more are let through, and the rows of
// every colour type, depth and interlace are measured right.
TEST(PictureImage, ImageDataPastTheRowsIsNotInflated)
{
    const std::string overrun = PngWithLongImageData(size_t(1) << 29);
    ASSERT_LE(overrun.size(), Cover::MaxFileSize);
    TempDir dir;
    const wxString path = dir.file(wxS("long.png"));
    ASSERT_TRUE(WriteAll(path, overrun));
    const double start = ThreadCpuSeconds();
    EXPECT_TRUE(PngImageDataOverruns(overrun));
    EXPECT_FALSE(DecodePicture(overrun).IsOk());
    EXPECT_FALSE(DecodesWhole(overrun, ImageFormat::Png));
    EXPECT_FALSE(Cover().Load(path, wxS("front"), 3, dir.path(), false));
    // Milliseconds; inflating the data took seconds each time.
    EXPECT_LT(ThreadCpuSeconds() - start, 1.5);

    const std::string slightly = PngWithLongImageData(1000);
    EXPECT_FALSE(PngImageDataOverruns(slightly));
    EXPECT_EQ(30, DecodePicture(slightly).GetWidth());

    const struct
    {
        int colourType;
        std::vector<int> depths;
    } kinds[] = {
        {PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}}, {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}},
        {PNG_COLOR_TYPE_RGB, {8, 16}},         {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}},
        {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}},
    };
    for (const auto& k : kinds)
        for (int depth : k.depths)
            for (int interlace : {PNG_INTERLACE_NONE, PNG_INTERLACE_ADAM7})
                for (uint32_t side : {1u, 7u, 613u})
                {
                    SCOPED_TRACE(testing::Message() << "type " << k.colourType << ", depth " << depth
                                                    << ", interlace " << interlace << ", side " << side);
                    const std::string png = LibpngPicture(side, side - side / 3, k.colourType, depth, interlace);
                    EXPECT_FALSE(PngImageDataOverruns(png));
                    EXPECT_TRUE(DecodesWhole(png, ImageFormat::Png));
                    EXPECT_EQ(int(side), DecodePicture(png).GetWidth());
                }
}

// A PNG of some 60 bytes whose text chunk claims 2 GB: libpng would allocate that
// much for the chunk before finding the bytes missing. Refused at once wherever it is
// decoded, as an icon's image too; the walk counts such a chunk as cut short.
TEST(PictureImage, AChunkLongerThanTheBytesLeftIsRefused)
{
    const std::string png = EncodedPicture(wxBITMAP_TYPE_PNG, 8, 8, 90);
    for (const char* type : {"tEXt", "iCCP", "abcd"})
    {
        SCOPED_TRACE(type);
        const std::string claim = png.substr(0, 33) + std::string("\x7f\xff\xff\xf0", 4) + type + "Comment";
        const double start = ThreadCpuSeconds();
        EXPECT_FALSE(DecodePicture(claim).IsOk());
        EXPECT_FALSE(DecodePicture(claim, ImageFormat::Png).IsOk());
        EXPECT_FALSE(DecodesWhole(claim, ImageFormat::Png));
        EXPECT_FALSE(DecodePicture(IconOfPngs({claim})).IsOk());
        // Milliseconds; the allocation took seconds each time.
        EXPECT_LT(ThreadCpuSeconds() - start, 1.5);
    }
}

// A TGA header whose colour map does not fit its image type is refused before the
// toolkit's decoder, which reads through the absent map; a sound one still decodes.
TEST(PictureImage, TgaWithoutTheColourMapItsTypeNeedsIsRefused)
{
    const std::string tga = EncodedPicture(wxBITMAP_TYPE_TGA, 8, 8, 90);
    EXPECT_TRUE(DecodePicture(tga).IsOk());
    EXPECT_TRUE(TgaHeaderSound(tga));
    // Colour-mapped, no colour map, an entry size of 20 bits (found by the fuzzer).
    std::string mapped(18, '\0');
    mapped[2] = 1;
    mapped[5] = 0x00, mapped[6] = 0x1e, mapped[7] = 0x14;
    mapped[12] = 0x20, mapped[14] = 0x69, mapped[15] = 0x04, mapped[16] = 0x10;
    mapped += std::string(120, 'P');
    std::string cutMap = mapped;
    cutMap[1] = 1, cutMap[7] = 24;
    for (const std::string& bytes : {mapped, cutMap})
    {
        EXPECT_FALSE(TgaHeaderSound(bytes));
        EXPECT_FALSE(DecodePicture(bytes).IsOk());
        EXPECT_FALSE(DecodePicture(bytes, ImageFormat::Png).IsOk());
        EXPECT_FALSE(DecodePicture(bytes, ImageFormat::Tga).IsOk());
    }
}

// The chunks measured without inflating them: compressed texts and profiles, an iTXt
// only when compressed, a chunk cut short with the bytes there are, nothing after
// IEND; taken out, the rest stays byte for byte.
TEST(PngChunks, CompressedTextsAndProfilesAreMeasuredAndTakenOut)
{
    const std::string png = EncodedPicture(wxBITMAP_TYPE_PNG, 8, 8, 90);
    const std::string iccp = PngChunk("iCCP", std::string("sRGB\0\0", 6) + std::string(100, 'p'));
    const std::string ztxt = ZtxtChunks(1, 1000);
    const std::string plainItxt = PngChunk("iTXt", std::string("XML:com.adobe.xmp\0\0\0\0\0", 22) + "<x/>");
    const std::string packedItxt = PngChunk("iTXt", std::string("Comment\0\1\0\0\0", 12) + "zz");
    const std::string text = PngChunk("tEXt", std::string("Title\0a", 7));
    const std::string chunks = iccp + text + ztxt + plainItxt + packedItxt;
    const std::string cut = png.substr(0, 33) + ztxt.substr(0, 20);
    const struct
    {
        const char* name;
        std::string bytes;
        uint64_t measured;
        std::string without;
    } cases[] = {
        {"a plain PNG", png, 0, png},
        {"every kind", PngWithChunks(png, chunks), iccp.size() + ztxt.size() + packedItxt.size(),
         PngWithChunks(png, text + plainItxt)},
        {"after IEND", png + ztxt, 0, png + ztxt},
        {"cut short in a text", cut, 20, png.substr(0, 33)},
        {"cut short in a CRC", png.substr(0, 33) + ztxt.substr(0, ztxt.size() - 1), ztxt.size() - 1,
         png.substr(0, 33)},
        {"no PNG", "GIF89a" + ztxt, 0, "GIF89a" + ztxt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.measured, PngInflatedChunkBytes(c.bytes));
        EXPECT_TRUE(PngWithoutInflatedChunks(c.bytes) == c.without);
    }
}

// A picture file added to many files at once (a batch) is decoded for the first of
// them alone; another picture is decoded anew, and so is a damaged one, which fails
// for every file with its message.
TEST(PictureImage, APictureFileAddedToManyFilesIsDecodedOnce)
{
    TempDir dir;
    const wxString front = dir.file(wxS("front.png")), back = dir.file(wxS("back.png"));
    const wxString damaged = dir.file(wxS("damaged.png"));
    ASSERT_TRUE(WriteAll(front, EncodedPicture(wxBITMAP_TYPE_PNG, 30, 20, 90)));
    ASSERT_TRUE(WriteAll(back, EncodedPicture(wxBITMAP_TYPE_PNG, 20, 30, 90)));
    std::string bad = EncodedPicture(wxBITMAP_TYPE_PNG, 30, 20, 90);
    bad.resize(bad.size() / 2);
    ASSERT_TRUE(WriteAll(damaged, bad));
    const auto load = [&](const wxString& path) {
        Cover cover;
        return cover.Load(path, wxS("d"), 3, dir.path(), false) && cover.hasPicture();
    };
    const long long before = PictureDecodeCount();
    for (int file = 0; file < 3; ++file)
        EXPECT_TRUE(load(front));
    EXPECT_EQ(before + 1, PictureDecodeCount());
    EXPECT_TRUE(load(back));
    EXPECT_TRUE(load(front));
    EXPECT_EQ(before + 3, PictureDecodeCount());
    for (int file = 0; file < 2; ++file)
    {
        LogCapture log;
        EXPECT_FALSE(load(damaged));
        EXPECT_TRUE(log.contains(wxS("Impossible to load file.")));
    }
    EXPECT_EQ(before + 4, PictureDecodeCount());
}

// A PNM whose magic a number follows at once reads as 13936 pixels a side: refused
// for its size wherever a picture comes in, before the decoder sees it.
TEST(PictureImage, APnmThatNamesItsSizeOnTheLineAfterTheMagicIsRefusedByItsSize)
{
    TempDir dir;
    const wxString file = dir.file(wxS("cover.pnm"));
    ASSERT_TRUE(WriteAll(file, Pnm162()));
    const Cover embedded = Cover::fromBytes(Pnm162(), wxS("image/pnm"));
    const long long before = PictureDecodeCount();

    // A picture file added to a tag (the Art view's tools, drops, embedding a link).
    LogCapture log;
    Cover added;
    EXPECT_FALSE(added.Load(file, wxString(), 3, dir.path(), false));
    EXPECT_TRUE(log.contains(wxS("The dimensions of a picture is more then 1200x1200.")));
    // A picture a tag holds, shown or saved in another format.
    EXPECT_FALSE(DecodePicture(embedded).IsOk());
    EXPECT_EQ(nullptr, ShowPicture(embedded, wxSize(200, 200), [](const PictureResult&) {}));
    EXPECT_FALSE(embedded.Save(dir.file(wxS("cover.png"))));
    std::string out;
    EXPECT_FALSE(ToolkitPictureCodec().convert(Pnm162(), ImageFormat::Pnm, ImageFormat::Png, out));
    EXPECT_EQ(before, PictureDecodeCount());
}
