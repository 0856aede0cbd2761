#include "app/MorvelFrame.h"

#include "Singleton.h"
#include "core/CommandFillCollection.h"
#include "core/ConfigEx.h"
#include "core/CoreSession.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/UndoHistory.h"
#include "core/PlayFilesCommand.h"
#include "CommandIds.h"
#include "core/ProgressUi.h"
#include "grid/FTGrid.h"
#include "grid/FilesTableCtrl.h"
#include "shell/Resources.h"
#include "shell/WaitDialog.h"
#include "tag/CurrentEncoding.h"

#include <wx/confbase.h>
#include <wx/iconbndl.h>
#include <wx/panel.h>
#include <wx/tooltip.h>

namespace
{
// The place of a pane that comes later: an empty panel with the pane's window name.
wxWindow* EmptyPane(wxWindow* parent, const wxString& name)
{
    return new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(250, 300), wxTAB_TRAVERSAL, name);
}
} // namespace

MorvelFrame::MorvelFrame(const wxString& title, const wxString& folder)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxMAXIMIZE | wxTAB_TRAVERSAL | wxBORDER_THEME, wxS("frame")),
      m_auiManager(this),
      m_folder(folder)
{
    wxToolTip::Enable(true);
    setIconAndMinSize();
    createPanes();
    connectSlots();
}

MorvelFrame::~MorvelFrame()
{
    disconnectSlots();
    // The panes, then the grid, then the dialogs; the shared state after the windows
    // that use it.
    FilesTableCtrl::Destroy();
    m_filesTable = nullptr;
    if (WaitDialog::Exists())
        delete &WaitDialog::Instance();
    // The undo history, the current file, the file changer, the files collection, the
    // field tables, the tag mode (writes "/Main/tagMode"), the view encoding and the
    // temporary files.
    m_core.reset();
    m_auiManager.savePerspective();
    m_auiManager.UnInit();
    // Written now, so a later failure of the process keeps the layout.
    if (wxConfigBase* cfg = wxConfigBase::Get(false))
        cfg->Flush();
}

void MorvelFrame::setIconAndMinSize()
{
    wxIconBundle icons;
    for (const wxChar* name : {wxS("lvx_16.png"), wxS("lvx_32.png"), wxS("lvx_48.png")})
    {
        const wxBitmap bitmap = LoadPngResource(name);
        if (bitmap.IsOk())
        {
            wxIcon icon;
            icon.CopyFromBitmap(bitmap);
            icons.AddIcon(icon);
        }
    }
    if (!icons.IsEmpty())
        SetIcons(icons);
    SetMinSize(wxSize(600, 400));
    Maximize();
}

void MorvelFrame::createPanes()
{
    m_core = std::make_unique<CoreSession>();
    WaitDialog::Create(this);

    wxWindow* folders = EmptyPane(this, wxS("Folders"));
    wxWindow* processor = EmptyPane(this, wxS("Processor"));
    wxWindow* prompt = EmptyPane(this, wxS("Patterns prompt"));
    wxWindow* tag2 = EmptyPane(this, wxS("Tag2"));
    wxWindow* tag3 = EmptyPane(this, wxS("Tag3"));
    wxWindow* tag4 = EmptyPane(this, wxS("Tag4"));

    FilesTableCtrl::init(this);
    m_filesTable = &FilesTableCtrl::Instance();

    m_auiManager.addPanes(m_filesTable->grid(), folders, processor, prompt, tag2, tag3, tag4);
}

void MorvelFrame::connectSlots()
{
    Bind(wxEVT_SIZE, &MorvelFrame::onSize, this);
    Bind(wxEVT_CLOSE_WINDOW, &MorvelFrame::onClose, this);
    FilesChanger& changer = FilesChanger::Instance();
    m_modifiedConn = changer.anyFileChanged.connect([this] { onModifiedChanged(true); });
    m_collectionConn = changer.filesShownChanged.connect([this] { onCollectionChanged(); });
    m_noRowsConn = m_filesTable->noRowsChanged.connect([this](bool empty) { onGridEmpty(empty); });
    m_noColumnsConn = m_filesTable->noColumnsChanged.connect([this](bool empty) { onGridEmpty2(empty); });
    m_encodingConn = Singleton<CurrentEncoding>::Instance().changed.connect([this] { onViewEncodingChanged(); });
    // The grid's Play item.
    m_filesTable->grid()->setCommand(ID_Menu_Play, [table = m_filesTable] {
        PlayFilesCommand(Singleton<FilesCollection>::Instance(), FilesChanger::Instance(), *table).execute();
    });
}

void MorvelFrame::disconnectSlots()
{
    Unbind(wxEVT_SIZE, &MorvelFrame::onSize, this);
    Unbind(wxEVT_CLOSE_WINDOW, &MorvelFrame::onClose, this);
    m_modifiedConn.disconnect();
    m_collectionConn.disconnect();
    m_noRowsConn.disconnect();
    m_noColumnsConn.disconnect();
    m_encodingConn.disconnect();
}

void MorvelFrame::onSize(wxSizeEvent& event)
{
    m_auiManager.fitSideDocks();
    event.Skip();
}

void MorvelFrame::onClose(wxCloseEvent& event)
{
    // A long operation lets events through: the window stays until it has ended.
    if (LongOperation::IsRunning() && event.CanVeto())
    {
        event.Veto();
        return;
    }
    event.Skip();
}

// The title marker, the status line and the menus these slots update come with them.
void MorvelFrame::onModifiedChanged(bool) {}

void MorvelFrame::onCollectionChanged() {}

void MorvelFrame::onGridEmpty(bool) {}

void MorvelFrame::onGridEmpty2(bool) {}

void MorvelFrame::onViewEncodingChanged()
{
    if (m_filesTable)
        m_filesTable->grid()->ForceRefresh();
}

void MorvelFrame::onFolderChosen(const wxString& path, bool subfolders)
{
    if (LongOperation::IsRunning() || !m_filesTable)
        return;
    CommandFillCollection fill(Singleton<FilesCollection>::Instance(), UndoHistory::Instance(), *m_filesTable, path,
                               subfolders);
    fill.execute();
    // The menus, tools and status line that follow the load come with them.
}
