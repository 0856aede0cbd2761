#pragma once

#include "shell/AuiManager.h"

#include <boost/signals2/connection.hpp>
#include <memory>
#include <wx/frame.h>
#include <wx/string.h>

class CoreSession;
class FilesTableCtrl;
class MainMenu;
class wxCloseEvent;
class wxCommandEvent;
class wxSizeEvent;
class wxStatusBar;
class wxToolBar;
class wxUpdateUIEvent;

// The program's main window. Its constructor assembles the application: the shared
// state (CoreSession), the progress dialog, the files grid in the centre and the
// docked panes; its destructor takes it all down again in the reverse order, each
// object writing its settings on the way, and writes the layout last. Unsaved
// changes are dropped, never written.
//
// Panes that the program does not have yet are empty panels with the pane's window
// name ("Folders", "Processor", "Patterns prompt", "Tag2", "Tag3", "Tag4"), so their
// place in a saved layout stays valid.
//
// Above the panes: the menu bar (MainMenu), the main tool bar and the five-field
// status line. Menu commands that carry the files grid's ids go on to the grid.
class MorvelFrame : public wxFrame
{
public:
    MorvelFrame(const wxString& title, const wxString& folder);
    ~MorvelFrame() override;

    AuiManager& auiManager() { return m_auiManager; }
    const wxString& folder() const { return m_folder; }

    // The folder tree's choice (and the command line's folder): loads the folder.
    void onFolderChosen(const wxString& path, bool subfolders);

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

private:
    void createMenuBar();
    void createToolBar();
    void createStatusBar();
    void setIconAndMinSize();
    void createPanes();
    void connectSlots();
    void disconnectSlots();

    void onSize(wxSizeEvent& event);
    void onClose(wxCloseEvent& event);
    void onModifiedChanged(bool modified);
    void onCollectionChanged();
    void onGridEmpty(bool empty);
    void onGridEmpty2(bool empty);
    void onViewEncodingChanged();
    void onViewEncoding(wxCommandEvent& event);
    void onTagModeItem(wxCommandEvent& event);
    void onExit(wxCommandEvent& event);
    void onGridCommand(wxCommandEvent& event);
    void onSort(wxCommandEvent& event);
    void onTogglePane(wxCommandEvent& event);
    // Waiting items stay off; the pane items and tools follow the panes.
    void onUpdateUi(wxUpdateUIEvent& event);

    AuiManager m_auiManager;
    std::unique_ptr<MainMenu> m_mainMenu;
    wxToolBar* m_toolBar = nullptr;
    wxStatusBar* m_statusBar = nullptr;
    std::unique_ptr<CoreSession> m_core;
    FilesTableCtrl* m_filesTable = nullptr;
    wxString m_folder;

    boost::signals2::scoped_connection m_modifiedConn;
    boost::signals2::scoped_connection m_collectionConn;
    boost::signals2::scoped_connection m_noRowsConn;
    boost::signals2::scoped_connection m_noColumnsConn;
    boost::signals2::scoped_connection m_encodingConn;
};
