#pragma once

#include <wx/dialog.h>

#include "tag/MP3FieldCode.h"

class wxCheckBox;
class wxRadioBox;
class wxUpdateUIEvent;

// The modal "Synchronize tags" dialog: the direction, whether only blank fields are
// filled, and the selected or all rows of the files grid. OK synchronises at once as
// one undoable edit. One instance lives as long as the main frame (which deletes
// it); its choices last between showings and are not stored.
class TagSyncDialog : public wxDialog
{
public:
    enum { ID_Overwrite = 6000 };

    // Creates the instance with the main frame as parent; later calls do nothing.
    static void createInstance(wxWindow* parent);
    // The instance (assertion "m_instance" before createInstance).
    static TagSyncDialog* Instance();
    static bool Exists() { return m_instance != nullptr; }
    ~TagSyncDialog() override;

    // The direction of a choice of the direction box (0, 1 or 2).
    static TagSyncWay WayOfChoice(int choice);

    wxRadioBox* directionBox() const { return m_direction; }
    wxCheckBox* overwriteBox() const { return m_overwrite; }
    wxRadioBox* applyToBox() const { return m_applyTo; }

private:
    explicit TagSyncDialog(wxWindow* parent);

    void onUpdateUI(wxUpdateUIEvent& event);
    void onOk(wxCommandEvent& event);

    wxRadioBox* m_direction = nullptr;
    wxCheckBox* m_overwrite = nullptr;
    wxRadioBox* m_applyTo = nullptr;

    static inline TagSyncDialog* m_instance = nullptr;

    wxDECLARE_EVENT_TABLE();
};
