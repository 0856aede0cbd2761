#pragma once

#include "shell/AuiManager.h"

#include <boost/signals2/connection.hpp>
#include <memory>
#include <wx/frame.h>
#include <wx/string.h>

class CoreSession;
class FilesTableCtrl;
class wxCloseEvent;
class wxSizeEvent;

// The program's main window. Its constructor assembles the application: the shared
// state (CoreSession), the progress dialog, the files grid in the centre and the
// docked panes; its destructor takes it all down again in the reverse order, each
// object writing its settings on the way, and writes the layout last. Unsaved
// changes are dropped, never written.
//
// Panes that the program does not have yet are empty panels with the pane's window
// name ("Folders", "Processor", "Patterns prompt", "Tag2", "Tag3", "Tag4"), so their
// place in a saved layout stays valid.
class MorvelFrame : public wxFrame
{
public:
    MorvelFrame(const wxString& title, const wxString& folder);
    ~MorvelFrame() override;

    AuiManager& auiManager() { return m_auiManager; }
    const wxString& folder() const { return m_folder; }

    // The folder tree's choice (and the command line's folder): loads the folder.
    void onFolderChosen(const wxString& path, bool subfolders);

private:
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

    AuiManager m_auiManager;
    std::unique_ptr<CoreSession> m_core;
    FilesTableCtrl* m_filesTable = nullptr;
    wxString m_folder;

    boost::signals2::scoped_connection m_modifiedConn;
    boost::signals2::scoped_connection m_collectionConn;
    boost::signals2::scoped_connection m_noRowsConn;
    boost::signals2::scoped_connection m_noColumnsConn;
    boost::signals2::scoped_connection m_encodingConn;
};
