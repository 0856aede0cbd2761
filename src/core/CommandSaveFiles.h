#pragma once

#include <vector>

#include "core/Command.h"
#include "core/Selection.h"
#include "fio/SaveNotes.h"

class FilesChanger;
class FilesCollection;
class FilesGridAccess;
class ProgressUi;
class UndoHistory;

// Bookkeeping shared by the commands that write or re-read loaded files: the
// files handled (their snapshots are dropped in one pass at the end), the files
// that failed (named in one message at the end; they stay modified and keep their
// snapshots) and the size and duration each file had before, so that the
// collection's totals follow a file whose size changed.
class FileRound
{
public:
    FileRound(FilesChanger& changer, UndoHistory& history, FilesGridAccess& grid);

    // Room for the outcomes of `files` files.
    void reserve(size_t files);
    // Before a file is written or re-read.
    void before(int fnum);
    // After it: done tells whether it was written or re-read.
    void after(int fnum, bool done);
    // After a save that renamed the file and left its folder's sync to the round:
    // the totals follow the file now, its outcome waits for syncFolders().
    void afterRename(int fnum);
    // Syncs once each folder that a file renamed since the last call is in; each
    // such file then counts as saved, or as failed with the folder's error (it
    // stays modified). True when every sync succeeded.
    bool syncFolders();
    // Stop ended the round with `saved` of the `total` files to save written.
    void stopped(size_t saved, size_t total);
    // Drops the handled files' snapshots, updates the totals (one filesShownChanged)
    // and tells the user under `caption`, in one message: that Stop ended the
    // round, the failed files and why (with what a failed save could not undo),
    // then the files saved with something left out (SaveNote), then those whose
    // folder could not be synced afterwards, then the folders whose disk has no
    // file locks.
    void finish(bool dropSnapshots, const wxString& caption);

    const std::vector<int>& handled() const { return m_handled; }
    const std::vector<int>& failed() const { return m_failed; }

private:
    // The outcome of one file: handled, or failed with the file's last failure.
    void note(int fnum, bool done, const wxString& newName);
    // Takes what the save of a file left out (SaveNote) into the message.
    void takeNotes(int fnum);
    // The totals follow the file's size and duration after its save.
    void replaceTotals(int fnum);

    FilesChanger& m_changer;
    UndoHistory& m_history;
    FilesGridAccess& m_grid;
    int m_oldBytes = 0;
    int m_oldDuration = 0;
    wxString m_newName;   // the name the save is to give the file; empty for none
    bool m_totalsChanged = false;
    struct Renamed
    {
        int fnum;
        wxString newName;
    };
    std::vector<Renamed> m_renamed;   // waiting for their folders' syncs
    std::vector<int> m_handled;
    std::vector<int> m_failed;
    std::vector<wxString> m_failures;   // per failed file: its path and why
    std::vector<wxString> m_notes;      // per saved file: its path and what was left out
    std::vector<wxString> m_unsynced;   // per saved file whose folder was not synced: its path and why
    std::vector<SaveNote> m_noLocks;    // the folders whose disk refuses locks, each once
    wxString m_stopped;                 // what Stop left
};

// Saves the selected rows' files (the cursor row's file when no row is selected),
// with the progress dialog from 16 files on. True when at least one file was saved;
// false for an empty grid and while a long operation runs.
class CommandSaveFile : public CommandWithoutUndo, public FnumFunctor
{
public:
    CommandSaveFile(FilesChanger& changer, UndoHistory& history, FilesGridAccess& grid, ProgressUi& ui);
    bool execute() override;
    void operator()(int fnum) override;

private:
    FilesChanger& m_changer;
    UndoHistory& m_history;
    FilesGridAccess& m_grid;
    ProgressUi& m_ui;
    FileRound m_round;
    class WaitDialogUsing* m_wait = nullptr;
    wxString m_saving;     // the file being saved
    unsigned m_count = 0;
    size_t m_toSave = 0;   // modified files met
    size_t m_saved = 0;    // of them, saved
    bool m_result = false;
    bool m_stopped = false;
};

// Saves every modified file, hidden rows' files included: the shown ones in row
// order, then the hidden ones. The history is cleared when no file is left
// modified, else the snapshots of the saved files go. False only when no file is
// loaded (or while a long operation runs).
class CommandSaveAllFiles : public CommandWithoutUndo
{
public:
    CommandSaveAllFiles(FilesChanger& changer, UndoHistory& history, FilesGridAccess& grid, ProgressUi& ui);
    bool execute() override;
    // Writes the modified files; true when none is left modified.
    bool store();

private:
    FilesChanger& m_changer;
    UndoHistory& m_history;
    FilesGridAccess& m_grid;
    ProgressUi& m_ui;
    FileRound m_round;
    size_t m_toSave = 0;
    bool m_stopped = false;
};

// Reads the selected rows' files (the cursor row's file when none is selected)
// again from disk; their pending changes and snapshots go. A file that cannot be
// read keeps its row as it was, its unsaved changes too. One message at the end
// names the files not read and why, and what the loads found of interrupted
// saves. True when at least one file was re-read.
class CommandRescanFiles : public CommandWithoutUndo, public FnumFunctor
{
public:
    CommandRescanFiles(FilesChanger& changer, UndoHistory& history, FilesGridAccess& grid);
    bool execute() override;
    void operator()(int fnum) override;

private:
    void report() const;

    FilesChanger& m_changer;
    FilesGridAccess& m_grid;
    FileRound m_round;
    std::vector<wxString> m_unread;   // per file not read: its path and why
    std::vector<FileNote> m_notes;    // what the loads found of interrupted saves
    wxString m_reading;               // the file being read
    bool m_result = false;
    bool m_stopped = false;           // Stop was pressed while a file waited
};

// The message naming files that could not be written: the count, then for the
// first five their paths and why.
wxString UnsavedFilesMessage(const std::vector<wxString>& failures);
