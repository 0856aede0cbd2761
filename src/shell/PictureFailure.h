#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxDC;

// What a view shows in a picture's place when the picture decoder could not decode it:
// "Cannot be shown: " and the reason, in lines broken between words, centred in `area`
// in the DC's font and in `colour`.
void DrawPictureFailure(wxDC& dc, const wxRect& area, const wxString& failure, const wxColour& colour);
