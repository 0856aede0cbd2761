#include "shell/WaitingItems.h"

#include <algorithm>
#include <iterator>

#include "CommandIds.h"

namespace
{
const int kWaiting[] = {
    // The tool notebook, the tag panes and the patterns prompt.
    ID_Menu_TagWindow,
    ID_Menu_EditorWindow,
    ID_Menu_RenameWindow,
    ID_Menu_FillTagWindow,
    ID_Menu_TagWindow2,
    ID_Menu_TagWindow3,
    ID_Menu_TagWindow4,
    ID_Menu_PatternsPrompt,
    ID_Menu_Apply,
    // The picture-file dialog of the cover pane.
    ID_Menu_ArtAddBatch,
};
} // namespace

bool IsWaitingItem(int id)
{
    return std::find(std::begin(kWaiting), std::end(kWaiting), id) != std::end(kWaiting);
}
