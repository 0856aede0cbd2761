#include "lookup/FreedbQueryResponse.h"

#include "lookup/CddbText.h"
#include "lookup/ResponseList.h"

FreedbQueryResponse::FreedbQueryResponse(const wxString& reply)
{
    parse(reply);
}

wxString FreedbQueryResponse::genre(int index) const
{
    return ResponseItem(m_categories, index);
}

wxString FreedbQueryResponse::discId(int index) const
{
    return ResponseItem(m_discIds, index);
}

wxString FreedbQueryResponse::artist(int index) const
{
    return ResponseItem(m_artists, index);
}

wxString FreedbQueryResponse::album(int index) const
{
    return ResponseItem(m_titles, index);
}

void FreedbQueryResponse::parse(const wxString& reply)
{
    m_status = Cddb::StatusCode(reply);
    switch (m_status)
    {
    case 200:
    {
        // "200 category discid artist / title" on the status line, which ends in a line
        // break: a line cut short could still read as a match.
        Cddb::Lines lines(reply);
        std::wstring_view line;
        Cddb::Match m;
        if (Cddb::IsComplete(reply) && lines.next(line) && line.size() > 4 && line[3] == L' ' &&
            Cddb::ParseMatch(line.substr(4), m))
            add(m);
        else
            m_error = true;
        break;
    }
    case 202:
        break;
    case 210:
    case 211:
        parseMatches(reply);
        break;
    default:
        m_error = true;
    }
}

void FreedbQueryResponse::parseMatches(const wxString& reply)
{
    Cddb::Lines lines(reply);
    std::wstring_view line;
    lines.next(line); // the status line
    Cddb::Match m;
    while (lines.next(line))
    {
        if (line == L".")
            return;
        if (!Cddb::ParseMatch(line, m))
            break;
        add(m);
    }
    // A line of another form, or a list without its "." (its last line may be cut short).
    clear();
    m_error = true;
}

void FreedbQueryResponse::add(const Cddb::Match& m)
{
    m_categories.push_back(Cddb::ToWx(m.category));
    m_discIds.push_back(Cddb::ToWx(m.discId));
    m_artists.push_back(OneLine(Cddb::ToWx(m.artist)));
    m_titles.push_back(OneLine(Cddb::ToWx(m.title)));
}

void FreedbQueryResponse::clear()
{
    m_categories.clear();
    m_discIds.clear();
    m_artists.clear();
    m_titles.clear();
}
