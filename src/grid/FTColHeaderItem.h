#pragma once

#include <vector>
#include <wx/debug.h>
#include <wx/string.h>

#include "tag/MP3FieldCode.h"

class wxGridCellEditor;

// One column record of a column set: a field of the files grid.
struct FTColHeaderItem
{
    wxString title;     // column label and menu label
    MP3FieldCode code;  // Marker for a separator row, never a column
    bool visible;       // the column is shown
    int defaultWidth;   // pixels
    int width;          // pixels; 0 until set from the settings or the defaults
    bool readOnly;      // the cells cannot be edited
    int align;          // 0 (left) or wxALIGN_RIGHT (512)
};

// The view of a set's records: size and pointer, with a bounds-checked index.
// The records belong to whoever built the view and outlive it.
struct FTColHeaderStaticArray
{
    int m_size = 0;
    FTColHeaderItem* m_items = nullptr;

    size_t size() const { return static_cast<size_t>(m_size); }
    FTColHeaderItem& operator[](size_t index) const
    {
        wxASSERT_MSG(index < size(), wxS("index < m_size"));
        return m_items[index];
    }
};

// Makes a new cell editor for a column; null for separator rows.
using CellEditorFactory = wxGridCellEditor* (*)();

// The general set ("v2", 48 records) and the ID3v1 set ("v1", 19 records) with their
// default flags and widths. Each call returns a fresh copy, so every column header
// owns the flags and widths it changes.
std::vector<FTColHeaderItem> GeneralColumnTable();
std::vector<FTColHeaderItem> Id3v1ColumnTable();

FTColHeaderStaticArray ViewOf(std::vector<FTColHeaderItem>& records);
