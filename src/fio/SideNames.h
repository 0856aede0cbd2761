#pragma once

#include <cstdint>
#include <string>
#include <wx/string.h>

namespace fio
{

// The names of the hidden files a save keeps beside a file (its new file, its
// backup, a temporary name of a rename): ".lumivox-INODE-MARK<ending>", short
// beside a name of any length. The mark is the writing process's id and start
// time and the machine's boot, so that no two saves make the same name (two
// windows, two views of one folder, two machines) and a later save can tell
// whether the writer still runs. An earlier version's names had no mark.
struct SideMark
{
    unsigned long pid = 0;
    unsigned long long start = 0;   // in clock ticks since the boot
    std::string boot;               // 8 hexadecimal digits of the boot's id
    // Not in a name (a record holds them): the machine's id (/etc/machine-id, empty
    // when there is none) and the process's pid namespace (0: not known), which
    // tell whose process numbers `pid` is of.
    std::string machine;
    uint64_t pidNamespace = 0;

    // This process's (made again after a fork).
    static SideMark Own();
};

// The name (no folder) of what the save `mark` keeps for the file of inode `inode`.
std::string SideNameOf(uint64_t inode, const char* ending, const SideMark& mark = SideMark::Own());
// The same in `folder`.
wxString SideName(const wxString& folder, uint64_t inode, const char* ending,
                  const SideMark& mark = SideMark::Own());
// An earlier version's name in `folder`: ".lumivox-INODE<ending>".
wxString EarlierSideName(const wxString& folder, uint64_t inode, const char* ending);
// Reads a name that SideNameOf makes: false for any other name.
bool ParseSideName(const char* name, uint64_t& inode, std::string& ending, SideMark& mark);

// The side files of this process's running saves: a save holds its names while
// it may still use them, so that another save of this process can tell them from
// what a save of it that ended left.
class SideNameHold
{
public:
    SideNameHold() = default;
    explicit SideNameHold(const wxString& path) { hold(path); }
    ~SideNameHold() { drop(); }
    SideNameHold(const SideNameHold&) = delete;
    SideNameHold& operator=(const SideNameHold&) = delete;

    void hold(const wxString& path);
    void drop();

private:
    std::string m_path;
};

// A save holds this program's lock (SetProgramLock) on each file it keeps beside
// a file while it may use it: a lock every process of the machine sees, whatever
// its process numbers, and other machines where the disk shares its locks.
enum class SideLock
{
    Held,      // a running save holds it
    Free,      // the disk has locks and none is held
    Unknown    // the disk refuses locks (or the file cannot be opened)
};
SideLock ProbeSideLock(const std::string& path);

// Whether the file open at `fd` lies on a disk that one machine alone mounts at a
// time (a local disk, tmpfs), whose locks every process of that machine sees: not
// a network or FUSE disk, whose locks may stay on the machine that takes them.
bool OnOneMachineDisk(int fd);

// How old a file that a save of another machine or an earlier boot left may be
// before it counts as left over (its writer cannot be asked).
constexpr long kSideFileBound = 3600;   // seconds
// Whether the save that made the file `path`, of the name `name`, is known to
// be over: no save holds its lock, and its process has ended on this machine
// (or it is this process, whose saves no longer hold the name), or, made
// elsewhere, the file was last written longer than kSideFileBound ago. False
// for a name of another kind.
bool SideWriterGone(const std::string& path, const char* name);
// The same for the record `path` of a rewrite in place, whose writer `mark`
// tells its machine and its pid namespace: a lock that is free on this machine
// says it is over; where the disk refuses locks its process number is asked only
// in this pid namespace. A record of an earlier boot of this machine is over; one
// of another machine, where its lock is free on a disk that one machine alone
// mounts at a time (a USB disk), else once it was last written longer than
// kSideFileBound ago (a network or FUSE disk may keep a lock on the machine
// that takes it).
bool RecordWriterGone(const std::string& path, const SideMark& mark);

} // namespace fio
