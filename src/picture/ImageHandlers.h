#pragma once

#include <string>
#include <wx/gdicmn.h>

#include "tag/ImageInfo.h"

// Registers the toolkit's image handlers for every format of kImageFormats (BMP is
// always present) and installs the picture codec the engine checks and converts
// pictures with (PictureCodec). Called once at start-up, by the program and the tests.
void RegisterImageHandlers();

// The toolkit's image type of a format and back; wxBITMAP_TYPE_INVALID and Unknown
// for none.
wxBitmapType ToolkitImageType(ImageFormat format);
ImageFormat ImageFormatOfToolkitType(wxBitmapType type);

// Whether a TGA file's header is one the toolkit's decoder may be given: a known
// image type, a size within what a picture is decoded at, and the colour map a
// colour-mapped image needs, starting at entry 0, within the bytes.
bool TgaHeaderSound(const std::string& bytes);
