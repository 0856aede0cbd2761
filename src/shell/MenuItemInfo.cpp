#include "shell/MenuItemInfo.h"

#include <wx/menu.h>

#include "CommandIds.h"
#include "shell/Encodings.h"
#include "shell/ItemTable.h"
#include "shell/MenuItems.h"

namespace
{
struct CommandItem
{
    int id;
    const wchar_t* label;
    const wchar_t* image;
};

const CommandItem kCommandItems[] = {
    {6002, L"&Open folder...\tCtrl+O", L"open16.png"},
    {5003, L"&Save selected files\tCtrl+S", L"save16.png"},
    {6000, L"Save &all files\tCtrl+Shift+S", L"saveall16.png"},
    {6003, L"&Play selected files\tCtrl+P", L"play16.png"},
    {6001, L"&Rescan folder", L"refresh16.png"},
    {5006, L"E&xit\tAlt+X", L""},
    {6013, L"&Folders window\tF5", L""},
    {6014, L"&Processor window\tF6", L""},
    {6015, L"&Tag window", L"tag_16.png"},
    {6016, L"&Editor window", L"editor_16.png"},
    {6017, L"&Rename files window", L"filenamebytag_16.png"},
    {6018, L"Tags by file&names window", L"tagbyfilename_16.png"},
    {6028, L"&Customize columns...", L"columns16.png"},
    {6034, L"&UPPER\tCtrl+U", L""},
    {6035, L"lo&wer\tCtrl+Shift+U", L""},
    {6036, L"&Capitalize first letter\tCtrl+W", L""},
    {6037, L"Capitalize First Letter In &All Words\tCtrl+Shift+W", L""},
    {6039, L"Remove spaces at &end\tCtrl+R", L""},
    {6038, L"Remove spaces at &start\tCtrl+Shift+R", L""},
    {6041, L"Replace &underscores with spaces\tCtrl+L", L""},
    {6040, L"Replace s&paces with underscores\tCtrl+Shift+L", L""},
    {6008, L"&Undo\tCtrl+Z", L"undo16.png"},
    {6009, L"&Redo\tCtrl+Y", L"redo16.png"},
    {5031, L"Cu&t\tCtrl+X", L"cut16.png"},
    {5032, L"&Copy\tCtrl+C", L"copy16.png"},
    {5033, L"&Paste\tCtrl+V", L"paste16.png"},
    {5034, L"&Delete", L"delete16.png"},
    {5035, L"&Find...\tCtrl+F", L"find16.png"},
    {5039, L"Rep&lace...\tCtrl+H", L"replace16.png"},
    {6005, L"Assign r&ow number\tCtrl+2", L"rownum16.png"},
    {6006, L"Assign r&elative number\tCtrl+1", L"relnum16.png"},
    {5037, L"&Select all\tCtrl+A", L""},
    {6007, L"&Unselect all\tCtrl+N", L""},
    {6042, L"&All tags", L"deletetag16.png"},
    {6043, L"ID3v&1 tag", L"deletetagv116.png"},
    {6044, L"ID3v&2 tag", L"deletetagv216.png"},
    {6010, L"Cu&t tag\tCtrl+Shift+X", L"cuttag16.png"},
    {6011, L"&Copy tag\tCtrl+Shift+C", L"copytag16.png"},
    {6012, L"&Paste tag\tCtrl+Shift+V", L"pastetag16.png"},
    {6029, L"&Synchronize tags...\tCtrl+Shift+Q", L"sync16.png"},
    {6031, L"&General\tF2", L""},
    {6032, L"ID3v&1\tF3", L""},
    {6033, L"ID3v&2\tF4", L""},
    {6046, L"&Help...\tF1", L"help_16.png"},
    {6045, L"&Patterns prompt...\tShift+F1", L""},
    {5014, L"&About...", L"lvx_16.png"},
    {6049, L"Copy ID3v&1 to ID3v2", L"sync_v1tov2_16.png"},
    {6050, L"Copy ID3v&2 to ID3v1", L"sync_v2tov1_16.png"},
    {6051, L"Copy ID3v1 and ID3v2 &mutually", L"sync_mutual_16.png"},
    {6052, L"Apply", L""},
    {6053, L"Get album tags from CDDB...\tCtrl+Shift+D", L"web_16.png"},
    {6055, L"Move rows up\tCtrl+J", L"moveup_16.png"},
    {6056, L"Move rows down\tCtrl+K", L"movedown_16.png"},
    {6057, L"Remove rows\tCtrl+D", L"deleterow_16.png"},
    {6004, L"Rescan selected files", L"refreshfiles_16.png"},
    {6019, L"Tag window &2", L"tag_16.png"},
    {6020, L"Tag window &3", L"tag_16.png"},
    {6021, L"Tag window &4", L"tag_16.png"},
    {6172, L"&Add pictures", L"art_add_all_16.png"},
    {6173, L"&Delete all pictures", L"art_delete_all_16.png"},
    {6174, L"&Link all pictures", L"art_link_all_16.png"},
    {6175, L"&Save all pictures", L"art_save_all_16.png"},
    {6176, L"&Embed all pictures", L"art_embed_all_16.png"},
    {6180, L"Load lyrics", L"lyrics_add_16.png"},
    {6181, L"Delete lyrics", L"lyrics_delete_all_16.png"},
    {6182, L"Save lyrics", L"lyrics_save_all_16.png"},
    {6188, L"Create playlist...", L"playlist_16.png"},
    {6189, L"Create playlist by default", L"playlist_default_16.png"},
};

// The command items, then the view items and the change items 73 above them with
// the same captions, then "Default" and "Go by URL".
ItemTable<MenuItemInfo> MakeMiiMap()
{
    ItemTable<MenuItemInfo> table(L"MiiMap.count(id)");
    for (const CommandItem& item : kCommandItems)
        table.add(item.id, MenuItemInfo{item.label, item.image});
    for (int n = 1; n <= kEncodingCount; ++n)
        table.add(ID_Menu_Enc_Min - 1 + n, MenuItemInfo{EncodingCaption(n), wxString()});
    for (int n = 1; n <= kEncodingCount; ++n)
        table.add(ID_Menu_ChangeEnc_Min - 1 + n, MenuItemInfo{EncodingCaption(n), wxString()});
    table.add(ID_Menu_Enc_Default, MenuItemInfo{wxS("Default"), wxString()});
    table.add(ID_Menu_GoByUrl, MenuItemInfo{wxS("Go by URL"), wxS("go_url_16.png")});
    return table;
}

const ItemTable<MenuItemInfo>& MiiMap()
{
    static const ItemTable<MenuItemInfo> table = MakeMiiMap();
    return table;
}

wxMenuItem* MakeItem(wxMenu* menu, int id)
{
    const MenuItemInfo& info = GetMenuItemInfo(id);
    return NewMenuItem(menu, id, info.label, info.image);
}
} // namespace

const MenuItemInfo& GetMenuItemInfo(int id)
{
    return MiiMap().get(id);
}

bool HasMenuItemInfo(int id)
{
    return MiiMap().has(id);
}

int MenuItemInfoCount()
{
    return static_cast<int>(MiiMap().ids().size());
}

const std::vector<int>& MenuItemIds()
{
    return MiiMap().ids();
}

wxMenuItem* AppendMenuItem(wxMenu* menu, int id)
{
    return menu->Append(MakeItem(menu, id));
}

wxMenuItem* InsertGoByUrlItem(wxMenu* menu)
{
    return menu->Insert(0, MakeItem(menu, ID_Menu_GoByUrl));
}

wxMenuItem* AppendDefaultEncodingItem(wxMenu* menu)
{
    return menu->AppendCheckItem(ID_Menu_Enc_Default, GetMenuItemInfo(ID_Menu_Enc_Default).label, wxString());
}
