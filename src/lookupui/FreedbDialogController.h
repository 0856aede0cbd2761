#pragma once

#include <memory>
#include <vector>
#include <wx/string.h>

#include "lookup/CDDBClient.h"
#include "lookup/HttpClient.h"
#include "lookup/ReadResponseCache.h"

class FreedbDialog;
struct LookupSettings;

// One entry of the lookup dialog's server choice: its text, the client that asks it
// (entries of one service share their client) and the server that client is set to
// before each request (empty for a client that knows its one server).
struct LookupService
{
    wxString name;
    std::shared_ptr<CDDBClient> client;
    wxString server;
};

// The services the lookup dialog offers, one entry per server, in the order of the
// dialog's server choice: the freedb servers, then the MusicBrainz web service.
struct LookupServices
{
    std::vector<LookupService> entries;

    // The servers of these settings, asked with these options and the program's
    // waiting hook: while the client waits it dispatches the pending events, so Stop,
    // Cancel and the close box work. A server whose address is not set is not offered.
    static LookupServices FromSettings(const LookupSettings& settings, HttpOptions options);
    // The program's: the settings of the settings store.
    static LookupServices Program();
};

// The logic of the album lookup dialog: picks the client of the chosen server entry,
// queries it with the table of contents of the present files, reads the first match
// and every match the user selects later (once: read responses are kept per albums
// row), reports failures, and applies the shown album as two undoable edits.
//
// A read shows the album's tracks as soon as it came; its covers follow as part of the
// same request, each added to the album (and the first shown) as it comes. Stop while
// they come ends the covers only: the album and the covers that came stay. Apply while
// they come applies the covers that came and ends the rest.
//
// One request at a time. While one runs, the albums grid is disabled, Get waits until
// the request has returned (also after Stop), and a request asked for from an event
// handler in between starts nothing. A result that comes back after Stop, Cancel or
// the close box, or while the dialog is not shown, is dropped unseen.
class FreedbDialogController
{
public:
    // Keeps a reference to the dialog: nothing of its windows is used here.
    FreedbDialogController(FreedbDialog& dialog, LookupServices services);
    ~FreedbDialogController();
    FreedbDialogController(const FreedbDialogController&) = delete;
    FreedbDialogController& operator=(const FreedbDialogController&) = delete;

    // The entries of the server choice.
    std::vector<wxString> serverNames() const;

    // A whole lookup (the dialog is busy already); returns idle.
    void get();
    // Stop: the running request ends, and what it brings is dropped.
    void stop();
    // The user selected another albums row: its tracks, from the cache or read now.
    void onDiskIdChanged(int row, const wxString& discId, const wxString& genre);
    // Writes the found fields (one undoable edit) and covers (a second one, when they
    // changed a file), then empties the dialog.
    void apply();
    // Cancel and the close box: empties the dialog and stops the running request.
    void close();

    bool requestRunning() const { return m_running; }
    // The running request fetches the covers of the shown album.
    bool coversRunning() const { return m_coversRunning; }
    bool stopFlag() const { return m_stop; }
    CDDBClient* client() const { return m_client; }
    const ReadResponseCache& cache() const { return m_cache; }

private:
    class Request;

    // Query of the current client; true when it found matches (shown, cache reset).
    bool query();
    // Read of the match of an albums row: when it came, it is shown and kept for the row,
    // and then its covers come.
    void read(int row, const wxString& discId, const wxString& genre);
    // A cover of the album of a row, come while the matches were those of `matches`.
    void coverArrived(unsigned matches, int row, const Cover& cover);
    // The client's error text, with the reason on a second line when there is one.
    void showError(const wxString& text, const wxString& reason);
    // The response's tracks in the found grid, its first cover in the preview.
    void show(const ReadResponse& response);
    // Whether a result coming back now is still wanted.
    bool wanted() const;
    // The client of the chosen entry, set to its server; false when no entry is chosen.
    bool chooseClient();
    void focusAlbums();
    // Empties the albums and found grids, the preview and the cache.
    void emptyMatches();
    // And the present grid.
    void empty();

    bool m_stop = false;
    FreedbDialog& m_dialog;
    CDDBClient* m_client = nullptr;
    std::vector<LookupService> m_services;
    ReadResponseCache m_cache;
    bool m_running = false;
    bool m_coversRunning = false;
    // Counts the sets of matches shown: a cover of an emptied set is dropped.
    unsigned m_matches = 0;
    // The albums row whose tracks are shown or being read; -1 for none.
    int m_shownRow = -1;
    // A selection reached the albums grid while a request ran.
    bool m_movedWhileRunning = false;
};
