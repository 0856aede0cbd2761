/*
 * Provides the steps shared by the cover lookups. A subclass calls reset, adds each image address
 * with its type through addImage, then calls downloadImages. downloadImages parses each address,
 * asks its callback which server to fetch it from, downloads it through the single HttpClient, and
 * keeps each picture that reads as a cover. The address and type vectors grow together, so one
 * index names the same image in both. abort sets a flag that the download loop checks before each
 * image, and it also ends the request the client is running.
 */
#include "lookup/CoverLookup.h"

#include <wx/uri.h>

CoverLookup::CoverLookup(const wxString& server, HttpOptions options)
    : m_http(std::make_unique<HttpClient>(server, std::move(options)))
{
}

CoverLookup::~CoverLookup() = default;

void CoverLookup::abort()
{
    m_aborted = true;
    m_http->abort();
}

void CoverLookup::reset()
{
    m_urls.clear();
    m_types.clear();
    m_covers.clear();
}

void CoverLookup::addImage(const wxString& url, const wxString& type)
{
    m_urls.push_back(url);
    m_types.push_back(type);
}

bool CoverLookup::fail(const wxString& text)
{
    m_lastError = text;
    return false;
}

bool CoverLookup::ParseAddress(const wxString& text, wxURI& uri)
{
    // Checked before parsing: the parser escapes what it does not take.
    if (text.empty())
        return false;
    for (wxUniChar c : text)
        if (c <= 0x20 || c == 0x7F || c == '\\')
            return false;
    if (!uri.Create(text))
        return false;
    const wxString scheme = uri.GetScheme().Lower();
    return (scheme == wxS("http") || scheme == wxS("https")) && uri.HasServer() && !uri.GetServer().empty() &&
           !uri.HasUserInfo() && uri.GetPath().StartsWith(wxS("/"));
}

bool CoverLookup::FitsSide(const wxString& text)
{
    // At most six digits keep the sum far inside a long's range; "0900" reads as 900 and passes,
    // "901" and "" fail.
    if (text.empty() || text.length() > 6)
        return false;
    long value = 0;
    for (wxUniChar c : text)
    {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<long>(c.GetValue() - '0');
    }
    return value <= 900;
}

wxString CoverLookup::Origin(const wxURI& uri)
{
    wxString origin = uri.GetScheme().Lower() + wxS("://") + uri.GetServer();
    if (uri.HasPort())
        origin += wxS(":") + uri.GetPort();
    return origin;
}

void CoverLookup::downloadImages(const std::function<bool(const wxURI& uri, wxString& server)>& server)
{
    // Only the first MaxImages addresses are tried; with 25 addresses, 20 are tried even when some
    // of them are skipped.
    const size_t count = std::min(m_urls.size(), MaxImages);
    for (size_t i = 0; i < count && !m_aborted; ++i)
    {
        wxURI uri;
        wxString origin;
        if (!ParseAddress(m_urls[i], uri) || !server(uri, origin))
            continue;
        // Only the path is requested, at the server the callback chose, so the host written in the
        // address counts only through that callback.
        m_http->setHost(origin);
        wxString type;
        std::string bytes;
        int announced = 0;
        // A failed download is skipped here without setting this object's error.
        if (!m_http->getImage(uri.GetPath(), type, bytes, &announced))
            continue;
        Cover cover = Cover::fromBytes(std::move(bytes), type);
        if (!cover.isOk())
            continue;
        cover.setPictureType(m_types[i] == wxS("primary") ? 3 : 0);
        cover.setDataSize(announced);
        m_covers.push_back(cover);
        // The cover is already in m_covers when the optional callback sees it.
        if (m_arrived)
            m_arrived(cover);
    }
}
