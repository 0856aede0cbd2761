/*
 * Test doubles for lookup responses, filled directly by tests. FakeQuery serves a list of matches
 * and FakeRead serves an album with its tracks and covers, both through the QueryResponse and
 * ReadResponse overrides. Each indexed getter takes the i-th element through ResponseItem, and
 * each count is its vector's size cast to int. Tests usually start from FakeRead::Album, then
 * change single tracks or fields before handing the response to a grid or a scripted client.
 */
#pragma once

#include <utility>
#include <vector>
#include <wx/string.h>

#include "lookup/QueryResponse.h"
#include "lookup/ReadResponse.h"
#include "lookup/ResponseList.h"

// A query response from lists: one entry per match.
struct FakeQuery final : QueryResponse
{
    struct Match
    {
        wxString discId, artist, album, genre, year;
    };
    std::vector<Match> matches;

    FakeQuery() = default;
    explicit FakeQuery(std::vector<Match> m) : matches(std::move(m)) {}

    // The count is the number of matches, so an empty FakeQuery reports zero matches.
    int size() const override { return static_cast<int>(matches.size()); }
    wxString genre(int i) const override { return ResponseItem(matches, i).genre; }
    wxString discId(int i) const override { return ResponseItem(matches, i).discId; }
    wxString artist(int i) const override { return ResponseItem(matches, i).artist; }
    wxString album(int i) const override { return ResponseItem(matches, i).album; }
    wxString year(int i) const override { return ResponseItem(matches, i).year; }
};

// A read response from lists: the album's fields, its tracks and its covers.
struct FakeRead final : ReadResponse
{
    struct Track
    {
        wxString title, artist, duration;
        // Zero is the default; the grid tests expect a track number of 0 to show as an empty cell.
        int number = 0;
        // An empty id is what Album gives every track; the grid shows it as an empty last column.
        wxString uniqueId;
    };
    wxString albumArtist, albumTitle, albumYear, albumGenre;
    wxString audioPage, commercialPage, label;
    std::vector<Track> tracks;
    std::vector<Cover> covers;

    wxString trackArtist(int i) const override { return ResponseItem(tracks, i).artist; }
    wxString artist() const override { return albumArtist; }
    wxString album() const override { return albumTitle; }
    wxString year() const override { return albumYear; }
    wxString genre() const override { return albumGenre; }
    wxString trackTitle(int i) const override { return ResponseItem(tracks, i).title; }
    wxString trackDuration(int i) const override { return ResponseItem(tracks, i).duration; }
    int trackNumber(int i) const override { return ResponseItem(tracks, i).number; }
    int trackCount() const override { return static_cast<int>(tracks.size()); }
    // Never reports an error, so any consumer always goes on to read the fields.
    bool hasError() const override { return false; }
    wxString commercialWebPage() const override { return commercialPage; }
    wxString audioFileWebPage() const override { return audioPage; }
    wxString publisher() const override { return label; }
    wxString trackUniqueId(int i) const override { return ResponseItem(tracks, i).uniqueId; }
    Cover cover(int i) const override { return ResponseItem(covers, i); }
    int coverCount() const override { return static_cast<int>(covers.size()); }

    // `count` tracks "Track 1", ... numbered from 1, by "Band" on the album "Record"
    // (2001, "Rock"), each 3:05 long.
    static FakeRead Album(int count)
    {
        FakeRead r;
        r.albumArtist = wxS("Band");
        r.albumTitle = wxS("Record");
        r.albumYear = wxS("2001");
        r.albumGenre = wxS("Rock");
        r.audioPage = wxS("http://audio.example/record");
        r.commercialPage = wxS("http://shop.example/record");
        r.label = wxS("Label");
        for (int i = 0; i < count; ++i)
            r.tracks.push_back({wxString::Format(wxS("Track %d"), i + 1), wxString(), wxS("03:05"), i + 1, wxString()});
        return r;
    }
};
