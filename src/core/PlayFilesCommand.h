#pragma once

#include <wx/string.h>

#include "core/Command.h"
#include "core/Selection.h"

class FilesChanger;
class FilesCollection;
class FilesGridAccess;

// Plays the selected files: writes them, with absolute paths, into a temporary
// playlist (TempFiles: private folder, created exclusively, removed at exit) and
// opens it with the desktop's opener. When that fails (no opener, or one that ends
// with a failure) the current file is opened instead; when nothing opens that
// either, the user is told "Nothing on this desktop opens <file>". Never recorded.
class PlayFilesCommand : public CommandWithoutUndo
{
public:
    PlayFilesCommand(FilesCollection& fc, FilesChanger& changer, FilesGridAccess& grid);

    // Always true; an empty grid does nothing.
    bool execute() override;
    // Writes the temporary playlist (extension ".m3u8" or ".m3u") and returns its
    // path; empty when the selection is empty or the write failed.
    wxString playSelectedFiles(SelFnums& sel, const wxString& extension);

private:
    FilesCollection& m_fc;
    FilesChanger& m_changer;
    FilesGridAccess& m_grid;
};
