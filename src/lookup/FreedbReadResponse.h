#pragma once

#include <deque>
#include <vector>
#include <wx/string.h>

#include "lookup/ReadResponse.h"

class XmcdReader;

// The album of a CDDB read reply (status 210 and an xmcd record), parsed when built.
// The record must hold DISCID, DTITLE, DYEAR, DGENRE, TTITLE0, TTITLE1, ..., EXTD,
// EXTT0, EXTT1, ... in this order and end with its "." line; anything else sets
// hasError(). A DTITLE without " / " is both the artist and the album; a track title
// "artist / title" gives the track's artist. The durations come from the frame
// offsets and the disc length of the header (a track without an offset has none).
class FreedbReadResponse : public ReadResponse
{
public:
    explicit FreedbReadResponse(const wxString& reply);

    // The reply's status code; -1 when it has none.
    int status() const { return m_status; }
    // The disc length of the header, as sent ("" without one).
    const wxString& discLength() const { return m_discLength; }

    wxString trackArtist(int index) const override;
    wxString artist() const override { return m_artist; }
    wxString album() const override { return m_album; }
    wxString year() const override { return m_year; }
    wxString genre() const override { return m_genre; }
    wxString trackTitle(int index) const override;
    wxString trackDuration(int index) const override;
    int trackNumber(int index) const override;
    int trackCount() const override { return static_cast<int>(m_titles.size()); }
    bool hasError() const override { return m_error; }

private:
    bool parse(const wxString& reply);
    void computeDurations(const std::vector<wxString>& offsets);
    // The current pair (after moving to the next one when `advance`) has this key.
    static bool expect(XmcdReader& reader, const wchar_t* key, bool advance = true);
    bool readTitles(XmcdReader& reader);
    static bool readExtended(XmcdReader& reader);

    bool m_error = false;
    int m_status = -1;
    wxString m_genre;
    wxString m_artist;
    wxString m_album;
    wxString m_year;
    wxString m_discLength;
    // Deques: a wxString is copied, never moved, when a vector grows.
    std::deque<wxString> m_titles;
    std::deque<wxString> m_trackArtists;
    std::deque<wxString> m_durations;
};
