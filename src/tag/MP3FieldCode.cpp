#include "tag/MP3FieldCode.h"

#include <wx/debug.h>

const wxString MP3FieldCodeName[44] = {
    wxS("Filename"),                    // 0
    wxS("Directory"),                   // 1
    wxS("Duration"),                    // 2
    wxS("Bitrate"),                     // 3
    wxS("Mode"),                        // 4
    wxS("Frequency"),                   // 5
    wxS("File size"),                   // 6
    wxS("Title"),                       // 7
    wxS("Artist"),                      // 8
    wxS("Album"),                       // 9
    wxS("Year"),                        // 10
    wxS("Genre"),                       // 11
    wxS("Track"),                       // 12
    wxS("Comment"),                     // 13
    wxS("Writer"),                      // 14
    wxS("Lyrics"),                      // 15
    wxS("Art"),                         // 16
    wxS("Original filename"),           // 17
    wxS("Audio length"),                // 18
    wxS("BMP"),                         // 19
    wxS("Play counter"),                // 20
    wxS("Rating"),                      // 21
    wxS("Content group"),               // 22
    wxS("Subtitle"),                    // 23
    wxS("Band"),                        // 24
    wxS("Conductor"),                   // 25
    wxS("Remixed by"),                  // 26
    wxS("Original artist"),             // 27
    wxS("Composer"),                    // 28
    wxS("Original album"),              // 29
    wxS("Original year"),               // 30
    wxS("Original writer"),             // 31
    wxS("Encoded by"),                  // 32
    wxS("Publisher"),                   // 33
    wxS("Copyright"),                   // 34
    wxS("File owner"),                  // 35
    wxS("Audio file web page"),         // 36
    wxS("Artist web page"),             // 37
    wxS("Audio source web page"),       // 38
    wxS("Commercial info web page"),    // 39
    wxS("Copyright info web page"),     // 40
    wxS("Publisher web page"),          // 41
    wxS("Payment web page"),            // 42
    wxS(""),                            // 43
};

wxString MP3FieldCode::name() const
{
    wxASSERT(m_code >= 0 && m_code < static_cast<int>(sizeof(MP3FieldCodeName) / sizeof(MP3FieldCodeName[0])));
    if (m_code < 0 || m_code >= 44)
        return wxString();
    return MP3FieldCodeName[m_code];
}
