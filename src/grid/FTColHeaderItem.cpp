/*
 * Builds the default records of the two column sets. The general table is written out with Col and
 * Separator. The ID3v1 table copies records from a fresh general table by field code, in its own
 * order, and adds untitled separators. ViewOf wraps a record vector in the size-and-pointer view
 * that the column classes use.
 */
#include "grid/FTColHeaderItem.h"

#include <wx/defs.h>

namespace
{
constexpr int R = wxALIGN_RIGHT;

// Unless told otherwise, a record is hidden, editable and left-aligned; width starts at 0, and
// defaultWidth holds the table's pixels.
FTColHeaderItem Col(const wchar_t* title, MP3FieldCode code, int width, bool visible = false, bool readOnly = false,
                    int align = 0)
{
    return FTColHeaderItem{wxString(title), code, visible, width, 0, readOnly, align};
}

// A separator's title matters only to the header menu: "more" opens the "More" submenu, which
// holds every record after it.
FTColHeaderItem Separator(const wchar_t* title = L"")
{
    return FTColHeaderItem{wxString(title), MP3FieldCode::Marker, false, 0, 0, false, 0};
}
} // namespace

std::vector<FTColHeaderItem> GeneralColumnTable()
{
    // Shown by default are the eight records before the first separator; the read-only ones are
    // Directory through File size, plus Art and Lyrics.
    return {
        Col(L"Filename", MP3FieldCode::Filename, 210, true),
        Col(L"Title", MP3FieldCode::Title, 210, true),
        Col(L"Artist", MP3FieldCode::Artist, 140, true),
        Col(L"Album", MP3FieldCode::Album, 140, true),
        Col(L"Year", MP3FieldCode::Year, 35, true, false, R),
        Col(L"Genre", MP3FieldCode::Genre, 56, true),
        Col(L"Track", MP3FieldCode::Track, 35, true, false, R),
        Col(L"Comment", MP3FieldCode::Comment, 175, true),
        Separator(),
        Col(L"Directory", MP3FieldCode::Directory, 210, false, true),
        Col(L"Duration", MP3FieldCode::Duration, 45, false, true, R),
        Col(L"Bitrate", MP3FieldCode::Bitrate, 50, false, true, R),
        Col(L"Mode", MP3FieldCode::Mode, 49, false, true),
        Col(L"Frequency", MP3FieldCode::Frequency, 55, false, true, R),
        Col(L"File size", MP3FieldCode::FileSize, 49, false, true, R),
        Separator(L"more"),
        Col(L"Content group", MP3FieldCode::ContentGroup, 140),
        Col(L"Subtitle", MP3FieldCode::Subtitle, 140),
        Col(L"Band", MP3FieldCode::Band, 140),
        Col(L"Conductor", MP3FieldCode::Conductor, 140),
        Col(L"Remixed by", MP3FieldCode::RemixedBy, 140),
        Separator(),
        Col(L"Original artist", MP3FieldCode::OriginalArtist, 140),
        Col(L"Composer", MP3FieldCode::Composer, 140),
        Col(L"Original album", MP3FieldCode::OriginalAlbum, 140),
        Col(L"Original year", MP3FieldCode::OriginalYear, 140, false, false, R),
        Col(L"Writer", MP3FieldCode::Writer, 140),
        Col(L"Original writer", MP3FieldCode::OriginalWriter, 140),
        Separator(),
        Col(L"Encoded by", MP3FieldCode::EncodedBy, 140),
        Col(L"Publisher", MP3FieldCode::Publisher, 140),
        Col(L"Copyright", MP3FieldCode::Copyright, 140),
        Col(L"FileOwner", MP3FieldCode::FileOwner, 140),
        Separator(),
        Col(L"Original filename", MP3FieldCode::OriginalFilename, 210),
        Col(L"BPM", MP3FieldCode::Bpm, 25, false, false, R),
        Col(L"Play counter", MP3FieldCode::PlayCounter, 65, false, false, R),
        Col(L"Rating", MP3FieldCode::Rating, 60),
        Col(L"Art", MP3FieldCode::Art, 20, false, true),
        Col(L"Lyrics", MP3FieldCode::Lyrics, 20, false, true),
        Separator(),
        Col(L"Audio file web page", MP3FieldCode::AudioFileUrl, 140),
        Col(L"Artist web page", MP3FieldCode::ArtistUrl, 140),
        Col(L"Audio source web page", MP3FieldCode::AudioSourceUrl, 140),
        Col(L"Commercial info web page", MP3FieldCode::CommercialUrl, 140),
        Col(L"Copyright info web page", MP3FieldCode::CopyrightUrl, 140),
        Col(L"Publisher web page", MP3FieldCode::PublisherUrl, 140),
        Col(L"Payment web page", MP3FieldCode::PaymentUrl, 140),
    };
}

std::vector<FTColHeaderItem> Id3v1ColumnTable()
{
    // The same records as in the general set, in the ID3v1 order.
    static const MP3FieldCode::Code codes[] = {
        MP3FieldCode::Filename,
        MP3FieldCode::Title,
        MP3FieldCode::Artist,
        MP3FieldCode::Album,
        MP3FieldCode::Year,
        MP3FieldCode::Genre,
        MP3FieldCode::Track,
        MP3FieldCode::Comment,
        MP3FieldCode::Marker,
        MP3FieldCode::Writer,
        MP3FieldCode::Art,
        MP3FieldCode::Lyrics,
        MP3FieldCode::Marker,
        MP3FieldCode::Directory,
        MP3FieldCode::Duration,
        MP3FieldCode::Bitrate,
        MP3FieldCode::Mode,
        MP3FieldCode::Frequency,
        MP3FieldCode::FileSize,
    };
    // A fresh general table on each call, so the copies share nothing with any set already built.
    const std::vector<FTColHeaderItem> general = GeneralColumnTable();
    std::vector<FTColHeaderItem> out;
    for (MP3FieldCode code : codes)
    {
        // Separators are rebuilt without a title, so the ID3v1 menu gets no "More" submenu.
        if (code == MP3FieldCode::Marker)
        {
            out.push_back(Separator());
            continue;
        }
        // The first record with the code is copied; a code that is not found adds nothing.
        for (const FTColHeaderItem& item : general)
            if (item.code == code)
            {
                out.push_back(item);
                break;
            }
    }
    return out;
}

FTColHeaderStaticArray ViewOf(std::vector<FTColHeaderItem>& records)
{
    // The view points into the vector's buffer, so the vector must not grow, shrink or be
    // destroyed while the view is in use.
    return FTColHeaderStaticArray{static_cast<int>(records.size()), records.data()};
}
