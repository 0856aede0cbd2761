#pragma once

#include <memory>
#include <wx/string.h>

#include "lookup/CDDBClient.h"
#include "lookup/HttpClient.h"

class CDToc;
class FreedbHttpClient;
struct LookupSettings;

// The lookup at a freedb-protocol server: the query sends the freedb disc identifier
// and the table's query arguments and returns the matches; the read fetches one match
// (category and disc identifier) as its xmcd record. See CDDBClient for the contract.
// A hello user or host of more than MaxHelloChars characters is refused: every
// request fails without being sent.
class FreedbClient : public CDDBClient
{
public:
    static constexpr size_t MaxHelloChars = 255;

    explicit FreedbClient(const LookupSettings& settings);
    // With HTTP options of the caller's (the waiting hook among them).
    FreedbClient(const LookupSettings& settings, HttpOptions options);
    ~FreedbClient() override;

    // The default server, or the alternative when the text is its name.
    void setServer(const wxString& server) override;
    // Keeps the identifiers of the creator's table; without a table, queries fail.
    void setToc(std::shared_ptr<CDTocCreator> creator) override;
    void setTable(const CDToc& toc);
    wxString discId() const override { return m_discId; }
    std::unique_ptr<QueryResponse> query() override;
    // Sends nothing for a category that is not letters and digits or an identifier
    // that is not 2 to 8 hexadecimal digits: those never come from a query reply.
    std::unique_ptr<ReadResponse> read(const wxString& discId, const wxString& genre) override;
    wxString lastError() const override { return m_lastError; }
    wxString lastErrorReason() const override { return m_lastErrorReason; }
    void stop() override;

    // The disc identifier and the query arguments: "discid+N+offsets+length".
    wxString queryString() const;
    // The texts that offer the two servers to the user.
    wxString defaultServerName() const;
    wxString alternativeServerName() const;

private:
    // Whether the request succeeded with a reply that is not blank; a failure sets the
    // error text.
    bool fetched(bool ok, const wxString& reply);
    // False with the error set when the hello is refused.
    bool helloFits();
    void setError(const wxString& text, const wxString& reason = wxString());

    std::unique_ptr<FreedbHttpClient> m_http;
    wxString m_lastError;
    wxString m_lastErrorReason;
    wxString m_discId;
    wxString m_queryArgs;
    bool m_helloFits = true;
};
