#pragma once

#include <cstdint>
#include <ctime>

#include "fio/JournalEntry.h"

struct stat;

namespace fio
{

class File;

namespace journal
{

// What a file holds next to what the interrupted rewrite of its entry may have left.
enum class Content
{
    Backup,    // the backup's bytes: the rewrite wrote nothing that stayed
    Rewrite,   // every page the backup's or, where it recorded one, the rewrite's
    Other,     // anything else: changed since
    Unread     // a read failed
};

// Whether the file `fileSt` (open in `file`) may be put back from `backup`: only a
// file that nothing but the interrupted rewrite changed, told by its bytes. An
// entry of version 3 tells it by the file's length and times (`entryTouched`: the
// entry's last change); one of an earlier version, or one reached through another
// name than the save's (`throughTarget` false), cannot tell: Other.
Content JudgeContent(const Entry& e, File& file, const struct stat& fileSt, File& backup, bool throughTarget,
                     const struct timespec& entryTouched);

} // namespace journal
} // namespace fio
