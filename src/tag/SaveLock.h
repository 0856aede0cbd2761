#pragma once

#include <chrono>
#include <cstdint>
#include <wx/string.h>

#include "tag/File.h"

namespace fio
{

// The lock of a file that a save or a put-back holds while it reads and writes
// it: an exclusive open file description lock (fcntl F_OFD_SETLK) on the whole
// file, which the kernel drops when the process dies, so that a lock never
// outlives its save. Two saves of one file (through any of its names, in any
// process) take turns; a put-back leaves alone a file whose save is alive. The
// thread that holds a file's lock is known to the file layer: its own rewrite in
// place and put-back of that file go on under it.
class SaveLock
{
public:
    SaveLock() = default;
    ~SaveLock() { release(); }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // Takes the lock of the file open in `file`, or of the file at `path` (a
    // symbolic link followed), waiting for another holder at most `wait`
    // (Faults::lockWait() by default). False when it cannot be taken; errno
    // EWOULDBLOCK (fio::LastError) when another save holds it (BusyReason).
    bool take(const File& file);
    bool take(const File& file, std::chrono::milliseconds wait);
    bool take(const wxString& path);
    void release();
    bool held() const { return m_fd >= 0; }

    // Whether this thread holds the lock of the file `dev`/`ino`.
    static bool HeldByThisThread(uint64_t dev, uint64_t ino);
    // Whether another holder (another process, or another descriptor) holds the
    // lock of the file open at `fd`; false when this thread holds it.
    static bool HeldByAnother(int fd, uint64_t dev, uint64_t ino);
    // Why a file whose lock another holds is not read or saved.
    static wxString BusyReason();

private:
    bool lockFd(int fd, std::chrono::milliseconds wait);

    int m_fd = -1;   // a duplicate of the locked descriptor
    uint64_t m_dev = 0;
    uint64_t m_ino = 0;
};

} // namespace fio
