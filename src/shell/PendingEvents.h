#pragma once

#include <wx/event.h>

// Lets the toolkit dispatch the events waiting now, of these categories, from inside
// work that runs on the GUI thread (a loop over files, a wait for a server), so the
// window repaints and, with user input among the categories, a Stop button works.
// Outside the main loop (start-up, tests) a loop is made for the call. Nothing
// happens inside another such dispatch (nested yields are not run).
void DispatchPendingEvents(long categories = wxEVT_CATEGORY_ALL);

// True inside such a dispatch (or any other yield of the active loop).
bool DispatchingEvents();
