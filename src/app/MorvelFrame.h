#pragma once

#include "shell/AuiManager.h"

#include <boost/signals2/connection.hpp>
#include <functional>
#include <memory>
#include <vector>
#include <wx/frame.h>
#include <wx/string.h>
#include <wx/timer.h>

class CoreSession;
class DialogPlacement;
class DirTreeCtrl;
class FilesTableCtrl;
class MainMenu;
class MainToolBar;
class wxCloseEvent;
class wxCommandEvent;
class wxShowEvent;
class wxSizeEvent;
class wxStatusBar;
class wxToolBar;
class wxUpdateUIEvent;

// The program's main window. Its constructor assembles the application: the shared
// state (CoreSession), the progress dialog, and the panes its pane table declares (the
// files grid in the centre, the folder tree, the tool notebook, the patterns prompt,
// the tag windows 2-4), whose objects the docking manager owns; its destructor takes it
// all down again in the reverse order, each object writing its settings on the way,
// and writes the layout last. Unsaved changes are dropped, never written.
//
// Above the panes: the menu bar (MainMenu), the main tool bar and the five-field
// status line, built from the command records (CommandTable.h). Every menu item and
// tool reaches one dispatcher: a command of the frame's command table runs its
// handler; a pane's View item shows or hides its pane; an Edit command goes to the
// first pane that takes it where the focus is, else to the focused text box; the
// grid's commands go to the grid whatever has the focus. Nothing runs while a long
// operation runs (CommandGuard). The items and tools follow what the window meets:
// files shown, a file modified (the files collection's signal), undo and redo (the
// history's signal). The commands are in MorvelFrameCommands.cpp.
class MorvelFrame : public wxFrame
{
public:
    MorvelFrame(const wxString& title, const wxString& folder);
    ~MorvelFrame() override;

    AuiManager& auiManager() { return m_auiManager; }
    const wxString& folder() const { return m_folder; }

    // The folder tree's choice: loads the folder.
    void onFolderChosen(const wxString& path, bool subfolders);
    // The command line's folder: selected in the tree and announced, so it loads and
    // becomes the folder Rescan reloads; the path box's history stays as it was.
    void openFolderArgument(const wxString& path);

    // Runs `action` after the pending events once the frame has its place on the
    // screen (a message it shows then opens centred on the frame): once it is shown
    // without a window manager, else when the window manager has maximised it, or a
    // while after it was shown when none does.
    void whenPlaced(std::function<void()> action);
    bool placed() const { return m_placed; }

    // The object of the pane of that name (PaneNames.h) as a T; null when it is none.
    template <class T>
    T* pane(const wchar_t* name) const
    {
        return m_auiManager.pane<T>(name);
    }
    DirTreeCtrl& dirTree();

    MainMenu& mainMenu() { return *m_mainMenu; }
    wxToolBar* toolBar() const { return m_toolBar; }
    wxStatusBar* statusLine() const { return m_statusBar; }

    // The tool bar's file tools (play, tag clipboard, row moves).
    void enableFileTools(bool enable);
    // Field 3: the current tag mode.
    void showTagMode();
    // Fields 1 and 2: the shown files, their size and duration.
    void showTotals();
    // A new title; the modified marker " *" of the current title stays.
    void setTitle(const wxString& title);
    // Adds the modified marker " *" to the title once, or takes it off.
    void markModified(bool modified);

    // Every command id the dispatcher takes (tests post every one of them).
    std::vector<int> commandIds() const;

private:
    struct CommandBinding;
    static const CommandBinding kCommandTable[];
    // The Edit event being forwarded to the focused control right now.
    static const wxCommandEvent* s_forwardedEvent;

    void createMenuBar();
    void createToolBar();
    void createStatusBar();
    void setIconAndMinSize();
    // The frame's pane table.
    std::vector<PaneRecord> panes();
    void createPanes();
    void connectSlots();
    void disconnectSlots();
    FilesTableCtrl& filesTable() const;

    // The signal slots.
    void onSize(wxSizeEvent& event);
    void onShow(wxShowEvent& event);
    // The frame has its place: floating panes go over it, waiting actions run.
    void onPlaced();
    void onClose(wxCloseEvent& event);
    void onModifiedChanged(bool modified);
    void onUndoChanged(bool canUndo, bool canRedo);
    void onCollectionChanged();
    void onGridEmpty(bool empty);
    void onGridEmpty2(bool empty);
    void onViewEncodingChanged();

    // The one dispatcher of every menu item and tool.
    void onCommand(wxCommandEvent& event);
    // The handler the dispatcher takes for an id; null when it takes none.
    using Handler = void (MorvelFrame::*)(wxCommandEvent&);
    Handler handlerOf(int id, bool& endsEdit) const;

    // The command handlers of the frame's command table.
    void onExit(wxCommandEvent& event);
    void onAbout(wxCommandEvent& event);
    void onHelp(wxCommandEvent& event);
    void onSaveSelected(wxCommandEvent& event);
    void onSaveAll(wxCommandEvent& event);
    void onRescanSelected(wxCommandEvent& event);
    void onPlaylist(wxCommandEvent& event);
    void onPlaylistDefault(wxCommandEvent& event);
    void onPlay(wxCommandEvent& event);
    void onUndo(wxCommandEvent& event);
    void onRedo(wxCommandEvent& event);
    void onTogglePane(wxCommandEvent& event);
    void onCustomizeColumns(wxCommandEvent& event);
    void onSelectAll(wxCommandEvent& event);
    void onUnselectAll(wxCommandEvent& event);
    void onEdit(wxCommandEvent& event);
    void onViewEncoding(wxCommandEvent& event);
    void onTagMode(wxCommandEvent& event);
    void onOpenFolder(wxCommandEvent& event);
    void onRescanFolder(wxCommandEvent& event);
    void onFind(wxCommandEvent& event);
    void onReplace(wxCommandEvent& event);
    void onSyncTags(wxCommandEvent& event);
    // The album lookup over the selected rows.
    void onFreedb(wxCommandEvent& event);
    // A page of the tool notebook to the front, its pane shown.
    void onShowToolPage(wxCommandEvent& event);
    // The apply of the tool notebook's page in front.
    void onApply(wxCommandEvent& event);
    // Row numbers, row moves, the tag clipboard, delete tag, change encoding, the Art
    // and Lyrics batches, sorting: the grid's own commands.
    void forwardToGrid(wxCommandEvent& event);
    // The Edit command to the focused control, once (a control that does not handle
    // it passes it back up here).
    void forwardToFocused(wxCommandEvent& event);
    // The pane items are checked while their panes show.
    void onUpdateUi(wxUpdateUIEvent& event);

    // The window meets a need or no longer meets it: menus and tools follow.
    void setCondition(unsigned need, bool met);
    // The items that need files and columns follow the grid.
    void followGrid();
    // The menu items and tools that need loaded files.
    void enableFileItems(bool enable);
    // Runs a save or rescan.
    template <class SaveCommand, class... Args>
    void runSaveCommand(Args&&... args);

    AuiManager m_auiManager;
    // Dialogs open centred on their parent and focused, as long as the frame lives.
    std::unique_ptr<DialogPlacement> m_dialogPlacement;
    std::unique_ptr<MainMenu> m_mainMenu;
    std::unique_ptr<MainToolBar> m_tools;
    wxToolBar* m_toolBar = nullptr;
    wxStatusBar* m_statusBar = nullptr;
    std::unique_ptr<CoreSession> m_core;
    wxString m_folder;
    bool m_windowManager = false;
    bool m_placed = false;
    std::vector<std::function<void()>> m_whenPlaced;
    wxTimer m_placeTimer;

    boost::signals2::scoped_connection m_folderConn;
    boost::signals2::scoped_connection m_modifiedConn;
    boost::signals2::scoped_connection m_undoConn;
    boost::signals2::scoped_connection m_collectionConn;
    boost::signals2::scoped_connection m_noRowsConn;
    boost::signals2::scoped_connection m_noColumnsConn;
    boost::signals2::scoped_connection m_encodingConn;
};
