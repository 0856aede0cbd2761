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
// names, or another user's file). While such a save runs, an entry keyed by the
// file's device and inode names the name the save used and the complete backup
// beside it (its name, inode and size):
// - Prepare writes the entry under a second name ("<entry>.new") before the
//   backup gets its name; such an entry was never committed: it and the backup it
//   names are removed, nothing is put back.
// - Commit renames it into place before the file is rewritten; from then on a load
//   or save of any name of the file puts the file back from that backup.
// - Forget removes it once the rewrite is synced and the backup gone.
// A backup that no committed entry names is stale: it is never put back.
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
    static bool Prepare(const wxString& target, const struct stat& st, const wxString& backupName,
                        uint64_t backupIno, int64_t backupSize);
    // Once the backup is complete, named and synced, before the rewrite: the
    // prepared entry is committed and synced with its folder.
    static bool Commit(const struct stat& st);
    // After the rewrite (or its undo): the entry of the file goes, committed or
    // not. False when it could not be removed.
    static bool Forget(const struct stat& st);

    enum class Outcome
    {
        Nothing,    // no committed entry, or none that may be used
        PutBack,    // the file was put back from its backup (synced)
        Failed      // an entry was sound but the file could not be put back
    };
    // At a load or save of any name of the file `dev`/`ino`: when a sound committed
    // entry names it, puts the file back from the backup (named in `backupPath`
    // when an entry led to one) and removes the backup and the entry. One stat
    // when there is no entry. An entry whose backup is gone (the rewrite ended
    // before the entry was removed) is removed.
    static Outcome PutBack(uint64_t dev, uint64_t ino, wxString* backupPath = nullptr);

    // At a load: PutBack, asking the entries a LoadScope of this thread read
    // instead of the disk; without one the disk is asked only for a file that a
    // save rewrites in place (`rewritesInPlace`).
    static Outcome PutBackAtLoad(uint64_t dev, uint64_t ino, bool rewritesInPlace, wxString* backupPath = nullptr);

    // The journal read once for a run of loads (a folder): its uncommitted entries
    // are removed with their backups, and while the scope lives, loads in this
    // thread look among its committed entries (almost always none) instead of
    // asking the disk per file.
    class LoadScope
    {
    public:
        LoadScope();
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
