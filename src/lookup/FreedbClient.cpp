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
    : m_http(std::make_unique<FreedbHttpClient>(settings, std::move(options)))
{
}

FreedbClient::~FreedbClient() = default;

void FreedbClient::setServer(const wxString& server)
{
    m_http->setHost(server);
}

void FreedbClient::setToc(std::shared_ptr<CDTocCreator> creator)
{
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

bool FreedbClient::fetched(bool ok)
{
    if (!ok)
    {
        // A request asked for while another runs fails without an error of its own.
        const wxString error = m_http->lastError();
        m_lastError = error.empty() || !m_http->error() ? wxString(LookupError::NoData) : error;
    }
    return ok;
}

std::unique_ptr<QueryResponse> FreedbClient::query()
{
    if (m_discId.empty())
    {
        m_lastError = LookupError::NoData;
        return nullptr;
    }
    wxString reply;
    if (!fetched(m_http->query(queryString(), reply)))
        return nullptr;
    auto response = std::make_unique<FreedbQueryResponse>(reply);
    if (response->error())
    {
        m_lastError = LookupError::NoData;
        return nullptr;
    }
    return response;
}

std::unique_ptr<ReadResponse> FreedbClient::read(const wxString& discId, const wxString& genre)
{
    // Both go into the request path.
    if (!Cddb::IsDiscId(discId.ToStdWstring()) || !Cddb::IsCategory(genre.ToStdWstring()))
    {
        m_lastError = LookupError::NoData;
        return nullptr;
    }
    wxString reply;
    if (!fetched(m_http->read(discId, genre, reply)))
        return nullptr;
    return AcceptRead(std::make_unique<FreedbReadResponse>(reply), m_lastError);
}

void FreedbClient::stop()
{
    m_http->abort();
}
