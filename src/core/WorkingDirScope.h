#pragma once

#include <wx/string.h>

// Makes a folder the process's working directory for the scope's lifetime and then
// returns to the previous one. The previous directory is held open, so it is found
// again even when it was renamed meanwhile.
class WorkingDirScope
{
public:
    explicit WorkingDirScope(const wxString& path);
    ~WorkingDirScope();
    WorkingDirScope(const WorkingDirScope&) = delete;
    WorkingDirScope& operator=(const WorkingDirScope&) = delete;

    // The folder became the working directory.
    bool ok() const { return m_ok; }

private:
    int m_savedFd = -1;
    bool m_ok = false;
};
