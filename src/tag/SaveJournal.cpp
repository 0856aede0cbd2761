#include "tag/SaveJournal.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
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
// line: their backup is ".NAME.lvbackup" beside the name the save used.
const char Heading1[] = "Lumivox in-place save 1";
const char Heading[] = "Lumivox in-place save 2";
const char Uncommitted[] = ".new";
// An entry is a few lines: anything longer is no entry of ours.
const size_t MaxEntryBytes = 16 * 1024;
const size_t MaxPathBytes = 4096;
const size_t MaxNameBytes = 255;

// What an entry says.
struct Entry
{
    uint64_t dev = 0;
    uint64_t ino = 0;
    std::string target;       // the bytes of the name the save used
    std::string backupName;   // the backup's name in the target's folder
    uint64_t backupIno = 0;
    int64_t backupSize = -1;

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

std::string Format(const Entry& e)
{
    char numbers[256];
    std::snprintf(numbers, sizeof numbers, "device %" PRIu64 "\ninode %" PRIu64 "\n", e.dev, e.ino);
    char backup[128];
    std::snprintf(backup, sizeof backup, "backup-inode %" PRIu64 "\nbackup-size %" PRId64 "\n", e.backupIno,
                  e.backupSize);
    return std::string(Heading) + "\n" + numbers + "target " + Hex(e.target) + "\nbackup " + Hex(e.backupName) +
           "\n" + backup;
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
    std::string heading, dev, ino, target, backupName, backupIno, backupSize;
    uint64_t size = 0;
    if (!line(heading) || (heading != Heading && heading != Heading1))
        return false;
    const bool first = heading == Heading1;
    if (!field("device", dev) || !field("inode", ino) || !field("target", target) ||
        (!first && !field("backup", backupName)) || !field("backup-inode", backupIno) ||
        !field("backup-size", backupSize) || at != text.size())
        return false;
    if (!Number(dev, e.dev) || !Number(ino, e.ino) || !Number(backupIno, e.backupIno) || !Number(backupSize, size) ||
        !FromHex(target, e.target) || (!first && !FromHex(backupName, e.backupName)))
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
        const std::string backup = e.backupPath();
        struct stat b;
        IoStats::add(IoStats::Stat);
        if (::lstat(backup.c_str(), &b) == 0 && S_ISREG(b.st_mode) && b.st_nlink == 1 && uint64_t(b.st_dev) == e.dev &&
            uint64_t(b.st_ino) == e.backupIno && !Remove(backup))
            return false;
    }
    return Remove(path);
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
                          uint64_t backupIno, int64_t backupSize)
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
    if (!S_ISREG(b.st_mode) || b.st_nlink != 1 || uint64_t(b.st_dev) != dev || uint64_t(b.st_ino) != e.backupIno ||
        int64_t(b.st_size) != e.backupSize)
        return Outcome::Nothing;

    File from, to;
    if (!from.open(backupName, File::Read) || !to.open(target, File::ReadWrite))
        return Outcome::Failed;
    struct stat fromSt, toSt;
    IoStats::add(IoStats::Stat);
    IoStats::add(IoStats::Stat);
    if (::fstat(from.fd(), &fromSt) != 0 || ::fstat(to.fd(), &toSt) != 0)
        return Failed(errno), Outcome::Failed;
    if (fromSt.st_ino != b.st_ino || fromSt.st_dev != b.st_dev || toSt.st_ino != t.st_ino || toSt.st_dev != t.st_dev)
        return Outcome::Nothing;   // changed under our feet: leave everything
    if (!RewriteFrom(from, e.backupSize, to))
        return Outcome::Failed;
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
    return PutBack(dev, ino, backupPath);
}

SaveJournal::LoadScope::LoadScope() : m_outer(t_scope)
{
    t_scope = this;
    const std::string folder = FolderBytes();
    m_read = folder.empty();
    if (folder.empty())
        return;
    IoStats::add(IoStats::Open);
    DIR* dir = ::opendir(folder.c_str());
    m_read = dir || errno == ENOENT;   // no journal: no entry
    if (!dir)
        return;
    std::vector<std::string> uncommitted;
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
            m_committed.emplace_back(dev, ino);
    }
    IoStats::add(IoStats::Other);
    ::closedir(dir);
    std::sort(m_committed.begin(), m_committed.end());
    // Saves that were killed before their rewrite started: nothing to put back.
    for (const std::string& path : uncommitted)
        RemoveUncommitted(path);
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
