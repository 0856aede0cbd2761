#pragma once

#include "core/Command.h"
#include "tag/MP3FieldCode.h"

class FilesChanger;
class SelFnumsFactory;
class UndoHistory;

// The OK button of the tag-synchronisation dialog: synchronises the tags of the
// selected files (or of every row) as one undoable tag command, which is recorded
// even when it changed nothing. An empty selection does not fall back to the
// cursor row.
class CommandTagSyncApply final : public CommandWithoutUndo
{
public:
    CommandTagSyncApply(FilesChanger& changer, SelFnumsFactory& files, UndoHistory& history, TagSyncWay way,
                        bool onlyBlank, bool allFiles)
        : m_changer(changer), m_files(files), m_history(history), m_way(way), m_onlyBlank(onlyBlank),
          m_allFiles(allFiles)
    {
    }

    // Always true.
    bool execute() override;

private:
    FilesChanger& m_changer;
    SelFnumsFactory& m_files;
    UndoHistory& m_history;
    TagSyncWay m_way;
    bool m_onlyBlank;
    bool m_allFiles;
};
