#pragma once

#include <string>

struct stat;

namespace fio
{

// A folder of the user's own that no one else may write: what this program keeps
// for the user alone (the user's save lock, the notes of settings not written, the
// journal of saves in place, temporary files) lives only in one, so that another
// user can neither read it nor put words or files of theirs in its place.
// The path is walked from the root one folder at a time: each folder on the way
// belongs to the user or to root and no one else may write it, unless it is sticky
// (as /tmp, where no one else may rename or remove what is the user's); a symbolic
// link on the way is followed only when it is the user's or root's. The folder
// itself belongs to the user, and neither its group nor others may write it. A
// group that is the user's alone (the private group many systems give each user,
// named after the user) does not count as another writer.
enum class MakeFolder
{
    No,       // a missing folder is not made
    Yes,      // the missing folders are made, mode 0700
    Synced    // the same, each one's parent synced after it was made (checked calls)
};

// A descriptor (O_DIRECTORY, O_CLOEXEC) of the folder at the absolute `path` when it
// is one of the user's own, or -1 with LastError(): ENOENT for a folder missing (and
// not made) where the folders above it pass, EPERM for one on the way or itself
// that does not pass, else the system's error.
int OpenOwnFolder(const std::string& path, MakeFolder make = MakeFolder::No);

// The same without the descriptor: whether the folder is one of the user's own.
bool IsOwnFolder(const std::string& path, MakeFolder make = MakeFolder::No);

// Whether a file found in such a folder (its status) is the user's own, and no
// one else may write it: a regular file with one name.
bool IsOwnFile(const struct stat& st);

} // namespace fio
