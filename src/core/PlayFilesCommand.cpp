/*
 * Plays the grid's selection by writing it into a temporary M3U8 playlist and handing that to the
 * desktop, falling back to the file shown as current. execute builds the chain of OpenWithDesktop
 * failure callbacks. playSelectedFiles turns a selection into playlist bytes through
 * PlaylistWriter and stores them in a file from TempFiles, returning an empty path whenever there
 * is nothing to open.
 */
#include "core/PlayFilesCommand.h"

#include "core/CurrentFile.h"
#include "core/FileFailures.h"
#include "core/FilesCollection.h"
#include "core/FilesGridAccess.h"
#include "core/PlaylistCommand.h"
#include "core/PlaylistWriter.h"
#include "core/TempFiles.h"
#include "fio/FileIO.h"
#include "tag/MP3File.h"

#include <wx/log.h>

PlayFilesCommand::PlayFilesCommand(FilesCollection& fc, FilesChanger& changer, FilesGridAccess& grid)
    : m_fc(fc), m_changer(changer), m_grid(grid)
{
}

bool PlayFilesCommand::execute()
{
    if (m_grid.rowCount() == 0)
        return true;
    // The current file is opened when the playlist cannot be; a desktop that opens
    // neither is named with the last one tried.
    const MP3File* currentFile = CurrentFile::Instance()->file();
    const wxString current = currentFile ? m_fc.filePath(currentFile) : wxString();
    // Captures the path by value, so the callback holds its own copy and does not depend on
    // execute's locals whenever OpenWithDesktop runs it.
    const auto openCurrent = [current] {
        if (!current.empty())
            OpenWithDesktop(current, [current] { ReportNothingOpens(current, wxS("Play")); });
    };
    // A null result and an empty selection both lead to an empty list, so only the current file is
    // opened.
    std::unique_ptr<SelFnums> sel = m_grid.selectedFnumsWithoutWait();
    const wxString list = sel ? playSelectedFiles(*sel, wxS(".m3u8")) : wxString();
    if (list.empty())
        openCurrent();
    else if (current.empty())
        OpenWithDesktop(list, [list] { ReportNothingOpens(list, wxS("Play")); });
    else
        OpenWithDesktop(list, openCurrent);
    return true;
}

wxString PlayFilesCommand::playSelectedFiles(SelFnums& sel, const wxString& extension)
{
    if (sel.empty())
        return wxString();
    // Only ".m3u" picks M3u; any other extension writes M3U8.
    PlaylistWriter writer(extension == wxS(".m3u") ? PlaylistWriter::M3u : PlaylistWriter::M3u8);
    FnumFn entry([&](int fnum) {
        const MP3File* file = m_fc.file(fnum);
        if (!file)
            return;
        const wxString path = m_fc.filePath(fnum);
        if (!writer.add(path, PlaylistTitle(m_changer, m_fc, fnum),
                        PlaylistSeconds(file->getField(MP3FieldCode::Duration))))
            wxLogWarning(wxS("'%s' : The file name holds a line break. It is left out of the playlist."), ShownName(path));
    });
    sel.foreachFnum(entry);
    // When every file was skipped no playlist is made, so an empty list is never opened.
    if (writer.count() == 0)
        return wxString();
    fio::File file;
    wxString path;
    TempFiles* temp = TempFiles::Instance();
    if (!temp->create(extension, file, path))
        return wxString();
    // A partly written temporary file is removed, so no broken playlist is left behind.
    if (!writer.writeTo(file) || !file.close())
    {
        temp->remove(path);
        return wxString();
    }
    return path;
}
