#include "tag/SaveJournal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <functional>
#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tag/FileIO.h"
#include "tag/PathText.h"
#include "tag/JournalEntry.h"
#include "tag/KeptBackup.h"
#include "tag/OwnFolder.h"
#include "tag/PutBackContent.h"
#include "tag/SaveNames.h"
#include "tag/SideNames.h"

namespace fio
{

using namespace journal;

namespace
{
// The journal's folder as the file system takes it when it is a folder of the
// user's own reached through no other user's link, or is still to be made where
// the folders above it pass (OwnFolder); empty otherwise, with why in LastError().
std::string FolderBytes()
{
    const std::string folder = PathBytes(SaveJournal::Folder());
    if (folder.empty())
        return Failed(ENOENT), folder;
    return IsOwnFolder(folder) || LastError() == ENOENT ? folder : std::string();
}

std::string EntryPath(uint64_t dev, uint64_t ino)
{
    const std::string folder = FolderBytes();
    return folder.empty() ? folder : folder + "/" + savenames::Entry(dev, ino);
}

bool Remove(const std::string& path)
{
    if (Faults::hit(true))
        return false;
    IoStats::add(IoStats::Other);
    return ::unlink(path.c_str()) == 0 || errno == ENOENT || Failed(errno);
}

// The whole content of a small regular file, or false.
bool ReadEntry(const std::string& path, std::string& out, size_t maxBytes = MaxEntryBytes)
{
    return ReadRegularFile(Text(path), maxBytes, out);
}

// Creates `path` exclusively (mode 0600) and locks it while it is open, so that a
// load leaves it alone while its program runs. The lock is best effort: a file
// system without such locks saves without it.
bool CreateLocked(const std::string& path, File& file)
{
    if (Faults::hit(true))
        return false;
    IoStats::add(IoStats::Open);
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return Failed(errno);
    file.adopt(fd, Text(path));
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    IoStats::add(IoStats::Other);
    ::fcntl(fd, F_OFD_SETLK, &fl);
    return true;
}

// CreateLocked, where a file of that name that a program left when it died is
// removed first by `removeLeft` (false: it stays, with the error).
bool CreateInPlaceOfLeftover(const std::string& path, File& file, const std::function<bool()>& removeLeft)
{
    if (CreateLocked(path, file))
        return true;
    return LastError() == EEXIST && removeLeft() && CreateLocked(path, file);
}

// Whether a running program holds the journal file at `path` (CreateLocked).
bool HeldOpen(const std::string& path)
{
    IoStats::add(IoStats::Open);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    IoStats::add(IoStats::Other);
    const bool held = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// An entry that was never committed: the backup it names (when it is that very
// file) goes, then the entry. Nothing is put back: the rewrite had not started.
bool RemoveUncommitted(const std::string& path)
{
    // A save that is alive holds its entry, and its file's lock: its entry stays.
    if (HeldOpen(path))
        return true;
    std::string text;
    Entry e;
    if (ReadEntry(path, text) && Parse(text, e))
    {
        File target;
        struct stat t;
        if (target.open(Text(e.target), File::Read) && ::fstat(target.fd(), &t) == 0 &&
            uint64_t(t.st_dev) == e.dev && uint64_t(t.st_ino) == e.ino && SaveLock::HeldByAnother(target.fd(), e.dev, e.ino))
            return true;
        const std::string backup = e.backupPath();
        struct stat b;
        IoStats::add(IoStats::Stat);
        if (::lstat(backup.c_str(), &b) == 0 && S_ISREG(b.st_mode) && b.st_nlink == 1 && uint64_t(b.st_dev) == e.dev &&
            uint64_t(b.st_ino) == e.backupIno && !Remove(backup))
            return false;
    }
    return Remove(path);
}

// Adds a note about the file `path`, or tells it as the thread's notes do.
void AddNote(std::vector<FileNote>* notes, const wxString& path, const SaveNote& note, const wxString& logText,
             bool asError = false)
{
    if (notes)
        notes->push_back(FileNote{path, note});
    else
        SaveNotes::Note(note, logText, asError);
}

// Whether `name` is the regular file `dev`/`ino` (its lstat in `t`).
bool IsTheFile(const std::string& name, uint64_t dev, uint64_t ino, struct stat& t)
{
    IoStats::add(IoStats::Stat);
    return !name.empty() && ::lstat(name.c_str(), &t) == 0 && S_ISREG(t.st_mode) && uint64_t(t.st_dev) == dev &&
           uint64_t(t.st_ino) == ino;
}

// Opens `name`, found as `seen`, and checks that it is still that file: PutBack
// when it is (its status in `opened`), Nothing when it changed under our feet
// (everything is left), Failed when it could not be opened.
SaveJournal::Outcome OpenSame(const std::string& name, const struct stat& seen, File::Mode mode, File& f,
                              struct stat& opened)
{
    if (!f.open(Text(name), mode))
        return SaveJournal::Outcome::Failed;
    IoStats::add(IoStats::Stat);
    if (::fstat(f.fd(), &opened) != 0)
        return Failed(errno), SaveJournal::Outcome::Failed;
    return opened.st_ino == seen.st_ino && opened.st_dev == seen.st_dev ? SaveJournal::Outcome::PutBack
                                                                        : SaveJournal::Outcome::Nothing;
}

// Whether the entry's backup may put the file `t` (open in `to`) back: the
// complete backup the save recorded, beside the name it used (its lstat in `b`),
// and the file the very one the save rewrote. An entry whose backup is gone (the
// rewrite ended and removed it) is forgotten.
bool BackupUsable(const Entry& e, const struct stat& t, File& to, struct stat& b)
{
    IoStats::add(IoStats::Stat);
    if (::lstat(e.backupPath().c_str(), &b) != 0)
    {
        if (errno == ENOENT)
            SaveJournal::Forget(t);
        return false;
    }
    if (!IsRecordedBackup(e, b))
        return false;
    // Another file that took the inode number: the folder load removes the entry.
    if (e.generation >= 0)
    {
        const int64_t generation = SaveJournal::Generation(to.fd());
        if (generation >= 0 && generation != e.generation)
            return false;
    }
    return true;
}

thread_local SaveJournal::LoadScope* t_scope = nullptr;
// How this thread's last put-back that answered Failed failed.
struct PutBackFailure
{
    FileCall call = FileCall::None;
    bool kept = false;
};
thread_local PutBackFailure t_failure;
// An entry that no load has resolved for this long is resolved at the program's start.
const time_t StaleEntrySeconds = 7 * 24 * 3600;
} // namespace

wxString SaveJournal::Folder()
{
    std::string base;
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        base = state;
    else
    {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
        {
            const struct passwd* pw = ::getpwuid(::geteuid());
            home = pw ? pw->pw_dir : nullptr;
        }
        if (!home || home[0] != '/')
            return wxString();
        base = std::string(home) + "/.local/state";
    }
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return wxString((base + "/Lumivox/in-place-saves").c_str(), *wxConvFileName);
}

SaveJournal::Writer::~Writer() = default;

bool SaveJournal::Writer::prepare(const wxString& target, const struct stat& st, const wxString& backupName,
                                  uint64_t backupIno, int64_t backupSize, int64_t newSize, int64_t generation)
{
    m_file.close();
    const std::string folder = FolderBytes();
    if (folder.empty())
        return false;
    Entry e;
    e.dev = m_dev = st.st_dev;
    e.ino = m_ino = st.st_ino;
    e.target = PathBytes(target);
    e.backupName = PathBytes(backupName);
    e.backupIno = backupIno;
    e.backupSize = backupSize;
    e.newSize = newSize < 0 ? backupSize : newSize;
    e.generation = generation;
    if (!IsFilePath(e.target) || !IsName(e.backupName) || backupSize < 0)
        return Failed(EINVAL);
    if (!IsOwnFolder(folder, MakeFolder::Synced))
        return false;
    // Written under the entry's second name and renamed by commit(), so that an
    // entry is either whole or absent; its progress is added to it.
    const std::string next = folder + "/" + savenames::UncommittedEntry(e.dev, e.ino);
    // One left by an earlier save of the file that was killed goes first.
    if (!CreateInPlaceOfLeftover(next, m_file, [&] { return RemoveUncommitted(next); }))
        return false;
    const std::string text = Format(e);
    if (!m_file.writeAll(text.data(), text.size()) || !m_file.sync())
    {
        const int err = LastError();
        m_file.close();
        ::unlink(next.c_str());
        return Failed(err);
    }
    return true;
}

bool SaveJournal::Writer::commit()
{
    struct stat st {};
    st.st_dev = m_dev;
    st.st_ino = m_ino;
    return m_file.isOpen() ? Commit(st) : Failed(EBADF);
}

bool SaveJournal::Writer::willWrite(int64_t offset, const void* bytes, size_t size)
{
    if (!m_file.isOpen() || offset % Block != 0)
        return Failed(EINVAL);
    const std::string lines = BlockLines(offset, bytes, size);
    return m_file.writeAll(lines.data(), lines.size());
}

bool SaveJournal::Writer::forget()
{
    struct stat st {};
    st.st_dev = m_dev;
    st.st_ino = m_ino;
    const bool removed = Forget(st);
    m_file.close();
    return removed;
}

bool SaveJournal::Prepare(const wxString& target, const struct stat& st, const wxString& backupName,
                          uint64_t backupIno, int64_t backupSize, int64_t newSize, int64_t generation)
{
    Writer writer;
    return writer.prepare(target, st, backupName, backupIno, backupSize, newSize, generation);
}

bool SaveJournal::Commit(const struct stat& st)
{
    const std::string folder = FolderBytes();
    if (folder.empty())
        return false;
    const std::string path = folder + "/" + savenames::Entry(st.st_dev, st.st_ino);
    const std::string uncommitted = folder + "/" + savenames::UncommittedEntry(st.st_dev, st.st_ino);
    IoStats::add(IoStats::Rename);
    if (Faults::hit(true) || ::rename(uncommitted.c_str(), path.c_str()) != 0)
        return Failed(errno);
    return SyncFolder(Text(folder));
}

bool SaveJournal::WillWrite(const struct stat& st, int64_t offset, const void* bytes, size_t size)
{
    const std::string path = EntryPath(st.st_dev, st.st_ino);
    if (path.empty() || offset % Block != 0)
        return Failed(EINVAL);
    IoStats::add(IoStats::Open);
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return Failed(errno);
    File file;
    file.adopt(fd, Text(path));
    const std::string lines = BlockLines(offset, bytes, size);
    return file.writeAll(lines.data(), lines.size()) && file.close();
}

int64_t SaveJournal::Generation(int fd)
{
    // The request declares a long, and FUSE writes all of it; ext4 writes an int
    // into its first bytes, which the zeroed long reads as the same number on a
    // little-endian machine.
    long generation = 0;
    if (IoctlRead(fd, FS_IOC_GETVERSION, &generation, sizeof generation) != 0)
        return -1;
    return static_cast<int64_t>(static_cast<uint32_t>(generation));
}

bool SaveJournal::Forget(const struct stat& st)
{
    const std::string folder = FolderBytes();
    if (folder.empty())
        return true;
    return Remove(folder + "/" + savenames::Entry(st.st_dev, st.st_ino)) &&
           Remove(folder + "/" + savenames::UncommittedEntry(st.st_dev, st.st_ino)) && SyncFolder(Text(folder));
}

SaveJournal::Outcome SaveJournal::PutBack(uint64_t dev, uint64_t ino, const wxString& path, wxString* backupPath)
{
    t_failure = PutBackFailure{FileCall::Open, false};
    const std::string entryPath = EntryPath(dev, ino);
    if (entryPath.empty())
        return Outcome::Nothing;
    struct stat st;
    IoStats::add(IoStats::Stat);
    if (::lstat(entryPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return Outcome::Nothing;
    std::string text;
    Entry e;
    if (!ReadEntry(entryPath, text) || !Parse(text, e) || e.dev != dev || e.ino != ino)
        return Outcome::Nothing;

    // The file is reached through the name the save used while that is a name of
    // this very file, else through the name loaded or saved.
    struct stat t;
    std::string name = e.target;
    const bool throughTarget = IsTheFile(name, dev, ino, t);
    if (!throughTarget)
    {
        name = PathBytes(RewriteFile::ResolveLink(path));
        if (!IsTheFile(name, dev, ino, t))
            return Outcome::Nothing;
    }
    const std::string backupBytes = e.backupPath();
    if (backupPath)
        *backupPath = Text(backupBytes);

    File to;
    struct stat toSt;
    if (const Outcome o = OpenSame(name, t, File::ReadWrite, to, toSt); o != Outcome::PutBack)
        return o;
    // A save that is alive holds the file's lock: its entry is not for us.
    SaveLock lock;
    if (!SaveLock::HeldByThisThread(dev, ino) && !lock.tryTake(to))
        return LastError() == EWOULDBLOCK || LastError() == EBUSY ? Outcome::Busy : Outcome::Failed;
    // Under the lock no save of the file runs: the entry read again is the one
    // the interrupted save left (a save may have ended or begun meanwhile).
    std::string again;
    IoStats::add(IoStats::Stat);
    if (::lstat(entryPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !ReadEntry(entryPath, again) || again != text)
        return Outcome::Nothing;
    struct stat b;
    if (!BackupUsable(e, t, to, b))
        return Outcome::Nothing;
    File from;
    struct stat fromSt;
    if (const Outcome o = OpenSame(backupBytes, b, File::Read, from, fromSt); o != Outcome::PutBack)
        return o;

    const Content content = JudgeContent(e, to, toSt, from, throughTarget, st.st_mtim);
    if (content == Content::Unread)
    {
        t_failure.call = FileCall::Read;
        return Outcome::Failed;
    }
    if (content == Content::Other)
    {
        std::string kept;
        if (!KeepBeside(e, name, backupBytes, kept, toSt.st_mode))
        {
            t_failure.call = FileCall::Rename;
            return Outcome::Failed;
        }
        if (backupPath)
            *backupPath = Text(kept);
        Forget(t);
        return Outcome::Kept;
    }
    // A file that holds what the backup holds is left as it is.
    FileCall call = FileCall::None;
    if (content == Content::Rewrite && !RestoreTwice(from, Text(backupBytes), e.backupSize, to, t, &call))
    {
        // It cannot finish: the file is damaged, and its old content is kept beside
        // it under the visible name, with the file's mode.
        const int err = LastError();
        std::string kept;
        from.close();
        t_failure.call = call;
        t_failure.kept = KeepBeside(e, name, backupBytes, kept, toSt.st_mode);
        if (t_failure.kept)
        {
            if (backupPath)
                *backupPath = Text(kept);
            Forget(t);
        }
        return Failed(err), Outcome::Failed;
    }
    lock.release();
    to.close();
    from.close();
    // Put back and synced: the backup and the entry go. A backup that cannot be
    // removed holds the same bytes, and the entry keeps it found.
    if (Remove(backupBytes) && SyncFolder(Text(FolderBytesOf(backupBytes))))
        Forget(t);
    return content == Content::Rewrite ? Outcome::PutBack : Outcome::Nothing;
}

bool SaveJournal::Restore(File& backup, int64_t length, File& to, const struct stat& file, FileCall* failed)
{
    const auto fail = [&](FileCall call) {
        if (failed)
            *failed = call;
        return false;
    };
    struct stat now;
    if (!to.status(now))
        return fail(FileCall::Read);
    const int64_t current = now.st_size;
    const int64_t whole = length / Page * Page;
    if (current > length && length > whole)
    {
        // The page where the backup ends, as the writes below leave it until the
        // file is shrunk: its checksum lets a load after a kill tell it. Where the
        // entry cannot take it, such a load keeps the backup beside the file.
        std::vector<uint8_t> page(static_cast<size_t>(std::min<int64_t>(Page, current - whole)));
        const size_t ours = static_cast<size_t>(length - whole);
        if (!backup.readAt(whole, page.data(), ours) || !to.readAt(length, page.data() + ours, page.size() - ours))
            return fail(FileCall::Read);
        const std::string line = PutBackLine(PageSum(page.data(), page.size()));
        const std::string entry = EntryPath(file.st_dev, file.st_ino);
        IoStats::add(IoStats::Open);
        const int fd = entry.empty() ? -1 : ::open(entry.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
        if (fd >= 0)
        {
            File record;
            record.adopt(fd, Text(entry));
            record.writeAll(line.data(), line.size());
        }
    }
    if (!CopyRange(backup, 0, length, to, 0, failed))
        return false;
    if (current > length && !to.truncate(length))
        return fail(FileCall::Truncate);
    return to.sync() || fail(FileCall::Sync);
}

bool SaveJournal::RestoreTwice(File& backup, const wxString& backupPath, int64_t length, File& to,
                               const struct stat& file, FileCall* failed)
{
    if (Restore(backup, length, to, file, failed))
        return true;
    const int err = LastError();
    File again, backupAgain;
    struct stat a, b;
    if (!again.open(to.path(), File::ReadWrite) || !again.status(a) || a.st_dev != file.st_dev ||
        a.st_ino != file.st_ino || !backupAgain.open(backupPath, File::Read) || !backupAgain.status(b))
        return Failed(err);
    return Restore(backupAgain, length, again, file, failed);
}

FileCall SaveJournal::LastFailedCall()
{
    return t_failure.call;
}

bool SaveJournal::LastFailureKept()
{
    return t_failure.kept;
}

SaveJournal::Outcome SaveJournal::PutBackAtLoad(uint64_t dev, uint64_t ino, bool rewritesInPlace, const wxString& path,
                                                wxString* backupPath)
{
    if (t_scope && t_scope->read() ? !t_scope->holds(dev, ino) : !rewritesInPlace)
        return Outcome::Nothing;
    Outcome outcome = PutBack(dev, ino, path, backupPath);
    // A save of the file in another window is running: its end (or its death) is
    // waited for, within the command's time (SaveWaits); another program's lock is not.
    SaveWaits::Wait wait;
    while (outcome == Outcome::Busy && LastError() == EWOULDBLOCK && wait.pause())
        outcome = PutBack(dev, ino, path, backupPath);
    return outcome;
}

void SaveJournal::Tell(Outcome outcome, const wxString& name, const wxString& backup, int error)
{
    switch (outcome)
    {
    case Outcome::PutBack:
        SaveNotes::Note(SaveNote{SaveNote::PutBack, {}, name},
                        wxString::Format(wxS("\"%s\" was put back as it was before a save that was interrupted."),
                                         name));
        break;
    case Outcome::Kept:
        SaveNotes::Note(SaveNote{SaveNote::KeptBeside, {}, backup},
                        wxString::Format(wxS("\"%s\" was changed after a save of it was interrupted, so it was "
                                             "left as it is; its content from before that save is kept in \"%s\"."),
                                         name, backup));
        break;
    case Outcome::Failed:
    {
        const wxString step = FileCallName(t_failure.call);
        if (t_failure.kept)
            SaveNotes::Note(SaveNote{SaveNote::DamagedKept, {}, backup, error, step},
                            wxString::Format(wxS("\"%s\" is damaged: a save of it was interrupted and its old "
                                                 "content could not be put back (%s: %s); that content is kept in "
                                                 "\"%s\"."),
                                             name, step, ErrorText(error), backup),
                            true);
        else
            SaveNotes::Note(SaveNote{SaveNote::NotPutBack, {}, backup, error, step},
                            wxString::Format(wxS("\"%s\" may be damaged by a save that was interrupted: its old "
                                                 "content could not be put back from the backup \"%s\" (%s: %s)."),
                                             name, backup, step, ErrorText(error)),
                            true);
        break;
    }
    default:
        break;
    }
}

SaveJournal::RenameRecord::~RenameRecord()
{
    done();
}

bool SaveJournal::RenameRecord::write(const std::string& from, const std::string& to, const std::string& temp,
                                      const struct stat& st)
{
    done();
    const std::string folder = FolderBytes();
    if (folder.empty())
        return false;
    // The folder as an absolute path, so that the load of it finds the record.
    const size_t slash = from.rfind('/');
    const std::string where = slash == std::string::npos ? std::string(".") : from.substr(0, std::max<size_t>(slash, 1));
    char* real = ::realpath(where.c_str(), nullptr);
    if (!real)
        return Failed(errno);
    const std::string absolute = real;
    std::free(real);
    const std::string names[] = {NameBytesOf(from), NameBytesOf(to), NameBytesOf(temp)};
    for (const std::string& n : names)
        if (!IsName(n))
            return Failed(EINVAL);
    if (absolute.size() > MaxPathBytes || !IsOwnFolder(folder, MakeFolder::Synced))
        return false;
    const std::string path = folder + "/" + savenames::RenameRecord(st.st_dev, st.st_ino);
    // One left by a rename of the file that was killed goes: its temporary name is
    // not this file's now (the file is under `from`).
    if (!CreateInPlaceOfLeftover(path, m_file, [&] { return HeldOpen(path) ? Failed(EWOULDBLOCK) : Remove(path); }))
        return false;
    m_path = path;
    const std::string text = FormatRename(st.st_dev, st.st_ino, RenameFields{absolute, names[0], names[1], names[2]});
    struct stat still;
    if (!m_file.writeAll(text.data(), text.size()) || !m_file.sync() || !SyncFolder(Text(folder)))
    {
        const int err = LastError();
        done();
        return Failed(err);
    }
    // A load that took it for one left over removed it before it was locked.
    IoStats::add(IoStats::Stat);
    if (!m_file.status(still) || still.st_nlink == 0)
    {
        m_file.close();
        m_path.clear();
        return Failed(EAGAIN);
    }
    return true;
}

void SaveJournal::RenameRecord::done()
{
    if (!m_path.empty())
    {
        IoStats::add(IoStats::Other);
        ::unlink(m_path.c_str());
    }
    keep();
}

void SaveJournal::RenameRecord::keep()
{
    m_path.clear();
    m_file.close();
}

namespace
{
// Whether two paths name the same folder.
bool SameFolder(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    IoStats::add(IoStats::Stat);
    IoStats::add(IoStats::Stat);
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Whether `folder` is `loaded` or, with `below`, a folder under it.
bool InLoadedFolder(const std::string& folder, const std::string& loaded, bool below)
{
    if (SameFolder(folder, loaded))
        return true;
    const std::string base = loaded.back() == '/' ? loaded : loaded + "/";
    return below && folder.compare(0, base.size(), base) == 0;
}

// The file's generation at `path`, -1 when not known.
int64_t GenerationOf(const std::string& path)
{
    File f;
    return f.open(Text(path), File::Read) ? SaveJournal::Generation(f.fd()) : -1;
}

// How the name the save used stands to the entry's file.
enum class Named
{
    Yes,     // still a name of it (or not known)
    Gone,    // no name of it: the file lives on under another name or is deleted
    Reused   // another file took its inode number (another generation): it is gone
};

Named StillNamed(const Entry& e)
{
    struct stat t;
    IoStats::add(IoStats::Stat);
    if (::lstat(e.target.c_str(), &t) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Named::Gone : Named::Yes;   // unsure: it stays
    if (!S_ISREG(t.st_mode) || uint64_t(t.st_dev) != e.dev || uint64_t(t.st_ino) != e.ino)
        return Named::Gone;
    if (e.generation < 0)
        return Named::Yes;
    const int64_t generation = GenerationOf(e.target);
    return generation < 0 || generation == e.generation ? Named::Yes : Named::Reused;
}

// The name in the folder of the entry's save that holds the entry's file now, or
// empty (a scan of the folder, made only for an entry whose name went).
std::string FindInFolder(const Entry& e)
{
    const std::string folder = FolderBytesOf(e.target);
    const std::string base = folder == "/" ? folder : folder + "/";
    std::vector<std::string> candidates;
    IoStats::add(IoStats::Open);
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        IoStats::add(IoStats::Read);
        while (const struct dirent* ent = ::readdir(dir))
            if (uint64_t(ent->d_ino) == e.ino)
                candidates.push_back(base + ent->d_name);
        IoStats::add(IoStats::Other);
        ::closedir(dir);
    }
    for (const std::string& path : candidates)
    {
        struct stat t;
        IoStats::add(IoStats::Stat);
        if (::lstat(path.c_str(), &t) != 0 || !S_ISREG(t.st_mode) || uint64_t(t.st_dev) != e.dev ||
            uint64_t(t.st_ino) != e.ino)
            continue;
        const int64_t generation = e.generation < 0 ? -1 : GenerationOf(path);
        if (generation < 0 || generation == e.generation)
            return path;
    }
    return std::string();
}

// Tells what a put-back did to the file named `name`, into `notes` when given.
void TellTo(std::vector<FileNote>* notes, SaveJournal::Outcome outcome, const wxString& name, const wxString& backup,
            int error)
{
    if (!notes)
        return SaveJournal::Tell(outcome, name, backup, error);
    std::vector<SaveNote> told;
    {
        SaveNotes collect(told);
        SaveJournal::Tell(outcome, name, backup, error);
    }
    for (SaveNote& n : told)
        notes->push_back(FileNote{name, std::move(n)});
}

// An entry of a save through a name in the loaded folder that no longer names
// its file: true when it was dealt with (the entry is gone).
bool ResolveNameGone(const Entry& e, const std::string& entryPath, Named named, std::vector<FileNote>* notes)
{
    struct stat b;
    if (!IsRecordedBackup(e, b))
        return Remove(entryPath);   // nothing of the save's to keep
    // A save that is alive holds its entry: it may have been renamed under it.
    if (HeldOpen(entryPath))
        return false;
    struct stat st {};
    st.st_dev = e.dev;
    st.st_ino = e.ino;
    if (named == Named::Reused)
        return Remove(e.backupPath()) && SaveJournal::Forget(st);
    // Renamed within the folder: put back there when its bytes allow.
    const std::string found = FindInFolder(e);
    if (!found.empty())
    {
        wxString backup;
        const SaveJournal::Outcome outcome = SaveJournal::PutBack(e.dev, e.ino, Text(found), &backup);
        if (outcome == SaveJournal::Outcome::Busy)
            return false;
        TellTo(notes, outcome, Text(found), backup, LastError());
        IoStats::add(IoStats::Stat);
        return ::lstat(entryPath.c_str(), &b) != 0;
    }
    // Renamed elsewhere, or deleted: the backup stays, visible, beside the name.
    std::string kept;
    if (!KeepBeside(e, e.target, e.backupPath(), kept))
        return false;
    SaveJournal::Forget(st);
    AddNote(notes, Text(e.target), SaveNote{SaveNote::KeptNameGone, {}, Text(kept)},
            wxString::Format(wxS("\"%s\" was renamed or deleted after a save of it was interrupted; its content "
                                 "from before that save is kept in \"%s\"."),
                             Text(e.target), Text(kept)));
    return true;
}

// A record of a rename through a temporary name that was interrupted, in the
// loaded folder: finished, or undone, and told.
void FinishRename(const std::string& recordPath, const std::string& loaded, bool below, std::vector<FileNote>* notes)
{
    if (HeldOpen(recordPath))
        return;   // its rename runs
    std::string text;
    if (!ReadEntry(recordPath, text, MaxRecordBytes))
        return;
    RenameFields r;
    const bool sound = ParseRename(text, r);
    const std::string &folder = r.folder, &from = r.from, &to = r.to, &temp = r.temp;
    // A record cut short was being written: no step of its rename was taken.
    if (!sound)
    {
        Remove(recordPath);
        return;
    }
    if (!InLoadedFolder(folder, loaded, below))
        return;
    const std::string base = folder == "/" ? folder : folder + "/";
    int error = 0;
    const RenameEnd end = FinishRenameThroughTemporary(base + from, base + to, base + temp, error);
    switch (end)
    {
    case RenameEnd::NoTemporary:
        break;
    case RenameEnd::NewName:
        AddNote(notes, Text(base + to), SaveNote{SaveNote::RenameFinished, {}, Text(from)},
                wxString::Format(wxS("\"%s\" was given the name a rename of it from \"%s\" was interrupted at."),
                                 Text(base + to), Text(from)));
        break;
    case RenameEnd::OldName:
        AddNote(notes, Text(base + from), SaveNote{SaveNote::RenameUndone, {}, Text(to)},
                wxString::Format(wxS("\"%s\" has its name again after a rename of it to \"%s\" was interrupted."),
                                 Text(base + from), Text(to)));
        break;
    case RenameEnd::Left:
        AddNote(notes, Text(base + temp), SaveNote{SaveNote::RenameLeft, {}, Text(to), error},
                wxString::Format(wxS("\"%s\" keeps a hidden name: a rename of it to \"%s\" was interrupted and "
                                     "could not be finished (%s)."),
                                 Text(base + temp), Text(to), ErrorText(error)));
        return;   // the record stays: the next load tries again
    case RenameEnd::Unsure:
        return;
    }
    Remove(recordPath);
}

// A new file's name that holds the very file it is named after: the old content
// that a grown save swapped out of the file's name, left by a kill before the
// save removed it. The new content holds the name, so it is stale, unless a save
// of it still runs (it holds the old file's lock and removes it itself).
bool IsSwappedOutFile(const std::string& path, uint64_t ino)
{
    File f;
    int64_t length = 0;
    File::RegularInfo info;
    if (!f.openRegular(Text(path), &length, &info) || info.isLink || info.inode != ino)
        return false;
    struct stat st;
    return f.status(st) && st.st_nlink == 1 && !SaveLock::HeldByAnother(f.fd(), st.st_dev, st.st_ino);
}
} // namespace

SaveJournal::LoadScope::LoadScope(const wxString& loadedFolder, std::vector<FileNote>* notes, bool subfolders)
    : m_outer(t_scope)
{
    t_scope = this;
    const std::string folder = FolderBytes();
    m_read = folder.empty();
    if (folder.empty())
        return;
    IoStats::add(IoStats::Open);
    DIR* dir = ::opendir(folder.c_str());
    m_read = dir || errno == ENOENT;   // no journal: no entry
    std::vector<std::string> uncommitted, committed, renames;
    if (dir)
    {
        IoStats::add(IoStats::Read);
        while (const struct dirent* ent = ::readdir(dir))
        {
            uint64_t dev = 0, ino = 0;
            const std::string path = folder + "/" + ent->d_name;
            switch (savenames::ParseEntry(ent->d_name, dev, ino))
            {
            case savenames::EntryKind::Committed:
                m_committed.emplace_back(dev, ino);
                committed.push_back(path);
                break;
            case savenames::EntryKind::Uncommitted:
                uncommitted.push_back(path);
                break;
            case savenames::EntryKind::Rename:
                renames.push_back(path);
                break;
            case savenames::EntryKind::None:
                break;
            }
        }
        IoStats::add(IoStats::Other);
        ::closedir(dir);
    }
    // Saves that were killed before their rewrite started: nothing to put back.
    for (const std::string& path : uncommitted)
        RemoveUncommitted(path);

    const std::string loaded = loadedFolder.empty() ? std::string() : PathBytes(loadedFolder);
    if (!loaded.empty())
    {
        for (const std::string& path : renames)
            FinishRename(path, loaded, subfolders, notes);
        // Entries of saves through a name in the loaded folder whose file is no
        // longer under that name are dealt with; the backups that the others
        // name are kept from the sweep below.
        std::set<std::pair<uint64_t, uint64_t>> named;
        for (const std::string& path : committed)
        {
            std::string text;
            Entry e;
            if (!ReadEntry(path, text) || !Parse(text, e))
                continue;
            if (SameFolder(FolderBytesOf(e.target), loaded))
            {
                const Named how = StillNamed(e);
                if (how != Named::Yes && ResolveNameGone(e, path, how, notes))
                {
                    m_committed.erase(std::remove(m_committed.begin(), m_committed.end(), std::make_pair(e.dev, e.ino)),
                                      m_committed.end());
                    continue;
                }
            }
            struct stat b;
            IoStats::add(IoStats::Stat);
            if (::lstat(e.backupPath().c_str(), &b) == 0)
                named.emplace(b.st_dev, b.st_ino);
        }
        // Backups of an earlier version that no committed entry names are stale,
        // and so is the old content a grown save swapped out of a file's name.
        const std::string base = loaded.back() == '/' ? loaded : loaded + "/";
        IoStats::add(IoStats::Open);
        if (DIR* files = ::opendir(loaded.c_str()))
        {
            std::vector<std::string> stale, marked;
            std::vector<std::pair<std::string, uint64_t>> swapped;
            IoStats::add(IoStats::Read);
            while (const struct dirent* ent = ::readdir(files))
            {
                uint64_t ino = 0;
                std::string ending;
                SideMark mark;
                if (savenames::IsEarlierBackup(ent->d_name))
                    stale.push_back(ent->d_name);
                else if (const uint64_t earlier = savenames::HiddenNewInode(ent->d_name))
                    swapped.emplace_back(ent->d_name, earlier);
                else if (ParseSideName(ent->d_name, ino, ending, mark) && (ending == ".lvsave" || ending == ".lvbackup"))
                    marked.push_back(ent->d_name);
            }
            IoStats::add(IoStats::Other);
            ::closedir(files);
            for (const std::string& name : stale)
            {
                struct stat st;
                IoStats::add(IoStats::Stat);
                if (::lstat((base + name).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                    !named.count(std::make_pair(uint64_t(st.st_dev), uint64_t(st.st_ino))))
                    Remove(base + name);
            }
            for (const auto& file : swapped)
                if (IsSwappedOutFile(base + file.first, file.second))
                    Remove(base + file.first);
            // What a save left under a name of its own, once its writer is gone:
            // a backup no committed entry names, a new file that never took its
            // name or the old content a grown save swapped out.
            for (const std::string& name : marked)
            {
                struct stat st;
                IoStats::add(IoStats::Stat);
                if (::lstat((base + name).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                    !named.count(std::make_pair(uint64_t(st.st_dev), uint64_t(st.st_ino))) &&
                    SideWriterGone(base + name, name.c_str()))
                    Remove(base + name);
            }
        }
    }
    std::sort(m_committed.begin(), m_committed.end());
}

void SaveJournal::TidyAtStart(std::vector<FileNote>* notes)
{
    const std::string folder = FolderBytes();
    if (folder.empty())
        return;
    std::vector<std::pair<std::string, savenames::EntryKind>> entries;
    IoStats::add(IoStats::Open);
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        IoStats::add(IoStats::Read);
        while (const struct dirent* ent = ::readdir(dir))
        {
            uint64_t dev = 0, ino = 0;
            const savenames::EntryKind kind = savenames::ParseEntry(ent->d_name, dev, ino);
            if (kind == savenames::EntryKind::Committed || kind == savenames::EntryKind::Rename)
                entries.emplace_back(folder + "/" + ent->d_name, kind);
        }
        IoStats::add(IoStats::Other);
        ::closedir(dir);
    }
    const auto folderGone = [](const std::string& path) {
        struct stat st;
        IoStats::add(IoStats::Stat);
        return ::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
    };
    const time_t now = std::time(nullptr);
    for (const auto& [path, kind] : entries)
    {
        struct stat es;
        std::string text;
        IoStats::add(IoStats::Stat);
        if (::lstat(path.c_str(), &es) != 0 || !S_ISREG(es.st_mode) || HeldOpen(path) ||
            !ReadEntry(path, text, kind == savenames::EntryKind::Rename ? MaxRecordBytes : MaxEntryBytes))
            continue;
        if (kind == savenames::EntryKind::Rename)
        {
            RenameFields r;
            if (ParseRename(text, r) && folderGone(r.folder))
                Remove(path);
            continue;
        }
        Entry e;
        if (!Parse(text, e))
            continue;
        // Its backup lived in that folder.
        if (folderGone(FolderBytesOf(e.target)))
        {
            Remove(path);
            continue;
        }
        if (now - es.st_mtime < StaleEntrySeconds)
            continue;
        const Named how = StillNamed(e);
        if (how != Named::Yes)
        {
            ResolveNameGone(e, path, how, notes);
            continue;
        }
        wxString backup;
        const Outcome outcome = PutBack(e.dev, e.ino, Text(e.target), &backup);
        if (outcome != Outcome::Busy)
            TellTo(notes, outcome, Text(e.target), backup, LastError());
    }
}

SaveJournal::LoadScope::~LoadScope()
{
    t_scope = m_outer;
}

bool SaveJournal::LoadScope::holds(uint64_t dev, uint64_t ino) const
{
    return std::binary_search(m_committed.begin(), m_committed.end(), std::make_pair(dev, ino));
}

} // namespace fio
