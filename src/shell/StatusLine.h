#pragma once

#include <cstdint>
#include <wx/string.h>

class wxFrame;
class wxStatusBar;

// The main frame's status line: five raised fields of widths -1, 96, 176, 80 and 24:
// the loaded folder, the number of shown files, their size and duration, the tag mode
// and nothing beside the size grip. Attached to the frame, which owns it; field 3
// shows the current tag mode from the start.
wxStatusBar* CreateStatusLine(wxFrame* frame);

// Writes the name of the current tag mode into field 3 (empty for the current-tag mode).
void ShowTagMode(wxStatusBar* bar);

// The texts of fields 1 and 2: "3 Files" and "2.86 Mb (1:01:02)" from the number of
// shown files, their total size in KB and total duration in ms; two empty texts when
// no file is loaded at all.
struct StatusTotals
{
    wxString files;
    wxString sizeAndDuration;
};
StatusTotals FormatStatusTotals(int shownFiles, int64_t sizeKb, int64_t durationMs, bool anyLoaded);
void ShowTotals(wxStatusBar* bar, const StatusTotals& totals);

// The window title with the modified marker " *" (a blank and an asterisk): a new
// title keeps the marker of the current one; MarkTitle adds it once or takes it off.
// Only the last character is looked at.
wxString TitleKeepingMarker(const wxString& current, const wxString& title);
wxString MarkTitle(const wxString& title, bool modified);
