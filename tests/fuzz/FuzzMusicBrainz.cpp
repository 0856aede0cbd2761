// A MusicBrainz reply through the client's parse entry point (the linear check, then
// libmusicbrainz5) and the responses made of it: the matches, a CD stub's album, and
// the release read for tables of one, two and 99 tracks.
#include <cstdint>
#include <string>

#include <musicbrainz5/Metadata.h>

#include "FuzzSupport.h"
#include "lookup/MusicBrainzClient.h"
#include "lookup/MusicBrainzResponses.h"

namespace
{
void ReadAll(const ReadResponse& r)
{
    (void)(r.artist() + r.album() + r.year() + r.genre() + r.asin() + r.releaseId() + r.publisher() +
           r.commercialWebPage() + r.audioFileWebPage());
    for (int i = -1; i <= r.trackCount(); ++i)
        (void)(r.trackTitle(i) + r.trackArtist(i) + r.trackDuration(i) + r.trackUniqueId(i) +
               wxString::Format(wxS("%d"), r.trackNumber(i)));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartToolkit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string reply(reinterpret_cast<const char*>(data), size);
    const auto metadata = MusicBrainzClient::Parse(reply);
    if (!metadata)
        return 0;
    MusicBrainzQueryResponse query(*metadata);
    for (int i = 0; i < query.size(); ++i)
        (void)(query.discId(i) + query.artist(i) + query.album(i) + query.year(i));
    if (const auto stub = query.takeStub())
        ReadAll(*stub);
    for (int tracks : {1, 2, 99})
        ReadAll(MusicBrainzReadResponse(*metadata, "lwHl8fGzJyLXQR33ug60E8jhf4k-", tracks));
    return 0;
}
