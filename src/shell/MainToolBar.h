#pragma once

class wxFrame;
class wxToolBar;

// The main tool bar under the menu bar: its tools in the tool bar's layout with their
// records' labels, 24-pixel images and tooltips (CommandTable.h), Folders and
// Processor window as toggled check tools. A tool is on when the window meets what its
// record needs. Attached to the frame, which owns the bar.
class MainToolBar
{
public:
    explicit MainToolBar(wxFrame* frame);
    MainToolBar(const MainToolBar&) = delete;
    MainToolBar& operator=(const MainToolBar&) = delete;

    wxToolBar* bar() const { return m_bar; }
    // The window now meets (or no longer meets) a need: the tools that need it follow.
    void setCondition(unsigned need, bool met);

private:
    void applyStates(unsigned needs);

    wxToolBar* m_bar;
    unsigned m_met = 0;
};
