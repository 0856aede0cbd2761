/*
 * Builds one filter table that serves both picture file dialogs, and the open dialog that
 * remembers its folder. The table's order is the filter index wxFileDialog reports, so
 * PictureFilterFormat maps a chosen index back to a format. The open dialog attaches its settings
 * panel through an extra-control creator and sets its starting folder while it is being built;
 * saveDirectory writes the folder back. getDescription and params read that panel, so they give
 * nothing until it exists.
 */
#include "shell/ArtFileDialog.h"

#include <vector>

#include "core/ConfigEx.h"
#include "shell/ArtParamsCtrl.h"

namespace
{
// One entry of the filter list; its place in Filters() is the index the dialog reports for it.
struct Filter
{
    const wxChar* name;
    std::vector<const wxChar*> extensions;
    ImageFormat format;   // Unknown for all pictures
};

// Built once, on the first call, so PictureWildcard and PictureFilterFormat always see the same
// order.
const std::vector<Filter>& Filters()
{
    static const std::vector<Filter> filters = {
        {wxS("All picture files"), {wxS("jpg"), wxS("jpeg"), wxS("png"), wxS("bmp"), wxS("gif")}, ImageFormat::Unknown},
        {wxS("JPEG (*.jpg;*.jpeg)"), {wxS("jpg"), wxS("jpeg")}, ImageFormat::Jpeg},
        {wxS("PNG (*.png)"), {wxS("png")}, ImageFormat::Png},
        {wxS("BMP (*.bmp)"), {wxS("bmp")}, ImageFormat::Bmp},
        {wxS("GIF (*.gif)"), {wxS("gif")}, ImageFormat::Gif},
    };
    return filters;
}
} // namespace

// Each extension gives a lower and an upper case pattern, and filters are joined by "|": "png"
// gives "PNG (*.png)|*.png;*.PNG", and JPEG's patterns become "*.jpg;*.JPG;*.jpeg;*.JPEG".
wxString PictureWildcard()
{
    wxString out;
    for (const Filter& f : Filters())
    {
        wxString patterns;
        for (const wxChar* ext : f.extensions)
        {
            const wxString e(ext);
            patterns << (patterns.empty() ? wxS("") : wxS(";")) << wxS("*.") << e << wxS(";*.") << e.Upper();
        }
        out << (out.empty() ? wxS("") : wxS("|")) << f.name << wxS("|") << patterns;
    }
    return out;
}

// Any index outside the table, -1 too, gives Unknown, the same as "All picture files".
ImageFormat PictureFilterFormat(int index)
{
    return index >= 0 && size_t(index) < Filters().size() ? Filters()[size_t(index)].format : ImageFormat::Unknown;
}

namespace
{
// With "fst" this gives "/ArtDialog/fst/".
wxString FolderKey(const wxString& configName)
{
    return wxString::Format(wxS("/ArtDialog/%s/"), configName);
}

// Variant 1 makes the panel links only; variant 2 offers embedding and a type.
wxWindow* CreateArtParamsForLinks(wxWindow* parent)
{
    return new ArtParamsCtrl(parent, 1);
}

wxWindow* CreateArtParamsForPictures(wxWindow* parent)
{
    return new ArtParamsCtrl(parent, 2);
}
} // namespace

ArtFileDialog::ArtFileDialog(wxWindow* parent, const wxString& defaultFolder, TagMode mode)
    : wxFileDialog(parent, wxS("Choose picture files"), wxString(), wxString(), PictureWildcard(),
                   wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE, wxDefaultPosition, wxDefaultSize,
                   wxS("filedlg")),
      m_defaultFolder(defaultFolder)
{
    // The creator is a plain function without the mode, so the mode picks which of the two
    // creators is passed.
    SetExtraControlCreator(mode == Id3v1Tag ? CreateArtParamsForLinks : CreateArtParamsForPictures);
    // m_configName already holds its default here, because members are initialised before the body
    // runs.
    loadDirectory();
}

void ArtFileDialog::loadDirectory()
{
    // The default folder stays when there is no config at all.
    wxString folder = m_defaultFolder;
    if (ConfigEx::Exists())
        ConfigEx::Get().readString(FolderKey(m_configName), folder);
    SetDirectory(folder);
}

void ArtFileDialog::saveDirectory()
{
    if (ConfigEx::Exists())
        ConfigEx::Get().writeString(FolderKey(m_configName), GetDirectory());
}

ArtParamsCtrl* ArtFileDialog::params() const
{
    // Null both when no extra control exists yet and when it is not an ArtParamsCtrl.
    return dynamic_cast<ArtParamsCtrl*>(GetExtraControl());
}

wxString ArtFileDialog::getDescription() const
{
    const ArtParamsCtrl* p = params();
    return p ? p->getDescription() : wxString();
}

// Unlike the open dialog, it has no settings panel and stores no folder.
ArtFileSaveDialog::ArtFileSaveDialog(wxWindow* parent, const wxString& defaultFolder, const wxString& defaultName)
    : wxFileDialog(parent, wxS("Save pictures to files"), defaultFolder, defaultName, PictureWildcard(),
                   wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, wxS("filedlg"))
{
}
