#include "fio/SideFiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

#include "fio/FileIO.h"
#include "fio/KeptBackup.h"
#include "fio/OwnFolder.h"
#include "fio/PutBackContent.h"
#include "fio/RewriteFile.h"
#include "fio/SaveLock.h"
#include "fio/SaveNames.h"
#include "fio/SideNames.h"

namespace fio
{
namespace sidefiles
{

using namespace journal;
using Outcome = SaveJournal::Outcome;

namespace
{
std::string Join(const std::string& folder, const std::string& name)
{
    return (folder == "/" ? folder : folder + "/") + name;
}

// Whether a file beside the user's (its lstat) is the user's own: another user's
// is never read, written through, renamed or removed.
bool Ours(const struct stat& st)
{
    return st.st_uid == ::geteuid();
}

bool Ours(const std::string& path)
{
    struct stat st;
    IoStats::add(IoStats::Stat);
    return ::lstat(path.c_str(), &st) == 0 && Ours(st);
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

// Tells what a put-back did to the file named `name`, into `notes` when given.
void TellTo(std::vector<FileNote>* notes, Outcome outcome, const wxString& name, const wxString& backup, int error)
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

// The inode generation of the file at `path`, -1 when not known.
int64_t GenerationOf(const std::string& path)
{
    File f;
    return f.open(Text(path), File::Read) ? SaveJournal::Generation(f.fd()) : -1;
}

enum class Match
{
    Yes,
    No,
    Unsure   // it cannot be asked now (a disk that answers with an error)
};
// Whether `name` is the record's file: a regular file of its inode (and of its
// generation, where both are known) on the record's disk (as the record is seen
// now; an earlier version's entry: the device it recorded), its lstat in `t`.
// Another disk may number another file alike.
Match Matches(const Record& r, const std::string& name, struct stat& t)
{
    IoStats::add(IoStats::Stat);
    if (name.empty() || ::lstat(name.c_str(), &t) != 0)
        return name.empty() || errno == ENOENT || errno == ENOTDIR ? Match::No : Match::Unsure;
    if (!S_ISREG(t.st_mode) || uint64_t(t.st_ino) != r.e.ino || uint64_t(t.st_dev) != r.e.dev)
        return Match::No;
    if (r.e.generation < 0)
        return Match::Yes;
    const int64_t generation = GenerationOf(name);
    return generation < 0 || generation == r.e.generation ? Match::Yes : Match::No;
}

bool IsTheFile(const Record& r, const std::string& name, struct stat& t)
{
    return Matches(r, name, t) == Match::Yes;
}

// Opens `name`, found as `seen`, and checks that it is still that file: PutBack
// when it is (its status in `opened`), Nothing when it changed under our feet
// (everything is left), Failed when it could not be opened.
Outcome OpenSame(const std::string& name, const struct stat& seen, File::Mode mode, File& f, struct stat& opened)
{
    if (!f.open(Text(name), mode))
        return Outcome::Failed;
    IoStats::add(IoStats::Stat);
    if (::fstat(f.fd(), &opened) != 0)
        return Failed(errno), Outcome::Failed;
    return opened.st_ino == seen.st_ino && opened.st_dev == seen.st_dev ? Outcome::PutBack : Outcome::Nothing;
}

bool WriterGone(const Record& r)
{
    return r.earlier ? !HeldOpen(r.path) : RecordWriterGone(r.path, r.e.writer);
}

// The record and the journal's entry of it go (with its folder synced). A record
// that could not be removed keeps its entry, by which a load of any name of the
// file finds it again.
bool Forget(const Record& r)
{
    if (!Remove(r.path) || (r.earlier && !Remove(r.path + ".new")))
        return false;
    // The sign its save left beside the file, its writer gone.
    if (!r.earlier)
        SaveSign::RemoveLeft(FolderBytesOf(r.path), r.e.ino);
    // An index entry whose record is gone would only mislead: tried twice.
    const std::string journal = r.earlier ? r.path : r.index;
    return journal.empty() ||
           ((r.index == r.path || Remove(r.index) || Remove(r.index)) && SyncFolder(Text(FolderBytesOf(journal))));
}

enum class BackupState
{
    Usable,   // the complete backup the record names (its lstat in `b`)
    Gone,     // no file of that name: the rewrite ended, or never began
    Other     // another file, or one that cannot be asked
};
// The backup of the record beside its name, on the device `dev` (the file's;
// an earlier version's entry: the one it recorded; 0: any).
BackupState BackupOf(const Record& r, uint64_t dev, struct stat& b)
{
    IoStats::add(IoStats::Stat);
    if (::lstat(r.e.backupPath().c_str(), &b) != 0)
        return errno == ENOENT ? BackupState::Gone : BackupState::Other;
    return IsRecordedBackup(r.e, b) && Ours(b) && (dev == 0 || uint64_t(b.st_dev) == dev) ? BackupState::Usable
                                                                                         : BackupState::Other;
}

// The first `most` bytes of the record at `path`, found as `seen`, read through
// no link.
bool ReadRecordText(const std::string& path, const struct stat& seen, size_t most, std::string& out)
{
    File f;
    int64_t length = 0;
    File::RegularInfo info;
    if (!f.openRegular(Text(path), &length, &info) || info.isLink || info.inode != uint64_t(seen.st_ino))
        return false;
    out.resize(static_cast<size_t>(std::min<int64_t>(length, int64_t(most))));
    return out.empty() || f.readAt(0, &out[0], out.size());
}

// How this thread's last put-back that answered Failed failed.
struct PutBackFailure
{
    FileCall call = FileCall::None;
    bool kept = false;
};
thread_local PutBackFailure t_failure;

// One name of a folder, with the inode the listing gave.
struct Listed
{
    std::string name;
    uint64_t ino;
};

// The names of a folder; `ok` false when it could not be listed.
std::vector<Listed> List(const std::string& folder, bool& ok)
{
    std::vector<Listed> out;
    IoStats::add(IoStats::Open);
    DIR* dir = ::opendir(folder.c_str());
    ok = dir != nullptr;
    if (!dir)
        return out;
    IoStats::add(IoStats::Read);
    errno = 0;
    while (const struct dirent* ent = ::readdir(dir))
        if (std::strcmp(ent->d_name, ".") != 0 && std::strcmp(ent->d_name, "..") != 0)
            out.push_back(Listed{ent->d_name, uint64_t(ent->d_ino)});
    ok = errno == 0;
    IoStats::add(IoStats::Other);
    ::closedir(dir);
    return out;
}

// The name in the record's folder that holds its file now, or empty; `unsure`
// set where a name of its inode could not be asked.
std::string FindInFolder(const Record& r, const std::vector<Listed>& listing, bool& unsure)
{
    const std::string folder = FolderBytesOf(r.e.target);
    for (const Listed& l : listing)
    {
        struct stat t;
        if (l.ino != r.e.ino)
            continue;
        const Match m = Matches(r, Join(folder, l.name), t);
        if (m == Match::Yes)
            return Join(folder, l.name);
        unsure = unsure || m == Match::Unsure;
    }
    return std::string();
}

// A record's file not found in its folder: the backup is kept under a visible
// name beside the name the save used, and said.
void TellNameGone(std::vector<FileNote>* notes, const std::string& target, const std::string& kept)
{
    AddNote(notes, Text(target), SaveNote{SaveNote::KeptNameGone, {}, Text(kept)},
            wxString::Format(wxS("\"%s\" was renamed or deleted after a save of it was interrupted; a copy of it "
                                 "moved to another folder may be damaged; its content from before that save is kept "
                                 "in \"%s\"."),
                             Text(target), Text(kept)));
}

void KeepNameGone(const Record& r, std::vector<FileNote>* notes)
{
    std::string kept;
    if (!KeepBeside(r.e, r.e.target, r.e.backupPath(), kept))
        return;
    Forget(r);
    TellNameGone(notes, r.e.target, kept);
}

// The path in `folder` of the regular file of inode `ino` on the device `dev`,
// its lstat in `t`: through `hint` (a name) first, then the names of `listing`
// (the folder listed here when none is given). `unsure` set where a name could
// not be asked or the folder not listed.
std::string NameOfInode(const std::string& folder, uint64_t ino, uint64_t dev, const std::string& hint,
                        const std::vector<Listed>* listing, struct stat& t, bool& unsure)
{
    const auto is = [&](const std::string& path) {
        IoStats::add(IoStats::Stat);
        if (::lstat(path.c_str(), &t) != 0)
        {
            unsure = unsure || (errno != ENOENT && errno != ENOTDIR);
            return false;
        }
        return S_ISREG(t.st_mode) && uint64_t(t.st_ino) == ino && uint64_t(t.st_dev) == dev;
    };
    if (!hint.empty() && is(Join(folder, hint)))
        return Join(folder, hint);
    bool listed = true;
    const std::vector<Listed> own = listing ? std::vector<Listed>() : List(folder, listed);
    unsure = unsure || !listed;
    for (const Listed& l : listing ? *listing : own)
        if (l.ino == ino && l.name != hint && is(Join(folder, l.name)))
            return Join(folder, l.name);
    return std::string();
}

// Whether the file (`length` bytes) holds the backup's bytes, or, with `start`,
// begins with them; -1 when a read failed.
int SameBytes(File& file, int64_t length, File& backup, int64_t backupLength, bool start)
{
    if (backupLength > length || (!start && backupLength != length))
        return 0;
    std::vector<char> a, b;
    try
    {
        a.resize(static_cast<size_t>(std::min<int64_t>(journal::Block, std::max<int64_t>(backupLength, 1))));
        b.resize(a.size());
    }
    catch (const std::bad_alloc&)
    {
        return Failed(ENOMEM), -1;
    }
    for (int64_t at = 0; at < backupLength; at += int64_t(a.size()))
    {
        const size_t n = static_cast<size_t>(std::min<int64_t>(int64_t(a.size()), backupLength - at));
        if (!file.readAt(at, a.data(), n) || !backup.readAt(at, b.data(), n))
            return -1;
        if (std::memcmp(a.data(), b.data(), n) != 0)
            return 0;
    }
    return 1;
}

// A rewrite in place whose record cannot be read (cut, damaged, not a file, past
// its bound) or is gone while its backup is there.
struct Unread
{
    std::string folder;
    uint64_t ino = 0;          // the file's (from the side files' names, or the index entry)
    std::string backup;        // the backup's name in the folder
    uint64_t backupIno = 0;    // 0: not known
    std::string record;        // the record's path (empty: none)
    std::string index;         // the journal's index entry of it (empty: none)
    std::string name;          // the name the save used, where known
    std::string found;         // the file, where a load found it
    bool copying = false;      // no record: the backup may be a copy cut short
};
struct Judged
{
    Outcome outcome = Outcome::Nothing;
    bool decided = false;      // the side files went, or the backup was kept
    bool nameGone = false;     // no file of the inode in the folder: kept beside `file`
    std::string file, kept;
};

// The backup goes only once the file it was made of is judged by its bytes: a
// file that holds them (`copying`: that begins with them) is left and the backup
// goes; any other is left as it is and keeps the backup beside it under its
// visible name, as possibly damaged; where no file of its inode is in the folder,
// the backup is kept beside the name the save used. Only the user's own backup
// is judged, once its writer is gone.
Judged JudgeUnread(const Unread& u, const std::vector<Listed>* listing)
{
    Judged j;
    const auto forget = [&u] {
        struct stat rs;
        IoStats::add(IoStats::Stat);
        if (!u.record.empty() && ::lstat(u.record.c_str(), &rs) == 0 && !S_ISDIR(rs.st_mode) && !Remove(u.record))
            return false;
        // The sign its save left beside the file, its writer gone.
        SaveSign::RemoveLeft(u.folder, u.ino);
        return u.index.empty() || Remove(u.index);
    };
    const std::string backup = Join(u.folder, u.backup);
    struct stat b;
    IoStats::add(IoStats::Stat);
    if (::lstat(backup.c_str(), &b) != 0)
    {
        // Nothing kept: the rewrite ended, or never began.
        j.decided = errno == ENOENT && forget();
        return j;
    }
    // Another save's backup of that name: not this record's.
    if (u.backupIno != 0 && uint64_t(b.st_ino) != u.backupIno)
    {
        j.decided = u.index.empty() || Remove(u.index);
        return j;
    }
    if (!S_ISREG(b.st_mode) || !Ours(b) || b.st_nlink != 1 || !SideWriterGone(backup, u.backup.c_str()))
        return j;
    struct stat t;
    bool unsure = false;
    std::string file;
    if (!u.found.empty())
    {
        IoStats::add(IoStats::Stat);
        if (::lstat(u.found.c_str(), &t) == 0 && S_ISREG(t.st_mode) && uint64_t(t.st_ino) == u.ino)
            file = u.found;
    }
    if (file.empty())
        file = NameOfInode(u.folder, u.ino, b.st_dev, u.name, listing, t, unsure);
    Entry e;
    e.dev = b.st_dev;
    e.ino = u.ino;
    e.backupName = u.backup;
    e.backupIno = b.st_ino;
    e.target = Join(u.folder, !u.name.empty() ? u.name : "lumivox-" + std::to_string(u.ino));
    if (file.empty())
    {
        if (unsure || !KeepBeside(e, e.target, backup, j.kept))
            return j;
        forget();
        j.decided = j.nameGone = true;
        j.file = e.target;
        return j;
    }
    File to, from;
    struct stat toSt, fromSt;
    if (OpenSame(file, t, File::ReadWrite, to, toSt) != Outcome::PutBack)
        return j;
    // Not under a save of the file that runs.
    SaveLock lock;
    if (!SaveLock::HeldByThisThread(t.st_dev, t.st_ino) && !lock.tryTake(to))
    {
        j.outcome = LastError() == EWOULDBLOCK || LastError() == EBUSY ? Outcome::Busy : Outcome::Nothing;
        return j;
    }
    if (OpenSame(backup, b, File::Read, from, fromSt) != Outcome::PutBack)
        return j;
    const int same = SameBytes(to, toSt.st_size, from, fromSt.st_size, u.copying);
    from.close();
    if (same < 0)
        return j;
    j.file = file;
    if (same == 1)
    {
        j.decided = Remove(backup) && SyncFolder(Text(u.folder)) && forget();
        return j;
    }
    if (!KeepBeside(e, file, backup, j.kept, toSt.st_mode))
        return j;
    forget();
    j.decided = true;
    j.outcome = Outcome::MayBeDamaged;
    return j;
}

void TellJudged(const Judged& j, std::vector<FileNote>* notes)
{
    if (j.nameGone)
        TellNameGone(notes, j.file, j.kept);
    else if (j.outcome == Outcome::MayBeDamaged)
        TellTo(notes, j.outcome, Text(j.file), Text(j.kept), 0);
}

// Another user's record `record` (its lstat `rs`) of the inode `ino` beside a
// file of the user's (through `hint`, else `listing`): it is left alone, and said
// once while the program runs.
void TellOthers(const std::string& folder, const std::string& record, const struct stat& rs, uint64_t ino,
                const std::string& hint, const std::vector<Listed>* listing, std::vector<FileNote>* notes)
{
    static std::mutex mutex;
    static std::set<std::tuple<uint64_t, uint64_t, int64_t>> told;   // device, inode, change time
    const auto key = std::make_tuple(uint64_t(rs.st_dev), uint64_t(rs.st_ino),
                                     int64_t(rs.st_ctim.tv_sec) * 1000000000 + rs.st_ctim.tv_nsec);
    {
        const std::lock_guard<std::mutex> hold(mutex);
        if (told.count(key))
            return;
    }
    struct stat t;
    bool unsure = false;
    const std::string file = NameOfInode(folder, ino, rs.st_dev, hint, listing, t, unsure);
    if (file.empty() || !Ours(t))
        return;
    {
        const std::lock_guard<std::mutex> hold(mutex);
        if (!told.insert(key).second)
            return;
    }
    AddNote(notes, Text(file), SaveNote{SaveNote::OthersRecord, {}, Text(record)},
            wxString::Format(wxS("\"%s\" was left as it is: the record of an interrupted save beside it, \"%s\", "
                                 "belongs to another user."),
                             Text(file), Text(record)));
}

// The record decides the file's fate once its writer is gone: the file found in
// its folder (or `listing` of it) is judged, a file not found keeps its backup.
void ResolveIn(const Record& r, const std::vector<Listed>* listing, std::vector<FileNote>* notes)
{
    if (!WriterGone(r))
        return;
    struct stat b;
    switch (BackupOf(r, 0, b))
    {
    case BackupState::Gone:
        Forget(r);
        return;
    case BackupState::Other:
        // An earlier version's entry whose backup is not there: nothing of its
        // save's to keep.
        if (r.earlier)
            Forget(r);
        return;
    case BackupState::Usable:
        break;
    }
    bool found = false;
    wxString backup;
    Outcome outcome = PutBack(r, std::string(), &backup, &found);
    std::string name = r.e.target;
    if (!found)
    {
        // Under another name of its folder; a file that cannot be asked for now
        // is not taken for gone.
        struct stat t;
        bool unsure = Matches(r, r.e.target, t) == Match::Unsure, listed = true;
        const std::vector<Listed> own = listing ? std::vector<Listed>() : List(FolderBytesOf(r.e.target), listed);
        name = FindInFolder(r, listing ? *listing : own, unsure);
        if (name.empty())
            return unsure || !listed ? void() : KeepNameGone(r, notes);
        outcome = PutBack(r, name, &backup, &found);
    }
    if (outcome != Outcome::Busy)
        TellTo(notes, outcome, Text(name), backup, LastError());
}

// A new file's name of an earlier version that holds the very file it is named
// after: the old content that a grown save swapped out of the file's name, left
// by a kill before the save removed it. The new content holds the name, so it is
// stale, unless a save of it still runs (it holds the old file's lock and
// removes it itself).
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

// The kinds of what saves leave beside a file.
enum class Kind
{
    Record,          // ".lumivox-INODE-MARK.lvrecord"
    Backup,          // ".lumivox-INODE-MARK.lvbackup"
    New,             // ".lumivox-INODE-MARK.lvsave"
    EarlierBackup,   // ".NAME.lvbackup", ".lumivox-INODE.lvbackup"
    EarlierNew,      // ".lumivox-INODE.lvsave"
    EarlierPart,     // ".NAME.lvsave", ".NAME.lvbackup-part"
    Sign,            // ".lumivox-INODE.lvsaving" (SaveSign)
    None
};

bool EndsWith(const std::string& s, const char* ending)
{
    const size_t n = std::strlen(ending);
    return s.size() > n && s.compare(s.size() - n, n, ending) == 0;
}

// The kind of a name, with its stem (the name without its ending) for this
// version's, and the inode in an earlier version's ".lumivox-INODE" names.
Kind KindOf(const std::string& name, std::string& stem, uint64_t& inode)
{
    std::string ending;
    SideMark mark;
    if (ParseSideName(name.c_str(), inode, ending, mark))
    {
        stem = name.substr(0, name.size() - ending.size());
        return ending == ".lvrecord" ? Kind::Record
               : ending == ".lvbackup" ? Kind::Backup
               : ending == ".lvsave"   ? Kind::New
                                       : Kind::None;
    }
    if ((inode = savenames::HiddenNewInode(name.c_str())) != 0)
        return Kind::EarlierNew;
    unsigned long long ino = 0;
    int end = 0;
    if (std::sscanf(name.c_str(), ".lumivox-%llu.lvbackup%n", &ino, &end) == 1 && size_t(end) == name.size())
        return inode = ino, Kind::EarlierBackup;
    end = 0;
    if (std::sscanf(name.c_str(), ".lumivox-%llu.lvsaving%n", &ino, &end) == 1 && size_t(end) == name.size())
        return inode = ino, Kind::Sign;
    if (savenames::IsEarlierBackup(name.c_str()))
        return Kind::EarlierBackup;
    if (name[0] == '.' && name.compare(0, 9, ".lumivox-") != 0 &&
        (EndsWith(name, ".lvsave") || EndsWith(name, ".lvbackup-part")))
        return Kind::EarlierPart;
    return Kind::None;
}

// Where a side file is decided.
struct Context
{
    std::string folder;
    bool beforeSave;                     // before a save of a file of the folder (else a load of it)
    std::string target;                  // that file's name
    std::set<std::string> recordStems;   // the stems that have a record there
    const Journal* journal = nullptr;    // read when first needed
    Journal read;

    bool named(const std::string& path)
    {
        if (!journal)
            journal = &(read = Journal::Read(true));
        struct stat st;
        IoStats::add(IoStats::Stat);
        return ::lstat(path.c_str(), &st) == 0 &&
               journal->namedBackups.count(std::make_pair(uint64_t(st.st_dev), uint64_t(st.st_ino))) != 0;
    }
};

// Whether a side file other than a record goes.
bool Goes(Kind kind, const std::string& name, const std::string& stem, uint64_t inode, Context& c)
{
    const std::string path = Join(c.folder, name);
    if (!Ours(path))
        return false;
    switch (kind)
    {
    case Kind::Backup:
        // A backup with its record is decided with it; one that an earlier
        // version's entry names, by that entry.
        return !c.recordStems.count(stem) && SideWriterGone(path, name.c_str()) && !c.named(path);
    case Kind::New:
        return SideWriterGone(path, name.c_str());
    case Kind::EarlierBackup:
        return !c.named(path);
    case Kind::EarlierNew:
        return c.beforeSave || IsSwappedOutFile(path, inode);
    case Kind::EarlierPart:
        return c.beforeSave;
    case Kind::Sign:
        SaveSign::RemoveLeft(c.folder, inode);   // once its writer is gone, and its record judged
        return false;
    default:
        return false;
    }
}

// Decides the side files `names` of the context's folder (`listing`: the
// folder's names, when it was listed).
bool Decide(Context& c, const std::vector<std::string>& names, const std::vector<Listed>* listing,
            std::vector<FileNote>* notes)
{
    std::vector<std::pair<std::string, std::string>> records;   // name, stem
    std::vector<std::tuple<Kind, std::string, std::string, uint64_t>> others;
    for (const std::string& name : names)
    {
        std::string stem;
        uint64_t inode = 0;
        const Kind kind = KindOf(name, stem, inode);
        if (kind == Kind::Record)
        {
            records.emplace_back(name, stem);
            c.recordStems.insert(stem);
        }
        else if (kind != Kind::None)
            others.emplace_back(kind, name, stem, inode);
    }
    bool ok = true;
    if (!records.empty() && !c.journal)
        c.journal = &(c.read = Journal::Read(true));
    for (const auto& [name, stem] : records)
    {
        const std::string path = Join(c.folder, name);
        std::string s;
        uint64_t ino = 0;
        KindOf(name, s, ino);
        struct stat rs;
        IoStats::add(IoStats::Stat);
        if (::lstat(path.c_str(), &rs) != 0)
            continue;
        if (!Ours(rs))
        {
            TellOthers(c.folder, path, rs, ino, c.target, listing, notes);
            continue;
        }
        Record r;
        const RecordText read = ReadRecord(c.folder, name, *c.journal, r);
        if (read == RecordText::Complete && r.e.ino == ino)
            ResolveIn(r, listing, notes);
        else if (!r.readFailed && SideWriterGone(path, name.c_str()))
            // A record that cannot be read, or that names another inode than its
            // name does: what its backup holds is judged against the file.
            TellJudged(JudgeUnread(Unread{c.folder, ino, stem + ".lvbackup", 0, path, r.index,
                                          read == RecordText::Complete ? NameBytesOf(r.e.target) : std::string(),
                                          std::string(), false},
                                   listing),
                       notes);
    }
    for (const auto& [kind, name, stem, inode] : others)
        if (Goes(kind, name, stem, inode, c))
            ok = Remove(Join(c.folder, name)) && ok;
    return ok;
}
} // namespace

std::vector<std::pair<std::string, savenames::EntryKind>> JournalNames(const std::string& folder, bool* read)
{
    std::vector<std::pair<std::string, savenames::EntryKind>> out;
    // Listed only as a folder of the user's own, through no other user's link.
    const int fd = OpenOwnFolder(folder);
    const int err = fd < 0 ? LastError() : 0;
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (fd >= 0 && !dir)
    {
        IoStats::add(IoStats::Other);
        ::close(fd);
    }
    if (read)
        *read = dir || err == ENOENT;   // no journal: no entry
    if (!dir)
        return out;
    IoStats::add(IoStats::Read);
    while (const struct dirent* ent = ::readdir(dir))
    {
        uint64_t dev = 0, ino = 0;
        const savenames::EntryKind kind = savenames::ParseEntry(ent->d_name, dev, ino);
        if (kind != savenames::EntryKind::None)
            out.emplace_back(ent->d_name, kind);
    }
    IoStats::add(IoStats::Other);
    ::closedir(dir);
    return out;
}

Journal Journal::Read(bool earlierToo)
{
    std::vector<std::string> entries;
    const std::string folder = PathBytes(SaveJournal::Folder());
    for (const auto& [name, kind] : JournalNames(folder))
        if (kind == savenames::EntryKind::Committed)
            entries.push_back(folder + "/" + name);
    return Read(entries, earlierToo);
}

Journal Journal::Read(const std::vector<std::string>& paths, bool earlierToo)
{
    Journal j;
    for (const std::string& path : paths)
    {
        std::string text;
        Index index;
        Record r;
        if (!ReadSmall(path, text))
            continue;
        if (ParseIndex(text, index))
            j.indexes.emplace_back(path, index);
        else if (earlierToo && ParseEarlier(text, r.e))
        {
            j.earlier.push_back(path);
            struct stat b;
            IoStats::add(IoStats::Stat);
            if (::lstat(r.e.backupPath().c_str(), &b) == 0)
                j.namedBackups.emplace(b.st_dev, b.st_ino);
        }
    }
    return j;
}

std::string Journal::indexOf(const std::string& name) const
{
    for (const auto& [path, index] : indexes)
        if (index.record == name)
            return path;
    return std::string();
}

bool IsSideName(const char* name)
{
    std::string stem;
    uint64_t inode = 0;
    const Kind kind = KindOf(name, stem, inode);
    return kind != Kind::None && kind != Kind::EarlierPart;
}

RecordText ReadRecord(const std::string& folder, const std::string& name, const Journal& journal, Record& r)
{
    r = Record();
    r.path = Join(folder, name);
    r.index = journal.indexOf(name);
    // The user's own regular file alone, and its lines before the blocks: its
    // blocks are read once its file is found (PutBack).
    struct stat st;
    IoStats::add(IoStats::Stat);
    if (::lstat(r.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !Ours(st) ||
        uint64_t(st.st_size) > MaxEntryBytes)
        return RecordText::Other;
    if (!ReadRecordText(r.path, st, MaxRecordHeadBytes, r.text))
        return r.readFailed = true, RecordText::Other;
    r.touched = st.st_mtim;
    const RecordText read = ParseRecordHead(r.text, folder, r.e);
    r.e.dev = st.st_dev;
    // Longer than a record of its new length: not one written so.
    return read == RecordText::Complete && uint64_t(st.st_size) > RecordBound(r.e) ? RecordText::Other : read;
}

bool ReadEarlier(const std::string& path, Record& r)
{
    r = Record();
    r.path = r.index = path;
    r.earlier = true;
    struct stat st;
    IoStats::add(IoStats::Stat);
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !ReadSmall(path, r.text))
        return false;
    r.touched = st.st_mtim;
    return ParseEarlier(r.text, r.e);
}

Outcome PutBack(const Record& r, const std::string& loaded, wxString* backupPath, bool* found)
{
    t_failure = PutBackFailure{FileCall::Open, false};
    *found = false;
    Entry e = r.e;
    // Only the file loaded or saved, when there is one, is the record's to judge.
    // It is reached through the name the save used while that is a name of it,
    // else through the name loaded or saved.
    struct stat t, l;
    std::string name = e.target;
    const std::string through = loaded.empty() ? loaded : PathBytes(RewriteFile::ResolveLink(Text(loaded)));
    if (!through.empty() && !IsTheFile(r, through, l))
        return Outcome::Nothing;
    const bool throughTarget = IsTheFile(r, name, t);
    if (!throughTarget)
    {
        if (through.empty())
            return Outcome::Nothing;
        name = through;
        t = l;
    }
    *found = true;
    const std::string backupBytes = e.backupPath();
    if (backupPath)
        *backupPath = Text(backupBytes);

    File to;
    struct stat toSt;
    if (const Outcome o = OpenSame(name, t, File::ReadWrite, to, toSt); o != Outcome::PutBack)
        return o;
    // A save that is alive holds the file's lock, and its record's: its record
    // is not for us.
    SaveLock lock;
    if (!SaveLock::HeldByThisThread(t.st_dev, t.st_ino) && !lock.tryTake(to))
        return LastError() == EWOULDBLOCK || LastError() == EBUSY ? Outcome::Busy : Outcome::Failed;
    if (!WriterGone(r))
        return Failed(EWOULDBLOCK), Outcome::Busy;
    // Under the lock no save of the file runs: the record read again is the one
    // the interrupted save left (a save may have ended meanwhile), now whole.
    struct stat st;
    std::string again;
    IoStats::add(IoStats::Stat);
    if (::lstat(r.path.c_str(), &st) != 0 || !Ours(st))
        return Outcome::Nothing;
    if (r.earlier)
    {
        if (!S_ISREG(st.st_mode) || !ReadSmall(r.path, again) || again != r.text)
            return Outcome::Nothing;
    }
    else
    {
        // One that cannot be read now is left as it is.
        const bool bounded = S_ISREG(st.st_mode) && uint64_t(st.st_size) <= RecordBound(e);
        const bool read = bounded && ReadRecordText(r.path, st, MaxEntryBytes, again);
        if ((bounded && !read) || (read && again.compare(0, r.text.size(), r.text) != 0))
            return Outcome::Nothing;
        Entry whole;
        if (!read || ParseRecord(again, FolderBytesOf(r.path), whole) != RecordText::Complete)
        {
            // Cut, damaged or grown past its bound: the file is judged by its backup.
            const Judged j = JudgeUnread(Unread{FolderBytesOf(r.path), e.ino, e.backupName, e.backupIno, r.path,
                                                r.index, NameBytesOf(e.target), name, false},
                                         nullptr);
            if (backupPath && !j.kept.empty())
                *backupPath = Text(j.kept);
            return j.outcome == Outcome::Busy ? (Failed(EWOULDBLOCK), j.outcome) : j.outcome;
        }
        whole.dev = e.dev;
        e = whole;
    }
    // The backup lies beside the record, on the file's disk.
    struct stat b;
    switch (BackupOf(r, t.st_dev, b))
    {
    case BackupState::Gone:
        Forget(r);
        return Outcome::Nothing;
    case BackupState::Other:
        return Outcome::Nothing;
    case BackupState::Usable:
        break;
    }
    File from;
    struct stat fromSt;
    if (const Outcome o = OpenSame(backupBytes, b, File::Read, from, fromSt); o != Outcome::PutBack)
        return o;

    const Content content = JudgeContent(e, to, toSt, from, throughTarget, r.touched);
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
        Forget(r);
        return Outcome::Kept;
    }
    // A file that holds what the backup holds is left as it is.
    FileCall call = FileCall::None;
    if (content == Content::Rewrite &&
        !SaveJournal::RestoreTwice(from, Text(backupBytes), e.backupSize, to, t, r.path, &call))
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
            Forget(r);
        }
        return Failed(err), Outcome::Failed;
    }
    lock.release();
    to.close();
    from.close();
    // Put back and synced: the backup and the record go. A backup that cannot be
    // removed holds the same bytes, and the record keeps it found.
    if (Remove(backupBytes) && SyncFolder(Text(FolderBytesOf(backupBytes))))
        Forget(r);
    return content == Content::Rewrite ? Outcome::PutBack : Outcome::Nothing;
}

void Sweep(const std::string& folder, const Journal& journal, std::vector<FileNote>* notes)
{
    Context c{folder, false, {}, {}, &journal, {}};
    bool listed = true;
    const std::vector<Listed> listing = List(folder, listed);
    std::vector<std::string> names;
    for (const Listed& l : listing)
        if (l.name[0] == '.')
            names.push_back(l.name);
    Decide(c, names, &listing, notes);
    // Earlier versions' saves through a name of the folder, recorded in the journal alone.
    for (const std::string& path : journal.earlier)
    {
        Record r;
        if (ReadEarlier(path, r) && SameFolder(FolderBytesOf(r.e.target), folder))
            ResolveIn(r, &listing, notes);
    }
}

void Resolve(const Record& r, std::vector<FileNote>* notes)
{
    ResolveIn(r, nullptr, notes);
}

IndexState TidyIndex(const std::string& path, const Index& index, std::vector<FileNote>* notes)
{
    if (HeldOpen(path))
        return IndexState::Stays;
    const std::string record = index.recordPath();
    Unread u{index.folder, index.ino, index.backupName, index.backupIno, std::string(), path, index.name,
             std::string(), true};
    struct stat st;
    IoStats::add(IoStats::Stat);
    if (::lstat(record.c_str(), &st) == 0)
    {
        // A record that can be read decides; one that cannot, once its writer is
        // gone, leaves its backup to be judged against the file.
        Journal only;
        only.indexes.emplace_back(path, index);
        Record r;
        if (!Ours(st) ||
            (ReadRecord(index.folder, index.record, only, r) == RecordText::Complete && r.e.ino == index.ino) ||
            r.readFailed || !SideWriterGone(record, index.record.c_str()))
            return IndexState::Stays;
        u.record = record;
        u.copying = false;
    }
    else
    {
        // No record where it says: the disk is here when the file is (its name and
        // inode); then the save ended, or was killed before its record was
        // complete, or its record was removed: a backup left is judged (it may be
        // a copy cut short).
        struct stat t;
        IoStats::add(IoStats::Stat);
        if (::lstat(index.targetPath().c_str(), &t) != 0 || !S_ISREG(t.st_mode) || uint64_t(t.st_ino) != index.ino)
            return IndexState::Away;
    }
    const Judged j = JudgeUnread(u, nullptr);
    TellJudged(j, notes);
    return j.decided ? IndexState::Removed : IndexState::Stays;
}

bool BeforeSave(const std::string& target, const struct stat& st)
{
    Context c{FolderBytesOf(target), true, NameBytesOf(target), {}, nullptr, {}};
    const std::string name = NameBytesOf(target);
    std::vector<std::string> candidates;
    // What this process's ended saves of the file left, and earlier versions'.
    for (const char* ending : {".lvrecord", ".lvbackup", ".lvsave"})
        candidates.push_back(SideNameOf(st.st_ino, ending));
    for (const char* ending : {".lvbackup", ".lvsave"})
        candidates.push_back(".lumivox-" + std::to_string(uint64_t(st.st_ino)) + ending);
    for (const char* ending : savenames::EarlierEndings)
        if (name.size() + 1 + std::strlen(ending) <= NAME_MAX)
            candidates.push_back("." + name + ending);
    std::vector<std::string> there;
    for (const std::string& candidate : candidates)
    {
        struct stat s;
        IoStats::add(IoStats::Stat);
        if (::lstat(Join(c.folder, candidate).c_str(), &s) == 0)
            there.push_back(candidate);
    }
    return there.empty() || Decide(c, there, nullptr, nullptr);
}

bool SameFolder(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    IoStats::add(IoStats::Stat);
    IoStats::add(IoStats::Stat);
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool HeldOpen(const std::string& path)
{
    IoStats::add(IoStats::Open);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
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

FileCall LastFailedCall()
{
    return t_failure.call;
}

bool LastFailureKept()
{
    return t_failure.kept;
}

} // namespace sidefiles
} // namespace fio
