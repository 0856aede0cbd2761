#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include <wx/string.h>

#include "FakeResponses.h"
#include "lookup/CDDBClient.h"
#include "lookup/CDToc.h"
#include "lookup/CDTocCreator.h"
#include "lookup/LookupErrors.h"

// A lookup client that answers from a script. While a request "waits" it runs the
// action the test put there (what the user does while the real client dispatches
// events): each action runs once, in the request it was set for. It counts its
// requests, and notes a request that starts while another one runs. After stop() the
// running request fails, as the real client's does, unless `succeedAfterStop` says the
// reply came in all the same.
class ScriptedClient final : public CDDBClient
{
public:
    // The matches of the query; nothing makes the query fail with `error`.
    std::optional<FakeQuery> matches = FakeQuery();
    // The album read for each disc identifier; a missing one fails with `error`.
    std::map<wxString, FakeRead> albums;
    wxString error = wxS("Could not connect to the server!");
    bool succeedAfterStop = false;

    std::function<void()> duringQuery;
    std::function<void()> duringRead;

    int queries = 0;
    int stops = 0;
    int overlaps = 0;
    std::vector<wxString> reads;   // the disc identifiers read, in order
    std::vector<wxString> genres;  // the genres they were read with
    std::vector<wxString> servers; // every setServer text

    void setServer(const wxString& server) override { servers.push_back(server); }
    void setToc(std::shared_ptr<CDTocCreator> creator) override
    {
        m_discId = creator && creator->toc() ? creator->toc()->freedbDiscId() : wxString();
    }
    wxString discId() const override { return m_discId; }

    std::unique_ptr<QueryResponse> query() override
    {
        ++queries;
        Running running(*this);
        if (!finished(std::exchange(duringQuery, nullptr)) || !matches)
            return nullptr;
        return std::make_unique<FakeQuery>(*matches);
    }

    std::unique_ptr<ReadResponse> read(const wxString& discId, const wxString& genre) override
    {
        reads.push_back(discId);
        genres.push_back(genre);
        Running running(*this);
        if (!finished(std::exchange(duringRead, nullptr)))
            return nullptr;
        const auto album = albums.find(discId);
        if (album == albums.end())
        {
            m_lastError = error;
            return nullptr;
        }
        return std::make_unique<FakeRead>(album->second);
    }

    wxString lastError() const override { return m_lastError; }
    void stop() override
    {
        ++stops;
        if (m_running)
            m_stopped = true;
    }

    bool running() const { return m_running; }

private:
    struct Running
    {
        explicit Running(ScriptedClient& c) : c(c)
        {
            if (c.m_running)
                ++c.overlaps;
            c.m_running = true;
            c.m_stopped = false;
            c.m_lastError = c.error;
        }
        ~Running() { c.m_running = false; }
        ScriptedClient& c;
    };

    // Runs the action; false when the request ends as a failure (stopped).
    bool finished(const std::function<void()>& action)
    {
        if (action)
            action();
        if (m_stopped && !succeedAfterStop)
        {
            m_lastError = LookupError::NoData;
            return false;
        }
        return true;
    }

    wxString m_discId;
    wxString m_lastError;
    bool m_running = false;
    bool m_stopped = false;
};
