#pragma once

#include <cstdint>
#include <memory>
#include <sys/types.h>
#include <thread>
#include <string>
#include <utility>
#include <vector>
#include <wx/string.h>

#include "fio/File.h"
#include "fio/JournalEntry.h"
#include "fio/SaveNotes.h"
#include "fio/SideNames.h"

struct stat;

namespace fio
{

namespace sidefiles
{
struct Journal;
}

// The records of the saves that rewrite a file in place (a file with several
// names, or another user's file). Before such a save rewrites the file, it keeps
// beside it, on the file's own disk, a complete synced backup and a record of
// everything a put-back needs (RecordName): the name the save used in that folder
// and the file's inode, the backup's name, inode and size, the file's inode
// generation where the file system has one, its old and new lengths, the process
// that writes it, and the checksums of every page the rewrite will write; written
// whole and synced once, before the first byte of the rewrite. So whoever loads
// that folder next (any machine, any mount point, any device number) tells the
// file as the rewrite may have left it, byte for byte, from what lies beside it:
// sidefiles decides what becomes of the file and of what lies beside it. The
// journal in the user's state folder ($XDG_STATE_HOME/Lumivox, else
// ~/.local/state/Lumivox, "in-place-saves", mode 0700) holds an index entry per
// such save, keyed by the file's device and inode, that says where its record
// lies: so that a load of another name of the file finds it, and the program's
// start tells folders that are not there now. It is never the only record.
// - Writer::prepare writes the index entry before the backup gets its name;
// - Writer::record writes the record beside the backup once the backup is
//   complete: once the backup has its name too (synced into the folder), the
//   rewrite may start;
// - Writer::forget removes the record and the index once the rewrite is synced
//   and the backup gone.
// A backup without its record is never put back. Only a file whose every page is
// the backup's or what the rewrite recorded is put back (a file equal to the
// backup is left as it is): anything else was changed since, is never
// overwritten, and its backup is kept beside it under a visible name
// (savenames::KeptBackup). A complete backup goes only once its file was judged.
// Records and entries are read as untrusted input.
// The same folder holds the records of renames through a temporary name
// (RenameRecord), which a folder load finishes when they were interrupted.
// Journal entries of earlier versions (the only record of their save, naming the
// file by its path and device) are still put back by their rules.
class SaveJournal
{
public:
    // The record holds a line per block of this many bytes, with a checksum per
    // page of this many (a kill stops a write between pages).
    static constexpr int64_t Block = journal::Block;
    static constexpr int64_t Page = journal::Page;

    // The folder of the entries (not created).
    static wxString Folder();
    // The record a rewrite in place by this process keeps beside the backup
    // `backupPath` (a HiddenBackup name).
    static wxString RecordName(const wxString& backupPath);

    // The index entry and the record of one rewrite in place, from before its
    // backup has a name until they are forgotten: held open and locked while the
    // save runs, so that a load tells a running save from one that died.
    class Writer
    {
    public:
        Writer() = default;
        ~Writer();
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;

        // Before the backup `backupName` (a name in the folder of `target`) of the
        // file `st` gets its name: the index entry saying where the record of the
        // save through `target` (no symbolic link) will lie, written and synced.
        // An index entry of the file left by an earlier save goes first. False
        // (errno in fio::LastError) when it could not be written. `newSize` is the
        // length the rewrite gives the file (-1: `backupSize`) and `generation`
        // the file's inode generation (-1: not known).
        bool prepare(const wxString& target, const struct stat& st, const wxString& backupName, uint64_t backupIno,
                     int64_t backupSize, int64_t newSize = -1, int64_t generation = -1);
        // Starts the checksums of every page of the first `newSize` bytes of
        // `content` (what the rewrite will write), read in a thread of their own
        // while the backup is made; `content` stays open and unchanged until
        // record() or forget().
        void sum(const File& content);
        // Once the backup is complete and synced: the record beside it, with those
        // checksums, written whole and synced. False with the call that failed in
        // `failed`.
        bool record(FileCall* failed = nullptr);
        // The same with the new content in memory.
        bool record(const void* content, size_t size);
        // Before the rewrite: whether the record and the backup (by its name and
        // inode) are still there, as this save made them.
        bool stillThere() const;
        const std::string& recordPath() const { return m_recordPath; }
        // After the rewrite (or its undo), the backup gone: the record and the index
        // entry go. False when the record could not be removed.
        bool forget();

    private:
        bool writeRecord(const std::string& blocks);
        void join();

        std::thread m_summing;
        std::string m_blocks;
        int m_sumError = 0;
        File m_index, m_record;
        journal::Entry m_entry;
        std::string m_indexPath, m_recordPath;
        SideNameHold m_recordHold;
    };

    // What a Writer leaves, each step on its own (as a killed save leaves it):
    // the index entry alone, or with the complete record of the new content
    // `content` beside the backup.
    static bool Prepare(const wxString& target, const struct stat& st, const wxString& backupName,
                        uint64_t backupIno, int64_t backupSize, int64_t newSize = -1, int64_t generation = -1);
    static bool Record(const wxString& target, const struct stat& st, const wxString& backupName, uint64_t backupIno,
                       int64_t backupSize, const std::string& content, int64_t generation = -1);

    enum class Outcome
    {
        Nothing,    // no record, or none that may be used; or the file held what
                    // the backup holds (it was left, the backup removed)
        PutBack,    // the file was put back from its backup (synced)
        Kept,       // the file was changed after its rewrite stopped: left as it is,
                    // the backup kept beside it under a visible name
        MayBeDamaged,   // the record could not be read (cut, damaged) and the file does
                        // not hold the backup's bytes: left as it is, the backup kept
                        // beside it under a visible name
        Busy,       // a save of the file is running (its lock is held), or another
                    // program has locked it (fio::LastError() EWOULDBLOCK or EBUSY)
        Failed      // a record was sound but the file could not be put back
    };
    // At a load or save through `path` (a name of the file `dev`/`ino`, a symbolic
    // link followed): when the journal leads to a sound record of the file whose
    // save is over, puts the file back from the backup (named in `backupPath` when
    // a record led to one; the kept backup's name for Kept) and removes the backup,
    // the record and the index entry. The file is reached through the name the save
    // used, or through `path` when that name is gone. One stat when there is no
    // entry. A record whose backup is gone (the rewrite ended before the record was
    // removed) is removed. An entry of an earlier version, which cannot tell by
    // content whether the file changed since, keeps its earlier rules.
    static Outcome PutBack(uint64_t dev, uint64_t ino, const wxString& path, wxString* backupPath = nullptr);
    // What lies beside the file decides, whatever the journal holds: a sign of a
    // save elsewhere whose writer may still run (Busy, EWOULDBLOCK), or one whose
    // writer is gone, whose record of a rewrite in place beside the file puts it back.
    // `isLink` false: `path` is known to name the file itself.
    static Outcome PutBackBeside(uint64_t dev, uint64_t ino, const wxString& path, wxString* backupPath = nullptr,
                                 bool isLink = true);

    // At a load: PutBack, asking the entries a LoadScope of this thread read
    // (by inode: the same disk may come back under another device number)
    // instead of the disk; without one the disk is asked only for a file that a
    // save rewrites in place (`rewritesInPlace`). A file whose save is running
    // in another window is waited for (SaveWaits); Busy once that time has
    // passed, and at once for another program's lock.
    static Outcome PutBackAtLoad(uint64_t dev, uint64_t ino, bool rewritesInPlace, const wxString& path,
                                 wxString* backupPath = nullptr, bool isLink = true);
    // Makes `to` hold the first `length` bytes of the backup, synced, so that a kill
    // on the way leaves a file a load still puts back (a put-back, or the undo of a
    // rewrite that failed): the backup's bytes are written over the file, and a
    // longer file is shrunk once, at the end (a file is never grown after it was
    // shrunk). Where that page holds the backup's end and the rewrite's bytes after
    // it, its checksum goes to the record (`record`) first. False with the call
    // that failed in `failed`.
    static bool Restore(File& backup, int64_t length, File& to, const std::string& record, FileCall* failed);
    // Restore, tried again through the file (`file`) and the backup (`backupPath`)
    // opened anew when it fails (a disk back, a server reconnected).
    static bool RestoreTwice(File& backup, const wxString& backupPath, int64_t length, File& to,
                             const struct stat& file, const std::string& record, FileCall* failed);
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

    // At the program's start: the index entries whose record is not where they
    // say (a disk not there now, a folder renamed away) are told in one note per
    // folder (SaveNote::WaitsAway) and dropped, as the record beside the backup is
    // enough for the next load of that folder; those that no load has found for a
    // week are resolved (the file under the save's name put back, or its backup
    // kept beside it; a file not found keeps its backup visible beside the name the
    // save used, and a copy of it moved elsewhere may be damaged). What was kept is
    // added to `notes` (each with the path of its file), else logged. An earlier
    // version's entry is the only record of its save: it stays while its folder is
    // not there, and is told.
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

    // The journal read once for a run of loads (a folder): the side files of its
    // folder are decided (sidefiles::Sweep), its index entries of saves killed
    // before their record was complete are removed with their backups, and while
    // the scope lives, loads in this thread look among its entries (almost always
    // none) instead of asking the disk per file. With the `folder` loaded (and the
    // folders below it, with `subfolders`), a rename through a temporary name that
    // was interrupted there is finished (or the old name put back). What it did is
    // added to `notes` (each with the path of its file), else logged.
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
        // Whether an entry may be of the file of inode `ino` (on any device).
        bool holds(uint64_t dev, uint64_t ino) const;
        // The entries of inode `ino`.
        std::vector<std::string> entriesOf(uint64_t ino) const;
        // Decides the side files of another folder of the load (one below the
        // folder loaded, that a folder walk found holding some).
        void sweep(const wxString& folder);

    private:
        std::vector<std::pair<uint64_t, std::string>> m_entries;   // inode, path; sorted
        std::unique_ptr<sidefiles::Journal> m_journal;
        std::vector<FileNote>* m_notes;
        bool m_read = false;
        LoadScope* m_outer;
    };
};

} // namespace fio
