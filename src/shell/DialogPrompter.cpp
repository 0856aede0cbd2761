#include "shell/DialogPrompter.h"

#include "shell/PlaylistDialog.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "tag/PictureType.h"

void DialogPrompter::message(const wxString& text, const wxString& caption, Icon icon)
{
    if (m_hasParent && !m_parent)
        return;
    long style = wxOK;
    switch (icon)
    {
    case Icon::Information: style |= wxICON_INFORMATION; break;
    case Icon::Warning: style |= wxICON_WARNING; break;
    case Icon::Error: style |= wxICON_ERROR; break;
    }
    wxMessageDialog dlg(m_parent, text, caption, style);
    dlg.ShowModal();
}

Prompter::Answer DialogPrompter::question(const wxString& text, const wxString& caption, bool withCancel)
{
    wxMessageDialog dlg(m_parent, text, caption, wxYES_NO | (withCancel ? wxCANCEL : 0) | wxICON_QUESTION);
    switch (dlg.ShowModal())
    {
    case wxID_YES: return Answer::Yes;
    case wxID_NO: return Answer::No;
    default: return withCancel ? Answer::Cancel : Answer::No;
    }
}

wxString DialogPrompter::chooseFolder(const wxString& title, const wxString& start)
{
    wxDirDialog dlg(m_parent, title, start, wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    return dlg.ShowModal() == wxID_OK ? dlg.GetPath() : wxString();
}

wxString DialogPrompter::chooseFile(const wxString& title, const wxString& folder, const wxString& name,
                                    const wxString& wildcard, bool forSaving)
{
    const long style = forSaving ? wxFD_SAVE : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    wxFileDialog dlg(m_parent, title, folder, name, wildcard.empty() ? wxString(wxS("*")) : wildcard,
                     style);
    return dlg.ShowModal() == wxID_OK ? dlg.GetPath() : wxString();
}

std::optional<wxString> DialogPrompter::askText(const wxString& text, const wxString& caption, const wxString& initial)
{
    wxTextEntryDialog dlg(m_parent, text, caption, initial);
    if (dlg.ShowModal() != wxID_OK)
        return std::nullopt;
    return dlg.GetValue();
}

std::optional<PlaylistAnswers> DialogPrompter::askPlaylist(const wxString& path, const wxString& copyPath)
{
    PlaylistDialog dlg(m_parent);
    dlg.setPlaylistPath(path);
    dlg.setCopyPath(copyPath);
    if (dlg.ShowModal() != wxID_OK)
        return std::nullopt;
    PlaylistAnswers a;
    a.path = dlg.getPlaylistPath();
    a.copyPath = dlg.getCopyPath();
    a.allFiles = dlg.isAllFiles();
    a.copyFiles = dlg.isCopyFiles();
    a.pathKind = dlg.getPathKind();
    a.type = dlg.getPlaylistType();
    return a;
}

// Pictures

namespace
{
const wxChar* const kPictureWildcard = wxS("All picture files|*.jpg;*.jpeg;*.png;*.bmp;*.gif|JPEG (*.jpg;*.jpeg)|"
                                           "*.jpg;*.jpeg;|PNG (*.png)|*.png|BMP (*.bmp)|*.bmp|GIF (*.gif)|*.gif");

// Description, picture type and (when adding) embed or link.
class PicturePropertiesDialog : public wxDialog
{
public:
    PicturePropertiesDialog(wxWindow* parent, const wxString& title, const Prompter::PictureProperties& current,
                            bool typeEditable, bool withLinkChoice, bool linkOnly)
        : wxDialog(parent, wxID_ANY, title)
    {
        auto* top = new wxBoxSizer(wxVERTICAL);
        if (withLinkChoice)
        {
            const wxString choices[] = {wxS("Embed picture"), wxS("Link to picture")};
            m_link = new wxRadioBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 2, choices, 1);
            m_link->SetSelection(linkOnly ? 1 : 0);
            m_link->Enable(!linkOnly);
            top->Add(m_link, 0, wxEXPAND | wxALL, 8);
        }
        auto* grid = new wxFlexGridSizer(2, 6, 8);
        grid->AddGrowableCol(1);
        grid->Add(new wxStaticText(this, wxID_ANY, wxS("Description:")), 0, wxALIGN_CENTER_VERTICAL);
        m_description = new wxTextCtrl(this, wxID_ANY, current.description);
        grid->Add(m_description, 1, wxEXPAND);
        grid->Add(new wxStaticText(this, wxID_ANY, wxS("Picture type:")), 0, wxALIGN_CENTER_VERTICAL);
        m_type = new wxChoice(this, wxID_ANY);
        for (unsigned i = 0; i < PictureType::Count; ++i)
            m_type->Append(PictureType::CodeTypeToString(i));
        m_type->SetSelection(current.pictureType >= 0 && current.pictureType < int(PictureType::Count)
                                 ? current.pictureType
                                 : 0);
        m_type->Enable(typeEditable && !linkOnly);
        grid->Add(m_type, 1, wxEXPAND);
        top->Add(grid, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
        top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
        SetSizerAndFit(top);
        SetMinSize(wxSize(360, -1));
        Fit();
        CentreOnParent();
    }

    Prompter::PictureProperties properties() const
    {
        return {m_description->GetValue(), m_type->GetSelection() < 0 ? 0 : m_type->GetSelection()};
    }
    bool link() const { return m_link && m_link->GetSelection() == 1; }

private:
    wxRadioBox* m_link = nullptr;
    wxTextCtrl* m_description = nullptr;
    wxChoice* m_type = nullptr;
};
} // namespace

std::optional<Prompter::PictureFiles> DialogPrompter::choosePictureFiles(const wxString& folder, TagMode mode)
{
    wxFileDialog files(m_parent, wxS("Choose picture files"), folder, wxString(), kPictureWildcard,
                       wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
    if (files.ShowModal() != wxID_OK)
        return std::nullopt;
    wxArrayString paths;
    files.GetPaths(paths);
    const bool linkOnly = mode == Id3v1Tag;
    PicturePropertiesDialog props(m_parent, wxS("Choose picture files"), PictureProperties(), true, true, linkOnly);
    if (props.ShowModal() != wxID_OK)
        return std::nullopt;
    PictureFiles chosen;
    chosen.paths.assign(paths.begin(), paths.end());
    chosen.description = props.properties().description;
    chosen.pictureType = linkOnly ? 0 : props.properties().pictureType;
    chosen.link = linkOnly || props.link();
    return chosen;
}

std::optional<Prompter::PictureSaveFile> DialogPrompter::choosePictureSaveFile(const wxString& folder,
                                                                               const wxString& name)
{
    // The toolkit asks before an existing file is chosen: choosing it is consent.
    wxFileDialog dlg(m_parent, wxS("Save pictures to files"), folder, name, kPictureWildcard,
                     wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dlg.ShowModal() != wxID_OK)
        return std::nullopt;
    PictureSaveFile chosen;
    chosen.path = dlg.GetPath();
    chosen.replaceAgreed = wxFileName::FileExists(chosen.path);
    return chosen;
}

std::optional<Prompter::PictureProperties> DialogPrompter::editPictureProperties(const PictureProperties& current,
                                                                               bool typeEditable)
{
    PicturePropertiesDialog dlg(m_parent, wxS("Edit picture properties"), current, typeEditable, false, false);
    if (dlg.ShowModal() != wxID_OK)
        return std::nullopt;
    return dlg.properties();
}
