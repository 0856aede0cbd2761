#pragma once

#include <boost/signals2/connection.hpp>

#include "shell/RecentEncodings.h"
#include "tag/MP3FieldCode.h"

class wxFrame;
class wxMenu;
class wxMenuBar;
class wxMenuItem;

// The main frame's menu bar: built from the menu bar's layout and the command records
// (CommandTable.h), attached to the frame. An item is on when the window meets what
// its record needs (CommandNeed bits, set by the frame as files are loaded, modified
// and saved and as the history changes). It follows the tag
// mode by itself (the Edit menu's change-encoding entry, the items that need a mode
// other than ID3v1) and keeps the recent view encodings. The menus belong to the
// menu bar, the menu bar to the frame; a MainMenu lives as long as its frame.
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

    // The window now meets (or no longer meets) a need: the items that need it follow.
    void setCondition(unsigned need, bool met);
    // Save selected files and Save all files (some file is modified).
    void enableSaveItems(bool enable);
    // Every item that needs loaded files, the change-encoding groups and the sort menu.
    void enableFileItems(bool enable);
    // Every item of the sort menu; nothing before it arrived.
    void enableSortItems(bool enable);

    // The user chose a view-encoding item (recent, default or an encoding): updates the checks and the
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
    // Every recorded item whose needs include one of `needs` takes its state.
    void applyStates(unsigned needs);

    wxMenu* m_sortMenu = nullptr;
    wxMenu* m_sortParent = nullptr;
    size_t m_sortPosition = 0;
    wxMenu* m_encViewMenu = nullptr;
    wxMenu* m_encChangeMenu = nullptr;
    wxMenuItem* m_encChangeItem = nullptr;
    wxMenuBar* m_menuBar = nullptr;
    RecentEncodings m_encViewRecent;
    // The CommandNeed bits the window meets.
    unsigned m_met = 0;
    boost::signals2::scoped_connection m_tagModeConn;
};
