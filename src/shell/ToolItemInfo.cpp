/*
 * Builds two lookup tables of tool looks from the shared command records and adds tools to tool
 * bars from them. MakeTable selects either the large or the small tool entry through a member
 * pointer, so one list of records feeds both tables. The getters and the Add functions only read
 * these tables.
 */
#include "shell/ToolItemInfo.h"

#include <wx/aui/auibar.h>
#include <wx/toolbar.h>

#include "shell/CommandTable.h"
#include "shell/ItemTable.h"
#include "shell/Resources.h"

namespace
{
// The records' tools of one kind, in table order.
ItemTable<ToolItemInfo> MakeTable(ToolItemInfo CommandRecord::*tool, const wchar_t* condition)
{
    ItemTable<ToolItemInfo> table(condition);
    for (const CommandRecord& record : CommandRecords())
        if (!(record.*tool).label.empty())
            table.add(record.id, record.*tool);
    return table;
}

const ItemTable<ToolItemInfo>& TiiMap()
{
    // The table is built once, on the first call, so CommandRecords must be ready before any tool
    // is looked up.
    static const ItemTable<ToolItemInfo> table = MakeTable(&CommandRecord::tool, L"TiiMap.count(id)");
    return table;
}

const ItemTable<ToolItemInfo>& TiiMap16()
{
    static const ItemTable<ToolItemInfo> table = MakeTable(&CommandRecord::smallTool, L"TiiMap16.count(id)");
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
