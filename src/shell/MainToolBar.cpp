#include "shell/MainToolBar.h"

#include <initializer_list>
#include <wx/frame.h>
#include <wx/toolbar.h>

#include "CommandIds.h"
#include "shell/ToolItemInfo.h"
#include "shell/WaitingItems.h"

namespace
{
const int kFileTools[] = {ID_Menu_Play,      ID_Menu_CutTag,      ID_Menu_CopyTag,
                          ID_Menu_PasteTag,  ID_Menu_MoveRowsUp,  ID_Menu_MoveRowsDown};

void AddTools(wxToolBar* bar, std::initializer_list<int> ids)
{
    for (int id : ids)
        AddToolBarTool(bar, id);
}

void EnableTool(wxToolBar* bar, int id, bool enable)
{
    bar->EnableTool(id, EnabledUnlessWaiting(id, enable));
}
} // namespace

wxToolBar* CreateMainToolBar(wxFrame* frame)
{
    auto* bar = new wxToolBar(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL, wxS("toolbar"));
    bar->SetToolBitmapSize(wxSize(24, 24));
    AddTools(bar, {ID_Menu_Save, ID_Menu_SaveAll, ID_Menu_Rescan, ID_Menu_Play});
    bar->AddSeparator();
    AddTools(bar, {ID_Menu_Undo, ID_Menu_Redo});
    bar->AddSeparator();
    AddTools(bar, {ID_Menu_Cut, ID_Menu_Copy, ID_Menu_Paste});
    bar->AddSeparator();
    AddTools(bar, {ID_Menu_CopyTag, ID_Menu_CutTag, ID_Menu_PasteTag});
    bar->AddSeparator();
    AddTools(bar, {ID_Menu_MoveRowsUp, ID_Menu_MoveRowsDown});
    bar->AddSeparator();
    AddToolBarCheckTool(bar, ID_Menu_FoldersWindow);
    AddToolBarCheckTool(bar, ID_Menu_ProcessorWindow);

    bar->ToggleTool(ID_Menu_FoldersWindow, true);
    bar->ToggleTool(ID_Menu_ProcessorWindow, true);
    EnableSaveTools(bar, false);
    EnableFileTools(bar, false);
    for (size_t i = 0; i < bar->GetToolsCount(); ++i)
    {
        const int id = bar->GetToolByPos(static_cast<int>(i))->GetId();
        if (IsWaitingItem(id))
            bar->EnableTool(id, false);
    }
    bar->Realize();
    frame->SetToolBar(bar);
    return bar;
}

void EnableFileTools(wxToolBar* bar, bool enable)
{
    for (int id : kFileTools)
        EnableTool(bar, id, enable);
}

void EnableSaveTools(wxToolBar* bar, bool enable)
{
    EnableTool(bar, ID_Menu_Save, enable);
    EnableTool(bar, ID_Menu_SaveAll, enable);
}
