#include "panels/processor/PromptPane.h"

#include <wx/panel.h>
#include <wx/sizer.h>

#include "panels/processor/PromptCtrl.h"
#include "shell/CtrlSingleton.h"
#include "shell/PaneNames.h"

PromptPane::PromptPane(wxWindow* parent)
{
    // Named after its pane, as the panes of the main window are.
    m_panel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
                          PaneName::PatternsPrompt);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, m_panel, wxString());
    m_prompt = std::make_unique<PromptCtrl>(m_panel, wxS("PromptPane"), false, true);
    box->Add(m_prompt->sizer(), 1, wxEXPAND);
    box->SetMinSize(m_prompt->sizer()->GetMinSize());
    m_panel->SetSizerAndFit(box);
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
