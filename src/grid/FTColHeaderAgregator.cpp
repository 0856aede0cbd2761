/*
 * Answers the grid's column questions by visible index through one ColumnsManager. That is the
 * fixed manager when one was given; otherwise it is the column header's active set, looked up anew
 * on each call.
 */
#include "grid/FTColHeaderAgregator.h"

#include <wx/debug.h>

#include "grid/ColumnsManager.h"
#include "grid/FTColumnHeader.h"
#include "grid/FTColumnHeaderBase.h"

const ColumnsManager& FTColHeaderAgregator::activeColumns() const
{
    if (m_columns)
        return *m_columns;
    // Over a header, some set must be active at the time of the call.
    wxASSERT_MSG(m_colHeader && m_colHeader->m_active, wxS("m_colHeader->m_active"));
    return m_colHeader->m_active->m_colMgr;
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
