/*
 * Builds the modal dialog that edits one picture's description and type. CreatePictureFields fills
 * m_text and m_choice, which are bound right after, so m_description and m_pictureType follow
 * every edit and the getters report the current values whichever button ends the dialog. The
 * choice's selection index is the type code, and a flag of 1 disables the choice once the layout
 * is done.
 */
#include "shell/EditArtParamsDialog.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/icon.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "shell/ArtParamsCtrl.h"
#include "shell/LongTextEntry.h"
#include "shell/Resources.h"

EditArtParamsDialog::EditArtParamsDialog(wxWindow* parent, const wxString& description, int pictureType, int flag)
    : wxDialog(parent, wxID_ANY, wxS("Edit picture properties"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX, wxS("dialog")),
      m_description(description),
      m_pictureType(pictureType)
{
    const wxBitmap icon = LoadPngResource(wxS("art_edit_16.png"));
    if (icon.IsOk())
    {
        wxIcon i;
        i.CopyFromBitmap(icon);
        SetIcon(i);
    }

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(CreatePictureFields(this, m_text, m_choice), 1, wxEXPAND | wxALL, 5);
    // EntryText returns the full text even while the entry shows only a shortened long text.
    m_text->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { m_description = EntryText(m_text); });
    // Notify is true, so the handler bound just above runs once for the initial text.
    SetEntryText(m_text, description, true);
    m_choice->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) { m_pictureType = e.GetSelection(); });
    // The entry index is the type code. Type 20 has no entry: item 0 shows while the
    // type stays 20 until the user picks one.
    if (pictureType >= 0 && unsigned(pictureType) < m_choice->GetCount())
        m_choice->SetSelection(pictureType);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, wxS("&Ok"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                            wxS("button"));
    auto* cancel = new wxButton(this, wxID_CANCEL, wxS("&Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, wxS("button"));
    ok->SetDefault();
    buttons->Add(ok, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 10);
    buttons->Add(cancel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 10);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizerAndFit(top);
    Centre(wxBOTH);
    if (flag == 1)
        m_choice->Disable();
}
