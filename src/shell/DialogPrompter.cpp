/*
 * Implements the prompter with modal dialogs parented to a weakly held window. Each method builds
 * its dialog, runs ShowModal and maps the button pressed to a result, giving an empty string or
 * nullopt when the user cancels. Picture choices are copied from the art dialogs into the
 * prompter's structs.
 */
#include "shell/DialogPrompter.h"

#include "shell/MessageDialog.h"
#include "shell/PlaylistDialog.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/textdlg.h>

#include <wx/filename.h>

#include "shell/ArtFileDialog.h"
#include "shell/ArtParamsCtrl.h"
#include "shell/EditArtParamsDialog.h"

void DialogPrompter::message(const wxString& text, const wxString& caption, Icon icon)
{
    // A parent was given but has since been destroyed, so the weak reference is now null and the
    // message is dropped. With no parent ever given, the message is shown with a null parent.
    if (m_hasParent && !m_parent)
        return;
    MessageDialog(m_parent, text, caption, icon, MessageDialog::Ok).ShowModal();
}

Prompter::Answer DialogPrompter::question(const wxString& text, const wxString& caption, bool withCancel)
{
    MessageDialog dlg(m_parent, text, caption, Icon::Information,
                      withCancel ? MessageDialog::YesNoCancel : MessageDialog::YesNo);
    switch (dlg.ShowModal())
    {
    case wxID_YES: return Answer::Yes;
    case wxID_NO: return Answer::No;
    // Closing the dialog any other way counts as Cancel, or as No when there is no Cancel button.
    default: return withCancel ? Answer::Cancel : Answer::No;
    }
}

wxString DialogPrompter::chooseFolder(const wxString& title, const wxString& start)
{
    wxDirDialog dlg(m_parent, title, start, wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    // Cancel gives an empty string, and only an existing folder can be accepted.
    return dlg.ShowModal() == wxID_OK ? dlg.GetPath() : wxString();
}

wxString DialogPrompter::chooseFile(const wxString& title, const wxString& folder, const wxString& name,
                                    const wxString& wildcard, bool forSaving)
{
    const long style = forSaving ? wxFD_SAVE : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // An empty wildcard becomes "*" so that every file is listed.
    wxFileDialog dlg(m_parent, title, folder, name, wildcard.empty() ? wxString(wxS("*")) : wildcard,
                     style);
    return dlg.ShowModal() == wxID_OK ? dlg.GetPath() : wxString();
}

std::optional<wxString> DialogPrompter::askText(const wxString& text, const wxString& caption, const wxString& initial)
{
    wxTextEntryDialog dlg(m_parent, text, caption, initial);
    // Cancel gives nullopt, so an empty text that is confirmed stays distinct from no answer.
    if (dlg.ShowModal() != wxID_OK)
        return std::nullopt;
    return dlg.GetValue();
}

std::optional<PlaylistAnswers> DialogPrompter::askPlaylist(const wxString& path, const wxString& copyPath)
{
    PlaylistDialog dlg(m_parent);
    dlg.setPlaylistPath(path);
    dlg.setCopyPath(copyPath);
    // The dialog starts from the given paths, and its answers are read only after OK.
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

std::optional<Prompter::PictureFiles> DialogPrompter::choosePictureFiles(const wxString& folder, TagMode mode)
{
    ArtFileDialog dlg(m_parent, folder, mode);
    if (dlg.ShowModal() != wxID_OK)
        return std::nullopt;
    dlg.saveDirectory();
    wxArrayString paths;
    dlg.GetPaths(paths);
    PictureFiles chosen;
    chosen.paths.assign(paths.begin(), paths.end());
    // In ID3v1 mode the pictures are always links with type 0, whatever the parameters control
    // shows. Without that control, only the mode decides whether they are links.
    const bool linkOnly = mode == Id3v1Tag;
    if (const ArtParamsCtrl* params = dlg.params())
    {
        chosen.description = params->getDescription();
        chosen.pictureType = linkOnly ? 0 : params->getPictureType();
        chosen.link = linkOnly || params->isLinkSelected();
    }
    else
        chosen.link = linkOnly;
    return chosen;
}

std::optional<Prompter::PictureSaveFile> DialogPrompter::choosePictureSaveFile(const wxString& folder,
                                                                               const wxString& name)
{
    // The dialog asks before an existing file is chosen: choosing it is consent.
    ArtFileSaveDialog dlg(m_parent, folder, name);
    if (dlg.ShowModal() != wxID_OK)
        return std::nullopt;
    PictureSaveFile chosen;
    chosen.path = dlg.GetPath();
    chosen.replaceAgreed = wxFileName::FileExists(chosen.path);
    // The selected filter index is cast straight to PictureFilterFormat, so the dialog's filter
    // order must match that enum's.
    chosen.filterFormat = PictureFilterFormat(dlg.GetFilterIndex());
    return chosen;
}

std::optional<Prompter::PictureProperties> DialogPrompter::editPictureProperties(const PictureProperties& current,
                                                                               bool typeEditable)
{
    EditArtParamsDialog dlg(m_parent, current.description, current.pictureType, typeEditable ? 0 : 1);
    if (dlg.ShowModal() != wxID_OK)
        return std::nullopt;
    return PictureProperties{dlg.getDescription(), dlg.getPictureType()};
}
