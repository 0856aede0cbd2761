#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include <wx/string.h>

#include "lookup/LookupSettings.h"

class wxXmlDocument;

// How an HttpClient talks to its server. The defaults are the program's.
struct HttpOptions
{
    // Certificates (PEM) trusted besides the system's store; certificates and host
    // names are always checked.
    wxString caFile;
    // Each wait: connecting (the TLS handshake included), and a reply that sends nothing.
    long timeoutSeconds = 60;
    // The whole request, from connecting to the last byte, however the server sends it.
    long requestSeconds = 60;
    // A text reply: at most this many characters, read into at most this many bytes.
    size_t maxTextChars = 0x80000;
    size_t maxTextBytes = 4 * 0x80000;
    // An image reply: the largest Content-Length, the largest side in pixels.
    size_t maxImageBytes = 0x80000;
    int maxImageSide = 1200;
    // The User-Agent; the program's name when empty.
    std::string userAgent;
    // Runs between polls while a request waits: the program dispatches the GUI's
    // pending events there, so abort() can be called from an event handler.
    std::function<void()> waitHook;
    // Whether a host name may be looked up; every name when empty. Tests allow only
    // their local server, so nothing they do can reach another host.
    std::function<bool(const wxString& host)> mayResolve;
};

// The lookup's HTTP client (libcurl): one GET per request on a fresh connection to its
// server, over http or https. A redirection is not followed: it fails, naming the host
// it points to; so does a status of 400 or above. The transfer runs on the calling thread and
// keeps the GUI alive through the waiting hook; abort() ends it at the next poll. The
// hook must not delete the client while a request of it runs.
//
// Every request clears the error state first; a failure sets error() and exactly one
// text of LookupError as lastError(), with the reason, when one is known, as
// errorReason() (a line for the user, never holding the request's path), and leaves
// the caller's outputs as they were (except an image's content type, written once the
// reply's headers were accepted).
class HttpClient
{
public:
    // `server` is a base address (ServerAddress); one that is not set fails every
    // request with "Could not connect to the server!".
    explicit HttpClient(const wxString& server, HttpOptions options = HttpOptions());
    virtual ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Another base address for the following requests.
    virtual void setHost(const wxString& server);
    const ServerAddress& server() const { return m_server; }

    // A request header sent with every following request; an empty value removes it.
    // Names or values holding a line break are ignored. "Accept-Encoding" is libcurl's
    // to announce: text replies in those codings are decoded (the size limits count the
    // decoded bytes); pictures are asked for without it. A reply in a coding that was
    // not asked for is refused, naming it.
    void setHeader(const wxString& name, const wxString& value);

    bool error() const { return m_error; }
    wxString lastError() const { return m_lastError; }
    // Why the last request failed, for instance "the server's certificate is not
    // trusted" or "the server refused the request: 403 Forbidden"; "" when unknown.
    wxString errorReason() const { return m_errorReason; }

    // `path` is the resource's absolute path with its query, never a full address.
    // A text reply is strict UTF-8 of at most maxTextChars characters; a leading
    // byte-order mark is dropped.
    bool getText(const wxString& path, wxString& text);
    // The reply's bytes as sent (decoded from a content coding), bounded as a text.
    bool getBytes(const wxString& path, std::string& bytes);
    // Parses the reply (bounded as a text) from memory with XmlReply::Load: a blank
    // reply, one nested too deep, with too many attributes to an element or with a
    // document type is refused as not parsed.
    bool getXml(const wxString& path, wxXmlDocument& doc);
    // A PNG or JPEG picture: Content-Length required and at most maxImageBytes,
    // Content-Type exactly "image/jpeg" or "image/png", the body exactly that long,
    // a header of that format within maxImageSide, and bytes that decode whole in the
    // picture decoder (DecodesWhole: a JPEG cut before its end marker is refused; a
    // picture that crashes the decoder or passes its limits is refused with the
    // reason), the waiting hook running meanwhile. `bytes` gets them as sent,
    // `byteCount` the Content-Length.
    bool getImage(const wxString& path, wxString& contentType, std::string& bytes, int* byteCount = nullptr);

    // Ends the running request (if any) as a failed read.
    void abort();
    // A request asked for while one runs (from the waiting hook) fails at once and
    // leaves the running one's state alone.
    bool isBusy() const { return m_busy; }
    // Reply bytes the last request received (headers not counted).
    size_t bytesRead() const { return m_bytesRead; }
    // The status code of the last request's reply; 0 when none came.
    int status() const { return m_status; }

private:
    struct Transfer;
    // Runs one GET; false with the error set when it failed.
    bool perform(const wxString& path, Transfer& t);
    bool fail(const wxChar* text, const wxString& reason = wxString());
    // libcurl's callbacks; `user` is the Transfer.
    static size_t HeaderCallback(char* data, size_t size, size_t count, void* user);
    static size_t WriteCallback(char* data, size_t size, size_t count, void* user);
    static int PrereqCallback(void* user, char*, char*, int, int);
    static int ResolverStartCallback(void*, void*, void* user);

    ServerAddress m_server;
    HttpOptions m_options;
    std::vector<std::pair<std::string, std::string>> m_headers;
    std::string m_acceptEncoding;
    bool m_error = false;
    wxString m_lastError;
    wxString m_errorReason;
    bool m_busy = false;
    bool m_abort = false;
    size_t m_bytesRead = 0;
    int m_status = 0;
};
