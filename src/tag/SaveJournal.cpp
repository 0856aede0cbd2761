#include "tag/SaveJournal.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "tag/SideNames.h"
#include "tag/TagSum.h"

namespace fio
{

namespace
{
// The first line of an entry; an earlier version's entries (1) have no backup
// line: their backup is ".NAME.lvbackup" beside the name the save used; neither
// theirs nor those of version 2 have the new length and the inode generation,
// and none before version 4 has the checksums of what the rewrite wrote.
const char Heading1[] = "Lumivox in-place save 1";
const char Heading2[] = "Lumivox in-place save 2";
const char Heading3[] = "Lumivox in-place save 3";
const char Heading[] = "Lumivox in-place save 4";
const char RenameHeading[] = "Lumivox rename 1";
const char Uncommitted[] = ".new";
const char RenameEnding[] = ".rename";
// An entry is a few lines and a line per MiB of the file: anything longer is no
// entry of ours (this bound holds files of 30 GiB).
const size_t MaxEntryBytes = 64 << 20;
const size_t MaxRecordBytes = 16 * 1024;
const size_t MaxPathBytes = 4096;
const size_t MaxNameBytes = 255;
// An entry of version 3 tells the file as its rewrite left it by time: a change
// up to this much later than the entry's last touch counts as the rewrite's.
const long MarginSeconds = 3;
const char KeptEnding[] = ".backup-before-interrupted-save";
const int64_t Block = SaveJournal::Block;
const int64_t Page = SaveJournal::Page;

// What an entry says.
struct Entry
{
    uint64_t dev = 0;
    uint64_t ino = 0;
    std::string target;       // the bytes of the name the save used
    std::string backupName;   // the backup's name in the target's folder
    uint64_t backupIno = 0;
    int64_t backupSize = -1;
    int version = 4;
    int64_t newSize = -1;      // -1: not known
    int64_t generation = -1;   // -1: not known
    // The checksums of the pages the rewrite recorded before it wrote them, from
    // the first page on.
    std::vector<uint32_t> pages;

    std::string folder() const { return target.substr(0, target.rfind('/') + 1); }
    std::string backupPath() const { return folder() + backupName; }
};

std::string EntryName(uint64_t dev, uint64_t ino)
{
    char name[64];
    std::snprintf(name, sizeof name, "%" PRIx64 "-%" PRIx64, dev, ino);
    return name;
}

enum class EntryKind
{
    None,
    Committed,
    Uncommitted,
    Rename
};

// The kind of a file name of the journal's folder ("<dev>-<ino>" in hexadecimal,
// with ".new" when uncommitted, ".rename" for a rename's record).
EntryKind ParseEntryName(const char* name, uint64_t& dev, uint64_t& ino)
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
        return EntryKind::None;
    if (*p == '\0')
        return EntryKind::Committed;
    if (std::strcmp(p, Uncommitted) == 0)
        return EntryKind::Uncommitted;
    return std::strcmp(p, RenameEnding) == 0 ? EntryKind::Rename : EntryKind::None;
}

std::string FolderBytes()
{
    return PathBytes(SaveJournal::Folder());
}

std::string EntryPath(uint64_t dev, uint64_t ino)
{
    const std::string folder = FolderBytes();
    return folder.empty() ? folder : folder + "/" + EntryName(dev, ino);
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

int HexDigit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

bool FromHex(const std::string& hex, std::string& out)
{
    if (hex.size() % 2 != 0 || hex.size() > 2 * MaxPathBytes)
        return false;
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2)
    {
        const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

// One name of a folder: no "/", no NUL, not "." or "..", within the length a name may have.
bool IsName(const std::string& name)
{
    return !name.empty() && name.size() <= MaxNameBytes && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

// An absolute path of a file: no NUL, a name at its end.
bool IsFilePath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return !path.empty() && path[0] == '/' && path.size() <= MaxPathBytes && path.find('\0') == std::string::npos &&
           IsName(path.substr(slash + 1));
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

// A page's checksum: the low 32 bits of the tags' checksum (XXH64), which costs less
// than half of zlib's CRC-32 over the same bytes, so that the rewrite's records stay cheap.
uint32_t PageSum(const uint8_t* p, size_t n)
{
    return static_cast<uint32_t>(TagSum(p, n));
}

// The pages of the block `index` of a file of `length` bytes.
size_t PagesOfBlock(int64_t index, int64_t length)
{
    const int64_t from = index * Block;
    const int64_t to = std::min(length, from + Block);
    return to > from ? static_cast<size_t>((to - from + Page - 1) / Page) : 0;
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

// The lines of the blocks of `size` bytes written at `offset` (a multiple of Block):
// "block INDEX" and the checksum of each page, 8 hexadecimal digits each.
std::string BlockLines(int64_t offset, const void* bytes, size_t size)
{
    static const char Digits[] = "0123456789abcdef";
    const auto* p = static_cast<const uint8_t*>(bytes);
    std::string out;
    out.reserve((size / Page + 2) * 8 + (size / Block + 1) * 32);
    for (size_t at = 0; at < size; at += Block)
    {
        const size_t n = std::min<size_t>(Block, size - at);
        out += "block " + std::to_string((offset + int64_t(at)) / Block) + " ";
        for (size_t page = 0; page < n; page += Page)
        {
            const uint32_t sum = PageSum(p + at + page, std::min<size_t>(Page, n - page));
            for (int shift = 28; shift >= 0; shift -= 4)
                out += Digits[(sum >> shift) & 15];
        }
        out += '\n';
    }
    return out;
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
    e.version = heading == Heading    ? 4
                : heading == Heading3 ? 3
                : heading == Heading2 ? 2
                : heading == Heading1 ? 1
                                      : 0;
    if (e.version == 0)
        return false;
    const bool first = e.version == 1;
    if (!field("device", dev) || !field("inode", ino) || !field("target", target) ||
        (!first && !field("backup", backupName)) || !field("backup-inode", backupIno) ||
        !field("backup-size", backupSize) ||
        (e.version >= 3 && (!field("new-size", newSize) || !field("generation", generation))))
        return false;
    if (!Number(dev, e.dev) || !Number(ino, e.ino) || !Number(backupIno, e.backupIno) || !Number(backupSize, size) ||
        !FromHex(target, e.target) || (!first && !FromHex(backupName, e.backupName)) ||
        (e.version >= 3 && (!optional(newSize, e.newSize) || !optional(generation, e.generation))) ||
        size > uint64_t(INT64_MAX) || (e.version >= 4 && e.newSize < 0))
        return false;
    e.backupSize = static_cast<int64_t>(size);
    // The blocks the rewrite recorded, in order; a last line cut short was being
    // added when the save stopped, before its block was written.
    e.pages.clear();
    for (int64_t index = 0; e.version >= 4 && at < text.size(); ++index)
    {
        const std::string head = "block " + std::to_string(index) + " ";
        const size_t pages = PagesOfBlock(index, e.newSize);
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
        {
            // The start of the line, nothing else.
            const size_t n = text.size() - at;
            const size_t digits = n > head.size() ? n - head.size() : 0;
            if (pages == 0 || n > head.size() + 8 * pages || text.compare(at, n - digits, head, 0, n - digits) != 0 ||
                !std::all_of(text.begin() + std::ptrdiff_t(text.size() - digits), text.end(),
                             [](char c) { return HexDigit(c) >= 0; }))
                return false;
            break;
        }
        if (pages == 0 || end - at != head.size() + 8 * pages || text.compare(at, head.size(), head) != 0)
            return false;
        for (size_t k = at + head.size(); k < end; k += 8)
        {
            uint32_t sum = 0;
            for (size_t d = k; d < k + 8; ++d)
            {
                const int v = HexDigit(text[d]);
                if (v < 0)
                    return false;
                sum = sum * 16 + uint32_t(v);
            }
            e.pages.push_back(sum);
        }
        at = end + 1;
    }
    if (e.version < 4 && at != text.size())
        return false;
    const size_t slash = e.target.rfind('/');
    if (first && slash != std::string::npos)
        e.backupName = "." + e.target.substr(slash + 1) + ".lvbackup";
    return IsFilePath(e.target) && e.backupSize >= 0 && IsName(e.backupName);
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

wxString Text(const std::string& bytes)
{
    return wxString(bytes.c_str(), *wxConvFileName);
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

// Whether the file's length is one the interrupted rewrite of an entry of version
// 3 may have left: the rewrite writes the new content from the start and then
// cuts the file to its new length.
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

std::string NameBytesOf(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

// The backup the entry recorded, when it is there beside its target (the lstat in `b`).
bool IsRecordedBackup(const Entry& e, struct stat& b)
{
    IoStats::add(IoStats::Stat);
    return ::lstat(e.backupPath().c_str(), &b) == 0 && S_ISREG(b.st_mode) && b.st_nlink == 1 &&
           uint64_t(b.st_dev) == e.dev && uint64_t(b.st_ino) == e.backupIno && int64_t(b.st_size) == e.backupSize;
}

// What a file holds next to what the interrupted rewrite of its entry may have left.
enum class Content
{
    Backup,    // the backup's bytes: the rewrite wrote nothing that stayed
    Rewrite,   // every page the backup's or, where it recorded one, the rewrite's
    Other,     // anything else: changed since
    Unread     // a read failed
};

// Compares the file (`length` bytes) with the backup and the entry's checksums,
// page by page. A page the rewrite recorded may hold what it wrote up to the
// new length and the backup's bytes after it (a page at the end of the file
// before it was cut to its new length).
Content Compare(const Entry& e, File& file, int64_t length, File& backup)
{
    // Between the old and the new length; or cut at the backup's last whole page,
    // as a put-back does before it writes the rest (SaveJournal::Restore).
    const int64_t shortest = std::min(e.backupSize, e.newSize), longest = std::max(e.backupSize, e.newSize);
    if ((length < shortest || length > longest) && length != e.backupSize / Page * Page)
        return Content::Other;
    ReadBuffer now, old;
    try
    {
        now.resize(static_cast<size_t>(std::min<int64_t>(Block, std::max<int64_t>({length, e.backupSize, 1}))));
        old.resize(now.size());
    }
    catch (const std::bad_alloc&)
    {
        Failed(ENOMEM);
        return Content::Unread;
    }
    bool same = length == e.backupSize;
    for (int64_t at = 0; at < length; at += Block)
    {
        const size_t n = static_cast<size_t>(std::min<int64_t>(Block, length - at));
        const size_t m = static_cast<size_t>(std::max<int64_t>(0, std::min<int64_t>(Block, e.backupSize - at)));
        if (!file.readAt(at, now.data(), n) || (m > 0 && !backup.readAt(at, old.data(), m)))
            return Content::Unread;
        for (size_t p = 0; p < n; p += Page)
        {
            const size_t fileBytes = std::min<size_t>(Page, n - p);
            const size_t oldBytes = m > p ? std::min<size_t>(Page, m - p) : 0;
            if (fileBytes == oldBytes && std::memcmp(now.data() + p, old.data() + p, fileBytes) == 0)
                continue;
            same = false;
            const int64_t start = at + int64_t(p);
            const size_t index = static_cast<size_t>(start / Page);
            const size_t written = static_cast<size_t>(std::min<int64_t>(Page, std::max<int64_t>(0, e.newSize - start)));
            // The rewrite's bytes, then what the backup has where the rewrite's end
            // cut the page.
            if (index < e.pages.size() && written > 0 && fileBytes >= written &&
                PageSum(now.data() + p, written) == e.pages[index] &&
                (fileBytes == written || (oldBytes >= fileBytes && std::memcmp(now.data() + p + written,
                                                                              old.data() + p + written,
                                                                              fileBytes - written) == 0)))
                continue;
            return Content::Other;
        }
    }
    return same ? Content::Backup : Content::Rewrite;
}

// Renames the backup `backupBytes` to the visible name beside the file named
// `nameBytes` (else, where it cannot move to that folder, beside the name the
// save used); the kept name in `kept`.
bool KeepBeside(const Entry& e, const std::string& nameBytes, const std::string& backupBytes, std::string& kept)
{
    std::vector<std::string> places{nameBytes};
    if (FolderBytesOf(nameBytes) != FolderBytesOf(e.target))
        places.push_back(e.target);
    int err = EEXIST;
    for (const std::string& beside : places)
    {
        const std::string folder = FolderBytesOf(beside);
        const wxString name = Text(NameBytesOf(beside));
        for (int n = 1; n <= 100; ++n)
        {
            kept = folder + (folder == "/" ? "" : "/") + PathBytes(SaveJournal::KeptBackupName(name, n));
            if (Faults::hit(true))
                return false;
            // Never over a file of that name, also where the disk has no RENAME_NOREPLACE.
            if (RenameStep(backupBytes, kept))
            {
                SyncFolder(Text(folder));   // the backup is kept whether or not this is sure
                return true;
            }
            err = LastError();
            if (err != EEXIST)
                break;
        }
        // Another folder that will not take it: the backup's own folder does.
        if (err != EXDEV && err != EACCES && err != EPERM && err != EROFS)
            break;
    }
    return Failed(err);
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

SaveJournal::Writer::~Writer() = default;

bool SaveJournal::Writer::prepare(const wxString& target, const struct stat& st, const wxString& backupName,
                                  uint64_t backupIno, int64_t backupSize, int64_t newSize, int64_t generation)
{
    m_file.close();
    const std::string folder = FolderBytes();
    if (folder.empty())
        return Failed(ENOENT);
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
    if (!MakeFolders(folder))
        return false;
    // Written under the entry's second name and renamed by commit(), so that an
    // entry is either whole or absent; its progress is added to it.
    const std::string next = folder + "/" + EntryName(e.dev, e.ino) + Uncommitted;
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
        return Failed(ENOENT);
    const std::string path = folder + "/" + EntryName(st.st_dev, st.st_ino);
    IoStats::add(IoStats::Rename);
    if (Faults::hit(true) || ::rename((path + Uncommitted).c_str(), path.c_str()) != 0)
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
    return Remove(path) && Remove(path + Uncommitted) && SyncFolder(Text(folder));
}

SaveJournal::Outcome SaveJournal::PutBack(uint64_t dev, uint64_t ino, const wxString& path, wxString* backupPath)
{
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
    const auto isTheFile = [&](const std::string& name, struct stat& t) {
        IoStats::add(IoStats::Stat);
        return !name.empty() && ::lstat(name.c_str(), &t) == 0 && S_ISREG(t.st_mode) && uint64_t(t.st_dev) == dev &&
               uint64_t(t.st_ino) == ino;
    };
    struct stat t;
    std::string name = e.target;
    const bool throughTarget = isTheFile(name, t);
    if (!throughTarget)
    {
        name = PathBytes(RewriteFile::ResolveLink(path));
        if (!isTheFile(name, t))
            return Outcome::Nothing;
    }
    const wxString nameText = Text(name);
    const std::string backupBytes = e.backupPath();
    const wxString backupName = Text(backupBytes);
    if (backupPath)
        *backupPath = backupName;

    File to;
    if (!to.open(nameText, File::ReadWrite))
        return Outcome::Failed;
    struct stat toSt;
    IoStats::add(IoStats::Stat);
    if (::fstat(to.fd(), &toSt) != 0)
        return Failed(errno), Outcome::Failed;
    if (toSt.st_ino != t.st_ino || toSt.st_dev != t.st_dev)
        return Outcome::Nothing;   // changed under our feet: leave everything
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
    File from;
    if (!from.open(backupName, File::Read))
        return Outcome::Failed;
    struct stat fromSt;
    IoStats::add(IoStats::Stat);
    if (::fstat(from.fd(), &fromSt) != 0)
        return Failed(errno), Outcome::Failed;
    if (fromSt.st_ino != b.st_ino || fromSt.st_dev != b.st_dev)
        return Outcome::Nothing;   // changed under our feet: leave everything

    // Only a file that nothing but the interrupted rewrite changed is put back,
    // told by its bytes. An entry of version 3 tells it by the file's length and
    // times; one of an earlier version, or one reached through another name than
    // the save's, cannot tell: its file is left as it is.
    Content content = Content::Other;
    if (e.version >= 4)
        content = Compare(e, to, toSt.st_size, from);
    else if (e.version == 3 && throughTarget && LengthFits(e, toSt.st_size) && !Later(toSt.st_mtim, st.st_mtim) &&
             !Later(toSt.st_ctim, st.st_mtim))
        content = Content::Rewrite;
    if (content == Content::Unread)
        return Outcome::Failed;
    if (content == Content::Other)
    {
        std::string kept;
        if (!KeepBeside(e, name, backupBytes, kept))
            return Outcome::Failed;
        if (backupPath)
            *backupPath = Text(kept);
        Forget(t);
        return Outcome::Kept;
    }
    // A file that holds what the backup holds is left as it is.
    if (content == Content::Rewrite && !Restore(from, e.backupSize, to))
        return Outcome::Failed;
    lock.release();
    to.close();
    from.close();
    // Put back and synced: the backup and the entry go. A backup that cannot be
    // removed holds the same bytes, and the entry keeps it found.
    if (Remove(backupBytes) && SyncFolder(Text(FolderBytesOf(backupBytes))))
        Forget(t);
    return content == Content::Rewrite ? Outcome::PutBack : Outcome::Nothing;
}

bool SaveJournal::Restore(File& backup, int64_t length, File& to)
{
    // Whole pages first, then the file cut where they end, then the rest: each
    // step leaves every page the backup's or the rewrite's, at a length a load
    // takes for one the rewrite or its undo could leave (no page is the backup's
    // up to the old end and the rewrite's after it).
    const int64_t whole = length / Page * Page;
    return CopyRange(backup, 0, whole, to, 0) && to.truncate(whole) && CopyRange(backup, whole, length, to, whole) &&
           to.truncate(length) && to.sync();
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
        SaveNotes::Note(SaveNote{SaveNote::NotPutBack, {}, backup, error},
                        wxString::Format(wxS("\"%s\" may be damaged by a save that was interrupted: its old "
                                             "content could not be put back from the backup \"%s\" (open: %s)."),
                                         name, backup, ErrorText(error)),
                        true);
        break;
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
        return Failed(ENOENT);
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
    if (absolute.size() > MaxPathBytes || !MakeFolders(folder))
        return false;
    const std::string path = folder + "/" + EntryName(st.st_dev, st.st_ino) + RenameEnding;
    // One left by a rename of the file that was killed goes: its temporary name is
    // not this file's now (the file is under `from`).
    if (!CreateInPlaceOfLeftover(path, m_file, [&] { return HeldOpen(path) ? Failed(EWOULDBLOCK) : Remove(path); }))
        return false;
    m_path = path;
    char numbers[128];
    std::snprintf(numbers, sizeof numbers, "device %" PRIu64 "\ninode %" PRIu64 "\n", uint64_t(st.st_dev),
                  uint64_t(st.st_ino));
    const std::string text = std::string(RenameHeading) + "\n" + numbers + "folder " + Hex(absolute) + "\nfrom " +
                             Hex(names[0]) + "\nto " + Hex(names[1]) + "\ntemporary " + Hex(names[2]) + "\n";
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
        const int error = LastError();
        if (notes)
        {
            std::vector<SaveNote> told;
            {
                SaveNotes collect(told);
                SaveJournal::Tell(outcome, Text(found), backup, error);
            }
            for (SaveNote& n : told)
                notes->push_back(FileNote{Text(found), std::move(n)});
        }
        else
            SaveJournal::Tell(outcome, Text(found), backup, error);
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
    std::string folder, from, to, temp;
    bool sound = false;
    {
        std::vector<std::string> lines;
        for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(text.substr(at, end - at));
        const char* const keys[] = {"device ", "inode ", "folder ", "from ", "to ", "temporary "};
        std::string values[6];
        sound = lines.size() == 7 && lines[0] == RenameHeading && text.back() == '\n';
        for (size_t i = 0; sound && i < 6; ++i)
        {
            const size_t n = std::strlen(keys[i]);
            sound = lines[i + 1].compare(0, n, keys[i]) == 0;
            values[i] = sound ? lines[i + 1].substr(n) : std::string();
        }
        sound = sound && FromHex(values[2], folder) && FromHex(values[3], from) && FromHex(values[4], to) &&
                FromHex(values[5], temp) && !folder.empty() && folder[0] == '/' && folder.find('\0') == std::string::npos &&
                IsName(from) && IsName(to) && IsName(temp);
    }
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

// An earlier version's backup name: ".NAME.lvbackup" (not ".lumivox-INODE.lvbackup").
bool IsEarlierBackupName(const char* name)
{
    const size_t n = std::strlen(name);
    const size_t ending = std::strlen(".lvbackup");
    return n > ending + 1 && name[0] == '.' && std::strcmp(name + n - ending, ".lvbackup") == 0 &&
           std::strncmp(name, ".lumivox-", 9) != 0;
}

// The inode number in a new file's name ".lumivox-INODE.lvsave"; 0 for another name.
uint64_t NewFileNameInode(const char* name)
{
    unsigned long long ino = 0;
    int end = 0;
    if (std::sscanf(name, ".lumivox-%llu.lvsave%n", &ino, &end) != 1 || name[end] != '\0')
        return 0;
    return ino;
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
            switch (ParseEntryName(ent->d_name, dev, ino))
            {
            case EntryKind::Committed:
                m_committed.emplace_back(dev, ino);
                committed.push_back(path);
                break;
            case EntryKind::Uncommitted:
                uncommitted.push_back(path);
                break;
            case EntryKind::Rename:
                renames.push_back(path);
                break;
            case EntryKind::None:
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
                if (IsEarlierBackupName(ent->d_name))
                    stale.push_back(ent->d_name);
                else if (const uint64_t earlier = NewFileNameInode(ent->d_name))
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

SaveJournal::LoadScope::~LoadScope()
{
    t_scope = m_outer;
}

bool SaveJournal::LoadScope::holds(uint64_t dev, uint64_t ino) const
{
    return std::binary_search(m_committed.begin(), m_committed.end(), std::make_pair(dev, ino));
}

} // namespace fio
