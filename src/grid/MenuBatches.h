#pragma once

#include <functional>
#include <memory>

class Command;
class FilesChanger;
class FilesTableCtrl;

// The Art and Lyrics menus' batches run over the files table's selections.

// Whether a batch can run now: the files table shows rows and no long operation runs.
bool FilesTableReadyForBatch();
// Ends cell editing, builds the batch with `make`, executes it and hands it to the
// undo history when it changed something. False when it did not run or changed nothing.
bool RunFilesTableBatch(const std::function<std::unique_ptr<Command>(FilesChanger&, FilesTableCtrl&)>& make);
