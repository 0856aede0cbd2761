#include "fio/SaveJournal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <ctime>
#include <functional>
#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "fio/FileIO.h"
#include "fio/PathText.h"
#include "fio/JournalEntry.h"
#include "fio/OwnFolder.h"
#include "fio/SaveNames.h"
#include "fio/SideFiles.h"
#include "fio/SideNames.h"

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
// removed first (one that a running program holds stays, with EWOULDBLOCK).
bool CreateInPlaceOfLeftover(const std::string& path, File& file)
{
    if (CreateLocked(path, file))
        return true;
    return LastError() == EEXIST &&
           (sidefiles::HeldOpen(path) ? Failed(EWOULDBLOCK) : Remove(path)) && CreateLocked(path, file);
}

// An entry of an earlier version that was never committed: the backup it names
// (when it is that very file) goes, then the entry. Nothing is put back: the
// rewrite had not started.
bool RemoveUncommitted(const std::string& path)
{
    // A save that is alive holds its entry, and its file's lock: its entry stays.
    if (sidefiles::HeldOpen(path))
        return true;
    std::string text;
    Entry e;
    if (ReadSmall(path, text) && ParseEarlier(text, e))
    {
        File target;
        struct stat t;
        if (target.open(Text(e.target), File::Read) && ::fstat(target.fd(), &t) == 0 &&
            uint64_t(t.st_dev) == e.dev && uint64_t(t.st_ino) == e.ino && SaveLock::HeldByAnother(target.fd(), e.dev, e.ino))
            return true;
        const std::string backup = e.backupPath();
        struct stat b;
        IoStats::add(IoStats::Stat);
        if (::lstat(backup.c_str(), &b) == 0 && S_ISREG(b.st_mode) && b.st_nlink == 1 && b.st_uid == ::geteuid() &&
            uint64_t(b.st_dev) == e.dev &&
            uint64_t(b.st_ino) == e.backupIno && !Remove(backup))
            return false;
    }
    return Remove(path);
}

// Adds a note about `path`, or tells it as the thread's notes do.
void AddNote(std::vector<FileNote>* notes, const wxString& path, const SaveNote& note, const wxString& logText)
{
    if (notes)
        notes->push_back(FileNote{path, note});
    else
        SaveNotes::Note(note, logText);
}

// The record an index entry or an earlier version's entry at `path` leads to,
// when it is a sound one of the file of inode `ino` (an earlier version's entry:
// also of device `dev`). An index entry without its record is tidied.
bool RecordOf(const std::string& path, uint64_t dev, uint64_t ino, sidefiles::Record& r)
{
    struct stat st;
    IoStats::add(IoStats::Stat);
    std::string text;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !ReadSmall(path, text))
        return false;
    Index index;
    if (ParseIndex(text, index))
    {
        sidefiles::Journal journal;
        journal.indexes.emplace_back(path, index);
        if (index.ino != ino)
            return false;
        if (sidefiles::ReadRecord(index.folder, index.record, journal, r) == RecordText::Complete && r.e.ino == ino)
            return true;
        // No sound record: a save that ended, or one whose record cannot be read.
        sidefiles::TidyIndex(path, index);
        return false;
    }
    return sidefiles::ReadEarlier(path, r) && r.e.dev == dev && r.e.ino == ino;
}

thread_local SaveJournal::LoadScope* t_scope = nullptr;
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

wxString SaveJournal::RecordName(const wxString& backupPath)
{
    const wxString ending = wxS(".lvbackup");
    return (backupPath.EndsWith(ending) ? backupPath.Left(backupPath.size() - ending.size()) : backupPath) +
           wxS(".lvrecord");
}

SaveJournal::Writer::~Writer()
{
    join();
}

bool SaveJournal::Writer::prepare(const wxString& target, const struct stat& st, const wxString& backupName,
                                  uint64_t backupIno, int64_t backupSize, int64_t newSize, int64_t generation)
{
    join();
    m_blocks.clear();
    m_index.close();
    m_record.close();
    m_recordPath.clear();
    const std::string folder = FolderBytes();
    if (folder.empty())
        return false;
    Entry& e = m_entry;
    e = Entry();
    e.dev = st.st_dev;
    e.ino = st.st_ino;
    e.target = PathBytes(target);
    e.backupName = PathBytes(backupName);
    e.backupIno = backupIno;
    e.backupSize = backupSize;
    e.newSize = newSize < 0 ? backupSize : newSize;
    e.generation = generation;
    e.writer = SideMark::Own();
    if (!IsFilePath(e.target) || !IsName(e.backupName) || backupSize < 0)
        return Failed(EINVAL);
    Index index;
    index.folder = FolderBytesOf(e.target);
    index.record = PathBytes(RecordName(backupName));
    index.name = NameBytesOf(e.target);
    index.ino = e.ino;
    index.backupName = e.backupName;
    index.backupIno = backupIno;
    if (!IsName(index.record) || !IsOwnFolder(folder, MakeFolder::Synced))
        return !IsName(index.record) ? Failed(EINVAL) : false;
    // Written under a second name and renamed into place, so that an index entry
    // is whole or absent; one left by an earlier save of the file that was killed
    // goes first (its record, if any, was dealt with before this save began).
    const std::string path = folder + "/" + savenames::Entry(e.dev, e.ino);
    const std::string next = folder + "/" + savenames::UncommittedEntry(e.dev, e.ino);
    if (!CreateInPlaceOfLeftover(next, m_index))
        return false;
    const std::string text = FormatIndex(index);
    IoStats::add(IoStats::Rename);
    if (!m_index.writeAll(text.data(), text.size()) || !m_index.sync() || Faults::hit(true) ||
        (::rename(next.c_str(), path.c_str()) != 0 && !Failed(errno)))
    {
        const int err = LastError();
        m_index.close();
        ::unlink(next.c_str());
        return Failed(err);
    }
    m_indexPath = path;
    if (!SyncFolder(Text(folder)))
    {
        const int err = LastError();
        forget();
        return Failed(err);
    }
    m_recordPath = index.recordPath();
    return true;
}

void SaveJournal::Writer::sum(const File& content)
{
    join();
    m_blocks.clear();
    m_sumError = 0;
    const int fd = content.fd();
    const int64_t length = m_entry.newSize;
    // Not through the file layer: its counts and faults are the save's own thread's.
    m_summing = std::thread([this, fd, length] {
        try
        {
            std::vector<uint8_t> buf(static_cast<size_t>(std::min<int64_t>(Block, std::max<int64_t>(length, 1))));
            m_blocks.reserve(size_t(length / Page + 1) * 8 + size_t(length / Block + 1) * 32);
            for (int64_t pos = 0; pos < length; pos += Block)
            {
                const size_t n = static_cast<size_t>(std::min<int64_t>(Block, length - pos));
                for (size_t got = 0; got < n;)
                {
                    const ssize_t r = ::pread(fd, buf.data() + got, n - got, pos + int64_t(got));
                    if (r <= 0 && !(r < 0 && errno == EINTR))
                    {
                        m_sumError = r < 0 ? errno : EIO;
                        return;
                    }
                    got += r > 0 ? size_t(r) : 0;
                }
                m_blocks += BlockLines(pos, buf.data(), n);
            }
        }
        catch (const std::bad_alloc&)
        {
            m_sumError = ENOMEM;
        }
    });
}

void SaveJournal::Writer::join()
{
    if (m_summing.joinable())
        m_summing.join();
}

bool SaveJournal::Writer::record(FileCall* failed)
{
    join();
    if (m_recordPath.empty())
        return Failed(EINVAL);
    if (m_sumError != 0)
    {
        if (failed)
            *failed = FileCall::Read;
        return Failed(m_sumError);
    }
    if (!writeRecord(m_blocks))
    {
        if (failed)
            *failed = FileCall::Write;
        return false;
    }
    return true;
}

bool SaveJournal::Writer::record(const void* content, size_t size)
{
    if (m_recordPath.empty() || int64_t(size) != m_entry.newSize)
        return Failed(EINVAL);
    return writeRecord(BlockLines(0, content, size));
}

bool SaveJournal::Writer::writeRecord(const std::string& blocks)
{
    m_recordHold.hold(Text(m_recordPath));
    if (Faults::hit(true))
        return false;
    IoStats::add(IoStats::Open);
    const int fd = ::open(m_recordPath.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return Failed(errno);
    m_record.adopt(fd, Text(m_recordPath));
    // Held while the save runs: a load of any process, machine or namespace that
    // sees the lock leaves the record and its backup alone.
    SetProgramLock(fd, F_WRLCK);
    const std::string text = FormatRecord(m_entry, blocks);
    if (!m_record.writeAll(text.data(), text.size()) || !m_record.sync())
    {
        const int err = LastError();
        m_record.close();
        ::unlink(m_recordPath.c_str());
        return Failed(err);
    }
    return true;
}

bool SaveJournal::Writer::stillThere() const
{
    struct stat r, b;
    IoStats::add(IoStats::Stat);
    IoStats::add(IoStats::Stat);
    return m_record.isOpen() && ::fstat(m_record.fd(), &r) == 0 && r.st_nlink > 0 &&
           ::lstat(m_entry.backupPath().c_str(), &b) == 0 && S_ISREG(b.st_mode) &&
           uint64_t(b.st_ino) == m_entry.backupIno && b.st_nlink == 1;
}

bool SaveJournal::Writer::forget()
{
    join();
    bool removed = true;
    if (m_record.isOpen())
        removed = Remove(m_recordPath);
    m_record.close();
    m_recordHold.drop();
    // A record that could not be removed keeps its index entry, by which a load
    // of any name of the file finds it (and removes it, its backup gone).
    // An index entry whose record is gone would only mislead: tried twice.
    if (m_index.isOpen() && removed)
    {
        if (!Remove(m_indexPath))
            Remove(m_indexPath);
        SyncFolder(Text(FolderBytesOf(m_indexPath)));
    }
    m_index.close();
    return removed;
}

bool SaveJournal::Prepare(const wxString& target, const struct stat& st, const wxString& backupName,
                          uint64_t backupIno, int64_t backupSize, int64_t newSize, int64_t generation)
{
    Writer writer;
    return writer.prepare(target, st, backupName, backupIno, backupSize, newSize, generation);
}

bool SaveJournal::Record(const wxString& target, const struct stat& st, const wxString& backupName,
                         uint64_t backupIno, int64_t backupSize, const std::string& content, int64_t generation)
{
    Writer writer;
    return writer.prepare(target, st, backupName, backupIno, backupSize, int64_t(content.size()), generation) &&
           writer.record(content.data(), content.size());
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

SaveJournal::Outcome SaveJournal::PutBack(uint64_t dev, uint64_t ino, const wxString& path, wxString* backupPath)
{
    // The entries of the inode a load scope read (the disk may have come back
    // under another device number), else the one of this device and inode.
    std::vector<std::string> entries;
    if (t_scope && t_scope->read())
        entries = t_scope->entriesOf(ino);
    else if (const std::string entry = EntryPath(dev, ino); !entry.empty())
        entries.push_back(entry);
    for (const std::string& entry : entries)
    {
        sidefiles::Record r;
        if (!RecordOf(entry, dev, ino, r))
            continue;
        bool found = false;
        const Outcome outcome = sidefiles::PutBack(r, PathBytes(path), backupPath, &found);
        if (found)
            return outcome;
    }
    return Outcome::Nothing;
}

bool SaveJournal::Restore(File& backup, int64_t length, File& to, const std::string& record, FileCall* failed)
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
        // record cannot take it, such a load keeps the backup beside the file.
        std::vector<uint8_t> page(static_cast<size_t>(std::min<int64_t>(Page, current - whole)));
        const size_t ours = static_cast<size_t>(length - whole);
        if (!backup.readAt(whole, page.data(), ours) || !to.readAt(length, page.data() + ours, page.size() - ours))
            return fail(FileCall::Read);
        const std::string line = PutBackLine(PageSum(page.data(), page.size()));
        IoStats::add(IoStats::Open);
        const int fd = record.empty() ? -1 : ::open(record.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
        if (fd >= 0)
        {
            File lines;
            lines.adopt(fd, Text(record));
            lines.writeAll(line.data(), line.size());
        }
    }
    if (!CopyRange(backup, 0, length, to, 0, failed))
        return false;
    if (current > length && !to.truncate(length))
        return fail(FileCall::Truncate);
    return to.sync() || fail(FileCall::Sync);
}

bool SaveJournal::RestoreTwice(File& backup, const wxString& backupPath, int64_t length, File& to,
                               const struct stat& file, const std::string& record, FileCall* failed)
{
    if (Restore(backup, length, to, record, failed))
        return true;
    const int err = LastError();
    File again, backupAgain;
    struct stat a, b;
    if (!again.open(to.path(), File::ReadWrite) || !again.status(a) || a.st_dev != file.st_dev ||
        a.st_ino != file.st_ino || !backupAgain.open(backupPath, File::Read) || !backupAgain.status(b))
        return Failed(err);
    return Restore(backupAgain, length, again, record, failed);
}

FileCall SaveJournal::LastFailedCall()
{
    return sidefiles::LastFailedCall();
}

bool SaveJournal::LastFailureKept()
{
    return sidefiles::LastFailureKept();
}

SaveJournal::Outcome SaveJournal::PutBackAtLoad(uint64_t dev, uint64_t ino, bool rewritesInPlace, const wxString& path,
                                                wxString* backupPath, bool isLink)
{
    const bool journalled = t_scope && t_scope->read() ? t_scope->holds(dev, ino) : rewritesInPlace;
    const auto putBack = [&] {
        const Outcome beside = PutBackBeside(dev, ino, path, backupPath, isLink);
        return beside != Outcome::Nothing || !journalled ? beside : PutBack(dev, ino, path, backupPath);
    };
    Outcome outcome = putBack();
    // A save of the file in another window is running: its end (or its death) is
    // waited for, within the command's time (SaveWaits); another program's lock is not.
    SaveWaits::Wait wait;
    while (outcome == Outcome::Busy && LastError() == EWOULDBLOCK && wait.pause())
        outcome = putBack();
    return outcome;
}

SaveJournal::Outcome SaveJournal::PutBackBeside(uint64_t dev, uint64_t ino, const wxString& path,
                                                wxString* backupPath, bool isLink)
{
    std::string folder;
    const bool ours = SaveSign::HeldByThisThread(dev, ino);
    switch (ours ? (SaveSign::TookLeft(ino, folder) ? SaveSign::Found::Left : SaveSign::Found::None)
                 : SaveSign::Beside(path, ino, &folder, isLink))
    {
    case SaveSign::Found::None:
        return Outcome::Nothing;
    case SaveSign::Found::Live:
        Failed(EWOULDBLOCK);
        return Outcome::Busy;
    case SaveSign::Found::Left:
        break;
    }
    // Its save was cut off: a record of its rewrite in place beside the file puts
    // the file back, whichever window made it.
    std::vector<std::string> records;
    IoStats::add(IoStats::Open);
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        while (const struct dirent* ent = ::readdir(dir))
        {
            uint64_t recorded = 0;
            std::string ending;
            SideMark mark;
            if (ParseSideName(ent->d_name, recorded, ending, mark) && recorded == ino && ending == ".lvrecord")
                records.push_back(ent->d_name);
        }
        ::closedir(dir);
    }
    // The journal's index entry of such a record, where this window has one, goes with it.
    const sidefiles::Journal journal = records.empty() ? sidefiles::Journal() : sidefiles::Journal::Read(false);
    for (const std::string& name : records)
    {
        sidefiles::Record r;
        if (sidefiles::ReadRecord(folder, name, journal, r) != RecordText::Complete || r.e.ino != ino)
            continue;
        bool found = false;
        const Outcome outcome = sidefiles::PutBack(r, PathBytes(path), backupPath, &found);
        if (found && outcome != Outcome::Nothing)
        {
            if (outcome != Outcome::Busy && outcome != Outcome::Failed && !ours)
                SaveSign::RemoveLeft(folder, ino);
            return outcome;
        }
    }
    if (!ours)
        SaveSign::RemoveLeft(folder, ino);
    return Outcome::Nothing;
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
    case Outcome::MayBeDamaged:
        SaveNotes::Note(SaveNote{SaveNote::MayBeDamaged, {}, backup},
                        wxString::Format(wxS("\"%s\" may be damaged: a save of it was interrupted and the record of "
                                             "that save could not be read, so it was left as it is; its content from "
                                             "before that save is kept in \"%s\"."),
                                         name, backup),
                        true);
        break;
    case Outcome::Failed:
    {
        const wxString step = FileCallName(LastFailedCall());
        if (LastFailureKept())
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
    if (!CreateInPlaceOfLeftover(path, m_file))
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
// Whether `folder` is `loaded` or, with `below`, a folder under it.
bool InLoadedFolder(const std::string& folder, const std::string& loaded, bool below)
{
    if (sidefiles::SameFolder(folder, loaded))
        return true;
    const std::string base = loaded.back() == '/' ? loaded : loaded + "/";
    return below && folder.compare(0, base.size(), base) == 0;
}

// A record of a rename through a temporary name that was interrupted, in the
// loaded folder: finished, or undone, and told.
void FinishRename(const std::string& recordPath, const std::string& loaded, bool below, std::vector<FileNote>* notes)
{
    if (sidefiles::HeldOpen(recordPath))
        return;   // its rename runs
    std::string text;
    if (!ReadSmall(recordPath, text, MaxRecordBytes))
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

} // namespace

SaveJournal::LoadScope::LoadScope(const wxString& loadedFolder, std::vector<FileNote>* notes, bool subfolders)
    : m_notes(notes), m_outer(t_scope)
{
    t_scope = this;
    const std::string folder = FolderBytes();
    m_read = folder.empty();
    m_journal = std::make_unique<sidefiles::Journal>();
    if (folder.empty())
        return;
    // Listed once; what the steps below remove stays listed, and is not found.
    const auto names = sidefiles::JournalNames(folder, &m_read);
    std::vector<std::string> committed;
    for (const auto& [name, kind] : names)
    {
        const std::string path = folder + "/" + name;
        uint64_t dev = 0, ino = 0;
        // Earlier versions' saves that were killed before their rewrite started:
        // nothing to put back.
        if (kind == savenames::EntryKind::Uncommitted)
            RemoveUncommitted(path);
        if (kind == savenames::EntryKind::Committed && savenames::ParseEntry(name.c_str(), dev, ino) == kind)
        {
            m_entries.emplace_back(ino, path);
            committed.push_back(path);
        }
    }
    std::sort(m_entries.begin(), m_entries.end());
    if (committed.empty() && loadedFolder.empty())
        return;
    *m_journal = sidefiles::Journal::Read(committed, true);
    // Saves killed before their record was complete: their backups go.
    for (const auto& [path, index] : m_journal->indexes)
        sidefiles::TidyIndex(path, index, notes);
    const std::string loaded = loadedFolder.empty() ? std::string() : PathBytes(loadedFolder);
    if (!loaded.empty())
    {
        for (const auto& [name, kind] : names)
            if (kind == savenames::EntryKind::Rename)
                FinishRename(folder + "/" + name, loaded, subfolders, notes);
        sidefiles::Sweep(loaded, *m_journal, notes);
    }
}

void SaveJournal::LoadScope::sweep(const wxString& folder)
{
    if (!folder.empty())
        sidefiles::Sweep(PathBytes(folder), *m_journal, m_notes);
}

void SaveJournal::TidyAtStart(std::vector<FileNote>* notes)
{
    const std::string folder = FolderBytes();
    if (folder.empty())
        return;
    const auto folderGone = [](const std::string& path) {
        struct stat st;
        IoStats::add(IoStats::Stat);
        return ::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
    };
    std::vector<std::string> away;   // the folders told, each once
    const auto waits = [&](const std::string& where) {
        if (std::find(away.begin(), away.end(), where) == away.end())
            away.push_back(where);
    };
    const time_t now = std::time(nullptr);
    for (const auto& [name, kind] : sidefiles::JournalNames(folder))
    {
        const std::string path = folder + "/" + name;
        struct stat es;
        std::string text;
        IoStats::add(IoStats::Stat);
        if ((kind != savenames::EntryKind::Committed && kind != savenames::EntryKind::Rename) ||
            ::lstat(path.c_str(), &es) != 0 || !S_ISREG(es.st_mode) || sidefiles::HeldOpen(path) ||
            !ReadSmall(path, text, kind == savenames::EntryKind::Rename ? MaxRecordBytes : MaxEntryBytes))
            continue;
        // A rename record stays while its folder is away: the load of that folder
        // finishes the rename once it is back.
        if (kind == savenames::EntryKind::Rename)
            continue;
        const bool old = now - es.st_mtime >= StaleEntrySeconds;
        Index index;
        sidefiles::Record r;
        if (ParseIndex(text, index))
        {
            switch (sidefiles::TidyIndex(path, index, notes))
            {
            case sidefiles::IndexState::Away:
                // The record beside the backup is enough for that folder's next load.
                waits(index.folder);
                Remove(path);
                break;
            case sidefiles::IndexState::Stays:
            {
                sidefiles::Journal journal;
                journal.indexes.emplace_back(path, index);
                if (old && sidefiles::ReadRecord(index.folder, index.record, journal, r) == RecordText::Complete)
                    sidefiles::Resolve(r, notes);
                break;
            }
            case sidefiles::IndexState::Removed:
                break;
            }
        }
        else if (sidefiles::ReadEarlier(path, r))
        {
            // The only record of its save: it stays until its folder is back.
            if (folderGone(FolderBytesOf(r.e.target)))
                waits(FolderBytesOf(r.e.target));
            else if (old)
                sidefiles::Resolve(r, notes);
        }
    }
    for (const std::string& where : away)
        AddNote(notes, Text(where), SaveNote{SaveNote::WaitsAway, {}, Text(where)},
                wxString::Format(wxS("A save that was interrupted waits in \"%s\", which is not there now; it is "
                                     "put back when that folder is loaded again."),
                                 Text(where)));
}

SaveJournal::LoadScope::~LoadScope()
{
    t_scope = m_outer;
}

bool SaveJournal::LoadScope::holds(uint64_t, uint64_t ino) const
{
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), std::make_pair(ino, std::string()));
    return at != m_entries.end() && at->first == ino;
}

std::vector<std::string> SaveJournal::LoadScope::entriesOf(uint64_t ino) const
{
    std::vector<std::string> out;
    for (auto at = std::lower_bound(m_entries.begin(), m_entries.end(), std::make_pair(ino, std::string()));
         at != m_entries.end() && at->first == ino; ++at)
        out.push_back(at->second);
    return out;
}

} // namespace fio
