/*
 * Turns a read response, or a failed HTTP request, into the error text and reason that a client
 * reports.
 */
#include "lookup/CDDBClient.h"

#include "lookup/HttpClient.h"
#include "lookup/LookupErrors.h"

std::unique_ptr<ReadResponse> CDDBClient::AcceptRead(std::unique_ptr<ReadResponse> response, wxString& error)
{
    if (response && !response->hasError() && response->trackCount() > 0)
        return response;
    error = LookupError::NoData;
    return nullptr;
}

void CDDBClient::TakeHttpError(const HttpClient& http, wxString& error, wxString& reason)
{
    // An empty error text from the client also falls back to the generic text, so the caller never
    // gets an empty error.
    if (http.error() && !http.lastError().empty())
    {
        error = http.lastError();
        reason = http.errorReason();
    }
    else
    {
        error = LookupError::NoData;
        reason.clear();
    }
}
