#pragma once

#include <wx/string.h>

class ConfigEx;
struct HttpOptions;

// A lookup server: "http://host[:port]" or "https://host[:port]" (a "/" may end it).
// Anything else (another scheme, no host, a user name, a path, a bad port) is not set.
class ServerAddress
{
public:
    ServerAddress() = default;
    static ServerAddress Parse(const wxString& text);

    bool isSet() const { return !m_host.empty(); }
    bool isHttps() const { return m_https; }
    // A name or IPv4 address, or an IPv6 address in brackets.
    const wxString& host() const { return m_host; }
    // The given port, else the scheme's (80, 443).
    int port() const { return m_port; }
    // "scheme://host:port"; empty when not set.
    wxString url() const;
    // The host, with ":port" when the port is not the scheme's; empty when not set.
    wxString name() const;

private:
    bool m_https = false;
    wxString m_host;
    int m_port = 0;
};

// The lookup's settings, read once when the lookup dialog is built and handed to the
// clients (tests build their own). Keys live under "/Lookup/".
struct LookupSettings
{
    // Certificates (PEM) trusted besides the system's store, for a server with a
    // certificate of its own ("/Lookup/caFile"). Certificates and host names are always
    // checked.
    wxString caFile;

    // The freedb servers: the default ("/Lookup/freedb/server") and the alternative
    // ("/Lookup/freedb/altServer").
    wxString freedbServer = wxS("https://gnudb.gnudb.org");
    wxString freedbAltServer = wxS("http://freedb.dbpoweramp.com");
    // The two halves of the address a CDDB request names in its hello, which some
    // servers want registered ("/Lookup/freedb/helloUser", "/Lookup/freedb/helloHost").
    // An empty setting keeps the default.
    wxString helloUser = wxS("user");
    wxString helloHost = wxS("localhost");

    // The MusicBrainz web service ("/Lookup/musicbrainz/server").
    wxString musicBrainzServer = wxS("https://musicbrainz.org");
    // The cover services, off while not set: the Discogs server that answers a release
    // as XML ("/Lookup/discogs/server"), and the store's signed item lookup: its server
    // and the keys of the user's account ("/Lookup/store/server", ".../accessKey",
    // ".../secretKey", ".../associateTag"). Keys are never logged nor shown. The store's
    // images are fetched from its server or from the hosts listed, separated by commas
    // or spaces, as "host" or "host:port" ("/Lookup/store/imageHosts").
    wxString discogsServer;
    wxString storeServer;
    wxString storeAccessKey;
    wxString storeSecretKey;
    wxString storeAssociateTag;
    wxString storeImageHosts;
    // A store key is at most this long, as the hello's halves are: no account has a
    // longer one, and every lookup signs and sends the keys. Read takes none of the
    // three when one is longer, and notes that here.
    static constexpr size_t MaxStoreKeyChars = 255;
    bool storeKeyTooLong = false;

    static LookupSettings Read(const ConfigEx& config);
    // The HTTP options these settings give (the waiting hook is the caller's).
    HttpOptions httpOptions() const;
};
