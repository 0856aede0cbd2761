#pragma once

#include <wx/colour.h>

// Colours the program draws with itself, taken from the theme in force: shades of the
// list background (wxSYS_COLOUR_LISTBOX) a part of the way towards the list's text.
// On a light theme a shade is darker than the background, on a dark theme lighter,
// and the theme's text stays readable on the background shades. They are read at
// each use, so they follow a change of theme.

// The list background `towardsText` of the way to the list text (0: the background,
// 1: the text).
wxColour ListShade(double towardsText);
// The background of rows and cells set apart from the others: the files grid's
// stripe, the read-only columns of the present tracks.
wxColour StripeColour();
// A grey text that says there is nothing to write ("<don't change>"): dimmer than the
// list text, readable on the list background.
wxColour HintTextColour();
// The list's own background and text.
wxColour ListBackgroundColour();
wxColour ListTextColour();
