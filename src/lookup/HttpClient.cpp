#include "lookup/HttpClient.h"

#include "core/AppNames.h"
#include "core/Utf8Step.h"
#include "lookup/LookupErrors.h"
#include "lookup/XmlReply.h"
#include "picture/PictureImage.h"
#include "tag/ImageInfo.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <curl/curl.h>
#include <cctype>
#include <cerrno>
#include <memory>
#include <arpa/inet.h>
#include <cstdlib>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <strings.h>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

// How often a waiting request runs the hook (milliseconds).
constexpr int PollMs = 20;
// All headers of one reply together; a server that sends more is refused.
constexpr size_t MaxHeaderBytes = 65536;

void InitCurl()
{
    static const bool done = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)done;
}

bool HasLineBreak(const std::string& s)
{
    return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

std::string Trimmed(const char* data, size_t size)
{
    size_t b = 0;
    size_t e = size;
    while (b < e && (data[b] == ' ' || data[b] == '\t'))
        ++b;
    while (e > b && (data[e - 1] == ' ' || data[e - 1] == '\t' || data[e - 1] == '\r' || data[e - 1] == '\n'))
        --e;
    return std::string(data + b, e - b);
}

bool NameIs(const std::string& name, const char* wanted)
{
    return strcasecmp(name.c_str(), wanted) == 0;
}

// A whole decimal number that fits; false for anything else ("", "12a", "-1", "+1").
bool ParseLength(const std::string& text, uint64_t& out)
{
    if (text.empty() || text.size() > 18)
        return false;
    uint64_t v = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    out = v;
    return true;
}

// UTF-8 as RFC 3629 has it (Utf8Step).
bool IsStrictUtf8(const std::string& s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    for (size_t at = 0; at < s.size();)
    {
        char32_t c = 0;
        at += Utf8Step(p + at, s.size() - at, false, c);
        if (c == kNotUtf8)
            return false;
    }
    return true;
}

// The request target: the path as UTF-8, starting with "/" (so it never names another
// host), with spaces, control bytes, "#" and bytes above ASCII percent-encoded.
std::string RequestTarget(const wxString& path)
{
    const wxScopedCharBuffer utf8 = path.utf8_str();
    std::string out;
    if (!path.StartsWith(wxS("/")))
        out += '/';
    static const char hex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < utf8.length(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(utf8.data()[i]);
        if (c <= 0x20 || c >= 0x7F || c == '#')
        {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
        else
            out += static_cast<char>(c);
    }
    return out;
}

// A text of the server's for a reason line: printable ASCII only, and short.
std::string Printable(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (out.size() >= 100)
            break;
        if (c >= 0x20 && c < 0x7F)
            out += c;
    }
    return out;
}

// The host a Location header names: that of an absolute address ("http://host:port/..."
// or "//host/..."), else the server's own.
std::string RedirectHost(const std::string& location, const std::string& server)
{
    size_t begin = location.find("//");
    const size_t colon = location.find(':');
    const bool absolute =
        begin != std::string::npos &&
        (begin == 0 || (colon + 1 == begin && location.find_first_of("/?#") == begin));
    if (!absolute)
        return server;
    begin += 2;
    const size_t end = std::min(location.find_first_of("/?#", begin), location.size());
    std::string host = location.substr(begin, end - begin);
    const size_t at = host.rfind('@');
    if (at != std::string::npos)
        host.erase(0, at + 1);
    return host;
}

wxString RedirectReason(const std::string& location, const wxString& server)
{
    const std::string host = Printable(RedirectHost(location, std::string(server.utf8_str())));
    if (location.empty() || host.empty())
        return wxS("the server redirected the request, and redirects are not followed");
    return wxS("the server redirected the request to ") + wxString::FromAscii(host.c_str()) +
           wxS(", and redirects are not followed");
}

wxString Seconds(long seconds)
{
    return wxString::Format(seconds == 1 ? wxS("%ld second") : wxS("%ld seconds"), seconds);
}

// A wait a server asks for, in seconds, minutes or hours (rounded up).
wxString WaitText(uint64_t seconds)
{
    const auto count = [](uint64_t n, const wxChar* one, const wxChar* many) {
        return wxString::Format(n == 1 ? one : many, static_cast<unsigned long long>(n));
    };
    if (seconds < 120)
        return count(seconds, wxS("%llu second"), wxS("%llu seconds"));
    if (seconds < 2 * 3600)
        return count((seconds + 59) / 60, wxS("%llu minute"), wxS("%llu minutes"));
    return count((seconds + 3599) / 3600, wxS("%llu hour"), wxS("%llu hours"));
}

// When a server that is busy wants the next request, from its Retry-After (a number of
// seconds or a date, shown as sent).
wxString RetryText(const std::string& retryAfter)
{
    uint64_t seconds = 0;
    if (ParseLength(retryAfter, seconds))
        return wxS("try again in ") + WaitText(seconds);
    const std::string date = Printable(retryAfter);
    if (!date.empty())
        return wxS("try again after ") + wxString::FromAscii(date.c_str());
    return wxS("try again later");
}

// The first content coding of a Content-Encoding value (a list of codings) that is not
// among `accepted` (a list as sent in Accept-Encoding) nor "identity"; "" for none.
// "x-gzip" is gzip.
std::string UnaskedCoding(const std::string& codings, const std::string& accepted)
{
    const auto items = [](const std::string& list) {
        std::vector<std::string> out;
        size_t begin = 0;
        while (begin <= list.size())
        {
            const size_t end = std::min(list.find(',', begin), list.size());
            std::string item = Trimmed(list.data() + begin, end - begin);
            item.erase(std::min(item.find(';'), item.size()));   // a quality value
            std::transform(item.begin(), item.end(), item.begin(),
                           [](unsigned char c) { return static_cast<char>(tolower(c)); });
            if (item == "x-gzip")
                item = "gzip";
            if (!item.empty())
                out.push_back(item);
            begin = end + 1;
        }
        return out;
    };
    const std::vector<std::string> asked = items(accepted);
    for (const std::string& coding : items(codings))
        if (coding != "identity" && std::find(asked.begin(), asked.end(), coding) == asked.end())
            return coding;
    return std::string();
}

// An environment variable's value; "" when it is not set.
std::string Env(const char* name)
{
    const char* value = getenv(name);
    return value ? std::string(value) : std::string();
}

// Whether an entry of no_proxy names the host, as libcurl matches them: a name and the
// names under it (a leading "." changes nothing), an IPv4 address or network
// ("10.0.0.0/8"), or another address as written.
bool NoProxyEntryMatches(std::string entry, std::string host)
{
    while (!entry.empty() && entry.back() == '.')
        entry.pop_back();
    while (!host.empty() && host.back() == '.')
        host.pop_back();
    in_addr hostAddress{};
    if (inet_pton(AF_INET, host.c_str(), &hostAddress) == 1)
    {
        const size_t slash = entry.find('/');
        in_addr network{};
        if (inet_pton(AF_INET, entry.substr(0, slash).c_str(), &network) != 1)
            return false;
        long bits = 32;
        if (slash != std::string::npos)
        {
            char* end = nullptr;
            bits = strtol(entry.c_str() + slash + 1, &end, 10);
            if (*end || end == entry.c_str() + slash + 1 || bits < 0 || bits > 32)
                return false;
        }
        const uint32_t mask = bits == 0 ? 0 : ~uint32_t(0) << (32 - bits);
        return (ntohl(hostAddress.s_addr) & mask) == (ntohl(network.s_addr) & mask);
    }
    if (!entry.empty() && entry.front() == '.')
        entry.erase(0, 1);
    if (entry.empty() || entry.size() > host.size())
        return false;
    const size_t at = host.size() - entry.size();
    return strcasecmp(host.c_str() + at, entry.c_str()) == 0 && (at == 0 || host[at - 1] == '.');
}

bool NoProxyMatches(const std::string& list, const std::string& host)
{
    size_t begin = 0;
    while (begin < list.size())
    {
        size_t end = list.find_first_of(", ", begin);
        if (end == std::string::npos)
            end = list.size();
        const std::string entry = list.substr(begin, end - begin);
        if (entry == "*" || (!entry.empty() && NoProxyEntryMatches(entry, host)))
            return true;
        begin = end + 1;
    }
    return false;
}

// The proxy a request to the host goes through, from the variables libcurl reads
// (http_proxy in lower case only, https_proxy or HTTPS_PROXY, then all_proxy or
// ALL_PROXY; no_proxy or NO_PROXY exempts hosts); "" for none. The program hands it
// to libcurl itself, so that a failure can name the proxy it really used.
std::string ProxyFor(bool https, const std::string& host)
{
    std::string exempt = Env("no_proxy");
    if (exempt.empty())
        exempt = Env("NO_PROXY");
    if (NoProxyMatches(exempt, host))
        return std::string();
    std::string proxy = https ? Env("https_proxy") : Env("http_proxy");
    if (proxy.empty() && https)
        proxy = Env("HTTPS_PROXY");
    if (proxy.empty())
        proxy = Env("all_proxy");
    if (proxy.empty())
        proxy = Env("ALL_PROXY");
    return proxy;
}

// A proxy's address without its scheme and path: [user[:password]@]host[:port].
std::string ProxyAuthority(const std::string& proxy)
{
    std::string authority = proxy;
    const size_t scheme = authority.find("://");
    if (scheme != std::string::npos)
        authority.erase(0, scheme + 3);
    authority.erase(std::min(authority.find_first_of("/?#"), authority.size()));
    return authority;
}

// A proxy's address for a message: its host and port, without scheme, user or password.
wxString ProxyName(const std::string& proxy)
{
    std::string name = ProxyAuthority(proxy);
    const size_t at = name.rfind('@');
    if (at != std::string::npos)
        name.erase(0, at + 1);
    return wxString::FromAscii(Printable(name).c_str());
}

// A proxy that answered 407: it wants a user name and password, or did not take the
// ones its address gave.
wxString ProxyAuthReason(const std::string& proxy)
{
    return wxS("the proxy ") + ProxyName(proxy) +
           (ProxyAuthority(proxy).find('@') == std::string::npos
                ? wxS(" asks for a user name and password")
                : wxS(" did not accept the user name and password in its address"));
}

// Why a request that never reached the server failed.
wxString ConnectReason(CURL* h, CURLcode result, const char* curlError, long timeoutSeconds,
                       const std::string& proxy)
{
    const wxString proxyName = proxy.empty() ? wxString() : wxS("the proxy ") + ProxyName(proxy);
    // The proxy's answer to the tunnel asked for (https).
    long tunnel = 0;
    curl_easy_getinfo(h, CURLINFO_HTTP_CONNECTCODE, &tunnel);
    if (!proxy.empty() && tunnel == 407)
        return ProxyAuthReason(proxy);
    if (!proxy.empty() && tunnel >= 300)
        return proxyName + wxString::Format(wxS(" refused to connect to the server (status %ld)"), tunnel);
    // A proxy that closed the connection before it answered the tunnel asked for.
    if (!proxy.empty() && tunnel == 0 &&
        (result == CURLE_RECV_ERROR || result == CURLE_GOT_NOTHING || result == CURLE_SEND_ERROR))
        return proxyName + wxS(" closed the connection without connecting to the server");
    switch (result)
    {
    case CURLE_COULDNT_RESOLVE_PROXY:
        if (!proxy.empty())
            return wxS("the name of ") + proxyName + wxS(" could not be looked up");
        return wxS("the server's name could not be looked up");
    case CURLE_COULDNT_RESOLVE_HOST:
        return wxS("the server's name could not be looked up");
    case CURLE_COULDNT_CONNECT:
    {
        // With a proxy, the connection that failed is the one to the proxy.
        long error = 0;
        curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &error);
        if (error == ECONNREFUSED)
            return proxy.empty() ? wxS("the server refused the connection") : proxyName + wxS(" refused the connection");
        return proxy.empty() ? wxS("the server cannot be reached") : proxyName + wxS(" cannot be reached");
    }
    case CURLE_OPERATION_TIMEDOUT:
        return wxS("the server did not answer within ") + Seconds(timeoutSeconds);
    case CURLE_PEER_FAILED_VERIFICATION:
    {
        // The name is checked by OpenSSL or, after the chain, by libcurl itself ("...
        // does not match target host name").
        long verify = X509_V_OK;
        curl_easy_getinfo(h, CURLINFO_SSL_VERIFYRESULT, &verify);
        if (verify == X509_V_ERR_HOSTNAME_MISMATCH || verify == X509_V_ERR_IP_ADDRESS_MISMATCH ||
            strstr(curlError, "target host name"))
            return wxS("the server's certificate names another host");
        if (verify == X509_V_ERR_CERT_HAS_EXPIRED)
            return wxS("the server's certificate has expired");
        // Mostly a clock that is behind.
        if (verify == X509_V_ERR_CERT_NOT_YET_VALID)
            return wxS("the server's certificate is not valid yet (is this computer's clock right?)");
        return wxS("the server's certificate is not trusted");
    }
    case CURLE_SSL_CACERT_BADFILE:
        return wxS("the file of trusted certificates (caFile) cannot be read");
    case CURLE_SSL_CONNECT_ERROR:
        if (!proxy.empty())
            return wxS("the secure connection through ") + proxyName + wxS(" could not be set up");
        return wxS("the secure connection could not be set up");
    default:
        if (!proxy.empty())
            return wxString::FromUTF8(curl_easy_strerror(result)) + wxS(" (through ") + proxyName + wxS(")");
        return wxString::FromUTF8(curl_easy_strerror(result));
    }
}

// Why a request failed once it had reached the server.
wxString ReadReason(CURLcode result, const char* curlError)
{
    // libcurl reports a chunk size that does not read ("invalid chunk size: ...",
    // "... in chunked-encoding") as a failed receive.
    if (strcasestr(curlError, "chunk"))
        return wxS("the reply is malformed (its chunked encoding does not read)");
    switch (result)
    {
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return wxS("the server closed the connection before the reply was complete");
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return wxS("the reply is not HTTP");
    case CURLE_BAD_CONTENT_ENCODING:
        return wxS("the reply's compression is damaged");
    default:
        return wxString::FromUTF8(curl_easy_strerror(result));
    }
}

// The index under which a TLS context keeps the flag that the server asked for a
// client certificate.
int AskedIndex()
{
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// The program has no certificate of its own: it notes that the server asked for one.
int ClientCertCallback(SSL* ssl, X509**, EVP_PKEY**)
{
    if (auto* asked = static_cast<bool*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), AskedIndex())))
        *asked = true;
    return 0;
}

// `user` is the flag.
CURLcode SslContextCallback(CURL*, void* context, void* user)
{
    auto* ctx = static_cast<SSL_CTX*>(context);
    SSL_CTX_set_ex_data(ctx, AskedIndex(), user);
    SSL_CTX_set_client_cert_cb(ctx, ClientCertCallback);
    return CURLE_OK;
}

struct CurlEasyDeleter
{
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct CurlMultiDeleter
{
    void operator()(CURLM* h) const { curl_multi_cleanup(h); }
};
struct CurlListDeleter
{
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

} // namespace

// The state of one request, shared with libcurl's callbacks.
struct HttpClient::Transfer
{
    enum Kind
    {
        Text,
        Image
    };

    Transfer(Kind k, const HttpOptions& o) : kind(k), options(o) {}

    // Called once the final reply's headers are in: whether to read its body.
    bool acceptHeaders();
    bool takeBody(const char* data, size_t size);
    bool takeHeader(const char* data, size_t size);

    const Kind kind;
    const HttpOptions& options;
    wxString host;
    wxString serverName;        // the host, and the port when it is not the scheme's
    std::string proxy;          // the proxy the request goes through; "" for none
    std::string accepted;       // the content codings asked for

    bool connected = false;     // the request went out: failures now are failed reads
    Clock::time_point lastData; // the last time anything arrived
    size_t headerBytes = 0;
    size_t bodyBytes = 0;       // everything that arrived, kept or not

    int status = 0;
    std::string statusText;     // the status line after the version, for a reason
    bool headersDone = false;
    bool hasLength = false;
    std::string lengthText;
    std::string contentType;
    std::string location;
    std::string codings;        // Content-Encoding, all its lines
    std::string retryAfter;
    size_t trailerBytes = 0;
    bool typeRead = false;      // the content type reached the caller's text
    uint64_t announced = 0;     // the Content-Length of an accepted image

    std::string body;
    const wxChar* refusal = nullptr; // the error of a reply refused by the callbacks
    wxString refusalReason;
    bool certificateAsked = false; // the server asked for a client certificate
    char curlError[CURL_ERROR_SIZE] = {};
};

bool HttpClient::Transfer::takeHeader(const char* data, size_t size)
{
    headerBytes += size;
    lastData = Clock::now();
    if (headersDone)
    {
        // Trailers, bounded as the headers are.
        trailerBytes += size;
        if (trailerBytes <= MaxHeaderBytes)
            return true;
        refusal = LookupError::NoData;
        refusalReason = wxS("the reply's trailer is too long");
        return false;
    }
    if (headerBytes > MaxHeaderBytes)
    {
        refusal = LookupError::NoData;
        refusalReason = wxS("the reply's headers are too long");
        return false;
    }
    if (size >= 5 && std::equal(data, data + 5, "HTTP/"))
    {
        // A new reply (after an interim one): its own status and headers.
        const char* sp = static_cast<const char*>(memchr(data, ' ', size));
        status = 0;
        statusText.clear();
        if (sp && sp + 3 < data + size)
        {
            for (int i = 1; i <= 3; ++i)
                status = status * 10 + (sp[i] >= '0' && sp[i] <= '9' ? sp[i] - '0' : 0);
            statusText = Printable(Trimmed(sp + 1, static_cast<size_t>(data + size - sp - 1)));
        }
        hasLength = false;
        lengthText.clear();
        contentType.clear();
        location.clear();
        codings.clear();
        retryAfter.clear();
        return true;
    }
    const std::string line = Trimmed(data, size);
    if (line.empty())
        return status < 200 || acceptHeaders();
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
        return true;
    const std::string name = Trimmed(line.data(), colon);
    const std::string value = Trimmed(line.data() + colon + 1, line.size() - colon - 1);
    if (NameIs(name, "Content-Length"))
    {
        hasLength = true;
        lengthText = value;
    }
    else if (NameIs(name, "Content-Type"))
        contentType = value;
    else if (NameIs(name, "Location"))
        location = value;
    else if (NameIs(name, "Content-Encoding"))
        codings += (codings.empty() ? "" : ",") + value;
    else if (NameIs(name, "Retry-After"))
        retryAfter = value;
    return true;
}

bool HttpClient::Transfer::acceptHeaders()
{
    headersDone = true;
    if (status >= 400 || status < 100)
    {
        refusal = LookupError::NoData;
        const wxString text = wxString::FromAscii(statusText.c_str());
        if (status == 407 && !proxy.empty())
        {
            refusal = LookupError::Connect;
            refusalReason = ProxyAuthReason(proxy);
        }
        else if (status >= 500)
            refusalReason = wxS("the server could not answer: ") + text;
        else if (status >= 400)
            refusalReason = LookupReason::Refused + text;
        else
            refusalReason = wxS("the reply is not HTTP");
        // A server that asks for a pause says for how long, or may.
        if (status == 429 || (status == 503 && !retryAfter.empty()))
            refusalReason += wxS(" (") + RetryText(retryAfter) + wxS(")");
        return false;
    }
    if (status >= 300 && status < 400)
    {
        refusal = LookupError::NoData;
        refusalReason = RedirectReason(location, serverName);
        return false;
    }
    // libcurl decodes only the codings asked for; any other would reach the parsers.
    if (const std::string coding = UnaskedCoding(codings, accepted); !coding.empty())
    {
        refusal = LookupError::NoData;
        refusalReason = wxS("the reply is compressed (") + wxString::FromAscii(Printable(coding).c_str()) +
                        wxS("), which the request did not ask for");
        return false;
    }
    uint64_t length = 0;
    const bool numeric = hasLength && ParseLength(lengthText, length);
    if (kind == Text)
    {
        if (numeric && length > options.maxTextBytes)
        {
            refusal = LookupError::TooLarge;
            return false;
        }
        if (numeric)
            body.reserve(static_cast<size_t>(length));
        return true;
    }
    // An image: its length first (the reader counts on it), then its type.
    if (!numeric)
    {
        refusal = LookupError::NoData;
        refusalReason = wxS("the picture's size is not announced");
        return false;
    }
    if (length > options.maxImageBytes)
    {
        refusal = LookupError::ImageTooBig;
        return false;
    }
    announced = length;
    typeRead = true;
    if (contentType != "image/jpeg" && contentType != "image/png")
    {
        refusal = LookupError::ImageFormat;
        return false;
    }
    body.reserve(static_cast<size_t>(length));
    return true;
}

bool HttpClient::Transfer::takeBody(const char* data, size_t size)
{
    bodyBytes += size;
    lastData = Clock::now();
    const size_t limit = kind == Text ? options.maxTextBytes : static_cast<size_t>(announced);
    if (size > limit - std::min(limit, body.size()))
    {
        refusal = kind == Text ? LookupError::TooLarge : LookupError::NoData;
        return false;
    }
    if (body.size() + size > body.capacity())
        body.reserve(std::min(limit, std::max(body.capacity() * 2, body.size() + size)));
    body.append(data, size);
    return true;
}

size_t HttpClient::HeaderCallback(char* data, size_t size, size_t count, void* user)
{
    return static_cast<Transfer*>(user)->takeHeader(data, size * count) ? size * count : 0;
}

size_t HttpClient::WriteCallback(char* data, size_t size, size_t count, void* user)
{
    return static_cast<Transfer*>(user)->takeBody(data, size * count) ? size * count : 0;
}

int HttpClient::PrereqCallback(void* user, char*, char*, int, int)
{
    auto* t = static_cast<Transfer*>(user);
    t->connected = true;
    t->lastData = Clock::now();
    return CURL_PREREQFUNC_OK;
}

int HttpClient::ResolverStartCallback(void*, void*, void* user)
{
    const auto* t = static_cast<const Transfer*>(user);
    return t->options.mayResolve && !t->options.mayResolve(t->host) ? 1 : 0;
}

HttpClient::HttpClient(const wxString& server, HttpOptions options)
    : m_server(ServerAddress::Parse(server)), m_options(std::move(options))
{
    InitCurl();
}

HttpClient::~HttpClient() = default;

void HttpClient::setHost(const wxString& server)
{
    m_server = ServerAddress::Parse(server);
}

void HttpClient::setHeader(const wxString& name, const wxString& value)
{
    const std::string n(name.utf8_str());
    const std::string v(value.utf8_str());
    if (n.empty() || HasLineBreak(n) || HasLineBreak(v) || n.find(':') != std::string::npos)
        return;
    if (NameIs(n, "Accept-Encoding"))
    {
        m_acceptEncoding = v;
        return;
    }
    m_headers.erase(std::remove_if(m_headers.begin(), m_headers.end(),
                                   [&](const auto& h) { return NameIs(h.first, n.c_str()); }),
                    m_headers.end());
    if (!v.empty())
        m_headers.emplace_back(n, v);
}

void HttpClient::abort()
{
    if (m_busy)
        m_abort = true;
}

bool HttpClient::fail(const wxChar* text, const wxString& reason)
{
    m_error = true;
    m_lastError = text;
    m_errorReason = reason;
    return false;
}

bool HttpClient::perform(const wxString& path, Transfer& t)
{
    if (m_busy)
        return false; // asked for from the waiting hook: the running request goes on
    m_error = false;
    m_lastError.clear();
    m_errorReason.clear();
    m_bytesRead = 0;
    m_status = 0;
    if (!m_server.isSet())
        return fail(LookupError::Connect, LookupReason::NotSet);

    std::unique_ptr<CURL, CurlEasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, CurlMultiDeleter> multi(curl_multi_init());
    if (!easy || !multi)
        return fail(LookupError::Connect);

    std::string host(m_server.host().utf8_str());
    t.host = m_server.host();
    t.serverName = m_server.name();
    const std::string proxy = ProxyFor(m_server.isHttps(), host);
    t.proxy = proxy;
    const std::string url = std::string(m_server.isHttps() ? "https://" : "http://") + host + ":" +
                            std::to_string(m_server.port()) + RequestTarget(path);

    curl_slist* list = nullptr;
    for (const auto& h : m_headers)
        list = curl_slist_append(list, (h.first + ": " + h.second).c_str());
    list = curl_slist_append(list, "Connection: close");
    std::unique_ptr<curl_slist, CurlListDeleter> headers(list);
    const std::string agent =
        m_options.userAgent.empty() ? std::string(GetProductName().utf8_str()) : m_options.userAgent;
    const std::string caFile(m_options.caFile.fn_str());

    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    // libcurl keeps SIGPIPE away while it works: TLS writes to a peer that left would
    // otherwise end the program.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 0L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, m_options.timeoutSeconds);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, t.curlError);
    curl_easy_setopt(h, CURLOPT_PROXY, proxy.c_str());
    // The proxy's answer to a tunnel (https) is no header of the server's reply.
    curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, SslContextCallback);
    curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, &t.certificateAsked);
    if (!caFile.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, caFile.c_str());
    // An image's length is checked here: a body longer than announced is refused.
    if (t.kind == Transfer::Image)
        curl_easy_setopt(h, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    else if (!m_acceptEncoding.empty())
    {
        curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, m_acceptEncoding.c_str());
        t.accepted = m_acceptEncoding;
    }
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, HeaderCallback);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteCallback);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, PrereqCallback);
    curl_easy_setopt(h, CURLOPT_PREREQDATA, &t);
    curl_easy_setopt(h, CURLOPT_RESOLVER_START_FUNCTION, ResolverStartCallback);
    curl_easy_setopt(h, CURLOPT_RESOLVER_START_DATA, &t);

    if (curl_multi_add_handle(multi.get(), h) != CURLM_OK)
        return fail(LookupError::Connect);

    m_busy = true;
    m_abort = false;
    const auto silence = std::chrono::seconds(m_options.timeoutSeconds);
    const auto started = Clock::now();
    const auto deadline = started + std::chrono::seconds(m_options.requestSeconds);
    const wxChar* stopped = nullptr;
    wxString stoppedReason;
    for (;;)
    {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
        {
            stopped = t.connected ? LookupError::NoData : LookupError::Connect;
            break;
        }
        if (!running)
            break;
        const auto now = Clock::now();
        if (t.connected && now - t.lastData > silence)
        {
            stopped = LookupError::NoData;
            stoppedReason = wxS("the server sent nothing for ") + Seconds(m_options.timeoutSeconds);
            break;
        }
        if (now >= deadline)
        {
            stopped = t.connected ? LookupError::NoData : LookupError::Connect;
            stoppedReason = t.connected ? wxS("the reply took longer than ") + Seconds(m_options.requestSeconds)
                                        : wxS("the server did not answer within ") + Seconds(m_options.requestSeconds);
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(std::min<long long>(PollMs, left + 1)), nullptr);
        if (m_options.waitHook)
            m_options.waitHook();
        if (m_abort)
        {
            stopped = LookupError::NoData;
            stoppedReason = LookupReason::Stopped;
            break;
        }
    }
    m_busy = false;
    m_abort = false;
    m_bytesRead = t.bodyBytes;
    m_status = t.status;

    CURLcode result = CURLE_OK;
    if (!stopped)
    {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left))
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == h)
                result = msg->data.result;
    }
    curl_multi_remove_handle(multi.get(), h);

    if (stopped)
        return fail(stopped, stoppedReason);
    if (t.refusal)
        return fail(t.refusal, t.refusalReason);
    // Over TLS 1.3 the server refuses the missing certificate after the handshake, as
    // the request goes out.
    if (result != CURLE_OK && t.certificateAsked && !t.headersDone)
        return fail(LookupError::Connect,
                    wxS("the server asks for a client certificate, which this program does not have"));
    if (result != CURLE_OK)
        return t.connected
                   ? fail(LookupError::NoData, ReadReason(result, t.curlError))
                   : fail(LookupError::Connect, ConnectReason(h, result, t.curlError, m_options.timeoutSeconds, proxy));
    if (!t.headersDone)
        return fail(LookupError::NoData, wxS("the reply ended before its headers"));
    return true;
}

bool HttpClient::getText(const wxString& path, wxString& text)
{
    Transfer t(Transfer::Text, m_options);
    if (!perform(path, t))
        return false;
    // A byte-order mark is no character of the text.
    if (t.body.compare(0, 3, "\xef\xbb\xbf") == 0)
        t.body.erase(0, 3);
    // Strict UTF-8: a reply that does not decode whole is not a text, nor is one whose
    // first character takes a NUL byte (UTF-16 or UTF-32 without a byte-order mark).
    if (!IsStrictUtf8(t.body) || t.body.find('\0') < 2)
        return fail(LookupError::NoData, wxS("the reply is not UTF-8 text"));
    wxString decoded = wxString::FromUTF8(t.body.data(), t.body.size());
    if (decoded.length() > m_options.maxTextChars)
        return fail(LookupError::TooLarge);
    text = std::move(decoded);
    return true;
}

bool HttpClient::getBytes(const wxString& path, std::string& bytes)
{
    Transfer t(Transfer::Text, m_options);
    if (!perform(path, t))
        return false;
    bytes = std::move(t.body);
    return true;
}

bool HttpClient::getXml(const wxString& path, wxXmlDocument& doc)
{
    Transfer t(Transfer::Text, m_options);
    if (!perform(path, t))
        return false;
    wxString reason;
    if (!XmlReply::Load(t.body, doc, &reason))
        return fail(LookupError::Parse, reason);
    return true;
}

bool HttpClient::getImage(const wxString& path, wxString& contentType, std::string& bytes, int* byteCount)
{
    Transfer t(Transfer::Image, m_options);
    const bool ok = perform(path, t);
    if (t.typeRead)
        contentType = wxString::FromUTF8(t.contentType.data(), t.contentType.size());
    if (!ok)
        return false;
    // A body cut short (libcurl reads images to the end of the connection).
    if (t.body.size() != t.announced)
        return fail(LookupError::NoData);
    const ImageInfo info = ImageInfo::Sniff(t.body);
    const ImageFormat wanted = t.contentType == "image/png" ? ImageFormat::Png : ImageFormat::Jpeg;
    if (info.format != wanted || !info.hasSize() || !info.fitsWithin(m_options.maxImageSide))
        return fail(LookupError::ImageIncorrect);
    // A picture cut short decodes in the toolkit (the rest grey): it must decode whole,
    // in the picture decoder; the window lives meanwhile and abort() ends the wait.
    wxString why;
    m_busy = true;
    m_abort = false;
    const bool whole = DecodesWhole(
        t.body, wanted,
        [this] {
            if (m_options.waitHook)
                m_options.waitHook();
            return !m_abort;
        },
        &why);
    const bool aborted = m_abort;
    m_busy = false;
    m_abort = false;
    if (aborted)
        return fail(LookupError::NoData, LookupReason::Stopped);
    if (!whole)
        return fail(LookupError::ImageIncorrect, why);
    bytes = std::move(t.body);
    if (byteCount)
        *byteCount = static_cast<int>(t.announced);
    return true;
}
