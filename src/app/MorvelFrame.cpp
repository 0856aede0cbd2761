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
#include "CommandIds.h"
#include "grid/FTGridSortController.h"
#include "shell/Encodings.h"
#include "shell/MainMenu.h"
#include "shell/MainToolBar.h"
#include "shell/Resources.h"
#include "shell/StatusLine.h"
#include "shell/WaitDialog.h"
#include "shell/WaitingItems.h"
#include "tag/CurrentEncoding.h"
#include "tag/CurrentTagMode.h"

#include <wx/confbase.h>
#include <wx/iconbndl.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/tooltip.h>

namespace
{
// The place of a pane that comes later: an empty panel with the pane's window name.
wxWindow* EmptyPane(wxWindow* parent, const wxString& name)
{
    return new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(250, 300), wxTAB_TRAVERSAL, name);
}

// The command ids the files grid handles itself, as ranges.
const std::pair<int, int> kGridCommands[] = {
    {ID_Menu_Cut, ID_Menu_Delete},
    {ID_Menu_Play, ID_Menu_Play},
    {ID_Menu_RowNumber, ID_Menu_RelativeNumber},
    {ID_Menu_CutTag, ID_Menu_PasteTag},
    {ID_Menu_EditorWindow, ID_Menu_FillTagWindow},
    {ID_Menu_Upper, ID_Menu_DeleteId3v2Tag},
    {ID_Menu_CopyId3v1ToId3v2, ID_Menu_Apply},
    {ID_Menu_GoByUrl, ID_Menu_RemoveRows},
    {ID_Menu_ChangeEnc_Min, ID_Menu_ChangeEnc_Max},
};
} // namespace

MorvelFrame::MorvelFrame(const wxString& title, const wxString& folder)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxMAXIMIZE | wxTAB_TRAVERSAL | wxBORDER_THEME, wxS("frame")),
      m_auiManager(this),
      m_folder(folder)
{
    wxToolTip::Enable(true);
    createMenuBar();
    createToolBar();
    createStatusBar();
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

void MorvelFrame::createMenuBar()
{
    m_mainMenu = std::make_unique<MainMenu>(this);
}

void MorvelFrame::createToolBar()
{
    m_toolBar = CreateMainToolBar(this);
}

void MorvelFrame::createStatusBar()
{
    m_statusBar = CreateStatusLine(this);
}

void MorvelFrame::enableFileTools(bool enable)
{
    EnableFileTools(m_toolBar, enable);
}

void MorvelFrame::showTagMode()
{
    ShowTagMode(m_statusBar);
}

void MorvelFrame::showTotals()
{
    const FilesCollection& files = Singleton<FilesCollection>::Instance();
    ShowTotals(m_statusBar, FormatStatusTotals(files.shownCount(), files.shownSizeKb(), files.shownDuration(),
                                               files.count() > 0));
}

void MorvelFrame::setTitle(const wxString& title)
{
    SetTitle(TitleKeepingMarker(GetTitle(), title));
}

void MorvelFrame::markModified(bool modified)
{
    SetTitle(MarkTitle(GetTitle(), modified));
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
    m_mainMenu->buildSortMenu(m_filesTable->sortCtrl()->releaseMenu());
}

void MorvelFrame::connectSlots()
{
    Bind(wxEVT_SIZE, &MorvelFrame::onSize, this);
    Bind(wxEVT_CLOSE_WINDOW, &MorvelFrame::onClose, this);
    Bind(wxEVT_MENU, &MorvelFrame::onViewEncoding, this, ID_Menu_Enc_Recent1, ID_Menu_Enc_Max);
    Bind(wxEVT_MENU, &MorvelFrame::onTagModeItem, this, ID_Menu_TagModeCommon, ID_Menu_TagModeId3v2);
    Bind(wxEVT_MENU, &MorvelFrame::onExit, this, ID_Menu_Exit);
    Bind(wxEVT_MENU, &MorvelFrame::onTogglePane, this, ID_Menu_FoldersWindow, ID_Menu_ProcessorWindow);
    Bind(wxEVT_MENU, &MorvelFrame::onSort, this, ID_Menu_SortAscending, ID_Menu_ColMax);
    for (const auto& range : kGridCommands)
        Bind(wxEVT_MENU, &MorvelFrame::onGridCommand, this, range.first, range.second);
    Bind(wxEVT_UPDATE_UI, &MorvelFrame::onUpdateUi, this);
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
    Unbind(wxEVT_MENU, &MorvelFrame::onViewEncoding, this, ID_Menu_Enc_Recent1, ID_Menu_Enc_Max);
    Unbind(wxEVT_MENU, &MorvelFrame::onTagModeItem, this, ID_Menu_TagModeCommon, ID_Menu_TagModeId3v2);
    Unbind(wxEVT_MENU, &MorvelFrame::onExit, this, ID_Menu_Exit);
    Unbind(wxEVT_MENU, &MorvelFrame::onTogglePane, this, ID_Menu_FoldersWindow, ID_Menu_ProcessorWindow);
    Unbind(wxEVT_MENU, &MorvelFrame::onSort, this, ID_Menu_SortAscending, ID_Menu_ColMax);
    for (const auto& range : kGridCommands)
        Unbind(wxEVT_MENU, &MorvelFrame::onGridCommand, this, range.first, range.second);
    Unbind(wxEVT_UPDATE_UI, &MorvelFrame::onUpdateUi, this);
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

void MorvelFrame::onViewEncoding(wxCommandEvent& event)
{
    if (LongOperation::IsRunning())
        return;
    const int apply = m_mainMenu->updateViewEncMenu(event.GetId());
    Singleton<CurrentEncoding>::Instance().set(GetEncoding(apply));
}

void MorvelFrame::onTagModeItem(wxCommandEvent& event)
{
    if (LongOperation::IsRunning())
        return;
    if (m_filesTable)
        m_filesTable->grid()->stopEditing();
    CurrentTagMode::Instance()->set(static_cast<TagMode>(event.GetId() - ID_Menu_TagModeCommon));
    showTagMode();
}

void MorvelFrame::onExit(wxCommandEvent&)
{
    Close();
}

void MorvelFrame::onSort(wxCommandEvent& event)
{
    if (m_filesTable && !LongOperation::IsRunning())
        m_filesTable->sortCtrl()->onSortEvent(event);
}

void MorvelFrame::onGridCommand(wxCommandEvent& event)
{
    // The grid's own handlers only: an id it does not handle must not come back here.
    if (!m_filesTable || !m_filesTable->grid()->ProcessWindowEventLocally(event))
        event.Skip();
}

void MorvelFrame::onTogglePane(wxCommandEvent& event)
{
    m_auiManager.showPane(event.GetId(), !m_auiManager.isPaneShown(event.GetId()));
}

void MorvelFrame::onUpdateUi(wxUpdateUIEvent& event)
{
    const int id = event.GetId();
    if (IsWaitingItem(id))
        event.Enable(false);
    else if (id == ID_Menu_FoldersWindow || id == ID_Menu_ProcessorWindow)
        event.Check(m_auiManager.isPaneShown(id));
    else
        event.Skip();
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
