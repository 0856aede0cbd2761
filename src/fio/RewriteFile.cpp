#include "fio/RewriteFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>
#include <wx/filename.h>
#include <wx/strconv.h>

#include "fio/FileFaults.h"
#include "fio/FileRename.h"
#include "fio/KeptBackup.h"
#include "fio/SaveJournal.h"
#include "fio/SaveNames.h"
#include "fio/SaveNotes.h"
#include "fio/SideFiles.h"
#include "fio/SideNames.h"

namespace fio
{

namespace
{
wxString NameOf(const wxString& path)
{
    return wxFileName(path).GetFullName();
}

// The complete new file of a save, before it takes the file's name, and the
// backup of a rewrite in place: names no other save makes (SideNames).
wxString NewName(const wxString& folder, uint64_t inode)
{
    return savenames::HiddenNew(folder, inode);
}

wxString BackupName(const wxString& folder, uint64_t inode)
{
    return savenames::HiddenBackup(folder, inode);
}

// An unnamed file in the folder (O_TMPFILE), or -1 where the file system has none.
int OpenUnnamed(const wxString& folder, bool& unsupported)
{
    unsupported = !Faults::unnamedFiles();
    if (unsupported)
        return -1;
    IoStats::add(IoStats::Open);
    const int fd = ::open(PathBytes(folder).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    unsupported = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
    return -1;
}

// Gives an unnamed file a name (which must not exist).
bool LinkUnnamed(int fd, const wxString& name)
{
    if (Faults::hit(true))
        return false;
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    IoStats::add(IoStats::Link);
    return ::linkat(AT_FDCWD, proc, AT_FDCWD, PathBytes(name).c_str(), AT_SYMLINK_FOLLOW) == 0 || Failed();
}

bool Unlink(const wxString& path)
{
    struct stat st;
    IoStats::add(IoStats::Stat);
    if (::lstat(PathBytes(path).c_str(), &st) != 0 && errno == ENOENT)
        return true;   // nothing to remove
    if (Faults::hit(true))
        return false;
    IoStats::add(IoStats::Other);
    return ::unlink(PathBytes(path).c_str()) == 0 || errno == ENOENT || Failed();
}

// The extended attributes of one file (ACLs included) onto another. Namespaces the
// process may not write (security, trusted) are left to the system.
bool CopyXattrs(int from, int to)
{
    if (Faults::hit(true))
        return false;
    IoStats::add(IoStats::Other);
    ssize_t n = ::flistxattr(from, nullptr, 0);
    if (n < 0)
        return errno == ENOTSUP || Failed();
    std::vector<char> names(static_cast<size_t>(n) + 1);
    IoStats::add(IoStats::Other);
    n = ::flistxattr(from, names.data(), names.size());
    if (n < 0)
        return Failed();
    for (ssize_t i = 0; i < n;)
    {
        const char* name = names.data() + i;
        i += static_cast<ssize_t>(std::strlen(name)) + 1;
        IoStats::add(IoStats::Other);
        const ssize_t size = ::fgetxattr(from, name, nullptr, 0);
        if (size < 0)
            return Failed();
        std::vector<char> value(static_cast<size_t>(size) + 1);
        IoStats::add(IoStats::Other);
        const ssize_t got = ::fgetxattr(from, name, value.data(), value.size());
        if (got < 0)
            return Failed();
        IoStats::add(IoStats::Other);
        if (::fsetxattr(to, name, value.data(), static_cast<size_t>(got), 0) != 0)
        {
            const bool privileged = std::strncmp(name, "security.", 9) == 0 || std::strncmp(name, "trusted.", 8) == 0;
            if (!(privileged && (errno == EPERM || errno == ENOTSUP)))
                return Failed();
        }
    }
    return true;
}

// RewriteFrom for a rewrite in place, whose record holds the checksums of every
// page it writes. A file of `oldLength` bytes is cut only where it shrinks (some
// disks refuse a truncate that does not). The call that failed goes to `failed`;
// `wrote` tells whether a write was begun.
bool Rewrite(File& from, int64_t length, int64_t oldLength, File& to, FileCall& failed, bool& wrote,
             const std::function<bool()>& stillOurs)
{
    wrote = false;
    ReadBuffer buf;
    try
    {
        buf.resize(static_cast<size_t>(std::min<int64_t>(SaveJournal::Block, std::max<int64_t>(length, 1))));
    }
    catch (const std::bad_alloc&)
    {
        return Failed(ENOMEM);
    }
    for (int64_t pos = 0; pos < length; pos += SaveJournal::Block)
    {
        const size_t n = static_cast<size_t>(std::min<int64_t>(SaveJournal::Block, length - pos));
        if (!from.readAt(pos, buf.data(), n))
            return failed = FileCall::Read, false;
        // A save that stood still so long that its backup was put back writes no more.
        if (!stillOurs())
            return Failed(EAGAIN);
        wrote = true;
        if (!to.writeAt(pos, buf.data(), n))
            return failed = FileCall::Write, false;
    }
    wrote = true;
    if (oldLength > length && !to.truncate(length))
        return failed = FileCall::Truncate, false;
    return to.sync() || (failed = FileCall::Sync, false);
}

// A new file or a backup is held with this program's lock while the save may
// use it, so that a load anywhere tells it from what a save left (best effort:
// a disk without locks saves without it).
void LockSide(int fd)
{
    SetProgramLock(fd, F_WRLCK);
}
} // namespace

bool RewriteFile::RemoveLeftovers(const wxString& path, bool* putBack, struct stat* named)
{
    if (putBack)
        *putBack = false;
    const wxString target = ResolveLink(path);
    struct stat st;
    IoStats::add(IoStats::Stat);
    if (::stat(PathBytes(target).c_str(), &st) != 0)
        return true;   // no file: nothing was left for it
    if (named)
        *named = st;
    // A rewrite in place through any name of the file that was interrupted (its
    // record complete) is put back first: no save is made on top of it.
    SaveJournal::Outcome journalled = SaveJournal::PutBackBeside(st.st_dev, st.st_ino, target, nullptr, false);
    if (journalled == SaveJournal::Outcome::Nothing)
        journalled = SaveJournal::PutBack(st.st_dev, st.st_ino, target);
    if (journalled == SaveJournal::Outcome::Failed)
        return false;
    // A save of the file is running (another process holds its lock): what
    // lies beside the name may be its backup.
    if (journalled == SaveJournal::Outcome::Busy)
        return Failed(LastError() == EBUSY ? EBUSY : EWOULDBLOCK);
    if (putBack && journalled == SaveJournal::Outcome::PutBack)
        *putBack = true;
    // What lies beside the name for this file: this process's ended saves' and
    // earlier versions' (what other saves left goes with a load of the folder).
    return sidefiles::BeforeSave(PathBytes(target), st);
}

wxString RewriteFile::BackupPath(const wxString& target)
{
    const wxString resolved = ResolveLink(target);
    struct stat st;
    if (::stat(PathBytes(resolved).c_str(), &st) != 0)
        return wxString();
    const wxString folder = FolderOf(resolved);
    if (DIR* dir = ::opendir(PathBytes(folder).c_str()))
    {
        wxString found;
        while (const struct dirent* ent = ::readdir(dir))
        {
            uint64_t ino = 0;
            std::string ending;
            SideMark mark;
            if (ParseSideName(ent->d_name, ino, ending, mark) && ino == uint64_t(st.st_ino) && ending == ".lvbackup")
            {
                found = folder + wxS("/") + wxString(ent->d_name, *wxConvFileName);
                break;
            }
        }
        ::closedir(dir);
        if (!found.empty())
            return found;
    }
    return BackupName(folder, st.st_ino);
}

bool RewriteFile::RewritesInPlace(const struct stat& st)
{
    // The process's owner and group do not change while it runs.
    static const uid_t uid = ::geteuid();
    static const gid_t gid = ::getegid();
    // A new file gets the old owner and group only where the process may give
    // them (replace() then falls back to a rewrite in place); a group other than
    // the process's own is counted in, whether or not it may give it.
    return st.st_nlink > 1 || (uid != 0 && (st.st_uid != uid || st.st_gid != gid));
}

wxString RewriteFile::ResolveLink(const wxString& path)
{
    const std::string p = PathBytes(path);
    struct stat st;
    IoStats::add(IoStats::Stat);
    if (p.empty() || ::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char* real = ::realpath(p.c_str(), nullptr);
    if (!real)
        return path;
    const wxString out(real, *wxConvFileName);
    std::free(real);
    return out;
}

RewriteFile::RewriteFile(const wxString& target) : m_target(ResolveLink(target)) {}

RewriteFile::~RewriteFile()
{
    if (!m_namedNew.empty())
        ::unlink(PathBytes(m_namedNew).c_str());
}

bool RewriteFile::open()
{
    m_stage = Building;
    m_failureReason.clear();
    // The file's lock, unless this thread's caller holds it already: another
    // save of the file waits for this one, or this one for it.
    struct stat locked;
    IoStats::add(IoStats::Stat);
    const bool exists = ::stat(PathBytes(m_target).c_str(), &locked) == 0;
    if ((exists && !SaveLock::HeldByThisThread(locked.st_dev, locked.st_ino) && !m_lock.take(m_target)) ||
        !RemoveLeftovers(m_target))
    {
        m_failureReason = SaveLock::RefusalReason(LastError());
        return false;
    }
    if (Faults::hit(true))
        return false;
    bool unsupported = false;
    const int fd = OpenUnnamed(FolderOf(m_target), unsupported);
    if (fd >= 0)
    {
        m_file.adopt(fd, m_target);
        LockSide(fd);
        return true;
    }
    if (!unsupported)
        return Failed();
    // No unnamed files here: a hidden name that the next save removes if we die.
    struct stat st;
    IoStats::add(IoStats::Stat);
    if (::stat(PathBytes(m_target).c_str(), &st) != 0)
        return Failed();
    const wxString name = NewName(FolderOf(m_target), st.st_ino);
    m_newHold.hold(name);
    IoStats::add(IoStats::Open);
    const int named = ::open(PathBytes(name).c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    if (named < 0)
        return Failed();
    m_namedNew = name;
    m_file.adopt(named, m_target);
    LockSide(named);
    return true;
}

bool RewriteFile::commit()
{
    m_stage = Syncing;
    m_nameTaken = false;
    m_failedCall = FileCall::None;
    struct stat st;
    IoStats::add(IoStats::Stat);
    if (Faults::hit() || ::stat(PathBytes(m_target).c_str(), &st) != 0)
        return Failed(errno);
    if (!m_checkedSet)
        setChecked(st);
    if (!isChecked(st))
        return takenFailure();
    // The new file is synced once, after its owner and mode were set; a rewrite
    // in place only reads it.
    return st.st_nlink > 1 ? rewriteInPlace() : replace(st);
}

bool RewriteFile::replace(const struct stat& st)
{
    // What the old file had: owner and group, extended attributes, then the
    // permission bits (a change of owner clears set-id bits). Where the process
    // may not give the new file the old owner or attributes (a file of another
    // user in a shared folder), the file itself is rewritten instead.
    m_stage = Permissions;
    IoStats::add(IoStats::Other);
    if (::fchown(m_file.fd(), st.st_uid, st.st_gid) != 0)
        return rewriteInPlace();
    File old;
    if (!old.open(m_target, File::Read))
        return false;
    if (!CopyXattrs(old.fd(), m_file.fd()))
    {
        if (LastError() == EPERM || LastError() == EACCES)
            return rewriteInPlace();
        return false;
    }
    IoStats::add(IoStats::Other);
    if (Faults::hit(true) || ::fchmod(m_file.fd(), st.st_mode & 07777) != 0)
        return Failed(errno);
    m_stage = Syncing;
    if (!m_file.sync())
        return false;
    m_stage = Replacing;
    const wxString name = m_namedNew.empty() ? NewName(FolderOf(m_target), st.st_ino) : m_namedNew;
    if (m_namedNew.empty())
    {
        m_newHold.hold(name);
        if (!LinkUnnamed(m_file.fd(), name))
            return false;
        m_namedNew = name;
    }
    // Only over the file checked: another program's file that took the name
    // while the new one was built stays.
    bool taken = false;
    if (Faults::hit(true) ||
        !ReplaceChecked(PathBytes(name), PathBytes(m_target), m_checked, &taken))
    {
        m_nameTaken = taken;
        return false;
    }
    m_namedNew.clear();
    if (!SyncFolder(FolderOf(m_target)))
        SaveNotes::Note(SaveNote{SaveNote::FolderNotSynced, {}, wxString(), LastError()},
                        wxString::Format(wxS("The folder of \"%s\" could not be synchronised after the file was "
                                             "written."),
                                         m_target));
    return true;
}

bool RewriteFile::lostBackup(File& backup, const wxString& backupName, const struct stat& backupSt,
                             const struct stat& targetSt, int64_t oldLength, bool wrote, SaveJournal::Writer& journal)
{
    m_failedCall = FileCall::None;
    if (!wrote)
    {
        m_failureReason = wxS("what the save kept beside it was removed meanwhile");
        journal.forget();
        return Failed(EAGAIN);
    }
    // The old content stays beside the file under a visible name: the backup
    // where it is still there, else a copy of it made from this save's own.
    journal::Entry e;
    e.dev = targetSt.st_dev;
    e.ino = targetSt.st_ino;
    e.target = PathBytes(m_target);
    e.backupName = PathBytes(NameOf(backupName));
    e.backupIno = backupSt.st_ino;
    const std::string backupBytes = PathBytes(backupName);
    struct stat still;
    bool there = ::lstat(backupBytes.c_str(), &still) == 0 && still.st_ino == backupSt.st_ino;
    if (!there)
    {
        IoStats::add(IoStats::Open);
        const int fd = ::open(backupBytes.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
        File copy;
        if (fd >= 0)
        {
            copy.adopt(fd, backupName);
            there = CopyRange(backup, 0, oldLength, copy, 0) && copy.sync();
            if (!there)
                ::unlink(backupBytes.c_str());
        }
    }
    std::string keptBytes;
    wxString kept;
    if (there && journal::KeepBeside(e, e.target, backupBytes, keptBytes, targetSt.st_mode))
        kept = journal::Text(keptBytes);
    journal.forget();
    m_failureReason = kept.empty()
                          ? wxString(wxS("the save stood still so long that another window put the file back; it "
                                         "may be damaged"))
                          : wxString::Format(wxS("the save stood still so long that another window put the file "
                                                 "back; it may be damaged, and its old content is kept in \"%s\""),
                                             kept);
    SaveNotes::Note(SaveNote{SaveNote::NotRestored, {}, kept, EAGAIN, wxString()},
                    wxString::Format(wxS("\"%s\" may be damaged: %s."), m_target, m_failureReason), true);
    return Failed(EAGAIN);
}

bool RewriteFile::isChecked(const struct stat& st) const
{
    return uint64_t(st.st_dev) == m_checked.dev && uint64_t(st.st_ino) == m_checked.ino;
}

bool RewriteFile::takenFailure()
{
    m_nameTaken = true;
    return Failed(EEXIST);
}

bool RewriteFile::rewriteInPlace()
{
    m_stage = Syncing;
    // Every name of the file must see the new content, so the file itself is
    // rewritten, from a complete backup beside it. The journal's index says where
    // the record will lie before the backup has a name; the record beside it is
    // complete before the backup has its name: only a backup with its complete
    // record ever puts the file back.
    File target;
    if (!target.open(m_target, File::ReadWrite))
        return false;
    struct stat targetSt;
    IoStats::add(IoStats::Stat);
    if (::fstat(target.fd(), &targetSt) != 0)
        return Failed(errno);
    if (!isChecked(targetSt))
        return takenFailure();
    // The lock taken by open() or the caller; a file that took the name since
    // is not written under another save.
    SaveLock lock;
    if (!SaveLock::HeldByThisThread(targetSt.st_dev, targetSt.st_ino) && !lock.tryTake(target))
    {
        m_failureReason = SaveLock::RefusalReason(LastError());
        return false;
    }
    // The sign beside the file while it is rewritten, whatever the disk: a load of
    // any window, whatever its journal, leaves the file alone while it runs, and
    // puts it back once it was cut off.
    SaveSign sign;
    if (!SaveSign::HeldByThisThread(targetSt.st_dev, targetSt.st_ino) &&
        sign.make(m_target, targetSt.st_dev, targetSt.st_ino) == SaveSign::Busy)
    {
        m_failureReason = SaveLock::BusyReason();
        return Failed(EWOULDBLOCK);
    }
    const int64_t oldLength = targetSt.st_size;
    const int64_t newLength = m_file.length();
    if (newLength < 0)
        return false;
    const wxString folder = FolderOf(m_target);
    const wxString backupName = BackupName(folder, targetSt.st_ino);
    const SideNameHold backupHold(backupName);
    bool unsupported = false;
    int fd = OpenUnnamed(folder, unsupported);
    bool named = false;   // the backup has its name
    if (fd < 0 && unsupported)
    {
        // Named from the start: before its record is complete it is stale, and
        // goes with a load of the folder once this save is over.
        if (Faults::hit(true))
            return false;
        IoStats::add(IoStats::Open);
        fd = ::open(PathBytes(backupName).c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
        named = fd >= 0;
    }
    if (fd < 0)
        return Failed();
    File backup;
    backup.adopt(fd, backupName);
    LockSide(fd);
    struct stat backupSt;
    IoStats::add(IoStats::Stat);
    bool ok = ::fstat(backup.fd(), &backupSt) == 0 || Failed(errno);
    bool journalFailed = false;
    SaveJournal::Writer journal;
    if (ok && !journal.prepare(m_target, targetSt, NameOf(backupName), backupSt.st_ino, oldLength, newLength,
                               SaveJournal::Generation(target.fd())))
        ok = false, journalFailed = true;
    // The checksums of what the rewrite will write are made while the backup is.
    if (ok)
        journal.sum(m_file);
    ok = ok && CopyRange(target, 0, oldLength, backup, 0, &m_failedCall) &&
         (backup.sync() || (m_failedCall = FileCall::Sync, false));
    // The record beside the backup, whole and synced once: from when the backup
    // has its name too, any load of the folder judges what the rewrite may leave.
    ok = ok && journal.record(&m_failedCall);
    if (ok && !named)
        named = ok = LinkUnnamed(backup.fd(), backupName);
    ok = ok && SyncFolder(folder);
    // A load elsewhere that took them for left over removed them: nothing is written.
    if (ok && !journal.stillThere())
    {
        m_failureReason = wxS("what the save kept beside it was removed meanwhile");
        ok = Failed(EAGAIN);
    }
    if (!ok)
    {
        const int err = LastError();
        if (journalFailed)
            m_failureReason = wxString::Format(wxS("the journal of in-place saves in %s could not be written (%s)"),
                                               SaveJournal::Folder(), ErrorText(err));
        struct stat still;
        if (named && ::lstat(PathBytes(backupName).c_str(), &still) == 0 && still.st_ino == backupSt.st_ino)
            ::unlink(PathBytes(backupName).c_str());
        journal.forget();
        return Failed(err);
    }

    m_stage = Replacing;
    bool wrote = false;
    bool gone = false;
    const auto stillOurs = [&] {
        gone = gone || !journal.stillThere() || (sign.made() && !sign.stillThere());
        return !gone;
    };
    const bool rewritten = Rewrite(m_file, newLength, oldLength, target, m_failedCall, wrote, stillOurs);
    // Its backup and record gone meanwhile (another window took the save for
    // over and put the file back): the file may be damaged, and is not called saved.
    if (gone || (rewritten && !stillOurs()))
        return lostBackup(backup, backupName, backupSt, targetSt, oldLength, wrote, journal);
    if (rewritten)
    {
        // The backup goes first: a record left over without it is removed by the
        // next load of the folder. A backup that cannot be removed (tried twice)
        // is stale once its record is gone, never put back, and goes with a later
        // load of the folder. The file must be as this save left it (its size and
        // time of last write) once its backup is gone: a put-back meanwhile wrote it first.
        struct stat written, now;
        IoStats::add(IoStats::Stat);
        const bool known = ::fstat(target.fd(), &written) == 0;
        const bool removed = Unlink(backupName) || ::unlink(PathBytes(backupName).c_str()) == 0;
        IoStats::add(IoStats::Stat);
        if (!known || ::fstat(target.fd(), &now) != 0 || now.st_size != written.st_size ||
            now.st_mtim.tv_sec != written.st_mtim.tv_sec || now.st_mtim.tv_nsec != written.st_mtim.tv_nsec)
            return lostBackup(backup, backupName, backupSt, targetSt, oldLength, wrote, journal);
        const bool forgot = journal.forget();
        if (removed || forgot)
        {
            if (removed && !SyncFolder(folder))
                SaveNotes::Note(SaveNote{SaveNote::FolderNotSynced, {}, wxString(), LastError()},
                                wxString::Format(wxS("The folder of \"%s\" could not be synchronised after the file "
                                                     "was written."),
                                                 m_target));
            return true;
        }
        // Both are left: the next load would put the backup back, so it is put
        // back now and the save fails.
    }
    const int err = LastError();
    FileCall undo = FileCall::None;
    // Nothing written: the file is as it was.
    if (!wrote ||
        SaveJournal::RestoreTwice(backup, backupName, oldLength, target, targetSt, journal.recordPath(), &undo))
    {
        ::unlink(PathBytes(backupName).c_str());
        journal.forget();
    }
    else
    {
        // The undo cannot finish: the file is damaged, and its old content is kept
        // beside it under the visible name, with the file's mode.
        const int undoErr = LastError();
        journal::Entry e;
        e.dev = targetSt.st_dev;
        e.ino = targetSt.st_ino;
        e.target = PathBytes(m_target);
        e.backupName = PathBytes(NameOf(backupName));
        e.backupIno = backupSt.st_ino;
        std::string keptBytes;
        wxString kept = backupName;
        backup.close();
        if (journal::KeepBeside(e, e.target, PathBytes(backupName), keptBytes, targetSt.st_mode))
        {
            kept = journal::Text(keptBytes);
            journal.forget();
        }
        const wxString step = FileCallName(undo);
        SaveNotes::Note(SaveNote{SaveNote::NotRestored, {}, kept, undoErr, step},
                        wxString::Format(wxS("\"%s\" is damaged: it could not be written nor put back (%s: %s); "
                                             "its old content is kept in \"%s\"."),
                                         m_target, step, ErrorText(undoErr), kept),
                        true);
    }
    return Failed(err);
}

} // namespace fio
