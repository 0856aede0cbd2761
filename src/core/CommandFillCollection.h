#pragma once

#include <wx/string.h>

#include "core/Command.h"

class FilesCollection;
class FilesGridAccess;
class UndoHistory;

// Replaces the loaded files by those of a folder: the undo history is cleared, the
// grid emptied and its sort forgotten, the collection refilled (with its own
// progress and Stop) and the grid shows one row per file in file order. Files
// that could not be read are named at the end in one message, with the reason, and
// so are the files an interrupted save of which was found (put back, or left as
// they are with the old content kept beside them) and the files listed without
// their ID3v2 tag, which is too large to read.
class CommandFillCollection : public CommandWithoutUndo
{
public:
    CommandFillCollection(FilesCollection& fc, UndoHistory& history, FilesGridAccess& grid, const wxString& folder,
                          bool subfolders);

    // True when the load ran, also when the fill was stopped. False, with nothing
    // changed, while a long operation runs and when the folder cannot be opened
    // (gone, or not permitted): a message then names it with why.
    bool execute() override;

private:
    // Why the folder cannot be opened (an errno); 0 when it can.
    int folderError() const;
    void reportSkipped() const;

    FilesCollection& m_fc;
    UndoHistory& m_history;
    FilesGridAccess& m_grid;
    wxString m_folder;
    bool m_subfolders;
};

// The header over the files whose ID3v2 tag is too large to read.
wxString TagsTooLargeHeader(size_t count);
