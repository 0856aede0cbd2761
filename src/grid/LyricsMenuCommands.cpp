/*
 * Maps the three Lyrics menu ids to their batch commands and runs them through the shared
 * menu-batch runner once the files table is ready.
 */
#include "grid/LyricsMenuCommands.h"

#include <memory>

#include "CommandIds.h"
#include "core/CommandLyricsBatch.h"
#include "core/FilesChanger.h"
#include "grid/FilesTableCtrl.h"
#include "grid/MenuBatches.h"

namespace
{
std::unique_ptr<Command> MakeBatch(int id, FilesChanger& changer, FilesTableCtrl& grid)
{
    switch (id)
    {
    case ID_Menu_LyricsAddBatch: return std::make_unique<CommandLyricsAddBatch>(changer, grid);
    case ID_Menu_LyricsRemoveBatch: return std::make_unique<CommandLyricsRemoveBatch>(changer, grid);
    case ID_Menu_LyricsSaveBatch: return std::make_unique<CommandLyricsSaveBatch>(changer, grid);
    // Other ids give no command; RunLyricsMenuBatch never reaches this, since its enabled check
    // rejects them first.
    default: return nullptr;
    }
}
} // namespace

bool IsLyricsMenuBatchEnabled(int id)
{
    // The id is checked before readiness, so an unrelated id is false even when the table could
    // run a batch.
    if (id != ID_Menu_LyricsAddBatch && id != ID_Menu_LyricsRemoveBatch && id != ID_Menu_LyricsSaveBatch)
        return false;
    return FilesTableReadyForBatch();
}

bool RunLyricsMenuBatch(int id)
{
    if (!IsLyricsMenuBatchEnabled(id))
        return false;
    return RunFilesTableBatch([id](FilesChanger& changer, FilesTableCtrl& grid) { return MakeBatch(id, changer, grid); });
}
