// A picture as the lookup takes a found one, and as a PNG is shown: its header, its PNG chunks measured and
// taken out (also those of PNG images inside it, as an icon holds them), and the
// whole-decode checks of libpng and libjpeg. The toolkit's other
// decoders are not the program's code and are left out.
#include <cstdint>
#include <cstdlib>
#include <string>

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
    // As shown: the PNG handler's own checks before libpng.
    (void)DecodePicture(bytes, ImageFormat::Png);
    (void)DecodesWhole(without, ImageFormat::Png);
    (void)DecodesWhole(bytes, ImageFormat::Jpeg);
    return 0;
}
