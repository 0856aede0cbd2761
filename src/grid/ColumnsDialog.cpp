/*
 * Builds the "Customize columns" dialog: one sorted check list per column set on two notebook
 * pages, filled from the set's records with separator rows left out. Each list has a state vector
 * holding the marks as of construction or the last "&Ok". "&Ok" copies the list into that state
 * and announces every title through the set's signal; "&Cancel" copies the state back into the
 * list. onColumnShown changes list and state together, and setTagMode only turns the page.
 */
#include "grid/ColumnsDialog.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/notebook.h>
#include <wx/sizer.h>

#include "shell/Resources.h"

namespace
{
// Page index of "ID3v1": the general page is added first, at 0.
constexpr int Id3v1Page = 1;
}

ColumnsDialog::ColumnsDialog(wxWindow* parent, TagMode mode, const FTColHeaderStaticArray& v1Columns,
                             const FTColHeaderStaticArray& v2Columns)
    : wxDialog(parent, wxID_ANY, wxS("Customize columns"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL, wxS("dialog")),
      m_parent(parent), m_tagMode(mode)
{
    wxIcon icon;
    icon.CopyFromBitmap(LoadPngResource(wxS("columns16.png")));
    SetIcon(icon);

    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    // The buttons are made first, so they come first in the tab order.
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, wxS("&Ok"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                            wxS("button"));
    auto* cancel = new wxButton(this, wxID_CANCEL, wxS("&Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, wxS("button"));
    buttons->Add(ok, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 10);
    buttons->Add(cancel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 10);
    ok->SetDefault();

    m_notebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, wxS("notebook"));
    m_v1List = new wxCheckListBox(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                  wxLB_SORT | wxLB_EXTENDED, wxDefaultValidator, wxS("listBox"));
    m_v2List = new wxCheckListBox(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                  wxLB_SORT | wxLB_EXTENDED, wxDefaultValidator, wxS("listBox"));
    fillList(m_v1List, v1Columns, m_v1State);
    fillList(m_v2List, v2Columns, m_v2State);
    // The page of the current mode is the one selected when the dialog first opens.
    m_notebook->AddPage(m_v2List, wxS("General, ID3v2"), mode != Id3v1Tag);
    m_notebook->AddPage(m_v1List, wxS("ID3v1"), mode == Id3v1Tag);

    // Centring within a box sizer only applies across its direction.
    top->Add(m_notebook, 1, wxEXPAND, 0);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    top->Fit(this);
    top->SetSizeHints(this);

    // Only the height can change, down to 320 pixels.
    SetSize(260, 450);
    // The width just set becomes both the least and the greatest width; -1 leaves the height with
    // no upper bound.
    SetMaxSize(wxSize(GetSize().x, -1));
    SetMinSize(wxSize(GetSize().x, 320));
    CentreOnParent();

    Bind(wxEVT_BUTTON, &ColumnsDialog::onOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &ColumnsDialog::onCancel, this, wxID_CANCEL);
}

void ColumnsDialog::fillList(wxCheckListBox* list, const FTColHeaderStaticArray& columns, std::vector<bool>& state)
{
    for (size_t i = 0; i < columns.size(); ++i)
    {
        const FTColHeaderItem& item = columns[i];
        if (item.code == MP3FieldCode::Marker)
            continue;
        // With wxLB_SORT the item lands at its alphabetical place, so the mark goes to the
        // returned position, not to i.
        const int at = list->Append(item.title);
        list->Check(at, item.visible);
    }
    // Read back after all items are in, so state[i] is the mark of sorted item i; outside this
    // dialog a column is named by its title, never by a record index.
    readState(list, state);
}

void ColumnsDialog::readState(wxCheckListBox* list, std::vector<bool>& state)
{
    state.clear();
    for (unsigned i = 0; i < list->GetCount(); ++i)
        state.push_back(list->IsChecked(i));
}

void ColumnsDialog::listToState(wxCheckListBox* list, std::vector<bool>& state, int tagMode)
{
    // Every title is announced with its mark, changed or not; the receiver must ignore unchanged
    // ones, as FTColumnHeaderBase::onDialogToggle does.
    wxASSERT_MSG(list->GetCount() == state.size(), wxS("list->GetCount() == state.size()"));
    auto& shown = tagMode == Id3v1Tag ? m_v1Shown : m_v2Shown;
    for (unsigned i = 0; i < list->GetCount() && i < state.size(); ++i)
    {
        state[i] = list->IsChecked(i);
        shown(list->GetString(i), state[i]);
    }
}

void ColumnsDialog::stateToList(const std::vector<bool>& state, wxCheckListBox* list)
{
    wxASSERT_MSG(list->GetCount() == state.size(), wxS("list->GetCount() == state.size()"));
    for (unsigned i = 0; i < list->GetCount() && i < state.size(); ++i)
        list->Check(i, state[i]);
}

void ColumnsDialog::onColumnShown(const wxString& title, bool shown, int tagMode)
{
    wxCheckListBox* list = tagMode == Id3v1Tag ? m_v1List : m_v2List;
    std::vector<bool>& state = tagMode == Id3v1Tag ? m_v1State : m_v2State;
    // Titles match case-insensitively; the first match takes the mark, and an unknown title
    // changes nothing.
    for (unsigned i = 0; i < list->GetCount(); ++i)
        if (list->GetString(i).IsSameAs(title, false))
        {
            list->Check(i, shown);
            if (i < state.size())
                state[i] = shown;
            return;
        }
}

void ColumnsDialog::setTagMode(TagMode mode)
{
    m_tagMode = mode;
    m_notebook->SetSelection(mode == Id3v1Tag ? Id3v1Page : 0);
}

void ColumnsDialog::onOk(wxCommandEvent& event)
{
    // The dialog is hidden, not destroyed, so it and its marks serve the next ShowModal; Skip
    // passes the click on to wxDialog's own button handling, which ends the modal loop with the
    // button's id.
    Hide();
    listToState(m_v1List, m_v1State, Id3v1Tag);
    listToState(m_v2List, m_v2State, Id3v2Tag);
    event.Skip();
}

void ColumnsDialog::onCancel(wxCommandEvent& event)
{
    // The lists take back the marks of the last "&Ok", dropping the clicks made since.
    Hide();
    stateToList(m_v1State, m_v1List);
    stateToList(m_v2State, m_v2List);
    event.Skip();
}
