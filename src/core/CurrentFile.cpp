/*
 * Tracks which file the tag panels show and starts outside programs. set() and clear() store the
 * file number and file, and fire fileChanged only when the pair really changes. Opening a file
 * looks up the desktop opener on PATH and runs it through a starter that can be replaced; by
 * default that starter wraps wxExecute and reports the exit status through a process object that
 * deletes itself. Copying a tag writes into the clipboard singleton directly.
 */
#include "core/CurrentFile.h"

#include "Singleton.h"
#include "core/FileFailures.h"
#include "core/FilesCollection.h"
#include "core/Prompter.h"
#include "fio/FileIO.h"
#include "tag/MP3File.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/process.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

void CurrentFile::set(int fnum, MP3File* file)
{
    // A null file goes through clear(), so a signal fires only if something was held; passing the
    // pair already held fires nothing.
    if (!file)
    {
        clear();
        return;
    }
    if (file == m_file && fnum == m_fnum)
        return;
    // Both values are stored before the signal fires, so handlers that read fnum() or file() see
    // the new ones.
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
    // Checking Exists first keeps this from creating a files collection when none is alive.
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
// Tells how the started program ended, then goes.
class WatchedProcess : public wxProcess
{
public:
    explicit WatchedProcess(ProcessEnded ended) : m_ended(std::move(ended)) {}
    void OnTerminate(int, int status) override
    {
        // The callback is moved out before delete this destroys the member, so it can still run
        // afterwards.
        const ProcessEnded ended = std::move(m_ended);
        delete this;
        ended(status);
    }

private:
    ProcessEnded m_ended;
};

bool StartWithWxExecute(const std::vector<wxString>& argv, const ProcessEnded& ended)
{
    std::vector<const wxChar*> args;
    for (const wxString& a : argv)
        args.push_back(a.wc_str());
    // The argument list ends with a null pointer, as the argv form of wxExecute expects.
    args.push_back(nullptr);
    // Without a callback no process object is made, so the program's end is not watched.
    WatchedProcess* process = ended ? new WatchedProcess(ended) : nullptr;
    if (::wxExecute(args.data(), wxEXEC_ASYNC, process) > 0)
        return true;
    delete process; // not started: no end will be reported
    return false;
}

WatchingProcessStarter& Starter()
{
    // A function-local static holds the starter, so the default exists before any setter replaces
    // it.
    static WatchingProcessStarter starter = StartWithWxExecute;
    return starter;
}
} // namespace

void SetProcessStarter(ProcessStarter starter)
{
    if (!starter)
        Starter() = StartWithWxExecute;
    else
        Starter() = [starter = std::move(starter)](const std::vector<wxString>& argv, const ProcessEnded&) {
            return starter(argv);
        };
}

void SetWatchingProcessStarter(WatchingProcessStarter starter)
{
    Starter() = starter ? std::move(starter) : WatchingProcessStarter(StartWithWxExecute);
}

wxString FindDesktopOpener()
{
    const char* env = std::getenv("PATH");
    // With PATH unset, a fixed list of system directories is searched instead.
    const wxString path = wxString(env ? env : "/usr/local/bin:/usr/bin:/bin", *wxConvFileName);
    // Empty entries are returned as tokens and then skipped below.
    wxStringTokenizer dirs(path, wxS(":"), wxTOKEN_RET_EMPTY_ALL);
    while (dirs.HasMoreTokens())
    {
        const wxString dir = dirs.GetNextToken();
        if (dir.empty() || dir[0] != wxS('/'))
            continue; // a relative PATH entry would depend on the working directory
        const wxString candidate = dir + wxS("/xdg-open");
        const std::string bytes = fio::PathBytes(candidate);
        struct stat st;
        // Only a regular file that this process may execute counts; a directory named xdg-open is
        // passed over.
        if (!bytes.empty() && ::stat(bytes.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(bytes.c_str(), X_OK) == 0)
            return candidate;
    }
    return wxString();
}

bool OpenWithDesktop(const wxString& target, std::function<void()> failed)
{
    if (target.empty())
        return false;
    const wxString opener = FindDesktopOpener();
    // A target starting with "-" would be read as an option.
    const wxString arg = target[0] == wxS('-') ? wxS("./") + target : target;
    ProcessEnded ended;
    if (failed)
        ended = [failed](int status) {
            if (status != 0)
                failed();
        };
    // When there is no opener or the start fails, failed runs right here; the default starter has
    // already deleted its process object, so no later end report calls it again.
    if (opener.empty() || !Starter()({opener, arg}, ended))
    {
        if (failed)
            failed();
        return false;
    }
    return true;
}

void ReportNothingOpens(const wxString& path, const wxString& caption)
{
    // Without a prompter nothing is shown.
    if (Prompter::Exists())
        Prompter::Instance().message(wxS("Nothing on this desktop opens ") + ShownName(path), caption,
                                     Prompter::Icon::Error);
}

void CopyTagToClipboard(const MP3File& file)
{
    MP3File* clipboard = TagClipboard::Instance();
    // The tags are copied in the common view, and the modified mark is what lets a later paste
    // take them.
    clipboard->copyTag(file, CommonTag);
    clipboard->setModified(true);
}
