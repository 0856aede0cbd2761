#pragma once

#include "core/Command.h"
#include "tag/MP3FieldCode.h"

class FilesChanger;
class FilesGridAccess;
class UndoHistory;

// Synchronises the tags of the selected files (the cursor row's file when none is
// selected), or of every row in row order, as one undoable tag command handed to
// the history (also when Stop ended the walk: the files changed so far are undone
// together). The apply command itself is never recorded.
class CommandTagSyncApply final : public CommandWithoutUndo
{
public:
    CommandTagSyncApply(FilesChanger& changer, UndoHistory& history, FilesGridAccess& files, TagSyncWay way,
                        bool onlyBlank, bool allFiles);

    // True when the synchronisation ran. False, with nothing run, while a long
    // operation runs.
    bool execute() override;

private:
    FilesChanger& m_changer;
    UndoHistory& m_history;
    FilesGridAccess& m_files;
    TagSyncWay m_way;
    bool m_onlyBlank;
    bool m_allFiles;
};
