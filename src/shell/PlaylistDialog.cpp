/*
 * Builds the playlist dialog and the path helpers its browse buttons use. The constructor lays out
 * the controls, binds the handlers and restores the saved choices. Browsing for the playlist file
 * sets the path, takes the type from the chosen filter, and derives a copy folder from the path.
 * OK stores the radio and check choices and, when no filter was picked, takes the type from the
 * path's extension. Callers read the results through the getters once the dialog has closed.
 */
#include "shell/PlaylistDialog.h"

#include "core/ConfigEx.h"
#include "core/PlaylistWriter.h"
#include "shell/Resources.h"
#include "fio/PathText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
// The file name without its last extension: "mix.tar.m3u" gives "mix.tar", a name with no dot is
// kept whole, and ".m3u" gives the empty stem.
wxString StemOf(const wxString& path)
{
    const wxString name = NameOfPath(path);
    const size_t dot = name.rfind(wxS('.'));
    return dot == wxString::npos ? name : name.Left(dot);
}

// Trailing slashes are stripped, but a lone "/" is kept so the root stays a path: "a/b//" gives
// "a/b", "//" gives "/", and "/" stays "/".
wxString WithoutTrailingSlash(const wxString& path)
{
    wxString p = path;
    while (p.length() > 1 && p.EndsWith(wxS("/")))
        p.RemoveLast();
    return p;
}
} // namespace

// The filters list the types in the writer's order.
int PlaylistFilterIndex(const wxString& path)
{
    // The extension is turned into a type name and then into the writer's enum value, which serves
    // directly as the filter index.
    return static_cast<int>(PlaylistWriter::TypeFromName(PlaylistWriter::TypeOfPath(path)));
}

wxString PlaylistTypeOfFilter(int index)
{
    // An index outside the enum's M3u..Pla range falls back to M3u instead of being cast to a type
    // the enum does not have.
    const bool known = index >= PlaylistWriter::M3u && index <= PlaylistWriter::Pla;
    return PlaylistWriter::TypeName(known ? static_cast<PlaylistWriter::Type>(index) : PlaylistWriter::M3u);
}

wxString PlaylistPathWithType(const wxString& path, const wxString& type)
{
    const wxString folder = FolderOfPath(path);
    // The stem keeps any inner dots, so "mix.old.pls" with "m3u8" gives "mix.old.m3u8". With no
    // folder the bare name is returned. A folder already ending in "/" gets no second slash.
    const wxString name = StemOf(path) + wxS(".") + type;
    if (folder.empty())
        return name;
    return folder.EndsWith(wxS("/")) ? folder + name : folder + wxS("/") + name;
}

wxString PlaylistCopyPathFor(const wxString& playlistPath)
{
    const wxString folder = FolderOfPath(playlistPath);
    const wxString stem = StemOf(playlistPath);
    // A path with no stem, such as one whose name is only ".m3u", offers the playlist's own
    // folder, with trailing slashes removed.
    if (stem.empty())
        return WithoutTrailingSlash(folder);
    if (folder.empty())
        return stem;
    return folder.EndsWith(wxS("/")) ? folder + stem : folder + wxS("/") + stem;
}

PlaylistDialog::PlaylistDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxS("Create playlist"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER | wxSYSTEM_MENU, wxS("dialog"))
{
    // When the image is missing or does not decode, LoadPngResource returns an invalid bitmap and
    // the dialog keeps its default icon.
    const wxBitmap icon = LoadPngResource(wxS("playlist_16.png"));
    if (icon.IsOk())
    {
        wxIcon i;
        i.CopyFromBitmap(icon);
        SetIcon(i);
    }

    // Created in tab order: each browse button before its path box.
    auto* label = new wxStaticText(this, wxID_ANY, wxS("Path and name of playlist file:"), wxDefaultPosition,
                                   wxDefaultSize, 0, wxS("staticText"));
    auto* browse = new wxButton(this, wxID_ANY, wxS("..."), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT,
                                wxDefaultValidator, wxS("button"));
    m_path = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(250, -1), wxTE_PROCESS_ENTER,
                            wxDefaultValidator, wxS("text"));
    auto* group = new wxStaticBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, wxS("groupBox"));
    m_copy = new wxCheckBox(this, wxID_ANY, wxS("Copy MP3 files"), wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, wxS("check"));
    auto* copyLabel = new wxStaticText(this, wxID_ANY, wxS("Path where to copy:"), wxDefaultPosition, wxDefaultSize,
                                       0, wxS("staticText"));
    m_copyBrowse = new wxButton(this, wxID_ANY, wxS("..."), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT,
                                wxDefaultValidator, wxS("button"));
    m_copyPath = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(250, -1), wxTE_PROCESS_ENTER,
                                wxDefaultValidator, wxS("text"));
    // The item order gives getPathKind its meaning of 0, 1 and 2. loadSettings and onOk store
    // these indices, so reordering the items changes what the saved values mean.
    const wxString kinds[] = {wxS("&Relative"), wxS("&Absolute"), wxS("Absolute &without volume")};
    m_kind = new wxRadioBox(this, wxID_ANY, wxS("Kind of pathes to MP3 files"), wxDefaultPosition, wxDefaultSize, 3,
                            kinds, 3, wxRA_SPECIFY_ROWS, wxDefaultValidator, wxS("radioBox"));
    // Index 0 means the selected rows; isAllFiles treats any other index as all rows.
    const wxString rows[] = {wxS("&Selected files (rows)"), wxS("&All files (rows)")};
    m_addTo = new wxRadioBox(this, wxID_ANY, wxS("Add to playlist"), wxDefaultPosition, wxDefaultSize, 2, rows, 2,
                             wxRA_SPECIFY_ROWS, wxDefaultValidator, wxS("radioBox"));
    auto* ok = new wxButton(this, wxID_OK, wxS("&Ok"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                            wxS("button"));
    auto* cancel = new wxButton(this, wxID_CANCEL, wxS("&Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, wxS("button"));
    ok->SetDefault();
    // The copy controls start disabled. loadSettings may enable them from the saved copy flag, and
    // onCopyFiles follows the check box after that.
    m_copyPath->Disable();
    m_copyBrowse->Disable();

    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* first = new wxBoxSizer(wxVERTICAL);
    first->Add(label, 0, wxLEFT | wxTOP, 3);
    auto* pathRow = new wxBoxSizer(wxHORIZONTAL);
    pathRow->Add(m_path, 1, wxRIGHT | wxALIGN_CENTER_VERTICAL, 3);
    pathRow->Add(browse, 0, wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL, 3);
    first->Add(pathRow, 0, wxEXPAND | wxALL, 3);
    top->Add(first, 0, wxEXPAND | wxALL, 5);

    auto* copyBlock = new wxStaticBoxSizer(group, wxVERTICAL);
    copyBlock->Add(m_copy, 0, wxALL, 3);
    copyBlock->AddSpacer(5);
    copyBlock->Add(copyLabel, 0, wxLEFT | wxTOP, 3);
    auto* copyRow = new wxBoxSizer(wxHORIZONTAL);
    copyRow->Add(m_copyPath, 1, wxRIGHT | wxALIGN_CENTER_VERTICAL, 3);
    copyRow->Add(m_copyBrowse, 0, wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL, 3);
    copyBlock->Add(copyRow, 0, wxEXPAND | wxALL, 3);
    top->Add(copyBlock, 0, wxEXPAND | wxALL, 5);

    top->Add(m_kind, 0, wxEXPAND | wxALL, 5);
    top->Add(m_addTo, 0, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ok, 0, wxLEFT | wxRIGHT, 10);
    buttons->Add(cancel, 0, wxLEFT | wxRIGHT, 10);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    SetSizer(top);
    // SetSizeHints makes the fitted size the minimum size, so the resizable dialog cannot be
    // shrunk below its laid-out controls.
    top->SetSizeHints(this);
    top->Fit(this);

    browse->Bind(wxEVT_BUTTON, &PlaylistDialog::onBrowsePlaylist, this);
    m_copyBrowse->Bind(wxEVT_BUTTON, &PlaylistDialog::onBrowseCopyDir, this);
    m_copy->Bind(wxEVT_CHECKBOX, &PlaylistDialog::onCopyFiles, this);
    // wxTE_PROCESS_ENTER on both path boxes makes Enter raise this event instead of pressing the
    // default OK button.
    m_path->Bind(wxEVT_TEXT_ENTER, &PlaylistDialog::onEnter, this);
    m_copyPath->Bind(wxEVT_TEXT_ENTER, &PlaylistDialog::onEnter, this);
    ok->Bind(wxEVT_BUTTON, &PlaylistDialog::onOk, this);

    // The settings are read after every control exists, so saved values override the defaults set
    // above.
    loadSettings();
    Centre(wxBOTH);
}

void PlaylistDialog::loadSettings()
{
    // Without a configuration object the controls keep their built-in defaults: the first radio
    // items, and copying off.
    if (!ConfigEx::Exists())
        return;
    const ConfigEx& cfg = ConfigEx::Get();
    long value = 0;
    // A saved value is used only when it is within its radio box's range; any other value is
    // ignored and the default selection stays.
    if (cfg.readLong(RowsKey, value) && (value == 0 || value == 1))
        m_addTo->SetSelection(static_cast<int>(value));
    if (cfg.readLong(KindKey, value) && value >= 0 && value <= 2)
        m_kind->SetSelection(static_cast<int>(value));
    bool copy = false;
    // The copy controls are enabled here by hand because setting the check box from code sends no
    // checkbox event for onCopyFiles to handle.
    if (cfg.readBool(CopyKey, copy))
    {
        m_copy->SetValue(copy);
        enableCopyControls(copy);
    }
}

void PlaylistDialog::enableCopyControls(bool enable)
{
    m_copyPath->Enable(enable);
    m_copyBrowse->Enable(enable);
}

void PlaylistDialog::setPlaylistPath(const wxString& path)
{
    // ChangeValue sends no text event, unlike SetValue, so filling the box from code triggers no
    // handlers.
    m_path->ChangeValue(path);
}

void PlaylistDialog::setCopyPath(const wxString& path)
{
    m_copyPath->ChangeValue(path);
}

wxString PlaylistDialog::getPlaylistPath() const
{
    return m_path->GetValue();
}

wxString PlaylistDialog::getCopyPath() const
{
    return m_copyPath->GetValue();
}

bool PlaylistDialog::isAllFiles() const
{
    return m_addTo->GetSelection() != 0;
}

bool PlaylistDialog::isCopyFiles() const
{
    return m_copy->GetValue();
}

int PlaylistDialog::getPathKind() const
{
    return m_kind->GetSelection();
}

wxString PlaylistDialog::getPlaylistDir() const
{
    // FolderOfPath's result loses its trailing slashes, except for a lone "/", which stays as the
    // root.
    return WithoutTrailingSlash(FolderOfPath(m_path->GetValue()));
}

void PlaylistDialog::onBrowsePlaylist(wxCommandEvent&)
{
    // The file dialog opens in the current path's folder, with the current name and the filter
    // that matches its extension.
    const wxString text = m_path->GetValue();
    wxFileDialog dlg(this, wxS("Choose name and type for playlist file"), getPlaylistDir(), NameOfPath(text),
                     wxS("M3U playlist (*.m3u)|*.m3u|M3U8 playlist in Unicode (*.m3u8)|*.m3u8|"
                         "PLS playlist (*.pls)|*.pls|PLP/PLA playlist (*.pla)|*.pla"),
                     wxFD_SAVE, wxDefaultPosition, wxDefaultSize, wxS("filedlg"));
    dlg.SetFilterIndex(PlaylistFilterIndex(text));
    if (dlg.ShowModal() != wxID_OK)
        return;
    // The type comes from the chosen filter, not from the typed extension, and the path's
    // extension is then rewritten to match: "mix.txt" chosen under the PLS filter becomes
    // "mix.pls".
    m_type = PlaylistTypeOfFilter(dlg.GetFilterIndex());
    const wxString path = PlaylistPathWithType(dlg.GetPath(), m_type);
    m_path->ChangeValue(path);
    // Each new playlist path also resets the copy folder to one named after the playlist,
    // replacing anything typed there.
    m_copyPath->ChangeValue(PlaylistCopyPathFor(path));
}

void PlaylistDialog::onBrowseCopyDir(wxCommandEvent&)
{
    // Trailing slashes are dropped first, so the parent of the copy folder, not the folder itself,
    // becomes the starting folder. An empty parent falls back to the box's own text.
    const wxString start = FolderOfPath(WithoutTrailingSlash(m_copyPath->GetValue()));
    wxDirDialog dlg(this, wxS("Choose directory"), start.empty() ? m_copyPath->GetValue() : start,
                    wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxDD_DIR_MUST_EXIST, wxDefaultPosition,
                    wxDefaultSize, wxS("wxDirCtrl"));
    if (dlg.ShowModal() == wxID_OK)
        m_copyPath->ChangeValue(dlg.GetPath());
}

void PlaylistDialog::onCopyFiles(wxCommandEvent& event)
{
    enableCopyControls(m_copy->GetValue());
    // The event is skipped so that any other handler of the check box still runs.
    event.Skip();
}

void PlaylistDialog::onEnter(wxCommandEvent& event)
{
    // Enter in either path box moves the focus to the next control, as Tab would, and does not
    // close the dialog.
    if (auto* box = dynamic_cast<wxWindow*>(event.GetEventObject()))
        box->Navigate(wxNavigationKeyEvent::IsForward);
}

void PlaylistDialog::onOk(wxCommandEvent& event)
{
    if (ConfigEx::Exists())
    {
        ConfigEx& cfg = ConfigEx::Get();
        cfg.writeBool(CopyKey, m_copy->GetValue());
        // The selection indices are stored exactly as they are; loadSettings takes them back only
        // when they fall within each radio box's range.
        cfg.writeLong(KindKey, m_kind->GetSelection());
        cfg.writeLong(RowsKey, m_addTo->GetSelection());
    }
    // m_type is set only by browsing for the file. When the path was typed by hand, the type comes
    // from its extension, so getPlaylistType also reflects a typed path.
    if (m_type.empty())
        m_type = PlaylistWriter::TypeOfPath(m_path->GetValue());
    // Skipping the event lets the dialog's standard OK handling go on and close the dialog with
    // wxID_OK.
    event.Skip();
}
