/*
 * Reports row changes through diskIdChanged from onSelectCell alone. setResponse, clearRows and
 * selectRowQuietly set m_filling while they move the cursor, so their moves are not reported, and
 * each ends by storing the cursor row in m_lastRow, which marks that row as already reported.
 */
#include "lookupui/DiskIdGrid.h"

#include "lookup/QueryResponse.h"

#include <algorithm>

DiskIdGrid::DiskIdGrid(wxWindow* parent, const wxString& name)
    : SimpleGrid(parent, wxSize(270, 100), name, ColumnCount, wxGridSelectRows)
{
    SetColLabelValue(DiscIdCol, wxS("DiskID"));
    SetColLabelValue(ArtistCol, wxS("Artist"));
    SetColLabelValue(AlbumCol, wxS("Album"));
    SetColLabelValue(GenreCol, wxS("Genre"));
    SetColLabelValue(YearCol, wxS("Year"));
    autoSizeColumns();
    AutoSizeRows(true);
    // The row the grid opens on counts as reported.
    m_lastRow = GetGridCursorRow();
    Bind(wxEVT_GRID_SELECT_CELL, &DiskIdGrid::onSelectCell, this);
}

void DiskIdGrid::setResponse(const QueryResponse& response, const wxString& discId)
{
    // Moving the cursor while the rows change is no choice of the user's.
    m_filling = true;
    {
        // The locker, in its own scope, is gone before m_filling is cleared.
        wxGridUpdateLocker batch(this);
        SimpleGrid::clearRows();
        const int count = response.size();
        // With no match, the one placeholder row is never reported.
        m_noMatch = count <= 0;
        if (count > 0)
        {
            AppendRows(count);
            for (int i = 0; i < count; ++i)
            {
                SetCellValue(i, DiscIdCol, response.discId(i));
                SetCellValue(i, ArtistCol, response.artist(i));
                SetCellValue(i, AlbumCol, response.album(i));
                SetCellValue(i, GenreCol, response.genre(i));
                SetCellValue(i, YearCol, response.year(i));
            }
        }
        else
        {
            AppendRows(1);
            SetCellValue(0, DiscIdCol, discId);
            SetCellValue(0, AlbumCol, wxS("No match found"));
        }
        if (GetGridCursorRow() != 0)
            SetGridCursor(0, 0);
        SelectRow(0);
        autoSizeColumns();
        fitRowLabels();
    }
    m_filling = false;
    m_lastRow = GetGridCursorRow();
}

void DiskIdGrid::clearRows()
{
    m_filling = true;
    SimpleGrid::clearRows();
    m_filling = false;
    m_noMatch = false;
    m_lastRow = GetGridCursorRow();
}

void DiskIdGrid::selectRowQuietly(int row)
{
    if (row < 0 || row >= GetNumberRows())
        return;
    m_filling = true;
    // With no cursor column (-1), column 0 is taken.
    if (GetGridCursorRow() != row)
        SetGridCursor(row, std::max(GetGridCursorCol(), 0));
    SelectRow(row);
    m_filling = false;
    m_lastRow = row;
}

void DiskIdGrid::onSelectCell(wxGridEvent& event)
{
    // Consumed whatever happens; the grid still moves its cursor.
    const int row = event.GetRow();
    // row == m_lastRow also keeps a move to another cell of the same row from reporting it again.
    if (m_muted || m_filling || m_noMatch || row == m_lastRow)
        return;
    m_lastRow = row;
    diskIdChanged(row, discIdAt(row), genreAt(row));
}
