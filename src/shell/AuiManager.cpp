#include "shell/AuiManager.h"

#include "core/ConfigEx.h"
#include "shell/AuiDockArt.h"
#include "shell/WaitingItems.h"

#include <wx/debug.h>
#include <wx/panel.h>
#include <wx/window.h>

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

AuiManager::AuiManager(wxWindow* managedWindow)
    : wxAuiManager(managedWindow, wxAUI_MGR_ALLOW_FLOATING | wxAUI_MGR_TRANSPARENT_HINT | wxAUI_MGR_HINT_FADE |
                                      wxAUI_MGR_NO_VENETIAN_BLINDS_FADE)
{
}

const wxString& AuiManager::perspectiveKey()
{
    static const wxString key = wxS("/Main/amPerspective");
    return key;
}

AuiManager::~AuiManager()
{
    for (const wxString& pane : m_filled)
        SetPaneFilled(pane, false);
}

namespace
{
wxAuiPaneInfo PaneInfo(const PaneRecord& pane)
{
    wxAuiPaneInfo info;
    info.Name(pane.name).Row(0).Position(0);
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
        wxWindow* window = pane.factory ? pane.factory(frame) : nullptr;
        if (window)
        {
            m_filled.push_back(pane.name);
            SetPaneFilled(pane.name, true);
        }
        else
            window = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(250, 300), wxTAB_TRAVERSAL, pane.emptyName);
        if (pane.menuId != 0)
            m_ids[pane.menuId] = pane.name;
        if (*pane.image)
            images[pane.name] = pane.image;
        AddPane(window, PaneInfo(pane));
    }

    SetArtProvider(new AuiDockArt(std::move(images)));
    wxAuiDockArt* art = GetArtProvider();
    art->SetMetric(wxAUI_DOCKART_GRADIENT_TYPE, wxAUI_GRADIENT_HORIZONTAL);
    art->SetColour(wxAUI_DOCKART_BORDER_COLOUR, wxColour(127, 157, 185));
    art->SetColour(wxAUI_DOCKART_SASH_COLOUR, wxColour(223, 231, 238));

    loadPerspective();
    Update();
}

void AuiManager::loadPerspective()
{
    wxString text;
    if (ConfigEx::Exists() && ConfigEx::Get().readString(perspectiveKey(), text))
        LoadPerspective(text, true);
}

void AuiManager::savePerspective()
{
    if (ConfigEx::Exists())
        ConfigEx::Get().writeString(perspectiveKey(), SavePerspective());
}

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
    {
        pane->Show(show);
        Update();
    }
}

void AuiManager::showTagPane(int id)
{
    if (wxAuiPaneInfo* pane = paneOf(id))
    {
        pane->Show(!pane->IsShown());
        Update();
    }
}

bool AuiManager::isPaneShown(int id)
{
    const wxAuiPaneInfo* pane = paneOf(id);
    return pane && pane->IsShown();
}

wxAuiDockInfo* AuiManager::firstDock(int direction)
{
    for (size_t i = 0; i < m_docks.GetCount(); ++i)
        if (m_docks[i].dock_direction == direction)
            return &m_docks[i];
    return nullptr;
}

void AuiManager::fitSideDocks()
{
    wxAuiDockInfo* right = firstDock(wxAUI_DOCK_RIGHT);
    wxAuiDockInfo* left = firstDock(wxAUI_DOCK_LEFT);
    wxAuiDockInfo* centre = firstDock(wxAUI_DOCK_CENTER);
    if (!left || !right || !GetManagedWindow())
        return;
    if (!FitSideDocks(GetManagedWindow()->GetClientSize().GetWidth(), left->size, right->size))
        return;
    wxWindow* centreWindow = centre && !centre->panes.IsEmpty() ? centre->panes[0]->window : nullptr;
    if (centreWindow)
        centreWindow->Refresh(true);
    Update();
    if (centreWindow)
        centreWindow->Refresh(true);
}
