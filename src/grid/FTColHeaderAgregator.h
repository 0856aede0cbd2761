#pragma once

#include <wx/string.h>

#include "tag/MP3FieldCode.h"

class ColumnsManager;
class FTColumnHeader;

// Mix-in of the grid classes that read the columns: the records of a column set
// by visible index (grid column). Over the column header it reads the set that
// is active at the moment of each call; over a column manager, that one set.
class FTColHeaderAgregator
{
public:
    FTColHeaderAgregator(FTColumnHeader* colHeader) : m_colHeader(colHeader) {}
    FTColHeaderAgregator(const ColumnsManager* columns) : m_columns(columns) {}

    FTColumnHeader* colHeader() const { return m_colHeader; }

    // Visible columns of the set.
    int visColCount() const;
    // The field of visible column v (0 .. visColCount()-1).
    MP3FieldCode fieldCode(int v) const;
    bool isReadOnly(int v) const;
    wxString colTitle(int v) const;

protected:
    const ColumnsManager& activeColumns() const;

    FTColumnHeader* m_colHeader = nullptr;
    const ColumnsManager* m_columns = nullptr;
};
