#include "shell/MainMenu.h"

#include <initializer_list>
#include <wx/frame.h>
#include <wx/menu.h>

#include "CommandIds.h"
#include "shell/Encodings.h"
#include "shell/MenuItemInfo.h"
#include "shell/MenuItems.h"
#include "shell/WaitingItems.h"
#include "tag/CurrentTagMode.h"

namespace
{
void AppendItems(wxMenu* menu, std::initializer_list<int> ids)
{
    for (int id : ids)
        AppendMenuItem(menu, id);
}

wxMenuItem* AppendCheck(wxMenu* menu, int id)
{
    return menu->AppendCheckItem(id, GetMenuItemInfo(id).label, wxString());
}

// A submenu entry with an image (loaded before the entry is appended).
void AppendSubMenuWithImage(wxMenu* menu, wxMenu* sub, const wxString& caption, const wxString& image)
{
    wxMenuItem* item = NewMenuItem(menu, wxID_ANY, caption, image);
    item->SetSubMenu(sub);
    menu->Append(item);
}

// Items the program has no target for yet go off, in every submenu; a waiting
// check item is never shown checked.
void DisableWaitingItems(wxMenu* menu)
{
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        if (item->IsSubMenu())
            DisableWaitingItems(item->GetSubMenu());
        else if (!item->IsSeparator() && IsWaitingItem(item->GetId()))
        {
            item->Enable(false);
            if (item->IsCheckable())
                item->Check(false);
        }
    }
}

// The items that need loaded files, by menu; Art's embed and link are extra.
const int kFileItems[] = {
    ID_Menu_Play, ID_Menu_Playlist, ID_Menu_PlaylistDefault, ID_Menu_RescanFiles,
    ID_Menu_CutTag, ID_Menu_CopyTag, ID_Menu_PasteTag, ID_Menu_SyncTags, ID_Menu_Freedb,
    ID_Menu_DeleteAllTags, ID_Menu_DeleteId3v1Tag, ID_Menu_DeleteId3v2Tag,
    ID_Menu_ArtAddBatch, ID_Menu_ArtSaveBatch, ID_Menu_ArtRemoveBatch,
    ID_Menu_LyricsAddBatch, ID_Menu_LyricsRemoveBatch, ID_Menu_LyricsSaveBatch,
    ID_Menu_Upper, ID_Menu_Lower, ID_Menu_CapitalizeFirst, ID_Menu_CapitalizeWords,
    ID_Menu_TrimEnd, ID_Menu_TrimStart, ID_Menu_UnderscoresToSpaces, ID_Menu_SpacesToUnderscores,
    ID_Menu_Find, ID_Menu_Replace, ID_Menu_RowNumber, ID_Menu_RelativeNumber,
    ID_Menu_SelectAll, ID_Menu_UnselectAll, ID_Menu_MoveRowsUp, ID_Menu_MoveRowsDown, ID_Menu_RemoveRows,
};
} // namespace

MainMenu::MainMenu(wxFrame* frame)
{
    build(frame);
    m_tagModeConn = CurrentTagMode::Instance()->changed.connect([this](TagMode mode) { onTagMode(mode); });
}

MainMenu::~MainMenu() = default;

void MainMenu::build(wxFrame* frame)
{
    buildFileMenu();
    buildViewMenu();
    buildEditMenu();
    buildEditTagMenu();
    buildTagModeMenu();
    buildHelpMenu();

    m_menuBar = new wxMenuBar;
    m_menuBar->Append(m_fileMenu, wxS("&File"));
    m_menuBar->Append(m_viewMenu, wxS("&View"));
    m_menuBar->Append(m_editMenu, wxS("&Edit"));
    m_menuBar->Append(m_editTagMenu, wxS("Edit &tag"));
    m_menuBar->Append(m_tagModeMenu, wxS("Tag &mode"));
    m_menuBar->Append(m_helpMenu, wxS("&Help"));
    frame->SetMenuBar(m_menuBar);

    for (size_t i = 0; i < m_menuBar->GetMenuCount(); ++i)
        DisableWaitingItems(m_menuBar->GetMenu(i));
    enableSaveItems(false);
    enableFileItems(false);
}

void MainMenu::buildFileMenu()
{
    m_fileMenu = new wxMenu;
    AppendItems(m_fileMenu, {ID_Menu_OpenFolder});
    m_fileMenu->AppendSeparator();
    AppendItems(m_fileMenu, {ID_Menu_Save, ID_Menu_SaveAll});
    m_fileMenu->AppendSeparator();
    AppendItems(m_fileMenu, {ID_Menu_Playlist, ID_Menu_PlaylistDefault, ID_Menu_Play});
    m_fileMenu->AppendSeparator();
    AppendItems(m_fileMenu, {ID_Menu_Rescan, ID_Menu_RescanFiles});
    m_fileMenu->AppendSeparator();
    AppendItems(m_fileMenu, {ID_Menu_Exit});
}

void MainMenu::buildViewMenu()
{
    m_viewMenu = new wxMenu;
    AppendCheck(m_viewMenu, ID_Menu_FoldersWindow)->Check(true);
    AppendCheck(m_viewMenu, ID_Menu_ProcessorWindow)->Check(true);
    m_viewMenu->AppendSeparator();
    AppendItems(m_viewMenu, {ID_Menu_TagWindow, ID_Menu_EditorWindow, ID_Menu_RenameWindow, ID_Menu_FillTagWindow});
    m_viewMenu->AppendSeparator();
    AppendItems(m_viewMenu, {ID_Menu_TagWindow2, ID_Menu_TagWindow3, ID_Menu_TagWindow4});
    m_viewMenu->AppendSeparator();
    m_encViewMenu = AppendViewEncodingMenu();
    m_viewMenu->Append(wxID_ANY, wxS("&Encoding"), m_encViewMenu);
    AppendItems(m_viewMenu, {ID_Menu_CustomizeColumns});
}

void MainMenu::buildEditMenu()
{
    m_editMenu = new wxMenu;
    AppendItems(m_editMenu, {ID_Menu_Undo, ID_Menu_Redo});
    m_editMenu->AppendSeparator();
    AppendItems(m_editMenu, {ID_Menu_Cut, ID_Menu_Copy, ID_Menu_Paste, ID_Menu_Delete});
    m_editMenu->AppendSeparator();
    AppendItems(m_editMenu, {ID_Menu_MoveRowsUp, ID_Menu_MoveRowsDown, ID_Menu_RemoveRows});
    m_editMenu->AppendSeparator();
    AppendItems(m_editMenu, {ID_Menu_Find, ID_Menu_Replace});
    m_editMenu->AppendSeparator();

    m_caseMenu = new wxMenu;
    AppendItems(m_caseMenu, {ID_Menu_Upper, ID_Menu_Lower, ID_Menu_CapitalizeFirst, ID_Menu_CapitalizeWords});
    m_editMenu->Append(wxID_ANY, wxS("C&hange case"), m_caseMenu);
    m_modifyMenu = new wxMenu;
    AppendItems(m_modifyMenu,
                {ID_Menu_TrimEnd, ID_Menu_TrimStart, ID_Menu_UnderscoresToSpaces, ID_Menu_SpacesToUnderscores});
    m_editMenu->Append(wxID_ANY, wxS("Modi&fy"), m_modifyMenu);
    m_encChangeMenu = AppendChangeEncodingMenu();
    m_encChangeItem = m_editMenu->Append(wxID_ANY, wxS("Change &Encoding"), m_encChangeMenu);
    setChangeEncodingItem(CurrentTagMode::Instance()->mode());

    m_editMenu->AppendSeparator();
    AppendItems(m_editMenu, {ID_Menu_RowNumber, ID_Menu_RelativeNumber});
    m_editMenu->AppendSeparator();
    AppendItems(m_editMenu, {ID_Menu_SelectAll, ID_Menu_UnselectAll});
}

void MainMenu::buildEditTagMenu()
{
    m_editTagMenu = new wxMenu;
    AppendItems(m_editTagMenu, {ID_Menu_CutTag, ID_Menu_CopyTag, ID_Menu_PasteTag});
    m_editTagMenu->AppendSeparator();
    m_deleteTagMenu = new wxMenu;
    AppendItems(m_deleteTagMenu, {ID_Menu_DeleteAllTags, ID_Menu_DeleteId3v1Tag, ID_Menu_DeleteId3v2Tag});
    m_editTagMenu->Append(wxID_ANY, wxS("&Delete tag"), m_deleteTagMenu);
    m_editTagMenu->AppendSeparator();
    m_artMenu = new wxMenu;
    AppendItems(m_artMenu, {ID_Menu_ArtAddBatch, ID_Menu_ArtSaveBatch, ID_Menu_ArtRemoveBatch, ID_Menu_ArtEmbedBatch,
                            ID_Menu_ArtLinkBatch});
    AppendSubMenuWithImage(m_editTagMenu, m_artMenu, wxS("A&rt"), wxS("art_16.png"));
    m_lyricsMenu = new wxMenu;
    AppendItems(m_lyricsMenu, {ID_Menu_LyricsAddBatch, ID_Menu_LyricsRemoveBatch, ID_Menu_LyricsSaveBatch});
    AppendSubMenuWithImage(m_editTagMenu, m_lyricsMenu, wxS("&Lyrics"), wxS("lyrics_16.png"));
    m_editTagMenu->AppendSeparator();
    AppendItems(m_editTagMenu, {ID_Menu_SyncTags, ID_Menu_Freedb});
}

void MainMenu::buildTagModeMenu()
{
    m_tagModeMenu = new wxMenu;
    const int mode = CurrentTagMode::Instance()->mode();
    for (int id : {ID_Menu_TagModeCommon, ID_Menu_TagModeId3v1, ID_Menu_TagModeId3v2})
    {
        wxMenuItem* item = m_tagModeMenu->AppendRadioItem(id, GetMenuItemInfo(id).label, wxString());
        if (id - ID_Menu_TagModeCommon == mode)
            item->Check(true);
    }
}

void MainMenu::buildHelpMenu()
{
    m_helpMenu = new wxMenu;
    AppendItems(m_helpMenu, {ID_Menu_Help});
    AppendCheck(m_helpMenu, ID_Menu_PatternsPrompt)->Check(true);
    m_helpMenu->AppendSeparator();
    AppendItems(m_helpMenu, {ID_Menu_About});
}

void MainMenu::buildSortMenu(wxMenu* sortMenu)
{
    if (!sortMenu || m_sortMenu)
        return;
    m_sortMenu = sortMenu;
    size_t pos = 0;
    m_viewMenu->FindChildItem(ID_Menu_CustomizeColumns, &pos);
    m_viewMenu->Insert(pos, wxID_ANY, wxS("Sort by"), m_sortMenu, wxString());
    enableSortItems(false);
}

void MainMenu::enable(int id, bool enable)
{
    if (wxMenuItem* item = m_menuBar->FindItem(id))
        item->Enable(EnabledUnlessWaiting(id, enable));
}

void MainMenu::enableSaveItems(bool on)
{
    enable(ID_Menu_Save, on);
    enable(ID_Menu_SaveAll, on);
}

void MainMenu::enableFileItems(bool on)
{
    m_fileItemsOn = on;
    for (int id : kFileItems)
        enable(id, on);
    enablePictureLinks();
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
            item->Enable(EnabledUnlessWaiting(item->GetId(), on));
}

void MainMenu::enablePictureLinks()
{
    // Pictures cannot be embedded or linked in an ID3v1 tag.
    const bool on = m_fileItemsOn && CurrentTagMode::Instance()->mode() != Id3v1Tag;
    enable(ID_Menu_ArtEmbedBatch, on);
    enable(ID_Menu_ArtLinkBatch, on);
}

void MainMenu::setChangeEncodingItem(TagMode mode)
{
    switch (mode)
    {
    case CommonTag:
        m_encChangeItem->Enable(false);
        m_encChangeItem->SetItemLabel(wxS("Change &Encoding"));
        break;
    case Id3v1Tag:
        m_encChangeItem->Enable(true);
        m_encChangeItem->SetItemLabel(wxS("Change &Encoding"));
        break;
    case Id3v2Tag:
        m_encChangeItem->Enable(true);
        m_encChangeItem->SetItemLabel(wxS("Change &Charset"));
        break;
    default:
        break;
    }
}

void MainMenu::onTagMode(TagMode mode)
{
    if (mode != CommonTag && mode != Id3v1Tag && mode != Id3v2Tag)
        return;
    setChangeEncodingItem(mode);
    enablePictureLinks();
}

int MainMenu::updateViewEncMenu(int id)
{
    for (int recent = ID_Menu_Enc_Recent1; recent <= ID_Menu_Enc_Default; ++recent)
        if (wxMenuItem* item = m_encViewMenu->FindChildItem(recent))
            item->Check(false);

    const RecentEncodings::Choice choice = m_encViewRecent.choose(id);
    if (choice.changed)
    {
        for (int recent = ID_Menu_Enc_Recent1; recent <= ID_Menu_Enc_Default; ++recent)
            if (m_encViewMenu->FindChildItem(recent))
                m_encViewMenu->Destroy(recent);
        m_encViewMenu->InsertCheckItem(0, ID_Menu_Enc_Default, GetEncodingDescription(ID_Menu_Enc_Default));
        const std::vector<int>& list = m_encViewRecent.list();
        for (size_t i = 0; i < list.size(); ++i)
            m_encViewMenu->InsertCheckItem(i + 1, ID_Menu_Enc_Recent1 + static_cast<int>(i),
                                           GetEncodingDescription(list[i]));
    }
    wxMenuItem* item = m_encViewMenu->FindChildItem(choice.checked);
    wxASSERT_MSG(item && item->IsCheckable(), wxS("item && item->IsCheckable()"));
    if (item && item->IsCheckable())
        item->Check(true);
    return choice.apply;
}
