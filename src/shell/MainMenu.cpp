/*
 * Builds the frame's menu bar from the menu bar's layout and keeps the parts it changes later: the
 * encoding menus, the change-encoding item and the sort menu's place. `m_met` holds the
 * CommandNeed bits the window meets; each setCondition updates one bit and re-applies only the
 * items that depend on it. The tag-mode signal drives the Edit menu's change-encoding entry and
 * the not-ID3v1 condition. The constructor builds first; buildSortMenu comes later, once the grid
 * hands over its sort menu.
 */
#include "shell/MainMenu.h"

#include <wx/frame.h>
#include <wx/menu.h>

#include "shell/CommandTable.h"
#include "shell/Encodings.h"
#include "shell/MenuItems.h"
#include "tag/CurrentTagMode.h"

namespace
{
unsigned ModeConditions(TagMode mode)
{
    // ID3v1 mode starts with no bit met, while any other mode starts with kNeedsNotId3v1 met.
    return mode == Id3v1Tag ? 0u : unsigned(kNeedsNotId3v1);
}
} // namespace

MainMenu::MainMenu(wxFrame* frame)
{
    build(frame);
    // The scoped connection is the last member, so it is destroyed first and disconnects before
    // any menu pointer goes stale; the lambda never runs on a destroyed MainMenu.
    m_tagModeConn = CurrentTagMode::Instance()->changed.connect([this](TagMode mode) { onTagMode(mode); });
}

MainMenu::~MainMenu() = default;

void MainMenu::build(wxFrame* frame)
{
    const TagMode mode = CurrentTagMode::Instance()->mode();
    m_met = ModeConditions(mode);
    m_menuBar = new wxMenuBar;
    BuiltMenuParts parts;
    for (const MenuBarMenu& menu : MenuBarLayout())
        m_menuBar->Append(BuildMenu(menu.entries, mode, parts), menu.caption);
    m_encViewMenu = parts.viewEncodings;
    m_encChangeMenu = parts.changeEncodings;
    m_encChangeItem = parts.changeEncodingsItem;
    m_sortParent = parts.sortParent;
    m_sortPosition = parts.sortPosition;
    frame->SetMenuBar(m_menuBar);
    // Every item takes its state from the starting bits. No files are loaded yet, so the file
    // items, the encoding groups and the sort items go off; the sort menu is still absent here, so
    // nothing happens to it.
    applyStates(kAllNeeds);
    enableFileItems(false);
}

void MainMenu::buildSortMenu(wxMenu* sortMenu)
{
    // Only the first sort menu is taken; a null menu, or a layout without a sort marker, leaves
    // the menu bar as it was.
    if (!sortMenu || m_sortMenu || !m_sortParent)
        return;
    m_sortMenu = sortMenu;
    m_sortParent->Insert(m_sortPosition, wxID_ANY, wxS("Sort by"), m_sortMenu, wxString());
    enableSortItems(false);
}

void MainMenu::applyStates(unsigned needs)
{
    ForEachCommandState(needs, m_met, [this](int id, bool on) {
        wxMenuItem* item = m_menuBar->FindItem(id);
        // Items the menu bar does not hold are skipped, and an item already in the right state is
        // left alone.
        if (item && item->IsEnabled() != on)
            item->Enable(on);
    });
}

void MainMenu::setCondition(unsigned need, bool met)
{
    m_met = WithNeed(m_met, need, met);
    applyStates(need);
}

void MainMenu::enableSaveItems(bool on)
{
    setCondition(kNeedsModified, on);
}

void MainMenu::enableFileItems(bool on)
{
    setCondition(kNeedsFiles, on);
    // The group entries only: the items inside keep their own state.
    for (wxMenuItem* group : m_encChangeMenu->GetMenuItems())
        group->Enable(on);
    enableSortItems(on);
}

void MainMenu::enableSortItems(bool on)
{
    if (!m_sortMenu)
        return;
    for (wxMenuItem* item : m_sortMenu->GetMenuItems())
        if (!item->IsSeparator())
            item->Enable(on);
}

void MainMenu::onTagMode(TagMode mode)
{
    // Any other mode leaves the menu as it is.
    if (mode != CommonTag && mode != Id3v1Tag && mode != Id3v2Tag)
        return;
    FollowTagModeInEncodingItem(m_encChangeItem, mode);
    setCondition(kNeedsNotId3v1, mode != Id3v1Tag);
}

int MainMenu::updateViewEncMenu(int id)
{
    return ChooseViewEncoding(m_encViewMenu, m_encViewRecent, id);
}
