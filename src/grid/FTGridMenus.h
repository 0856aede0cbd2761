#pragma once

#include <memory>
#include <wx/string.h>

#include "tag/MP3FieldCode.h"

class wxMenu;
class wxMenuItem;

// The files grid's cell menu and row-label menu, built from their layouts
// (CommandTable.h). Before each popup every item takes the state the grid meets; the
// cell menu of a web-page cell offers "Go by URL" first. Their events go to the grid
// (its command table) and from there up to the main window.
class FTGridMenus
{
public:
    FTGridMenus();
    ~FTGridMenus();
    FTGridMenus(const FTGridMenus&) = delete;
    FTGridMenus& operator=(const FTGridMenus&) = delete;

    wxMenu* cellMenu() const { return m_cell.get(); }
    wxMenu* rowMenu() const { return m_row.get(); }
    // The cell menu's change-encoding entry, which follows the tag mode.
    wxMenuItem* encodingItem() const { return m_encodingItem; }
    void onTagMode(TagMode mode);

    // The items' states for a grid that meets `met` (CommandNeed bits).
    void prepare(wxMenu* menu, unsigned met);
    // "Go by URL" at the top of the cell menu, on when the cell holds an address; the
    // item, to be taken out again with removeGoByUrl after the popup.
    wxMenuItem* insertGoByUrl(bool hasAddress);
    void removeGoByUrl(wxMenuItem* item);

private:
    std::unique_ptr<wxMenu> m_cell;
    std::unique_ptr<wxMenu> m_row;
    wxMenuItem* m_encodingItem = nullptr;
};
