#pragma once

#include <unordered_map>
#include <vector>
#include <wx/string.h>

#include "tag/MP3FieldCode.h"

class wxGrid;

// The columns of a lookup grid that shows tag fields: the field code and caption of
// each column, in column order. The grid's column labels follow the list; a list
// without a grid (null) labels nothing.
class ColHeader
{
public:
    struct Item
    {
        MP3FieldCode code;
        wxString caption;
    };

    explicit ColHeader(wxGrid* grid = nullptr) : m_grid(grid) {}

    // Takes the table's columns in order and labels the grid's columns with them.
    void init(const std::vector<Item>& table);
    // The column of a field code, -1 when no column shows it.
    int col(MP3FieldCode code) const;
    // The field code of a column; Marker outside the columns.
    MP3FieldCode code(int col) const;
    int size() const { return static_cast<int>(m_data.size()); }
    const std::vector<Item>& items() const { return m_data; }

    // Puts column `col` before the column that stood at `pos` (-1: at the end) and
    // relabels. False, with nothing moved, when col equals pos or either lies
    // outside the columns.
    bool moveCol(int col, int pos);
    // Labels every column with its caption again and rebuilds the code map.
    void relabel();

private:
    wxGrid* m_grid;
    std::vector<Item> m_data;
    std::unordered_map<int, int> m_cols;
};

// The found grid's columns: one per field a found track gives.
const std::vector<ColHeader::Item>& FoundAlbumColumns();
// The present grid's columns: the file name, then the found grid's columns.
const std::vector<ColHeader::Item>& PresentAlbumColumns();
