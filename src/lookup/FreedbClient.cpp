/*
 * Runs freedb lookups over a FreedbHttpClient. setToc or setTable stores a table's disc identifier
 * and query arguments. query sends them and returns a FreedbQueryResponse when the reply parses.
 * read fetches one match and passes it through AcceptRead. Each request first checks its inputs
 * and the hello length decided at construction. fetched then turns a failed or blank transfer into
 * an error, and ReplyReason explains a reply that arrived but could not be used.
 */
#include "lookup/FreedbClient.h"

#include "lookup/CDTocCreator.h"
#include "lookup/CddbText.h"
#include "lookup/FreedbHttpClient.h"
#include "lookup/FreedbQueryResponse.h"
#include "lookup/FreedbReadResponse.h"
#include "lookup/LookupErrors.h"

#include <utility>

FreedbClient::FreedbClient(const LookupSettings& settings) : FreedbClient(settings, settings.httpOptions()) {}

FreedbClient::FreedbClient(const LookupSettings& settings, HttpOptions options)
    : m_http(std::make_unique<FreedbHttpClient>(settings, std::move(options))),
      m_helloFits(settings.helloUser.length() <= MaxHelloChars && settings.helloHost.length() <= MaxHelloChars)
{
}

FreedbClient::~FreedbClient() = default;

void FreedbClient::setServer(const wxString& server)
{
    m_http->setHost(server);
}

void FreedbClient::setToc(std::shared_ptr<CDTocCreator> creator)
{
    // Without a creator or table both values are cleared, so query fails with NoData rather than
    // sending an older disc's identifiers.
    if (creator && creator->toc())
        setTable(*creator->toc());
    else
    {
        m_discId.clear();
        m_queryArgs.clear();
    }
}

void FreedbClient::setTable(const CDToc& toc)
{
    m_discId = toc.freedbDiscId();
    m_queryArgs = toc.freedbQueryArgs();
}

wxString FreedbClient::queryString() const
{
    // e.g. discId "ab12cd34" with arguments "2+150+9000+300" gives "ab12cd34+2+150+9000+300".
    return m_discId + wxS("+") + m_queryArgs;
}

wxString FreedbClient::defaultServerName() const
{
    return m_http->defaultName();
}

wxString FreedbClient::alternativeServerName() const
{
    return m_http->alternativeName();
}

namespace
{
// Why a reply was not taken: a refusal in the protocol's own status line (a 4xx or 5xx
// code, such as a hello the server does not accept), a reply cut short, else its form.
wxString ReplyReason(const wxString& reply)
{
    const int status = Cddb::StatusCode(reply);
    // A 2xx reply cut short reads as truncated; any other 2xx, a 1xx or 3xx code, or no code reads
    // as an unknown form.
    if (status >= 200 && status <= 299 && !Cddb::IsComplete(reply))
        return wxS("the server closed the connection before the reply was complete");
    if (status < 400 || status > 599)
        return wxS("the reply is not one the lookup reads");
    // Only the status line is appended, without its line break and cut to 100 characters: "431
    // Hello refused\r\n..." adds "431 Hello refused".
    wxString line = reply.BeforeFirst(wxS('\n')).BeforeFirst(wxS('\r'));
    if (line.length() > 100)
        line.Truncate(100);
    return LookupReason::Refused + line;
}
} // namespace

void FreedbClient::setError(const wxString& text, const wxString& reason)
{
    m_lastError = text;
    m_lastErrorReason = reason;
}

bool FreedbClient::helloFits()
{
    if (!m_helloFits)
        setError(LookupError::Connect, wxString::Format(wxS("the hello user or host in the settings is longer than %d "
                                                            "characters"),
                                                        static_cast<int>(MaxHelloChars)));
    return m_helloFits;
}

bool FreedbClient::fetched(bool ok, const wxString& reply)
{
    if (!ok)
    {
        // A failed transfer takes its error text and reason from the HTTP client.
        TakeHttpError(*m_http, m_lastError, m_lastErrorReason);
        return false;
    }
    // Nothing for the parsers to read.
    if (reply.find_first_not_of(wxS(" \t\r\n")) == wxString::npos)
    {
        setError(LookupError::Parse, LookupReason::Empty);
        return false;
    }
    return true;
}

std::unique_ptr<QueryResponse> FreedbClient::query()
{
    // No table was set, so nothing is sent.
    if (m_discId.empty())
    {
        setError(LookupError::NoData);
        return nullptr;
    }
    if (!helloFits())
        return nullptr;
    wxString reply;
    const bool ok = m_http->query(queryString(), reply);
    if (!fetched(ok, reply))
        return nullptr;
    auto response = std::make_unique<FreedbQueryResponse>(reply);
    // A reply that arrived but did not parse is NoData, e.g. a 403 status or a 211 list without
    // its ".".
    if (response->error())
    {
        setError(LookupError::NoData, ReplyReason(reply));
        return nullptr;
    }
    return response;
}

std::unique_ptr<ReadResponse> FreedbClient::read(const wxString& discId, const wxString& genre)
{
    // Both go into the request path.
    if (!Cddb::IsDiscId(discId.ToStdWstring()) || !Cddb::IsCategory(genre.ToStdWstring()))
    {
        setError(LookupError::NoData);
        return nullptr;
    }
    if (!helloFits())
        return nullptr;
    wxString reply;
    const bool ok = m_http->read(discId, genre, reply);
    if (!fetched(ok, reply))
        return nullptr;
    // When AcceptRead gives nothing back, only the reason is filled in here, from the reply's
    // status line or form.
    auto response = AcceptRead(std::make_unique<FreedbReadResponse>(reply), m_lastError);
    if (!response)
        m_lastErrorReason = ReplyReason(reply);
    return response;
}

void FreedbClient::stop()
{
    // The HTTP client ignores this unless a request is running.
    m_http->abort();
}
