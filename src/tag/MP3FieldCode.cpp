/*
 * Gives each field code a display name and supplies one shared empty text. The name table is
 * indexed directly by the code number, and name() reads from it after a range check.
 * EmptyFieldText() returns a reference to a single static string, so getters that return const
 * wxString& can answer it for a missing field.
 */
#include "tag/MP3FieldCode.h"

#include <wx/debug.h>

// The entry at position i is the name for code i, so the order must follow the Code enum exactly;
// 44 entries cover codes 0 through UserUrl (43).
const wxString MP3FieldCodeName[44] = {
    wxS("Filename"),                    // 0 Filename
    wxS("Directory"),                   // 1 Directory
    wxS("Duration"),                    // 2 Duration
    wxS("Bitrate"),                     // 3 Bitrate
    wxS("Mode"),                        // 4 Mode
    wxS("Frequency"),                   // 5 Frequency
    wxS("File size"),                   // 6 FileSize
    wxS("Title"),                       // 7 Title
    wxS("Artist"),                      // 8 Artist
    wxS("Album"),                       // 9 Album
    wxS("Year"),                        // 10 Year
    wxS("Genre"),                       // 11 Genre
    wxS("Track"),                       // 12 Track
    wxS("Comment"),                     // 13 Comment
    wxS("Writer"),                      // 14 Writer
    wxS("Lyrics"),                      // 15 Lyrics
    wxS("Art"),                         // 16 Art
    wxS("Original filename"),           // 17 OriginalFilename
    wxS("Audio length"),                // 18 AudioLength
    wxS("BMP"),                         // 19 Bpm
    wxS("Play counter"),                // 20 PlayCounter
    wxS("Rating"),                      // 21 Rating
    wxS("Content group"),               // 22 ContentGroup
    wxS("Subtitle"),                    // 23 Subtitle
    wxS("Band"),                        // 24 Band
    wxS("Conductor"),                   // 25 Conductor
    wxS("Remixed by"),                  // 26 RemixedBy
    wxS("Original artist"),             // 27 OriginalArtist
    wxS("Composer"),                    // 28 Composer
    wxS("Original album"),              // 29 OriginalAlbum
    wxS("Original year"),               // 30 OriginalYear
    wxS("Original writer"),             // 31 OriginalWriter
    wxS("Encoded by"),                  // 32 EncodedBy
    wxS("Publisher"),                   // 33 Publisher
    wxS("Copyright"),                   // 34 Copyright
    wxS("File owner"),                  // 35 FileOwner
    wxS("Audio file web page"),         // 36 AudioFileUrl
    wxS("Artist web page"),             // 37 ArtistUrl
    wxS("Audio source web page"),       // 38 AudioSourceUrl
    wxS("Commercial info web page"),    // 39 CommercialUrl
    wxS("Copyright info web page"),     // 40 CopyrightUrl
    wxS("Publisher web page"),          // 41 PublisherUrl
    wxS("Payment web page"),            // 42 PaymentUrl
    wxS(""),                            // 43 UserUrl
};

wxString MP3FieldCode::name() const
{
    // The bound here is the table's length (44), so a debug build asserts for any code outside the
    // table, such as UserText (44) or Marker (47).
    wxASSERT(m_code >= 0 && m_code < static_cast<int>(sizeof(MP3FieldCodeName) / sizeof(MP3FieldCodeName[0])));
    // Release builds reach this check too: a code such as 45 (UniqueFileId) returns an empty
    // wxString instead of reading past the table.
    if (m_code < 0 || m_code > UserUrl)
        return wxString();
    return MP3FieldCodeName[m_code];
}

const wxString& EmptyFieldText()
{
    // A function-local static is built on the first call and lives until the program exits, so the
    // returned reference never dangles.
    static const wxString empty;
    return empty;
}
