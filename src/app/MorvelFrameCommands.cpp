/*
 * Every menu and tool event reaches a single call here: onCommand asks handlerOf for a member
 * handler by id. handlerOf looks first in the fixed command table, then at the panes the docking
 * manager knows, then at the focus-following Edit records, then at the view encodings, and last at
 * the grid's own commands. The chosen handler runs inside CommandGuard, after the grid's cell edit
 * is stopped when the table entry asks for it. commandIds probes the whole id range through the
 * same lookup, so its list matches what the dispatcher takes. Edit commands go to the first pane
 * holding the edit focus, else to the focused control, with a static guard against the event
 * coming back.
 */
#include "app/MorvelFrame.h"

#include "app/FindReplaceDialog.h"
#include "app/TagSyncDialog.h"
#include "grid/FilesGridLookupSelection.h"
#include "lookupui/FreedbDialog.h"
#include "panels/processor/FileProcessorCtrl.h"

#include "CommandIds.h"
#include "Singleton.h"
#include "core/CommandApply.h"
#include "core/CommandHelp.h"
#include "core/CommandSaveFiles.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/PlayFilesCommand.h"
#include "core/PlaylistCommand.h"
#include "core/UndoHistory.h"
#include "grid/FTColumnHeader.h"
#include "grid/FTGrid.h"
#include "grid/FilesTableCtrl.h"
#include "shell/CommandAbout.h"
#include "shell/CommandGuard.h"
#include "shell/CommandTable.h"
#include "shell/DirTreeCtrl.h"
#include "shell/Encodings.h"
#include "shell/MainMenu.h"
#include "shell/PaneNames.h"
#include "tag/CurrentEncoding.h"
#include "tag/CurrentTagMode.h"

#include <wx/control.h>
#include <wx/menu.h>

// The main frame's commands: its command table, the one dispatcher of every menu item
// and tool, the routing of the Edit commands and the handlers.

// The frame's command table: the commands the frame runs itself, by id range, and
// whether the open cell edit ends first. Pane items, Edit items, view encodings and
// the grid's commands are routed by their records (onCommand).
struct MorvelFrame::CommandBinding
{
    // Ranges are inclusive. An entry with first equal to last takes one id, while the tag-mode
    // entry takes every id from ID_Menu_TagModeCommon through ID_Menu_TagModeId3v2, so those ids
    // must be consecutive.
    int first;
    int last;
    Handler handler;
    // When true, onCommand stops the grid's open cell edit before the handler runs. This is set
    // for undo, redo, tag sync, the lookup, the tag modes and apply.
    bool endsEdit;
};

// Searched from the top and the first matching range wins, so an id that fell into two ranges
// would run the earlier entry's handler.
const MorvelFrame::CommandBinding MorvelFrame::kCommandTable[] = {
    {ID_Menu_Exit, ID_Menu_Exit, &MorvelFrame::onExit, false},
    {ID_Menu_About, ID_Menu_About, &MorvelFrame::onAbout, false},
    {ID_Menu_Help, ID_Menu_Help, &MorvelFrame::onHelp, false},
    {ID_Menu_OpenFolder, ID_Menu_OpenFolder, &MorvelFrame::onOpenFolder, false},
    {ID_Menu_Rescan, ID_Menu_Rescan, &MorvelFrame::onRescanFolder, false},
    {ID_Menu_Save, ID_Menu_Save, &MorvelFrame::onSaveSelected, false},
    {ID_Menu_SaveAll, ID_Menu_SaveAll, &MorvelFrame::onSaveAll, false},
    {ID_Menu_RescanFiles, ID_Menu_RescanFiles, &MorvelFrame::onRescanSelected, false},
    {ID_Menu_Playlist, ID_Menu_Playlist, &MorvelFrame::onPlaylist, false},
    {ID_Menu_PlaylistDefault, ID_Menu_PlaylistDefault, &MorvelFrame::onPlaylistDefault, false},
    {ID_Menu_Play, ID_Menu_Play, &MorvelFrame::onPlay, false},
    {ID_Menu_Undo, ID_Menu_Undo, &MorvelFrame::onUndo, true},
    {ID_Menu_Redo, ID_Menu_Redo, &MorvelFrame::onRedo, true},
    {ID_Menu_CustomizeColumns, ID_Menu_CustomizeColumns, &MorvelFrame::onCustomizeColumns, false},
    {ID_Menu_SelectAll, ID_Menu_SelectAll, &MorvelFrame::onSelectAll, false},
    {ID_Menu_UnselectAll, ID_Menu_UnselectAll, &MorvelFrame::onUnselectAll, false},
    {ID_Menu_Find, ID_Menu_Find, &MorvelFrame::onFind, false},
    {ID_Menu_Replace, ID_Menu_Replace, &MorvelFrame::onReplace, false},
    {ID_Menu_SyncTags, ID_Menu_SyncTags, &MorvelFrame::onSyncTags, true},
    {ID_Menu_Freedb, ID_Menu_Freedb, &MorvelFrame::onFreedb, true},
    {ID_Menu_TagModeCommon, ID_Menu_TagModeId3v2, &MorvelFrame::onTagMode, true},
    {ID_Menu_TagWindow, ID_Menu_FillTagWindow, &MorvelFrame::onShowToolPage, false},
    {ID_Menu_Apply, ID_Menu_Apply, &MorvelFrame::onApply, true},
};

// Non-null only while forwardToFocused is passing an event on, so the same event handed back up by
// the control is recognised and dropped instead of looping.
const wxCommandEvent* MorvelFrame::s_forwardedEvent = nullptr;

// The order of checks decides the route: a table id runs its table handler even if it is also a
// pane id or an Edit record. endsEdit can only become true through a table entry; every other
// route leaves it false.
MorvelFrame::Handler MorvelFrame::handlerOf(int id, bool& endsEdit) const
{
    endsEdit = false;
    for (const CommandBinding& b : kCommandTable)
        if (id >= b.first && id <= b.last)
        {
            endsEdit = b.endsEdit;
            return b.handler;
        }
    // A View item of a docked pane, whatever its id, toggles that pane.
    if (m_auiManager.hasPaneOf(id))
        return &MorvelFrame::onTogglePane;
    // Only records marked followsFocus are Edit commands; any other record found here falls
    // through to the encoding and grid checks.
    if (const CommandRecord* record = FindCommand(id); record && record->followsFocus)
        return &MorvelFrame::onEdit;
    if (IsViewEncodingCommand(id))
        return &MorvelFrame::onViewEncoding;
    // The grid pane itself is asked, so with no files-table pane, or one that declines the id, the
    // id is not taken and nullptr follows.
    if (const FilesTableCtrl* table = pane<FilesTableCtrl>(PaneName::FilesTable); table && table->handlesCommand(id))
        return &MorvelFrame::forwardToGrid;
    return nullptr;
}

// Probes every id from wxID_LOWEST to ID_Menu_Last, so the list reflects the table, the panes and
// the grid as they are at the call; the endsEdit result is ignored.
std::vector<int> MorvelFrame::commandIds() const
{
    std::vector<int> ids;
    bool endsEdit = false;
    for (int id = wxID_LOWEST; id <= ID_Menu_Last; ++id)
        if (handlerOf(id, endsEdit))
            ids.push_back(id);
    return ids;
}

void MorvelFrame::onCommand(wxCommandEvent& event)
{
    bool endsEdit = false;
    const Handler handler = handlerOf(event.GetId(), endsEdit);
    if (!handler)
    {
        // Unknown ids are skipped rather than swallowed, so the event keeps propagating to any
        // other handler.
        event.Skip();
        return;
    }
    // The edit is stopped inside the guarded call, so a command that CommandGuard refuses leaves
    // an open cell edit as it was.
    CommandGuard::Run([&] {
        if (endsEdit)
            filesTable().stopEditing();
        (this->*handler)(event);
    });
}

void MorvelFrame::onExit(wxCommandEvent&)
{
    // Passing true asks for a close that cannot be vetoed.
    Close(true);
}

void MorvelFrame::onAbout(wxCommandEvent&)
{
    CommandAbout().execute();
}

void MorvelFrame::onHelp(wxCommandEvent&)
{
    CommandHelp(m_folder).execute();
}

// Every save and rescan command is built on the same three objects (the files changer, the undo
// history and the grid) followed by its own arguments, and runs at once as a temporary.
template <class SaveCommand, class... Args>
void MorvelFrame::runSaveCommand(Args&&... args)
{
    SaveCommand(FilesChanger::Instance(), UndoHistory::Instance(), filesTable(), std::forward<Args>(args)...)
        .execute();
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
    // The rescan of the selected rows is built without the progress dialog that both saves
    // receive.
    runSaveCommand<CommandRescanFiles>();
}

void MorvelFrame::onPlaylist(wxCommandEvent&)
{
    PlaylistCommand(Singleton<FilesCollection>::Instance(), FilesChanger::Instance(), filesTable()).execute();
}

void MorvelFrame::onPlaylistDefault(wxCommandEvent&)
{
    PlaylistDefaultCommand(Singleton<FilesCollection>::Instance(), FilesChanger::Instance(), filesTable())
        .execute();
}

void MorvelFrame::onPlay(wxCommandEvent&)
{
    PlayFilesCommand(Singleton<FilesCollection>::Instance(), FilesChanger::Instance(), filesTable()).execute();
}

void MorvelFrame::onUndo(wxCommandEvent&)
{
    UndoHistory::Instance().undo();
}

void MorvelFrame::onRedo(wxCommandEvent&)
{
    UndoHistory::Instance().redo();
}

void MorvelFrame::onTogglePane(wxCommandEvent& event)
{
    // The menu id names the pane; its shown state is flipped, and onUpdateUi then checks the item
    // to match.
    m_auiManager.showPane(event.GetId(), !m_auiManager.isPaneShown(event.GetId()));
}

void MorvelFrame::onCustomizeColumns(wxCommandEvent&)
{
    filesTable().colHeader()->showColumnsDialog();
}

void MorvelFrame::onSelectAll(wxCommandEvent&)
{
    // Works on the grid wherever the focus is, unlike the Edit commands routed through onEdit.
    filesTable().grid()->SelectAll();
}

void MorvelFrame::onUnselectAll(wxCommandEvent&)
{
    filesTable().grid()->ClearSelection();
}

void MorvelFrame::onEdit(wxCommandEvent& event)
{
    // The first pane with the focus where it takes the command (the files grid, the
    // Processor pane's tag page or batch editor), else the focused text box.
    for (Pane* pane : m_auiManager.panes())
        if (pane->hasEditFocus())
        {
            // The return keeps the focused control from receiving the same event as well.
            pane->processEditEvent(event);
            return;
        }
    forwardToFocused(event);
}

void MorvelFrame::forwardToFocused(wxCommandEvent& event)
{
    // The same event object coming back while it is being forwarded ends here.
    if (&event == s_forwardedEvent)
        return;
    s_forwardedEvent = &event;
    // A text box cuts, copies, pastes and deletes its own text; other windows do nothing.
    if (wxControl* control = dynamic_cast<wxControl*>(wxWindow::FindFocus()))
        control->ProcessWindowEventLocally(event);
    // Cleared afterwards, so a later event that happens to reuse the same address is still
    // forwarded.
    s_forwardedEvent = nullptr;
}

void MorvelFrame::onViewEncoding(wxCommandEvent& event)
{
    // A recent entry that is not on the menu yet has no encoding.
    if (!GetMenuBar()->FindItem(event.GetId()))
        return;
    // The returned index names the encoding to apply; -1 leaves the shared encoding as it is.
    const int apply = m_mainMenu->updateViewEncMenu(event.GetId());
    if (apply != -1)
        Singleton<CurrentEncoding>::Instance().set(GetEncoding(apply));
}

// The mode is the id's offset from ID_Menu_TagModeCommon: that id gives mode 0 and the next id
// gives mode 1, so the menu ids must follow the TagMode order.
void MorvelFrame::onTagMode(wxCommandEvent& event)
{
    // The mode already active is not announced again.
    CurrentTagMode::Instance()->set(static_cast<TagMode>(event.GetId() - ID_Menu_TagModeCommon));
    // Status field 3 is refreshed after every choice, including one that changed nothing.
    showTagMode();
}

void MorvelFrame::onOpenFolder(wxCommandEvent&)
{
    // The files just opened take the keys, wherever the focus was before the chooser
    // (a click on a "Processor" tab leaves it in that page's pattern box).
    if (dirTree().openFolder())
        filesTable().grid()->SetFocus();
}

void MorvelFrame::onRescanFolder(wxCommandEvent&)
{
    // Reloads the tree's folder; reloading only the selected rows is onRescanSelected.
    dirTree().rescan();
}

void MorvelFrame::onFind(wxCommandEvent&)
{
    FindReplaceDialog::Instance()->showFindDialog();
}

void MorvelFrame::onReplace(wxCommandEvent&)
{
    FindReplaceDialog::Instance()->showReplaceDialog();
}

void MorvelFrame::onSyncTags(wxCommandEvent&)
{
    // The dialog synchronises itself when OK is pressed.
    TagSyncDialog::Instance()->ShowModal();
}

void MorvelFrame::onFreedb(wxCommandEvent&)
{
    // Without the lookup dialog the command does nothing.
    if (!FreedbDialog::Exists())
        return;
    // The selection wraps the grid's selected rows for the lookup command.
    FilesGridLookupSelection selection(filesTable());
    CommandTagFreedb(selection, *FreedbDialog::Instance()).execute();
    // After the lookup the focus goes back to the frame, and any window still holding the mouse
    // capture releases it so later clicks reach their windows.
    SetFocus();
    if (wxWindow* captured = wxWindow::GetCapture())
        captured->ReleaseMouse();
}

void MorvelFrame::forwardToGrid(wxCommandEvent& event)
{
    // handlerOf routes here only ids the grid reported it handles.
    filesTable().runCommand(event);
}

void MorvelFrame::onUpdateUi(wxUpdateUIEvent& event)
{
    // Only pane items are checked here; other ids are skipped so their own update handlers decide.
    const int id = event.GetId();
    if (m_auiManager.hasPaneOf(id))
        event.Check(m_auiManager.isPaneShown(id));
    else
        event.Skip();
}

void MorvelFrame::onShowToolPage(wxCommandEvent& event)
{
    // The menu id picks the page; the pane is then shown only when it is hidden, and a shown pane
    // is left as it is.
    pane<FileProcessorCtrl>(PaneName::Processor)->showPage(event.GetId());
    if (!m_auiManager.isPaneShown(ID_Menu_ProcessorWindow))
        m_auiManager.showPane(ID_Menu_ProcessorWindow, true);
}

void MorvelFrame::onApply(wxCommandEvent&)
{
    // The command acts on the Processor pane passed to it, which holds the page in front.
    CommandApply(*pane<FileProcessorCtrl>(PaneName::Processor)).execute();
}
