#pragma once

#include <memory>
#include <vector>

#include "panels/processor/RenamePreview.h"

class FilesChanger;
class TaskFillTag;

// The fill page's options, as Apply and the preview take them.
struct FillOptions
{
    int caseMode = 0;                 // CaseMode (StringUtils.h)
    bool underscoresToSpaces = false;
    bool onlyBlank = false;           // only blank fields are written
};

// The task Apply runs for the pattern with the options.
std::unique_ptr<TaskFillTag> MakeFillTask(TagMode mode, const wxString& pattern, const FillOptions& options);

// What the fill preview shows for one file, without windows: the first three fields
// the task's pattern reads out of the file name, each with the value Apply writes
// into the field when it is blank (the only-blank option is Apply's business), as the
// task's mode reads it back: in the general view the ID3v2 half, in Unicode; a field
// the ID3v1 view keeps as 8-bit text shows the value as stored in the view encoding
// and read back, a character the encoding lacks as "?".
// No rows for a name that does not match.
std::vector<PreviewRow> FillPreviewRows(const FilesChanger& changer, int fnum, const TaskFillTag& task);
