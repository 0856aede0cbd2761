#pragma once

// The Art menu's batches (add, remove, save, link and embed pictures) over the
// files grid's selection, for the main window's menu and tool handlers.

// Whether the item of that id can run now: the grid shows files, no long operation
// runs, and link and embed only outside Id3v1Tag mode. False for other ids.
bool IsArtMenuBatchEnabled(int id);
// Runs the batch of the item with FilesTableCtrl's selections and hands it to the
// undo history when it changed something (the save batch is never recorded).
// False when it did not run or changed nothing.
bool RunArtMenuBatch(int id);
