#pragma once

#include <deque>
#include <wx/string.h>

#include "lookup/CddbText.h"
#include "lookup/QueryResponse.h"

// The matches of a CDDB query reply, parsed when built: 200 (one exact match on the
// status line), 202 (none), 210 and 211 (a list of "category discid artist / title"
// lines up to "."; a line of another form, or no ".", fails the whole list). A title
// without " / " is the artist's too. Any other reply, and a 200 line of another form
// or without its line break, fails the parse, which error() tells the client that
// built it. A freedb match has no year.
class FreedbQueryResponse : public QueryResponse
{
public:
    explicit FreedbQueryResponse(const wxString& reply);

    bool error() const { return m_error; }
    // The reply's status code; -1 when it has none.
    int status() const { return m_status; }

    int size() const override { return static_cast<int>(m_discIds.size()); }
    // The freedb category.
    wxString genre(int index) const override;
    wxString discId(int index) const override;
    wxString artist(int index) const override;
    // The title of the album.
    wxString album(int index) const override;
    wxString year(int) const override { return wxString(); }

private:
    void parse(const wxString& reply);
    void parseMatches(const wxString& reply);
    void add(const Cddb::Match& m);
    void clear();

    bool m_error = false;
    int m_status = -1;
    // Deques: a wxString is copied, never moved, when a vector grows.
    std::deque<wxString> m_categories;
    std::deque<wxString> m_discIds;
    std::deque<wxString> m_artists;
    std::deque<wxString> m_titles;
};
