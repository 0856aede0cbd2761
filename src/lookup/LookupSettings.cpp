/*
 * Parses the lookup servers' base addresses into scheme, host and port, and formats them back as a
 * full address or a short name. It also reads the lookup settings from the configuration on top of
 * the struct's defaults and derives the HTTP options. Parse accepts only http or https, a host of
 * plain name characters or a bracketed IPv6 address, and an optional port. Anything else gives a
 * default ServerAddress, whose empty host makes isSet false.
 */
#include "lookup/LookupSettings.h"

#include "core/ConfigEx.h"
#include "lookup/HttpClient.h"

#include <string>

namespace
{

bool IsHostChar(wxUniChar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

bool IsIpv6Char(wxUniChar c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

// 1 to 65535 in decimal digits; 0 when the text is not such a number.
int ParsePort(const wxString& text)
{
    // More than five digits cannot be a port, and this also keeps the sum far from int overflow;
    // "65536" passes here but is refused at the end.
    if (text.empty() || text.length() > 5)
        return 0;
    int port = 0;
    for (wxUniChar c : text)
    {
        if (c < '0' || c > '9')
            return 0;
        port = port * 10 + static_cast<int>(c.GetValue() - '0');
    }
    return port <= 65535 ? port : 0;
}

} // namespace

ServerAddress ServerAddress::Parse(const wxString& text)
{
    wxString rest = text;
    rest.Trim(true).Trim(false);
    ServerAddress a;
    const wxString lower = rest.Lower();
    // The scheme is matched on a lowered copy but erased from `rest`, so the host keeps its case.
    if (lower.StartsWith(wxS("https://")))
    {
        a.m_https = true;
        rest.erase(0, 8);
    }
    else if (lower.StartsWith(wxS("http://")))
        rest.erase(0, 7);
    else
        return ServerAddress();
    if (rest.EndsWith(wxS("/")))
        rest.RemoveLast();

    wxString host;
    wxString port;
    if (rest.StartsWith(wxS("[")))
    {
        const size_t close = rest.find(wxS(']'));
        // Demands at least two characters inside the brackets: "[::]" has its ']' at 3.
        if (close == wxString::npos || close < 3)
            return ServerAddress();
        host = rest.substr(0, close + 1);
        for (size_t i = 1; i < close; ++i)
            if (!IsIpv6Char(host[i]))
                return ServerAddress();
        rest.erase(0, close + 1);
        // Only ":port" may follow the bracket; StartsWith puts the text after the colon into
        // `port`.
        if (!rest.empty() && !rest.StartsWith(wxS(":"), &port))
            return ServerAddress();
    }
    else
    {
        const size_t colon = rest.find(wxS(':'));
        // Without a colon, substr up to npos takes all of `rest`; a user name's '@' or a path's
        // '/' then fails IsHostChar.
        host = rest.substr(0, colon);
        if (colon != wxString::npos)
            port = rest.substr(colon + 1);
        for (wxUniChar c : host)
            if (!IsHostChar(c))
                return ServerAddress();
    }
    if (host.empty())
        return ServerAddress();
    a.m_port = a.m_https ? 443 : 80;
    if (!port.empty() || rest.EndsWith(wxS(":")))
    {
        a.m_port = ParsePort(port);
        if (a.m_port == 0)
            return ServerAddress();
    }
    a.m_host = host;
    return a;
}

wxString ServerAddress::url() const
{
    if (!isSet())
        return wxString();
    return (m_https ? wxS("https://") : wxS("http://")) + m_host + wxS(":") +
           wxString::FromAscii(std::to_string(m_port).c_str());
}

wxString ServerAddress::name() const
{
    if (!isSet() || m_port == (m_https ? 443 : 80))
        return m_host;
    return m_host + wxS(":") + wxString::FromAscii(std::to_string(m_port).c_str());
}

LookupSettings LookupSettings::Read(const ConfigEx& config)
{
    LookupSettings s;
    config.readString(wxS("/Lookup/caFile"), s.caFile);
    config.readString(wxS("/Lookup/freedb/server"), s.freedbServer);
    config.readString(wxS("/Lookup/freedb/altServer"), s.freedbAltServer);
    config.readString(wxS("/Lookup/musicbrainz/server"), s.musicBrainzServer);
    config.readString(wxS("/Lookup/discogs/server"), s.discogsServer);
    config.readString(wxS("/Lookup/store/server"), s.storeServer);
    for (const auto& [key, value] : {std::make_pair(wxS("/Lookup/store/accessKey"), &s.storeAccessKey),
                                     std::make_pair(wxS("/Lookup/store/secretKey"), &s.storeSecretKey),
                                     std::make_pair(wxS("/Lookup/store/associateTag"), &s.storeAssociateTag)})
        if (config.readString(key, *value) && value->length() > MaxStoreKeyChars)
            s.storeKeyTooLong = true;
    // One key over the limit clears all three, so the store is never half set up.
    if (s.storeKeyTooLong)
        for (wxString* key : {&s.storeAccessKey, &s.storeSecretKey, &s.storeAssociateTag})
            wxString().swap(*key);
    config.readString(wxS("/Lookup/store/imageHosts"), s.storeImageHosts);
    for (const auto& [key, value] : {std::make_pair(wxS("/Lookup/freedb/helloUser"), &s.helloUser),
                                     std::make_pair(wxS("/Lookup/freedb/helloHost"), &s.helloHost)})
    {
        wxString text;
        // A stored empty hello value keeps the default.
        if (config.readString(key, text) && !text.empty())
            *value = text;
    }
    return s;
}

HttpOptions LookupSettings::httpOptions() const
{
    HttpOptions o;
    // Only the certificate file comes from the settings; the other options keep HttpOptions'
    // defaults.
    o.caFile = caFile;
    return o;
}
