#include "core/CurrentFile.h"

#include "Singleton.h"
#include "core/FilesCollection.h"
#include "tag/FileIO.h"
#include "tag/MP3File.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

void CurrentFile::set(int fnum, MP3File* file)
{
    if (!file)
    {
        clear();
        return;
    }
    if (file == m_file && fnum == m_fnum)
        return;
    m_fnum = fnum;
    m_file = file;
    fileChanged(file);
}

void CurrentFile::clear()
{
    if (!m_file && m_fnum == -1)
        return;
    m_fnum = -1;
    m_file = nullptr;
    fileChanged(nullptr);
}

void CurrentFile::openWithPlayer()
{
    if (m_file && Singleton<FilesCollection>::Exists())
        openWithPlayer(Singleton<FilesCollection>::Instance());
}

void CurrentFile::openWithPlayer(const FilesCollection& fc)
{
    if (!m_file)
        return;
    const wxString path = fc.filePath(m_file);
    if (!path.empty())
        OpenWithDesktop(path);
}

namespace
{
bool StartWithWxExecute(const std::vector<wxString>& argv)
{
    std::vector<const wxChar*> args;
    for (const wxString& a : argv)
        args.push_back(a.wc_str());
    args.push_back(nullptr);
    return ::wxExecute(args.data(), wxEXEC_ASYNC) > 0;
}

ProcessStarter& Starter()
{
    static ProcessStarter starter = StartWithWxExecute;
    return starter;
}
} // namespace

void SetProcessStarter(ProcessStarter starter)
{
    Starter() = starter ? std::move(starter) : ProcessStarter(StartWithWxExecute);
}

wxString FindDesktopOpener()
{
    const char* env = std::getenv("PATH");
    const wxString path = wxString(env ? env : "/usr/local/bin:/usr/bin:/bin", *wxConvFileName);
    wxStringTokenizer dirs(path, wxS(":"), wxTOKEN_RET_EMPTY_ALL);
    while (dirs.HasMoreTokens())
    {
        const wxString dir = dirs.GetNextToken();
        if (dir.empty() || dir[0] != wxS('/'))
            continue; // a relative PATH entry would depend on the working directory
        const wxString candidate = dir + wxS("/xdg-open");
        const std::string bytes = fio::PathBytes(candidate);
        struct stat st;
        if (!bytes.empty() && ::stat(bytes.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(bytes.c_str(), X_OK) == 0)
            return candidate;
    }
    return wxString();
}

bool OpenWithDesktop(const wxString& target)
{
    if (target.empty())
        return false;
    const wxString opener = FindDesktopOpener();
    if (opener.empty())
        return false;
    // A target starting with "-" would be read as an option.
    const wxString arg = target[0] == wxS('-') ? wxS("./") + target : target;
    return Starter()({opener, arg});
}
