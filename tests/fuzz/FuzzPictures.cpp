// A picture as the lookup takes a found one, and as a PNG or TGA is shown: its
// header, its PNG chunks measured and taken out (also those of PNG images inside it,
// as an icon holds them), the whole-decode checks of libpng and libjpeg, and the
// checks the program's PNG and TGA handlers make before the toolkit's decoders. The
// toolkit's other decoders are not the program's code and are left out.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "FuzzSupport.h"
#include "picture/ImageHandlers.h"
#include "picture/PictureImage.h"
#include "picture/PngChunks.h"
#include "tag/ImageInfo.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartToolkit();
    RegisterImageHandlers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    (void)ImageInfo::Sniff(bytes);
    const uint64_t inflated = PngInflatedChunkBytes(bytes);
    const std::string without = PngWithoutInflatedChunks(bytes);
    if (PngInflatedChunkBytes(without) != 0 || without.size() + inflated != bytes.size())
        std::abort();
    // The image at the start is one of those inside.
    const uint64_t embedded = EmbeddedPngInflatedChunkBytes(bytes);
    if (embedded < inflated || embedded > bytes.size())
        std::abort();
    (void)PngImageDataOverruns(bytes);
    (void)EmbeddedPngImageDataOverruns(bytes);
    (void)DecodesWhole(bytes, ImageFormat::Png);
    // As shown: the PNG and TGA handlers' own checks before the toolkit decodes.
    for (const wxBitmapType type : {wxBITMAP_TYPE_PNG, wxBITMAP_TYPE_TGA})
    {
        wxLogNull quiet;
        wxMemoryInputStream in(bytes.data(), bytes.size());
        wxImage image;
        (void)image.LoadFile(in, type);
    }
    (void)DecodesWhole(without, ImageFormat::Png);
    (void)DecodesWhole(bytes, ImageFormat::Jpeg);
    return 0;
}
