#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "lookup/CoverLookup.h"
#include "lookup/LookupSettings.h"

class wxXmlDocument;
class wxXmlNode;

// The images of a release at the online store, by its ASIN: one signed item lookup
// ("/onca/xml?...", response group "Images", the store's request signature version 2
// with HMAC-SHA-256) at the store's server; per image set of the reply the last size
// of at most 900 x 900 pixels, the item's own last such size first (front cover).
//
// The server and the three keys are the user's settings (LookupSettings): with any of
// them empty or too long nothing is asked. Pictures are fetched from the store's server or from a
// host of the settings' list; an address elsewhere is not fetched. Keys are never
// logged and never part of an error text.
class AmazonCoverLookup : public CoverLookup
{
public:
    // Seconds since the epoch (UTC); time(nullptr) when not given.
    using Clock = std::function<std::time_t()>;

    AmazonCoverLookup(const LookupSettings& settings, HttpOptions options, Clock clock = Clock());

    // Whether the settings name a server and all three keys, none of them longer than
    // LookupSettings::MaxStoreKeyChars.
    static bool IsSetUp(const LookupSettings& settings);
    // Whether a key of the settings is, or was when they were read, longer than that.
    static bool KeyTooLong(const LookupSettings& settings);
    // Ten capital letters and digits.
    static bool IsAsin(const wxString& asin);

    // True when the reply came and parsed (it may give no cover). Nothing is asked for
    // an ASIN that is not one or when the store is not set up.
    bool lookup(const wxString& asin);

    // "/onca/xml?" + the query + "&Signature=" + its signature.
    wxString signedPath(const wxString& asin) const;
    // The escaped signature of a query: "GET\n<host>\n/onca/xml\n<query>".
    wxString sign(const wxString& query, const wxString& key) const;
    // ":", ",", "+" and "=" percent-encoded; nothing else.
    static wxString escape(const wxString& text);
    // The clock's time in UTC: "YYYY-MM-DDThh:mm:ssZ".
    wxString timestamp() const;
    // HMAC-SHA-256 of the bytes of `text` with the bytes of `key`, in base64.
    static wxString hmacBase64(const std::string& key, const std::string& text);

    // The image addresses of a reply; false when its root is not "ItemLookupResponse".
    bool parseReply(const wxXmlDocument& doc);
    // Whether a picture may be fetched from the address's host and port.
    bool mayFetchFrom(const wxURI& uri) const;

private:
    void parseItem(const wxXmlNode& item);
    static wxString parseImageSet(const wxXmlNode& set);
    static wxString imageUrl(const wxXmlNode& size);

    LookupSettings m_settings;
    ServerAddress m_server;
    Clock m_clock;
};
