#pragma once

#include <wx/panel.h>

class wxChoice;
class wxFlexGridSizer;
class wxRadioBox;
class wxTextCtrl;

// The picture settings under the file list of "Choose picture files": embed or link,
// a description and a picture type for every chosen file. Variant 1 (Id3v1Tag mode,
// whose tag keeps links without a type) offers links only and no type.
class ArtParamsCtrl : public wxPanel
{
public:
    ArtParamsCtrl(wxWindow* parent, int variant, const wxSize& size = wxDefaultSize);

    const wxString& getDescription() const { return m_description; }
    // 0 to 19.
    int getPictureType() const { return m_pictureType; }
    bool isLinkSelected() const;

    wxTextCtrl* descriptionCtrl() const { return m_text; }
    wxChoice* typeCtrl() const { return m_choice; }
    wxRadioBox* embedOrLinkCtrl() const { return m_radio; }

private:
    void setVariant(int variant);

    wxTextCtrl* m_text = nullptr;
    wxChoice* m_choice = nullptr;
    wxRadioBox* m_radio = nullptr;
    wxString m_description;
    int m_pictureType = 0;
};

// The fields both picture dialogs share: "Description:" with its text and "Picture
// type:" with the names of picture types 0 to 19 (the entry index is the type code).
// The text and choice are created on `parent`; the grid holds them. The text takes a
// description of any length the text budget allows (LongTextEntry.h): read it with
// EntryText.
wxFlexGridSizer* CreatePictureFields(wxWindow* parent, wxTextCtrl*& text, wxChoice*& choice);
