#pragma once

#include <vector>
#include <wx/string.h>

class wxAuiToolBar;
class wxToolBar;

// What a tool looks like: its short label, the name of its image (24 pixels for the
// main tool bar, 16 for the pane tool bars; never empty) and its tooltip.
struct ToolItemInfo
{
    wxString label;
    wxString image;
    wxString tooltip;
};

// The record of a command id among the main tool bar's tools (16 records) and among
// the pane tool bars' tools (21 records). An id the table does not hold is a caller's
// error; the table's first record ("Save", "Current tag") is returned for it.
const ToolItemInfo& GetToolItemInfo(int id);
const ToolItemInfo& GetToolItemInfo16(int id);
// The ids of each table in table order.
const std::vector<int>& ToolItemIds();
const std::vector<int>& ToolItemIds16();

// Add a tool of the main tool bar from its record: label, 24-pixel image, the tooltip
// as short help, no long help. The check tool toggles.
void AddToolBarTool(wxToolBar* bar, int id);
void AddToolBarCheckTool(wxToolBar* bar, int id);
// Add a tool of a pane tool bar from its record, with the 16-pixel image.
void AddSmallTool(wxAuiToolBar* bar, int id);
void AddSmallRadioTool(wxAuiToolBar* bar, int id);
