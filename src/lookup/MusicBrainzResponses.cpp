/*
 * Turns libmusicbrainz5 replies into the program's lookup responses. A disc identifier lookup
 * becomes a MusicBrainzQueryResponse, which lists releases or holds a single CD stub. A release
 * read becomes a MusicBrainzReadResponse for the medium that matches the looked-up disc. Every
 * text passes through Text, so it arrives decoded from UTF-8 and on one line. Each response fills
 * its parallel deques one entry per usable item and skips null items, so one index selects the
 * same track or match in every list, and ResponseItem answers the empty value outside them.
 */
#include "lookup/MusicBrainzResponses.h"

#include "core/StringUtils.h"
#include "core/TrackNumber.h"
#include "lookup/ResponseList.h"

#include <musicbrainz5/Artist.h>
#include <musicbrainz5/ArtistCredit.h>
#include <musicbrainz5/CDStub.h>
#include <musicbrainz5/Disc.h>
#include <musicbrainz5/Label.h>
#include <musicbrainz5/LabelInfo.h>
#include <musicbrainz5/LabelInfoList.h>
#include <musicbrainz5/Medium.h>
#include <musicbrainz5/MediumList.h>
#include <musicbrainz5/Metadata.h>
#include <musicbrainz5/NameCredit.h>
#include <musicbrainz5/NameCreditList.h>
#include <musicbrainz5/NonMBTrack.h>
#include <musicbrainz5/NonMBTrackList.h>
#include <musicbrainz5/PUID.h>
#include <musicbrainz5/PUIDList.h>
#include <musicbrainz5/Recording.h>
#include <musicbrainz5/Relation.h>
#include <musicbrainz5/RelationList.h>
#include <musicbrainz5/RelationListList.h>
#include <musicbrainz5/Release.h>
#include <musicbrainz5/ReleaseList.h>
#include <musicbrainz5/Track.h>
#include <musicbrainz5/TrackList.h>

namespace mb = MusicBrainz5;

namespace
{
// The library's texts are UTF-8, one line as in a freedb record (BecomesSpace).
wxString Text(const std::string& s)
{
    return OneLine(wxString::FromUTF8(s.data(), s.size()));
}

// "YYYY-MM-DD", "YYYY-MM" or "YYYY": the year, "" for year 0 and out of range.
wxString Year(const std::string& date)
{
    // BeforeFirst keeps the whole text when there is no dash. For example, "1999-05-01" gives
    // "1999", "1999" stays "1999", and "0000" gives "".
    return ResponseYear(Text(date).BeforeFirst('-'));
}

// A track's position, 0 (no number) when out of range: a reply holds at most 15,000
// tracks (MusicBrainzClient's bounds), the largest track number taken. libmusicbrainz5
// reads a position too large for an int as INT_MAX.
int Position(int position)
{
    // For example, a position of 0 or INT_MAX is stored as 0.
    return position >= 1 && position <= kMaxTrackNumber ? position : 0;
}

wxString Duration(int milliseconds)
{
    return FormatMilliseconds(milliseconds);
}
} // namespace

wxString ArtistCreditText(const mb::CArtistCredit* credit)
{
    // A null credit and a credit without a name list both give "".
    const mb::CNameCreditList* names = credit ? credit->NameCreditList() : nullptr;
    if (!names)
        return wxString();
    wxString out;
    for (int i = 0; i < names->NumItems(); ++i)
    {
        const mb::CNameCredit* name = names->Item(i);
        const mb::CArtist* artist = name ? name->Artist() : nullptr;
        // Skipped names leave no separator behind, so names "A", a null artist and "B" give "A,
        // B".
        if (!artist || artist->Name().empty())
            continue;
        if (!out.empty())
            out += wxS(", ");
        out += Text(artist->Name());
    }
    return out;
}

wxString FirstPuid(const mb::CPUIDList* puids)
{
    // A null list, and a list holding only null or empty entries, both give "".
    if (!puids)
        return wxString();
    for (int i = 0; i < puids->NumItems(); ++i)
        if (const mb::CPUID* puid = puids->Item(i); puid && !puid->ID().empty())
            return Text(puid->ID());
    return wxString();
}

// A CD stub ---------------------------------------------------------------------------

MusicBrainzReadCDStubResponse::MusicBrainzReadCDStubResponse(const mb::CCDStub& stub)
    : m_artist(Text(stub.Artist())), m_album(Text(stub.Title()))
{
    const mb::CNonMBTrackList* tracks = stub.NonMBTrackList();
    // The artist and album are already set by the initializer, so an error stub still reports
    // them, with trackCount() 0.
    if (!tracks)
    {
        m_error = true;
        return;
    }
    for (int i = 0; i < tracks->NumItems(); ++i)
    {
        const mb::CNonMBTrack* track = tracks->Item(i);
        // Null tracks are skipped, so the three lists keep the same length.
        if (!track)
            continue;
        m_titles.push_back(Text(track->Title()));
        m_trackArtists.push_back(Text(track->Artist()));
        m_durations.push_back(Duration(track->Length()));
    }
}

wxString MusicBrainzReadCDStubResponse::trackArtist(int index) const
{
    return ResponseItem(m_trackArtists, index);
}

wxString MusicBrainzReadCDStubResponse::trackTitle(int index) const
{
    return ResponseItem(m_titles, index);
}

wxString MusicBrainzReadCDStubResponse::trackDuration(int index) const
{
    return ResponseItem(m_durations, index);
}

int MusicBrainzReadCDStubResponse::trackNumber(int index) const
{
    // Numbers come from the place in the kept list, not from the stub. Index 0 gives 1, and index
    // trackCount() gives 0.
    return index >= 0 && index < trackCount() ? index + 1 : 0;
}

// The matches -------------------------------------------------------------------------

MusicBrainzQueryResponse::MusicBrainzQueryResponse(const mb::CMetadata& metadata)
{
    const mb::CDisc* disc = metadata.Disc();
    // With neither a disc nor a release list, the stub is tried; a null stub leaves the response
    // with no match.
    if (!disc && !metadata.ReleaseList())
    {
        fromCDStub(metadata.CDStub());
        return;
    }
    // A disc's own release list is preferred over the top-level one. A disc without releases gives
    // size() 0.
    const mb::CReleaseList* releases = disc ? disc->ReleaseList() : metadata.ReleaseList();
    if (releases)
        fromReleases(*releases);
}

void MusicBrainzQueryResponse::fromCDStub(const mb::CCDStub* stub)
{
    if (!stub)
        return;
    m_ids.push_back(Text(stub->ID()));
    m_artists.push_back(Text(stub->Artist()));
    m_titles.push_back(Text(stub->Title()));
    // The stub has no year, so "" keeps m_years as long as the other lists.
    m_years.push_back(wxString());
    // After takeStub the pointer is null, but isStub() stays true.
    m_stub = true;
    m_stubResponse = std::make_unique<MusicBrainzReadCDStubResponse>(*stub);
}

void MusicBrainzQueryResponse::fromReleases(const mb::CReleaseList& releases)
{
    for (int i = 0; i < releases.NumItems(); ++i)
    {
        const mb::CRelease* release = releases.Item(i);
        // Null releases are skipped, so row i of every list belongs to the same release.
        if (!release)
            continue;
        m_ids.push_back(Text(release->ID()));
        m_artists.push_back(ArtistCreditText(release->ArtistCredit()));
        m_titles.push_back(Text(release->Title()));
        m_years.push_back(Year(release->Date()));
    }
}

wxString MusicBrainzQueryResponse::discId(int index) const
{
    return ResponseItem(m_ids, index);
}

wxString MusicBrainzQueryResponse::artist(int index) const
{
    return ResponseItem(m_artists, index);
}

wxString MusicBrainzQueryResponse::album(int index) const
{
    return ResponseItem(m_titles, index);
}

wxString MusicBrainzQueryResponse::year(int index) const
{
    return ResponseItem(m_years, index);
}

// A release ---------------------------------------------------------------------------

namespace
{
// The first medium of the list with exactly `trackCount` tracks.
const mb::CMedium* MediumWithTracks(const mb::CMediumList& media, int trackCount)
{
    for (int i = 0; i < media.NumItems(); ++i)
    {
        const mb::CMedium* medium = media.Item(i);
        // Media without a track list never match. With trackCount 12, a 10-track first medium is
        // passed over for a 12-track second one.
        if (medium && medium->TrackList() && medium->TrackList()->NumItems() == trackCount)
            return medium;
    }
    return nullptr;
}
} // namespace

MusicBrainzReadResponse::MusicBrainzReadResponse(const mb::CMetadata& metadata, const std::string& discId,
                                                 int trackCount)
{
    const mb::CRelease* release = metadata.Release();
    if (!release)
    {
        m_error = true;
        return;
    }

    // The links: a later one of a kind replaces an earlier one.
    if (const mb::CRelationListList* lists = release->RelationListList())
        for (int l = 0; l < lists->NumItems(); ++l)
        {
            const mb::CRelationList* list = lists->Item(l);
            for (int i = 0; list && i < list->NumItems(); ++i)
            {
                // All lists are walked in order, so the last "amazon asin" target and the last
                // "discogs" target win. Other relation types are ignored.
                const mb::CRelation* relation = list->Item(i);
                if (!relation)
                    continue;
                if (relation->Type() == "amazon asin")
                    m_commercialPage = Text(relation->Target());
                else if (relation->Type() == "discogs")
                    m_audioPage = Text(relation->Target());
            }
        }

    if (const mb::CLabelInfoList* labels = release->LabelInfoList())
        for (int i = 0; i < labels->NumItems(); ++i)
        {
            const mb::CLabelInfo* info = labels->Item(i);
            const mb::CLabel* label = info ? info->Label() : nullptr;
            if (!label)
                continue;
            // Labels are joined in list order, as in "A / B". A label with an empty name still
            // adds its separator.
            if (!m_publisher.empty())
                m_publisher += wxS(" / ");
            m_publisher += Text(label->Name());
        }

    // The medium: among those that carry the disc, else among all.
    const mb::CMedium* medium = nullptr;
    // When any medium carries the disc identifier, only those media are searched. If none of them
    // has trackCount tracks, the response is an error without trying the rest.
    const mb::CMediumList carrying = release->MediaMatchingDiscID(discId);
    if (carrying.NumItems() > 0)
        medium = MediumWithTracks(carrying, trackCount);
    else if (const mb::CMediumList* all = release->MediumList())
        medium = MediumWithTracks(*all, trackCount);
    if (!medium)
    {
        m_error = true;
        return;
    }

    m_album = Text(medium->Title());
    // This track list is not null, because MediumWithTracks only returns media that have one.
    const mb::CTrackList* tracks = medium->TrackList();
    for (int i = 0; i < tracks->NumItems(); ++i)
    {
        const mb::CTrack* track = tracks->Item(i);
        if (!track)
            continue;
        // A recording supplies the title, length, identifier and credit. Without one, the track's
        // own fields are used with an empty identifier, so all five lists stay the same length.
        if (const mb::CRecording* recording = track->Recording())
        {
            m_titles.push_back(Text(recording->Title()));
            m_durations.push_back(Duration(recording->Length()));
            m_recordingIds.push_back(Text(recording->ID()));
            m_trackArtists.push_back(ArtistCreditText(recording->ArtistCredit()));
        }
        else
        {
            m_titles.push_back(Text(track->Title()));
            m_durations.push_back(Duration(track->Length()));
            m_recordingIds.push_back(wxString());
            m_trackArtists.push_back(ArtistCreditText(track->ArtistCredit()));
        }
        m_numbers.push_back(Position(track->Position()));
    }

    // The release-level fields are set only once a medium is found; on the error returns above
    // they stay "".
    m_asin = Text(release->ASIN());
    m_releaseId = Text(release->ID());
    m_artist = ArtistCreditText(release->ArtistCredit());
    m_year = Year(release->Date());
    // A medium without its own title takes the release title.
    if (m_album.empty())
        m_album = Text(release->Title());
    // A medium whose tracks are all null, or a matched medium with zero tracks, leaves no titles
    // and makes the response an error.
    if (m_titles.empty())
        m_error = true;
}

wxString MusicBrainzReadResponse::trackArtist(int index) const
{
    return ResponseItem(m_trackArtists, index);
}

wxString MusicBrainzReadResponse::trackTitle(int index) const
{
    return ResponseItem(m_titles, index);
}

wxString MusicBrainzReadResponse::trackDuration(int index) const
{
    return ResponseItem(m_durations, index);
}

int MusicBrainzReadResponse::trackNumber(int index) const
{
    return ResponseItem(m_numbers, index);
}

wxString MusicBrainzReadResponse::trackUniqueId(int index) const
{
    return ResponseItem(m_recordingIds, index);
}

Cover MusicBrainzReadResponse::cover(int index) const
{
    // Covers added later through setCovers or addCover are read here. An index outside them gives
    // the empty cover.
    if (index < 0 || index >= coverCount())
        return Cover::none();
    return m_covers[static_cast<size_t>(index)];
}
