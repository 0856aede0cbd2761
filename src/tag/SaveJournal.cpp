#include "tag/SaveJournal.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tag/FileIO.h"
#include "tag/PathText.h"

namespace fio
{

namespace
{
// The first line of an entry; an earlier version's entries (1) have no backup
// line: their backup is ".NAME.lvbackup" beside the name the save used; neither
// theirs nor those of version 2 have the new length and the inode generation.
const char Heading1[] = "Lumivox in-place save 1";
const char Heading2[] = "Lumivox in-place save 2";
const char Heading[] = "Lumivox in-place save 3";
const char Uncommitted[] = ".new";
// An entry is a few lines: anything longer is no entry of ours.
const size_t MaxEntryBytes = 16 * 1024;
const size_t MaxPathBytes = 4096;
const size_t MaxNameBytes = 255;
// How much later than the entry's last touch the file may have been changed and
// still be the file as the interrupted rewrite left it: the time between the
// rewrite's writes and its touches, with room for a loaded machine.
const long MarginSeconds = 3;
// The rewrite touches its entry after each block of this many bytes.
const int64_t TouchBlock = 1 << 20;
const char KeptEnding[] = ".backup-before-interrupted-save";

// What an entry says.
struct Entry
{
    uint64_t dev = 0;
    uint64_t ino = 0;
    std::string target;       // the bytes of the name the save used
    std::string backupName;   // the backup's name in the target's folder
    uint64_t backupIno = 0;
    int64_t backupSize = -1;
    int version = 3;
    int64_t newSize = -1;      // -1: not known
    int64_t generation = -1;   // -1: not known

    std::string backupPath() const { return target.substr(0, target.rfind('/') + 1) + backupName; }
};

std::string EntryName(uint64_t dev, uint64_t ino)
{
    char name[64];
    std::snprintf(name, sizeof name, "%" PRIx64 "-%" PRIx64, dev, ino);
    return name;
}

// The device and inode of an entry's file name ("<dev>-<ino>" in hexadecimal,
// with ".new" when `uncommitted`); false for any other name.
bool ParseEntryName(const char* name, uint64_t& dev, uint64_t& ino, bool& uncommitted)
{
    const auto hex = [](const char*& p, uint64_t& out) {
        const char* from = p;
        out = 0;
        for (; (*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f'); ++p)
            out = out * 16 + uint64_t(*p <= '9' ? *p - '0' : *p - 'a' + 10);
        return p > from && p - from <= 16;
    };
    const char* p = name;
    if (!hex(p, dev) || *p++ != '-' || !hex(p, ino))
        return false;
    uncommitted = std::strcmp(p, Uncommitted) == 0;
    return uncommitted || *p == '\0';
}

std::string FolderBytes()
{
    return PathBytes(SaveJournal::Folder());
}

std::string Hex(const std::string& bytes)
{
    static const char Digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes)
    {
        out += Digits[c >> 4];
        out += Digits[c & 15];
    }
    return out;
}

bool FromHex(const std::string& hex, std::string& out)
{
    if (hex.size() % 2 != 0 || hex.size() > 2 * MaxPathBytes)
        return false;
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2)
    {
        int v = 0;
        for (size_t k = i; k < i + 2; ++k)
        {
            const char c = hex[k];
            const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0)
                return false;
            v = v * 16 + d;
        }
        out += static_cast<char>(v);
    }
    return true;
}

// One name of a folder: no "/", no NUL, not "." or "..", within the length a name may have.
bool IsName(const std::string& name)
{
    return !name.empty() && name.size() <= MaxNameBytes && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

// A decimal number of at most 19 digits, nothing else.
bool Number(const std::string& text, uint64_t& out)
{
    if (text.empty() || text.size() > 19)
        return false;
    out = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        out = out * 10 + uint64_t(c - '0');
    }
    return true;
}

std::string NumberOrNone(int64_t n)
{
    return n < 0 ? std::string("-") : std::to_string(n);
}

std::string Format(const Entry& e)
{
    char numbers[256];
    std::snprintf(numbers, sizeof numbers, "device %" PRIu64 "\ninode %" PRIu64 "\n", e.dev, e.ino);
    char backup[128];
    std::snprintf(backup, sizeof backup, "backup-inode %" PRIu64 "\nbackup-size %" PRId64 "\n", e.backupIno,
                  e.backupSize);
    return std::string(Heading) + "\n" + numbers + "target " + Hex(e.target) + "\nbackup " + Hex(e.backupName) +
           "\n" + backup + "new-size " + NumberOrNone(e.newSize) + "\ngeneration " + NumberOrNone(e.generation) +
           "\n";
}

// The entry of the text, checked line by line; false for anything else.
bool Parse(const std::string& text, Entry& e)
{
    size_t at = 0;
    auto line = [&](std::string& out) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos)
            return false;
        out.assign(text, at, end - at);
        at = end + 1;
        return true;
    };
    auto field = [&](const char* key, std::string& value) {
        std::string l;
        const size_t n = std::strlen(key);
        if (!line(l) || l.size() <= n + 1 || l.compare(0, n, key) != 0 || l[n] != ' ')
            return false;
        value.assign(l, n + 1, std::string::npos);
        return true;
    };
    // A number or "-" (not known).
    auto optional = [](const std::string& text, int64_t& out) {
        uint64_t n = 0;
        out = -1;
        if (text == "-")
            return true;
        if (!Number(text, n) || n > uint64_t(INT64_MAX))
            return false;
        out = static_cast<int64_t>(n);
        return true;
    };
    std::string heading, dev, ino, target, backupName, backupIno, backupSize, newSize, generation;
    uint64_t size = 0;
    if (!line(heading))
        return false;
    e.version = heading == Heading ? 3 : heading == Heading2 ? 2 : heading == Heading1 ? 1 : 0;
    if (e.version == 0)
        return false;
    const bool first = e.version == 1;
    if (!field("device", dev) || !field("inode", ino) || !field("target", target) ||
        (!first && !field("backup", backupName)) || !field("backup-inode", backupIno) ||
        !field("backup-size", backupSize) ||
        (e.version >= 3 && (!field("new-size", newSize) || !field("generation", generation))) || at != text.size())
        return false;
    if (!Number(dev, e.dev) || !Number(ino, e.ino) || !Number(backupIno, e.backupIno) || !Number(backupSize, size) ||
        !FromHex(target, e.target) || (!first && !FromHex(backupName, e.backupName)) ||
        (e.version >= 3 && (!optional(newSize, e.newSize) || !optional(generation, e.generation))))
        return false;
    e.backupSize = static_cast<int64_t>(size);
    // An absolute path of a file: no NUL, no empty or "." or ".." name at its end.
    const size_t slash = e.target.rfind('/');
    const std::string name = slash == std::string::npos ? std::string() : e.target.substr(slash + 1);
    if (first)
        e.backupName = "." + name + ".lvbackup";
    return !e.target.empty() && e.target[0] == '/' && e.target.find('\0') == std::string::npos && IsName(name) &&
           e.backupSize >= 0 && IsName(e.backupName);
}

// Makes the folder and the missing ones above it (mode 0700); a folder made is
// synced into its parent.
bool MakeFolders(const std::string& path)
{
    struct stat st;
    IoStats::add(IoStats::Stat);
    if (::stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) || Failed(ENOTDIR);
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return Failed(ENOENT);
    const std::string parent = path.substr(0, slash);
    if (!MakeFolders(parent))
        return false;
    if (Faults::hit(true))
        return false;
    IoStats::add(IoStats::Other);
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return Failed(errno);
    return SyncFolder(wxString(parent.c_str(), *wxConvFileName));
}

bool Remove(const std::string& path)
{
    if (Faults::hit(true))
        return false;
    IoStats::add(IoStats::Other);
    return ::unlink(path.c_str()) == 0 || errno == ENOENT || Failed(errno);
}

// The whole content of a small regular file, or false.
bool ReadEntry(const std::string& path, std::string& out)
{
    return ReadRegularFile(wxString(path.c_str(), *wxConvFileName), MaxEntryBytes, out);
}

// An entry that was never committed: the backup it names (when it is that very
// file) goes, then the entry. Nothing is put back: the rewrite had not started.
bool RemoveUncommitted(const std::string& path)
{
    std::string text;
    Entry e;
    if (ReadEntry(path, text) && Parse(text, e))
    {
        // A save that is alive holds its file's lock: its entry stays.
        File target;
        struct stat t;
        if (target.open(wxString(e.target.c_str(), *wxConvFileName), File::Read) && ::fstat(target.fd(), &t) == 0 &&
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

// Whether the file's length is one the interrupted rewrite may have left: the
// rewrite writes the new content from the start and then cuts the file to its
// new length.
bool LengthFits(const Entry& e, int64_t length)
{
    if (e.newSize < 0)
        return length == e.backupSize;
    if (e.newSize >= e.backupSize)
        return length >= e.backupSize && length <= e.newSize;
    return length == e.backupSize || length == e.newSize;
}

// Whether `t` is later than the entry's last touch `touched` by more than the margin.
bool Later(const struct timespec& t, const struct timespec& touched)
{
    return t.tv_sec > touched.tv_sec + MarginSeconds ||
           (t.tv_sec == touched.tv_sec + MarginSeconds && t.tv_nsec > touched.tv_nsec);
}

std::string FolderBytesOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The backup the entry recorded, when it is there beside its target (the lstat in `b`).
bool IsRecordedBackup(const Entry& e, struct stat& b)
{
    IoStats::add(IoStats::Stat);
    return ::lstat(e.backupPath().c_str(), &b) == 0 && S_ISREG(b.st_mode) && b.st_nlink == 1 &&
           uint64_t(b.st_dev) == e.dev && uint64_t(b.st_ino) == e.backupIno && int64_t(b.st_size) == e.backupSize;
}

thread_local SaveJournal::LoadScope* t_scope = nullptr;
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

bool SaveJournal::Prepare(const wxString& target, const struct stat& st, const wxString& backupName,
                          uint64_t backupIno, int64_t backupSize, int64_t newSize, int64_t generation)
{
    const std::string folder = FolderBytes();
    if (folder.empty())
        return Failed(ENOENT);
    Entry e;
    e.dev = st.st_dev;
    e.ino = st.st_ino;
    e.target = PathBytes(target);
    e.backupName = PathBytes(backupName);
    e.backupIno = backupIno;
    e.backupSize = backupSize;
    e.newSize = newSize;
    e.generation = generation;
    if (e.target.empty() || e.target[0] != '/' || e.target.size() > MaxPathBytes || !IsName(e.backupName) ||
        backupSize < 0)
        return Failed(EINVAL);
    if (!MakeFolders(folder))
        return false;
    // Written under the entry's second name and renamed by Commit, so that an
    // entry is either whole or absent.
    const std::string next = folder + "/" + EntryName(e.dev, e.ino) + Uncommitted;
    const std::string text = Format(e);
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 2; ++attempt)
    {
        if (Faults::hit(true))
            return false;
        IoStats::add(IoStats::Open);
        fd = ::open(next.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0)
            break;
        if (errno != EEXIST || attempt > 0)
            return Failed(errno);
        // One left by an earlier save of the file that was killed goes first.
        if (!RemoveUncommitted(next))
            return false;
    }
    File file;
    file.adopt(fd, wxString(next.c_str(), *wxConvFileName));
    if (!file.writeAll(text.data(), text.size()) || !file.sync() || !file.close())
    {
        const int err = LastError();
        ::unlink(next.c_str());
        return Failed(err);
    }
    return true;
}

bool SaveJournal::Commit(const struct stat& st)
{
    const std::string folder = FolderBytes();
    if (folder.empty())
        return Failed(ENOENT);
    const std::string path = folder + "/" + EntryName(st.st_dev, st.st_ino);
    IoStats::add(IoStats::Rename);
    if (Faults::hit(true) || ::rename((path + Uncommitted).c_str(), path.c_str()) != 0)
        return Failed(errno);
    return SyncFolder(wxString(folder.c_str(), *wxConvFileName));
}

void SaveJournal::Touch(const struct stat& st)
{
    const std::string folder = FolderBytes();
    if (folder.empty())
        return;
    IoStats::add(IoStats::Other);
    ::utimensat(AT_FDCWD, (folder + "/" + EntryName(st.st_dev, st.st_ino)).c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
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

wxString SaveJournal::KeptBackupName(const wxString& name, int n)
{
    std::string stem = PathBytes(name);
    if (stem.size() > 4 && wxString(stem.substr(stem.size() - 4).c_str(), wxConvISO8859_1).Lower() == wxS(".mp3"))
        stem.resize(stem.size() - 4);
    const std::string ending = std::string(KeptEnding) + (n > 1 ? " " + std::to_string(n) : std::string()) + ".mp3";
    if (stem.size() + ending.size() > MaxNameBytes)
    {
        stem.resize(MaxNameBytes - ending.size());
        // Not within a character of several bytes.
        while (!stem.empty() && (static_cast<unsigned char>(stem.back()) & 0xC0) == 0x80)
            stem.pop_back();
        if (!stem.empty() && (static_cast<unsigned char>(stem.back()) & 0x80) != 0)
            stem.pop_back();
    }
    return wxString((stem + ending).c_str(), *wxConvFileName);
}

bool SaveJournal::Forget(const struct stat& st)
{
    const std::string folder = FolderBytes();
    if (folder.empty())
        return true;
    const std::string path = folder + "/" + EntryName(st.st_dev, st.st_ino);
    return Remove(path) && Remove(path + Uncommitted) && SyncFolder(wxString(folder.c_str(), *wxConvFileName));
}

SaveJournal::Outcome SaveJournal::PutBack(uint64_t dev, uint64_t ino, wxString* backupPath)
{
    const std::string folder = FolderBytes();
    if (folder.empty())
        return Outcome::Nothing;
    const std::string entryPath = folder + "/" + EntryName(dev, ino);
    struct stat st;
    IoStats::add(IoStats::Stat);
    if (::lstat(entryPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return Outcome::Nothing;
    std::string text;
    Entry e;
    if (!ReadEntry(entryPath, text) || !Parse(text, e) || e.dev != dev || e.ino != ino)
        return Outcome::Nothing;

    // The name the save used must still be a name of this very file.
    struct stat t;
    IoStats::add(IoStats::Stat);
    if (::lstat(e.target.c_str(), &t) != 0 || !S_ISREG(t.st_mode) || uint64_t(t.st_dev) != dev ||
        uint64_t(t.st_ino) != ino)
        return Outcome::Nothing;
    const wxString target(e.target.c_str(), *wxConvFileName);
    const std::string backupBytes = e.backupPath();
    const wxString backupName(backupBytes.c_str(), *wxConvFileName);
    if (backupPath)
        *backupPath = backupName;

    File to;
    if (!to.open(target, File::ReadWrite))
        return Outcome::Failed;
    struct stat toSt;
    IoStats::add(IoStats::Stat);
    if (::fstat(to.fd(), &toSt) != 0)
        return Failed(errno), Outcome::Failed;
    if (toSt.st_ino != t.st_ino || toSt.st_dev != t.st_dev)
        return Outcome::Nothing;   // changed under our feet: leave everything
    // A save that is alive holds the file's lock: its entry is not for us.
    SaveLock lock;
    if (!SaveLock::HeldByThisThread(dev, ino) && !lock.take(to, std::chrono::milliseconds(0)))
        return LastError() == EWOULDBLOCK ? Outcome::Busy : Outcome::Failed;
    // Under the lock no save of the file runs: the entry read again is the one
    // the interrupted save left (a save may have ended or begun meanwhile).
    std::string again;
    IoStats::add(IoStats::Stat);
    if (::lstat(entryPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !ReadEntry(entryPath, again) || again != text)
        return Outcome::Nothing;

    struct stat b;
    IoStats::add(IoStats::Stat);
    if (::lstat(backupBytes.c_str(), &b) != 0)
    {
        // The rewrite ended and removed its backup: the entry is left over.
        if (errno == ENOENT)
            Forget(t);
        return Outcome::Nothing;
    }
    // Only the complete backup the save recorded, beside that name.
    if (!IsRecordedBackup(e, b))
        return Outcome::Nothing;
    // Another file that took the inode number: the folder load removes the entry.
    if (e.generation >= 0)
    {
        const int64_t generation = Generation(to.fd());
        if (generation >= 0 && generation != e.generation)
            return Outcome::Nothing;
    }

    // Only a file that nothing but the interrupted rewrite changed is put back:
    // a length the rewrite could not have left, or a change later than its last
    // touch of the entry, is another program's. An entry of an earlier version
    // cannot tell: its file is left as it is too.
    if (e.version < 3 || !LengthFits(e, toSt.st_size) || Later(toSt.st_mtim, st.st_mtim) ||
        Later(toSt.st_ctim, st.st_mtim))
    {
        const std::string targetFolder = FolderBytesOf(e.target);
        const wxString name(e.target.substr(e.target.rfind('/') + 1).c_str(), *wxConvFileName);
        for (int n = 1; n <= 100; ++n)
        {
            const std::string kept = targetFolder + "/" + PathBytes(KeptBackupName(name, n));
            if (Faults::hit(true))
                return Outcome::Failed;
            IoStats::add(IoStats::Rename);
            if (::renameat2(AT_FDCWD, backupBytes.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0)
            {
                if (backupPath)
                    *backupPath = wxString(kept.c_str(), *wxConvFileName);
                if (SyncFolder(wxString(targetFolder.c_str(), *wxConvFileName)))
                    Forget(t);
                return Outcome::Kept;
            }
            if (errno != EEXIST)
                return Failed(errno), Outcome::Failed;
        }
        return Failed(EEXIST), Outcome::Failed;
    }

    File from;
    if (!from.open(backupName, File::Read))
        return Outcome::Failed;
    struct stat fromSt;
    IoStats::add(IoStats::Stat);
    if (::fstat(from.fd(), &fromSt) != 0)
        return Failed(errno), Outcome::Failed;
    if (fromSt.st_ino != b.st_ino || fromSt.st_dev != b.st_dev)
        return Outcome::Nothing;   // changed under our feet: leave everything
    if (!RewriteFrom(from, e.backupSize, to))
        return Outcome::Failed;
    lock.release();
    to.close();
    from.close();
    // Put back and synced: the backup and the entry go. A backup that cannot be
    // removed holds the same bytes, and the entry keeps it found.
    if (Remove(backupBytes) && SyncFolder(FolderOfPath(target)))
        Forget(t);
    return Outcome::PutBack;
}

SaveJournal::Outcome SaveJournal::PutBackAtLoad(uint64_t dev, uint64_t ino, bool rewritesInPlace, wxString* backupPath)
{
    if (t_scope && t_scope->read() ? !t_scope->holds(dev, ino) : !rewritesInPlace)
        return Outcome::Nothing;
    Outcome outcome = PutBack(dev, ino, backupPath);
    // A save of the file is running: its end (or its death) is waited for.
    Backoff backoff(Faults::lockWait());
    while (outcome == Outcome::Busy && backoff.pause())
        outcome = PutBack(dev, ino, backupPath);
    return outcome;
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

// Whether the entry's file is still there under the name the save used (the
// same inode, and the same generation where the entry and the disk have one).
bool StillNamed(const Entry& e)
{
    struct stat t;
    IoStats::add(IoStats::Stat);
    if (::lstat(e.target.c_str(), &t) != 0)
        return errno != ENOENT && errno != ENOTDIR;   // unsure: it stays
    if (!S_ISREG(t.st_mode) || uint64_t(t.st_dev) != e.dev || uint64_t(t.st_ino) != e.ino)
        return false;
    if (e.generation < 0)
        return true;
    File f;
    if (!f.open(wxString(e.target.c_str(), *wxConvFileName), File::Read))
        return true;
    const int64_t generation = SaveJournal::Generation(f.fd());
    return generation < 0 || generation == e.generation;
}

// An earlier version's backup name: ".NAME.lvbackup" (not ".lumivox-INODE.lvbackup").
bool IsEarlierBackupName(const char* name)
{
    const size_t n = std::strlen(name);
    const size_t ending = std::strlen(".lvbackup");
    return n > ending + 1 && name[0] == '.' && std::strcmp(name + n - ending, ".lvbackup") == 0 &&
           std::strncmp(name, ".lumivox-", 9) != 0;
}
} // namespace

SaveJournal::LoadScope::LoadScope(const wxString& loadedFolder) : m_outer(t_scope)
{
    t_scope = this;
    const std::string folder = FolderBytes();
    m_read = folder.empty();
    if (folder.empty())
        return;
    IoStats::add(IoStats::Open);
    DIR* dir = ::opendir(folder.c_str());
    m_read = dir || errno == ENOENT;   // no journal: no entry
    std::vector<std::string> uncommitted;
    std::vector<std::string> committed;
    if (dir)
    {
        IoStats::add(IoStats::Read);
        while (const struct dirent* ent = ::readdir(dir))
        {
            uint64_t dev = 0, ino = 0;
            bool isNew = false;
            if (!ParseEntryName(ent->d_name, dev, ino, isNew))
                continue;
            if (isNew)
                uncommitted.push_back(folder + "/" + ent->d_name);
            else
            {
                m_committed.emplace_back(dev, ino);
                committed.push_back(folder + "/" + ent->d_name);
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
        // Entries of saves through a name in the loaded folder whose file is no
        // longer under that name go with their backups; the backups that the
        // others name are kept from the sweep below.
        std::set<std::pair<uint64_t, uint64_t>> named;
        for (size_t i = 0; i < committed.size(); ++i)
        {
            std::string text;
            Entry e;
            if (!ReadEntry(committed[i], text) || !Parse(text, e))
                continue;
            struct stat b;
            if (SameFolder(FolderBytesOf(e.target), loaded) && !StillNamed(e))
            {
                if ((!IsRecordedBackup(e, b) || Remove(e.backupPath())) && Remove(committed[i]))
                {
                    m_committed.erase(std::remove(m_committed.begin(), m_committed.end(), std::make_pair(e.dev, e.ino)),
                                      m_committed.end());
                    continue;
                }
            }
            IoStats::add(IoStats::Stat);
            if (::lstat(e.backupPath().c_str(), &b) == 0)
                named.emplace(b.st_dev, b.st_ino);
        }
        // Backups of an earlier version that no committed entry names are stale.
        const std::string base = loaded.back() == '/' ? loaded : loaded + "/";
        IoStats::add(IoStats::Open);
        if (DIR* files = ::opendir(loaded.c_str()))
        {
            std::vector<std::string> stale;
            IoStats::add(IoStats::Read);
            while (const struct dirent* ent = ::readdir(files))
                if (IsEarlierBackupName(ent->d_name))
                    stale.push_back(ent->d_name);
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
        }
    }
    std::sort(m_committed.begin(), m_committed.end());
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
