#pragma once

#include <wx/filedlg.h>

#include "tag/ImageInfo.h"
#include "tag/MP3FieldCode.h"

class ArtParamsCtrl;

// The filters of both picture file dialogs. GTK matches a filter's patterns with their
// letter case, so each pattern comes in lower and upper case ("COVER.JPG" is offered).
wxString PictureWildcard();
// The format of the filter at that index; Unknown for all pictures.
ImageFormat PictureFilterFormat(int index);

// "Choose picture files": several existing picture files, with the picture settings
// (ArtParamsCtrl) under the file list; in Id3v1Tag mode links only. It starts in the
// folder stored under "/ArtDialog/fst/", else in the given default folder; the caller
// stores the folder with saveDirectory() after OK.
class ArtFileDialog : public wxFileDialog
{
public:
    ArtFileDialog(wxWindow* parent, const wxString& defaultFolder, TagMode mode);

    void loadDirectory();
    void saveDirectory();
    // The settings panel; null before the dialog was shown.
    ArtParamsCtrl* params() const;
    wxString getDescription() const;

private:
    wxString m_configName = wxS("fst");
    wxString m_defaultFolder;
};

// "Save pictures to files": the name to write a picture under, starting with the MP3
// file's folder and name. The toolkit asks before an existing file is chosen.
class ArtFileSaveDialog : public wxFileDialog
{
public:
    ArtFileSaveDialog(wxWindow* parent, const wxString& defaultFolder, const wxString& defaultName);
};
