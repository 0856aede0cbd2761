#pragma once

#include <memory>

#include "shell/Pane.h"

class PromptCtrl;
class wxPanel;
class wxWindow;

// The read-only placeholder prompt of the main window's floating pane "Patterns
// prompt": all five tabs, whatever the tag mode. The pane's object, reachable through
// CtrlSingleton<PromptPane> while it lives; its destructor deletes the prompt (it
// writes its tabs) while the panel still exists.
class PromptPane final : public Pane
{
public:
    explicit PromptPane(wxWindow* parent);
    ~PromptPane() override;
    PromptPane(const PromptPane&) = delete;
    PromptPane& operator=(const PromptPane&) = delete;

    wxWindow* window() const override;

    wxPanel* m_panel;
    std::unique_ptr<PromptCtrl> m_prompt;
};
