#pragma once

#include "core/Prompter.h"

#include <wx/weakref.h>
#include <wx/window.h>

// The prompter of the program: its message box (MessageDialog: every message fits
// the screen), the toolkit's file and folder choosers and text entry dialog,
// parented to the given window (the main window).
// A message that comes after that window has gone (an opener that ended while the
// program closed) is not shown.
class DialogPrompter : public Prompter
{
public:
    explicit DialogPrompter(wxWindow* parent = nullptr) : m_parent(parent), m_hasParent(parent != nullptr) {}
    void setParent(wxWindow* parent)
    {
        m_parent = parent;
        m_hasParent = parent != nullptr;
    }

    void message(const wxString& text, const wxString& caption, Icon icon) override;
    Answer question(const wxString& text, const wxString& caption, bool withCancel) override;
    wxString chooseFolder(const wxString& title, const wxString& start) override;
    wxString chooseFile(const wxString& title, const wxString& folder, const wxString& name,
                        const wxString& wildcard, bool forSaving) override;
    std::optional<wxString> askText(const wxString& text, const wxString& caption, const wxString& initial) override;

    // Playlists: PlaylistDialog.
    std::optional<PlaylistAnswers> askPlaylist(const wxString& path, const wxString& copyPath) override;

    // Pictures
    std::optional<PictureFiles> choosePictureFiles(const wxString& folder, TagMode mode) override;
    std::optional<PictureSaveFile> choosePictureSaveFile(const wxString& folder, const wxString& name) override;
    std::optional<PictureProperties> editPictureProperties(const PictureProperties& current,
                                                           bool typeEditable) override;

private:
    wxWeakRef<wxWindow> m_parent;
    bool m_hasParent;
};
