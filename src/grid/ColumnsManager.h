#pragma once

#include <map>
#include <utility>
#include <vector>
#include <wx/string.h>

#include "grid/FTColHeaderItem.h"

// Which records of one column set are shown, and in which order. Visible index v is
// grid column v. Reads "/FT/idxs/<name>" when built and writes it when destroyed; a
// stored list that is not a valid set of column records falls back to the table's
// default flags.
class ColumnsManager
{
public:
    ColumnsManager(const FTColHeaderStaticArray& columns, std::vector<CellEditorFactory> factories,
                   const wxString& name);
    ~ColumnsManager();
    ColumnsManager(const ColumnsManager&) = delete;
    ColumnsManager& operator=(const ColumnsManager&) = delete;

    using Column = std::pair<FTColHeaderItem&, CellEditorFactory>;
    Column col(size_t index) const;
    Column visCol(size_t visIndex) const;
    int visCount() const { return static_cast<int>(m_visIndexes.size()); }
    int colCount() const { return m_columns.m_size; }
    // Record index of the column at a visible index.
    int recordAt(size_t visIndex) const;
    const std::vector<int>& visIndexes() const { return m_visIndexes; }
    const wxString& name() const { return m_name; }
    const FTColHeaderStaticArray& columns() const { return m_columns; }

    // Visible index of the field's column, or -1 when it has none.
    int visIndexByCode(int code) const;
    // Shows or hides a record; returns the visible index it takes or had.
    int setVisible(int index, bool shown);
    // Drops a shown record from the order; returns the visible index it had.
    int removeVisIndex(int index);
    // Moves the column at visible index v before the column at pos (-1: to the end);
    // true when the order changed.
    bool moveCol(int visIndex, int pos);

private:
    bool readVisible();
    void rebuildCodeMap();

    FTColHeaderStaticArray m_columns;
    std::vector<CellEditorFactory> m_factories;
    std::vector<int> m_visIndexes;
    std::map<int, int> m_codeToVis;
    wxString m_name;
};
