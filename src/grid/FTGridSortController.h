#pragma once

#include <boost/signals2.hpp>
#include <wx/menu.h>

#include "tag/MP3FieldCode.h"

class FTColumnHeader;
class FTGrid;
class FTRowHeader;

// The sort state of the files grid (field and direction; Marker means not
// sorted), the sort indicator on the grid and the sort menu. The main window puts
// the menu into its menu bar, which then owns it; until then the controller owns it.
class FTGridSortController
{
public:
    FTGridSortController(FTRowHeader* rowHeader, FTColumnHeader* colHeader, FTGrid* grid);
    ~FTGridSortController();
    FTGridSortController(const FTGridSortController&) = delete;
    FTGridSortController& operator=(const FTGridSortController&) = delete;

    // Sorts the rows by a field with a visible column; a field without one changes
    // nothing. The menu checks are refreshed in every case.
    void sort(MP3FieldCode code, bool ascending);
    void onTagModeChanged(TagMode mode);
    void onColumnsChanged();
    // Forgets the sort (rows moved by hand, folder load): no indicator, ascending.
    void reset();

    void buildMenu();
    void updateMenu();
    void clearMenu();
    // The sort menu's commands, forwarded by the main window.
    static bool Handles(int id);
    void onSortEvent(wxCommandEvent& event);

    // The menu; the caller that puts it into a menu bar takes it over with release().
    wxMenu* menu() const { return m_menu; }
    wxMenu* releaseMenu();

    MP3FieldCode m_code = MP3FieldCode::Marker;
    bool m_ascending = true;

private:
    // The indicator on the sort field's visible column, or none; then the menu.
    void followColumns();

    FTRowHeader* m_rowHeader;
    FTColumnHeader* m_colHeader;
    FTGrid* m_grid;
    wxMenu* m_menu;
    bool m_ownsMenu = true;
    boost::signals2::scoped_connection m_tagModeConn;
};
