#pragma once

#include <string>
#include <wx/image.h>

#include "tag/Cover.h"
#include "tag/ImageInfo.h"

class PictureCodec;

// Pixel work on pictures: decoding the bytes a cover keeps, and encoding pixels. The
// toolkit's handlers must be registered (RegisterImageHandlers).

// Decodes encoded bytes, trying `hint` (else the header's format) first, then every
// handler. An invalid image when there are none, when they do not decode, or when
// their header announces more than Cover::MaxDecodePixels. A PNG whose compressed
// texts and profiles pass kMaxPngInflatedChunkBytes is decoded without them.
wxImage DecodePicture(const std::string& bytes, ImageFormat hint = ImageFormat::Unknown);
// Whether the bytes, taken as that format, decode whole: for JPEG and PNG every row is
// decoded and the data must be undamaged and reach the format's end (a JPEG without
// its end marker, a PNG without IEND or with a chunk that fails its CRC is not whole;
// nor is a PNG whose compressed texts and profiles pass kMaxPngInflatedChunkBytes,
// which is not decoded at all); a GIF's
// blocks must reach its trailer and the toolkit decode it; other formats as
// DecodePicture. Bounded as DecodePicture; the pixels are not kept.
bool DecodesWhole(const std::string& bytes, ImageFormat format);
// The cover's kept bytes decoded as above (an invalid image for a link).
wxImage DecodePicture(const Cover& cover);
// The image encoded in a format (JPEG at quality 95 unless the image sets one); false
// when the image is invalid or the format cannot be written.
bool EncodePicture(const wxImage& image, ImageFormat format, std::string& out);

// A picture that exists as pixels alone. Refused (the empty cover) when the image is
// invalid, larger than Cover::MaxSide on a side, or of a type no handler knows. The
// pixels are encoded once, at once, in the image's own format (so a decoded JPEG stays
// JPEG), in PNG when that one cannot be written; the MIME type follows. Picture type
// and data size are 0.
Cover CoverFromImage(const wxImage& image);
// Replaces the cover's picture by pixels, encoded as by CoverFromImage with the MIME
// type following the format; an invalid image removes the picture.
void SetCoverImage(Cover& cover, const wxImage& image);

// Pictures decoded so far by this process (tests and benchmarks).
long long PictureDecodeCount();

// The engine's codec on the toolkit's handlers (installed by RegisterImageHandlers).
const PictureCodec& ToolkitPictureCodec();
