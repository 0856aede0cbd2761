#pragma once

#include <memory>
#include <wx/collpane.h>
#include <wx/containr.h>

class wxButton;
class wxStaticLine;
class wxStaticText;
class wxPanel;
class wxSizer;

// A header row ("+"/"-" button, coloured caption, rule) above a panel that opens and
// closes. On a change the control takes its new best size and has its parent lay out
// again and refit its scrollable area, so the surrounding panel grows or shrinks instead
// of the window. Only a click on the button sends wxEVT_COLLAPSIBLEPANE_CHANGED.
// The caller puts its controls and sizer into GetPane().
class CollapsiblePane : public wxNavigationEnabled<wxCollapsiblePaneBase>
{
public:
    CollapsiblePane(wxWindow* parent, const wxString& label, const wxString& name = wxS("CollapsiblePane"));
    ~CollapsiblePane() override;

    void Collapse(bool collapse = true) override;
    bool IsCollapsed() const override;
    wxWindow* GetPane() const override;

    // Also renews the caption.
    void SetLabel(const wxString& label) override;
    wxString GetLabel() const override { return m_strLabel; }

    bool Layout() override;

    // Gap around the header's items and between header and pane, in pixels.
    int GetBorder() const;

protected:
    wxSize DoGetBestSize() const override;

private:
    void createControls(const wxString& label);
    void OnStateChange(const wxSize& size);
    void onButton(wxCommandEvent& event);
    void onSize(wxSizeEvent& event);
    void updateButton();

    wxButton* m_pButton = nullptr;
    wxStaticLine* m_line = nullptr;
    wxStaticText* m_caption = nullptr;
    wxPanel* m_pane = nullptr;
    std::unique_ptr<wxSizer> m_header; // not the window's sizer: laid out by Layout()
    wxString m_strLabel;

    wxDECLARE_EVENT_TABLE();
};
