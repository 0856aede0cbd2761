#pragma once

#include <functional>
#include <string>
#include <wx/image.h>

#include "picture/PictureDecoder.h"
#include "tag/Cover.h"
#include "tag/ImageInfo.h"

class PictureCodec;

// Pixel work on pictures: decoding the bytes a cover keeps, and encoding pixels. A
// picture's bytes are decoded only by the picture decoder, a process of the program's
// own (PictureDecoder): a picture that crashes it or passes its limits is one that
// does not decode. These wait for it; a window asks it with PictureDecoder::submit.
// The toolkit's handlers must be registered (RegisterImageHandlers).

// Decodes encoded bytes, trying `hint` (else the header's format) first, then every
// handler; scaled to fit `box` (never enlarged) when one is given. An invalid image
// when there are none, when they do not decode, or when their header announces more
// than Cover::MaxDecodePixels (then the decoder is not asked at all). A PNG whose
// compressed texts and profiles pass kMaxPngInflatedChunkBytes is decoded without them.
wxImage DecodePicture(const std::string& bytes, ImageFormat hint = ImageFormat::Unknown, const wxSize& box = wxSize());
// Whether the bytes, taken as that format, decode whole (ToolkitDecodesWhole), by the
// decoder; `whileWaiting` runs meanwhile as for PictureDecoder::run. `failure` gets
// why not, in words for the user, when given.
bool DecodesWhole(const std::string& bytes, ImageFormat format, const std::function<bool()>& whileWaiting = {},
                  wxString* failure = nullptr);
// The cover's kept bytes decoded as above (an invalid image for a link).
wxImage DecodePicture(const Cover& cover, const wxSize& box = wxSize());
// Asks the decoder for the cover's kept bytes scaled into `box`, without waiting
// (PictureDecoder::submit). Null, and `done` never runs, when there is nothing to
// decode: a link, a cover without bytes, a header past Cover::MaxDecodePixels.
std::shared_ptr<PictureJob> ShowPicture(const Cover& cover, const wxSize& box, PictureDecoder::Done done);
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

// Pictures handed to the decoder so far (tests and benchmarks).
long long PictureDecodeCount();

// The engine's codec on the picture decoder (installed by RegisterImageHandlers).
const PictureCodec& ToolkitPictureCodec();
