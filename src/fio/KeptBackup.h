#pragma once

#include <string>
#include <sys/stat.h>

#include "fio/JournalEntry.h"

namespace fio
{
namespace journal
{

// The backup the record (or earlier entry) names, when it is there beside its
// target, on the device of `e.dev` (the lstat in `b`).
bool IsRecordedBackup(const Entry& e, struct stat& b);

// Renames the backup `backupBytes` to the visible name beside the file named
// `nameBytes` (savenames::KeptBackup; else, where it cannot move to that folder,
// beside the name the save used); the kept name in `kept`. The numbered names are
// tried first, then one made from the entry. The kept backup gets the permission
// bits of `mode` (the file's; 0: it keeps its own).
bool KeepBeside(const Entry& e, const std::string& nameBytes, const std::string& backupBytes, std::string& kept,
                mode_t mode = 0);

} // namespace journal
} // namespace fio
