/*
 * Builds and runs the one tag-sync dialog. createInstance makes it once under a parent, Instance
 * hands it out, and the destructor clears the pointer so Exists turns false. The direction box's
 * index maps to a TagSyncWay through WayOfChoice, and the update handler bound to ID_Overwrite
 * keeps the blank-fields box checked and disabled for the both-ways choice. OK reads all three
 * choices, ends the modal run, then runs one CommandTagSyncApply on the files grid after stopping
 * its cell edit.
 */
#include "app/TagSyncDialog.h"

#include "core/CommandTagSyncApply.h"
#include "core/FilesChanger.h"
#include "core/UndoHistory.h"
#include "grid/FilesTableCtrl.h"
#include "shell/Resources.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

// clang-format off
wxBEGIN_EVENT_TABLE(TagSyncDialog, wxDialog)
    EVT_UPDATE_UI(TagSyncDialog::ID_Overwrite, TagSyncDialog::onUpdateUI)
    EVT_BUTTON(wxID_OK, TagSyncDialog::onOk)
wxEND_EVENT_TABLE()
// clang-format on

void TagSyncDialog::createInstance(wxWindow* parent)
{
    // A second call, even with another parent, keeps the first instance.
    if (!m_instance)
        m_instance = new TagSyncDialog(parent);
}

TagSyncDialog* TagSyncDialog::Instance()
{
    // main disables asserts, so a call before createInstance returns null there without a message.
    wxASSERT_MSG(m_instance, wxS("m_instance"));
    return m_instance;
}

TagSyncDialog::TagSyncDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxS("Synchronize tags"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU, wxS("dialog"))
{
    const wxBitmap icon = LoadPngResource(wxS("sync16.png"));
    // The icon is set only when the compiled-in image loads; otherwise the dialog keeps the
    // default icon.
    if (icon.IsOk())
    {
        wxIcon i;
        i.CopyFromBitmap(icon);
        SetIcon(i);
    }

    auto* group = new wxStaticBoxSizer(
        new wxStaticBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, wxS("groupBox")),
        wxVERTICAL);
    // The third label begins with a Cyrillic capital Es.
    const wxString directions[] = {wxS("Copy ID3v&2 to ID3v1"), wxS("Copy ID3v&1 to ID3v2"),
                                   wxString(L"\u0421opy ID3v1 and ID3v2 &mutually")};
    // Three choices in one column; their indexes 0, 1 and 2 are what WayOfChoice, onUpdateUI and
    // onOk read, so the label order must stay in step with them.
    m_direction = new wxRadioBox(group->GetStaticBox(), wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 3,
                                 directions, 1, wxRA_SPECIFY_COLS, wxDefaultValidator, wxS("radioBox"));
    m_overwrite = new wxCheckBox(group->GetStaticBox(), ID_Overwrite, wxS("O&verwrite only blank fields"),
                                 wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, wxS("check"));
    // Starts checked, so only blank fields are filled unless the user clears the box.
    m_overwrite->SetValue(true);
    group->Add(m_direction, 0, wxEXPAND, 0);
    group->Add(m_overwrite, 0, wxEXPAND | wxLEFT | wxTOP, 3);

    const wxString targets[] = {wxS("&Selected files (rows)"), wxS("&All files (rows)")};
    // Index 0 is the selected rows and index 1 all rows; onOk tests for 1.
    m_applyTo = new wxRadioBox(this, wxID_ANY, wxS("Apply to:"), wxDefaultPosition, wxDefaultSize, 2, targets, 1,
                               wxRA_SPECIFY_COLS, wxDefaultValidator, wxS("radioBox"));

    auto* ok = new wxButton(this, wxID_OK, wxS("&Ok"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                            wxS("button"));
    auto* cancel = new wxButton(this, wxID_CANCEL, wxS("&Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, wxS("button"));
    // Makes OK the button that Enter presses.
    ok->SetDefault();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ok, 0, wxLEFT | wxRIGHT, 10);
    buttons->Add(cancel, 0, wxLEFT | wxRIGHT, 10);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(group, 0, wxLEFT | wxRIGHT | wxEXPAND, 5);
    sizer->Add(m_applyTo, 0, wxALL | wxEXPAND, 5);
    sizer->Add(buttons, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    SetSizer(sizer);
    // Fit sizes the dialog to its content and SetSizeHints makes that size the minimum.
    sizer->Fit(this);
    sizer->SetSizeHints(this);
    Centre(wxBOTH);
}

TagSyncDialog::~TagSyncDialog()
{
    // Only the registered instance clears the pointer, so deleting any other dialog leaves
    // Instance unchanged.
    if (m_instance == this)
        m_instance = nullptr;
}

// For example, choice 2 gives SyncBothWays; any value outside 0 to 2 reaches the failure check and
// falls back to the first direction.
TagSyncWay TagSyncDialog::WayOfChoice(int choice)
{
    switch (choice)
    {
    case 0:
        return SyncId3v2ToId3v1;
    case 1:
        return SyncId3v1ToId3v2;
    case 2:
        return SyncBothWays;
    }
    wxFAIL_MSG(wxS("0"));
    return SyncId3v2ToId3v1;
}

void TagSyncDialog::onUpdateUI(wxUpdateUIEvent& event)
{
    // Both ways fills only blank fields: the box is checked and cannot be cleared.
    const bool bothWays = m_direction->GetSelection() == 2;
    event.Enable(!bothWays);
    // Re-checks the box when the user cleared it under another direction and then switched to both
    // ways.
    if (bothWays && !m_overwrite->GetValue())
        m_overwrite->SetValue(true);
}

void TagSyncDialog::onOk(wxCommandEvent&)
{
    // All choices are read before the dialog ends, so they reflect what was shown.
    const int choice = m_direction->GetSelection();
    const TagSyncWay way = WayOfChoice(choice);
    // With both ways, only blank fields are filled whatever the box shows; otherwise the box
    // decides.
    const bool onlyBlank = choice == 2 || m_overwrite->GetValue();
    const bool allFiles = m_applyTo->GetSelection() == 1;

    // The modal run ends (the dialog hides) first: on GTK a shown modal dialog holds
    // the input, so the progress dialog's Stop could not be clicked.
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();

    // Without a files grid nothing is synchronised, although the dialog has already closed.
    if (!FilesTableCtrl::Exists())
        return;
    FilesTableCtrl& grid = FilesTableCtrl::Instance();
    // Ends any open cell edit before the tags change.
    grid.stopEditing();
    // A single command over the chosen rows, recorded in the undo history.
    CommandTagSyncApply(FilesChanger::Instance(), UndoHistory::Instance(), grid, way, onlyBlank, allFiles).execute();
}
