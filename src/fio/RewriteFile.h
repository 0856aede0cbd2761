#pragma once

#include <cstdint>
#include <wx/string.h>

#include "fio/File.h"
#include "fio/FileRename.h"
#include "fio/SaveJournal.h"
#include "fio/SaveLock.h"
#include "fio/SideNames.h"

struct stat;

namespace fio
{

// Builds the complete new content of an existing file and puts it in place,
// keeping what the old file had: owner and group, extended attributes (ACLs
// included) and permission bits. A symbolic link is followed. The new file has no
// name until it is complete (O_TMPFILE, then linkat and rename); where the file
// system has no unnamed files it is built under a hidden name that a later load
// of the folder removes once the save is over. A file with several hard links, or
// one whose owner or attributes the process may not give a new file, is rewritten
// in place instead, after a complete backup was synced beside it (removed once the
// rewrite is synced). Before the rewrite, the record of it (SaveJournal) lies
// complete beside the backup, so that the next load of the folder, or a load or
// save of any name of the file, puts an interrupted rewrite back; a backup
// without its record is never put back. What the save keeps beside the file is
// held with this program's lock while the save may use it (SideLock).
// open() takes the file's SaveLock unless this thread holds it already (the
// caller took it before it read the file), and keeps it until destruction.
// What a save keeps beside a file has a short name made from the file's inode
// and the saving process (".lumivox-INODE-MARK.lvsave", ".lumivox-INODE-MARK.lvbackup",
// ".lumivox-INODE-MARK.lvrecord", see SideNames), so that it fits beside a name of
// any valid length and no other save makes it. commit() false: the file is as it was.
class RewriteFile
{
public:
    enum Stage
    {
        Building,      // open() and the caller's writes into file()
        Syncing,       // flushing
        Permissions,   // giving the new file the old one's attributes and mode
        Replacing      // the rename or the rewrite in place
    };

    explicit RewriteFile(const wxString& target);
    ~RewriteFile();
    RewriteFile(const RewriteFile&) = delete;
    RewriteFile& operator=(const RewriteFile&) = delete;

    bool open();
    // The new content, written from offset 0.
    File& file() { return m_file; }
    // The file the caller checked under the name, as it found it (device and
    // inode, size and change time); without it, the one under the name when
    // commit() starts. Only that file is replaced or rewritten: where another file
    // took the name since, or the file changed, commit() fails with nameTaken()
    // and leaves it as it is.
    void setChecked(const struct stat& st)
    {
        m_checked = CheckedFile::Of(st);
        m_checkedSet = true;
    }
    bool commit();
    bool nameTaken() const { return m_nameTaken; }
    Stage stage() const { return m_stage; }
    const wxString& target() const { return m_target; }
    // Why open() or commit() failed when no system error tells it alone (another
    // save holds the file, the journal of in-place saves could not be written);
    // empty otherwise.
    const wxString& failureReason() const { return m_failureReason; }
    // The call that failed in commit(), where it tells the failure better than the
    // stage (a rewrite in place: read, write, truncate, sync); None otherwise.
    FileCall failedCall() const { return m_failedCall; }

    // Before a save of the file at `path`: puts back a rewrite in place through any
    // of its names that was interrupted (its record complete), then lets
    // sidefiles decide what lies beside this name for the file (what this
    // process's ended saves and earlier versions left); what other saves left
    // goes with a load of the folder once their writer is gone. `putBack` tells
    // whether the file was put back from a backup (and synced); `named` gets the
    // status of the file the name leads to (untouched when there is none). False
    // when a put-back or a removal failed.
    static bool RemoveLeftovers(const wxString& path, bool* putBack = nullptr, struct stat* named = nullptr);
    // The name of the backup an in-place rewrite of the file at `target` by this
    // process keeps beside it (empty when the file cannot be reached).
    static wxString BackupPath(const wxString& target);
    // Whether a save rewrites a file of these properties in place rather than
    // putting a new file in its place: it has several names, or an owner or group
    // a new file of this process would not get.
    static bool RewritesInPlace(const struct stat& st);
    // The file a symbolic link names (the path itself for anything else).
    static wxString ResolveLink(const wxString& path);

private:
    bool replace(const struct stat& st);
    bool rewriteInPlace();
    // A rewrite in place whose backup and record went while it ran: kept beside.
    bool lostBackup(File& backup, const wxString& backupName, const struct stat& backupSt,
                    const struct stat& targetSt, int64_t oldLength, bool wrote, SaveJournal::Writer& journal);
    bool isChecked(const struct stat& st) const;
    // Another file took the name: false, with nameTaken().
    bool takenFailure();

    wxString m_target;
    wxString m_namedNew;
    wxString m_failureReason;
    File m_file;
    SaveLock m_lock;   // unless the thread held the file's lock before open()
    SideNameHold m_newHold;   // the new file's name, held until it is gone or in place
    Stage m_stage = Building;
    FileCall m_failedCall = FileCall::None;
    CheckedFile m_checked;
    bool m_checkedSet = false;
    bool m_nameTaken = false;
};

} // namespace fio
