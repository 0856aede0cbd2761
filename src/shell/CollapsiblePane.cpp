/*
 * Builds a collapsible control by hand: a button, a caption and a rule, placed by a private header
 * sizer, above a panel that starts hidden. Collapse shows or hides the panel, relabels the button
 * and hands the new best size to OnStateChange, which resizes the control and lays its parent out
 * again. Layout runs on each size event and places the header across the top and, when open, the
 * panel below it. DoGetBestSize and Layout both count one border between header and panel, so
 * their sizes agree.
 */
#include "shell/CollapsiblePane.h"

#include <algorithm>
#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

// Every button identifier is caught here, so onButton must pass on the buttons that are not the
// header's own.
wxBEGIN_EVENT_TABLE(CollapsiblePane, wxCollapsiblePaneBase)
    EVT_BUTTON(wxID_ANY, CollapsiblePane::onButton)
    EVT_SIZE(CollapsiblePane::onSize)
wxEND_EVENT_TABLE()

CollapsiblePane::CollapsiblePane(wxWindow* parent, const wxString& label, const wxString& name)
{
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, wxDefaultValidator,
           name);
    // The window has to exist before createControls, since it makes the children with this control
    // as their parent.
    createControls(label);
}

CollapsiblePane::~CollapsiblePane()
{
    // The header sizer only arranges the children; the toolkit destroys them.
    if (m_header)
    {
        // The children are taken out before the unique_ptr deletes the sizer, so the sizer's items
        // refer to no window when it goes.
        m_header->Detach(m_pButton);
        m_header->Detach(m_caption);
        m_header->Detach(m_line);
    }
}

void CollapsiblePane::createControls(const wxString& label)
{
    m_strLabel = label;
    // The "+" matches the start state, because the panel is hidden below.
    m_pButton = new wxButton(this, wxID_ANY, wxS("+"), wxPoint(0, 0), wxSize(16, 16), wxBU_EXACTFIT | wxBU_BOTTOM,
                             wxDefaultValidator, wxS("button"));
    m_line = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, wxS("staticLine"));
    m_caption = new wxStaticText(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, wxS("staticText"));
    m_caption->SetForegroundColour(wxColour(0, 70, 213));
    m_pane = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
                         wxS("CollapsiblePanePane"));
    // Collapsed state is the panel's visibility alone; there is no separate flag.
    m_pane->Hide();

    // GetBorder measures with the button's font, so it is read only after the button exists.
    const int border = GetBorder();
    m_header = std::make_unique<wxBoxSizer>(wxHORIZONTAL);
    m_header->Add(m_pButton, 0, wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL, border);
    m_header->Add(m_caption, 0, wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL, border);
    // Only the rule has proportion 1, so it takes the width that the button and caption leave.
    m_header->Add(m_line, 1, wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL, border);
    SetSize(GetBestSize());
}

int CollapsiblePane::GetBorder() const
{
    wxASSERT(m_pButton);
    // Two dialog units across; 0 when there is no button.
    return m_pButton ? m_pButton->ConvertDialogToPixels(wxSize(2, 0)).x : 0;
}

bool CollapsiblePane::IsCollapsed() const
{
    return !m_pane || !m_pane->IsShown();
}

wxWindow* CollapsiblePane::GetPane() const
{
    return m_pane;
}

void CollapsiblePane::updateButton()
{
    m_pButton->SetLabel(IsCollapsed() ? wxS("+") : wxS("-"));
}

void CollapsiblePane::Collapse(bool collapse)
{
    // A call that asks for the present state returns early, with no resize and no relayout.
    if (!m_pane || IsCollapsed() == collapse)
        return;
    m_pane->Show(!collapse);
    updateButton();
    // The cached best size must be dropped first, or GetBestSize would return the size from before
    // the change.
    InvalidateBestSize();
    OnStateChange(GetBestSize());
}

void CollapsiblePane::OnStateChange(const wxSize& size)
{
    SetSize(size);
    wxWindow* parent = GetParent();
    if (!parent || !parent->GetSizer())
        return;
    parent->GetSizer()->Layout();
    // FitInside recomputes the parent's virtual size, so a scrolled parent's scroll bars follow
    // the new height.
    parent->FitInside();
    parent->Refresh(true);
}

wxSize CollapsiblePane::DoGetBestSize() const
{
    if (!m_header)
        return wxControl::DoGetBestSize();
    wxSize size = m_header->GetMinSize();
    if (!IsCollapsed())
    {
        const wxSize pane = m_pane->GetBestSize();
        size.x = std::max(size.x, pane.x);
        // Example: header minimum 100x20, panel best 150x60, border 4 gives 150x84.
        size.y += GetBorder() + pane.y;
    }
    return size;
}

bool CollapsiblePane::Layout()
{
    if (!m_pButton || !m_line || !m_caption || !m_pane || !m_header)
        return false;
    const wxSize client = GetClientSize();
    const int headerHeight = m_header->GetMinSize().y;
    m_header->SetDimension(0, 0, client.x, headerHeight);
    if (!IsCollapsed())
    {
        const int y = headerHeight + GetBorder();
        // Example: client 200x84, header 20 and border 4 put the panel at y 24, sized 200x60; a
        // client shorter than 24 gives it a height of 0.
        m_pane->SetSize(0, y, client.x, std::max(0, client.y - y));
        m_pane->Layout();
    }
    return true;
}

void CollapsiblePane::onButton(wxCommandEvent& event)
{
    if (event.GetEventObject() != m_pButton)
    {
        // Buttons inside the panel go on to the handlers above.
        event.Skip();
        return;
    }
    Collapse(!IsCollapsed());
    // The event is built after Collapse, so it carries the new state; a Collapse called from code
    // sends none.
    wxCollapsiblePaneEvent changed(this, GetId(), IsCollapsed());
    GetEventHandler()->ProcessEvent(changed);
}

void CollapsiblePane::onSize(wxSizeEvent&)
{
    Layout();
}

void CollapsiblePane::SetLabel(const wxString& label)
{
    m_strLabel = label;
    if (m_caption)
        m_caption->SetLabel(label);
    if (!m_pButton)
        return;
    updateButton();
    // The button is resized to fit the label that updateButton just set.
    m_pButton->SetSize(m_pButton->GetBestSize());
    InvalidateBestSize();
    Layout();
}
