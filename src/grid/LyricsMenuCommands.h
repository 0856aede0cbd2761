#pragma once

// The Lyrics menu's batches (load into the cursor row's file, remove over the
// selection, save into a folder), for the main window's menu handlers.

// Whether the item of that id can run now: the grid shows files and no long
// operation runs. False for other ids.
bool IsLyricsMenuBatchEnabled(int id);
// Runs the batch of the item over FilesTableCtrl's selections and hands it to the
// undo history when it changed something (the save batch is never recorded).
// False when it did not run or changed nothing.
bool RunLyricsMenuBatch(int id);
