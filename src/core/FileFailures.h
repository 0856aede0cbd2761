#pragma once

#include <vector>
#include <wx/string.h>

class MP3File;
struct FileNote;
struct SaveNote;

// The texts that tell the user which files a load or a save could not handle
// and why, one line per file.

// A name or path as cells and messages show it: each line break ("\r\n", "\n" or
// "\r") as "⏎", so one name stays on one line. The file keeps its name.
wxString ShownName(const wxString& name);

// What a load or a save shows while it waits for another window of this program
// that saves the file at `path` (the file's name alone).
wxString WaitingForSaveText(const wxString& path);

// `header`, then the first five lines and "... and N more." for the rest.
wxString FileListMessage(const wxString& header, const std::vector<wxString>& lines);

// Why the last save of `file` failed, from MP3File::lastFailure() ("open:
// Operation not permitted"), with what it means where the system's words do not
// say it: a new name that was refused (`newName`, the name the save was to give
// the file; empty when none), a folder the program may not write, a file too
// short for an ID3v1 tag.
wxString SaveFailureReason(const MP3File& file, const wxString& newName);

// What a save that succeeded left out of a file, in the user's words: "saved without
// the chapter list (CHAP, CTOC), which an ID3v2.3 tag cannot hold".
wxString SaveNoteText(const SaveNote& note);

// Whether a note of a save that succeeded tells what was left out of the file
// (else it tells what happened beside the save, as a folder not synced).
bool IsLeftOutNote(const SaveNote& note);

// What a save that failed left the file with, to follow its reason: "it could not
// be given its name back and is now named ...", "its old content could not be put
// back ...". `path` is the file's path, the names beside it are shown alone.
wxString FailureNoteText(const SaveNote& note, const wxString& path);

// The message part naming the files saved whose folder could not be synced
// afterwards, one line each ("path: Input/output error").
wxString UnsyncedFoldersMessage(const std::vector<wxString>& lines);

// The message part naming the folders whose disk refuses file locks (a network
// or FUSE disk), found by the saves (SaveNote::NoLocks), each folder once while the
// program runs: those where the user's lock keeps this program's windows apart,
// then those where no lock file of the user's could be had either.
wxString NoLocksMessage(const std::vector<SaveNote>& notes);

// The parts of a load's message that tell of interrupted saves found (one part per
// kind: files put back, files left as they are with the old content kept beside
// them, files that may be damaged), joined by blank lines; empty when none.
wxString LoadNotesMessage(const std::vector<FileNote>& notes);

// The message part naming the files saved with something left out, one line each
// ("path: what was left out").
wxString SavedWithNotesMessage(const std::vector<wxString>& lines);

// What Stop during a save says: "Stopped: 12 of 40 files were saved; the other 28
// stay modified." (`total` counts the files that were to be saved).
wxString StoppedSaveMessage(size_t saved, size_t total);
