#pragma once

#include <vector>
#include <wx/log.h>
#include <wx/string.h>

// Collects what went wrong while a batch runs: the failures its per-file steps note
// and the engine's error and warning log messages, which would otherwise show one
// message box per file. The first collector made becomes the active one and shows
// everything once, in one message, when report() is called (or nothing when nothing
// failed); a collector made while another is active passes its lines on to that one.
class BatchFailures : public wxLog
{
public:
    BatchFailures();
    ~BatchFailures() override;
    BatchFailures(const BatchFailures&) = delete;
    BatchFailures& operator=(const BatchFailures&) = delete;

    // A failure of one item, as one line.
    void add(const wxString& line);
    // Notes a failure with the active collector, or logs it as an error when none is.
    static void Note(const wxString& line);
    static BatchFailures* Active() { return s_active; }

    const std::vector<wxString>& lines() const { return m_lines; }
    bool empty() const { return m_lines.empty(); }
    bool isOuter() const { return m_outer == nullptr; }

    // The outer collector shows `intro` and its lines in one message (through the
    // prompter; the toolkit's log when there is none) and forgets them. A nested
    // collector shows nothing: its lines are already with the outer one.
    void report(const wxString& intro, const wxString& caption);

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;

private:
    BatchFailures* m_outer = nullptr;
    wxLog* m_previous = nullptr;
    std::vector<wxString> m_lines;

    static inline BatchFailures* s_active = nullptr;
};
