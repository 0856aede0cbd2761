/*
 * Keeps the temporary files of one run. folder() makes a private folder with mkdtemp on first use,
 * create() makes each file in it exclusively with mkostemps and lists its path, and remove() and
 * clear() unlink listed paths. m_folder stays empty after a failed attempt, so the next folder()
 * call tries again. The destructor deletes the listed files first, since rmdir only removes an
 * empty folder.
 */
#include "core/TempFiles.h"

#include "core/AppNames.h"
#include "fio/FileIO.h"
#include "fio/OwnFolder.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A folder made by mkdtemp from the template; empty on failure.
wxString MakePrivateFolder(const std::string& base)
{
    // Only an absolute path that names an existing folder is used as the base.
    if (base.empty() || base[0] != '/')
        return wxString();
    struct stat st;
    if (::stat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return wxString();
    std::string tmpl = base;
    if (tmpl.back() != '/')
        tmpl += '/';
    // The name ends in six X, which mkdtemp replaces in place, so it needs a writable copy that
    // ends in a NUL.
    tmpl += fio::PathBytes(GetProductName().Lower()) + "-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) // mode 0700
        return wxString();
    return wxString(buf.data(), *wxConvFileName);
}
} // namespace

TempFiles::~TempFiles()
{
    clear();
    if (!m_folder.empty())
        ::rmdir(fio::PathBytes(m_folder).c_str());
}

const wxString& TempFiles::folder()
{
    if (m_folder.empty())
    {
        // The runtime folder only when it is the user's own, which no one else may
        // write; /tmp is sticky, so that no one else may take the folder made there.
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime && fio::IsOwnFolder(runtime))
            m_folder = MakePrivateFolder(runtime);
        if (m_folder.empty())
            m_folder = MakePrivateFolder("/tmp");
    }
    return m_folder;
}

bool TempFiles::create(const wxString& extension, fio::File& file, wxString& path)
{
    const wxString& dir = folder();
    if (dir.empty())
        return false;
    std::string tmpl = fio::PathBytes(dir + wxS("/play-XXXXXX") + extension);
    const std::string ext = fio::PathBytes(extension);
    // The suffix length passed below counts bytes, so an extension whose characters do not each
    // encode to one byte is refused. So is one holding '/', which would leave the folder.
    if (tmpl.empty() || ext.size() != extension.size() || extension.find(wxS('/')) != wxString::npos)
        return false;
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    // O_EXCL creation, mode 0600.
    const int fd = ::mkostemps(buf.data(), static_cast<int>(ext.size()), O_CLOEXEC);
    if (fd < 0)
        return false;
    path = wxString(buf.data(), *wxConvFileName);
    // The file takes over the descriptor, and the path is listed so that clear() deletes it.
    file.adopt(fd, path);
    m_paths.push_back(path);
    return true;
}

void TempFiles::add(const wxString& path)
{
    m_paths.push_back(path);
}

void TempFiles::remove(const wxString& path)
{
    ::unlink(fio::PathBytes(path).c_str());
    m_paths.erase(std::remove(m_paths.begin(), m_paths.end(), path), m_paths.end());
}

void TempFiles::clear()
{
    for (const wxString& p : m_paths)
        ::unlink(fio::PathBytes(p).c_str());
    m_paths.clear();
}
