#include "app/MorvelFrame.h"

#include "app/FindReplaceDialog.h"
#include "app/TagSyncDialog.h"

#include "Singleton.h"
#include "core/CommandFillCollection.h"
#include "core/ConfigEx.h"
#include "core/CoreSession.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/UndoHistory.h"
#include "core/CommandHelp.h"
#include "core/CommandSaveFiles.h"
#include "core/FileFailures.h"
#include "core/PlayFilesCommand.h"
#include "core/PlaylistCommand.h"
#include "core/ViewEncodingCommand.h"
#include "CommandIds.h"
#include "core/ProgressUi.h"
#include "grid/ArtMenuCommands.h"
#include "grid/LyricsMenuCommands.h"
#include "grid/FTColumnHeader.h"
#include "grid/FTGrid.h"
#include "grid/FilesTableCtrl.h"
#include "grid/FTGridSortController.h"
#include "shell/CommandAbout.h"
#include "shell/DialogPlacement.h"
#include "shell/CommandTable.h"
#include "shell/DirTreeCtrl.h"
#include "shell/Encodings.h"
#include "shell/MainMenu.h"
#include "shell/MainToolBar.h"
#include "shell/Resources.h"
#include "shell/StatusLine.h"
#include "shell/WaitDialog.h"
#include "shell/WaitingItems.h"
#include "shell/WindowManager.h"
#include "tag/CurrentEncoding.h"
#include "tag/CurrentTagMode.h"

#include <wx/confbase.h>
#include <wx/control.h>
#include <wx/display.h>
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

} // namespace

// The frame's command table: every menu item and tool of the main window, by id range.
struct MorvelFrame::CommandBinding
{
    int first;
    int last;
    void (MorvelFrame::*handler)(wxCommandEvent&);
};

const MorvelFrame::CommandBinding MorvelFrame::kCommandTable[] = {
    {ID_Menu_Exit, ID_Menu_Exit, &MorvelFrame::onExit},
    {ID_Menu_About, ID_Menu_About, &MorvelFrame::onAbout},
    {ID_Menu_Help, ID_Menu_Help, &MorvelFrame::onHelp},
    {ID_Menu_Rescan, ID_Menu_Rescan, &MorvelFrame::onRescanFolder},
    {ID_Menu_Undo, ID_Menu_Undo, &MorvelFrame::onUndo},
    {ID_Menu_Redo, ID_Menu_Redo, &MorvelFrame::onRedo},
    {ID_Menu_Save, ID_Menu_Save, &MorvelFrame::onSaveSelected},
    {ID_Menu_RescanFiles, ID_Menu_RescanFiles, &MorvelFrame::onRescanSelected},
    {ID_Menu_SaveAll, ID_Menu_SaveAll, &MorvelFrame::onSaveAll},
    {ID_Menu_FoldersWindow, ID_Menu_ProcessorWindow, &MorvelFrame::onTogglePane},
    {ID_Menu_PatternsPrompt, ID_Menu_PatternsPrompt, &MorvelFrame::onWaiting},
    {ID_Menu_CustomizeColumns, ID_Menu_CustomizeColumns, &MorvelFrame::onCustomizeColumns},
    {ID_Menu_Freedb, ID_Menu_Freedb, &MorvelFrame::onWaiting},
    {ID_Menu_SyncTags, ID_Menu_SyncTags, &MorvelFrame::onSyncTags},
    {ID_Menu_OpenFolder, ID_Menu_OpenFolder, &MorvelFrame::onOpenFolder},
    {ID_Menu_Find, ID_Menu_Find, &MorvelFrame::onFind},
    {ID_Menu_Replace, ID_Menu_Replace, &MorvelFrame::onReplace},
    {ID_Menu_Play, ID_Menu_Play, &MorvelFrame::onPlay},
    {ID_Menu_UnselectAll, ID_Menu_UnselectAll, &MorvelFrame::onUnselectAll},
    {ID_Menu_SelectAll, ID_Menu_SelectAll, &MorvelFrame::onSelectAll},
    {ID_Menu_RowNumber, ID_Menu_RelativeNumber, &MorvelFrame::forwardToGrid},
    {ID_Menu_MoveRowsUp, ID_Menu_RemoveRows, &MorvelFrame::forwardToGrid},
    {ID_Menu_Cut, ID_Menu_Delete, &MorvelFrame::onEdit},
    {ID_Menu_SortAscending, ID_Menu_SortDescending, &MorvelFrame::onSort},
    {ID_Menu_Playlist, ID_Menu_Playlist, &MorvelFrame::onPlaylist},
    {ID_Menu_PlaylistDefault, ID_Menu_PlaylistDefault, &MorvelFrame::onPlaylistDefault},
    {ID_Menu_ColMin, ID_Menu_ColMax, &MorvelFrame::onSort},
    {ID_Menu_TagWindow, ID_Menu_FillTagWindow, &MorvelFrame::onWaiting},
    {ID_Menu_TagWindow2, ID_Menu_TagWindow4, &MorvelFrame::onWaiting},
    {ID_Menu_CutTag, ID_Menu_PasteTag, &MorvelFrame::forwardToGrid},
    {ID_Menu_Upper, ID_Menu_CapitalizeWords, &MorvelFrame::onEdit},
    {ID_Menu_TrimStart, ID_Menu_UnderscoresToSpaces, &MorvelFrame::onEdit},
    {ID_Menu_Enc_Recent1, ID_Menu_Enc_Default, &MorvelFrame::onViewEncoding},
    {ID_Menu_Enc_Min, ID_Menu_Enc_Max, &MorvelFrame::onViewEncoding},
    {ID_Menu_ChangeEnc_Min, ID_Menu_ChangeEnc_Max, &MorvelFrame::forwardToGrid},
    {ID_Menu_DeleteAllTags, ID_Menu_DeleteId3v2Tag, &MorvelFrame::forwardToGrid},
    {ID_Menu_TagModeCommon, ID_Menu_TagModeId3v2, &MorvelFrame::onTagMode},
    {ID_Menu_ArtAddBatch, ID_Menu_ArtEmbedBatch, &MorvelFrame::onArtBatch},
    {ID_Menu_LyricsAddBatch, ID_Menu_LyricsSaveBatch, &MorvelFrame::onLyricsBatch},
};

const wxCommandEvent* MorvelFrame::s_forwardedEvent = nullptr;

MorvelFrame::MorvelFrame(const wxString& title, const wxString& folder)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxMAXIMIZE | wxTAB_TRAVERSAL | wxBORDER_THEME, wxS("frame")),
      m_auiManager(this),
      m_dialogPlacement(std::make_unique<DialogPlacement>()),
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
    m_dirTree.reset();
    FilesTableCtrl::Destroy();
    m_filesTable = nullptr;
    if (WaitDialog::Exists())
        delete &WaitDialog::Instance();
    if (TagSyncDialog::Exists())
        delete TagSyncDialog::Instance();
    FindReplaceDialog::Destroy();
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
    m_tools = std::make_unique<MainToolBar>(this);
    m_toolBar = m_tools->bar();
}

void MorvelFrame::createStatusBar()
{
    m_statusBar = CreateStatusLine(this);
}

void MorvelFrame::enableFileTools(bool enable)
{
    m_tools->setCondition(kNeedsFiles, enable);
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
    // Without a window manager nothing maximises the window: it takes the work area.
    if (!WindowManagerRunning())
        SetSize(wxDisplay(this).GetClientArea());
}

void MorvelFrame::createPanes()
{
    m_core = std::make_unique<CoreSession>();
    WaitDialog::Create(this);
    TagSyncDialog::createInstance(this);
    FindReplaceDialog::createInstance(this);

    // Selects the saved folder; nothing is loaded until the user picks one.
    m_dirTree = std::make_unique<DirTreeCtrl>(this);
    wxWindow* folders = m_dirTree->getPanel();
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
    m_folderConn = m_dirTree->connect([this](const wxString& path, bool subfolders) {
        onFolderChosen(path, subfolders);
    });
    Bind(wxEVT_CLOSE_WINDOW, &MorvelFrame::onClose, this);
    for (const CommandBinding& b : kCommandTable)
        Bind(wxEVT_MENU, b.handler, this, b.first, b.last);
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
    for (const CommandBinding& b : kCommandTable)
        Unbind(wxEVT_MENU, b.handler, this, b.first, b.last);
    Unbind(wxEVT_UPDATE_UI, &MorvelFrame::onUpdateUi, this);
    m_folderConn.disconnect();
    m_modifiedConn.disconnect();
    m_collectionConn.disconnect();
    m_noRowsConn.disconnect();
    m_noColumnsConn.disconnect();
    m_encodingConn.disconnect();
}

std::vector<std::pair<int, int>> MorvelFrame::CommandRanges()
{
    std::vector<std::pair<int, int>> ranges;
    for (const CommandBinding& b : kCommandTable)
        ranges.emplace_back(b.first, b.last);
    return ranges;
}

void MorvelFrame::onSize(wxSizeEvent& event)
{
    m_auiManager.fitSideDocks();
    event.Skip();
}

void MorvelFrame::onClose(wxCloseEvent& event)
{
    // A long operation lets events through: the window stays until it has ended,
    // even when the close is forced.
    if (LongOperation::IsRunning())
    {
        if (event.CanVeto())
            event.Veto();
        return;
    }
    // Unsaved changes are dropped: the title's marker was the warning.
    event.Skip();
}

void MorvelFrame::setSaveState(bool modified)
{
    m_saveShown = modified;
    markModified(modified);
    m_mainMenu->enableSaveItems(modified);
    m_tools->setCondition(kNeedsModified, modified);
}

void MorvelFrame::updateSaveState()
{
    if (!Singleton<FilesCollection>::Instance().isModified())
        setSaveState(false);
}

void MorvelFrame::enableFileItems(bool enable)
{
    m_mainMenu->enableFileItems(enable);
    enableFileTools(enable);
}

void MorvelFrame::onModifiedChanged(bool modified)
{
    // Fired once per changed field: nothing to do while the state is shown already.
    if (modified != m_saveShown)
        setSaveState(modified);
}

void MorvelFrame::onCollectionChanged()
{
    showTotals();
}

void MorvelFrame::onGridEmpty(bool empty)
{
    enableFileItems(!empty);
    setSaveState(Singleton<FilesCollection>::Instance().isModified());
}

void MorvelFrame::onGridEmpty2(bool empty)
{
    enableFileItems(!empty);
}

void MorvelFrame::onViewEncodingChanged()
{
    if (m_filesTable)
        ViewEncodingCommand(*m_filesTable).execute();
}

void MorvelFrame::onExit(wxCommandEvent&)
{
    Close(true);
}

void MorvelFrame::onAbout(wxCommandEvent&)
{
    if (!LongOperation::IsRunning())
        CommandAbout().execute();
}

void MorvelFrame::onHelp(wxCommandEvent&)
{
    if (!LongOperation::IsRunning())
        CommandHelp(m_folder).execute();
}

template <class SaveCommand, class... Args>
void MorvelFrame::runSaveCommand(Args&&... args)
{
    if (LongOperation::IsRunning() || !m_filesTable)
        return;
    SaveCommand command(FilesChanger::Instance(), UndoHistory::Instance(), *m_filesTable,
                        std::forward<Args>(args)...);
    if (command.execute())
        updateSaveState();
}

void MorvelFrame::onSaveSelected(wxCommandEvent&)
{
    runSaveCommand<CommandSaveFile>(ProgressUi::Instance());
}

void MorvelFrame::onSaveAll(wxCommandEvent&)
{
    runSaveCommand<CommandSaveAllFiles>(ProgressUi::Instance());
}

void MorvelFrame::onRescanSelected(wxCommandEvent&)
{
    runSaveCommand<CommandRescanFiles>();
}

void MorvelFrame::onPlaylist(wxCommandEvent&)
{
    if (!LongOperation::IsRunning() && m_filesTable)
        PlaylistCommand(Singleton<FilesCollection>::Instance(), FilesChanger::Instance(), *m_filesTable).execute();
}

void MorvelFrame::onPlaylistDefault(wxCommandEvent&)
{
    if (!LongOperation::IsRunning() && m_filesTable)
        PlaylistDefaultCommand(Singleton<FilesCollection>::Instance(), FilesChanger::Instance(), *m_filesTable)
            .execute();
}

void MorvelFrame::onPlay(wxCommandEvent&)
{
    if (!LongOperation::IsRunning() && m_filesTable)
        PlayFilesCommand(Singleton<FilesCollection>::Instance(), FilesChanger::Instance(), *m_filesTable).execute();
}

void MorvelFrame::onUndo(wxCommandEvent&)
{
    if (LongOperation::IsRunning() || !m_filesTable)
        return;
    m_filesTable->stopEditing();
    UndoHistory& history = UndoHistory::Instance();
    history.undo();
    // Back at the state of the last save or load.
    if (!history.canUndo())
        updateSaveState();
}

void MorvelFrame::onRedo(wxCommandEvent&)
{
    if (LongOperation::IsRunning() || !m_filesTable)
        return;
    m_filesTable->stopEditing();
    UndoHistory::Instance().redo();
}

void MorvelFrame::onTogglePane(wxCommandEvent& event)
{
    m_auiManager.showPane(event.GetId(), !m_auiManager.isPaneShown(event.GetId()));
}

void MorvelFrame::onCustomizeColumns(wxCommandEvent&)
{
    if (!LongOperation::IsRunning() && m_filesTable)
        m_filesTable->colHeader()->showColumnsDialog();
}

void MorvelFrame::onSelectAll(wxCommandEvent&)
{
    if (!LongOperation::IsRunning() && m_filesTable)
        m_filesTable->grid()->SelectAll();
}

void MorvelFrame::onUnselectAll(wxCommandEvent&)
{
    if (!LongOperation::IsRunning() && m_filesTable)
        m_filesTable->grid()->ClearSelection();
}

bool MorvelFrame::gridHasFocus() const
{
    const wxWindow* grid = m_filesTable ? m_filesTable->grid() : nullptr;
    for (const wxWindow* w = wxWindow::FindFocus(); w && grid; w = w->GetParent())
        if (w == grid)
            return true;
    return false;
}

void MorvelFrame::onEdit(wxCommandEvent& event)
{
    if (m_filesTable && gridHasFocus() && !m_filesTable->grid()->IsCellEditControlShown())
    {
        m_filesTable->grid()->ProcessWindowEventLocally(event);
        return;
    }
    forwardToFocused(event);
}

void MorvelFrame::forwardToFocused(wxCommandEvent& event)
{
    if (&event == s_forwardedEvent)
        return;
    s_forwardedEvent = &event;
    // A text box cuts, copies, pastes and deletes its own text; other windows do nothing.
    if (wxControl* control = wxDynamicCast(wxWindow::FindFocus(), wxControl))
        control->ProcessWindowEventLocally(event);
    s_forwardedEvent = nullptr;
}

void MorvelFrame::onViewEncoding(wxCommandEvent& event)
{
    // A recent entry that is not on the menu yet has no encoding.
    if (LongOperation::IsRunning() || !GetMenuBar()->FindItem(event.GetId()))
        return;
    const int apply = m_mainMenu->updateViewEncMenu(event.GetId());
    if (apply != -1)
        Singleton<CurrentEncoding>::Instance().set(GetEncoding(apply));
}

void MorvelFrame::onTagMode(wxCommandEvent& event)
{
    if (LongOperation::IsRunning())
        return;
    if (m_filesTable)
        m_filesTable->grid()->stopEditing();
    // The mode already active is not announced again.
    CurrentTagMode::Instance()->set(static_cast<TagMode>(event.GetId() - ID_Menu_TagModeCommon));
    showTagMode();
}

void MorvelFrame::onArtBatch(wxCommandEvent& event)
{
    if (!LongOperation::IsRunning())
        RunArtMenuBatch(event.GetId());
}

void MorvelFrame::onLyricsBatch(wxCommandEvent& event)
{
    if (LongOperation::IsRunning() || !m_filesTable)
        return;
    m_filesTable->stopEditing();
    RunLyricsMenuBatch(event.GetId());
}

void MorvelFrame::onOpenFolder(wxCommandEvent&)
{
    if (!LongOperation::IsRunning())
        m_dirTree->openFolder();
}

void MorvelFrame::onRescanFolder(wxCommandEvent&)
{
    if (!LongOperation::IsRunning())
        m_dirTree->rescan();
}

void MorvelFrame::onFind(wxCommandEvent&)
{
    if (!LongOperation::IsRunning())
        FindReplaceDialog::Instance()->showFindDialog();
}

void MorvelFrame::onReplace(wxCommandEvent&)
{
    if (!LongOperation::IsRunning())
        FindReplaceDialog::Instance()->showReplaceDialog();
}

void MorvelFrame::onSyncTags(wxCommandEvent&)
{
    if (LongOperation::IsRunning() || !m_filesTable)
        return;
    m_filesTable->stopEditing();
    // The dialog synchronises itself when OK is pressed.
    TagSyncDialog::Instance()->ShowModal();
}

void MorvelFrame::onWaiting(wxCommandEvent&) {}

void MorvelFrame::onSort(wxCommandEvent& event)
{
    if (m_filesTable && !LongOperation::IsRunning())
        m_filesTable->sortCtrl()->onSortEvent(event);
}

void MorvelFrame::forwardToGrid(wxCommandEvent& event)
{
    // The grid's own handlers only: an id it does not handle must not come back here.
    if (m_filesTable)
        m_filesTable->grid()->ProcessWindowEventLocally(event);
}

void MorvelFrame::onUpdateUi(wxUpdateUIEvent& event)
{
    const int id = event.GetId();
    if (IsWaitingItem(id))
        event.Enable(false);
    else if (id == ID_Menu_Undo)
        onUpdateUndo();
    else if (id == ID_Menu_Redo)
        onUpdateRedo();
    else if (id == ID_Menu_FoldersWindow || id == ID_Menu_ProcessorWindow)
        event.Check(m_auiManager.isPaneShown(id));
    else
        event.Skip();
}

namespace
{
// The menu item and the tool of an id, switched only when their state differs.
void EnableItemAndTool(wxMenuBar* bar, wxToolBar* tools, int id, bool enable)
{
    if (bar && bar->FindItem(id) && bar->IsEnabled(id) != enable)
        bar->Enable(id, enable);
    if (tools && tools->FindById(id) && tools->GetToolEnabled(id) != enable)
        tools->EnableTool(id, enable);
}
} // namespace

void MorvelFrame::onUpdateUndo()
{
    const bool columns = m_filesTable && m_filesTable->colCount() > 0;
    EnableItemAndTool(GetMenuBar(), m_toolBar, ID_Menu_Undo, columns && UndoHistory::Instance().canUndo());
}

void MorvelFrame::onUpdateRedo()
{
    const bool columns = m_filesTable && m_filesTable->colCount() > 0;
    EnableItemAndTool(GetMenuBar(), m_toolBar, ID_Menu_Redo, columns && UndoHistory::Instance().canRedo());
}

void MorvelFrame::onFolderChosen(const wxString& path, bool subfolders)
{
    if (LongOperation::IsRunning() || !m_filesTable)
        return;
    CommandFillCollection fill(Singleton<FilesCollection>::Instance(), UndoHistory::Instance(), *m_filesTable, path,
                               subfolders);
    if (!fill.execute())
        return;
    enableFileItems(m_filesTable->rowCount() > 0 && m_filesTable->colCount() > 0);
    m_statusBar->SetStatusText(ShownName(path), 0);
    showTotals();
    setSaveState(false);
}

void MorvelFrame::openFolderArgument(const wxString& path)
{
    m_dirTree->selectAndAnnounce(path);
}
