#pragma once

#include <cstdint>
#include <string>

#include "tag/Cover.h"
#include "tag/ImageInfo.h"

// The messages between the program and its picture decoder (PictureDecoder): one
// request, one reply, each a fixed header of little-endian numbers followed by the
// bytes its header counts. Each side checks what it reads before it trusts it: the
// decoder a request, the program a reply, whose pixels must fit what was asked.

// What a request asks of the picture's bytes.
enum class DecodeKind : uint8_t
{
    Show = 1,     // the pixels scaled to fit the box (never enlarged); the whole picture for a 0x0 box
    Probe = 2,    // the format and dimensions the decoder finds; no pixels
    Whole = 3,    // whether the bytes, taken as the format, decode whole (a found picture's check)
    Convert = 4,  // the picture encoded anew in the target format
};

struct DecodeRequest
{
    uint32_t id = 0;
    DecodeKind kind = DecodeKind::Show;
    ImageFormat format = ImageFormat::Unknown;   // the format to try first; Whole: the format
    ImageFormat target = ImageFormat::Unknown;   // Convert: the format to encode in
    uint32_t boxWidth = 0;
    uint32_t boxHeight = 0;
    std::string bytes;
};

// Why a picture gave no pixels.
enum class DecodeStatus : uint8_t
{
    Done = 0,
    NotDecoded = 1,   // damaged, of no format the decoder knows, or past the decoding bounds
    OutOfMemory = 2,  // its decode needed more memory than the decoder may have
};

struct DecodeReply
{
    uint32_t id = 0;
    DecodeStatus status = DecodeStatus::NotDecoded;
    ImageFormat format = ImageFormat::Unknown;
    bool alpha = false;
    uint32_t fullWidth = 0;   // the picture's own size
    uint32_t fullHeight = 0;
    uint32_t width = 0;       // Show: the pixels' size
    uint32_t height = 0;
    std::string data;         // Show: RGB rows, then the alpha plane when `alpha`; Convert: the encoded picture
    bool last = false;        // the decoder ends after this reply (its CPU time is spent)
};

namespace decode_protocol
{
// Whether this is a sanitizer build: the decoder's memory is then not bounded (the
// sanitizers map terabytes), and it gets the sanitizers' options.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The CPU time of a decoder's whole life, its hard limit, for pictures of `cpuSeconds`
// each: one that has used nearly all of it ends after its reply, and another is started.
constexpr uint64_t CpuBudget(uint64_t cpuSeconds)
{
    return cpuSeconds * 12 > 60 ? cpuSeconds * 12 : 60;
}

constexpr size_t kRequestHeaderBytes = 24;
constexpr size_t kReplyHeaderBytes = 32;
// The largest picture a request carries: more than any tag or picture file holds.
constexpr uint32_t kMaxRequestBytes = 32u << 20;
// The largest encoded picture a reply carries (a BMP of the largest picture decoded).
constexpr uint64_t kMaxEncodedBytes = uint64_t(Cover::MaxDecodePixels) * 4 + (1u << 20);

std::string EncodeRequestHeader(const DecodeRequest& request);
// The request's fields from its header, and in `length` the bytes that follow; false
// for a header that is no request or counts more than kMaxRequestBytes.
bool ParseRequestHeader(const char* header, DecodeRequest& request, uint32_t& length);

std::string EncodeReplyHeader(const DecodeReply& reply);
// The reply's fields from its header, and in `length` the bytes that follow; false for
// a header that is no reply to `asked` (another id, kind of data or size) or whose
// data is not what its fields call for: pixels of a size within the box asked (within
// Cover::MaxDecodePixels for a 0x0 box), none for Probe and Whole, at most
// kMaxEncodedBytes for Convert.
bool ParseReplyHeader(const char* header, const DecodeRequest& asked, DecodeReply& reply, uint64_t& length);
} // namespace decode_protocol
