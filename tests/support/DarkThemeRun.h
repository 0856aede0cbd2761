#pragma once

#include <map>
#include <string>
#include <wx/colour.h>
#include <wx/image.h>

// What a user sees under the light theme the tests run with, compared with what the
// same window shows under a dark one (GTK_THEME=Adwaita:dark, built into GTK 3). The
// toolkit takes its theme when it starts, so the dark pictures come from the same test
// run again in a child process of the test program, on the same display:
//
//     const Pictures light = {{"cell", CaptureWindow(...)}, ...};
//     const Pictures dark = PicturesUnderDarkTheme(light);
//     if (InDarkThemeRun())
//         return;
//     ...compare light and dark...
//
// The child runs the test's checks too; a failure there fails the test.

using Pictures = std::map<std::string, wxImage>;

// Whether this process is the dark theme's run of a test.
bool InDarkThemeRun();
// In the test's own run: runs the calling test again under the dark theme and returns
// the pictures that run took, by name (a picture missing is a failure of the test).
// In the dark theme's run: hands `pictures` to the first run and returns them.
Pictures PicturesUnderDarkTheme(const Pictures& pictures);

// A picture's measures: its background (the colour most of its pixels have) and its
// ink (of the pixels far from the background, the one farthest), as lightness from 0
// (black) to 1 (white).
struct Ink
{
    double background = 0;
    double ink = 0;
    wxColour backgroundColour;
    // How far the ink stands from the background.
    double contrast() const { return ink > background ? ink - background : background - ink; }
};
Ink InkOf(const wxImage& picture);
double Lightness(const wxColour& colour);
