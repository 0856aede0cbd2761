/*
 * Loads a folder into the collection after checking that the folder can be opened. It then
 * reports, in one warning, the files that could not be read, the notes of an interrupted save, and
 * the files whose ID3v2 tag exceeds the parser's limit. Before the fill, the undo history, the
 * grid and the collection are cleared. The grid's focus is remembered before the fill and restored
 * after it, whether the fill completed or not.
 */
#include "core/CommandFillCollection.h"

#include "core/FileFailures.h"
#include "core/FilesCollection.h"
#include "core/FilesGridAccess.h"
#include "core/ProgressUi.h"
#include "core/Prompter.h"
#include "core/UndoHistory.h"
#include "tag/Id3v2TagParser.h"
#include "fio/FileIO.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

wxString TagsTooLargeHeader(size_t count)
{
    // The limit is shown in whole MiB, rounded down by integer division.
    const unsigned mib = Id3v2TagParser::MaxTagSize / (1024 * 1024);
    // Exactly one file gets the singular wording; any other count gets the plural form.
    return count == 1 ? wxString::Format(wxS("1 file is listed without its ID3v2 tag, which is larger than the %u MiB "
                                             "this program reads; that tag cannot be changed here:"),
                                         mib)
                      : wxString::Format(wxS("%zu files are listed without their ID3v2 tags, which are larger than "
                                             "the %u MiB this program reads; those tags cannot be changed here:"),
                                         count, mib);
}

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
    // The check runs before anything is cleared, so a folder that cannot be opened leaves the
    // history, grid and collection as they were.
    if (error != 0)
    {
        // Without a prompter the failure shows no message but still returns false.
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
        // Rows appear only when fill returns true, and the sort is reset again so that the new
        // rows come in file order.
        m_grid.showAllFiles();
        m_grid.resetSort();
    }
    // Focus is restored and the report is shown after a stopped fill as well.
    m_grid.restoreFocus();
    reportSkipped();
    return true;
}

int CommandFillCollection::folderError() const
{
    const std::string bytes = fio::PathBytes(NormaliseFolder(m_folder));
    // An empty byte form of the path is reported as ENOENT.
    if (bytes.empty())
        return ENOENT;
    // O_DIRECTORY makes a path that is not a folder fail as well. The descriptor is only a probe
    // and is closed at once, and O_CLOEXEC keeps it out of any child process.
    const int fd = ::open(bytes.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

void CommandFillCollection::reportSkipped() const
{
    const std::vector<FilesCollection::SkippedFile>& skipped = m_fc.skipped();
    const std::vector<wxString>& large = m_fc.tagsTooLarge();
    const wxString interrupted = LoadNotesMessage(m_fc.loadNotes());
    // When there is nothing to report, or no prompter to show it, no message is given.
    if ((skipped.empty() && large.empty() && interrupted.empty()) || !Prompter::Exists())
        return;
    wxString text;
    if (!skipped.empty())
    {
        std::vector<wxString> lines;
        for (const FilesCollection::SkippedFile& f : skipped)
            lines.push_back(ShownName(f.path) + wxS(": ") + f.reason);
        text = FileListMessage(skipped.size() == 1
                                   ? wxString(wxS("1 file could not be read and is not listed:"))
                                   : wxString::Format(wxS("%zu files could not be read and are not listed:"),
                                                      skipped.size()),
                               lines);
    }
    if (!interrupted.empty())
        text << (text.empty() ? wxS("") : wxS("\n\n")) << interrupted;
    if (!large.empty())
    {
        std::vector<wxString> lines;
        for (const wxString& path : large)
            lines.push_back(ShownName(path));
        if (!text.empty())
            text += wxS("\n\n");
        text += FileListMessage(TagsTooLargeHeader(large.size()), lines);
    }
    Prompter::Instance().message(text, wxS("Load folder"), Prompter::Icon::Warning);
}
