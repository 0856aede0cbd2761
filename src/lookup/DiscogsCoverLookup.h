#pragma once

#include "lookup/CoverLookup.h"

class wxXmlDocument;
class wxXmlNode;

// The images of a release at Discogs: the release's page address (the MusicBrainz
// release's "discogs" link) names the release; its path, "/release/<number>", is asked
// of the Discogs server as XML ("resp" with "stat" "ok"), and every image it lists is
// fetched from that server, full size when it is at most 900 x 900 pixels, else its
// 150-pixel version.
class DiscogsCoverLookup : public CoverLookup
{
public:
    // `server` is the Discogs server's address; a lookup without one fails.
    DiscogsCoverLookup(const wxString& server, HttpOptions options);

    // True when the reply came and parsed (it may give no cover). A page address whose
    // path is not "/release/" and digits sends nothing and fails without an error text.
    bool lookup(const wxString& releasePage);

    // The release's path, or "" when the address names no release.
    static wxString ReleasePath(const wxString& releasePage);
    // The image addresses and types of a reply; false when it is not a "resp" whose
    // "stat" is "ok".
    bool parseRelease(const wxXmlDocument& doc);

private:
    void parseImages(const wxXmlNode& images);

    wxString m_server;
};
