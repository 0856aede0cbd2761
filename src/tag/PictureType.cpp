/*
 * Maps ID3v2 picture-type codes to their names through a 21-entry table indexed by code.
 */
#include "tag/PictureType.h"

#include <wx/debug.h>

const wxChar* const PictureType::codeTypeStrs[PictureType::Count] = {
    wxS("Other"),
    wxS("File Icon"),
    wxS("Other File Icon"),
    wxS("Cover Front"),
    wxS("Cover Back"),
    wxS("Leaflet Page"),
    wxS("Label Side of CD"),
    wxS("Lead Artist"),
    wxS("Artist"),
    wxS("Conductor"),
    wxS("Band"),
    wxS("Composer"),
    wxS("Lyricist"),
    wxS("Recording Location"),
    wxS("During Recording"),
    wxS("During Performance"),
    wxS("Video Screen Capture"),
    wxS("Coloured Fish"),
    wxS("Illustration"),
    wxS("Band Logo"),
    wxS("Publisher Logo"),
};

wxString PictureType::CodeTypeToString(unsigned code)
{
    // Debug builds assert on an out-of-range code, while release builds return an empty string
    // instead.
    wxASSERT(code < (sizeof(codeTypeStrs) / sizeof(codeTypeStrs[0])));
    if (code >= Count)
        return wxString();
    return codeTypeStrs[code];
}

wxString PictureType::toString() const
{
    // A negative code becomes a large unsigned value, so it too falls outside the table and gives
    // an empty string.
    return CodeTypeToString(static_cast<unsigned>(m_code));
}
