/*
 * Builds the frame's five-field status bar, formats the texts written into it, and puts the
 * modified marker on the window title or keeps it there. The StatusField values choose the field
 * for each text, so the widths and styles arrays in CreateStatusLine must keep that same order.
 */
#include "shell/StatusLine.h"

#include <wx/frame.h>
#include <wx/statusbr.h>

#include "core/StringUtils.h"
#include "tag/CurrentTagMode.h"
#include "tag/FieldService.h"
#include "tag/Text8bit.h"

namespace
{
enum StatusField
{
    FolderField = 0,
    FilesField = 1,
    TotalsField = 2,
    TagModeField = 3,
    GripField = 4,
    FieldCount = 5
};
} // namespace

wxStatusBar* CreateStatusLine(wxFrame* frame)
{
    auto* bar = new wxStatusBar(frame, 0, wxST_SIZEGRIP | wxFULL_REPAINT_ON_RESIZE, wxS("status_line"));
    // The -1 width lets the folder field take whatever room the fixed-width fields leave.
    const int widths[FieldCount] = {-1, 96, 176, 80, 24};
    const int styles[FieldCount] = {wxSB_RAISED, wxSB_RAISED, wxSB_RAISED, wxSB_RAISED, wxSB_RAISED};
    bar->SetFieldsCount(FieldCount, widths);
    bar->SetStatusStyles(FieldCount, styles);
    frame->SetStatusBar(bar);
    // Menus and tools have no help texts: showing them would only blank the folder
    // field, which a late highlight (after the menu closed) left blank.
    frame->SetStatusBarPane(-1);
    ShowTagMode(bar);
    return bar;
}

void ShowTagMode(wxStatusBar* bar)
{
    bar->SetStatusText(CurrentTagMode::Instance()->name(), TagModeField);
}

StatusTotals FormatStatusTotals(int shownFiles, int64_t sizeKb, int64_t durationMs, bool anyLoaded)
{
    // With nothing loaded, both strings are empty, so ShowTotals blanks fields 1 and 2.
    if (!anyLoaded)
        return {};
    // 64-bit all the way: 32-bit milliseconds end after some 596 hours.
    return {FormatInt(shownFiles) + wxS(" Files"),
            FormatSizeKb(sizeKb) + wxS(" (") + FormatDuration(FormatInt(durationMs)) + wxS(")")};
}

void ShowTotals(wxStatusBar* bar, const StatusTotals& totals)
{
    bar->SetStatusText(totals.files, FilesField);
    bar->SetStatusText(totals.sizeAndDuration, TotalsField);
}

wxString TitleKeepingMarker(const wxString& current, const wxString& title)
{
    // Any trailing asterisk passes the marker on: a current "A *" with the new title "B" gives "B
    // *".
    return current.EndsWith(wxS("*")) ? title + wxS(" *") : title;
}

wxString MarkTitle(const wxString& title, bool modified)
{
    const bool marked = title.EndsWith(wxS("*"));
    if (modified && !marked)
        return title + wxS(" *");
    if (!modified && marked)
        return title.Left(title.length() >= 2 ? title.length() - 2 : 0);
    return title;
}
