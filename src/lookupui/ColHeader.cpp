/*
 * Keeps a grid's columns as a list of field code and caption in column order, beside a map from
 * code to column that relabel rebuilds after every change, so col is one lookup while code indexes
 * the list.
 */
#include "lookupui/ColHeader.h"

#include <wx/grid.h>

void ColHeader::init(const std::vector<Item>& table)
{
    m_data = table;
    relabel();
}

int ColHeader::col(MP3FieldCode code) const
{
    const auto it = m_cols.find(static_cast<int>(code));
    return it == m_cols.end() ? -1 : it->second;
}

MP3FieldCode ColHeader::code(int col) const
{
    if (col < 0 || col >= size())
        return MP3FieldCode::Marker;
    return m_data[static_cast<size_t>(col)].code;
}

// Example with columns A B C D, moveCol(0, 2): A is erased (B C D) and put back at index 1, giving
// B A C D, with A before C. With pos -1 it goes back in at the end.
bool ColHeader::moveCol(int col, int pos)
{
    if (col < 0 || col >= size() || pos < -1 || pos >= size())
        return false;
    if (pos == -1)
        pos = size();
    if (col == pos)
        return false;
    const Item item = m_data[static_cast<size_t>(col)];
    m_data.erase(m_data.begin() + col);
    m_data.insert(m_data.begin() + (col < pos ? pos - 1 : pos), item);
    relabel();
    return true;
}

void ColHeader::relabel()
{
    m_cols.clear();
    for (int i = 0; i < size(); ++i)
    {
        const Item& item = m_data[static_cast<size_t>(i)];
        if (m_grid && i < m_grid->GetNumberCols())
            m_grid->SetColLabelValue(i, item.caption);
        // When two columns hold one code, the map keeps the later.
        m_cols[static_cast<int>(item.code)] = i;
    }
}

const std::vector<ColHeader::Item>& FoundAlbumColumns()
{
    static const std::vector<ColHeader::Item> table = {
        {MP3FieldCode::Title, wxS("Title")},
        {MP3FieldCode::Track, wxS("Track")},
        {MP3FieldCode::Duration, wxS("Duration")},
        {MP3FieldCode::Artist, wxS("Artist")},
        {MP3FieldCode::Album, wxS("Album")},
        {MP3FieldCode::Year, wxS("Year")},
        {MP3FieldCode::Genre, wxS("Genre")},
        {MP3FieldCode::AudioFileUrl, wxS("Audio file webpage")},
        {MP3FieldCode::CommercialUrl, wxS("Commercial info webpage")},
        {MP3FieldCode::Publisher, wxS("Publisher")},
        {MP3FieldCode::UniqueFileId, wxS("Unique id")},
    };
    return table;
}

const std::vector<ColHeader::Item>& PresentAlbumColumns()
{
    // Built once, on the first call; the found grid's columns follow Filename, one index further
    // right.
    static const std::vector<ColHeader::Item> table = [] {
        std::vector<ColHeader::Item> t = {
            {MP3FieldCode::Filename, wxS("Filename")},
        };
        t.insert(t.end(), FoundAlbumColumns().begin(), FoundAlbumColumns().end());
        return t;
    }();
    return table;
}
