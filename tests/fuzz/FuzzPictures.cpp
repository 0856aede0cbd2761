// A picture from a file or a server, as the program takes it: its header, its PNG
// chunks measured and taken out (also those of PNG images inside it, as an icon holds
// them) and the TGA header check, in this process; then through the picture decoder's
// own entry point, in its own process as the program runs it: shown as a thumbnail
// with every registered format (BMP, PNG, JPEG, TIFF, GIF, PNM, PCX, ICO, CUR, ANI,
// TGA, XPM) taken in turn as the one to try first, and checked whole as a found cover.
// Whatever the decoder does with the bytes (a toolkit decoder may crash, spin or take
// all its memory), this process must get an answer within the deadline, pixels within
// what was asked, and live on. The reply's header parser is driven with the bytes too.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <wx/image.h>

#include "FuzzSupport.h"
#include "picture/DecodeProtocol.h"
#include "picture/ImageHandlers.h"
#include "picture/PictureDecoder.h"
#include "picture/PictureImage.h"
#include "picture/PngChunks.h"
#include "tag/ImageInfo.h"

namespace
{
constexpr int kBox = 200;
const auto kDeadline = std::chrono::seconds(4);
const auto kPerInput = 3 * (kDeadline + std::chrono::seconds(1) + PictureDecoder::kLongestWaitBeforeStart);
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartToolkit();
    RegisterImageHandlers();
    PictureDecoder::SetProgram(LV_PICTURE_DECODER);
    // The decoder's own bounds: the sanitizers' shadow memory leaves no room for an
    // address-space bound, so they bound its allocations themselves (a bound on its
    // resident memory would need a thread that reads files, which its confinement ends).
    ::setenv("ASAN_OPTIONS", "detect_leaks=0:max_allocation_size_mb=1536:allocator_may_return_null=1", 1);
    DecoderLimits limits = PictureDecoder::Limits();
    limits.cpuSeconds = 2;
    limits.deadline = kDeadline;
    PictureDecoder::SetLimits(limits);
    std::atexit([] { PictureDecoder::Destroy(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const ImageInfo info = ImageInfo::Sniff(bytes);
    const uint64_t inflated = PngInflatedChunkBytes(bytes);
    const std::string without = PngWithoutInflatedChunks(bytes);
    if (PngInflatedChunkBytes(without) != 0 || without.size() + inflated != bytes.size())
        std::abort();
    // The image at the start is one of those inside.
    const uint64_t embedded = EmbeddedPngInflatedChunkBytes(bytes);
    if (embedded < inflated || embedded > bytes.size())
        std::abort();
    (void)EmbeddedPngImageDataOverruns(bytes);
    (void)TgaHeaderSound(bytes);

    // The bytes as a reply to each kind of request.
    if (size >= decode_protocol::kReplyHeaderBytes)
        for (DecodeKind kind : {DecodeKind::Show, DecodeKind::Probe, DecodeKind::Whole, DecodeKind::Convert})
        {
            DecodeRequest asked;
            asked.kind = kind;
            asked.boxWidth = asked.boxHeight = kBox;
            DecodeReply reply;
            uint64_t length = 0;
            if (decode_protocol::ParseReplyHeader(bytes.data(), asked, reply, length) && kind == DecodeKind::Show &&
                (reply.width > kBox || reply.height > kBox || length > uint64_t(kBox) * kBox * 4))
                std::abort();
        }

    // Through the decoder: each registered format in turn is the one tried first.
    const ImageFormat hint = kImageFormats[(size > 0 ? data[size - 1] : 0) % kImageFormats.size()].format;
    const auto start = std::chrono::steady_clock::now();
    for (ImageFormat first : {info.format, hint})
    {
        const wxImage shown = DecodePicture(bytes, first, wxSize(kBox, kBox));
        if (shown.IsOk() && (shown.GetWidth() > kBox || shown.GetHeight() > kBox))
            std::abort();
    }
    if (info.format == ImageFormat::Png || info.format == ImageFormat::Jpeg)
        (void)DecodesWhole(bytes, info.format);
    // Three pictures, each within the deadline, the time to start the decoder anew and
    // the longest wait before a start (scripts/fuzz.sh gives libFuzzer more per input).
    if (std::chrono::steady_clock::now() - start > kPerInput)
        std::abort();
    return 0;
}
