#include "shell/ToolItemInfo.h"

#include <wx/aui/auibar.h>
#include <wx/toolbar.h>

#include "shell/ItemTable.h"
#include "shell/Resources.h"

namespace
{
struct ToolItem
{
    int id;
    const wchar_t* label;
    const wchar_t* image;
    const wchar_t* tooltip;
};

const ToolItem kMainTools[] = {
    {5003, L"Save", L"save24.png", L"Save selected files"},
    {6000, L"Save all", L"saveall24.png", L"Save all files"},
    {6001, L"Rescan folder", L"refresh24.png", L"Rescan folder"},
    {6003, L"Play", L"play24.png", L"Play selected files"},
    {6008, L"Undo", L"undo24.png", L"Undo"},
    {6009, L"Redo", L"redo24.png", L"Redo"},
    {5031, L"Cut", L"cut24.png", L"Cut"},
    {5032, L"Copy", L"copy24.png", L"Copy"},
    {5033, L"Paste", L"paste24.png", L"Paste"},
    {6011, L"CopyTag", L"copytag24.png", L"Copy tag"},
    {6010, L"CutTag", L"cuttag24.png", L"Cut tag"},
    {6012, L"PasteTag", L"pastetag24.png", L"Paste tag"},
    {6013, L"Folders window", L"folders_24.png", L"Folders window"},
    {6014, L"Processor window", L"processor_24.png", L"Processor window"},
    {6055, L"Move rows up", L"moveup_24.png", L"Move selected rows up"},
    {6056, L"Move rows down", L"movedown_24.png", L"Move selected rows down"},
};

const ToolItem kPaneTools[] = {
    {6022, L"Current tag", L"viewcurrenttag_16.png", L"Current tag"},
    {6023, L"General tag", L"viewcommontag_16.png", L"General tag"},
    {6024, L"ID3v1 tag", L"viewid3v1tag_16.png", L"ID3v1 tag"},
    {6025, L"ID3v2 tag", L"viewid3v2tag_16.png", L"ID3v2 tag"},
    {6026, L"Art", L"cover_16.png", L"Art"},
    {6027, L"Lyrics", L"lyrics_16.png", L"Lyrics"},
    {6165, L"Add pictures", L"art_add_16.png", L"Add pictures"},
    {6167, L"Delete picture", L"art_delete_16.png", L"Delete selected pictures"},
    {6166, L"Delete all pictures", L"art_delete_all_16.png", L"Delete all pictures"},
    {6168, L"Edit picture", L"art_edit_16.png", L"Edit picture properties"},
    {6169, L"Link picture", L"art_link_16.png", L"Link selected pictures"},
    {6170, L"Save pictures", L"art_save_16.png", L"Save selected pictures"},
    {6171, L"Embed picture", L"art_embed_16.png", L"Embed selected pictures"},
    {6177, L"Load lyrics", L"lyrics_add_16.png", L"Load lyrics"},
    {6179, L"Delete lyrics", L"lyrics_delete_16.png", L"Delete lyrics"},
    {6178, L"Save lyrics", L"lyrics_save_16.png", L"Save lyrics"},
    {6186, L"Align left", L"text_align_left_16.png", L"Align left"},
    {6187, L"Align center", L"text_align_center_16.png", L"Align center"},
    {6183, L"Save changes to tag", L"disk_16.png", L"Save changes to tag"},
    {6184, L"Undo", L"undo16.png", L"Undo Ctrl+Shift+Z"},
    {6185, L"Redo", L"redo16.png", L"Redo Ctrl+Shift+Y"},
};

template <size_t N>
ItemTable<ToolItemInfo> MakeTable(const ToolItem (&items)[N], const wchar_t* condition)
{
    ItemTable<ToolItemInfo> table(condition);
    for (const ToolItem& item : items)
        table.add(item.id, ToolItemInfo{item.label, item.image, item.tooltip});
    return table;
}

const ItemTable<ToolItemInfo>& TiiMap()
{
    static const ItemTable<ToolItemInfo> table = MakeTable(kMainTools, L"TiiMap.count(id)");
    return table;
}

const ItemTable<ToolItemInfo>& TiiMap16()
{
    static const ItemTable<ToolItemInfo> table = MakeTable(kPaneTools, L"TiiMap16.count(id)");
    return table;
}

void AddMainTool(wxToolBar* bar, int id, wxItemKind kind)
{
    const ToolItemInfo& info = GetToolItemInfo(id);
    bar->AddTool(id, info.label, LoadPngResource(info.image), wxNullBitmap, kind, info.tooltip, wxString());
}

void AddPaneTool(wxAuiToolBar* bar, int id, wxItemKind kind)
{
    const ToolItemInfo& info = GetToolItemInfo16(id);
    bar->AddTool(id, info.label, LoadPngResource(info.image), wxNullBitmap, kind, info.tooltip, wxString(),
                 nullptr);
}
} // namespace

const ToolItemInfo& GetToolItemInfo(int id)
{
    return TiiMap().get(id);
}

const ToolItemInfo& GetToolItemInfo16(int id)
{
    return TiiMap16().get(id);
}

const std::vector<int>& ToolItemIds()
{
    return TiiMap().ids();
}

const std::vector<int>& ToolItemIds16()
{
    return TiiMap16().ids();
}

void AddToolBarTool(wxToolBar* bar, int id)
{
    AddMainTool(bar, id, wxITEM_NORMAL);
}

void AddToolBarCheckTool(wxToolBar* bar, int id)
{
    AddMainTool(bar, id, wxITEM_CHECK);
}

void AddSmallTool(wxAuiToolBar* bar, int id)
{
    AddPaneTool(bar, id, wxITEM_NORMAL);
}

void AddSmallRadioTool(wxAuiToolBar* bar, int id)
{
    AddPaneTool(bar, id, wxITEM_RADIO);
}
