#pragma once

#include <vector>
#include <wx/string.h>

#include "core/Command.h"

class FilesCollection;
class FilesGridAccess;

// Collects the full paths of the selected rows' files (the cursor row's file when
// no row is selected) for a drag out of the grid; the grid starts the drag, which
// offers copying only, so a drop target cannot move files away from the collection.
class CommandDragAndDrop : public CommandWithoutUndo
{
public:
    CommandDragAndDrop(FilesCollection& fc, FilesGridAccess& grid) : m_fc(fc), m_grid(grid) {}
    // False when there is no file to drag.
    bool execute() override;
    const std::vector<wxString>& paths() const { return m_paths; }

private:
    FilesCollection& m_fc;
    FilesGridAccess& m_grid;
    std::vector<wxString> m_paths;
};
