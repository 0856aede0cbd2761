#pragma once

#include <wx/dialog.h>

class wxButton;
class wxCheckBox;
class wxRadioBox;
class wxTextCtrl;

// The "Create playlist" dialog: playlist path and type, kind of paths, selected or
// all rows, copying the files. It only collects the choices; the playlist command
// writes. The kind, rows and copy choices are kept under "/PlsDlg/rel",
// "/PlsDlg/apl" and "/PlsDlg/cp", written on OK only.
class PlaylistDialog : public wxDialog
{
public:
    explicit PlaylistDialog(wxWindow* parent);

    void setPlaylistPath(const wxString& path);
    void setCopyPath(const wxString& path);

    wxString getPlaylistPath() const;
    wxString getCopyPath() const;
    bool isAllFiles() const;
    bool isCopyFiles() const;
    // 0 relative, 1 absolute, 2 absolute without the leading "/".
    int getPathKind() const;
    // "m3u", "m3u8", "pls" or "pla" after OK.
    const wxString& getPlaylistType() const { return m_type; }
    // The folder part of the playlist path, without a trailing "/".
    wxString getPlaylistDir() const;

    wxTextCtrl* playlistPathBox() const { return m_path; }
    wxTextCtrl* copyPathBox() const { return m_copyPath; }
    wxButton* copyBrowseButton() const { return m_copyBrowse; }
    wxCheckBox* copyBox() const { return m_copy; }
    wxRadioBox* kindBox() const { return m_kind; }
    wxRadioBox* addToBox() const { return m_addTo; }

    static constexpr const wxChar* RowsKey = wxS("/PlsDlg/apl");
    static constexpr const wxChar* KindKey = wxS("/PlsDlg/rel");
    static constexpr const wxChar* CopyKey = wxS("/PlsDlg/cp");

private:
    void loadSettings();
    void enableCopyControls(bool enable);
    void onBrowsePlaylist(wxCommandEvent& event);
    void onBrowseCopyDir(wxCommandEvent& event);
    void onCopyFiles(wxCommandEvent& event);
    void onEnter(wxCommandEvent& event);
    void onOk(wxCommandEvent& event);

    wxTextCtrl* m_path = nullptr;
    wxTextCtrl* m_copyPath = nullptr;
    wxRadioBox* m_kind = nullptr;
    wxRadioBox* m_addTo = nullptr;
    wxCheckBox* m_copy = nullptr;
    wxButton* m_copyBrowse = nullptr;
    wxString m_type;
};

// The file dialog's filter for a playlist path: 1 for ".m3u8", 2 ".pls", 3 ".pla",
// 0 for anything else (letter case ignored).
int PlaylistFilterIndex(const wxString& path);
// The type of a filter index: "m3u", "m3u8", "pls", "pla"; "m3u" out of range.
wxString PlaylistTypeOfFilter(int index);
// The path with its extension replaced by the type.
wxString PlaylistPathWithType(const wxString& path, const wxString& type);
// The copy folder offered for a playlist path: a folder named like the playlist
// beside it ("lists/mix.m3u8" gives "lists/mix"); the folder alone for no name.
wxString PlaylistCopyPathFor(const wxString& playlistPath);
