#pragma once

#include <vector>
#include <wx/log.h>
#include <wx/string.h>

// Collects the toolkit's log messages while it lives, so tests can assert on them.
class LogCapture : public wxLog
{
public:
    LogCapture();
    ~LogCapture() override;

    const std::vector<wxString>& messages() const { return m_messages; }
    bool contains(const wxString& part) const;
    void clear() { m_messages.clear(); }

protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& msg) override;

private:
    wxLog* m_previous;
    std::vector<wxString> m_messages;
};
