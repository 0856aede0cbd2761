#include "core/CommandTagSyncApply.h"

#include <memory>

#include "core/CommandTag.h"
#include "core/SelFnumsFactory.h"
#include "core/UndoHistory.h"

bool CommandTagSyncApply::execute()
{
    std::unique_ptr<SelFnums> files = m_allFiles ? m_files.allFnums() : m_files.selectedFnums();
    auto sync = std::make_unique<CommandTagSync>(m_changer, files.get(), CommonTag, m_way, m_onlyBlank);
    sync->execute();
    m_history.add(std::move(sync));
    return true;
}
