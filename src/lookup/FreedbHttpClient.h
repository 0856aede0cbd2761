#pragma once

#include <wx/string.h>

#include "lookup/HttpClient.h"

struct LookupSettings;

// The HTTP side of the freedb client: CDDB commands as GET requests to
// "/~cddb/cddb.cgi?cmd=<command>&hello=<user>+<host>+LVX+v1.8&proto=6" at the default
// or the alternative freedb server. The two halves of the hello are percent-encoded;
// the command goes out as given, its "+" signs standing for the spaces of the CDDB
// command line.
class FreedbHttpClient : public HttpClient
{
public:
    FreedbHttpClient(const LookupSettings& settings, HttpOptions options);

    // The texts that name the two servers to the user (ServerAddress::name; the
    // addresses, ServerAddress::url, when the two names are equal and the servers not).
    const wxString& defaultName() const { return m_defaultName; }
    const wxString& alternativeName() const { return m_alternativeName; }

    // The alternative server when the text equals its name exactly, else the default.
    void setHost(const wxString& serverText) override;

    // "cddb query <args>" and "cddb read <category> <discId>"; false (with the HTTP
    // client's error) when the request failed.
    bool query(const wxString& args, wxString& reply);
    bool read(const wxString& discId, const wxString& category, wxString& reply);

    wxString makePath(const wxString& command) const;

private:
    wxString m_default;
    wxString m_alternative;
    wxString m_defaultName;
    wxString m_alternativeName;
    // The request path before and after the command.
    wxString m_pathHead;
    wxString m_pathTail;
};
