#include "fio/FileRename.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "fio/File.h"
#include "fio/FileFaults.h"
#include "fio/SaveJournal.h"
#include "fio/SaveNames.h"
#include "fio/SaveNotes.h"
#include "fio/SideNames.h"

namespace fio
{

namespace
{
// With the case-insensitive quirk: the entry of the path's folder whose name differs
// from the path's only in letter case (empty for none, or when the path exists).
std::string CaseTwin(const std::string& path)
{
    struct stat st;
    if (!Faults::quirks().caseInsensitive || ::lstat(path.c_str(), &st) == 0)
        return std::string();
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const wxString name = wxString::FromUTF8(slash == std::string::npos ? path : path.substr(slash + 1));
    std::string twin;
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        while (const dirent* e = ::readdir(dir))
            if (name.CmpNoCase(wxString::FromUTF8(e->d_name)) == 0)
            {
                twin = slash == std::string::npos ? std::string(e->d_name) : folder + e->d_name;
                break;
            }
        ::closedir(dir);
    }
    return twin;
}

// The system calls a rename makes, through the quirks the tests may ask for.
int Lstat(const std::string& path, struct stat* st)
{
    IoStats::add(IoStats::Stat);
    const std::string twin = CaseTwin(path);
    return ::lstat(twin.empty() ? path.c_str() : twin.c_str(), st);
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int SysRenameNoReplace(const std::string& from, const std::string& to)
{
    IoStats::add(IoStats::Rename);
    if (Faults::quirks().noReplaceErrno != 0)
    {
        errno = Faults::quirks().noReplaceErrno;
        return -1;
    }
    if (!CaseTwin(to).empty())
    {
        errno = EEXIST;
        return -1;
    }
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
}

int SysLink(const std::string& from, const std::string& to)
{
    IoStats::add(IoStats::Link);
    if (Faults::quirks().linkErrno != 0)
    {
        errno = Faults::quirks().linkErrno;
        return -1;
    }
    if (!CaseTwin(to).empty())
    {
        errno = EEXIST;
        return -1;
    }
    return ::link(from.c_str(), to.c_str());
}

int SysRename(const std::string& from, const std::string& to)
{
    IoStats::add(IoStats::Rename);
    // A case-insensitive file system finds the file itself under the new name and
    // leaves it as it is.
    const std::string twin = CaseTwin(to);
    if (!twin.empty())
    {
        struct stat a, b;
        if (::lstat(from.c_str(), &a) == 0 && ::lstat(twin.c_str(), &b) == 0 && SameFile(a, b))
            return 0;
    }
    return ::rename(from.c_str(), to.c_str());
}

int SysExchange(const std::string& a, const std::string& b)
{
    IoStats::add(IoStats::Rename);
    if (Faults::quirks().exchangeErrno != 0)
    {
        errno = Faults::quirks().exchangeErrno;
        return -1;
    }
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
}

int SysUnlink(const std::string& path)
{
    IoStats::add(IoStats::Other);
    return ::unlink(path.c_str());
}

// Whether the folder lists `path`'s name spelt as it is (a case-insensitive disk
// finds a name under any letter case; its listing keeps the spelling given).
bool ListedAsSpelt(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    bool listed = false;
    IoStats::add(IoStats::Open);
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        IoStats::add(IoStats::Read);
        while (const dirent* e = ::readdir(dir))
            if (name == e->d_name)
            {
                listed = true;
                break;
            }
        ::closedir(dir);
    }
    return listed;
}

// Whether `to`, found on the disk, is the file `from` (of the same folder) under
// another letter case: the same device and inode, or, where a disk gives each
// spelling an inode of its own (fusefat), `to` spelt as it is is not listed and
// the one entry of its name in any letter case is `from`'s.
bool SelfUnderOtherCase(const std::string& from, const std::string& to, const struct stat& a, const struct stat& b)
{
    if (SameFile(a, b))
        return true;
    const size_t slash = from.rfind('/');
    const size_t cut = slash == std::string::npos ? 0 : slash + 1;
    const std::string folder = cut == 0 ? std::string(".") : from.substr(0, cut);
    const std::string fromName = from.substr(cut), toName = to.substr(std::min(cut, to.size()));
    if (a.st_dev != b.st_dev || to.compare(0, cut, from, 0, cut) != 0 ||
        to.find('/', cut) != std::string::npos ||
        wxString::FromUTF8(fromName).CmpNoCase(wxString::FromUTF8(toName)) != 0)
        return false;
    int matches = 0;
    bool fromListed = false;
    IoStats::add(IoStats::Open);
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        IoStats::add(IoStats::Read);
        while (const dirent* e = ::readdir(dir))
            if (wxString::FromUTF8(toName).CmpNoCase(wxString::FromUTF8(e->d_name)) == 0)
            {
                ++matches;
                fromListed = fromListed || fromName == e->d_name;
                if (toName == e->d_name)
                    matches = 2;   // the new spelling is an entry of its own
            }
        ::closedir(dir);
    }
    return matches == 1 && fromListed;
}

// A file system that has no RENAME_NOREPLACE (NFS, FUSE without it) answers so.
bool NoReplaceRefused(int err)
{
    return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP;
}

} // namespace

bool RenameStep(const std::string& from, const std::string& to, bool* taken)
{
    if (SysRenameNoReplace(from, to) == 0)
        return true;
    if (!NoReplaceRefused(errno))
        return Failed();
    // Without the flag: a new link fails when the name is taken, so the file holds
    // both names for a moment and then loses the old one.
    if (SysLink(from, to) == 0)
    {
        // Another program may put its file under the new name from here on.
        const bool injected = Faults::hit(true);
        int err = LastError();
        struct stat a, b;
        if (Lstat(from, &a) != 0)
            return Failed();
        // Only the file's own link is ever removed: another file under the new
        // name stays, and the rename fails.
        if (Lstat(to, &b) != 0 || !SameFile(a, b))
        {
            if (taken)
                *taken = true;
            return Failed(EEXIST);
        }
        if (!injected)
        {
            if (SysUnlink(from) == 0)
                return true;
            err = errno;
        }
        SysUnlink(to);
        return Failed(err);
    }
    if (errno == EEXIST)
        return Failed(EEXIST);
    // No hard links here (vfat, SMB): the target is checked, then a plain rename.
    // Another program that creates the name between the two could lose its file:
    // a small race that these file systems leave no way to close.
    struct stat st;
    if (Lstat(to, &st) == 0)
        return Failed(EEXIST);
    if (errno != ENOENT)
        return Failed();
    return SysRename(from, to) == 0 || Failed();
}

namespace
{

// A case-insensitive file system finds the file itself under a name that differs
// in letter case alone, so such a rename goes through a temporary name in the same
// folder, taken only when free; a failure of the second step puts the old name back.
// The old, new and temporary names are recorded (SaveJournal::RenameRecord) before
// the first step, so that the next load of the folder finishes a rename killed
// between its steps; the temporary name ends in ".mp3", so that until then the
// file is listed.
bool RenameThroughTemporary(const std::string& from, const std::string& to, const struct stat& st)
{
    const size_t slash = from.rfind('/');
    const std::string temp =
        savenames::HiddenRename(slash == std::string::npos ? std::string() : from.substr(0, slash + 1), st.st_ino);
    SaveJournal::RenameRecord record;
    if (!record.write(from, to, temp, st) || !RenameStep(from, temp))
        return false;
    // An injected fault stands for a disk that refuses both renames that follow.
    const bool injected = Faults::hit(true);
    if (!injected && RenameStep(temp, to))
        return true;
    const int err = LastError();
    if (injected || !RenameStep(temp, from))
    {
        record.keep();
        SaveNotes::Note(SaveNote{SaveNote::NameLeft, {}, wxString::FromUTF8(temp)},
                        wxString::Format(wxS("\"%s\" could not be renamed nor given its name back; it is now \"%s\"."),
                                         wxString::FromUTF8(from), wxString::FromUTF8(temp)),
                        true);
    }
    return Failed(err);
}
} // namespace

bool RenameNoReplace(const wxString& from, const wxString& to, wxString* reason)
{
    if (Faults::hit())
        return false;
    const std::string a = PathBytes(from), b = PathBytes(to);
    if (a.empty() || b.empty())
        return Failed(ENOENT);
    if (a == b)
        return true;
    bool taken = false;
    if (RenameStep(a, b, &taken))
        return true;
    if (taken)
    {
        if (reason)
            *reason = NameTakenReason();
        return false;
    }
    // The file itself found under the new name: a change of letter case alone on a
    // case-insensitive disk.
    struct stat sa, sb;
    if (LastError() == EEXIST && Lstat(a, &sa) == 0 && Lstat(b, &sb) == 0 && SelfUnderOtherCase(a, b, sa, sb))
        return RenameThroughTemporary(a, b, sa);
    return false;
}

wxString NameTakenReason()
{
    return wxS("another file took the name");
}

CheckedFile CheckedFile::Of(const struct stat& st)
{
    return CheckedFile{uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size),
                       int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

namespace
{
// Whether `path` names the file checked, as the disk answers now (a FUSE disk may
// still answer through one name with what it had before another name's save).
// The change time is left out where this program's own rename just changed it.
bool NamesChecked(const std::string& path, const CheckedFile& checked, bool sameChangeTime)
{
    const std::string twin = CaseTwin(path);
    struct statx sx;
    IoStats::add(IoStats::Stat);
    if (::statx(AT_FDCWD, twin.empty() ? path.c_str() : twin.c_str(), AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC,
                STATX_BASIC_STATS, &sx) != 0)
        return false;
    return uint64_t(makedev(sx.stx_dev_major, sx.stx_dev_minor)) == checked.dev && sx.stx_ino == checked.ino &&
           int64_t(sx.stx_size) == checked.size &&
           (!sameChangeTime ||
            int64_t(sx.stx_ctime.tv_sec) * 1000000000 + sx.stx_ctime.tv_nsec == checked.changed);
}
} // namespace

bool ReplaceChecked(const std::string& from, const std::string& to, const CheckedFile& checked, bool* taken)
{
    const auto nameTaken = [&] {
        if (taken)
            *taken = true;
        return Failed(EEXIST);
    };
    // Another save that did not meet this one's locks (another window through
    // another view of the folder) may have renamed its file in, or written this
    // one in place, since the save checked it: the name must still hold the file
    // as it was then.
    if (!NamesChecked(to, checked, true))
        return nameTaken();
    if (SysExchange(from, to) == 0)
    {
        // What came out must be the file checked; another goes back under its name.
        if (NamesChecked(from, checked, false))
        {
            // The new content holds the name; the old one left here by a kill is
            // removed by the next load of the folder.
            SysUnlink(from);
            return true;
        }
        if (SysExchange(from, to) != 0 && SysRename(from, to) != 0)
            SaveNotes::Note(SaveNote{SaveNote::NotRestored, {}, wxString::FromUTF8(from)},
                            wxString::Format(wxS("Another file took the name \"%s\" during a save and could not "
                                                 "be given it back; it is now \"%s\"."),
                                             wxString::FromUTF8(to), wxString::FromUTF8(from)),
                            true);
        return nameTaken();
    }
    if (errno == ENOENT)
        return nameTaken();   // the file checked is gone from the name
    if (!NoReplaceRefused(errno))
        return Failed();
    // No swap on this disk: the rename follows the check at once.
    return SysRename(from, to) == 0 || Failed();
}

RenameEnd FinishRenameThroughTemporary(const std::string& from, const std::string& to, const std::string& temp,
                                       int& error)
{
    error = 0;
    struct stat t;
    IoStats::add(IoStats::Stat);
    if (::lstat(temp.c_str(), &t) != 0)
    {
        error = errno;
        return error == ENOENT || error == ENOTDIR ? RenameEnd::NoTemporary : RenameEnd::Unsure;
    }
    if (!S_ISREG(t.st_mode))
        return RenameEnd::NoTemporary;   // no file a rename left
    // Also under a name of its own (a step cut short between its link and its
    // unlink): the temporary name goes.
    // A name counts only as the folder spells it: on a case-insensitive disk the new
    // name of a change of letter case finds the file under its old spelling.
    for (const std::string* name : {&to, &from})
    {
        struct stat s;
        if (Lstat(*name, &s) == 0 && SameFile(s, t) && ListedAsSpelt(*name))
        {
            if (SysUnlink(temp) != 0 && errno != ENOENT)
            {
                error = errno;
                return RenameEnd::Left;
            }
            return name == &to ? RenameEnd::NewName : RenameEnd::OldName;
        }
    }
    // Under the temporary name alone: the new name, else the old one, when free.
    if (RenameStep(temp, to))
        return RenameEnd::NewName;
    error = LastError();
    return RenameStep(temp, from) ? RenameEnd::OldName : RenameEnd::Left;
}

bool CanRenameNoReplace(const wxString& from, const wxString& to)
{
    const std::string a = PathBytes(from), b = PathBytes(to);
    if (a.empty() || b.empty())
        return false;
    struct stat sb;
    if (Lstat(b, &sb) != 0)
        return errno == ENOENT; // a name too long for the disk fails here too
    // Taken, unless by this file under another letter case.
    struct stat sa;
    return from.CmpNoCase(to) == 0 && Lstat(a, &sa) == 0 && SelfUnderOtherCase(a, b, sa, sb);
}

} // namespace fio
