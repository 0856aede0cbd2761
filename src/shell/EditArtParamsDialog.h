#pragma once

#include <wx/dialog.h>

class wxChoice;
class wxTextCtrl;

// "Edit picture properties": the description and the picture type of one picture.
// A flag of exactly 1 (Id3v1Tag: a picture that cannot carry a type) disables the
// type. "&Ok" and "&Cancel" end the modal run with wxID_OK and wxID_CANCEL.
class EditArtParamsDialog : public wxDialog
{
public:
    EditArtParamsDialog(wxWindow* parent, const wxString& description, int pictureType, int flag);

    const wxString& getDescription() const { return m_description; }
    // The given type until the user picks one (type 20, which is not offered, stays).
    int getPictureType() const { return m_pictureType; }

    wxTextCtrl* descriptionCtrl() const { return m_text; }
    wxChoice* typeCtrl() const { return m_choice; }

private:
    wxTextCtrl* m_text = nullptr;
    wxChoice* m_choice = nullptr;
    wxString m_description;
    int m_pictureType;
};
