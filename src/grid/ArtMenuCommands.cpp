/*
 * Turns the five cover-art batch menu ids into batch commands and decides when each is enabled. An
 * id is enabled only if it is one of the five and the files table is ready for a batch; link and
 * embed also need a tag mode other than Id3v1Tag. RunArtMenuBatch repeats that check, then hands
 * RunFilesTableBatch a factory that builds the command through MakeBatch.
 */
#include "grid/ArtMenuCommands.h"

#include <memory>

#include "CommandIds.h"
#include "core/CommandCoverAdd.h"
#include "core/CommandCoverEmbed.h"
#include "core/CommandCoverRemove.h"
#include "core/CommandCoverSave.h"
#include "core/FilesChanger.h"
#include "grid/FilesTableCtrl.h"
#include "grid/MenuBatches.h"
#include "tag/CurrentTagMode.h"

namespace
{
// Any other id gives null, though the only caller reaches it after IsArtMenuBatchEnabled has
// accepted the id.
std::unique_ptr<Command> MakeBatch(int id, FilesChanger& changer, FilesTableCtrl& grid)
{
    switch (id)
    {
    case ID_Menu_ArtAddBatch: return std::make_unique<CommandCoverAddBatch>(changer, grid);
    case ID_Menu_ArtRemoveBatch: return std::make_unique<CommandCoverRemoveBatch>(changer, grid);
    case ID_Menu_ArtSaveBatch: return std::make_unique<CommandCoverSaveBatch>(changer, grid);
    case ID_Menu_ArtLinkBatch: return std::make_unique<CommandCoverLinkBatch>(changer, grid);
    case ID_Menu_ArtEmbedBatch: return std::make_unique<CommandCoverEmbedBatch>(changer, grid);
    default: return nullptr;
    }
}
} // namespace

bool IsArtMenuBatchEnabled(int id)
{
    if (id != ID_Menu_ArtAddBatch && id != ID_Menu_ArtRemoveBatch && id != ID_Menu_ArtSaveBatch &&
        id != ID_Menu_ArtLinkBatch && id != ID_Menu_ArtEmbedBatch)
        return false;
    if (!FilesTableReadyForBatch())
        return false;
    // Only link and embed depend on the tag mode; add, remove and save stay enabled in every mode.
    if (id == ID_Menu_ArtLinkBatch || id == ID_Menu_ArtEmbedBatch)
        return CurrentTagMode::Instance()->mode() != Id3v1Tag;
    return true;
}

bool RunArtMenuBatch(int id)
{
    if (!IsArtMenuBatchEnabled(id))
        return false;
    // The lambda captures the id by value, so the factory builds this id's command when
    // RunFilesTableBatch calls it.
    return RunFilesTableBatch([id](FilesChanger& changer, FilesTableCtrl& grid) { return MakeBatch(id, changer, grid); });
}
