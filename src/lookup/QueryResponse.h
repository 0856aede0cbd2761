#pragma once

#include <wx/string.h>

// The matches of a lookup's query step, one row per album found. Immutable once
// built; the caller of CDDBClient::query owns it. An index outside 0 .. size()-1
// answers "".
class QueryResponse
{
public:
    virtual int size() const = 0;
    virtual wxString genre(int index) const = 0;
    virtual wxString discId(int index) const = 0;
    virtual wxString artist(int index) const = 0;
    virtual wxString album(int index) const = 0;
    virtual wxString year(int index) const = 0;
    virtual ~QueryResponse() = default;
};
