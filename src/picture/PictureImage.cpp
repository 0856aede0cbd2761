#include "picture/PictureImage.h"

#include <atomic>
#include <cstdint>
#include <wx/log.h>
#include <wx/mstream.h>

#include "picture/ImageHandlers.h"
#include "picture/PngChunks.h"
#include "picture/WholeDecode.h"
#include "tag/PictureCodec.h"

namespace
{
std::atomic<long long> g_decodes{0};

bool HoldsPngImages(ImageFormat format)
{
    return format == ImageFormat::Ico || format == ImageFormat::Cur || format == ImageFormat::Ani;
}

// The pixels in their own format, in PNG when that one cannot be written.
bool EncodePixels(const wxImage& image, std::string& out, ImageFormat& format)
{
    format = ImageFormatOfToolkitType(image.GetType());
    if (format != ImageFormat::Unknown && EncodePicture(image, format, out))
        return true;
    format = ImageFormat::Png;
    return EncodePicture(image, format, out);
}

class ToolkitCodec final : public PictureCodec
{
public:
    ImageInfo decode(const std::string& bytes, ImageFormat hint) const override
    {
        const wxImage image = DecodePicture(bytes, hint);
        ImageInfo info;
        if (image.IsOk())
        {
            info.format = ImageFormatOfToolkitType(image.GetType());
            info.width = image.GetWidth();
            info.height = image.GetHeight();
        }
        return info;
    }

    bool convert(const std::string& bytes, ImageFormat from, ImageFormat to, std::string& out) const override
    {
        return EncodePicture(DecodePicture(bytes, from), to, out);
    }
};
} // namespace

wxImage DecodePicture(const std::string& bytes, ImageFormat hint)
{
    if (bytes.empty())
        return wxImage();
    const ImageInfo info = ImageInfo::Sniff(bytes);
    if (info.hasSize() && int64_t(info.width) * info.height > Cover::MaxDecodePixels)
        return wxImage();
    // An icon's images may be PNGs, which the toolkit decodes as it decodes a PNG file:
    // one whose texts and profiles pass the bound, or any of whose chunks claims more
    // than the bytes hold, is refused. A PNG file is checked by the PNG handler.
    if ((HoldsPngImages(info.format) || HoldsPngImages(hint)) &&
        (EmbeddedPngChunkCutShort(bytes) || EmbeddedPngInflatedChunkBytes(bytes) > kMaxPngInflatedChunkBytes ||
         EmbeddedPngImageDataOverruns(bytes)))
        return wxImage();
    ++g_decodes;
    // A picture that does not decode is reported by the caller.
    wxLogNull quiet;
    wxImage image;
    const wxBitmapType type = ToolkitImageType(hint != ImageFormat::Unknown ? hint : info.format);
    if (type != wxBITMAP_TYPE_INVALID && wxImage::FindHandler(type))
    {
        wxMemoryInputStream in(bytes.data(), bytes.size());
        if (image.LoadFile(in, type))
            return image;
    }
    // A header taken for one format may belong to another the toolkit knows.
    wxMemoryInputStream in(bytes.data(), bytes.size());
    if (image.LoadFile(in, wxBITMAP_TYPE_ANY))
        return image;
    return wxImage();
}

bool DecodesWhole(const std::string& bytes, ImageFormat format)
{
    if (bytes.empty())
        return false;
    switch (format)
    {
    case ImageFormat::Jpeg:
        ++g_decodes;
        return JpegDecodesWhole(bytes);
    case ImageFormat::Png:
        if (PngChunkCutShort(bytes) || PngInflatedChunkBytes(bytes) > kMaxPngInflatedChunkBytes ||
            PngImageDataOverruns(bytes))
            return false;
        ++g_decodes;
        return PngDecodesWhole(bytes);
    case ImageFormat::Gif:
        return GifBlocksWhole(bytes) && DecodePicture(bytes, format).IsOk();
    default:
        return DecodePicture(bytes, format).IsOk();
    }
}

wxImage DecodePicture(const Cover& cover)
{
    return DecodePicture(cover.bytes(), cover.imageFormat());
}

bool EncodePicture(const wxImage& image, ImageFormat format, std::string& out)
{
    out.clear();
    const wxBitmapType type = ToolkitImageType(format);
    if (!image.IsOk() || type == wxBITMAP_TYPE_INVALID || !wxImage::FindHandler(type))
        return false;
    wxLogNull quiet;
    wxImage copy = image;
    if (format == ImageFormat::Jpeg && !copy.HasOption(wxIMAGE_OPTION_QUALITY))
        copy.SetOption(wxIMAGE_OPTION_QUALITY, 95);
    wxMemoryOutputStream os;
    if (!copy.SaveFile(os, type))
        return false;
    const size_t n = static_cast<size_t>(os.GetLength());
    if (n == 0)
        return false;
    out.resize(n);
    os.CopyTo(&out[0], n);
    return true;
}

Cover CoverFromImage(const wxImage& image)
{
    if (!image.IsOk() || image.GetWidth() > Cover::MaxSide || image.GetHeight() > Cover::MaxSide ||
        ImageFormatOfToolkitType(image.GetType()) == ImageFormat::Unknown || !wxImage::FindHandler(image.GetType()))
        return Cover::none();
    std::string bytes;
    ImageFormat format;
    if (!EncodePixels(image, bytes, format))
        return Cover::none();
    Cover cover;
    cover.setBytes(std::move(bytes), ImageFormatMime(format));
    return cover;
}

void SetCoverImage(Cover& cover, const wxImage& image)
{
    std::string bytes;
    ImageFormat format = ImageFormat::Unknown;
    if (image.IsOk() && EncodePixels(image, bytes, format))
        cover.setBytes(std::move(bytes), ImageFormatMime(format));
    else
        cover.setBytes(std::string(), cover.mimeType());
}

long long PictureDecodeCount()
{
    return g_decodes.load();
}

const PictureCodec& ToolkitPictureCodec()
{
    static const ToolkitCodec codec;
    return codec;
}
