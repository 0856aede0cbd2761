#include "tag/MP3FieldCode.h"

#include <wx/debug.h>

const wxString MP3FieldCodeName[44] = {
    wxS("Filename"),          wxS("Directory"),
    wxS("Duration"),          wxS("Bitrate"),
    wxS("Mode"),              wxS("Frequency"),
    wxS("File size"),         wxS("Title"),
    wxS("Artist"),            wxS("Album"),
    wxS("Year"),              wxS("Genre"),
    wxS("Track"),             wxS("Comment"),
    wxS("Writer"),            wxS("Lyrics"),
    wxS("Art"),               wxS("Original filename"),
    wxS("Audio length"),      wxS("BMP"),
    wxS("Play counter"),      wxS("Rating"),
    wxS("Content group"),     wxS("Subtitle"),
    wxS("Band"),              wxS("Conductor"),
    wxS("Remixed by"),        wxS("Original artist"),
    wxS("Composer"),          wxS("Original album"),
    wxS("Original year"),     wxS("Original writer"),
    wxS("Encoded by"),        wxS("Publisher"),
    wxS("Copyright"),         wxS("File owner"),
    wxS("Audio file web page"), wxS("Artist web page"),
    wxS("Audio source web page"), wxS("Commercial info web page"),
    wxS("Copyright info web page"), wxS("Publisher web page"),
    wxS("Payment web page"),  wxS(""),
};

wxString MP3FieldCode::name() const
{
    wxASSERT(m_code >= 0 && m_code < static_cast<int>(sizeof(MP3FieldCodeName) / sizeof(MP3FieldCodeName[0])));
    if (m_code < 0 || m_code >= 44)
        return wxString();
    return MP3FieldCodeName[m_code];
}
