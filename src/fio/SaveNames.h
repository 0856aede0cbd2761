#pragma once

#include <cstdint>
#include <string>
#include <wx/string.h>

namespace fio
{

// The names of what saves leave on disk: the journal's entries and records, the
// hidden files a save keeps beside a file, and the visible names of kept backups.
namespace savenames
{

// Journal entries: "<dev>-<ino>" in hexadecimal (an index entry, or an earlier
// version's entry); ".new" while being written, ".rename" for the record of a
// rename through a temporary name.
std::string Entry(uint64_t dev, uint64_t ino);
std::string UncommittedEntry(uint64_t dev, uint64_t ino);
std::string RenameRecord(uint64_t dev, uint64_t ino);
enum class EntryKind
{
    None,
    Committed,
    Uncommitted,
    Rename
};
// The kind of a name in the journal's folder, with the file it is about.
EntryKind ParseEntry(const char* name, uint64_t& dev, uint64_t& ino);

// Beside a file, made from its inode and the saving process (SideNames): short
// beside a name of any length, made by no other save. The complete new file of a
// save before it takes the file's name, and the backup of a rewrite in place
// (whose record, SaveJournal::RecordName, ends in ".lvrecord").
wxString HiddenNew(const wxString& folder, uint64_t inode);
wxString HiddenBackup(const wxString& folder, uint64_t inode);
// The inode in a new file's name of an earlier version (".lumivox-INODE.lvsave",
// without the process); 0 for another name.
uint64_t HiddenNewInode(const char* name);
// The temporary name of a change of letter case (ending in ".mp3", so that the file
// stays listed): `folderPrefix` is empty or ends in "/".
std::string HiddenRename(const std::string& folderPrefix, uint64_t inode);

// What an earlier version left beside a name: ".NAME" with these endings (empty
// where such a name would be too long to exist).
extern const char* const EarlierEndings[3];
wxString Earlier(const wxString& target, const char* ending);
// An earlier version's backup name: ".NAME.lvbackup" (not a HiddenBackup name).
bool IsEarlierBackup(const char* name);

// The visible name under which the backup of an interrupted save of the file named
// `name` is kept beside it ("NAME.backup-before-interrupted-save.mp3", the name
// shortened to fit), with " 2", " 3" ... before ".mp3" for the `n`-th such name.
wxString KeptBackup(const wxString& name, int n = 1);
constexpr int KeptBackupNumbers = 100;
// Past the numbered names: "NAME.backup-before-interrupted-save DEV-INO-BACKUPINO.mp3",
// made from the entry of the save (its file and backup), which no other kept backup has.
wxString KeptBackupOfEntry(const wxString& name, uint64_t dev, uint64_t ino, uint64_t backupIno);

} // namespace savenames
} // namespace fio
