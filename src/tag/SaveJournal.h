#pragma once

#include <cstdint>
#include <sys/types.h>
#include <utility>
#include <vector>
#include <wx/string.h>

struct stat;

namespace fio
{

// The journal of the saves that rewrite a file in place (a file with several
// names, or another user's file). While such a save runs, it holds the file's
// SaveLock and an entry keyed by the file's device and inode names the name the
// save used and the complete backup beside it (its name, inode and size), with
// what tells the file as that save left it: its inode generation where the file
// system has one, its old and new lengths, and the entry's own modification
// time, which the rewrite keeps fresh while it writes.
// - Prepare writes the entry under a second name ("<entry>.new") before the
//   backup gets its name; such an entry was never committed: it and the backup it
//   names are removed (unless its save is alive), nothing is put back.
// - Commit renames it into place before the file is rewritten; from then on a load
//   or save of any name of the file puts the file back from that backup, once
//   the save's lock is gone (the save died).
// - Forget removes it once the rewrite is synced and the backup gone.
// A backup that no committed entry names is stale: it is never put back.
// A file that something else changed after the rewrite stopped (another length,
// a later modification or change time, another inode generation) is never
// overwritten: its backup is kept beside it under a visible name
// (KeptBackupName) and the entry goes.
//
// The entries live in the user's state folder ($XDG_STATE_HOME/Lumivox, else
// ~/.local/state/Lumivox), in "in-place-saves" (mode 0700). They are read as
// untrusted input: an entry is used only when it is well formed, names a path
// that is still a name of the very file being loaded, and the backup beside that
// name is the complete one the save recorded (same device, inode and size).
class SaveJournal
{
public:
    // The folder of the entries (not created).
    static wxString Folder();

    // Before the backup `backupName` (a name in the folder of `target`) of the file
    // `st` gets its name: the entry saying that the save through `target` (no
    // symbolic link) keeps the backup of inode `backupIno` and `backupSize` bytes
    // there, written and synced, not yet committed. An uncommitted entry of the
    // same file left by an earlier save is removed first, with its backup. False
    // (errno in fio::LastError) when it could not be written.
    // `newSize` is the length the rewrite gives the file and `generation` the
    // file's inode generation (-1: not known).
    static bool Prepare(const wxString& target, const struct stat& st, const wxString& backupName,
                        uint64_t backupIno, int64_t backupSize, int64_t newSize = -1, int64_t generation = -1);
    // Once the backup is complete, named and synced, before the rewrite: the
    // prepared entry is committed and synced with its folder.
    static bool Commit(const struct stat& st);
    // While the rewrite writes: the entry's time is made now, so that a file
    // changed later than the rewrite is told apart. Best effort.
    static void Touch(const struct stat& st);
    // After the rewrite (or its undo): the entry of the file goes, committed or
    // not. False when it could not be removed.
    static bool Forget(const struct stat& st);

    enum class Outcome
    {
        Nothing,    // no committed entry, or none that may be used
        PutBack,    // the file was put back from its backup (synced)
        Kept,       // the file was changed after its rewrite stopped: left as it is,
                    // the backup kept beside it under a visible name
        Busy,       // a save of the file is running (its lock is held)
        Failed      // an entry was sound but the file could not be put back
    };
    // At a load or save of any name of the file `dev`/`ino`: when a sound committed
    // entry names it and no save holds the file's lock, puts the file back from
    // the backup (named in `backupPath` when an entry led to one; the kept
    // backup's name for Kept) and removes the backup and the entry. One stat
    // when there is no entry. An entry whose backup is gone (the rewrite ended
    // before the entry was removed) is removed. An entry of an earlier version,
    // which cannot tell whether the file changed since, keeps its backup beside
    // the file (Kept).
    static Outcome PutBack(uint64_t dev, uint64_t ino, wxString* backupPath = nullptr);

    // At a load: PutBack, asking the entries a LoadScope of this thread read
    // instead of the disk; without one the disk is asked only for a file that a
    // save rewrites in place (`rewritesInPlace`). A file whose save is running
    // is waited for (Faults::lockWait()); Busy once that time has passed.
    static Outcome PutBackAtLoad(uint64_t dev, uint64_t ino, bool rewritesInPlace, wxString* backupPath = nullptr);

    // The visible name under which the backup of an interrupted save of the file
    // named `name` is kept beside it ("NAME.backup-before-interrupted-save.mp3",
    // the name shortened to fit), with " 2", " 3" ... before ".mp3" for the
    // `n`-th such name.
    static wxString KeptBackupName(const wxString& name, int n = 1);
    // The inode generation of the open file, -1 where the file system has none.
    static int64_t Generation(int fd);

    // The journal read once for a run of loads (a folder): its uncommitted entries
    // whose save is not alive are removed with their backups, and while the scope
    // lives, loads in this thread look among its committed entries (almost always
    // none) instead of asking the disk per file. With the `folder` loaded, an
    // entry whose save went through a name in it that no longer names the file
    // (gone, or another file) is removed with its backup, and so is a backup of
    // an earlier version (".NAME.lvbackup") there that no committed entry names.
    class LoadScope
    {
    public:
        explicit LoadScope(const wxString& folder = wxString());
        ~LoadScope();
        LoadScope(const LoadScope&) = delete;
        LoadScope& operator=(const LoadScope&) = delete;

        // Whether the journal could be read (else loads ask the disk as without a scope).
        bool read() const { return m_read; }
        bool holds(uint64_t dev, uint64_t ino) const;

    private:
        std::vector<std::pair<uint64_t, uint64_t>> m_committed;   // sorted
        bool m_read = false;
        LoadScope* m_outer;
    };
};

} // namespace fio
