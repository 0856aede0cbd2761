/*
 * Writes a new file in the target's folder under a unique temporary name, then renames it onto the
 * target, so the target holds either the old or the complete new content. Callers open, write
 * through file(), then commit. Calling abort, or destroying an object that was never committed,
 * closes and unlinks the temporary file.
 */
#include "fio/ReplaceFile.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <wx/strconv.h>

#include "fio/FileFaults.h"
#include "fio/FileRename.h"

namespace fio
{

ReplaceFile::ReplaceFile(const wxString& target) : m_target(target) {}

ReplaceFile::~ReplaceFile()
{
    if (!m_done)
        abort();
}

bool ReplaceFile::open()
{
    if (Faults::hit())
        return false;
    // A short name: it fits beside a name of any length.
    std::string tmpl = PathBytes(FolderOf(m_target) + wxS("/.lumivox-XXXXXX"));
    if (tmpl.empty())
        return Failed(ENOENT);
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    IoStats::add(IoStats::Open);
    const int fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0)
        return Failed();
    m_tempPath = wxString(buf.data(), *wxConvFileName);
    m_file.adopt(fd, m_tempPath);
    m_done = false;
    return true;
}

void ReplaceFile::abort()
{
    m_file.close();
    if (!m_tempPath.empty())
    {
        IoStats::add(IoStats::Other);
        ::unlink(PathBytes(m_tempPath).c_str());
    }
    m_tempPath.clear();
    m_done = true;
}

bool ReplaceFile::commit(bool replace)
{
    if (!m_file.isOpen())
        return Failed(EBADF);
    mode_t mode;
    struct stat st;
    IoStats::add(IoStats::Stat);
    if (::stat(PathBytes(m_target).c_str(), &st) == 0)
        mode = st.st_mode & 07777;
    else
    {
        // The umask can only be read by setting it, so it is put back at once; with a umask of 022
        // a new file gets 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    IoStats::add(IoStats::Other);
    bool ok = !Faults::hit() && (::fchmod(m_file.fd(), mode) == 0 || Failed());
    ok = ok && m_file.sync();
    ok = ok && m_file.close();
    if (ok && replace)
    {
        IoStats::add(IoStats::Rename);
        ok = !Faults::hit() && (::rename(PathBytes(m_tempPath).c_str(), PathBytes(m_target).c_str()) == 0 || Failed());
    }
    else if (ok)
        ok = !Faults::hit() && RenameStep(PathBytes(m_tempPath), PathBytes(m_target));   // never over a file
    if (!ok)
    {
        // The error is kept before abort, because its close and unlink may set another.
        const int err = LastError();
        abort();
        return Failed(err);
    }
    // The temporary name is now the target's, so it is cleared to keep a later abort from
    // unlinking it.
    m_done = true;
    m_renamed = true;
    m_tempPath.clear();
    // The new content is in place; a failed folder sync is still reported.
    return SyncFolder(FolderOf(m_target));
}

bool WriteFileAtomic(const wxString& path, const void* data, size_t n, bool replaceExisting)
{
    ReplaceFile rf(path);
    if (!rf.open())
        return false;
    // On failure the destructor's abort removes the temporary file.
    if (!rf.file().writeAll(data, n))
        return false;
    return rf.commit(replaceExisting);
}

} // namespace fio
