#pragma once

#include <string>
#include <wx/image.h>

#include "tag/ImageInfo.h"

// The toolkit's decoders run on a picture's bytes in this very process. Only the
// picture decoder (PictureDecoderMain) calls these: a picture from a file or a server
// is decoded there, never in the program (PictureImage.h).

// Decodes encoded bytes, trying `hint` (else the header's format) first, then every
// handler. An invalid image when there are none, when they do not decode, or when
// their header announces more than Cover::MaxDecodePixels. A JPEG is decoded at the
// smallest of its scales that is at least `atLeast` (when given) on both sides, then
// scaled down to fit it: `atLeast` must be a size the picture scales to.
wxImage ToolkitDecode(const std::string& bytes, ImageFormat hint, const wxSize& atLeast = wxSize());
// Whether the bytes, taken as that format, decode whole: for JPEG and PNG every row is
// decoded and the data must be undamaged and reach the format's end (a JPEG without
// its end marker, a PNG without IEND or with a chunk that fails its CRC is not whole;
// nor is a PNG whose compressed texts and profiles pass kMaxPngInflatedChunkBytes,
// which is not decoded at all); a GIF's blocks must reach its trailer and the toolkit
// decode it; other formats as ToolkitDecode.
bool ToolkitDecodesWhole(const std::string& bytes, ImageFormat format);
