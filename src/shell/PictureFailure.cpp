/*
 * Word-wraps a failure message to the width of a rectangle and draws it centred, clipped to that
 * rectangle.
 */
#include "shell/PictureFailure.h"

#include <wx/arrstr.h>
#include <wx/dc.h>

void DrawPictureFailure(wxDC& dc, const wxRect& area, const wxString& failure, const wxColour& colour)
{
    const int width = area.width - 8;
    wxString lines, line;
    for (const wxString& word : wxSplit(wxS("Cannot be shown: ") + failure, wxS(' '), 0))
    {
        const wxString longer = line.empty() ? word : line + wxS(" ") + word;
        // A line's first word is always taken, so a word that is too long is not broken and stands
        // on a line of its own.
        if (!line.empty() && dc.GetTextExtent(longer).x > width)
        {
            lines += line + wxS("\n");
            line = word;
        }
        else
            line = longer;
    }
    dc.SetTextForeground(colour);
    wxDCClipper clip(dc, area);
    dc.DrawLabel(lines + line, area, wxALIGN_CENTER);
}
