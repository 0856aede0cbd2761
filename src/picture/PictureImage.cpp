/*
 * Sends picture bytes to the separate decoder process and encodes pixels with the toolkit in this
 * process. Every decode passes through Run or ShowPicture, which drop empty bytes and headers
 * announcing more than Cover::MaxDecodePixels before counting the request and handing it to
 * PictureDecoder. Run waits for the reply; ShowPicture submits and returns the job. DecoderCodec
 * puts the same decoder behind the PictureCodec interface and remembers its last probe verdict
 * under a mutex.
 */
#include "picture/PictureImage.h"

#include <atomic>
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <wx/log.h>
#include <wx/mstream.h>

#include "picture/ImageHandlers.h"
#include "picture/PictureDecoder.h"
#include "picture/PngChunks.h"
#include "tag/PictureCodec.h"

namespace
{
// Counted only after the empty and size checks pass, so refused pictures never raise
// PictureDecodeCount.
std::atomic<long long> g_decodes{0};

// The pixels in their own format, in PNG when that one cannot be written.
bool EncodePixels(const wxImage& image, std::string& out, ImageFormat& format)
{
    // A decoded JPEG keeps JPEG; an image whose type maps to no format, or whose own format fails
    // to encode, falls back to PNG.
    format = ImageFormatOfToolkitType(image.GetType());
    if (format != ImageFormat::Unknown && EncodePicture(image, format, out))
        return true;
    format = ImageFormat::Png;
    return EncodePicture(image, format, out);
}

// Whether the header already tells that the picture is not decoded.
bool TooLarge(const std::string& bytes)
{
    const ImageInfo info = ImageInfo::Sniff(bytes);
    // Widened to 64 bits before multiplying, so two large sides cannot overflow the product.
    return info.hasSize() && int64_t(info.width) * info.height > Cover::MaxDecodePixels;
}

DecodeRequest ShowRequestOf(const std::string& bytes, ImageFormat hint, const wxSize& box)
{
    DecodeRequest request;
    request.kind = DecodeKind::Show;
    request.format = hint;
    // Negative box sides are clamped to 0 before the unsigned cast.
    request.boxWidth = static_cast<uint32_t>(std::max(0, box.x));
    request.boxHeight = static_cast<uint32_t>(std::max(0, box.y));
    request.bytes = bytes;
    return request;
}

PictureResult Run(DecodeRequest request, const std::function<bool()>& whileWaiting = {})
{
    if (request.bytes.empty() || TooLarge(request.bytes))
        return PictureResult();
    ++g_decodes;
    return PictureDecoder::Instance().run(std::move(request), whileWaiting);
}

class DecoderCodec final : public PictureCodec
{
public:
    ImageInfo decode(const std::string& bytes, ImageFormat hint) const override
    {
        // A picture file added to many files at once is asked for once per file: the
        // verdict on the last bytes is kept.
        {
            const std::lock_guard<std::mutex> guard(m_mutex);
            // Compares the whole byte string, so a hit costs one comparison and no trip to the
            // decoder.
            if (m_lastHint == hint && m_lastBytes == bytes)
                return m_lastInfo;
        }
        DecodeRequest request;
        request.kind = DecodeKind::Probe;
        request.format = hint;
        request.bytes = bytes;
        const PictureResult result = Run(std::move(request), PictureWaits::Meanwhile());
        const ImageInfo info = result.ok ? result.info : ImageInfo();
        // A probe abandoned while waiting says nothing about the bytes, so it is returned but
        // never cached.
        if (PictureWaits::Stopped())
            return info;   // abandoned: no verdict on the bytes
        const std::lock_guard<std::mutex> guard(m_mutex);
        m_lastBytes = bytes;
        m_lastHint = hint;
        m_lastInfo = info;
        return info;
    }

    bool convert(const std::string& bytes, ImageFormat from, ImageFormat to, std::string& out) const override
    {
        DecodeRequest request;
        request.kind = DecodeKind::Convert;
        request.format = from;
        request.target = to;
        request.bytes = bytes;
        PictureResult result = Run(std::move(request), PictureWaits::Meanwhile());
        // The encoded bytes are moved out even on failure; success needs both the decoder's ok and
        // non-empty output.
        out = std::move(result.encoded);
        return result.ok && !out.empty();
    }

private:
    // Mutable because decode is const; the mutex guards the three cached fields, which every
    // caller of the single shared codec reads and writes.
    mutable std::mutex m_mutex;
    mutable std::string m_lastBytes;
    mutable ImageFormat m_lastHint = ImageFormat::Unknown;
    mutable ImageInfo m_lastInfo;
};
} // namespace

wxImage DecodePicture(const std::string& bytes, ImageFormat hint, const wxSize& box)
{
    return Run(ShowRequestOf(bytes, hint, box)).image;
}

bool DecodesWhole(const std::string& bytes, ImageFormat format, const std::function<bool()>& whileWaiting,
                  wxString* failure)
{
    // The program's own checks first: a PNG that libpng may not be given is not sent.
    if (format == ImageFormat::Png && !PngWithinDecodingBounds(bytes))
    {
        // Refused before any request is built, so the decoder is not run and the count is not
        // raised.
        if (failure)
            *failure = PictureDecoder::NotDecodedReason();
        return false;
    }
    DecodeRequest request;
    request.kind = DecodeKind::Whole;
    request.format = format;
    request.bytes = bytes;
    const PictureResult result = Run(std::move(request), whileWaiting);
    if (failure)
        *failure = result.failure;
    return result.ok;
}

wxImage DecodePicture(const Cover& cover, const wxSize& box)
{
    return DecodePicture(cover.bytes(), cover.imageFormat(), box);
}

std::shared_ptr<PictureJob> ShowPicture(const Cover& cover, const wxSize& box, PictureDecoder::Done done)
{
    DecodeRequest request = ShowRequestOf(cover.bytes(), cover.imageFormat(), box);
    // Repeats Run's checks because submit bypasses Run; returning null here means `done` never
    // runs.
    if (request.bytes.empty() || TooLarge(request.bytes))
        return nullptr;
    ++g_decodes;
    return PictureDecoder::Instance().submit(std::move(request), std::move(done));
}

bool EncodePicture(const wxImage& image, ImageFormat format, std::string& out)
{
    out.clear();
    const wxBitmapType type = ToolkitImageType(format);
    if (!image.IsOk() || type == wxBITMAP_TYPE_INVALID || !wxImage::FindHandler(type))
        return false;
    // Silences toolkit log messages while saving; failure is reported by the return value.
    wxLogNull quiet;
    // The quality option is set on a copy, so the caller's image is left unchanged.
    wxImage copy = image;
    if (format == ImageFormat::Jpeg && !copy.HasOption(wxIMAGE_OPTION_QUALITY))
        copy.SetOption(wxIMAGE_OPTION_QUALITY, 95);
    wxMemoryOutputStream os;
    if (!copy.SaveFile(os, type))
        return false;
    const size_t n = static_cast<size_t>(os.GetLength());
    // An empty stream counts as a failed encode, so `out` is never left empty on success.
    if (n == 0)
        return false;
    out.resize(n);
    os.CopyTo(&out[0], n);
    return true;
}

Cover CoverFromImage(const wxImage& image)
{
    // Refused before encoding: invalid, a side past Cover::MaxSide, or a type no format or handler
    // knows.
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
    // One function-local codec, so every caller shares its cache of the last probe.
    static const DecoderCodec codec;
    return codec;
}
