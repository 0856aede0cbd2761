#include "picture/WholeDecode.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include "tag/Cover.h"

// The decoders run row by row into one row of memory: the pixels are not kept. libjpeg and libpng leave through longjmp on an
// error, so no object with a destructor lives in the functions that call them.

namespace
{

// The ancillary chunks libpng keeps, and the bytes it allocates for one chunk: found
// pictures are at most a few hundred kilobytes.
const png_uint_32 kPngChunksKept = 64;
const png_alloc_size_t kPngChunkBytes = 1 << 20;

bool TooManyPixels(int64_t width, int64_t height)
{
    return width <= 0 || height <= 0 || width * height > Cover::MaxDecodePixels;
}

// JPEG ---------------------------------------------------------------------------------

struct JpegError
{
    jpeg_error_mgr mgr;
    jmp_buf jump;
    bool damaged = false;
};

void JpegErrorExit(j_common_ptr info)
{
    longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// A warning about the image data (data missing or damaged) fails the picture; other
// warnings (an unknown JFIF revision, extra bytes before a marker) do not.
void JpegMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    auto* err = reinterpret_cast<JpegError*>(info->err);
    switch (err->mgr.msg_code)
    {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
        err->damaged = true;
        break;
    default:
        break;
    }
}

} // namespace

bool JpegDecodesWhole(const std::string& bytes)
{
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.emit_message = JpegMessage;
    jpeg_create_decompress(&info);
    if (setjmp(err.jump))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK ||
        TooManyPixels(info.image_width, info.image_height))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * static_cast<JDIMENSION>(info.output_components), 1);
    while (!err.damaged && info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, row, 1);
    // Reads on to the end marker: a picture cut short warns here.
    if (!err.damaged)
        jpeg_finish_decompress(&info);
    const bool whole = !err.damaged;
    jpeg_destroy_decompress(&info);
    return whole;
}

// PNG ----------------------------------------------------------------------------------

namespace
{

struct PngSource
{
    const std::string* bytes;
    size_t at = 0;
    png_bytep volatile row = nullptr; // freed after a jump too
};

void PngRead(png_structp png, png_bytep out, size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->bytes->size() - source->at)
        png_error(png, "the picture ends early");
    memcpy(out, source->bytes->data() + source->at, length);
    source->at += length;
}

void PngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

} // namespace

// Every row of every pass, and the chunks after them up to IEND; a chunk that fails
// its CRC (an ancillary one too), image data that ends early and a missing IEND fail
// the picture. Compressed texts and profiles are passed over, their CRCs checked.
bool PngDecodesWhole(const std::string& bytes)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png)
        return false;
    png_set_crc_action(png, PNG_CRC_DEFAULT, PNG_CRC_ERROR_QUIT);
    static const png_byte kPassedOver[] = "zTXt\0iTXt\0iCCP";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kPassedOver, 3);
    png_set_chunk_cache_max(png, kPngChunksKept);
    png_set_chunk_malloc_max(png, kPngChunkBytes);
    // A chunk past that limit is a "benign" error, which libpng would only warn of and
    // then allocate anyway.
    png_set_benign_errors(png, 0);
    png_infop info = png_create_info_struct(png);
    PngSource source{&bytes};
    if (!info || setjmp(png_jmpbuf(png)))
    {
        png_free(png, source.row);
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, PngRead);
    png_read_info(png, info);
    if (TooManyPixels(png_get_image_width(png, info), png_get_image_height(png, info)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    source.row = static_cast<png_bytep>(png_malloc(png, png_get_rowbytes(png, info)));
    const png_uint_32 height = png_get_image_height(png, info);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, source.row, nullptr);
    png_read_end(png, nullptr);
    png_free(png, source.row);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// GIF ----------------------------------------------------------------------------------

// The block structure whole, up to the trailer: every extension and image with its
// data sub-blocks and their terminator. The pixels are then the toolkit's to decode.
bool GifBlocksWhole(const std::string& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    if (n < 13 || bytes.compare(0, 4, "GIF8") != 0)
        return false;
    size_t at = 13;
    if (p[10] & 0x80)
        at += 3u << ((p[10] & 7) + 1);
    // The data sub-blocks from `at`, through the empty one.
    const auto subBlocks = [&]() {
        while (at < n)
        {
            const size_t size = p[at++];
            if (size == 0)
                return true;
            at += size;
        }
        return false;
    };
    while (at < n)
    {
        const unsigned char kind = p[at++];
        if (kind == 0x3B)
            return true;
        if (kind == 0x21)
        {
            if (at >= n)
                return false;
            ++at; // the label
            if (!subBlocks())
                return false;
        }
        else if (kind == 0x2C)
        {
            if (n - at < 9)
                return false;
            const unsigned char flags = p[at + 8];
            at += 9;
            if (flags & 0x80)
                at += 3u << ((flags & 7) + 1);
            if (at >= n)
                return false;
            ++at; // the code size
            if (!subBlocks())
                return false;
        }
        else
            return false;
    }
    return false;
}

