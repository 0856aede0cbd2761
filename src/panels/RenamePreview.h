#pragma once

#include <utility>
#include <vector>
#include <wx/string.h>

#include "tag/MP3FieldCode.h"

class FilesChanger;
class TaskRename;

// What the rename preview shows for one file, without windows.

// A row under the name: a field's display name with ":", and the file's value.
using PreviewRow = std::pair<wxString, wxString>;

// The name the task gives the file, options included, as Apply writes it ("%#"
// gives nothing); the present name when the file would keep it.
wxString PreviewName(const FilesChanger& changer, int fnum, const TaskRename& task);

// The first three fields the pattern uses (the file name left out), with the file's
// values in the mode as the grid shows them (ID3v1 text read in the view encoding).
std::vector<PreviewRow> PreviewRows(const FilesChanger& changer, int fnum, const wxString& pattern, TagMode mode);
