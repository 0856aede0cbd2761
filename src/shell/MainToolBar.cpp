/*
 * Builds the frame's tool bar from the tool bar's layout, with check tools set from their layout
 * values. It keeps the CommandNeed bits the window meets and re-applies tool states when one of
 * them changes.
 */
#include "shell/MainToolBar.h"

#include <wx/frame.h>
#include <wx/toolbar.h>

#include "shell/CommandTable.h"
#include "shell/ToolItemInfo.h"

MainToolBar::MainToolBar(wxFrame* frame)
    : m_bar(new wxToolBar(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL, wxS("toolbar")))
{
    m_bar->SetToolBitmapSize(wxSize(24, 24));
    for (const MenuEntry& entry : MainToolBarLayout())
    {
        if (entry.kind == MenuEntry::Separator)
            m_bar->AddSeparator();
        else if (entry.kind == MenuEntry::Check)
        {
            AddToolBarCheckTool(m_bar, entry.id);
            // A check tool's starting toggle comes from its layout value; a value of 0 means not
            // toggled.
            m_bar->ToggleTool(entry.id, entry.value != 0);
        }
        else
            AddToolBarTool(m_bar, entry.id);
    }
    // States are applied before Realize, while `m_met` is still 0, so tools start as for a window
    // that meets no need yet.
    applyStates(kAllNeeds);
    m_bar->Realize();
    frame->SetToolBar(m_bar);
}

void MainToolBar::applyStates(unsigned needs)
{
    ForEachCommandState(needs, m_met, [this](int id, bool on) {
        // Ids whose tool is not on this bar are skipped.
        if (m_bar->FindById(id) && m_bar->GetToolEnabled(id) != on)
            m_bar->EnableTool(id, on);
    });
}

void MainToolBar::setCondition(unsigned need, bool met)
{
    m_met = WithNeed(m_met, need, met);
    applyStates(need);
}
