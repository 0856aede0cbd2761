#include "picture/ToolkitDecode.h"

#include <cstdint>
#include <wx/log.h>
#include <wx/mstream.h>

#include "picture/ImageHandlers.h"
#include "picture/PngChunks.h"
#include "picture/WholeDecode.h"
#include "tag/Cover.h"

namespace
{
bool HoldsPngImages(ImageFormat format)
{
    return format == ImageFormat::Ico || format == ImageFormat::Cur || format == ImageFormat::Ani;
}

// The toolkit scales any picture down to the largest size asked after its decode;
// only its JPEG decoder scales while it decodes, so only a JPEG is asked for one.
bool Load(wxImage& image, const std::string& bytes, wxBitmapType type, const wxSize& atLeast)
{
    image = wxImage();
    if (type == wxBITMAP_TYPE_JPEG && atLeast.x > 0 && atLeast.y > 0)
    {
        image.SetOption(wxIMAGE_OPTION_MAX_WIDTH, atLeast.x);
        image.SetOption(wxIMAGE_OPTION_MAX_HEIGHT, atLeast.y);
    }
    wxMemoryInputStream in(bytes.data(), bytes.size());
    return image.LoadFile(in, type);
}
} // namespace

wxImage ToolkitDecode(const std::string& bytes, ImageFormat hint, const wxSize& atLeast)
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
    // A picture that does not decode is reported by the caller.
    wxLogNull quiet;
    wxImage image;
    const wxBitmapType type = ToolkitImageType(hint != ImageFormat::Unknown ? hint : info.format);
    if (type != wxBITMAP_TYPE_INVALID && wxImage::FindHandler(type) && Load(image, bytes, type, atLeast))
        return image;
    // A header taken for one format may belong to another the toolkit knows.
    if (Load(image, bytes, wxBITMAP_TYPE_ANY, wxSize()))
        return image;
    return wxImage();
}

bool ToolkitDecodesWhole(const std::string& bytes, ImageFormat format)
{
    if (bytes.empty())
        return false;
    switch (format)
    {
    case ImageFormat::Jpeg:
        return JpegDecodesWhole(bytes);
    case ImageFormat::Png:
        return PngWithinDecodingBounds(bytes) && PngDecodesWhole(bytes);
    case ImageFormat::Gif:
        return GifBlocksWhole(bytes) && ToolkitDecode(bytes, format).IsOk();
    default:
        return ToolkitDecode(bytes, format).IsOk();
    }
}
