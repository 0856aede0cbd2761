/*
 * Decides when a menu batch may run over the files table and runs one: ending the cell edit,
 * building the command, then handing it to the undo history.
 */
#include "grid/MenuBatches.h"

#include "core/Command.h"
#include "core/FilesChanger.h"
#include "core/ProgressUi.h"
#include "core/UndoHistory.h"
#include "grid/FilesTableCtrl.h"

bool FilesTableReadyForBatch()
{
    return !LongOperation::IsRunning() && FilesTableCtrl::Exists() && FilesTableCtrl::Instance().rowCount() > 0;
}

bool RunFilesTableBatch(const std::function<std::unique_ptr<Command>(FilesChanger&, FilesTableCtrl&)>& make)
{
    FilesTableCtrl& grid = FilesTableCtrl::Instance();
    // The open cell edit is ended before the batch is built, so the batch does not start while an
    // editor is still open.
    grid.stopEditing();
    return UndoHistory::Instance().run(make(FilesChanger::Instance(), grid));
}
