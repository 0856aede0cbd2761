/*
 * Builds one tag-synchronisation command over every file or over the selected (or cursor) files,
 * and runs it through the undo history, which receives it by unique_ptr. The apply command itself
 * keeps only references and the chosen settings.
 */
#include "core/CommandTagSyncApply.h"

#include "core/CommandTag.h"
#include "core/ProgressUi.h"
#include "core/FilesGridAccess.h"
#include "core/UndoHistory.h"

#include <memory>

CommandTagSyncApply::CommandTagSyncApply(FilesChanger& changer, UndoHistory& history, FilesGridAccess& files,
                                         TagSyncWay way, bool onlyBlank, bool allFiles)
    : m_changer(changer), m_history(history), m_files(files), m_way(way), m_onlyBlank(onlyBlank),
      m_allFiles(allFiles)
{
}

bool CommandTagSyncApply::execute()
{
    // Nothing is built or run while a long operation is running.
    if (LongOperation::IsRunning())
        return false;
    std::unique_ptr<SelFnums> files = m_allFiles ? m_files.allFnums() : m_files.selectedOrCursorFnums();
    // files is destroyed when execute returns; the sync command gets only its raw pointer.
    auto command = std::make_unique<CommandTagSync>(m_changer, files.get(), CommonTag, m_way, m_onlyBlank);
    m_history.run(std::move(command));
    return true;
}
