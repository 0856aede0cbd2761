/*
 * Builds and reads the names that saves leave on disk. Journal entries are a hexadecimal "dev-ino"
 * pair with an optional ending, and ParseEntry turns such a name back into its kind and pair.
 * Hidden names beside a file come from SideName and SideNameOf with fixed endings. The checks for
 * names an earlier version left are plain string tests. Kept-backup names are visible and are cut
 * to fit the 255-byte name limit without splitting a UTF-8 character.
 */
#include "fio/SaveNames.h"

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>
#include <wx/filename.h>

#include "fio/File.h"
#include "fio/SideNames.h"

namespace fio
{
namespace savenames
{

namespace
{
const char UncommittedEnding[] = ".new";
const char RenameEnding[] = ".rename";
const char KeptEnding[] = ".backup-before-interrupted-save";
const size_t MaxNameBytes = 255;
} // namespace

std::string Entry(uint64_t dev, uint64_t ino)
{
    char name[64];
    // PRIx64 gives lowercase hex with no leading zeros, which is the only form ParseEntry accepts:
    // dev 0x803 and ino 0x1a give "803-1a". At most 33 characters, so 64 bytes always suffice.
    std::snprintf(name, sizeof name, "%" PRIx64 "-%" PRIx64, dev, ino);
    return name;
}

std::string UncommittedEntry(uint64_t dev, uint64_t ino)
{
    return Entry(dev, ino) + UncommittedEnding;
}

std::string RenameRecord(uint64_t dev, uint64_t ino)
{
    return Entry(dev, ino) + RenameEnding;
}

EntryKind ParseEntry(const char* name, uint64_t& dev, uint64_t& ino)
{
    // Reads lowercase hex digits only. It fails on no digits, or on more than 16, which cannot be
    // a 64-bit value.
    const auto hex = [](const char*& p, uint64_t& out) {
        const char* from = p;
        out = 0;
        for (; (*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f'); ++p)
            out = out * 16 + uint64_t(*p <= '9' ? *p - '0' : *p - 'a' + 10);
        return p > from && p - from <= 16;
    };
    const char* p = name;
    // The post-increment steps past the dash, so `p` lands on the first digit of the inode.
    if (!hex(p, dev) || *p++ != '-' || !hex(p, ino))
        return EntryKind::None;
    if (*p == '\0')
        return EntryKind::Committed;
    if (std::strcmp(p, UncommittedEnding) == 0)
        return EntryKind::Uncommitted;
    // Any other text after the pair gives None: "803-1a.tmp" is not an entry.
    return std::strcmp(p, RenameEnding) == 0 ? EntryKind::Rename : EntryKind::None;
}

wxString HiddenNew(const wxString& folder, uint64_t inode)
{
    return SideName(folder, inode, ".lvsave");
}

wxString HiddenBackup(const wxString& folder, uint64_t inode)
{
    return SideName(folder, inode, ".lvbackup");
}

uint64_t HiddenNewInode(const char* name)
{
    unsigned long long ino = 0;
    int end = 0;
    // A name whose text after the number differs returns 1 but leaves `end` at 0. name[0] is then
    // '.', so the name is refused. Trailing text after ".lvsave" is refused the same way.
    if (std::sscanf(name, ".lumivox-%llu.lvsave%n", &ino, &end) != 1 || name[end] != '\0')
        return 0;
    return ino;
}

std::string HiddenRename(const std::string& folderPrefix, uint64_t inode)
{
    return folderPrefix + SideNameOf(inode, ".lvrename.mp3");
}

const char* const EarlierEndings[3] = {".lvsave", ".lvbackup", ".lvbackup-part"};

wxString Earlier(const wxString& target, const char* ending)
{
    const wxString name = wxFileName(target).GetFullName();
    // The leading "." plus the ending must also fit within NAME_MAX bytes. Otherwise the result is
    // empty.
    if (PathBytes(name).size() + 1 + std::strlen(ending) > NAME_MAX)
        return wxString();
    return FolderOf(target) + wxS("/.") + name + wxString::FromAscii(ending);
}

bool IsEarlierBackup(const char* name)
{
    const size_t n = std::strlen(name);
    const size_t ending = std::strlen(".lvbackup");
    // Needs at least one byte between the dot and ".lvbackup". It also leaves out names starting
    // with ".lumivox-" (9 bytes), the HiddenBackup form.
    return n > ending + 1 && name[0] == '.' && std::strcmp(name + n - ending, ".lvbackup") == 0 &&
           std::strncmp(name, ".lumivox-", 9) != 0;
}

namespace
{
// The kept name of `name` with `mark` before ".mp3" (empty for the first).
wxString Kept(const wxString& name, const std::string& mark)
{
    std::string stem = PathBytes(name);
    // The last four bytes are read as Latin-1 and lowercased, so ".MP3" is also stripped. A name
    // that is only ".mp3" keeps it.
    if (stem.size() > 4 && wxString(stem.substr(stem.size() - 4).c_str(), wxConvISO8859_1).Lower() == wxS(".mp3"))
        stem.resize(stem.size() - 4);
    // An empty mark gives "NAME.backup-before-interrupted-save.mp3". Mark "2" gives
    // "NAME.backup-before-interrupted-save 2.mp3".
    const std::string ending = std::string(KeptEnding) + (mark.empty() ? mark : " " + mark) + ".mp3";
    if (stem.size() + ending.size() > MaxNameBytes)
    {
        // After the cut, trailing continuation bytes (10xxxxxx) are dropped, then the lead byte
        // before them. For example, "é" (C3 A9) cut after C3 loses C3.
        stem.resize(MaxNameBytes - ending.size());
        // Not within a character of several bytes.
        while (!stem.empty() && (static_cast<unsigned char>(stem.back()) & 0xC0) == 0x80)
            stem.pop_back();
        if (!stem.empty() && (static_cast<unsigned char>(stem.back()) & 0x80) != 0)
            stem.pop_back();
    }
    return wxString((stem + ending).c_str(), *wxConvFileName);
}
} // namespace

wxString KeptBackup(const wxString& name, int n)
{
    // Any `n` up to 1 gives the unmarked name.
    return Kept(name, n > 1 ? std::to_string(n) : std::string());
}

wxString KeptBackupOfEntry(const wxString& name, uint64_t dev, uint64_t ino, uint64_t backupIno)
{
    char mark[80];
    // The entry "803-1a" with backup inode 0x7f gives the mark "803-1a-7f".
    std::snprintf(mark, sizeof mark, "-%" PRIx64, backupIno);
    return Kept(name, Entry(dev, ino) + mark);
}

} // namespace savenames
} // namespace fio
