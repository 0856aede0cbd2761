/*
 * Creates the pane's panel, puts a read-only PromptCtrl for tag patterns (not file names) in a
 * static box, and registers the pane with CtrlSingleton for as long as it lives. Escape without
 * modifiers asks the pane's AuiManager to hide the pane; every other key passes on.
 */
#include "panels/processor/PromptPane.h"

#include <wx/panel.h>
#include <wx/sizer.h>

#include "CommandIds.h"
#include "panels/processor/PromptCtrl.h"
#include "shell/AuiManager.h"
#include "shell/CtrlSingleton.h"
#include "shell/PaneNames.h"

PromptPane::PromptPane(wxWindow* parent)
{
    // Named after its pane, as the panes of the main window are.
    m_panel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
                          PaneName::PatternsPrompt);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, m_panel, wxString());
    // The name "PromptPane" makes the tab settings "/PP/PromptPane/v1/" and "/PP/PromptPane/v2/".
    m_prompt = std::make_unique<PromptCtrl>(m_panel, wxS("PromptPane"), false, true);
    box->Add(m_prompt->sizer(), 1, wxEXPAND);
    // The prompt's fixed minimum becomes the box's, so fitting sizes the panel to the largest
    // page.
    box->SetMinSize(m_prompt->sizer()->GetMinSize());
    m_panel->SetSizerAndFit(box);
    // Escape closes the prompt, as it closes a dialog.
    m_panel->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        auto* manager = dynamic_cast<AuiManager*>(wxAuiManager::GetManager(m_panel));
        // Without an AuiManager the key is skipped, like any other key.
        if (event.GetKeyCode() != WXK_ESCAPE || event.GetModifiers() != wxMOD_NONE || !manager)
        {
            event.Skip();
            return;
        }
        manager->showPane(ID_Menu_PatternsPrompt, false);
    });
    CtrlSingleton<PromptPane>::Attach(this);
}

PromptPane::~PromptPane()
{
    CtrlSingleton<PromptPane>::Detach(this);
    m_prompt.reset();
}

wxWindow* PromptPane::window() const
{
    return m_panel;
}
