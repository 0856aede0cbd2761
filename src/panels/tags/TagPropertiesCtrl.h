#pragma once

#include <boost/signals2.hpp>
#include <functional>
#include <memory>
#include <wx/event.h>
#include <wx/panel.h>

#include "panels/tags/TagPropertyGrid.h"
#include "tag/MP3FieldCode.h"

class MP3File;
struct FieldCommand;
class wxMenu;
class wxMenuItem;
class wxPropertyGridEvent;

// The panel of a tag properties pane: the ID3v1 grid (17 rows) and the ID3v2
// grid (44 rows), one shown.
class TagPropertiesWindow : public wxPanel
{
public:
    // The size the panel takes at first.
    static const wxSize kStartSize;

    TagPropertiesWindow(wxWindow* parent, TagMode mode);

    // Pane mode CurrentTag only: the ID3v1 grid for Id3v1Tag, else the ID3v2 grid.
    void setMode(TagMode mode);

    TagPropertyGrid* m_v1pg = nullptr;
    TagPropertyGrid* m_v2pg = nullptr;
    TagMode m_mode;
};

// The genre a typed or chosen text stands for: a list genre equal to the text
// but for letter case gives the list's spelling; any other text stays as it is.
wxString GenreListSpelling(const wxString& text);

// A tag properties pane: the fields of the current file in one tag mode (or the
// application's, CurrentTag), edited in place. Each committed edit is one
// undoable command written at once through the file changer, into the file the
// pane showed when the edit began; the row then shows the value as the file
// holds it. A context menu (its layout in CommandTable.cpp) runs the commands the
// grid shares (FieldCommands.h) on the row and the file; it is built when first
// asked for. Its commands and edits go through the panes' one entry
// (PaneCommands.h), so they are refused while a long operation runs.
//
// A pane that is not on screen, or while a long operation runs, only notes that
// the file changed and shows the current file once it is shown again or the
// operation has ended.
class TagPropertiesCtrl : public wxEvtHandler
{
public:
    // `name` keys the grids' saved layouts ("/TP/<name>/st/v1" and ".../v2").
    TagPropertiesCtrl(wxWindow* parent, TagMode mode, const wxString& name);
    ~TagPropertiesCtrl() override;

    TagPropertiesWindow* window() const { return m_window; }
    TagPropertyGrid* activeGrid() const { return m_activeGrid; }
    // The context menu and its encoding entry, built on first use.
    wxMenu* menu();
    wxMenuItem* encodingItem();
    // Whether the context menu has been built (tests).
    bool hasMenu() const { return m_menu != nullptr; }
    TagMode paneMode() const { return m_mode; }

    // Restores both grids' layouts (after the pane is placed).
    void restoreState();
    // Whether the keyboard focus is inside the grid in use, the grid itself
    // excepted (an in-place editor holds it).
    bool editorHasFocus() const;
    // An Edit command from the frame's routing; false when the handler has none.
    bool processEditEvent(wxCommandEvent& event);

    // The context menu as a right click on `row` prepares it: false when it does
    // not pop up. finishMenu takes "Go by URL" out again.
    bool prepareMenu(wxPGProperty* row);
    void finishMenu();

    // Shows the current file now when the pane was left behind while hidden.
    void catchUp();

    void setMode(TagMode mode);
    void onFileChanged(MP3File* file);
    void onFileRefreshed();
    void onFieldChanged(MP3FieldCode code);

private:
    TagMode effectiveMode() const;
    void buildMenu();
    void showCurrent();
    // Runs `show` when the pane is on screen and no long operation runs; whether it ran.
    bool showNow(const std::function<void()>& show);

    void onPropertyChanging(wxPropertyGridEvent& event);
    // Writes the value typed (or pasted by a key) into the shown file; false when
    // there is nothing to write it into.
    bool assignTyped(wxPropertyGridEvent& event);
    void onPropertyChanged(wxPropertyGridEvent& event);
    void onRightClick(wxPropertyGridEvent& event);
    void onDoubleClick(wxPropertyGridEvent& event);
    void onIdle(wxIdleEvent& event);

    void onCommand(wxCommandEvent& event);
    // A shared command over the selected row, the shown file or the address.
    void runFieldCommand(const FieldCommand& command, int id);

    TagPropertyGrid* m_activeGrid = nullptr;
    TagPropertyGrid* m_v1pg = nullptr;
    TagPropertyGrid* m_v2pg = nullptr;
    TagPropertiesWindow* m_window = nullptr;
    wxMenu* m_menu = nullptr;
    wxString m_name;
    TagMode m_mode;
    wxMenuItem* m_encodingItem = nullptr;
    wxMenuItem* m_goUrlItem = nullptr;
    bool m_updating = false;
    wxString m_url;
    // The file the rows show (-1 none), and whether the current file moved on
    // while the pane was not on screen.
    int m_shownFnum = -1;
    bool m_behind = false;

    boost::signals2::scoped_connection m_modeConn;
    boost::signals2::scoped_connection m_fileConn;
    boost::signals2::scoped_connection m_refreshConn;
    boost::signals2::scoped_connection m_fieldConn;
    boost::signals2::scoped_connection m_encodingConn;
};
