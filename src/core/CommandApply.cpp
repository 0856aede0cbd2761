/*
 * Runs the tool notebook's apply for the page in front, or brings a chosen tool page forward, each
 * time by calling the notebook. None of these commands is recorded for undo.
 */
#include "core/CommandApply.h"

#include "CommandIds.h"
#include "core/ToolNotebook.h"

bool CommandApply::execute()
{
    switch (m_tools.selectedPage())
    {
    case ToolNotebook::Editor:
        m_tools.applyEditor();
        break;
    case ToolNotebook::Rename:
        m_tools.applyRename();
        break;
    case ToolNotebook::FillTag:
        m_tools.applyFillTag();
        break;
    // Any other page, the tag pane included, applies nothing, and execute still reports true.
    default:
        break;
    }
    return true;
}

bool CommandShowToolPage::execute()
{
    // The menu command id names the page for the notebook.
    m_tools.showPage(m_commandId);
    return true;
}

CommandShowEditorWindow::CommandShowEditorWindow(ToolNotebook& tools) : CommandShowToolPage(tools, ID_Menu_EditorWindow) {}

CommandShowRenameWindow::CommandShowRenameWindow(ToolNotebook& tools) : CommandShowToolPage(tools, ID_Menu_RenameWindow) {}

CommandShowFillTagWindow::CommandShowFillTagWindow(ToolNotebook& tools) : CommandShowToolPage(tools, ID_Menu_FillTagWindow)
{
}
