#include "core/WorkingDirScope.h"

#include "fio/FileIO.h"

#include <fcntl.h>
#include <unistd.h>

WorkingDirScope::WorkingDirScope(const wxString& path)
{
    // O_PATH needs no read permission on the folder we come from.
    m_savedFd = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    const std::string bytes = fio::PathBytes(path);
    m_ok = m_savedFd >= 0 && !bytes.empty() && ::chdir(bytes.c_str()) == 0;
}

WorkingDirScope::~WorkingDirScope()
{
    if (m_savedFd < 0)
        return;
    if (m_ok)
    {
        // Nothing sensible is left to do when the way back fails.
        [[maybe_unused]] const int rc = ::fchdir(m_savedFd);
    }
    ::close(m_savedFd);
}
