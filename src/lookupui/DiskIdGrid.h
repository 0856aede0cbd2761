#pragma once

#include <boost/signals2.hpp>

#include "lookupui/SimpleGrid.h"

class QueryResponse;

// The albums grid ("Found albums:"): one row per match of a query, with its disc
// identifier, artist, album, genre and year. When the user moves to another row it
// reports the row with its disc identifier and genre, once per newly reached row;
// a refill, a muted grid and the "No match found" row report nothing.
class DiskIdGrid : public SimpleGrid
{
public:
    enum Column
    {
        DiscIdCol,
        ArtistCol,
        AlbumCol,
        GenreCol,
        YearCol,
        ColumnCount
    };

    explicit DiskIdGrid(wxWindow* parent, const wxString& name = wxS("grid"));

    // (row, disc identifier, genre) of a newly reached row.
    boost::signals2::signal<void(int, const wxString&, const wxString&)> diskIdChanged;

    // Shows the matches, or, without a match, one row with the disc identifier and
    // "No match found"; the cursor is then on row 0, which counts as reported.
    void setResponse(const QueryResponse& response, const wxString& discId);
    void clearRows() override;
    wxString discIdAt(int row) const { return GetCellValue(row, DiscIdCol); }
    wxString genreAt(int row) const { return GetCellValue(row, GenreCol); }

    // Puts the cursor and the selection on a row without reporting it; the row counts
    // as reported. A row the grid does not have changes nothing.
    void selectRowQuietly(int row);

    // While muted, no row is reported.
    void setMuted(bool muted) { m_muted = muted; }
    bool isMuted() const { return m_muted; }
    int lastRow() const { return m_lastRow; }

private:
    void onSelectCell(wxGridEvent& event);

    bool m_muted = false;
    int m_lastRow = -1;
    bool m_filling = false;
    bool m_noMatch = false;
};
