#pragma once

#include <cstddef>
#include <string>
#include <wx/gdicmn.h>
#include <wx/string.h>

// Format and dimensions of a picture read from its first bytes, without decoding it.
// Recognised: PNG, JPEG (SOF markers), GIF, BMP, TIFF, ICO, CUR, PCX, PNM, and TGA
// when its header is plausible (TGA has no signature). Anything else is unknown and
// left to the toolkit's decoders.
struct ImageInfo
{
    wxBitmapType type = wxBITMAP_TYPE_INVALID;
    int width = 0;    // 0 when the header does not tell
    int height = 0;

    bool known() const { return type != wxBITMAP_TYPE_INVALID; }
    bool hasSize() const { return width > 0 && height > 0; }
    bool fitsWithin(int maxSide) const { return width <= maxSide && height <= maxSide; }

    static ImageInfo Sniff(const void* data, size_t size);
    static ImageInfo Sniff(const std::string& bytes) { return Sniff(bytes.data(), bytes.size()); }
};

// The registered image handler's type for a MIME type ("image/jpg" and a few other
// spellings found in tags are accepted); wxBITMAP_TYPE_INVALID when none.
wxBitmapType ImageTypeFromMime(const wxString& mime);
// The registered image handler's type for the extension of a file name (without regard
// to case); wxBITMAP_TYPE_INVALID when the name has no extension or no handler takes it.
wxBitmapType ImageTypeFromFileName(const wxString& fileName);
// MIME type and extension of the registered handler of a type; empty when none.
wxString ImageTypeMime(wxBitmapType type);
wxString ImageTypeExtension(wxBitmapType type);
