#include "lookup/CDDBClient.h"

#include "lookup/LookupErrors.h"

std::unique_ptr<ReadResponse> CDDBClient::AcceptRead(std::unique_ptr<ReadResponse> response, wxString& error)
{
    if (response && !response->hasError() && response->trackCount() > 0)
        return response;
    error = LookupError::NoData;
    return nullptr;
}
