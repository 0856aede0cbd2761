/*
 * Nesting works through the static s_active. The first collector becomes the active one and the
 * toolkit's log target; later ones only record it as outer and forward their lines to it. Only the
 * outer collector reports, and on destruction it restores the previous target and logs any lines
 * not yet reported. Collectors must be created and destroyed in nested order.
 */
#include "core/BatchFailures.h"

#include "core/Prompter.h"

BatchFailures::BatchFailures() : m_outer(s_active)
{
    if (!m_outer)
    {
        s_active = this;
        m_previous = wxLog::SetActiveTarget(this);
    }
}

BatchFailures::~BatchFailures()
{
    if (m_outer)
        return;
    wxLog::SetActiveTarget(m_previous);
    s_active = nullptr;
    // What was never reported still reaches the log.
    for (const wxString& line : m_lines)
        wxLogError(wxS("%s"), line);
}

void BatchFailures::add(const wxString& line)
{
    if (m_outer)
        m_outer->add(line);
    else
        m_lines.push_back(line);
}

void BatchFailures::Note(const wxString& line)
{
    if (s_active)
        s_active->add(line);
    else
        wxLogError(wxS("%s"), line);
}

void BatchFailures::report(const wxString& intro, const wxString& caption)
{
    if (m_outer || m_lines.empty())
        return;
    wxString text = intro;
    for (const wxString& line : m_lines)
        text += (text.empty() ? wxS("") : wxS("\n")) + line;
    m_lines.clear();
    if (Prompter::Exists())
        Prompter::Instance().message(text, caption, Prompter::Icon::Error);
    else
        wxLogError(wxS("%s"), text);
}

void BatchFailures::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info)
{
    // Errors and warnings (levels at or below wxLOG_Warning) are collected; less severe messages
    // go on to the previous target.
    if (level <= wxLOG_Warning)
        m_lines.push_back(msg);
    else if (m_previous)
        m_previous->LogTextAtLevel(level, msg);
    (void)info;
}
