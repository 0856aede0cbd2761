/*
 * Redraws the whole files grid; execute reports success every time.
 */
#include "core/ViewEncodingCommand.h"

#include "core/FilesGridAccess.h"

bool ViewEncodingCommand::execute()
{
    m_grid.refreshAll();
    return true;
}
