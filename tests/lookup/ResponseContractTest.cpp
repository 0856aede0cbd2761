/*
 * Tests the rules every read or query response keeps, using fakes that answer from plain vectors
 * through ResponseItem. One test checks that a read response which overrides only its core fields
 * answers empty strings, no cover and a cover count of zero for the optional ones. Another checks
 * that indexes outside a list, whether negative or past the end, answer empty text or track number
 * 0. The last checks that CDDBClient::AcceptRead passes on only a response with tracks and no
 * error; otherwise it returns null and writes LookupError::NoData to the error string.
 */
#include <gtest/gtest.h>

#include "lookup/CDDBClient.h"
#include "lookup/LookupErrors.h"
#include "lookup/ResponseList.h"

#include <vector>

namespace
{

// Responses as a service would build them, answering from their lists.
class FakeQueryResponse : public QueryResponse
{
public:
    // Parallel lists indexed by match. size() counts the ids alone, so the other lists must be as
    // long as ids for every index to answer.
    std::vector<wxString> genres, ids, artists, albums;

    int size() const override { return static_cast<int>(ids.size()); }
    wxString genre(int i) const override { return ResponseItem(genres, i); }
    wxString discId(int i) const override { return ResponseItem(ids, i); }
    wxString artist(int i) const override { return ResponseItem(artists, i); }
    wxString album(int i) const override { return ResponseItem(albums, i); }
    wxString year(int) const override { return wxString(); }
};

class FakeReadResponse : public ReadResponse
{
public:
    std::vector<wxString> titles, artists, durations;
    bool error = false;

    wxString trackArtist(int i) const override { return ResponseItem(artists, i); }
    wxString artist() const override { return wxS("Artist"); }
    wxString album() const override { return wxS("Album"); }
    wxString year() const override { return wxS("2001"); }
    wxString genre() const override { return wxS("rock"); }
    wxString trackTitle(int i) const override { return ResponseItem(titles, i); }
    wxString trackDuration(int i) const override { return ResponseItem(durations, i); }
    // Numbers run from 1 in list order, and 0 marks an index outside the titles, as the contract
    // test below expects.
    int trackNumber(int i) const override { return i >= 0 && i < trackCount() ? i + 1 : 0; }
    // The titles decide the count, so a fake with no titles has no tracks and AcceptRead refuses
    // it.
    int trackCount() const override { return static_cast<int>(titles.size()); }
    bool hasError() const override { return error; }
};

// Two tracks: the first has an empty artist and the second a guest artist. Durations are mm:ss
// text, and error stays false.
std::unique_ptr<FakeReadResponse> TwoTracks()
{
    auto r = std::make_unique<FakeReadResponse>();
    r->titles = {wxS("One"), wxS("Two")};
    r->artists = {wxS(""), wxS("Guest")};
    r->durations = {wxS("03:20"), wxS("04:00")};
    return r;
}

} // namespace

TEST(ResponseContract, AReadResponseKeepsTheDefaultsOfWhatItDoesNotKnow)
{
    const std::unique_ptr<ReadResponse> r = TwoTracks();
    EXPECT_EQ(wxS(""), r->asin());
    EXPECT_EQ(wxS(""), r->releaseId());
    EXPECT_EQ(wxS(""), r->commercialWebPage());
    EXPECT_EQ(wxS(""), r->audioFileWebPage());
    EXPECT_EQ(wxS(""), r->publisher());
    // -1 and 2 lie outside the two tracks and 0 and 1 inside them, so the defaults are checked for
    // every kind of index.
    for (int i : {-1, 0, 1, 2})
    {
        EXPECT_EQ(wxS(""), r->trackUniqueId(i));
        EXPECT_EQ(wxS(""), r->trackPuid(i));
        EXPECT_FALSE(r->cover(i).isOk());
    }
    EXPECT_EQ(0, r->coverCount());
}

TEST(ResponseContract, AnIndexOutsideAListAnswersEmpty)
{
    const std::unique_ptr<ReadResponse> r = TwoTracks();
    EXPECT_EQ(wxS("Two"), r->trackTitle(1));
    EXPECT_EQ(wxS("Guest"), r->trackArtist(1));
    EXPECT_EQ(2, r->trackNumber(1));
    // Negative, one past the end, and far past it.
    for (int i : {-1, 2, 1000})
    {
        EXPECT_EQ(wxS(""), r->trackTitle(i));
        EXPECT_EQ(wxS(""), r->trackArtist(i));
        EXPECT_EQ(wxS(""), r->trackDuration(i));
        EXPECT_EQ(0, r->trackNumber(i));
    }

    FakeQueryResponse q;
    q.genres = {wxS("rock")};
    q.ids = {wxS("7a09a709")};
    q.artists = {wxS("Some Artist")};
    q.albums = {wxS("Some Album")};
    EXPECT_EQ(wxS("7a09a709"), q.discId(0));
    // The query holds one match, so 1 is just past the end.
    for (int i : {-1, 1})
    {
        EXPECT_EQ(wxS(""), q.genre(i));
        EXPECT_EQ(wxS(""), q.discId(i));
        EXPECT_EQ(wxS(""), q.artist(i));
        EXPECT_EQ(wxS(""), q.album(i));
    }
}

TEST(ResponseContract, OnlyAReadWithTracksAndNoErrorReachesTheCaller)
{
    // Seeded so the test sees that an accepted read leaves the error text untouched.
    wxString error = wxS("earlier");
    EXPECT_NE(nullptr, CDDBClient::AcceptRead(TwoTracks(), error));
    EXPECT_EQ(wxS("earlier"), error);

    auto failed = TwoTracks();
    failed->error = true;
    EXPECT_EQ(nullptr, CDDBClient::AcceptRead(std::move(failed), error));
    EXPECT_EQ(wxString(LookupError::NoData), error);

    error.clear();
    // A response with no titles has no tracks and is refused like a failed one.
    EXPECT_EQ(nullptr, CDDBClient::AcceptRead(std::make_unique<FakeReadResponse>(), error));
    EXPECT_EQ(wxString(LookupError::NoData), error);
    error.clear();
    // Null is refused too, with the same error.
    EXPECT_EQ(nullptr, CDDBClient::AcceptRead(nullptr, error));
    EXPECT_EQ(wxString(LookupError::NoData), error);
}
