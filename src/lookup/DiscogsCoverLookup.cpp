/*
 * Fetches a Discogs release's images. lookup turns the release page address into its path and asks
 * the configured server for that path as XML. It reads the image list through parseRelease and
 * parseImages, then hands every listed image to downloadImages with the configured server as host.
 * A failed request or parse becomes the lookup's error through fail.
 */
#include "lookup/DiscogsCoverLookup.h"

#include <wx/uri.h>
#include <wx/xml/xml.h>

DiscogsCoverLookup::DiscogsCoverLookup(const wxString& server, HttpOptions options)
    : CoverLookup(server, std::move(options)), m_server(server)
{
}

wxString DiscogsCoverLookup::ReleasePath(const wxString& releasePage)
{
    wxURI uri;
    if (!ParseAddress(releasePage, uri))
        return wxString();
    const wxString path = uri.GetPath();
    wxString number;
    // StartsWith puts the text after "/release/" into number. That text must have 1 to 12
    // characters, all digits: "/release/123" passes, while "/release/" and "/release/12-x" fail.
    if (!path.StartsWith(wxS("/release/"), &number) || number.empty() || number.length() > 12)
        return wxString();
    for (wxUniChar c : number)
        if (c < '0' || c > '9')
            return wxString();
    // The whole path is returned, not just the number.
    return path;
}

bool DiscogsCoverLookup::lookup(const wxString& releasePage)
{
    // Clearing first keeps addresses and covers of an earlier lookup out of a failed one.
    reset();
    const wxString path = ReleasePath(releasePage);
    // A rejected address returns false without calling fail, so lastError is left as it was.
    if (path.empty())
        return false;
    http().setHost(m_server);
    http().setHeader(wxS("Accept"), wxS("application/xml"));
    http().setHeader(wxS("Accept-Encoding"), wxS("gzip"));
    wxXmlDocument doc;
    if (!http().getXml(path, doc))
        return fail(http().lastError());
    if (!parseRelease(doc))
        return fail(ParseError);
    // Every image comes from the Discogs server, whatever host its address names.
    downloadImages([this](const wxURI&, wxString& server) {
        server = m_server;
        return true;
    });
    return true;
}

bool DiscogsCoverLookup::parseRelease(const wxXmlDocument& doc)
{
    const wxXmlNode* root = doc.GetRoot();
    if (!root || root->GetName() != wxS("resp") || root->GetAttribute(wxS("stat")) != wxS("ok"))
        return false;
    const wxXmlNode* release = root->GetChildren();
    while (release && !(release->GetType() == wxXML_ELEMENT_NODE && release->GetName() == wxS("release")))
        release = release->GetNext();
    // A reply with no release element still counts as parsed; it just gives no images.
    if (!release)
        return true;
    for (const wxXmlNode* n = release->GetChildren(); n; n = n->GetNext())
        if (n->GetType() == wxXML_ELEMENT_NODE && n->GetName() == wxS("images"))
            parseImages(*n);
    return true;
}

void DiscogsCoverLookup::parseImages(const wxXmlNode& images)
{
    for (const wxXmlNode* n = images.GetChildren(); n; n = n->GetNext())
    {
        if (n->GetType() != wxXML_ELEMENT_NODE || n->GetName() != wxS("image"))
            continue;
        wxString uri = n->GetAttribute(wxS("uri"));
        // The full-size uri is kept only when both sides read as at most 900: 600 x 600 keeps it,
        // while 1200 x 800 or a missing height falls back to uri150.
        if (!FitsSide(n->GetAttribute(wxS("height"))) || !FitsSide(n->GetAttribute(wxS("width"))))
            uri.clear();
        if (uri.empty())
            uri = n->GetAttribute(wxS("uri150"));
        // An image is added even when both addresses are empty; downloadImages then skips it
        // because ParseAddress refuses "".
        addImage(uri, n->GetAttribute(wxS("type")));
    }
}
