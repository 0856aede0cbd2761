#include "lookup/MusicBrainzClient.h"

#include "core/Prompter.h"
#include "lookup/CDToc.h"
#include "lookup/CDTocCreator.h"
#include "lookup/DiscogsCoverLookup.h"
#include "lookup/LookupErrors.h"
#include "lookup/MusicBrainzResponses.h"
#include "lookup/XmlReply.h"

#include <libxml/xmlerror.h>
#include <musicbrainz5/Metadata.h>
#include <musicbrainz5/xmlParser.h>

namespace
{
void QuietXmlError(void*, const char*, ...) {}
void QuietStructuredXmlError(void*, xmlErrorPtr) {}

// libxml2 keeps its complaints about a bad reply to itself while it parses one.
class QuietXml
{
public:
    QuietXml()
    {
        xmlSetGenericErrorFunc(nullptr, QuietXmlError);
        xmlSetStructuredErrorFunc(nullptr, QuietStructuredXmlError);
    }
    ~QuietXml()
    {
        xmlSetGenericErrorFunc(nullptr, nullptr);
        xmlSetStructuredErrorFunc(nullptr, nullptr);
    }
    QuietXml(const QuietXml&) = delete;
    QuietXml& operator=(const QuietXml&) = delete;
};

// Each of these is an object of the library's of a quarter to half a kilobyte and
// more, an empty element of the reply or not. A disc's reply lists the releases that
// hold it (a few hundred for the most pressed albums) and their media; a release reply
// holds one release, the largest box sets some 200 discs and 5,000-6,000 tracks, each
// track a recording and its artist credit of one to a few names. A real track carries
// a handful of ids: the attributes of a reply grow with its tracks.
const XmlReply::Bounds ReplyLimits = {{{"release", 2000},
                                      {"medium", 5000},
                                      {"track", 15000},
                                      {"recording", 15000},
                                      {"name-credit", 45000}},
                                     100000};

bool IsHex(wxUniChar c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
} // namespace

MusicBrainzClient::MusicBrainzClient(const LookupSettings& settings)
    : MusicBrainzClient(settings, settings.httpOptions())
{
}

MusicBrainzClient::MusicBrainzClient(const LookupSettings& settings, HttpOptions options,
                                     AmazonCoverLookup::Clock clock)
    : m_settings(settings), m_coverOptions(options), m_clock(std::move(clock))
{
    options.maxTextBytes = MaxReplyBytes;
    options.maxTextChars = MaxReplyBytes;
    options.userAgent = UserAgent;
    m_http = std::make_unique<HttpClient>(settings.musicBrainzServer, std::move(options));
}

MusicBrainzClient::~MusicBrainzClient() = default;

wxString MusicBrainzClient::serverName() const
{
    return m_http->server().name();
}

void MusicBrainzClient::setToc(std::shared_ptr<CDTocCreator> creator)
{
    if (creator && creator->toc())
        setTable(*creator->toc());
    else
    {
        m_discId.clear();
        m_toc.clear();
        m_trackCount = 0;
    }
}

void MusicBrainzClient::setTable(const CDToc& toc)
{
    m_discId = toc.musicBrainzDiscId();
    m_toc = toc.musicBrainzToc();
    m_trackCount = toc.trackCount();
}

wxString MusicBrainzClient::discIdPath() const
{
    // The "+" of the table stand for the spaces the service reads: never escaped.
    return wxS("/ws/2/discid/") + (m_discId.empty() ? wxString(wxS("-")) : m_discId) + wxS("?toc=") + m_toc +
           wxS("&inc=artists&cdstubs=no");
}

wxString MusicBrainzClient::ReleasePath(const wxString& releaseId)
{
    return wxS("/ws/2/release/") + releaseId + wxS("?inc=artists+recordings+url-rels+discids+artist-credits+labels");
}

bool MusicBrainzClient::IsUuid(const wxString& text)
{
    if (text.length() != 36)
        return false;
    for (size_t i = 0; i < text.length(); ++i)
    {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !IsHex(text[i]))
            return false;
    }
    return true;
}

const XmlReply::Bounds& MusicBrainzClient::ReplyBounds()
{
    return ReplyLimits;
}

std::unique_ptr<MusicBrainz5::CMetadata> MusicBrainzClient::Parse(const std::string& reply, wxString* reason)
{
    // libxml2 checks an element's attributes against each other (quadratic in their
    // number) and the library's parser fails on an empty reply: the linear check reads
    // them first, bounds the depth and the elements and refuses a document type.
    if (!XmlReply::Check(reply, reason, &ReplyLimits))
        return nullptr;
    try
    {
        QuietXml quiet;
        XMLResults results;
        std::unique_ptr<XMLNode> root(XMLRootNode::parseString(reply, &results));
        if (!root || root->isEmpty() || results.code != eXMLErrorNone || !root->getName() ||
            std::string(root->getName()) != "metadata")
            return nullptr;
        return std::make_unique<MusicBrainz5::CMetadata>(*root);
    }
    catch (...)
    {
        return nullptr;
    }
}

std::unique_ptr<MusicBrainz5::CMetadata> MusicBrainzClient::fetch(const wxString& path, bool& notFound)
{
    notFound = false;
    std::string reply;
    if (!m_http->getBytes(path, reply))
    {
        if (m_http->status() == 404 && !m_stopped)
        {
            notFound = true;
            return nullptr;
        }
        TakeHttpError(*m_http, m_lastError, m_lastErrorReason);
        return nullptr;
    }
    wxString reason;
    auto metadata = Parse(reply, &reason);
    if (!metadata)
        setError(LookupError::Parse, reason);
    return metadata;
}

std::unique_ptr<QueryResponse> MusicBrainzClient::query()
{
    m_stopped = false;
    m_pendingStub.reset();
    bool notFound = false;
    const auto metadata = fetch(discIdPath(), notFound);
    // The service knows no such disc.
    if (notFound)
        return std::make_unique<MusicBrainzQueryResponse>();
    if (!metadata)
        return nullptr;
    auto response = std::make_unique<MusicBrainzQueryResponse>(*metadata);
    if (response->isStub())
        m_pendingStub = response->takeStub();
    return response;
}

std::unique_ptr<ReadResponse> MusicBrainzClient::read(const wxString& releaseId, const wxString&)
{
    m_stopped = false;
    // A stub has no release to ask for: its album came with the query, handed out once.
    if (m_pendingStub)
    {
        auto stub = AcceptRead(std::move(m_pendingStub), m_lastError);
        if (!stub)
            m_lastErrorReason = wxS("the CD stub lists no tracks");
        return stub;
    }
    return lookupRelease(releaseId);
}

std::unique_ptr<ReadResponse> MusicBrainzClient::lookupRelease(const wxString& releaseId)
{
    // The identifier goes into the request path.
    if (!IsUuid(releaseId))
    {
        setError(LookupError::NoData);
        return nullptr;
    }
    bool notFound = false;
    const auto metadata = fetch(ReleasePath(releaseId), notFound);
    if (!metadata)
    {
        if (notFound)
            setError(LookupError::NoData, wxS("the server knows no such release"));
        return nullptr;
    }
    auto release = std::make_unique<MusicBrainzReadResponse>(*metadata, std::string(m_discId.utf8_str()),
                                                             m_trackCount);
    if (release->hasError() || release->trackCount() == 0)
    {
        setError(LookupError::NoData,
                 wxString::Format(wxS("the release has no disc of %d tracks"), m_trackCount));
        return nullptr;
    }
    fetchCovers(*release);
    if (m_stopped)
    {
        setError(LookupError::NoData, LookupReason::Stopped);
        return nullptr;
    }
    return release;
}

bool MusicBrainzClient::runCoverLookup(CoverLookup& lookup, const std::function<bool()>& run)
{
    m_coverLookup = &lookup;
    const bool ok = run();
    m_coverLookup = nullptr;
    return ok && !m_stopped;
}

void MusicBrainzClient::fetchCovers(MusicBrainzReadResponse& response)
{
    const wxString discogsPage = response.audioFileWebPage();
    if (!discogsPage.empty())
    {
        if (!ServerAddress::Parse(m_settings.discogsServer).isSet())
            notice(m_toldDiscogsOff, DiscogsOffNotice);
        else
        {
            DiscogsCoverLookup discogs(m_settings.discogsServer, m_coverOptions);
            if (runCoverLookup(discogs, [&] { return discogs.lookup(discogsPage); }))
                response.setCovers(discogs.covers());
        }
    }
    if (m_stopped || response.coverCount() > 0 || response.asin().empty())
        return;
    if (!AmazonCoverLookup::IsSetUp(m_settings))
    {
        notice(m_toldStoreOff, StoreOffNotice);
        return;
    }
    AmazonCoverLookup store(m_settings, m_coverOptions, m_clock);
    const wxString asin = response.asin();
    if (runCoverLookup(store, [&] { return store.lookup(asin); }))
        response.setCovers(store.covers());
}

void MusicBrainzClient::notice(bool& told, const wxChar* text)
{
    if (told)
        return;
    told = true;
    if (Prompter::Exists())
        Prompter::Instance().message(text, wxS("Cover art"), Prompter::Icon::Information);
}

void MusicBrainzClient::setError(const wxString& text, const wxString& reason)
{
    m_lastError = text;
    m_lastErrorReason = reason;
}

void MusicBrainzClient::stop()
{
    m_stopped = true;
    m_http->abort();
    if (m_coverLookup)
        m_coverLookup->abort();
}
