/*
 * Becomes the active log target while alive, keeping every message whatever its level, and puts
 * the previous target back when destroyed.
 */
#include "LogCapture.h"

LogCapture::LogCapture()
{
    m_previous = wxLog::SetActiveTarget(this);
}

LogCapture::~LogCapture()
{
    wxLog::SetActiveTarget(m_previous);
}

bool LogCapture::contains(const wxString& part) const
{
    for (const wxString& m : m_messages)
        if (m.Contains(part))
            return true;
    return false;
}

void LogCapture::DoLogTextAtLevel(wxLogLevel, const wxString& msg)
{
    m_messages.push_back(msg);
}
