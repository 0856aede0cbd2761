#include "lookup/MusicBrainzClient.h"

#include "core/Prompter.h"
#include "lookup/CDToc.h"
#include "lookup/CDTocCreator.h"
#include "lookup/DiscogsCoverLookup.h"
#include "lookup/LookupErrors.h"
#include "lookup/MusicBrainzResponses.h"
#include "lookup/XmlReply.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>

#include <libxml/parser.h>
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

// How often a request waiting for its parse runs the waiting hook and looks at stop().
constexpr auto ParsePoll = std::chrono::milliseconds(20);

bool IsHex(wxUniChar c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
} // namespace

// What a parse's thread shares with the request that waits for it. The thread runs
// `build`, which writes the outcome, and then sets `done`; the request takes the outcome
// once it is done, or gives up (`cancelled`), and then the thread drops it.
struct MusicBrainzClient::ParseJob
{
    std::function<void(ParseJob&)> build;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::atomic<bool> cancelled{false};
    std::unique_ptr<MusicBrainzQueryResponse> query;
    std::unique_ptr<ReadResponse> release;
    wxString reason;
};

MusicBrainzClient::MusicBrainzClient(const LookupSettings& settings)
    : MusicBrainzClient(settings, settings.httpOptions())
{
}

MusicBrainzClient::MusicBrainzClient(const LookupSettings& settings, HttpOptions options,
                                     AmazonCoverLookup::Clock clock)
    : m_settings(settings), m_coverOptions(options), m_clock(std::move(clock)), m_waitHook(options.waitHook)
{
    static_assert(LookupSettings::MaxStoreKeyChars == 255, "the notice names the bound");
    if (!AmazonCoverLookup::IsSetUp(settings))
        m_storeOff = AmazonCoverLookup::KeyTooLong(settings) ? StoreKeyTooLongNotice : StoreOffNotice;
    // libxml2 is set up once, here, before any thread parses.
    xmlInitParser();
    options.maxTextBytes = MaxReplyBytes;
    options.maxTextChars = MaxReplyBytes;
    options.userAgent = UserAgent;
    m_http = std::make_unique<HttpClient>(settings.musicBrainzServer, std::move(options));
}

MusicBrainzClient::~MusicBrainzClient()
{
    // A parse that was left ends at its next step.
    if (m_parseJob)
        m_parseJob->cancelled = true;
    if (m_parseThread.joinable())
        m_parseThread.join();
}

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

std::unique_ptr<MusicBrainz5::CMetadata> MusicBrainzClient::Parse(const std::string& reply, wxString* reason,
                                                                   const std::atomic<bool>* cancelled)
{
    const auto goOn = [cancelled] { return !cancelled || !*cancelled; };
    // libxml2 checks an element's attributes against each other (quadratic in their
    // number) and the library's parser fails on an empty reply: the linear check reads
    // them first, bounds the depth and the elements and refuses a document type.
    if (!XmlReply::Check(reply, reason, &ReplyLimits) || !goOn())
        return nullptr;
    try
    {
        QuietXml quiet;
        XMLResults results;
        std::unique_ptr<XMLNode> root(XMLRootNode::parseString(reply, &results));
        if (!root || root->isEmpty() || results.code != eXMLErrorNone || !root->getName() ||
            std::string(root->getName()) != "metadata" || !goOn())
            return nullptr;
        return std::make_unique<MusicBrainz5::CMetadata>(*root);
    }
    catch (...)
    {
        return nullptr;
    }
}

bool MusicBrainzClient::fetch(const wxString& path, std::string& reply, bool& notFound)
{
    notFound = false;
    if (m_http->getBytes(path, reply))
        return true;
    if (m_http->status() == 404 && !m_stopped)
        notFound = true;
    else
        TakeHttpError(*m_http, m_lastError, m_lastErrorReason);
    return false;
}

std::shared_ptr<MusicBrainzClient::ParseJob> MusicBrainzClient::parse(std::function<void(ParseJob&)> build)
{
    // One parse at a time: a stop leaves at most one running.
    if (!joinParse())
        return nullptr;
    auto job = std::make_shared<ParseJob>();
    job->build = std::move(build);
    try
    {
        if (m_threadStartHook)
            m_threadStartHook();
        // The thread touches nothing but the job.
        m_parseThread = std::thread([job, hook = m_parseStartHook] {
            if (hook)
                hook();
            if (!job->cancelled)
                job->build(*job);
            job->build = nullptr;
            std::unique_lock<std::mutex> lock(job->mutex);
            job->done = true;
            // A request that gave up takes nothing: what was made goes here.
            std::unique_ptr<MusicBrainzQueryResponse> query;
            std::unique_ptr<ReadResponse> release;
            if (job->cancelled)
            {
                query = std::move(job->query);
                release = std::move(job->release);
            }
            lock.unlock();
            job->finished.notify_all();
        });
    }
    catch (const std::system_error&)
    {
        // No thread to be had: parsed here.
        job->build(*job);
        job->build = nullptr;
        return job;
    }
    m_parseJob = job;
    if (!wait(*job))
    {
        job->cancelled = true;
        return nullptr;
    }
    joinParse();
    return job;
}

bool MusicBrainzClient::wait(ParseJob& job)
{
    m_waitingForParse = true;
    std::unique_lock<std::mutex> lock(job.mutex);
    while (!job.done)
    {
        if (!m_waitHook)
        {
            job.finished.wait(lock);
            continue;
        }
        if (job.finished.wait_for(lock, ParsePoll, [&] { return job.done; }))
            break;
        lock.unlock();
        m_waitHook();
        lock.lock();
        if (m_stopped)
        {
            m_waitingForParse = false;
            setError(LookupError::NoData, LookupReason::Stopped);
            return false;
        }
    }
    m_waitingForParse = false;
    return true;
}

bool MusicBrainzClient::joinParse()
{
    if (!m_parseJob)
        return true;
    if (!wait(*m_parseJob))
        return false;
    m_parseThread.join();
    m_parseJob.reset();
    return true;
}

std::unique_ptr<QueryResponse> MusicBrainzClient::query()
{
    m_stopped = false;
    m_pendingStub.reset();
    bool notFound = false;
    std::string reply;
    if (!fetch(discIdPath(), reply, notFound))
    {
        // The service knows no such disc.
        if (notFound)
            return std::make_unique<MusicBrainzQueryResponse>();
        return nullptr;
    }
    const auto job = parse([reply = std::move(reply)](ParseJob& job) {
        const auto metadata = Parse(reply, &job.reason, &job.cancelled);
        if (metadata && !job.cancelled)
            job.query = std::make_unique<MusicBrainzQueryResponse>(*metadata);
    });
    if (!job)
        return nullptr;
    if (!job->query)
    {
        setError(LookupError::Parse, job->reason);
        return nullptr;
    }
    if (job->query->isStub())
        m_pendingStub = job->query->takeStub();
    return std::move(job->query);
}

std::unique_ptr<ReadResponse> MusicBrainzClient::read(const wxString& releaseId, const wxString& genre)
{
    std::unique_ptr<ReadResponse> album = readAlbum(releaseId, genre);
    if (!album)
        return nullptr;
    readCovers([&album](const Cover& cover) { album->addCover(cover); });
    if (m_stopped)
    {
        setError(LookupError::NoData, LookupReason::Stopped);
        return nullptr;
    }
    return album;
}

std::unique_ptr<ReadResponse> MusicBrainzClient::readAlbum(const wxString& releaseId, const wxString&)
{
    m_stopped = false;
    m_coversPending = false;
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
    std::string reply;
    if (!fetch(ReleasePath(releaseId), reply, notFound))
    {
        if (notFound)
            setError(LookupError::NoData, wxS("the server knows no such release"));
        return nullptr;
    }
    const auto job = parse([reply = std::move(reply), discId = std::string(m_discId.utf8_str()),
                            tracks = m_trackCount](ParseJob& job) {
        const auto metadata = Parse(reply, &job.reason, &job.cancelled);
        if (metadata && !job.cancelled)
            job.release = std::make_unique<MusicBrainzReadResponse>(*metadata, discId, tracks);
    });
    if (!job)
        return nullptr;
    std::unique_ptr<ReadResponse> release = std::move(job->release);
    if (!release)
    {
        setError(LookupError::Parse, job->reason);
        return nullptr;
    }
    if (release->hasError() || release->trackCount() == 0)
    {
        setError(LookupError::NoData,
                 wxString::Format(wxS("the release has no disc of %d tracks"), m_trackCount));
        return nullptr;
    }
    m_coversPending = true;
    m_coverPage = release->audioFileWebPage();
    m_coverAsin = release->asin();
    return release;
}

void MusicBrainzClient::readCovers(const std::function<void(const Cover&)>& arrived)
{
    if (!std::exchange(m_coversPending, false) || m_stopped)
        return;
    fetchCovers(m_coverPage, m_coverAsin, arrived);
}

bool MusicBrainzClient::runCoverLookup(CoverLookup& lookup, const std::function<bool()>& run)
{
    m_coverLookup = &lookup;
    const bool ok = run();
    m_coverLookup = nullptr;
    return ok && !m_stopped;
}

void MusicBrainzClient::fetchCovers(const wxString& discogsPage, const wxString& asin,
                                    const std::function<void(const Cover&)>& arrived)
{
    int count = 0;
    const auto counted = [&](const Cover& cover) {
        ++count;
        arrived(cover);
    };
    if (!discogsPage.empty())
    {
        if (!ServerAddress::Parse(m_settings.discogsServer).isSet())
            notice(m_toldDiscogsOff, DiscogsOffNotice);
        else
        {
            DiscogsCoverLookup discogs(m_settings.discogsServer, m_coverOptions);
            discogs.setArrived(counted);
            runCoverLookup(discogs, [&] { return discogs.lookup(discogsPage); });
        }
    }
    if (m_stopped || count > 0 || asin.empty())
        return;
    if (m_storeOff)
    {
        notice(m_toldStoreOff, m_storeOff);
        return;
    }
    AmazonCoverLookup store(m_settings, m_coverOptions, m_clock);
    store.setArrived(counted);
    runCoverLookup(store, [&] { return store.lookup(asin); });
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
