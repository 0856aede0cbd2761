#include "fio/KeptBackup.h"

#include <cerrno>
#include <vector>

#include "fio/File.h"
#include "fio/FileFaults.h"
#include "fio/FileRename.h"
#include "fio/SaveNames.h"

namespace fio
{
namespace journal
{

bool IsRecordedBackup(const Entry& e, struct stat& b)
{
    IoStats::add(IoStats::Stat);
    return ::lstat(e.backupPath().c_str(), &b) == 0 && S_ISREG(b.st_mode) && b.st_nlink == 1 &&
           uint64_t(b.st_dev) == e.dev && uint64_t(b.st_ino) == e.backupIno && int64_t(b.st_size) == e.backupSize;
}

bool KeepBeside(const Entry& e, const std::string& nameBytes, const std::string& backupBytes, std::string& kept,
                mode_t mode)
{
    std::vector<std::string> places{nameBytes};
    if (FolderBytesOf(nameBytes) != FolderBytesOf(e.target))
        places.push_back(e.target);
    int err = EEXIST;
    for (const std::string& beside : places)
    {
        const std::string folder = FolderBytesOf(beside);
        const wxString name = Text(NameBytesOf(beside));
        for (int n = 1; n <= savenames::KeptBackupNumbers + 1; ++n)
        {
            const wxString keptName = n <= savenames::KeptBackupNumbers
                                          ? savenames::KeptBackup(name, n)
                                          : savenames::KeptBackupOfEntry(name, e.dev, e.ino, e.backupIno);
            kept = folder + (folder == "/" ? "" : "/") + PathBytes(keptName);
            if (Faults::hit(true))
                return false;
            // Never over a file of that name, also where the disk has no RENAME_NOREPLACE.
            if (RenameStep(backupBytes, kept))
            {
                // An ordinary file of the user's, readable as the file was.
                if (mode != 0)
                {
                    IoStats::add(IoStats::Other);
                    ::chmod(kept.c_str(), mode & 0777);
                }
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

} // namespace journal
} // namespace fio
