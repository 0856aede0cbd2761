#pragma once

#include <wx/string.h>

#include "tag/Cover.h"

// One album read from a lookup service: its fields, its tracks and its covers.
// Immutable once built but for covers that follow it (CDDBClient::readCovers); the
// caller of CDDBClient::read owns it. Track slots take an
// index below trackCount(), cover() one below coverCount(); any other index answers
// "", 0 or an empty cover. The defaults below serve services that know no more.
class ReadResponse
{
public:
    virtual wxString trackArtist(int index) const = 0;
    virtual wxString artist() const = 0;
    virtual wxString album() const = 0;
    virtual wxString year() const = 0;
    virtual wxString genre() const = 0;
    virtual wxString trackTitle(int index) const = 0;
    // "mm:ss": the minutes within the hour and the seconds.
    virtual wxString trackDuration(int index) const = 0;
    // 0 when the service gave no number in range: the track field stays empty.
    virtual int trackNumber(int index) const = 0;
    virtual int trackCount() const = 0;
    virtual bool hasError() const = 0;

    // The store's product number of the release.
    virtual wxString asin() const { return wxString(); }
    // The MusicBrainz release identifier.
    virtual wxString releaseId() const { return wxString(); }
    // The release's page at the online store and at Discogs.
    virtual wxString commercialWebPage() const { return wxString(); }
    virtual wxString audioFileWebPage() const { return wxString(); }
    virtual wxString publisher() const { return wxString(); }
    // The MusicBrainz recording identifier and PUID of a track.
    virtual wxString trackUniqueId(int) const { return wxString(); }
    virtual wxString trackPuid(int) const { return wxString(); }
    // A copy of a cover (shared data); the cover that holds no data by default.
    virtual Cover cover(int) const { return Cover::none(); }
    virtual int coverCount() const { return 0; }
    // Adds a cover that came after the album; services without covers drop it.
    virtual void addCover(const Cover&) {}

    virtual ~ReadResponse() = default;
};
