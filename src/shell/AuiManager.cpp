/*
 * Extends wxAuiManager to make the program's panes from records, map menu ids to panes, restore
 * and save the layout in the config, place floating panes on the screen and keep both side docks
 * within the frame's width. addPanes must run first: it makes the panes, installs AuiDockArt,
 * loads the layout or lays it out fresh, then fits the side docks. For each dock, m_widths holds a
 * kept width, the one the user wants, and a given width, the one last set or seen. Because of
 * them, savePerspective writes kept widths, not a squeeze of the moment. The panes are destroyed
 * in the reverse order they were made in.
 */
#include "shell/AuiManager.h"

#include "core/ConfigEx.h"
#include "shell/AuiDockArt.h"

#include <algorithm>
#include <wx/debug.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/window.h>

// The docks may take 90 percent of the client width together. With client 1000, left 600 and right
// 400, the limit is 900 and the sum 1000, so left becomes 540 and right 360. The long long
// products cannot overflow int. Truncation can leave the sum a pixel under the limit, and the
// result is true only when the widths were scaled.
bool FitSideDocks(int clientWidth, int& left, int& right)
{
    const int limit = clientWidth * 9 / 10;
    const int sum = left + right;
    if (sum <= limit)
        return false;
    left = static_cast<int>(static_cast<long long>(left) * limit / sum);
    right = static_cast<int>(static_cast<long long>(right) * limit / sum);
    return true;
}

// The pane is centred in the part of the client area that is on the screen, else in the whole
// screen. It is then pushed left and up so it ends on the screen, but not left of the screen's
// edge. The last max wins over the bottom clamp, so a pane taller than the room can reach past the
// screen's bottom.
wxPoint FloatingPlace(const wxRect& client, const wxRect& screen, const wxSize& size)
{
    const wxRect area = client.Intersects(screen) ? client.Intersect(screen) : screen;
    wxPoint pos(area.x + (area.width - size.x) / 2, area.y + (area.height - size.y) / 2);
    pos.x = std::max(screen.x, std::min(pos.x, screen.x + screen.width - size.x));
    pos.y = std::min(pos.y, screen.y + screen.height - size.y);
    // Never over the menu and tool bars, whatever its height.
    pos.y = std::max(pos.y, area.y);
    return pos;
}

AuiManager::AuiManager(wxWindow* managedWindow)
    : wxAuiManager(managedWindow, wxAUI_MGR_ALLOW_FLOATING | wxAUI_MGR_TRANSPARENT_HINT | wxAUI_MGR_HINT_FADE |
                                      wxAUI_MGR_NO_VENETIAN_BLINDS_FADE)
{
}

// A function-local static, built on first use.
const wxString& AuiManager::perspectiveKey()
{
    static const wxString key = wxS("/Main/amPerspective");
    return key;
}

AuiManager::~AuiManager()
{
    // Panes are destroyed here, while the manager still exists.
    destroyPanes();
}

namespace
{
// A side dock narrower than this shows nothing of its panes: such a width (a squeeze
// an earlier run saved) gives way to the panes' own.
constexpr int kLeastDockWidth = 80;

// A centre pane gets only a name, row and position. Any other pane gets a caption and a layer and
// is docked left, or right for every other dock value. A positive minWidth sets both its best and
// its least width, and the record's flags can make it float or start hidden.
wxAuiPaneInfo PaneInfo(const PaneRecord& pane)
{
    wxAuiPaneInfo info;
    info.Name(pane.name).Row(0).Position(pane.position);
    if (pane.dock == PaneRecord::Centre)
        return info.CenterPane();
    info.Caption(pane.caption).Layer(pane.layer);
    pane.dock == PaneRecord::Left ? info.Left() : info.Right();
    if (pane.minWidth > 0)
        info.BestSize(wxSize(pane.minWidth, -1)).MinSize(wxSize(pane.minWidth, -1));
    if (pane.floating)
        info.Float();
    if (pane.hidden)
        info.Hide();
    return info;
}
} // namespace

void AuiManager::addPanes(const std::vector<PaneRecord>& panes)
{
    wxWindow* frame = GetManagedWindow();
    std::map<wxString, wxString> images;
    for (const PaneRecord& pane : panes)
    {
        // Panes are made in record order, each from its factory with the frame as parent, and the
        // manager is given each pane's window.
        m_made.push_back(MadePane{pane.name, pane.factory(frame)});
        if (pane.menuId != 0)
            m_ids[pane.menuId] = pane.name;
        // Only a non-empty image name is passed on to the dock art.
        if (*pane.image)
            images[pane.name] = pane.image;
        AddPane(m_made.back().pane->window(), PaneInfo(pane));
    }

    SetArtProvider(new AuiDockArt(std::move(images)));
    wxAuiDockArt* art = GetArtProvider();
    art->SetMetric(wxAUI_DOCKART_GRADIENT_TYPE, wxAUI_GRADIENT_HORIZONTAL);
    art->SetColour(wxAUI_DOCKART_BORDER_COLOUR, wxColour(127, 157, 185));
    art->SetColour(wxAUI_DOCKART_SASH_COLOUR, wxColour(223, 231, 238));

    if (!loadPerspective())
    {
        // A first start: each side dock as wide as its panes want, whatever the frame's
        // width at this moment (a window manager may not have maximised it yet);
        // fitSideDocks fits them to the width the frame has.
        double widthShare = 0;
        // A dock size constraint of 1.0 lets the docks take the frame's whole width for this one
        // Update; the earlier constraint then comes back for every later layout.
        double heightShare = 0;
        GetDockSizeConstraint(&widthShare, &heightShare);
        SetDockSizeConstraint(1.0, heightShare);
        Update();
        SetDockSizeConstraint(widthShare, heightShare);
    }
    fitSideDocks();
}

void AuiManager::destroyPanes()
{
    // Panes go from the last made to the first.
    while (!m_made.empty())
    {
        // Out of the list first: a pane going away finds only the panes made before it.
        std::unique_ptr<Pane> last = std::move(m_made.back().pane);
        m_made.pop_back();
        last.reset();
    }
}

std::vector<Pane*> AuiManager::panes() const
{
    // The pointers stay owned by m_made and are valid until destroyPanes.
    std::vector<Pane*> made;
    for (const MadePane& pane : m_made)
        made.push_back(pane.pane.get());
    return made;
}

bool AuiManager::loadPerspective()
{
    wxString text;
    // False without a config or a saved layout, which sends addPanes to the first-start layout.
    if (!ConfigEx::Exists() || !ConfigEx::Get().readString(perspectiveKey(), text))
        return false;
    // Laid out once the floating panes have their places.
    LoadPerspective(text, false);
    // Floating panes get their places before the one Update.
    placeShownFloatingPanes();
    Update();
    return true;
}

void AuiManager::savePerspective()
{
    if (!ConfigEx::Exists())
        return;
    // The widths the docks keep, not a squeeze of the moment.
    std::vector<std::pair<wxAuiDockInfo*, int>> squeezed;
    // A dock whose size is still the one last given to it, and differs from its kept width, is
    // saved at its kept width and then set back. With kept 300 and given 270, a dock at 270 is
    // saved as 300 and returns to 270. A dock the user dragged to 250 no longer equals given, so
    // 250 is saved.
    for (size_t i = 0; i < m_docks.GetCount(); ++i)
    {
        wxAuiDockInfo& dock = m_docks[i];
        const auto width = m_widths.find(keyOf(dock));
        if (width != m_widths.end() && dock.size == width->second.given && dock.size != width->second.kept)
        {
            squeezed.emplace_back(&dock, dock.size);
            dock.size = width->second.kept;
        }
    }
    ConfigEx::Get().writeString(perspectiveKey(), SavePerspective());
    for (const auto& [dock, size] : squeezed)
        dock->size = size;
}

// An id never registered fails the debug assertion and gives null; so does a name the manager does
// not know.
wxAuiPaneInfo* AuiManager::paneOf(int id)
{
    const auto it = m_ids.find(id);
    wxASSERT_MSG(it != m_ids.end(), wxS("m_ids.find(id) != m_ids.end()"));
    if (it == m_ids.end())
        return nullptr;
    wxAuiPaneInfo& pane = GetPane(it->second);
    return pane.IsOk() ? &pane : nullptr;
}

void AuiManager::showPane(int id, bool show)
{
    if (wxAuiPaneInfo* pane = paneOf(id))
        showAndUpdate(*pane, show);
}

void AuiManager::showTagPane(int id)
{
    // Toggles the pane: shown ones are hidden, hidden ones shown.
    if (wxAuiPaneInfo* pane = paneOf(id))
        showAndUpdate(*pane, !pane->IsShown());
}

void AuiManager::showAndUpdate(wxAuiPaneInfo& pane, bool show)
{
    // Only a floating pane that is opening is placed again; one already shown keeps its place.
    const bool opens = show && !pane.IsShown();
    pane.Show(show);
    if (opens && pane.IsFloating())
        placeFloating(pane);
    Update();
}

void AuiManager::placeFloatingPanes()
{
    // The layout is redone only when some pane was placed.
    if (placeShownFloatingPanes())
        Update();
}

bool AuiManager::placeShownFloatingPanes()
{
    bool placed = false;
    for (size_t i = 0; i < m_panes.GetCount(); ++i)
        if (m_panes[i].IsFloating() && m_panes[i].IsShown())
        {
            placeFloating(m_panes[i]);
            placed = true;
        }
    return placed;
}

void AuiManager::placeFloating(wxAuiPaneInfo& pane)
{
    wxWindow* frame = GetManagedWindow();
    if (!frame)
        return;
    // The size comes from the pane's floating frame when it has one, else from floating_size; an
    // empty size falls back to the window's best size, or to 250 by 300.
    wxSize size = pane.frame ? pane.frame->GetSize() : pane.floating_size;
    if (size.x <= 0 || size.y <= 0)
        size = pane.window ? pane.window->GetBestSize() : wxSize(250, 300);
    // A frame not shown yet has no place on the screen: it is placed again once shown.
    const wxPoint origin = frame->IsShown() ? frame->ClientToScreen(wxPoint(0, 0)) : frame->GetPosition();
    const wxRect client(origin, frame->GetClientSize());
    // The screen area is the work area of the display that holds the frame.
    pane.FloatingPosition(FloatingPlace(client, wxDisplay(frame).GetClientArea(), size));
}

bool AuiManager::isPaneShown(int id)
{
    const wxAuiPaneInfo* pane = paneOf(id);
    return pane && pane->IsShown();
}

wxAuiDockInfo* AuiManager::firstDock(int direction)
{
    // Only the first dock found in that direction counts, even if several rows or layers share it.
    for (size_t i = 0; i < m_docks.GetCount(); ++i)
        if (m_docks[i].dock_direction == direction)
            return &m_docks[i];
    return nullptr;
}

AuiManager::DockKey AuiManager::keyOf(const wxAuiDockInfo& dock)
{
    return {dock.dock_direction, dock.dock_layer, dock.dock_row};
}

// A dock whose size differs from the one last given, being new or resized by the user, takes that
// size as its kept width. A kept width under 80 is raised to the widest best or least pane width
// plus both borders: size 40, border 1 and a pane best 250 give 252.
AuiManager::DockWidth& AuiManager::widthOf(const wxAuiDockInfo& dock)
{
    DockWidth& width = m_widths[keyOf(dock)];
    if (dock.size != width.given)
    {
        width.kept = dock.size;
        if (width.kept < kLeastDockWidth)
        {
            // As the layout sizes a new dock: its widest pane within the panes' borders.
            const int borders = 2 * GetArtProvider()->GetMetric(wxAUI_DOCKART_PANE_BORDER_SIZE);
            for (const wxAuiPaneInfo* pane : dock.panes)
                width.kept = std::max({width.kept, pane->best_size.x + borders, pane->min_size.x + borders});
        }
        width.given = dock.size;
    }
    return width;
}

// -1 for a dock never measured by widthOf.
int AuiManager::keptWidth(const wxAuiDockInfo& dock) const
{
    const auto width = m_widths.find(keyOf(dock));
    return width == m_widths.end() ? -1 : width->second.kept;
}

void AuiManager::fitSideDocks()
{
    wxAuiDockInfo* right = firstDock(wxAUI_DOCK_RIGHT);
    wxAuiDockInfo* left = firstDock(wxAUI_DOCK_LEFT);
    wxAuiDockInfo* centre = firstDock(wxAUI_DOCK_CENTER);
    // Both side docks are needed; the centre dock is not.
    if (!left || !right || !GetManagedWindow())
        return;
    int leftWidth = widthOf(*left).kept;
    int rightWidth = widthOf(*right).kept;
    FitSideDocks(GetManagedWindow()->GetClientSize().GetWidth(), leftWidth, rightWidth);
    // When the fitted widths are the current sizes, nothing is laid out again.
    if (leftWidth == left->size && rightWidth == right->size)
        return;
    left->size = leftWidth;
    right->size = rightWidth;
    // Keys are taken before Update, and the docks are found again by key afterwards rather than
    // read through left and right.
    const DockKey keys[] = {keyOf(*left), keyOf(*right)};
    // The centre pane's window is redrawn both before and after the layout changes.
    wxWindow* centreWindow = centre && !centre->panes.IsEmpty() ? centre->panes[0]->window : nullptr;
    if (centreWindow)
        centreWindow->Refresh(true);
    Update();
    if (centreWindow)
        centreWindow->Refresh(true);
    // What the layout made of them: it keeps a dock at its panes' least width.
    for (size_t i = 0; i < m_docks.GetCount(); ++i)
        for (const DockKey& key : keys)
            if (keyOf(m_docks[i]) == key)
                m_widths[key].given = m_docks[i].size;
}
