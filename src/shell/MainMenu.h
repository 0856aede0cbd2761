#pragma once

#include <boost/signals2/connection.hpp>

#include "shell/RecentEncodings.h"
#include "tag/MP3FieldCode.h"

class wxFrame;
class wxMenu;
class wxMenuBar;
class wxMenuItem;

// The main frame's menu bar: builds it, attaches it to the frame and switches groups
// of items as files are loaded, modified and saved. It follows the tag mode by itself
// (the Edit menu's change-encoding entry, the Art items embed and link) and keeps the
// recent view encodings. The menus belong to the menu bar, the menu bar to the frame;
// a MainMenu lives as long as its frame. Items that are waiting (WaitingItems.h)
// stay disabled whatever the operations below say.
class MainMenu
{
public:
    explicit MainMenu(wxFrame* frame);
    ~MainMenu();
    MainMenu(const MainMenu&) = delete;
    MainMenu& operator=(const MainMenu&) = delete;

    // Takes the files grid's sort menu and hangs it into the View menu as "Sort by",
    // directly above "&Customize columns..."; its items start disabled.
    void buildSortMenu(wxMenu* sortMenu);

    // Save selected files and Save all files.
    void enableSaveItems(bool enable);
    // Every item that needs loaded files; embed and link pictures only outside ID3v1.
    void enableFileItems(bool enable);
    // Every item of the sort menu; nothing before it arrived.
    void enableSortItems(bool enable);

    // The user chose a view-encoding item (6190 to 6266): updates the checks and the
    // recent entries; returns the view-encoding id whose charset is to be applied.
    int updateViewEncMenu(int id);

    void onTagMode(TagMode mode);

    wxMenuBar* menuBar() const { return m_menuBar; }
    wxMenu* viewEncodingMenu() const { return m_encViewMenu; }
    wxMenuItem* changeEncodingItem() const { return m_encChangeItem; }
    wxMenu* sortMenu() const { return m_sortMenu; }
    const RecentEncodings& recentEncodings() const { return m_encViewRecent; }

private:
    void build(wxFrame* frame);
    void buildFileMenu();
    void buildViewMenu();
    void buildEditMenu();
    void buildEditTagMenu();
    void buildTagModeMenu();
    void buildHelpMenu();
    void setChangeEncodingItem(TagMode mode);
    void enablePictureLinks();
    void enable(int id, bool enable);

    wxMenu* m_fileMenu = nullptr;
    wxMenu* m_sortMenu = nullptr;
    wxMenu* m_viewMenu = nullptr;
    wxMenu* m_encViewMenu = nullptr;
    wxMenu* m_caseMenu = nullptr;
    wxMenu* m_modifyMenu = nullptr;
    wxMenu* m_encChangeMenu = nullptr;
    wxMenu* m_editMenu = nullptr;
    wxMenu* m_editTagMenu = nullptr;
    wxMenu* m_deleteTagMenu = nullptr;
    wxMenu* m_artMenu = nullptr;
    wxMenu* m_lyricsMenu = nullptr;
    wxMenu* m_tagModeMenu = nullptr;
    wxMenu* m_helpMenu = nullptr;
    wxMenuItem* m_encChangeItem = nullptr;
    wxMenuBar* m_menuBar = nullptr;
    RecentEncodings m_encViewRecent;
    bool m_fileItemsOn = false;
    boost::signals2::scoped_connection m_tagModeConn;
};
