#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>
#include <wx/string.h>

#include "lookup/QueryResponse.h"
#include "lookup/ReadResponse.h"

#include <musicbrainz5/PUIDList.h>
#include <musicbrainz5/ReleaseList.h>

namespace MusicBrainz5
{
class CArtistCredit;
class CCDStub;
class CMetadata;
} // namespace MusicBrainz5

// The names of a credit's artists joined by ", " (join phrases left out); "" without
// a credit.
wxString ArtistCreditText(const MusicBrainz5::CArtistCredit* credit);
// The first PUID of the list that is not empty; "".
wxString FirstPuid(const MusicBrainz5::CPUIDList* puids);

// The album of a CD stub: artist, title and its tracks (numbered from 1), no year.
// hasError() when the stub has no track list.
class MusicBrainzReadCDStubResponse : public ReadResponse
{
public:
    explicit MusicBrainzReadCDStubResponse(const MusicBrainz5::CCDStub& stub);

    wxString trackArtist(int index) const override;
    wxString artist() const override { return m_artist; }
    wxString album() const override { return m_album; }
    wxString year() const override { return wxString(); }
    wxString genre() const override { return wxString(); }
    wxString trackTitle(int index) const override;
    wxString trackDuration(int index) const override;
    int trackNumber(int index) const override;
    int trackCount() const override { return static_cast<int>(m_titles.size()); }
    bool hasError() const override { return m_error; }

private:
    bool m_error = false;
    wxString m_artist;
    wxString m_album;
    std::deque<wxString> m_titles;
    std::deque<wxString> m_trackArtists;
    std::deque<wxString> m_durations;
};

// The matches of a disc identifier lookup: the releases that hold the disc (identifier,
// artist credit, title, year), or the one CD stub the service knows it by, whose album
// is prepared at once (a stub has no release to read).
class MusicBrainzQueryResponse : public QueryResponse
{
public:
    // No match.
    MusicBrainzQueryResponse() = default;
    explicit MusicBrainzQueryResponse(const MusicBrainz5::CMetadata& metadata);

    int size() const override { return static_cast<int>(m_ids.size()); }
    wxString genre(int) const override { return wxString(); }
    wxString discId(int index) const override;
    wxString artist(int index) const override;
    wxString album(int index) const override;
    wxString year(int index) const override;

    bool isStub() const { return m_stub; }
    // The stub's album, once.
    std::unique_ptr<MusicBrainzReadCDStubResponse> takeStub() { return std::move(m_stubResponse); }

private:
    void fromCDStub(const MusicBrainz5::CCDStub* stub);
    void fromReleases(const MusicBrainz5::CReleaseList& releases);

    bool m_stub = false;
    std::unique_ptr<MusicBrainzReadCDStubResponse> m_stubResponse;
    std::deque<wxString> m_ids;
    std::deque<wxString> m_artists;
    std::deque<wxString> m_titles;
    std::deque<wxString> m_years;
};

// One release read: the medium that holds the looked-up disc (the media carrying its
// identifier, else all; the first with as many tracks as the table), its tracks with
// their recordings, the labels as publisher, the store and Discogs links, and the
// covers fetched afterwards. hasError() when there is no release or no such medium.
class MusicBrainzReadResponse : public ReadResponse
{
public:
    MusicBrainzReadResponse(const MusicBrainz5::CMetadata& metadata, const std::string& discId, int trackCount);

    void setCovers(std::vector<Cover> covers) { m_covers = std::move(covers); }
    void addCover(const Cover& cover) override { m_covers.push_back(cover); }

    wxString trackArtist(int index) const override;
    wxString artist() const override { return m_artist; }
    wxString album() const override { return m_album; }
    wxString year() const override { return m_year; }
    wxString genre() const override { return wxString(); }
    wxString trackTitle(int index) const override;
    wxString trackDuration(int index) const override;
    int trackNumber(int index) const override;
    int trackCount() const override { return static_cast<int>(m_titles.size()); }
    bool hasError() const override { return m_error; }

    wxString asin() const override { return m_asin; }
    wxString releaseId() const override { return m_releaseId; }
    wxString commercialWebPage() const override { return m_commercialPage; }
    wxString audioFileWebPage() const override { return m_audioPage; }
    wxString publisher() const override { return m_publisher; }
    wxString trackUniqueId(int index) const override;
    // PUIDs are gone from the service: always "".
    wxString trackPuid(int) const override { return wxString(); }
    Cover cover(int index) const override;
    int coverCount() const override { return static_cast<int>(m_covers.size()); }

private:
    bool m_error = false;
    wxString m_asin;
    wxString m_releaseId;
    wxString m_artist;
    wxString m_album;
    wxString m_year;
    wxString m_commercialPage;
    wxString m_audioPage;
    wxString m_publisher;
    std::deque<int> m_numbers;
    std::deque<wxString> m_titles;
    std::deque<wxString> m_trackArtists;
    std::deque<wxString> m_durations;
    std::deque<wxString> m_recordingIds;
    std::vector<Cover> m_covers;
};
