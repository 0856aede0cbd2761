#pragma once

#include <functional>
#include <memory>
#include <vector>
#include <wx/string.h>

#include "lookup/HttpClient.h"
#include "tag/Cover.h"

class wxURI;

// What the two cover lookups share: the reply names image addresses with a type each;
// at most MaxImages of them, in order, are fetched as pictures and become covers
// (front cover for a "primary" image, other for the rest) keeping the bytes sent.
// A failed or refused download is skipped. One object serves one lookup.
class CoverLookup
{
public:
    // Each download waits up to a minute and a picture takes up to 512 KiB.
    static constexpr size_t MaxImages = 20;
    // The error text of a reply that is not what the service answers.
    static constexpr const wxChar* ParseError = wxS("Could not parse server response!");

    virtual ~CoverLookup();
    CoverLookup(const CoverLookup&) = delete;
    CoverLookup& operator=(const CoverLookup&) = delete;

    // The covers of the last lookup, in the order of the images.
    const std::vector<Cover>& covers() const { return m_covers; }
    // The image addresses the reply gave and their types, in order ("" for one that
    // gave none).
    const std::vector<wxString>& urls() const { return m_urls; }
    const std::vector<wxString>& types() const { return m_types; }
    wxString lastError() const { return m_lastError; }

    // Called with each cover as it comes, before the next download.
    void setArrived(std::function<void(const Cover&)> arrived) { m_arrived = std::move(arrived); }

    // Ends the running request and the downloads after it.
    void abort();
    bool aborted() const { return m_aborted; }

    // An address that may be asked for: http or https with a host, no user name or
    // password, a path that starts with "/", and no space or control character.
    static bool ParseAddress(const wxString& text, wxURI& uri);
    // A side in pixels that a chosen image may have: a decimal number of at most 900.
    static bool FitsSide(const wxString& text);
    // "scheme://host[:port]" of such an address.
    static wxString Origin(const wxURI& uri);

protected:
    CoverLookup(const wxString& server, HttpOptions options);

    HttpClient& http() { return *m_http; }
    // Starts a lookup: no address, no cover, no error.
    void reset();
    void addImage(const wxString& url, const wxString& type);
    // The first address gets another URL; its type stays.
    void replaceFirstImage(const wxString& url) { m_urls.front() = url; }
    // Fetches the addresses in order; `server` gives the server that serves one (false:
    // not fetched).
    void downloadImages(const std::function<bool(const wxURI& uri, wxString& server)>& server);
    bool fail(const wxString& text);

private:
    std::unique_ptr<HttpClient> m_http;
    std::vector<wxString> m_urls;
    std::vector<wxString> m_types;
    std::vector<Cover> m_covers;
    wxString m_lastError;
    bool m_aborted = false;
    std::function<void(const Cover&)> m_arrived;
};
