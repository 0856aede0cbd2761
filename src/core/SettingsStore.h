#pragma once

#include <chrono>
#include <memory>
#include <wx/string.h>

class wxFileConfig;

// The per-user settings file: <config dir>/<app>/<app>.conf, where the config dir is
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
wxString SettingsFilePath(const wxString& appName);

// Opens a settings file as the program uses it: no environment-variable expansion, its
// folder created (mode 0700) when missing, and the file made mode 0600 at every write,
// whatever its mode was, except that a file its owner may not write (read-only, the
// user's wish) is never written, only made readable by its owner alone. The toolkit's
// messages about the file are never shown. A file that cannot be read whole (a line
// that is no setting, a file that cannot be opened) is set aside under the first free
// name of "<path>.bad", "<path>.bad2", ... and the store starts empty; when it cannot
// be moved, or its folder cannot be made, the store starts empty and writes nothing.
// Either way `notice` (when given) receives what the user is to be told. A write
// (Flush, and when the store is deleted) reads the file as it is then and puts into it
// only the keys the store changed since its last write (written with another value,
// deleted, or in a deleted group), so edits made to the file meanwhile stay; it writes
// a new file and renames it over the old one, under this program's lock (the kind a
// save of a file takes), which another store's write of the file waits for (10 s at
// most), as it waits for another program's lock. A symbolic link is written through:
// its file takes the content and the link stays. A file that cannot be read by then is
// set aside as at the start and the store is written whole (said on the standard error
// output). A write that fails (another window of this program, or another program,
// kept the file locked; the disk failed) says so on the standard error output, once
// per store, and keeps the store's changed keys, with the values they had when the
// store read them, in a private note of its own ("<path>.unwritten",
// "<path>.unwritten2", ..., else in $XDG_RUNTIME_DIR; only in a folder of the user's
// own that no one else may write), brought up to date at each failed write; a later
// write of the same store that succeeds removes it. The next opening with a `notice`
// that writes its file reads only notes of the user's, applies each kept key whose
// value in the file is still the one its store read (a later value stays), adds the
// note's text to the notice, and removes the note once a write of its keys succeeded
// (a run that dies before leaves it for the next start). A write refused
// for a read-only file says so on the standard error output and leaves a note without
// keys, which the next such opening says once: it stays, told, while the file is
// read-only, and goes at an opening that finds the file writable.
std::unique_ptr<wxFileConfig> OpenSettingsFile(const wxString& path, const wxString& appName,
                                               const wxString& vendorName, wxString* notice = nullptr);

// How long a settings write waits for another's write of the same file (10 s);
// tests shorten it.
void SetSettingsLockWait(std::chrono::milliseconds wait);
std::chrono::milliseconds SettingsLockWait();

// The per-user settings store for the application's names (the product names when
// no application object exists).
std::unique_ptr<wxFileConfig> CreateSettingsStore();

// Application start-up: creates ConfigEx, gives the application its vendor and
// application names and makes the per-user settings file the toolkit's configuration
// object. EndSettings (at exit) deletes ConfigEx; the toolkit deletes its
// configuration object in wxApp::OnExit, which writes it.
void StartSettings();
void EndSettings();

// What opening the per-user settings file found wrong (see OpenSettingsFile), once:
// empty when nothing, or when it was taken already.
wxString TakeSettingsNotice();
