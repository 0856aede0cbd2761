/*
 * Builds the picture settings panel and the description and type grid it shares with the other
 * picture dialog. The constructor lays out an embed or link radio box beside the grid, then binds
 * handlers that copy the text and the chosen type into m_description and m_pictureType whenever
 * they change. The getters read those copies, not the controls. setVariant runs last, once every
 * control exists, and locks the panel to links for variant 1.
 */
#include "shell/ArtParamsCtrl.h"

#include <wx/choice.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "shell/LongTextEntry.h"
#include "tag/PictureType.h"

namespace
{
// Type 20 of the table is not offered.
constexpr unsigned kOfferedTypes = 20;
} // namespace

// The choice gets one entry for each code from 0 to kOfferedTypes - 1, in order, so the selected
// entry's index is the type code itself: entry 3 is type 3.
wxFlexGridSizer* CreatePictureFields(wxWindow* parent, wxTextCtrl*& text, wxChoice*& choice)
{
    auto* grid = new wxFlexGridSizer(2, 2, 0, 0);
    grid->AddGrowableCol(1);
    text = new wxTextCtrl(parent, wxID_ANY, wxString(), wxDefaultPosition, wxSize(246, -1), 0, wxDefaultValidator,
                          wxS("text"));
    TakeLongTexts(text, text);
    choice = new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxSize(246, -1), 0, nullptr, 0, wxDefaultValidator,
                          wxS("choice"));
    for (unsigned i = 0; i < kOfferedTypes; ++i)
        choice->Append(PictureType::CodeTypeToString(i));
    // Entry 0 matches m_pictureType's starting 0; a selection made in code raises no choice event,
    // so the copy changes only when the user picks a type.
    choice->SetSelection(0);
    const auto label = [parent](const wxChar* text) {
        return new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0, wxS("staticText"));
    };
    grid->Add(label(wxS("Description:")), 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL, 3);
    grid->Add(text, 1, wxEXPAND | wxALL, 3);
    grid->Add(label(wxS("Picture type:")), 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL, 3);
    grid->Add(choice, 1, wxEXPAND | wxALL, 3);
    return grid;
}

ArtParamsCtrl::ArtParamsCtrl(wxWindow* parent, int variant, const wxSize& size)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL, wxS("panel"))
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* box = new wxStaticBoxSizer(
        new wxStaticBox(this, wxID_ANY, wxS("Picture settings"), wxDefaultPosition, wxDefaultSize, 0, wxS("groupBox")),
        wxHORIZONTAL);
    const wxString choices[] = {wxS("Embed picture"), wxS("Link to picture")};
    m_radio = new wxRadioBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 2, choices, 1,
                             wxRA_SPECIFY_COLS, wxDefaultValidator, wxS("radioBox"));
    m_radio->SetSelection(0);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(m_radio, 0, wxALL, 0);

    wxFlexGridSizer* right = CreatePictureFields(this, m_text, m_choice);
    box->Add(left, 0, wxALL, 5);
    box->AddSpacer(15);
    box->Add(right, 1, wxEXPAND | wxALL, 5);
    top->Add(box, 1, wxEXPAND | wxALL, 5);
    SetSizerAndFit(top);

    // Bound after the layout, so the copies follow only changes made from here on.
    m_text->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { m_description = EntryText(m_text); });
    m_choice->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) { m_pictureType = e.GetSelection(); });
    setVariant(variant);
}

// Variant 1 disables the type choice and forces the radio box to "Link to picture" and disables it
// too; any other variant selects "Embed picture" and leaves both enabled.
void ArtParamsCtrl::setVariant(int variant)
{
    const bool linksOnly = variant == 1;
    m_choice->Enable(!linksOnly);
    m_radio->SetSelection(linksOnly ? 1 : 0);
    m_radio->Enable(!linksOnly);
}

bool ArtParamsCtrl::isLinkSelected() const
{
    // Index 1 is "Link to picture" in the radio box's choices.
    return m_radio->GetSelection() == 1;
}
