/*
 * Gathers the full paths of the selected rows' files, or the cursor row's file when nothing is
 * selected, so the grid can drag them.
 */
#include "core/CommandDragAndDrop.h"

#include "core/FilesCollection.h"
#include "core/FilesGridAccess.h"

bool CommandDragAndDrop::execute()
{
    m_paths.clear();
    std::unique_ptr<SelFnums> sel = m_grid.selectedFnums();
    if (sel->empty())
        sel = m_grid.cursorFnum();
    if (sel->empty())
        return false;
    FnumFn add([this](int fnum) { m_paths.push_back(m_fc.filePath(fnum)); });
    sel->foreachFnum(add);
    return !m_paths.empty();
}
