#include "shell/AuiManager.h"

#include "CommandIds.h"
#include "core/ConfigEx.h"
#include "shell/AuiDockArt.h"

#include <wx/debug.h>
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

void AuiManager::addPanes(wxWindow* filesGrid, wxWindow* folders, wxWindow* processor, wxWindow* prompt,
                          wxWindow* tag2, wxWindow* tag3, wxWindow* tag4)
{
    m_ids = {
        {ID_Menu_FoldersWindow, wxS("Folders")},
        {ID_Menu_ProcessorWindow, wxS("Processor")},
        {ID_Menu_PatternsPrompt, wxS("Patterns prompt")},
        {ID_Menu_TagWindow2, wxS("Tag window 2")},
        {ID_Menu_TagWindow3, wxS("Tag window 3")},
        {ID_Menu_TagWindow4, wxS("Tag window 4")},
    };

    AddPane(filesGrid, wxAuiPaneInfo().Name(wxS("FilesTable")).CenterPane().Row(0).Position(0));
    // At least wide enough for the path box, its check box and a few levels of folder
    // names; a wider width the user drags is kept with the layout.
    AddPane(folders,
            wxAuiPaneInfo().Name(wxS("Folders")).Caption(wxS("Folders")).Left().Layer(0).Row(0).Position(0).BestSize(
                wxSize(240, -1)).MinSize(wxSize(240, -1)));
    AddPane(processor,
            wxAuiPaneInfo().Name(wxS("Processor")).Caption(wxS("Processor")).Right().Layer(3).Row(0).Position(0));
    AddPane(prompt, wxAuiPaneInfo()
                        .Name(wxS("Patterns prompt"))
                        .Caption(wxS("Patterns prompt"))
                        .Left()
                        .Row(0)
                        .Position(0)
                        .Float()
                        .Hide());
    AddPane(tag2, wxAuiPaneInfo().Name(wxS("Tag window 2")).Caption(wxS("Tag 2")).Right().Layer(2).Row(0).Position(0).Hide());
    AddPane(tag3, wxAuiPaneInfo().Name(wxS("Tag window 3")).Caption(wxS("Tag 3")).Right().Layer(1).Row(0).Position(0).Hide());
    AddPane(tag4, wxAuiPaneInfo().Name(wxS("Tag window 4")).Caption(wxS("Tag 4")).Right().Layer(0).Row(0).Position(0).Hide());

    SetArtProvider(new AuiDockArt);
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
