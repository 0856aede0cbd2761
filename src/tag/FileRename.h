#pragma once

#include <cstdint>
#include <string>
#include <wx/string.h>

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
// Renames `from` over `to` only while `to` names the file `dev`/`ino` (the one a
// save checked): where the disk swaps two names (RENAME_EXCHANGE), the file that
// came out is checked and goes back under the name when it is another one; else
// the name is checked right before a plain rename. The file that came out is
// removed. False with `taken` set when another file had the name (EEXIST).
bool ReplaceChecked(const std::string& from, const std::string& to, uint64_t dev, uint64_t ino, bool* taken);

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
