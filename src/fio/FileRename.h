#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <wx/string.h>

struct stat;

namespace fio
{

// Renames within one folder without ever replacing a different existing file.
// Where the file system refuses RENAME_NOREPLACE, a link and an unlink do it, or
// else a check of the target and a plain rename. Where the file itself is found
// under the new name (a change of letter case alone on a case-insensitive disk:
// same device and inode), the rename goes through a temporary name. `reason` gets
// NameTakenReason() when another file took the new name between the steps of the
// link and the unlink (that file stays).
bool RenameNoReplace(const wxString& from, const wxString& to, wxString* reason = nullptr);
wxString NameTakenReason();
// Whether RenameNoReplace would find the way free now: no file under the new
// name (or this file under another letter case) and a name the disk can hold.
bool CanRenameNoReplace(const wxString& from, const wxString& to);
// One rename of `from` to `to` in the same folder that never replaces a file
// holding that name (EEXIST; `taken` set when another file took the name between
// the link and its check); paths as the file system takes them.
bool RenameStep(const std::string& from, const std::string& to, bool* taken = nullptr);
// The file a save checked under a name, as it found it under its lock: device and
// inode, size and change time (nanoseconds).
struct CheckedFile
{
    uint64_t dev = 0;
    uint64_t ino = 0;
    int64_t size = 0;
    int64_t changed = 0;

    static CheckedFile Of(const struct stat& st);
    bool operator==(const CheckedFile& o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && changed == o.changed;
    }
};
// Renames `from` over `to` only while `to` names the file `checked` as the save
// found it: the name is asked anew right before (its device and inode, size and
// change time, so that another save's rename or write in place since is seen);
// where the disk swaps two names (RENAME_EXCHANGE), the file that came out is
// checked too and goes back under the name when it is another one. The file that
// came out is removed. False with `taken` set when the name holds another file, or
// the file changed (EEXIST).
bool ReplaceChecked(const std::string& from, const std::string& to, const CheckedFile& checked, bool* taken);

// What became of a change of letter case through the temporary name `temp` that
// was interrupted between its steps (paths of one folder).
enum class RenameEnd
{
    NoTemporary,   // nothing under the temporary name: nothing left to do
    NewName,       // the file has its new name `to` (and the temporary name went)
    OldName,       // the file has its old name `from` again
    Left,          // neither name could be given: the file keeps the temporary one (`error`)
    Unsure         // the temporary name could not be looked at
};
RenameEnd FinishRenameThroughTemporary(const std::string& from, const std::string& to, const std::string& temp,
                                       int& error);

} // namespace fio
