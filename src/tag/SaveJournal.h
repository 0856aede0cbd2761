#pragma once

#include <cstdint>
#include <sys/types.h>
#include <string>
#include <utility>
#include <vector>
#include <wx/string.h>

#include "tag/File.h"
#include "tag/JournalEntry.h"
#include "tag/SaveNotes.h"

struct stat;

namespace fio
{

// The journal of the saves that rewrite a file in place (a file with several
// names, or another user's file). While such a save runs, it holds the file's
// SaveLock and an entry keyed by the file's device and inode names the name the
// save used and the complete backup beside it (its name, inode and size), the
// file's inode generation where the file system has one, its old and new
// lengths, and, before each block of the rewrite is written, the checksums of
// its pages: so the entry tells the file as the rewrite may have left it, byte
// for byte, whatever its clock or its metadata say.
// - Prepare writes the entry under a second name ("<entry>.new") before the
//   backup gets its name; such an entry was never committed: it and the backup it
//   names are removed (unless its save is alive), nothing is put back.
// - Commit renames it into place before the file is rewritten; from then on a load
//   or save of any name of the file puts the file back from that backup, once
//   the save's lock is gone (the save died).
// - WillWrite adds a block's checksums before the rewrite writes it.
// - Forget removes it once the rewrite is synced and the backup gone.
// A backup that no committed entry names is stale: it is never put back.
// Only a file whose every page is the backup's or what the rewrite recorded
// before it stopped is put back (a file equal to the backup is left as it is):
// anything else was changed since, is never overwritten, and its backup is kept
// beside it under a visible name (savenames::KeptBackup). A committed entry's backup is
// never removed while the entry's file may still exist under another name.
//
// The entries live in the user's state folder ($XDG_STATE_HOME/Lumivox, else
// ~/.local/state/Lumivox), in "in-place-saves" (mode 0700). They are read as
// untrusted input: an entry is used only when it is well formed, names a path
// that is still a name of the very file being loaded (or the file loaded is the
// entry's device, inode and generation), and the backup beside that name is the
// complete one the save recorded (same device, inode and size).
// The same folder holds the records of renames through a temporary name
// (RenameRecord), which a folder load finishes when they were interrupted.
class SaveJournal
{
public:
    // The rewrite records a line per block of this many bytes, with a checksum
    // per page of this many (a kill stops a write between pages).
    static constexpr int64_t Block = journal::Block;
    static constexpr int64_t Page = journal::Page;

    // The folder of the entries (not created).
    static wxString Folder();

    // The entry of one rewrite in place, from its preparation until it is
    // forgotten: held open for its progress, and locked, so that a load tells the
    // entry of a running save from one whose save died.
    class Writer
    {
    public:
        Writer() = default;
        ~Writer();
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;

        // Before the backup `backupName` (a name in the folder of `target`) of the
        // file `st` gets its name: the entry saying that the save through `target`
        // (no symbolic link) keeps the backup of inode `backupIno` and `backupSize`
        // bytes there, written and synced, not yet committed. An uncommitted entry
        // of the same file left by an earlier save is removed first, with its
        // backup. False (errno in fio::LastError) when it could not be written.
        // `newSize` is the length the rewrite gives the file (-1: `backupSize`) and
        // `generation` the file's inode generation (-1: not known).
        bool prepare(const wxString& target, const struct stat& st, const wxString& backupName, uint64_t backupIno,
                     int64_t backupSize, int64_t newSize = -1, int64_t generation = -1);
        // Once the backup is complete, named and synced, before the rewrite: the
        // prepared entry is committed and synced with its folder.
        bool commit();
        // Before the rewrite writes `size` bytes of `bytes` at `offset` (a multiple
        // of Block): their checksums, a line per block. False when they could not
        // be added (the rewrite must not write them).
        bool willWrite(int64_t offset, const void* bytes, size_t size);
        // After the rewrite (or its undo): the entry goes, committed or not. False
        // when it could not be removed.
        bool forget();

    private:
        File m_file;
        uint64_t m_dev = 0;
        uint64_t m_ino = 0;
    };

    // What a Writer does, each step on its own (an entry left as a killed save
    // leaves it). WillWrite adds to the committed entry.
    static bool Prepare(const wxString& target, const struct stat& st, const wxString& backupName,
                        uint64_t backupIno, int64_t backupSize, int64_t newSize = -1, int64_t generation = -1);
    static bool Commit(const struct stat& st);
    static bool WillWrite(const struct stat& st, int64_t offset, const void* bytes, size_t size);
    static bool Forget(const struct stat& st);

    enum class Outcome
    {
        Nothing,    // no committed entry, or none that may be used; or the file
                    // held what the backup holds (it was left, the backup removed)
        PutBack,    // the file was put back from its backup (synced)
        Kept,       // the file was changed after its rewrite stopped: left as it is,
                    // the backup kept beside it under a visible name
        Busy,       // a save of the file is running (its lock is held), or another
                    // program has locked it (fio::LastError() EWOULDBLOCK or EBUSY)
        Failed      // an entry was sound but the file could not be put back
    };
    // At a load or save through `path` (a name of the file `dev`/`ino`, a symbolic
    // link followed): when a sound committed entry names the file and no save
    // holds its lock, puts the file back from the backup (named in `backupPath`
    // when an entry led to one; the kept backup's name for Kept) and removes the
    // backup and the entry. The file is reached through the name the save used,
    // or through `path` when that name is gone. One stat when there is no entry.
    // An entry whose backup is gone (the rewrite ended before the entry was
    // removed) is removed. An entry of an earlier version, which cannot tell by
    // content whether the file changed since, keeps its earlier rules.
    static Outcome PutBack(uint64_t dev, uint64_t ino, const wxString& path, wxString* backupPath = nullptr);

    // At a load: PutBack, asking the entries a LoadScope of this thread read
    // instead of the disk; without one the disk is asked only for a file that a
    // save rewrites in place (`rewritesInPlace`). A file whose save is running
    // in another window is waited for (SaveWaits); Busy once that time has
    // passed, and at once for another program's lock.
    static Outcome PutBackAtLoad(uint64_t dev, uint64_t ino, bool rewritesInPlace, const wxString& path,
                                 wxString* backupPath = nullptr);
    // Makes `to` (the file `file` of the entry) hold the first `length` bytes of the
    // backup, synced, so that a kill on the way leaves a file a load still puts
    // back (a put-back, or the undo of a rewrite that failed): the backup's bytes
    // are written over the file, and a longer file is shrunk once, at the end (a
    // file is never grown after it was shrunk). Where that page holds the backup's
    // end and the rewrite's bytes after it, its checksum goes to the entry first.
    // False with the call that failed in `failed`.
    static bool Restore(File& backup, int64_t length, File& to, const struct stat& file, FileCall* failed);
    // Restore, tried again through the file and the backup (`backupPath`) opened
    // anew when it fails (a disk back, a server reconnected).
    static bool RestoreTwice(File& backup, const wxString& backupPath, int64_t length, File& to,
                             const struct stat& file, FileCall* failed);
    // The call that failed in this thread's last PutBack that answered Failed, and
    // whether its backup was then kept beside the file under its visible name (the
    // put-back could not finish: the file is damaged).
    static FileCall LastFailedCall();
    static bool LastFailureKept();
    // Tells what a put-back did to the file named `name` (backup `backup`, error
    // `error` for Failed): noted with the thread's SaveNotes, else logged.
    static void Tell(Outcome outcome, const wxString& name, const wxString& backup, int error);

    // The inode generation of the open file, -1 where the file system has none.
    static int64_t Generation(int fd);

    // At the program's start: the entries whose folder is gone are dropped, and
    // those that no load has found for a week are resolved (the file under the
    // save's name put back, or its backup kept beside it; a file not found keeps
    // its backup visible beside the name the save used). What was kept is added to
    // `notes` (each with the path of its file), else logged.
    static void TidyAtStart(std::vector<FileNote>* notes = nullptr);

    // The record of a change of letter case through a temporary name, written and
    // synced before its first step and held (locked) while it runs; it goes when
    // the rename is done (or undone). A record left by a rename that was killed
    // between its steps is finished by the next load of its folder.
    class RenameRecord
    {
    public:
        RenameRecord() = default;
        ~RenameRecord();
        RenameRecord(const RenameRecord&) = delete;
        RenameRecord& operator=(const RenameRecord&) = delete;

        // The file `st` is to go from `from` to `to` through `temp` (paths in
        // one folder). False (errno in fio::LastError) when it could not be written.
        bool write(const std::string& from, const std::string& to, const std::string& temp, const struct stat& st);
        // The rename ended with the file under a name of its own: the record goes.
        void done();
        // The rename left the file under the temporary name: the record stays for
        // the next load of the folder.
        void keep();

    private:
        File m_file;
        std::string m_path;
    };

    // The journal read once for a run of loads (a folder): its uncommitted entries
    // whose save is not alive are removed with their backups, and while the scope
    // lives, loads in this thread look among its committed entries (almost always
    // none) instead of asking the disk per file. With the `folder` loaded (and the
    // folders below it, with `subfolders`):
    // - a rename through a temporary name that was interrupted there is finished
    //   (or the old name put back);
    // - an entry whose save went through a name in the folder that no longer
    //   names the file is resolved: the file found under another name in the
    //   folder is put back there (or left, its backup kept beside it); a file not
    //   found keeps its backup under a visible name beside the name the save used;
    //   a file that is gone for sure (another generation took its inode) has its
    //   entry and backup removed; so is a backup of an earlier version
    //   (".NAME.lvbackup") there that no committed entry names.
    // What it did is added to `notes` (each with the path of its file), else logged.
    class LoadScope
    {
    public:
        explicit LoadScope(const wxString& folder = wxString(), std::vector<FileNote>* notes = nullptr,
                           bool subfolders = false);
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
