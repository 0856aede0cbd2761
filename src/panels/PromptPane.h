#pragma once

#include <memory>

class PromptCtrl;
class wxPanel;
class wxWindow;

// The read-only placeholder prompt of the main window's floating pane "Patterns
// prompt": all five tabs, whatever the tag mode. One instance, held by
// CtrlSingleton<PromptPane>; the frame docks m_panel and deletes the object, which
// deletes the prompt (it writes its tabs) while the panel still exists.
class PromptPane
{
public:
    explicit PromptPane(wxWindow* parent);
    ~PromptPane();
    PromptPane(const PromptPane&) = delete;
    PromptPane& operator=(const PromptPane&) = delete;

    wxPanel* m_panel;
    std::unique_ptr<PromptCtrl> m_prompt;
};
