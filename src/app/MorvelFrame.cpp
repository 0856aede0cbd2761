#include "app/MorvelFrame.h"

#include "app/FindReplaceDialog.h"
#include "app/TagSyncDialog.h"
#include "lookupui/FreedbDialog.h"
#include "panels/processor/FileProcessorCtrl.h"
#include "panels/processor/PromptPane.h"
#include "panels/tags/TagCtrl.h"

#include "CommandIds.h"
#include "Singleton.h"
#include "core/CommandFillCollection.h"
#include "core/CoreSession.h"
#include "core/FileFailures.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/UndoHistory.h"
#include "core/ViewEncodingCommand.h"
#include "grid/FTGrid.h"
#include "grid/FTGridSortController.h"
#include "grid/FilesTableCtrl.h"
#include "shell/CommandGuard.h"
#include "shell/CommandTable.h"
#include "shell/DialogPlacement.h"
#include "shell/DirTreeCtrl.h"
#include "shell/MainMenu.h"
#include "shell/MainToolBar.h"
#include "shell/PaneNames.h"
#include "shell/Resources.h"
#include "shell/StatusLine.h"
#include "shell/WaitDialog.h"
#include "shell/WindowManager.h"
#include "tag/CurrentEncoding.h"

#include <wx/aui/auibook.h>
#include <wx/confbase.h>
#include <wx/display.h>
#include <wx/iconbndl.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/tooltip.h>

namespace
{
// How long a window manager is given to maximise the frame once it is shown.
constexpr int kPlaceWaitMs = 2000;
} // namespace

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
    // The panes, the files grid last, each writing its settings while the windows still
    // exist; then the dialogs; the shared state after the windows that use it.
    m_auiManager.destroyPanes();
    if (WaitDialog::Exists())
        delete &WaitDialog::Instance();
    if (TagSyncDialog::Exists())
        delete TagSyncDialog::Instance();
    if (FreedbDialog::Exists())
        delete FreedbDialog::Instance();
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
    m_windowManager = WindowManagerRunning();
    if (!m_windowManager)
        SetSize(wxDisplay(this).GetClientArea());
    Bind(wxEVT_SHOW, &MorvelFrame::onShow, this);
    m_placeTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { onPlaced(); });
}

void MorvelFrame::onShow(wxShowEvent& event)
{
    event.Skip();
    if (!event.IsShown() || m_placed || m_placeTimer.IsRunning())
        return;
    // The keys go to the files grid from the start; the window gives them on to it
    // when it is activated.
    CallAfter([this] { filesTable().grid()->SetFocus(); });
    // Without a window manager the frame is in its place once shown with its bars; a
    // window manager maximises it (onSize), and one that does not is given a while.
    if (m_windowManager)
        m_placeTimer.StartOnce(kPlaceWaitMs);
    else
        CallAfter([this] { onPlaced(); });
}

void MorvelFrame::whenPlaced(std::function<void()> action)
{
    if (m_placed)
        CallAfter(std::move(action));
    else
        m_whenPlaced.push_back(std::move(action));
}

void MorvelFrame::onPlaced()
{
    if (m_placed)
        return;
    m_placed = true;
    m_placeTimer.Stop();
    // A floating pane of the saved layout goes over the frame where it is now.
    m_auiManager.placeFloatingPanes();
    for (std::function<void()>& action : m_whenPlaced)
        CallAfter(std::move(action));
    m_whenPlaced.clear();
}

// The frame's panes, in the order their objects are made; they go in the reverse
// order. The files grid comes first: the tool notebook's apply commands take their
// files from it.
std::vector<PaneRecord> MorvelFrame::panes()
{
    using P = PaneRecord;
    return {
        P::Central(PaneName::FilesTable).madeBy([](wxWindow* frame) { return std::make_unique<FilesTableCtrl>(frame); }),
        // At least wide enough for the path box, its check box and a few levels of
        // folder names; a wider width the user drags is kept with the layout.
        P::Docked(PaneName::Folders, ID_Menu_FoldersWindow, P::Left, 0, L"Folders", L"dirtree_16.png")
            .atLeast(240)
            // Selects the saved folder; nothing is loaded until the user picks one.
            .madeBy([](wxWindow* frame) { return std::make_unique<DirTreeCtrl>(frame); }),
        P::Docked(PaneName::Processor, ID_Menu_ProcessorWindow, P::Right, 3, L"Processor", L"processor_16.png")
            .madeBy([this](wxWindow* frame) { return std::make_unique<FileProcessorCtrl>(frame, filesTable()); }),
        P::Docked(PaneName::PatternsPrompt, ID_Menu_PatternsPrompt, P::Left, 0, L"Patterns prompt", L"help_16.png")
            .floats()
            .hides()
            .madeBy([](wxWindow* frame) { return std::make_unique<PromptPane>(frame); }),
        // The extra tag panes, one below the other under the Processor pane in its
        // column: all shown, they leave the grid its width and each a readable value
        // column, where side by side they took the grid's width and made each narrow.
        P::Docked(PaneName::TagWindow2, ID_Menu_TagWindow2, P::Right, 3, L"Tag 2", L"tag_16.png")
            .below(1)
            .hides()
            .madeBy([](wxWindow* frame) { return std::make_unique<TagCtrl>(wxS("Tag2"), frame); }),
        P::Docked(PaneName::TagWindow3, ID_Menu_TagWindow3, P::Right, 3, L"Tag 3", L"tag_16.png")
            .below(2)
            .hides()
            .madeBy([](wxWindow* frame) { return std::make_unique<TagCtrl>(wxS("Tag3"), frame); }),
        P::Docked(PaneName::TagWindow4, ID_Menu_TagWindow4, P::Right, 3, L"Tag 4", L"tag_16.png")
            .below(3)
            .hides()
            .madeBy([](wxWindow* frame) { return std::make_unique<TagCtrl>(wxS("Tag4"), frame); }),
    };
}

void MorvelFrame::createPanes()
{
    m_core = std::make_unique<CoreSession>();
    WaitDialog::Create(this);
    TagSyncDialog::createInstance(this);
    FreedbDialog::createInstance(this);
    FindReplaceDialog::createInstance(this);

    m_auiManager.addPanes(panes());
    // Tab goes through the docked panes, then the grid.
    if (wxWindow* last = m_auiManager.GetPane(PaneName::TagWindow4).window; last && last->GetParent() == this)
        filesTable().grid()->MoveAfterInTabOrder(last);
    m_mainMenu->buildSortMenu(filesTable().sortCtrl()->releaseMenu());
    followGrid();
}

void MorvelFrame::connectSlots()
{
    Bind(wxEVT_SIZE, &MorvelFrame::onSize, this);
    m_folderConn = dirTree().connect([this](const wxString& path, bool subfolders) {
        onFolderChosen(path, subfolders);
    });
    Bind(wxEVT_CLOSE_WINDOW, &MorvelFrame::onClose, this);
    Bind(wxEVT_MENU, &MorvelFrame::onCommand, this);
    Bind(wxEVT_UPDATE_UI, &MorvelFrame::onUpdateUi, this);
    m_modifiedConn = Singleton<FilesCollection>::Instance().modifiedChanged.connect(
        [this](bool modified) { onModifiedChanged(modified); });
    m_undoConn = UndoHistory::Instance().availabilityChanged.connect(
        [this](bool canUndo, bool canRedo) { onUndoChanged(canUndo, canRedo); });
    m_collectionConn = FilesChanger::Instance().filesShownChanged.connect([this] { onCollectionChanged(); });
    m_noRowsConn = filesTable().noRowsChanged.connect([this](bool empty) { onGridEmpty(empty); });
    m_noColumnsConn = filesTable().noColumnsChanged.connect([this](bool empty) { onGridEmpty2(empty); });
    m_encodingConn = Singleton<CurrentEncoding>::Instance().changed.connect([this] { onViewEncodingChanged(); });
}

void MorvelFrame::disconnectSlots()
{
    Unbind(wxEVT_SIZE, &MorvelFrame::onSize, this);
    Unbind(wxEVT_CLOSE_WINDOW, &MorvelFrame::onClose, this);
    Unbind(wxEVT_MENU, &MorvelFrame::onCommand, this);
    Unbind(wxEVT_UPDATE_UI, &MorvelFrame::onUpdateUi, this);
    m_folderConn.disconnect();
    m_modifiedConn.disconnect();
    m_undoConn.disconnect();
    m_collectionConn.disconnect();
    m_noRowsConn.disconnect();
    m_noColumnsConn.disconnect();
    m_encodingConn.disconnect();
}

DirTreeCtrl& MorvelFrame::dirTree()
{
    return *pane<DirTreeCtrl>(PaneName::Folders);
}

FilesTableCtrl& MorvelFrame::filesTable() const
{
    return *pane<FilesTableCtrl>(PaneName::FilesTable);
}

void MorvelFrame::onSize(wxSizeEvent& event)
{
    m_auiManager.fitSideDocks();
    // Maximised by the window manager, at its full size at last (a window manager
    // passes through odd sizes on the way).
    if (m_windowManager && !m_placed && IsMaximized() && GetClientSize().x >= GetMinSize().x)
        onPlaced();
    event.Skip();
}

void MorvelFrame::onClose(wxCloseEvent& event)
{
    // A long operation lets events through: the window stays until it has ended,
    // even when the close is forced. Otherwise unsaved changes are dropped: the
    // title's marker was the warning.
    if (!CommandGuard::Run([&] { event.Skip(); }) && event.CanVeto())
        event.Veto();
}

void MorvelFrame::setCondition(unsigned need, bool met)
{
    m_mainMenu->setCondition(need, met);
    m_tools->setCondition(need, met);
}

void MorvelFrame::enableFileItems(bool enable)
{
    m_mainMenu->enableFileItems(enable);
    enableFileTools(enable);
}

void MorvelFrame::followGrid()
{
    const FilesTableCtrl& table = filesTable();
    enableFileItems(table.rowCount() > 0 && table.colCount() > 0);
    setCondition(kNeedsColumns, table.colCount() > 0);
}

void MorvelFrame::onModifiedChanged(bool modified)
{
    markModified(modified);
    setCondition(kNeedsModified, modified);
}

void MorvelFrame::onUndoChanged(bool canUndo, bool canRedo)
{
    setCondition(kNeedsUndo, canUndo);
    setCondition(kNeedsRedo, canRedo);
}

void MorvelFrame::onCollectionChanged()
{
    showTotals();
}

void MorvelFrame::onGridEmpty(bool)
{
    followGrid();
}

void MorvelFrame::onGridEmpty2(bool)
{
    followGrid();
}

void MorvelFrame::onViewEncodingChanged()
{
    ViewEncodingCommand(filesTable()).execute();
}

void MorvelFrame::onFolderChosen(const wxString& path, bool subfolders)
{
    CommandGuard::Run([&] {
        CommandFillCollection fill(Singleton<FilesCollection>::Instance(), UndoHistory::Instance(), filesTable(),
                                   path, subfolders);
        if (!fill.execute())
            return;
        followGrid();
        m_statusBar->SetStatusText(ShownName(path), 0);
        showTotals();
    });
}

void MorvelFrame::openFolderArgument(const wxString& path)
{
    dirTree().selectAndAnnounce(path);
}
