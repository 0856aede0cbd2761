#pragma once

#include <boost/signals2.hpp>
#include <memory>
#include <vector>
#include <wx/event.h>

#include "grid/ColumnsManager.h"
#include "grid/WidthManager.h"

class wxGrid;
class wxMenu;

// One column set of the files grid ("v1" or "v2"): its column model, its widths and
// the context menu of the column labels. The records belong to the caller and outlive
// the set. Destruction deletes the menu, then the width manager (writing the widths
// and the autosize flag), then the column manager (writing the visible order).
class FTColumnHeaderBase : public wxEvtHandler
{
public:
    FTColumnHeaderBase(const wxString& name, const FTColHeaderStaticArray& columns,
                       std::vector<CellEditorFactory> factories);
    ~FTColumnHeaderBase() override;

    boost::signals2::signal<void()> customizeRequested;
    boost::signals2::signal<void(const wxString&, bool)> columnToggled;
    boost::signals2::signal<void(MP3FieldCode, bool)> sortRequested;
    boost::signals2::signal<void()> columnsChanged;
    boost::signals2::signal<void(bool)> noColumnsChanged;

    // Keeps the grid (not owned), makes a new width manager and builds the menu.
    void setGrid(wxGrid* grid);
    void fitSize();
    // The cell attributes of every visible column, and the sort items of the menu.
    void updateColAttrs();
    void initMenu();

    // Slot of the columns dialog: shows or hides the column whose menu item bears the
    // title, when its check state differs.
    void onDialogToggle(const wxString& title, bool shown);
    // Inserts or deletes the grid column at a visible index.
    void applyColumnShown(int pos, bool shown);

    const wxString& name() const { return m_name; }
    WidthManager* widthManager() const { return m_widthMgr.get(); }
    wxMenu* menu() const { return m_menu.get(); }

    ColumnsManager m_colMgr;
    // Visible index of the column whose label was right-clicked last; -1 for none.
    int m_clickedCol = -1;
    bool m_active = false;

private:
    void updateColAttr(int visIndex);
    void onAutosize(wxCommandEvent& event);
    void onSizeByDefault(wxCommandEvent& event);
    void onCustomize(wxCommandEvent& event);
    void onToggleColumn(wxCommandEvent& event);
    void onSortMenu(wxCommandEvent& event);

    wxGrid* m_grid = nullptr;
    wxString m_name;
    std::unique_ptr<WidthManager> m_widthMgr;
    std::unique_ptr<wxMenu> m_menu;
};
