/*
 * Holds the ten ID3v1 field texts in a fixed array indexed by field code, and turns away any code
 * that is not an ID3v1 one.
 */
#include "tag/Id3v1TagView.h"

#include <wx/debug.h>

const wxString& Id3v1TagView::getField(MP3FieldCode code) const
{
    wxASSERT(code.isId3v1Code());
    // Past the assert, a wrong code still gets the shared empty text instead of reading outside
    // the array.
    if (!code.isId3v1Code())
        return EmptyFieldText();
    // Code 7 maps to slot 0.
    return m_fields[code - 7];
}

void Id3v1TagView::setField(MP3FieldCode code, const wxString& value)
{
    wxASSERT(code.isId3v1Code());
    if (code.isId3v1Code())
        wxString(value).swap(m_fields[code - 7]); // a shorter text gives back the room of a long one
}

void Id3v1TagView::clear()
{
    for (wxString& s : m_fields)
        s.clear();
}

bool Id3v1TagView::allEmpty() const
{
    for (const wxString& s : m_fields)
        if (!s.empty())
            return false;
    return true;
}

int64_t Id3v1TagView::memSize() const
{
    return ArrayStringMemSize(m_fields) + 20;
}
