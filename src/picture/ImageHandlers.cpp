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
#include "tag/PictureCodec.h"

namespace
{
template <class H>
wxImageHandler* Make()
{
    return new H;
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
        std::string bytes;
        char buf[65536];
        while (stream.IsOk() && !stream.Eof())
        {
            const size_t n = stream.Read(buf, sizeof buf).LastRead();
            if (n == 0)
                break;
            bytes.append(buf, n);
        }
        if (PngChunkCutShort(bytes) || PngImageDataOverruns(bytes))
            return false;
        if (PngInflatedChunkBytes(bytes) > kMaxPngInflatedChunkBytes)
            bytes = PngWithoutInflatedChunks(bytes);
        wxMemoryInputStream in(bytes.data(), bytes.size());
        return wxPNGHandler::LoadFile(image, in, verbose, index);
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
    {ImageFormat::Tga, wxBITMAP_TYPE_TGA, &Make<wxTGAHandler>},
    {ImageFormat::Xpm, wxBITMAP_TYPE_XPM, &Make<wxXPMHandler>},
};
static_assert(std::size(kHandlers) == kImageFormats.size(), "one handler per format");
} // namespace

void RegisterImageHandlers()
{
    // A plain PNG handler added before (the shell's resources) gives way to the
    // bounded one.
    if (wxImageHandler* png = wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        if (!dynamic_cast<BoundedPngHandler*>(png))
            wxImage::RemoveHandler(png->GetName());
    for (const Handler& h : kHandlers)
        if (!wxImage::FindHandler(h.type))
            wxImage::AddHandler(h.make());
    PictureCodec::Install(&ToolkitPictureCodec());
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
