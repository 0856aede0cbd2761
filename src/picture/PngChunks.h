#pragma once

#include <cstdint>
#include <string>

// The chunks of a PNG that libpng inflates besides the image: compressed texts (zTXt,
// iTXt with its compression flag set) and colour profiles (iCCP). A few kilobytes of
// them may inflate to gigabytes, so they are measured before any decode, from the
// chunk list alone (lengths and types; nothing is inflated).

// Past this total of their data a picture is decoded without them, and a found picture
// is refused. A colour profile and a few texts take a few kilobytes; inflated, this
// total is at most some 16 MB.
constexpr uint64_t kMaxPngInflatedChunkBytes = 16384;

// The bytes of such chunks (length, type, data and CRC), from the signature up to IEND
// or to a chunk the bytes do not hold whole (counted with the bytes there are); 0 for
// bytes that are no PNG.
uint64_t PngInflatedChunkBytes(const std::string& png);
// The PNG without those chunks, every other byte as it is.
std::string PngWithoutInflatedChunks(const std::string& png);
// The most such bytes of any PNG image held inside other bytes (from each PNG
// signature found in them on), as an icon's or a cursor's images are, which the
// toolkit decodes with libpng too.
uint64_t EmbeddedPngInflatedChunkBytes(const std::string& bytes);

// Whether a chunk of the PNG claims more bytes (data and CRC) than are left after
// it: libpng allocates a chunk's claimed length before it finds the bytes missing,
// so such a picture is never decoded. False for bytes that are no PNG.
bool PngChunkCutShort(const std::string& png);
// The same for any PNG image held inside other bytes (see
// EmbeddedPngInflatedChunkBytes), each walked up to the end of all the bytes.
bool EmbeddedPngChunkCutShort(const std::string& bytes);

// The image data may inflate to this many bytes more than the picture's rows take.
constexpr uint64_t kMaxPngImageDataOverrun = 65536;

// Whether the image data (the IDAT chunks) of a PNG inflates past what its header's
// rows take by more than that: libpng inflates such data to its end after the last
// row, and a megabyte of it may inflate to a gigabyte. Inflates at most the rows and
// that much more.
bool PngImageDataOverruns(const std::string& png);

// All the PNG images held inside other bytes (see EmbeddedPngInflatedChunkBytes) may
// inflate this much image data together.
constexpr uint64_t kMaxEmbeddedPngImageData = uint64_t(64) << 20;

// Whether the image data of a PNG held inside other bytes overruns its rows, or those
// images' data together pass that total (or their walks 65,536 chunks).
bool EmbeddedPngImageDataOverruns(const std::string& bytes);

// Whether a PNG may be handed to libpng at all: no chunk cut short, no image data
// overrunning its rows, compressed texts and profiles within kMaxPngInflatedChunkBytes.
bool PngWithinDecodingBounds(const std::string& png);
