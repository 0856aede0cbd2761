#pragma once

#include <functional>
#include <memory>
#include <wx/string.h>

#include "lookup/QueryResponse.h"
#include "lookup/ReadResponse.h"

class CDTocCreator;
class HttpClient;

// A lookup service: the query step finds the albums of a table of contents, the read
// step fetches one of them. A failure is a null result with the error text in
// lastError() and, when it is known, why in lastErrorReason(); no exception leaves a
// client. A client keeps the identifiers of the table set last and its last error
// text and reason, which only a failed request replaces.
//
// GUI thread only. A request blocks its caller; clients that keep the GUI alive while
// they wait let stop() (from an event handler) end the running request as a failure.
class CDDBClient
{
public:
    virtual ~CDDBClient() = default;
    // The server the user chose (a client may ignore it).
    virtual void setServer(const wxString& server) = 0;
    // Keeps the identifiers of the creator's table.
    virtual void setToc(std::shared_ptr<CDTocCreator> creator) = 0;
    virtual wxString discId() const = 0;
    // A new response (it may hold no match) or null.
    virtual std::unique_ptr<QueryResponse> query() = 0;
    // A new response with at least one track and no error, or null (a response that
    // breaks this is dropped and the error text is "Could not get data from the server!").
    virtual std::unique_ptr<ReadResponse> read(const wxString& discId, const wxString& genre) = 0;
    // The read in two steps, for a caller that shows an album before its covers have
    // come: readAlbum is read without the covers; readCovers then fetches the covers of
    // the album readAlbum returned last (once), handing each to `arrived` as it comes,
    // and returns when all came or stop() ended them (what came stays the caller's).
    // Services without covers fetch none.
    virtual std::unique_ptr<ReadResponse> readAlbum(const wxString& discId, const wxString& genre)
    {
        return read(discId, genre);
    }
    virtual void readCovers(const std::function<void(const Cover&)>& arrived) { (void)arrived; }
    virtual wxString lastError() const = 0;
    // A line for the user below the error text ("the server's certificate is not
    // trusted", "the server refused the request: 403 Forbidden"); "" when unknown.
    virtual wxString lastErrorReason() const { return wxString(); }
    // Abandons the running request, if any.
    virtual void stop() = 0;

    // The contract of read(): the response when it has tracks and no error; otherwise
    // null, and `error` becomes "Could not get data from the server!".
    static std::unique_ptr<ReadResponse> AcceptRead(std::unique_ptr<ReadResponse> response, wxString& error);
    // The error of a request of `http` that failed: its text and reason, or "Could not
    // get data from the server!" alone for one asked for while another ran (which fails
    // without an error of its own).
    static void TakeHttpError(const HttpClient& http, wxString& error, wxString& reason);
};
