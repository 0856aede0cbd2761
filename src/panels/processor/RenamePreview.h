#pragma once

#include <memory>
#include <utility>
#include <vector>
#include <wx/string.h>

#include "tag/MP3FieldCode.h"

class FilesChanger;
class TaskRename;

// What the rename preview shows for one file, without windows.

// A row under the name: a field's display name with ":", and the file's value.
using PreviewRow = std::pair<wxString, wxString>;

// The rename page's options, as Apply and the preview take them.
struct RenameOptions
{
    int caseMode = 0;                   // CaseMode (StringUtils.h)
    bool spacesToUnderscores = false;
    int maxLength = 0;                  // 0: no limit
    std::vector<MP3FieldCode> required; // a file with one of them empty keeps its name
};

// The task Apply runs for the pattern with the options.
std::unique_ptr<TaskRename> MakeRenameTask(TagMode mode, const wxString& pattern, const RenameOptions& options);

// A file name holds at most 255 bytes and the length option is at most 512
// characters: the preview reads no more than this of a field value.
constexpr size_t kPreviewValueLimit = 1024;

// The name the task gives the file, options included, as Apply writes it ("%#"
// gives nothing); the present name when the file would keep it (a required field
// is empty, or the pattern gives no name). A name built from a value longer than
// kPreviewValueLimit, which no file name can be, is built from the value's start
// and ends in "...".
wxString PreviewName(const FilesChanger& changer, int fnum, const TaskRename& task);

// The first three fields the pattern uses (the file name left out), with the file's
// values in the mode as the grid shows them (ID3v1 text read in the view encoding),
// each its first line, cut to kPreviewValueLimit characters.
std::vector<PreviewRow> PreviewRows(const FilesChanger& changer, int fnum, const wxString& pattern, TagMode mode);
