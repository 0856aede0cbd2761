#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <wx/string.h>

#include "fio/Backoff.h"
#include "fio/File.h"
#include "fio/SideNames.h"

struct stat;

namespace fio
{

// The sign that a save of a file runs: ".lumivox-INODE.lvsaving" in the file's
// folder (a symbolic link followed), made exclusively (as git's index.lock, or a
// mailbox's lock file on NFS) and holding its writer's mark, so that whoever sees
// the file sees it, whatever its locks, its /tmp or its machine. A sign whose
// writer is gone (SideNames' rules: RecordWriterGone) is put aside; another
// user's is never touched, and none is made beside it.
class SaveSign
{
public:
    enum Result
    {
        Made,
        Busy,   // another save's, whose writer may still run
        None    // none can be made here (a folder the user may not write, another user's sign)
    };
    SaveSign() = default;
    ~SaveSign() { drop(); }
    SaveSign(const SaveSign&) = delete;
    SaveSign& operator=(const SaveSign&) = delete;

    // Makes the sign of the file `dev`/`ino` at `path`.
    Result make(const wxString& path, uint64_t dev, uint64_t ino);
    bool made() const { return m_fd >= 0; }
    // Whether the sign made is there still, under its name: one removed or
    // replaced meanwhile no longer keeps other saves out.
    bool stillThere() const;
    void drop();

    static bool HeldByThisThread(uint64_t dev, uint64_t ino);
    // Whether a sign this thread made took the place of one of inode `ino` whose
    // writer was gone (once): `folder` gets where.
    static bool TookLeft(uint64_t ino, std::string& folder);

    enum class Found
    {
        None,
        Live,   // a save elsewhere, whose writer may still run
        Left    // its writer is gone: its save was cut off
    };
    // The sign beside the file of inode `ino` at `path`; `folder` gets the folder
    // it lies in.
    static Found Beside(const wxString& path, uint64_t ino, std::string* folder = nullptr, bool isLink = true);
    // Puts aside the sign of inode `ino` in `folder` whose writer is gone.
    static void RemoveLeft(const std::string& folder, uint64_t ino);

private:
    std::string m_path;
    int m_fd = -1;
    uint64_t m_dev = 0, m_ino = 0;           // the sign's own
    uint64_t m_fileDev = 0, m_fileIno = 0;   // the file's
    SideNameHold m_hold;
};

// The lock of a file that a save or a put-back holds while it reads and writes
// it: two open file description locks (fcntl F_OFD_SETLK), which the kernel
// drops when the process dies, so that a lock never outlives its save.
// - The disk's: on the file itself, covering its bytes up to one far beyond any
//   file's end, where no other program's lock ends: a lock in the way that ends
//   there (read back with F_OFD_GETLK) is a save of this program, in another
//   window or process, and is waited for (SaveWaits); any other lock in the way
//   is another program's, and the save is refused at once. Other machines see it
//   where the disk has locks; where it has none (ENOLCK, EINVAL, EOPNOTSUPP,
//   ENOSYS) the save goes on without it and says so once per folder, at the
//   first save into it whatever becomes of that save (SaveNote::NoLocks).
// - The user's: one byte per inode number in a lock file on a local disk, held by
//   a save of this program and waited for like the disk's. It keeps the user's
//   windows on this machine apart on any disk, and through views of a file whose
//   disk locks do not meet (the names of a hard-linked file on a FUSE disk, a
//   folder and a FUSE view of it), as long as they report the same inode number.
//   Its place comes from the user id alone, the same for every window whatever
//   its environment: the user's runtime folder /run/user/UID where it is theirs,
//   else /tmp/lumivox-UID, else /var/tmp/lumivox-UID (made mode 0700), the first
//   that is a folder of the user's own (OwnFolder) whose lock file is the user's
//   too. After its byte is locked, the name is checked to still name the file
//   locked, else it is taken again. Where no place can be had, the save goes on
//   with the disk's lock alone, and on a disk without locks says that other
//   windows are not kept out either.
// - The sign beside the file (SaveSign), where the disk's lock may not be seen
//   by every window: on a disk that refuses locks, and on a network or FUSE disk,
//   whose locks may stay on the machine that takes them. It lies where the file
//   lies, so every window, sandbox and machine that sees the file sees it, and
//   is waited for like the locks.
// Two saves of one file (through any of its names, in any process) take turns; a
// put-back leaves alone a file whose save is alive.
// The thread that holds a file's lock is known to the file layer: its own
// rewrite in place and put-back of that file go on under it.
class SaveLock
{
public:
    SaveLock() = default;
    ~SaveLock() { release(); }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // Takes the lock of the file open in `file`, which must outlive the lock
    // (closing it lets the lock go). A save of this program elsewhere is waited
    // for (see SaveWaits); tryTake does not wait. `st`, when given, gets the
    // file's status as it is under the lock (File::status, made once for both).
    // False when it cannot be taken:
    // fio::LastError() is EWOULDBLOCK for a save of this program, EBUSY for
    // another program's lock (RefusalReason), else the system's error.
    bool take(File& file, struct stat* st = nullptr);
    bool tryTake(File& file);
    // The same for the file at `path` (a symbolic link followed), opened here.
    bool take(const wxString& path);
    // Right before the caller writes the file it locked: whether the user's lock
    // is still held through its file's name. A lock file removed or replaced since
    // it was taken (by the user, by a cleaner of old files) is no longer the one
    // other windows meet, so another save may have gone on meanwhile: the lock is
    // taken again (waiting as take() does) and `st` gets the file's status anew,
    // for the caller to compare. False as take().
    bool keep(File& file, struct stat* st);
    void release();
    bool held() const { return m_held; }

    // Whether this thread holds the lock of the file `dev`/`ino`.
    static bool HeldByThisThread(uint64_t dev, uint64_t ino);
    // Whether a save of this program elsewhere (another process, or another
    // descriptor) holds the lock of the file open at `fd`; false when this
    // thread holds it, and for another program's lock.
    static bool HeldByAnother(int fd, uint64_t dev, uint64_t ino);
    // Why a file whose lock a save of this program holds elsewhere is not read or saved.
    static wxString BusyReason();
    // Why a file that another program has locked is not saved.
    static wxString LockedReason();
    // The reason a refused take left in fio::LastError(): BusyReason for
    // EWOULDBLOCK, LockedReason for EBUSY, empty for anything else.
    static wxString RefusalReason(int error);

private:
    bool takeFile(File& file, bool wait, struct stat* st);
    bool lockFd(int fd, bool wait, File* file, const wxString& path, struct stat* out);

    int m_fd = -1;
    SaveSign m_sign;
    int m_userFd = -1;          // the user's lock file, holding the file's byte
    std::string m_userPath;     // its name
    uint64_t m_userDev = 0;
    uint64_t m_userIno = 0;
    bool m_ownsFd = false;      // else the descriptor of `m_file`
    const File* m_file = nullptr;
    bool m_held = false;
    bool m_locked = false;      // a lock of its own (not the thread's other one, nor none where
                                // the file system has no locks)
    uint64_t m_dev = 0;
    uint64_t m_ino = 0;
};

// Where the user's lock file is looked for, for tests: the paths of lock files
// tried in turn (their folders made when missing); none: the places chosen from
// the user id (see SaveLock).
void SetUserLockFiles(const std::vector<std::string>& files);

// This program's lock of the file open at `fd` (the one SaveLock takes), set
// (F_WRLCK) or let go (F_UNLCK) on that open file description at once, without
// waiting: for a writer of this program's own files that waits its own way, so
// that SaveLock::HeldByAnother tells it from another program's lock. False
// (errno) when it cannot be set.
bool SetProgramLock(int fd, short type);

// The waits of one command (a folder load, a save of many files) for saves of
// this program elsewhere to end: together at most Faults::lockWait(), not that
// long per file. Once a wait has lasted a tenth of a second, `meanwhile` runs
// between tries (the window paints, Stop is delivered); when it answers false
// (Stop), or the time is spent, no wait of the command goes on: a file that meets
// such a save is refused at once. Without a scope in the thread, each wait takes
// at most Faults::lockWait(). Scopes nest; the innermost counts.
class SaveWaits
{
public:
    explicit SaveWaits(std::function<bool()> meanwhile = nullptr);
    ~SaveWaits();
    SaveWaits(const SaveWaits&) = delete;
    SaveWaits& operator=(const SaveWaits&) = delete;

    // One wait of the file layer, from its first refusal.
    class Wait
    {
    public:
        Wait();
        // Pauses before the next try; false, without a pause, when no more is due.
        bool pause();

    private:
        SaveWaits* m_scope;
        std::optional<Backoff> m_backoff;   // from the first pause
        std::chrono::steady_clock::time_point m_started;
    };

private:
    std::function<bool()> m_meanwhile;
    std::chrono::steady_clock::duration m_left;
    bool m_over = false;
    SaveWaits* m_outer;
};

} // namespace fio
