#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <wx/string.h>

#include "lookup/AmazonCoverLookup.h"
#include "lookup/CDDBClient.h"
#include "lookup/HttpClient.h"
#include "lookup/LookupSettings.h"

class CDToc;
class CoverLookup;
class MusicBrainzReadCDStubResponse;
class MusicBrainzReadResponse;
class XMLNode;
namespace MusicBrainz5
{
class CMetadata;
}

// The lookup at the MusicBrainz web service (XML, ws/2): the query looks the disc up
// by its identifier and table ("/ws/2/discid/<id>?toc=...", "-" for a table libdiscid
// gives no identifier) and lists the releases that hold it, or the CD stub; the read
// fetches one release ("/ws/2/release/<uuid>?inc=...") and then its covers, from the
// Discogs server when the release links to Discogs, else from the online store by its
// ASIN. A cover service that is not set up (a store key too long counts so, and says
// why) is skipped, and the first read in the client's life that could have used it
// says so once through the prompter (an information). The requests go through HttpClient; libmusicbrainz5 parses the replies,
// on a thread of their own while the request waits as for the reply (the waiting hook
// runs, stop() ends the wait). A parse that was left ends at its next step and what it
// made is dropped there; at most one runs: the next parse waits for it the same way
// (where no thread can be started, the parse runs in place). The client joins the
// thread when it goes.
//
// stop() ends the running request, the release's, its parse or a picture's, and the read
// fails; readCovers ends, keeping the covers that came.
namespace XmlReply
{
struct Bounds;
}

class MusicBrainzClient : public CDDBClient
{
public:
    static constexpr const char* UserAgent = "LVX/1.8";
    // A reply is read up to this many bytes: a release of some 6,000 tracks, and a
    // reply of any shape that libmusicbrainz5 parses in well under half a second.
    static constexpr size_t MaxReplyBytes = 4 * 1024 * 1024;
    static constexpr const wxChar* StoreOffNotice =
        wxS("Cover images from the online store are off until its server and keys are set in the settings (see "
            "the README).");
    static constexpr const wxChar* StoreKeyTooLongNotice =
        wxS("Cover images from the online store are off: a key of the store in the settings is longer than 255 "
            "characters (see the README).");
    static constexpr const wxChar* DiscogsOffNotice =
        wxS("Cover images from Discogs are off until its server is set in the settings (see the README).");

    explicit MusicBrainzClient(const LookupSettings& settings);
    // With HTTP options of the caller's (the waiting hook among them); `clock` is the
    // store's signature's.
    MusicBrainzClient(const LookupSettings& settings, HttpOptions options,
                      AmazonCoverLookup::Clock clock = AmazonCoverLookup::Clock());
    ~MusicBrainzClient() override;

    // The server is the settings' one.
    void setServer(const wxString&) override {}
    void setToc(std::shared_ptr<CDTocCreator> creator) override;
    void setTable(const CDToc& toc);
    wxString discId() const override { return m_discId; }
    std::unique_ptr<QueryResponse> query() override;
    // Sends nothing for an identifier that is not a UUID; the genre is not used.
    std::unique_ptr<ReadResponse> read(const wxString& releaseId, const wxString& genre) override;
    std::unique_ptr<ReadResponse> readAlbum(const wxString& releaseId, const wxString& genre) override;
    void readCovers(const std::function<void(const Cover&)>& arrived) override;
    wxString lastError() const override { return m_lastError; }
    wxString lastErrorReason() const override { return m_lastErrorReason; }
    void stop() override;

    // The text that offers the service to the user: its server's host.
    wxString serverName() const;

    // The two request paths.
    wxString discIdPath() const;
    static wxString ReleasePath(const wxString& releaseId);
    static bool IsUuid(const wxString& text);

    // A reply as the library's metadata; null for one that does not parse, has a
    // document type (entities), fails XmlReply::Check (blank, too deep, too many
    // attributes to an element or in all, too many of the elements the library builds
    // objects of), or whose root is not "metadata". `reason`, when given, gets why, when
    // it is known. Once `cancelled` is set the parse ends at its next step, with null.
    static std::unique_ptr<MusicBrainz5::CMetadata> Parse(const std::string& reply, wxString* reason = nullptr,
                                                          const std::atomic<bool>* cancelled = nullptr);
    // The bounds Parse checks a reply against.
    static const XmlReply::Bounds& ReplyBounds();

    // Tests: runs on the parsing thread before each parse.
    void setParseStartHook(std::function<void()> hook) { m_parseStartHook = std::move(hook); }
    // Tests: runs before a parse's thread is started; one that throws std::system_error
    // stands for a thread that cannot be had.
    void setThreadStartHook(std::function<void()> hook) { m_threadStartHook = std::move(hook); }
    // Tests: the running request waits for a parse, its own or one that was left.
    bool waitingForParse() const { return m_waitingForParse; }

private:
    struct ParseJob;
    // The reply of a GET; false with the error text set, or with `notFound` for a 404.
    bool fetch(const wxString& path, std::string& reply, bool& notFound);
    // Runs `build` (a parse and what is made of it) on a thread of its own and waits for
    // it, after the parse that was left, if any; null when stop() ended the wait (the
    // error text set).
    std::shared_ptr<ParseJob> parse(std::function<void(ParseJob&)> build);
    // Waits for the job as for a reply; false when stop() ended the wait.
    bool wait(ParseJob& job);
    // Joins the thread of the last parse once it is done; false when stop() ended the wait.
    bool joinParse();
    std::unique_ptr<ReadResponse> lookupRelease(const wxString& releaseId);
    void fetchCovers(const wxString& discogsPage, const wxString& asin,
                     const std::function<void(const Cover&)>& arrived);
    // Runs one cover lookup as the running request (stop() reaches it).
    bool runCoverLookup(CoverLookup& lookup, const std::function<bool()>& run);
    void notice(bool& told, const wxChar* text);
    void setError(const wxString& text, const wxString& reason = wxString());

    LookupSettings m_settings;
    HttpOptions m_coverOptions;
    AmazonCoverLookup::Clock m_clock;
    std::unique_ptr<HttpClient> m_http;
    CoverLookup* m_coverLookup = nullptr;
    bool m_stopped = false;
    std::function<void()> m_waitHook;
    std::function<void()> m_parseStartHook;
    std::function<void()> m_threadStartHook;
    // The thread of the last parse, and what it shares with its request, until joined.
    std::thread m_parseThread;
    std::shared_ptr<ParseJob> m_parseJob;
    bool m_waitingForParse = false;
    // Where the covers of the album readAlbum returned last come from; readCovers takes it.
    bool m_coversPending = false;
    wxString m_coverPage;
    wxString m_coverAsin;

    wxString m_discId;
    wxString m_toc;
    int m_trackCount = 0;
    wxString m_lastError;
    wxString m_lastErrorReason;
    std::unique_ptr<MusicBrainzReadCDStubResponse> m_pendingStub;
    bool m_toldDiscogsOff = false;
    bool m_toldStoreOff = false;
    // Why the store is off (its notice), from the settings checked once when the client
    // is made; null when it is set up.
    const wxChar* m_storeOff = nullptr;
};
