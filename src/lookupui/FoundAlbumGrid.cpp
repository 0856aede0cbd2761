/*
 * Fills the found grid from a ReadResponse, placing each field in the column the header gives its
 * code, and turns the rows into what is applied to files. A FieldsMapper gives each row's file and
 * protected fields; buildState, keptFields and fnums all skip rows whose file is -1. Covers are
 * kept beside the rows and cleared with them, so setResponse replaces earlier ones.
 */
#include "lookupui/FoundAlbumGrid.h"

#include "lookup/ReadResponse.h"
#include "lookupui/FieldsMapper.h"
#include "tag/CurrentTagMode.h"

FoundAlbumGrid::FoundAlbumGrid(wxWindow* parent, const wxString& name)
    : SimpleGridEx(parent, wxSize(270, 150), name, FoundAlbumColumns(), wxGridSelectCells)
{
    // Built with cell selection, then switched to whole rows.
    SetSelectionMode(wxGridSelectRows);
    // The toolkit moves the shown order only; columns keep their indices.
    EnableDragColMove(true);
    hideExtraColumns();
}

void FoundAlbumGrid::hideExtraColumns()
{
    // Every column from index 7 on gets width 0, whatever the header holds there.
    for (int col = kFirstHiddenCol; col < GetNumberCols(); ++col)
        SetColSize(col, 0);
}

void FoundAlbumGrid::setResponse(const ReadResponse& response)
{
    wxGridUpdateLocker batch(this);
    // Also empties the covers, so those of an earlier response go.
    clearRows();
    const int count = response.trackCount();
    if (count > 0)
    {
        AppendRows(count);
        // The album's fields, the same on every row.
        const wxString album = response.album();
        const wxString year = response.year();
        const wxString genre = response.genre();
        const wxString albumArtist = response.artist();
        const wxString audioPage = response.audioFileWebPage();
        const wxString commercialPage = response.commercialWebPage();
        const wxString publisher = response.publisher();
        const auto put = [this](int row, MP3FieldCode code, const wxString& text) {
            SetCellValue(row, m_colHeader.col(code), text);
        };
        for (int i = 0; i < count; ++i)
        {
            const wxString artist = response.trackArtist(i);
            put(i, MP3FieldCode::Title, response.trackTitle(i));
            const int number = response.trackNumber(i);
            // A track number of 0 or less leaves the cell empty.
            put(i, MP3FieldCode::Track, number > 0 ? wxString::Format(wxS("%d"), number) : wxString());
            put(i, MP3FieldCode::Duration, response.trackDuration(i));
            // A track without its own artist shows the album's artist.
            put(i, MP3FieldCode::Artist, artist.empty() ? albumArtist : artist);
            put(i, MP3FieldCode::Album, album);
            put(i, MP3FieldCode::Year, year);
            put(i, MP3FieldCode::Genre, genre);
            put(i, MP3FieldCode::AudioFileUrl, audioPage);
            put(i, MP3FieldCode::CommercialUrl, commercialPage);
            put(i, MP3FieldCode::Publisher, publisher);
            put(i, MP3FieldCode::UniqueFileId, response.trackUniqueId(i));
        }
    }
    autoSizeColumns();
    // Run after autoSizeColumns so the hidden columns end at width 0.
    hideExtraColumns();
    fitRowLabels();
    const int covers = response.coverCount();
    for (int i = 0; i < covers; ++i)
        m_covers.push_back(response.cover(i));
}

void FoundAlbumGrid::clearRows()
{
    SimpleGridEx::clearRows();
    m_covers.clear();
}

FcState FoundAlbumGrid::buildState(const FieldsMapper& mapper) const
{
    // Read once, so every file of one build follows the same tag mode.
    const bool id3v1 = CurrentTagMode::Instance()->mode() == Id3v1Tag;
    FcState state;
    for (int row = 0; row < GetNumberRows(); ++row)
    {
        const int fnum = mapper.fnum(row);
        if (fnum == -1)
            continue;
        FileState file(fnum, GetNumberCols());
        for (int col = 0; col < GetNumberCols(); ++col)
        {
            const MP3FieldCode code = m_colHeader.code(col);
            // In ID3v1 mode every code from OriginalFilename up is left out.
            if (id3v1 && code >= MP3FieldCode::OriginalFilename)
                continue;
            if (mapper.readonly(row, code))
                continue;
            file.addField(true, code, GetCellValue(row, col));
        }
        // A file whose fields are all protected or left out adds nothing to the state.
        if (file.count() > 0)
            state.add(file);
    }
    return state;
}

CommandFcState::KeptFields FoundAlbumGrid::keptFields(const FieldsMapper& mapper) const
{
    CommandFcState::KeptFields kept;
    for (int row = 0; row < GetNumberRows(); ++row)
    {
        const int fnum = mapper.fnum(row);
        if (fnum == -1)
            continue;
        for (int col = 0; col < GetNumberCols(); ++col)
        {
            const MP3FieldCode code = m_colHeader.code(col);
            // Codes that are not tag codes are not listed, even when protected.
            if (code.isTagCode() && mapper.readonly(row, code))
                kept[fnum].push_back(code);
        }
    }
    return kept;
}

std::vector<int> FoundAlbumGrid::fnums(const FieldsMapper& mapper) const
{
    std::vector<int> out;
    for (int row = 0; row < GetNumberRows(); ++row)
    {
        const int fnum = mapper.fnum(row);
        // Follows row order, so element k is the file of the k-th row that has one.
        if (fnum != -1)
            out.push_back(fnum);
    }
    return out;
}
