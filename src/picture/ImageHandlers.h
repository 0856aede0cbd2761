#pragma once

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
