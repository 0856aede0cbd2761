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
    grid.stopEditing();
    std::unique_ptr<Command> batch = make(FilesChanger::Instance(), grid);
    if (!batch || !batch->execute())
        return false;
    UndoHistory::Instance().add(std::move(batch));
    return true;
}
