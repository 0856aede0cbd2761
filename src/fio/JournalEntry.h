#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include <wx/string.h>

#include "fio/SideNames.h"

namespace fio
{

// The text of what records an interrupted save: the record a rewrite in place
// keeps beside its backup, the journal's index entry that says where that record
// lies, an earlier version's journal entry (the only record of its save), and the
// record of a rename through a temporary name. How they are written and how they
// are read back (as untrusted input). Paths are the file system's bytes.
namespace journal
{

// The rewrite records a line per block of this many bytes, with a checksum per
// page of this many (a kill stops a write between pages).
constexpr int64_t Block = 1 << 20;
constexpr int64_t Page = 4096;
// An entry is a few lines and a line per MiB of the file: anything longer is no
// entry of ours (this bound holds files of 30 GiB).
constexpr size_t MaxEntryBytes = 64 << 20;
constexpr size_t MaxRecordBytes = 16 * 1024;
// A record's lines before its blocks (its name, inode and backup) fit in this.
constexpr size_t MaxRecordHeadBytes = 4096;
constexpr size_t MaxPathBytes = 4096;

// What a record (or an earlier version's entry) says.
struct Entry
{
    uint64_t dev = 0;         // an earlier version's entry: the device it recorded; a
                              // record: the device its folder is on now
    uint64_t ino = 0;
    std::string target;       // the bytes of the name the save used, in the folder
                              // where its record lies
    std::string backupName;   // the backup's name in the target's folder
    uint64_t backupIno = 0;
    int64_t backupSize = -1;
    int version = 5;
    int64_t newSize = -1;      // -1: not known
    int64_t generation = -1;   // -1: not known
    SideMark writer;           // a record's: the process that wrote it
    // The checksums of the pages the rewrite recorded before it wrote them, from
    // the first page on.
    std::vector<uint32_t> pages;
    // The checksums of the page where the backup ends, as put-backs that were
    // interrupted were to leave it: the backup's bytes, then the rewrite's up to the
    // file's end (the file is shrunk last).
    std::vector<uint32_t> putBack;

    std::string folder() const { return target.substr(0, target.rfind('/') + 1); }
    std::string backupPath() const { return folder() + backupName; }
};

// The record of a rewrite in place (version 5), written whole and synced beside its
// backup before the rewrite starts: the target's name and inode (no device, no
// folder: it is read where it lies), the backup's name, inode and size, the new
// length, the inode generation, the process that writes it, then the block lines
// of the whole new content (`blocks`, see BlockLines) and "end". Put-backs add
// their lines after it.
std::string FormatRecord(const Entry& e, const std::string& blocks);
// The lines of the blocks of `size` bytes written at `offset` (a multiple of Block):
// "block INDEX" and the checksum of each page, 8 hexadecimal digits each.
std::string BlockLines(int64_t offset, const void* bytes, size_t size);
enum class RecordText
{
    Complete,   // the whole record: its save may have begun its rewrite
    CutShort,   // a record being written when its save stopped: the rewrite had not begun
    Other       // not a record of this version
};
// The record of the text, found in `folder` (e.target is made from it): Complete
// only when every line checks, CutShort for the start of one.
RecordText ParseRecord(const std::string& text, const std::string& folder, Entry& e);
// The same for its lines before the blocks alone (`text` may hold more, or less):
// Complete when they are whole and check, with where the blocks start in `blocksAt`.
RecordText ParseRecordHead(const std::string& text, const std::string& folder, Entry& e,
                           size_t* blocksAt = nullptr);
// The most bytes a record of the entry's new length holds (put-backs' lines
// included).
size_t RecordBound(const Entry& e);
// The journal entry of an earlier version, checked line by line; false for
// anything else. Version 1 has no backup line (its backup is ".NAME.lvbackup"
// beside the name the save used); neither 1 nor 2 has the new length and the
// inode generation, and none before 4 has the block lines (which 4 added as the
// rewrite went, the last one perhaps cut short).
bool ParseEarlier(const std::string& text, Entry& e);
// The line a put-back adds before it writes the page where the backup ends,
// holding that page's checksum as the put-back leaves it until it shrinks the file.
std::string PutBackLine(uint32_t sum);

// The journal's index entry of a record: where it lies (an absolute folder and its
// name there), the target's name and inode and the backup's name and inode, so
// that a load of another name of the file finds the record, and the program's
// start tells a folder that is not there now.
struct Index
{
    std::string folder, record, name, backupName;
    uint64_t ino = 0;
    uint64_t backupIno = 0;

    std::string recordPath() const { return (folder == "/" ? folder : folder + "/") + record; }
    std::string targetPath() const { return (folder == "/" ? folder : folder + "/") + name; }
    std::string backupPath() const { return (folder == "/" ? folder : folder + "/") + backupName; }
};
std::string FormatIndex(const Index& i);
bool ParseIndex(const std::string& text, Index& i);
// A page's checksum: the low 32 bits of the tags' checksum (XXH64).
uint32_t PageSum(const uint8_t* p, size_t n);

// What a rename record says (names in `folder`, an absolute path).
struct RenameFields
{
    std::string folder, from, to, temp;
};
std::string FormatRename(uint64_t dev, uint64_t ino, const RenameFields& r);
bool ParseRename(const std::string& text, RenameFields& r);

// One name of a folder: no "/", no NUL, not "." or "..", within the length a name may have.
bool IsName(const std::string& name);
// An absolute path of a file: no NUL, a name at its end.
bool IsFilePath(const std::string& path);

// Paths as bytes: the folder ("/" in the root) and the name of a path, and the text of one.
std::string FolderBytesOf(const std::string& path);
std::string NameBytesOf(const std::string& path);
wxString Text(const std::string& bytes);

// Removes the file of `path` (one already gone counts as removed); false with the
// error in LastError(). A checked call of the fault layer.
bool Remove(const std::string& path);
// The whole content of a small regular file of `path`, or false.
bool ReadSmall(const std::string& path, std::string& out, size_t maxBytes = MaxEntryBytes);

} // namespace journal
} // namespace fio
