#pragma once

#include <vector>
#include <wx/string.h>

class MP3File;

// The texts that tell the user which files a load or a save could not handle
// and why, one line per file.

// A name or path as cells and messages show it: each line break ("\r\n", "\n" or
// "\r") as "⏎", so one name stays on one line. The file keeps its name.
wxString ShownName(const wxString& name);

// `header`, then the first five lines and "... and N more." for the rest.
wxString FileListMessage(const wxString& header, const std::vector<wxString>& lines);

// Why the last save of `file` failed, from MP3File::lastFailure() ("open:
// Operation not permitted"), with what it means where the system's words do not
// say it: a new name that was refused (`newName`, the name the save was to give
// the file; empty when none), a folder the program may not write, a file too
// short for an ID3v1 tag.
wxString SaveFailureReason(const MP3File& file, const wxString& newName);
