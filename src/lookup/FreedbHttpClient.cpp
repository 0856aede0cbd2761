/*
 * Builds and sends freedb CDDB requests. The constructor fixes the default and alternative servers
 * and their display names. It also builds the request path that goes around each command, with the
 * hello user and host percent-encoded once. setHost picks a server by display name. query and read
 * add their command words and fetch the reply through getText.
 */
#include "lookup/FreedbHttpClient.h"

#include "lookup/LookupSettings.h"

#include <utility>

namespace
{

// Everything but letters, digits and "-._~" as %XX of its UTF-8 bytes.
wxString PercentEncoded(const wxString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    const wxScopedCharBuffer utf8 = text.utf8_str();
    wxString out;
    for (size_t i = 0; i < utf8.length(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(utf8.data()[i]);
        // Unreserved bytes pass unchanged and every other UTF-8 byte becomes %XX: "a b" gives
        // "a%20b", and "é" (C3 A9) gives "%C3%A9".
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~')
            out += wxUniChar(c);
        else
        {
            out += wxUniChar('%');
            out += wxUniChar(hex[c >> 4]);
            out += wxUniChar(hex[c & 15]);
        }
    }
    return out;
}

} // namespace

FreedbHttpClient::FreedbHttpClient(const LookupSettings& settings, HttpOptions options)
    : HttpClient(settings.freedbServer, std::move(options)), m_default(settings.freedbServer),
      m_alternative(settings.freedbAltServer), m_defaultName(ServerAddress::Parse(m_default).name()),
      m_alternativeName(ServerAddress::Parse(m_alternative).name()),
      m_pathHead(wxS("/~cddb/cddb.cgi?cmd=")),
      m_pathTail(wxS("&hello=") + PercentEncoded(settings.helloUser) + wxS("+") + PercentEncoded(settings.helloHost) +
                 wxS("+LVX+v1.8&proto=6"))
{
    // The user chooses by these texts: two servers with the same name (http and https
    // of one host) are told apart by their addresses.
    const ServerAddress def = ServerAddress::Parse(m_default);
    const ServerAddress alt = ServerAddress::Parse(m_alternative);
    if (!m_defaultName.empty() && m_defaultName == m_alternativeName && def.url() != alt.url())
    {
        m_defaultName = def.url();
        m_alternativeName = alt.url();
    }
}

void FreedbHttpClient::setHost(const wxString& serverText)
{
    // An empty alternative name never matches, so an empty or unknown text selects the default.
    const bool alternative = !m_alternativeName.empty() && serverText == m_alternativeName;
    HttpClient::setHost(alternative ? m_alternative : m_default);
}

bool FreedbHttpClient::query(const wxString& args, wxString& reply)
{
    // args goes out unencoded, e.g. cmd=cddb+query+ab12cd34+2+150+9000+300.
    return getText(makePath(wxS("cddb+query+") + args), reply);
}

bool FreedbHttpClient::read(const wxString& discId, const wxString& category, wxString& reply)
{
    // Category comes before the disc identifier, as in "cddb+read+rock+ab12cd34".
    return getText(makePath(wxS("cddb+read+") + category + wxS("+") + discId), reply);
}

wxString FreedbHttpClient::makePath(const wxString& command) const
{
    // e.g. "/~cddb/cddb.cgi?cmd=cddb+read+rock+ab12cd34&hello=user+host+LVX+v1.8&proto=6".
    return m_pathHead + command + m_pathTail;
}
