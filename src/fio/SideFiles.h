#pragma once

#include <cstdint>
#include <ctime>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <wx/string.h>

#include "fio/JournalEntry.h"
#include "fio/SaveJournal.h"
#include "fio/SaveNames.h"
#include "fio/SaveNotes.h"

struct stat;

namespace fio
{

// What saves leave beside a file, and what becomes of it: the one place that
// decides it, from the records on the disk, for the save of a file
// (RewriteFile::RemoveLeftovers), the load of a folder (SaveJournal::LoadScope)
// and the program's start (SaveJournal::TidyAtStart).
// - The record of a rewrite in place (".lumivox-INODE-MARK.lvrecord") and its
//   backup (".lvbackup" of the same stem) stay while their save runs (its lock
//   held on the record; RecordWriterGone). Once it is over, the file is judged:
//   found in the record's folder by the recorded name and inode (or by its inode
//   under another name there; through another name the journal led a load to),
//   never by device number or path, it is put back, left (it holds the backup's
//   bytes) or left as it is with the backup kept beside it under a visible name;
//   a file not found there keeps its backup under a visible name beside the name
//   the save used, and a copy of it moved elsewhere is said to be possibly
//   damaged. Only then do the backup and the record go.
// - A record without its backup: the rewrite ended (or never began): it goes. A
//   record that cannot be read (cut short, damaged, not a regular file, longer
//   than a record of its new length), or that is gone while its index entry and
//   backup are there: once its writer is gone, the file of the inode in its name
//   is judged against the backup: one that holds the backup's bytes is left and
//   the backup goes; any other is left as it is, keeps the backup beside it under
//   a visible name and is said to be possibly damaged.
// - Only the user's own: a side file of another user is never read, written
//   through, renamed or removed; a file of the user's with another user's record
//   beside it is told once while the program runs (SaveNote::OthersRecord). The
//   user's own record and backup put back a file the user may write (a save of
//   another user's file in a shared folder rewrites it in place): its bytes are
//   ones the user could write there anyway.
// - A record's lines before its blocks (its file's name and inode, its backup)
//   are read first; its blocks only once its file is found.
// - A backup without a record, a new file that never took its name (".lvsave"):
//   they go once their writer is gone (SideWriterGone); its save checks its
//   backup is still there before it rewrites anything.
// - An earlier version's: a backup (".NAME.lvbackup", ".lumivox-INODE.lvbackup")
//   that no journal entry names, and the old content a grown save swapped out
//   (".lumivox-INODE.lvsave" holding that inode, no save holding it), go at a
//   load of the folder; the new files of such a save of a file go before its
//   next save.
// Nothing that cannot be reached (a folder, a disk, a process) is a reason to
// remove a backup or a record.
namespace sidefiles
{

// A record of an interrupted rewrite in place as it was found: beside its
// backup, or an earlier version's journal entry (the only record of its save).
struct Record
{
    journal::Entry e;
    std::string path;     // the record, or the earlier version's entry
    std::string index;    // the journal's index entry that names it (empty: none known)
    bool earlier = false;
    std::string text;     // as read: a put-back reads it again under the file's lock
    struct timespec touched {};   // its last change
    bool readFailed = false;      // a read of it failed (it may be sound)
};

// What the journal says about a folder's side files: its index entries and the
// backups that earlier versions' entries name.
struct Journal
{
    std::vector<std::pair<std::string, journal::Index>> indexes;   // path, what it says
    std::vector<std::string> earlier;                              // earlier versions' entries
    std::set<std::pair<uint64_t, uint64_t>> namedBackups;          // device, inode
    // The journal's entries, read from its folder (`earlierToo`: the earlier
    // versions' entries as well, for the backups they name).
    static Journal Read(bool earlierToo);
    // The same from the entries at `paths`.
    static Journal Read(const std::vector<std::string>& paths, bool earlierToo);
    // The index entry of the record `name` (empty when none names it).
    std::string indexOf(const std::string& name) const;
};

// The names of the journal's entries in its folder `folder` (SaveJournal::Folder),
// with their kinds; `read` false when the folder is there but could not be listed.
std::vector<std::pair<std::string, savenames::EntryKind>> JournalNames(const std::string& folder,
                                                                        bool* read = nullptr);

// Whether a name is one a save leaves beside a file (a folder walk notes the
// folders that hold one).
bool IsSideName(const char* name);

// Reads the record `name` of `folder`, with the index entry naming it.
journal::RecordText ReadRecord(const std::string& folder, const std::string& name, const Journal& journal,
                               Record& r);
// Reads an earlier version's journal entry.
bool ReadEarlier(const std::string& path, Record& r);

// A load or save through `loaded` (a symbolic link followed) of a file the
// journal led to the record `r`: SaveJournal::PutBack's outcome. `found` tells
// whether the file was found (under the name the save used, or as `loaded`).
SaveJournal::Outcome PutBack(const Record& r, const std::string& loaded, wxString* backupPath, bool* found);

// A folder's load: every side file of `folder` (listed once) by the rules
// above, and the earlier versions' entries whose save went through a name of it.
// What was done is added to `notes`, else logged.
void Sweep(const std::string& folder, const Journal& journal, std::vector<FileNote>* notes);
// A record no load has found for a week (the program's start): its file judged,
// or, not found in its folder, its backup kept beside the name the save used.
void Resolve(const Record& r, std::vector<FileNote>* notes);

// What an index entry of the journal is to a load or to the program's start.
enum class IndexState
{
    Stays,      // its save runs, or its record is there (the record decides)
    Removed,    // its save was killed before its record was complete, or ended:
                // the entry went (with the backup of such a save, its writer gone)
    Away        // its record is not where it says: a disk not there now, a folder
                // renamed away
};
// What it did is added to `notes`, else told as the thread's notes do.
IndexState TidyIndex(const std::string& path, const journal::Index& index, std::vector<FileNote>* notes = nullptr);

// Before a save of the file at `target` (its status `st`): its side files that
// can be named without listing its folder (its earlier versions' names, this
// process's ended saves'), by the rules above. False when one that is to go
// could not be removed.
bool BeforeSave(const std::string& target, const struct stat& st);

// Whether two paths name the same folder.
bool SameFolder(const std::string& a, const std::string& b);

// Whether the journal file at `path` is held open (locked) by a running save.
bool HeldOpen(const std::string& path);

// The put-back failure of this thread's last PutBack that answered Failed.
FileCall LastFailedCall();
bool LastFailureKept();

} // namespace sidefiles
} // namespace fio
