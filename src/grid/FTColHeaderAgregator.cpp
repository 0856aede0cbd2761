#include "grid/FTColHeaderAgregator.h"

#include <wx/debug.h>

#include "grid/ColumnsManager.h"

const ColumnsManager& FTColHeaderAgregator::activeColumns() const
{
    wxASSERT_MSG(m_columns, wxS("m_columns"));
    return *m_columns;
}

int FTColHeaderAgregator::visColCount() const
{
    return activeColumns().visCount();
}

MP3FieldCode FTColHeaderAgregator::fieldCode(int v) const
{
    return activeColumns().visCol(static_cast<size_t>(v)).first.code;
}

bool FTColHeaderAgregator::isReadOnly(int v) const
{
    return activeColumns().visCol(static_cast<size_t>(v)).first.readOnly;
}

wxString FTColHeaderAgregator::colTitle(int v) const
{
    return activeColumns().visCol(static_cast<size_t>(v)).first.title;
}
