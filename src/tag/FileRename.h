#pragma once

#include <string>
#include <wx/string.h>

namespace fio
{

// Renames within one folder without ever replacing a different existing file.
// Where the file system refuses RENAME_NOREPLACE, a link and an unlink do it, or
// else a check of the target and a plain rename. Where the file itself is found
// under the new name (a change of letter case alone on a case-insensitive disk:
// same device and inode), the rename goes through a temporary name.
bool RenameNoReplace(const wxString& from, const wxString& to);
// Whether RenameNoReplace would find the way free now: no file under the new
// name (or this file under another letter case) and a name the disk can hold.
bool CanRenameNoReplace(const wxString& from, const wxString& to);
// One rename of `from` to `to` in the same folder that never replaces a file
// holding that name (EEXIST); paths as the file system takes them.
bool RenameStep(const std::string& from, const std::string& to);

} // namespace fio
