#include "picture/ImageHandlers.h"

#include <iterator>
#include <wx/image.h>
#include <wx/imagbmp.h>
#include <wx/imaggif.h>
#include <wx/imagiff.h>
#include <wx/imagjpeg.h>
#include <wx/imagpcx.h>
#include <wx/imagpng.h>
#include <wx/imagpnm.h>
#include <wx/imagtga.h>
#include <wx/imagtiff.h>
#include <wx/imagxpm.h>

#include <wx/mstream.h>

#include "picture/PictureImage.h"
#include "picture/PngChunks.h"
#include "tag/Cover.h"
#include "tag/PictureCodec.h"

namespace
{
template <class H>
wxImageHandler* Make()
{
    return new H;
}

// What is left of `stream`, read to its end.
std::string StreamBytes(wxInputStream& stream)
{
    std::string bytes;
    char buf[65536];
    while (stream.IsOk() && !stream.Eof())
    {
        const size_t n = stream.Read(buf, sizeof buf).LastRead();
        if (n == 0)
            break;
        bytes.append(buf, n);
    }
    return bytes;
}

// The toolkit's PNG decoder, given only what libpng can decode within bounds: its
// read struct is out of reach (no chunk allocation limit can be set on it), so the
// chunks are walked first. A chunk that claims more than the bytes left is refused
// (libpng would allocate its claim), as is image data that inflates far past the
// rows; compressed texts and profiles past their bound are taken out.
class BoundedPngHandler : public wxPNGHandler
{
public:
    bool LoadFile(wxImage* image, wxInputStream& stream, bool verbose, int index) override
    {
        std::string bytes = StreamBytes(stream);
        if (PngChunkCutShort(bytes) || PngImageDataOverruns(bytes))
            return false;
        if (PngInflatedChunkBytes(bytes) > kMaxPngInflatedChunkBytes)
            bytes = PngWithoutInflatedChunks(bytes);
        wxMemoryInputStream in(bytes.data(), bytes.size());
        return wxPNGHandler::LoadFile(image, in, verbose, index);
    }
};

// The toolkit's TGA decoder, given only a header whose colour map is what its image
// type needs: it reads through an absent colour map and mishandles one that does not
// start at entry 0 (either ended the decoder), so such a header, or a colour map cut
// short, is refused, as is a size past what a picture is decoded at.
class BoundedTgaHandler : public wxTGAHandler
{
public:
    bool LoadFile(wxImage* image, wxInputStream& stream, bool verbose, int index) override
    {
        const std::string bytes = StreamBytes(stream);
        if (!TgaHeaderSound(bytes))
            return false;
        wxMemoryInputStream in(bytes.data(), bytes.size());
        return wxTGAHandler::LoadFile(image, in, verbose, index);
    }
};

struct Handler
{
    ImageFormat format;
    wxBitmapType type;
    wxImageHandler* (*make)();
};

const Handler kHandlers[] = {
    {ImageFormat::Bmp, wxBITMAP_TYPE_BMP, &Make<wxBMPHandler>},
    {ImageFormat::Png, wxBITMAP_TYPE_PNG, &Make<BoundedPngHandler>},
    {ImageFormat::Jpeg, wxBITMAP_TYPE_JPEG, &Make<wxJPEGHandler>},
    {ImageFormat::Tiff, wxBITMAP_TYPE_TIFF, &Make<wxTIFFHandler>},
    {ImageFormat::Gif, wxBITMAP_TYPE_GIF, &Make<wxGIFHandler>},
    {ImageFormat::Pnm, wxBITMAP_TYPE_PNM, &Make<wxPNMHandler>},
    {ImageFormat::Pcx, wxBITMAP_TYPE_PCX, &Make<wxPCXHandler>},
    {ImageFormat::Ico, wxBITMAP_TYPE_ICO, &Make<wxICOHandler>},
    {ImageFormat::Cur, wxBITMAP_TYPE_CUR, &Make<wxCURHandler>},
    {ImageFormat::Ani, wxBITMAP_TYPE_ANI, &Make<wxANIHandler>},
    {ImageFormat::Tga, wxBITMAP_TYPE_TGA, &Make<BoundedTgaHandler>},
    {ImageFormat::Xpm, wxBITMAP_TYPE_XPM, &Make<wxXPMHandler>},
};
static_assert(std::size(kHandlers) == kImageFormats.size(), "one handler per format");
} // namespace

void RegisterImageHandlers()
{
    // A plain PNG or TGA handler added before (the shell's resources) gives way to
    // the bounded one.
    if (wxImageHandler* png = wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        if (!dynamic_cast<BoundedPngHandler*>(png))
            wxImage::RemoveHandler(png->GetName());
    if (wxImageHandler* tga = wxImage::FindHandler(wxBITMAP_TYPE_TGA))
        if (!dynamic_cast<BoundedTgaHandler*>(tga))
            wxImage::RemoveHandler(tga->GetName());
    for (const Handler& h : kHandlers)
        if (!wxImage::FindHandler(h.type))
            wxImage::AddHandler(h.make());
    PictureCodec::Install(&ToolkitPictureCodec());
}

bool TgaHeaderSound(const std::string& bytes)
{
    if (bytes.size() < 18)
        return false;
    const auto byte = [&bytes](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])); };
    const unsigned idLength = byte(0);
    const unsigned mapType = byte(1);
    const unsigned imageType = byte(2);
    const unsigned firstEntry = byte(3) | byte(4) << 8;
    const unsigned mapLength = byte(5) | byte(6) << 8;
    const unsigned entryBits = byte(7);
    const unsigned width = byte(12) | byte(13) << 8;
    const unsigned height = byte(14) | byte(15) << 8;
    const unsigned pixelBits = byte(16);
    const bool mapped = imageType == 1 || imageType == 9;
    if (mapType > 1 || width == 0 || height == 0 || uint64_t(width) * height > uint64_t(Cover::MaxDecodePixels))
        return false;
    if (!mapped && imageType != 2 && imageType != 3 && imageType != 10 && imageType != 11)
        return false;
    if (mapped && (mapType != 1 || mapLength == 0 || (pixelBits != 8 && pixelBits != 16)))
        return false;
    if (mapType == 1)
    {
        // The toolkit's decoder takes a map as starting at entry 0: one that starts
        // further on makes it free memory it did not allocate.
        if (firstEntry != 0 || (entryBits != 15 && entryBits != 16 && entryBits != 24 && entryBits != 32))
            return false;
        if (18 + uint64_t(idLength) + uint64_t(mapLength) * ((entryBits + 7) / 8) > bytes.size())
            return false;
    }
    return true;
}

wxBitmapType ToolkitImageType(ImageFormat format)
{
    for (const Handler& h : kHandlers)
        if (h.format == format)
            return h.type;
    return wxBITMAP_TYPE_INVALID;
}

ImageFormat ImageFormatOfToolkitType(wxBitmapType type)
{
    for (const Handler& h : kHandlers)
        if (h.type == type)
            return h.format;
    return ImageFormat::Unknown;
}
