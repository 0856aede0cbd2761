#pragma once

#include "core/Command.h"

class FilesGridAccess;

// The view encoding changed: the whole grid is drawn again, so ID3v1 text shows
// through the new encoding.
class ViewEncodingCommand final : public CommandWithoutUndo
{
public:
    explicit ViewEncodingCommand(FilesGridAccess& grid) : m_grid(grid) {}
    // Always true.
    bool execute() override;

private:
    FilesGridAccess& m_grid;
};
