/*
 * Asks the store for one item's images and collects their addresses. lookup checks the settings
 * and the ASIN, then requests the path from signedPath: a query holding the keys and a timestamp
 * from the clock, signed by sign through hmacBase64 and escape. parseReply walks the reply's
 * items, and parseItem keeps one address per image set plus the item's own size, put first.
 * downloadImages then fetches only the addresses whose host and port mayFetchFrom accepts. reset()
 * is called before anything else, so it runs even for a lookup that is refused.
 */
#include "lookup/AmazonCoverLookup.h"

#include <algorithm>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <wx/base64.h>
#include <wx/tokenzr.h>
#include <wx/uri.h>
#include <wx/xml/xml.h>

namespace
{
// The same path goes into the signed text and the request path; the signature only holds while
// both agree.
const wxString kHostPath = wxS("/onca/xml");

// The size elements, sorted (searched by halving).
const wxString kImageSizeNames[] = {wxS("LargeImage"),  wxS("MediumImage"),    wxS("SmallImage"),
                                    wxS("SwatchImage"), wxS("ThumbnailImage"), wxS("TinyImage")};

// std::binary_search needs the table in ascending order: a new size name must go in at its sorted
// place, or lookups for it and its neighbours can fail.
bool IsSizeName(const wxString& name)
{
    return std::binary_search(std::begin(kImageSizeNames), std::end(kImageSizeNames), name);
}

// A setting as it goes into the query: unreserved characters as they are, the rest
// percent-encoded (the keys' own alphabets need no encoding).
wxString QueryValue(const wxString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    // Works on the UTF-8 bytes, so a character outside ASCII becomes one %XX per byte: "é" is C3
    // A9 and gives "%C3%A9".
    const wxScopedCharBuffer utf8 = text.utf8_str();
    wxString out;
    for (size_t i = 0; i < utf8.length(); ++i)
    {
        // The cast keeps bytes of 0x80 and above from turning negative, so both nibbles below stay
        // in 0..15.
        const unsigned char c = static_cast<unsigned char>(utf8.data()[i]);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~')
            out += wxUniChar(c);
        else
        {
            out += '%';
            // High nibble, then low nibble, in upper case: a space (0x20) gives "%20".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Only direct children that are elements are matched; text and comment nodes between them are
// skipped.
const wxXmlNode* FirstChild(const wxXmlNode& parent, const wxString& name)
{
    for (const wxXmlNode* n = parent.GetChildren(); n; n = n->GetNext())
        if (n->GetType() == wxXML_ELEMENT_NODE && n->GetName() == name)
            return n;
    return nullptr;
}

// Empty both for a missing child and for an empty one; callers cannot tell the two apart.
wxString ChildText(const wxXmlNode& parent, const wxString& name)
{
    const wxXmlNode* n = FirstChild(parent, name);
    return n ? n->GetNodeContent() : wxString();
}
} // namespace

AmazonCoverLookup::AmazonCoverLookup(const LookupSettings& settings, HttpOptions options, Clock clock)
    : CoverLookup(settings.storeServer, std::move(options)), m_settings(settings),
      m_server(ServerAddress::Parse(settings.storeServer)), m_clock(std::move(clock))
{
    // An empty clock falls back to the system time, so timestamp() can always call m_clock.
    if (!m_clock)
        m_clock = [] { return std::time(nullptr); };
}

bool AmazonCoverLookup::IsSetUp(const LookupSettings& s)
{
    // A key that is too long counts as not set up even when all three keys are filled in.
    return !s.storeAccessKey.empty() && !s.storeSecretKey.empty() && !s.storeAssociateTag.empty() &&
           !KeyTooLong(s) && ServerAddress::Parse(s.storeServer).isSet();
}

bool AmazonCoverLookup::KeyTooLong(const LookupSettings& s)
{
    // storeKeyTooLong keeps a length found too long when the settings were read, so a key that now
    // fits still counts.
    return s.storeKeyTooLong || s.storeAccessKey.length() > LookupSettings::MaxStoreKeyChars ||
           s.storeSecretKey.length() > LookupSettings::MaxStoreKeyChars ||
           s.storeAssociateTag.length() > LookupSettings::MaxStoreKeyChars;
}

bool AmazonCoverLookup::IsAsin(const wxString& asin)
{
    // Only ASCII capitals and digits pass: "B000002UOK" is accepted, "b000002uok" is not.
    if (asin.length() != 10)
        return false;
    for (wxUniChar c : asin)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

bool AmazonCoverLookup::lookup(const wxString& asin)
{
    reset();
    // Returns before any request and without fail(), so a refused lookup sets no error text.
    if (!IsSetUp(m_settings) || !IsAsin(asin))
        return false;
    http().setHost(m_settings.storeServer);
    wxXmlDocument doc;
    if (!http().getXml(signedPath(asin), doc))
        return fail(http().lastError());
    if (!parseReply(doc))
        return fail(ParseError);
    // Called for each image address: it sets `server` to the address's origin, and a false from
    // mayFetchFrom keeps that image from being fetched.
    downloadImages([this](const wxURI& uri, wxString& server) {
        server = Origin(uri);
        return mayFetchFrom(uri);
    });
    // True even when the reply named no image.
    return true;
}

wxString AmazonCoverLookup::timestamp() const
{
    const std::time_t now = m_clock();
    std::tm utc{};
    // If the conversion fails the timestamp is empty and goes into the query that way.
    if (!gmtime_r(&now, &utc))
        return wxString();
    char text[32];
    // The 20 characters and the terminator fit in 32; time 0 gives "1970-01-01T00:00:00Z".
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return wxString::FromAscii(text);
}

// The four replacements cannot feed each other, because none of them inserts ":", ",", "+" or "=":
// "12:30:00Z" becomes "12%3A30%3A00Z".
wxString AmazonCoverLookup::escape(const wxString& text)
{
    wxString out = text;
    out.Replace(wxS(":"), wxS("%3A"));
    out.Replace(wxS(","), wxS("%2C"));
    out.Replace(wxS("+"), wxS("%2B"));
    out.Replace(wxS("="), wxS("%3D"));
    return out;
}

wxString AmazonCoverLookup::hmacBase64(const std::string& key, const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A failed HMAC gives an empty string, which is then sent as the signature.
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest, &length))
        return wxString();
    // A SHA-256 digest is 32 bytes, which gives 44 base64 characters.
    return wxBase64Encode(digest, length);
}

wxString AmazonCoverLookup::sign(const wxString& query, const wxString& key) const
{
    // Method, lower-cased server name, path and query, one per line; the query must be exactly the
    // one that is sent.
    const wxString text = wxS("GET\n") + m_server.name().Lower() + wxS("\n") + kHostPath + wxS("\n") + query;
    // The key and the text are signed as UTF-8 bytes; the escaping keeps the base64 "+" and "="
    // from breaking the query.
    return escape(hmacBase64(std::string(key.utf8_str()), std::string(text.utf8_str())));
}

wxString AmazonCoverLookup::signedPath(const wxString& asin) const
{
    // The signature covers this exact string, so any change here, the order of parameters
    // included, changes what is signed. The ASIN goes in unencoded because IsAsin already limited
    // it to capitals and digits.
    const wxString query = wxS("AWSAccessKeyId=") + QueryValue(m_settings.storeAccessKey) +
                           wxS("&AssociateTag=") + QueryValue(m_settings.storeAssociateTag) + wxS("&ItemId=") + asin +
                           wxS("&Operation=ItemLookup&ResponseGroup=") + escape(wxS("Images")) +
                           wxS("&Service=AWSECommerceService&Timestamp=") + escape(timestamp()) +
                           wxS("&Version=2011-08-01");
    // The signature is appended after signing and is not part of the signed text.
    return kHostPath + wxS("?") + query + wxS("&Signature=") + sign(query, m_settings.storeSecretKey);
}

bool AmazonCoverLookup::mayFetchFrom(const wxURI& uri) const
{
    const wxString host = uri.GetServer().Lower();
    const bool https = uri.GetScheme().Lower() == wxS("https");
    // The default port follows the scheme: any scheme other than https counts as port 80.
    long port = https ? 443 : 80;
    // A port that does not parse as a number refuses the address.
    if (uri.HasPort() && !uri.GetPort().ToLong(&port))
        return false;
    if (host == m_server.host().Lower() && port == m_server.port())
        return true;
    // The list is split at commas, spaces and tabs; wxTOKEN_STRTOK drops empty tokens.
    wxStringTokenizer hosts(m_settings.storeImageHosts, wxS(", \t"), wxTOKEN_STRTOK);
    while (hosts.HasMoreTokens())
    {
        const wxString entry = hosts.GetNextToken().Lower();
        // A bare host entry matches on any port; an entry of "host:8080" matches only port 8080.
        if (entry == host || entry == host + wxString::Format(wxS(":%ld"), port))
            return true;
    }
    return false;
}

bool AmazonCoverLookup::parseReply(const wxXmlDocument& doc)
{
    const wxXmlNode* root = doc.GetRoot();
    if (!root || root->GetName() != wxS("ItemLookupResponse"))
        return false;
    // A reply without Items still parses as true; it simply adds no image.
    if (const wxXmlNode* items = FirstChild(*root, wxS("Items")))
        for (const wxXmlNode* n = items->GetChildren(); n; n = n->GetNext())
            if (n->GetType() == wxXML_ELEMENT_NODE && n->GetName() == wxS("Item"))
                parseItem(*n);
    return true;
}

void AmazonCoverLookup::parseItem(const wxXmlNode& item)
{
    wxString choice;
    for (const wxXmlNode* n = item.GetChildren(); n; n = n->GetNext())
    {
        if (n->GetType() != wxXML_ELEMENT_NODE)
            continue;
        if (IsSizeName(n->GetName()))
        {
            const wxString url = imageUrl(*n);
            if (!url.empty())
                choice = url;
        }
        else if (n->GetName() == wxS("ImageSets"))
        {
            for (const wxXmlNode* set = n->GetChildren(); set; set = set->GetNext())
            {
                if (set->GetType() != wxXML_ELEMENT_NODE || set->GetName() != wxS("ImageSet"))
                    continue;
                const wxString url = parseImageSet(*set);
                if (!url.empty())
                    addImage(url, set->GetAttribute(wxS("Category")));
            }
            // Children after the first ImageSets are not looked at, so the item's own sizes only
            // count when they come before it.
            break;
        }
    }
    // The item's own image is the front cover; without one the first set's stays first.
    if (choice.empty())
        return;
    // With no set address yet, the item's own address is added under "primary"; otherwise it goes
    // through replaceFirstImage instead of being added.
    if (urls().empty())
        addImage(choice, wxS("primary"));
    else
        replaceFirstImage(choice);
}

wxString AmazonCoverLookup::parseImageSet(const wxXmlNode& set)
{
    wxString chosen;
    // The last size in document order whose dimensions pass wins.
    for (const wxXmlNode* n = set.GetChildren(); n; n = n->GetNext())
        if (n->GetType() == wxXML_ELEMENT_NODE && IsSizeName(n->GetName()))
        {
            const wxString url = imageUrl(*n);
            if (!url.empty())
                chosen = url;
        }
    return chosen;
}

wxString AmazonCoverLookup::imageUrl(const wxXmlNode& size)
{
    // A size counts only when both its Height and Width texts pass FitsSide; missing ones reach
    // FitsSide as empty text.
    if (!FitsSide(ChildText(size, wxS("Height"))) || !FitsSide(ChildText(size, wxS("Width"))))
        return wxString();
    return ChildText(size, wxS("URL"));
}
