#pragma once

class wxFrame;
class wxToolBar;

// The main tool bar under the menu bar: sixteen tools in five groups from the
// main tool table, Folders and Processor window as toggled check tools. Save, Save
// all, Play, the tag clipboard and the row moves start disabled, as do tools that
// are waiting (WaitingItems.h). Attached to the frame, which owns it.
wxToolBar* CreateMainToolBar(wxFrame* frame);

// Play, the tag clipboard and the row moves: the tools that need loaded files.
void EnableFileTools(wxToolBar* bar, bool enable);
// Save and Save all.
void EnableSaveTools(wxToolBar* bar, bool enable);
