#include "core/CommandFillCollection.h"

#include "core/FileFailures.h"
#include "core/FilesCollection.h"
#include "core/FilesGridAccess.h"
#include "core/ProgressUi.h"
#include "core/Prompter.h"
#include "core/UndoHistory.h"
#include "tag/FileIO.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

CommandFillCollection::CommandFillCollection(FilesCollection& fc, UndoHistory& history, FilesGridAccess& grid,
                                             const wxString& folder, bool subfolders)
    : m_fc(fc), m_history(history), m_grid(grid), m_folder(folder), m_subfolders(subfolders)
{
}

bool CommandFillCollection::execute()
{
    // A click delivered inside a running load or save must not start another.
    if (LongOperation::IsRunning())
        return false;
    // A folder that cannot be read (renamed or deleted meanwhile, or not permitted)
    // changes nothing: the files shown stay, and the user is told why.
    const int error = folderError();
    if (error != 0)
    {
        if (Prompter::Exists())
            Prompter::Instance().message(wxString::Format(wxS("The folder %s could not be read: %s.\nThe files "
                                                              "shown stay as they were."),
                                                          ShownName(NormaliseFolder(m_folder)), fio::ErrorText(error)),
                                         wxS("Load folder"), Prompter::Icon::Error);
        return false;
    }
    m_grid.rememberFocus();
    m_history.clear();
    m_grid.emptyGrid();
    m_grid.resetSort();
    m_fc.clear();
    // The collection marks the fill as a long operation itself.
    if (m_fc.fill(m_folder, m_subfolders))
    {
        m_grid.showAllFiles();
        m_grid.resetSort();
    }
    m_grid.restoreFocus();
    reportSkipped();
    return true;
}

int CommandFillCollection::folderError() const
{
    const std::string bytes = fio::PathBytes(NormaliseFolder(m_folder));
    if (bytes.empty())
        return ENOENT;
    const int fd = ::open(bytes.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

void CommandFillCollection::reportSkipped() const
{
    const std::vector<FilesCollection::SkippedFile>& skipped = m_fc.skipped();
    if (skipped.empty() || !Prompter::Exists())
        return;
    std::vector<wxString> lines;
    for (const FilesCollection::SkippedFile& f : skipped)
        lines.push_back(ShownName(f.path) + wxS(": ") + f.reason);
    const wxString header = skipped.size() == 1
                                ? wxString(wxS("1 file could not be read and is not listed:"))
                                : wxString::Format(wxS("%zu files could not be read and are not listed:"),
                                                   skipped.size());
    Prompter::Instance().message(FileListMessage(header, lines), wxS("Load folder"), Prompter::Icon::Warning);
}
