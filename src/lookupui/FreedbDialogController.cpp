/*
 * Builds the list of lookup servers from the settings and runs the lookup dialog's requests one at
 * a time. In FromSettings, the freedb entries share one client and carry their server name, while
 * the MusicBrainz entry has its own client and no server. get picks the chosen entry's client,
 * gives it the present files' table of contents, queries it and reads the first match. A Request
 * object marks each blocking client call as running and undoes that mark afterwards. Read
 * responses are kept per albums row in m_cache, and m_matches counts emptyings so that covers
 * arriving late are dropped.
 */
#include "lookupui/FreedbDialogController.h"

#include <utility>

#include "core/CommandCoverAdd.h"
#include "core/CommandFcState.h"
#include "core/ConfigEx.h"
#include "core/FilesChanger.h"
#include "core/ProgressUi.h"
#include "core/Prompter.h"
#include "core/UndoHistory.h"
#include "lookup/CDTocCreator.h"
#include "lookup/FreedbClient.h"
#include "lookup/LookupErrors.h"
#include "lookup/LookupSettings.h"
#include "lookup/MusicBrainzClient.h"
#include "lookupui/DiskIdGrid.h"
#include "lookupui/FoundAlbumGrid.h"
#include "lookupui/FreedbDialog.h"
#include "lookupui/PresentAlbumGrid.h"
#include "shell/PendingEvents.h"

LookupServices LookupServices::FromSettings(const LookupSettings& settings, HttpOptions options)
{
    // The hook is set before either client is built, so both wait the same way; MusicBrainz then
    // receives the moved options, so the freedb client has to be made first.
    options.waitHook = [] { DispatchPendingEvents(); };
    LookupServices services;
    auto freedb = std::make_shared<FreedbClient>(settings, options);
    // Both freedb entries point to the same client, and each stores its own name as the server
    // that chooseClient sets before a request.
    for (const wxString& name : {freedb->defaultServerName(), freedb->alternativeServerName()})
        if (!name.empty())
            services.entries.push_back({name, freedb, name});
    auto musicBrainz = std::make_shared<MusicBrainzClient>(settings, std::move(options));
    if (const wxString name = musicBrainz->serverName(); !name.empty())
        services.entries.push_back({name, std::move(musicBrainz), wxString()});
    return services;
}

LookupServices LookupServices::Program()
{
    // Without a settings store, default settings are used.
    const LookupSettings settings = ConfigEx::Exists() ? LookupSettings::Read(ConfigEx::Get()) : LookupSettings();
    return FromSettings(settings, settings.httpOptions());
}

// One request of the current client: the albums grid is off and Get waits meanwhile,
// and the frame counts it as a long operation (it cannot close while the client runs).
class FreedbDialogController::Request
{
public:
    explicit Request(FreedbDialogController& c) : m_c(c)
    {
        m_c.m_running = true;
        m_c.m_dialog.setRequestRunning(true);
    }
    // The destructor also runs when the client call throws, so the running flags and the disabled
    // grid never outlive the request.
    ~Request()
    {
        m_c.m_running = false;
        m_c.m_dialog.setRequestRunning(false);
        // A selection that reached the albums grid meanwhile started nothing: the
        // grid shows again the row whose tracks are shown.
        if (m_c.m_movedWhileRunning)
        {
            m_c.m_movedWhileRunning = false;
            m_c.m_dialog.albumsGrid().selectRowQuietly(m_c.m_shownRow);
        }
    }
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

private:
    FreedbDialogController& m_c;
    LongOperation m_long;
};

FreedbDialogController::FreedbDialogController(FreedbDialog& dialog, LookupServices services)
    : m_dialog(dialog), m_services(std::move(services.entries))
{
    // With no services m_client stays null, which is why stop checks it.
    if (!m_services.empty())
        m_client = m_services.front().client.get();
}

std::vector<wxString> FreedbDialogController::serverNames() const
{
    std::vector<wxString> names;
    for (const LookupService& service : m_services)
        names.push_back(service.name);
    return names;
}

FreedbDialogController::~FreedbDialogController() = default;

bool FreedbDialogController::wanted() const
{
    return !m_stop && m_dialog.IsShown();
}

bool FreedbDialogController::chooseClient()
{
    const int index = m_dialog.serverIndex();
    // An index of -1 (nothing chosen) or one past the entries selects no client.
    if (index < 0 || static_cast<size_t>(index) >= m_services.size())
        return false;
    const LookupService& service = m_services[static_cast<size_t>(index)];
    m_client = service.client.get();
    if (!service.server.empty())
        m_client->setServer(service.server);
    return true;
}

void FreedbDialogController::focusAlbums()
{
    // Not into a dialog that was left meanwhile.
    if (m_dialog.IsShown())
        m_dialog.albumsGrid().SetFocus();
}

void FreedbDialogController::emptyMatches()
{
    m_dialog.albumsGrid().clearRows();
    m_dialog.foundGrid().clearRows();
    m_dialog.clearCover();
    m_cache.clear();
    m_shownRow = -1;
    // Bumping the counter makes cover callbacks that captured the old value return without effect.
    ++m_matches;
}

void FreedbDialogController::empty()
{
    m_dialog.presentGrid().clearRows();
    emptyMatches();
}

void FreedbDialogController::get()
{
    // A get that arrives from an event dispatched while a request waits starts nothing.
    if (m_running)
        return;
    PresentAlbumGrid& present = m_dialog.presentGrid();
    DiskIdGrid& albums = m_dialog.albumsGrid();
    // With no present files there is no table of contents to ask with.
    if (present.GetNumberRows() == 0)
    {
        emptyMatches();
        m_dialog.setIdle();
        return;
    }
    if (!chooseClient())
    {
        // No server is set: the choice is empty.
        emptyMatches();
        showError(LookupError::Connect, LookupReason::NotSet);
        m_dialog.setIdle();
        return;
    }
    m_client->setToc(present.createToc());

    // Refilled without reporting a selection.
    albums.setMuted(true);
    emptyMatches();
    const bool matches = query();
    albums.setMuted(false);
    focusAlbums();
    if (matches)
    {
        // The shown row is set before the read so that the covers of row 0 reach the found grid.
        m_shownRow = 0;
        read(0, albums.discIdAt(0), albums.genreAt(0));
    }
    m_dialog.setIdle();
}

bool FreedbDialogController::query()
{
    // Clears a Stop left over from an earlier request.
    m_stop = false;
    std::unique_ptr<QueryResponse> response;
    {
        // The block ends the Request before the result is used, so any error message appears with
        // the grid enabled again.
        Request request(*this);
        response = m_client->query();
    }
    if (!response)
    {
        showError(m_client->lastError(), m_client->lastErrorReason());
        return false;
    }
    // After Stop or once the dialog is hidden, the result is dropped without a message.
    if (!wanted())
        return false;
    m_dialog.albumsGrid().setResponse(*response, m_client->discId());
    const int count = response->size();
    // One cache slot per match row; onDiskIdChanged ignores rows beyond the cache size.
    if (count > 0)
        m_cache.reset(count);
    return count > 0;
}

void FreedbDialogController::read(int row, const wxString& discId, const wxString& genre)
{
    m_stop = false;
    bool failed = false;
    {
        Request request(*this);
        std::unique_ptr<ReadResponse> response = m_client->readAlbum(discId, genre);
        // The failure is only noted here and reported after the Request has ended.
        failed = !response;
        if (response && wanted())
        {
            show(*response);
            // The response is shown before it is moved into the cache for this row.
            m_cache.set(std::move(response), row);
            // The covers come within the request; whatever empties the dialog meanwhile
            // leaves them nowhere to go.
            m_coversRunning = true;
            // Example: if apply empties the dialog while covers arrive, m_matches goes from 5 to
            // 6, so callbacks that captured 5 are ignored.
            const unsigned matches = m_matches;
            m_client->readCovers([this, matches, row](const Cover& cover) { coverArrived(matches, row, cover); });
            m_coversRunning = false;
        }
    }
    if (failed)
        showError(m_client->lastError(), m_client->lastErrorReason());
}

void FreedbDialogController::coverArrived(unsigned matches, int row, const Cover& cover)
{
    if (matches != m_matches)
        return;
    // Each cover is kept with its row's album even when that row is not shown, so a later
    // selection shows it from the cache.
    if (ReadResponse* album = m_cache.get(row))
        album->addCover(cover);
    if (row != m_shownRow)
        return;
    FoundAlbumGrid& found = m_dialog.foundGrid();
    found.addCover(cover);
    // Only the first cover of the shown album goes to the preview.
    if (found.covers().size() == 1)
        m_dialog.showCover(cover);
}

void FreedbDialogController::show(const ReadResponse& response)
{
    m_dialog.foundGrid().setResponse(response);
    if (response.coverCount() > 0)
        m_dialog.showCover(response.cover(0));
    else
        m_dialog.clearCover();
}

void FreedbDialogController::showError(const wxString& text, const wxString& reason)
{
    if (!m_dialog.IsShown())
        return;
    m_dialog.setIdle();
    // After Stop no message appears, but the dialog still returns to idle.
    if (!m_stop && Prompter::Exists())
        Prompter::Instance().message(reason.empty() ? text : text + wxS("\n") + reason, wxS("Error"),
                                     Prompter::Icon::Error);
}

void FreedbDialogController::onDiskIdChanged(int row, const wxString& discId, const wxString& genre)
{
    // Example: with 3 matches a row of 3 or more is ignored, and before any query the cache has no
    // rows at all.
    if (row < 0 || row >= m_cache.size())
        return;
    if (m_running)
    {
        // The Request destructor then reselects m_shownRow.
        m_movedWhileRunning = true;
        return;
    }
    m_shownRow = row;
    if (const ReadResponse* cached = m_cache.get(row))
    {
        show(*cached);
        return;
    }
    m_dialog.foundGrid().clearRows();
    m_dialog.setBusy();
    read(row, discId, genre);
    focusAlbums();
    m_dialog.setIdle();
}

void FreedbDialogController::stop()
{
    if (m_client)
        m_client->stop();
    m_stop = true;
}

void FreedbDialogController::apply()
{
    // The covers that came are applied; the rest are not waited for.
    if (m_coversRunning)
        stop();
    FilesChanger& changer = FilesChanger::Instance();
    const FoundAlbumGrid& found = m_dialog.foundGrid();
    const PresentAlbumGrid& present = m_dialog.presentGrid();

    // Recorded even when every field was protected: its execute always reports success.
    UndoHistory& history = UndoHistory::Instance();
    // The fields edit goes first and the covers edit second, both built from the grids before
    // empty() clears them.
    history.run(
        std::make_unique<CommandFcState>(changer, found.buildState(present), found.keptFields(present)));
    history.run(
        std::make_unique<CommandCoverAddOnlineBatch>(changer, found.fnums(present), found.covers()));
    empty();
}

void FreedbDialogController::close()
{
    // Emptying first bumps m_matches, so a cover delivered before the stop takes effect is
    // dropped.
    empty();
    stop();
}
