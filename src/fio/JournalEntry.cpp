/*
 * Writes and reads back the text of what records an interrupted save: the version-5 record with
 * its block and put-back lines, earlier versions' entries, the journal's index entry and the
 * rename record. Writing joins fixed key lines, with names as lowercase hex and numbers in
 * decimal. Reading walks the text with Lines, which hands out only lines ended by "\n", and checks
 * each field in a fixed order, failing on anything out of place. ParseRecord runs ParseRecordHead,
 * checks the size against RecordBound, then reads the block lines and the put-back lines. CutShort
 * tells a record whose writing stopped from text that is no record.
 */
#include "fio/JournalEntry.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "fio/FileIO.h"
#include "fio/TagSum.h"

namespace fio
{
namespace journal
{

namespace
{
// The first line of an entry, by version.
const char Heading1[] = "Lumivox in-place save 1";
const char Heading2[] = "Lumivox in-place save 2";
const char Heading3[] = "Lumivox in-place save 3";
const char Heading4[] = "Lumivox in-place save 4";
// Only Heading (version 5) is written; Heading1 to Heading4 are matched by ParseEarlier alone, so
// a current record is never taken for an earlier entry.
const char Heading[] = "Lumivox in-place save 5";
const char IndexHeading[] = "Lumivox in-place save index 1";
const char RenameHeading[] = "Lumivox rename 1";
const char EndLine[] = "end";
const size_t MaxNameBytes = 255;
// The trailing space is part of the key, so PutBackKey.size() is 9.
const std::string PutBackKey = "put-back ";

// Two lowercase digits per byte, high half first: the byte 0x2f gives "2f", so the output is
// always twice the input's length.
std::string Hex(const std::string& bytes)
{
    static const char Digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes)
    {
        out += Digits[c >> 4];
        out += Digits[c & 15];
    }
    return out;
}

int HexDigit(char c)
{
    // Only lowercase digits count, matching what Hex writes; "A" gives -1 and fails the parse.
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

bool FromHex(const std::string& hex, std::string& out)
{
    // Odd lengths and anything that would decode to more than MaxPathBytes are refused before
    // decoding. An empty value decodes to an empty string, which the callers' IsName checks then
    // refuse.
    if (hex.size() % 2 != 0 || hex.size() > 2 * MaxPathBytes)
        return false;
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2)
    {
        const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

// A decimal number of at most 19 digits, nothing else.
bool Number(const std::string& text, uint64_t& out)
{
    // Nineteen digits stay below 2^64 (the largest, 9999999999999999999, is about 10^19 against
    // 1.8·10^19), so the loop cannot overflow.
    if (text.empty() || text.size() > 19)
        return false;
    out = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        out = out * 10 + uint64_t(c - '0');
    }
    return true;
}

std::string NumberOrNone(int64_t n)
{
    // "-" is what Lines::optional reads back as -1.
    return n < 0 ? std::string("-") : std::to_string(n);
}

// The pages of the block `index` of a file of `length` bytes.
size_t PagesOfBlock(int64_t index, int64_t length)
{
    // For a length of 2,500,000 and block 2: from 2,097,152, to 2,500,000, so 402,848 bytes, which
    // is 99 pages (the last one 1,440 bytes). Block 3 starts past the end and has 0 pages.
    const int64_t from = index * Block;
    const int64_t to = std::min(length, from + Block);
    return to > from ? static_cast<size_t>((to - from + Page - 1) / Page) : 0;
}
} // namespace

bool IsName(const std::string& name)
{
    return !name.empty() && name.size() <= MaxNameBytes && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

bool IsFilePath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // path[0] == '/' guarantees a slash, so the name after the last one is never the whole path; a
    // path ending in "/" fails because its name is empty.
    return !path.empty() && path[0] == '/' && path.size() <= MaxPathBytes && path.find('\0') == std::string::npos &&
           IsName(path.substr(slash + 1));
}

// Costs less than half of zlib's CRC-32 over the same bytes, so that the rewrite's
// records stay cheap.
uint32_t PageSum(const uint8_t* p, size_t n)
{
    // Keeps the low 32 bits of the 64-bit tag checksum.
    return static_cast<uint32_t>(TagSum(p, n));
}

std::string FormatRecord(const Entry& e, const std::string& blocks)
{
    const SideMark& w = e.writer;
    char numbers[512];
    // The writer line holds pid, start, boot, machine ("-" when empty) and pid namespace, in the
    // order WriterFrom reads them.
    std::snprintf(numbers, sizeof numbers,
                  "inode %" PRIu64 "\n"
                  "backup-inode %" PRIu64 "\nbackup-size %" PRId64 "\nnew-size %" PRId64 "\n"
                  "writer %lu %llu %s %s %" PRIu64 "\n",
                  e.ino, e.backupIno, e.backupSize, e.newSize, w.pid, w.start, w.boot.c_str(),
                  w.machine.empty() ? "-" : w.machine.c_str(), w.pidNamespace);
    // Only the target's name is stored, not its folder: ParseRecordHead rebuilds the path from the
    // folder the record is found in.
    return std::string(Heading) + "\n" + numbers + "name " + Hex(NameBytesOf(e.target)) + "\nbackup " +
           Hex(e.backupName) + "\ngeneration " + NumberOrNone(e.generation) + "\n" + blocks + EndLine + "\n";
}

std::string BlockLines(int64_t offset, const void* bytes, size_t size)
{
    static const char Digits[] = "0123456789abcdef";
    const auto* p = static_cast<const uint8_t*>(bytes);
    std::string out;
    out.reserve((size / Page + 2) * 8 + (size / Block + 1) * 32);
    // One line per Block of input, its index counted from the file's start since `offset` is a
    // multiple of Block. For offset 1 MiB and 5,000 bytes: one line "block 1 " with two sums, over
    // 4,096 and 904 bytes.
    for (size_t at = 0; at < size; at += Block)
    {
        const size_t n = std::min<size_t>(Block, size - at);
        out += "block " + std::to_string((offset + int64_t(at)) / Block) + " ";
        for (size_t page = 0; page < n; page += Page)
        {
            // The last page of a short block is summed over only the bytes there.
            const uint32_t sum = PageSum(p + at + page, std::min<size_t>(Page, n - page));
            // Eight digits, zero padded, high half first: the fixed width BlockLinesFrom and Sum
            // rely on.
            for (int shift = 28; shift >= 0; shift -= 4)
                out += Digits[(sum >> shift) & 15];
        }
        out += '\n';
    }
    return out;
}
namespace
{
// Reads a text line by line, each line whole (ended by "\n").
struct Lines
{
    const std::string& text;
    size_t at = 0;

    // A last fragment without "\n" is never returned and leaves `at` where it was, so a caller can
    // still look at it.
    bool line(std::string& out)
    {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos)
            return false;
        out.assign(text, at, end - at);
        at = end + 1;
        return true;
    }
    // "KEY VALUE": the value.
    bool field(const char* key, std::string& value)
    {
        std::string l;
        const size_t n = std::strlen(key);
        // The key must be followed by a space and at least one byte of value.
        if (!line(l) || l.size() <= n + 1 || l.compare(0, n, key) != 0 || l[n] != ' ')
            return false;
        value.assign(l, n + 1, std::string::npos);
        return true;
    }
    bool number(const char* key, uint64_t& out)
    {
        std::string value;
        return field(key, value) && Number(value, out);
    }
    bool hex(const char* key, std::string& out)
    {
        std::string value;
        return field(key, value) && FromHex(value, out);
    }
    // A number or "-" (not known: -1).
    bool optional(const char* key, int64_t& out)
    {
        std::string value;
        uint64_t n = 0;
        // `out` is -1 on failure as well as for "-".
        out = -1;
        if (!field(key, value))
            return false;
        if (value == "-")
            return true;
        // A value above INT64_MAX is refused rather than wrapped to a negative size.
        if (!Number(value, n) || n > uint64_t(INT64_MAX))
            return false;
        out = static_cast<int64_t>(n);
        return true;
    }
};

bool Size(uint64_t n, int64_t& out)
{
    if (n > uint64_t(INT64_MAX))
        return false;
    out = static_cast<int64_t>(n);
    return true;
}

// Eight hexadecimal digits.
bool Sum(const std::string& text, size_t at, uint32_t& sum)
{
    // Callers have already checked that the line holds these eight bytes, so `at + 8` stays inside
    // the text.
    sum = 0;
    for (size_t d = at; d < at + 8; ++d)
    {
        const int v = HexDigit(text[d]);
        if (v < 0)
            return false;
        sum = sum * 16 + uint32_t(v);
    }
    return true;
}

// The block lines from `in.at` on, in order, up to the first line of another kind;
// with `cutAllowed` a last line may be cut short (being added when the save
// stopped). The page sums go to e.pages.
bool BlockLinesFrom(Lines& in, Entry& e, bool cutAllowed)
{
    const std::string& text = in.text;
    e.pages.clear();
    // Each line must carry the next index in turn, so blocks come in order with none missing.
    for (int64_t index = 0; in.at < text.size(); ++index)
    {
        const std::string head = "block " + std::to_string(index) + " ";
        // The expected page count comes from e.newSize; a block past the new length has 0 pages
        // and fails the parse.
        const size_t pages = PagesOfBlock(index, e.newSize);
        const size_t end = text.find('\n', in.at);
        if (end == std::string::npos)
        {
            const size_t n = text.size() - in.at;
            const size_t key = std::min(n, PutBackKey.size());
            // Without `cutAllowed`, or when the fragment may begin a put-back line, it is left at
            // `in.at` for the next reader.
            if (!cutAllowed || text.compare(in.at, key, PutBackKey, 0, key) == 0)
                return true;
            // The start of the line, nothing else.
            const size_t digits = n > head.size() ? n - head.size() : 0;
            if (pages == 0 || n > head.size() + 8 * pages ||
                text.compare(in.at, n - digits, head, 0, n - digits) != 0 ||
                !std::all_of(text.begin() + std::ptrdiff_t(text.size() - digits), text.end(),
                             [](char c) { return HexDigit(c) >= 0; }))
                return false;
            // The cut line's digits are dropped: e.pages holds only whole lines' sums.
            in.at = text.size();
            return true;
        }
        // A line of another kind (such as "end") ends the blocks without failing.
        if (text.compare(in.at, 6, "block ") != 0)
            return true;
        // A whole line must be exactly the head plus eight digits for each of its block's pages.
        if (pages == 0 || end - in.at != head.size() + 8 * pages || text.compare(in.at, head.size(), head) != 0)
            return false;
        for (size_t k = in.at + head.size(); k < end; k += 8)
        {
            uint32_t sum = 0;
            if (!Sum(text, k, sum))
                return false;
            e.pages.push_back(sum);
        }
        in.at = end + 1;
    }
    return true;
}

// What put-backs recorded, to the end of the text; a last line cut short was
// being added.
bool PutBackLinesFrom(Lines& in, Entry& e)
{
    const std::string& text = in.text;
    e.putBack.clear();
    while (in.at < text.size())
    {
        const size_t end = text.find('\n', in.at);
        const size_t n = (end == std::string::npos ? text.size() : end) - in.at;
        const size_t key = std::min(n, PutBackKey.size());
        // Each line, or a last fragment, is at most key plus eight digits, starts like the key and
        // holds only hex after it.
        if (n > PutBackKey.size() + 8 || text.compare(in.at, key, PutBackKey, 0, key) != 0 ||
            !std::all_of(text.begin() + std::ptrdiff_t(in.at + key), text.begin() + std::ptrdiff_t(in.at + n),
                         [](char c) { return HexDigit(c) >= 0; }))
            return false;
        // A cut last fragment passed the check above and is dropped.
        if (end == std::string::npos)
            break;
        uint32_t sum = 0;
        // A whole line must be exactly the key and eight digits.
        if (n != PutBackKey.size() + 8 || !Sum(text, in.at + PutBackKey.size(), sum))
            return false;
        e.putBack.push_back(sum);
        in.at = end + 1;
    }
    return true;
}

// Reads the writer line of a record.
bool WriterFrom(Lines& in, SideMark& w)
{
    std::string value;
    if (!in.field("writer", value))
        return false;
    // Sizes are the scan widths %8 and %32 plus the terminating NUL.
    char boot[9] = {}, machine[33] = {};
    unsigned long pid = 0;
    unsigned long long start = 0, ns = 0;
    int end = 0;
    // %n holds how many characters were read and does not count in the 5 returned; requiring it to
    // equal the value's length refuses trailing text.
    if (std::sscanf(value.c_str(), "%lu %llu %8[0-9a-f] %32[-0-9a-f] %llu%n", &pid, &start, boot, machine, &ns,
                    &end) != 5 ||
        size_t(end) != value.size() || std::strlen(boot) != 8 ||
        (std::strcmp(machine, "-") != 0 && std::strlen(machine) != 32))
        return false;
    w.pid = pid;
    w.start = start;
    w.boot = boot;
    // "-" becomes an empty machine, as FormatRecord wrote it.
    w.machine = std::strcmp(machine, "-") == 0 ? std::string() : std::string(machine);
    w.pidNamespace = ns;
    return true;
}
} // namespace

RecordText ParseRecordHead(const std::string& text, const std::string& folder, Entry& e, size_t* blocksAt)
{
    Lines in{text};
    std::string heading, name;
    // Text that is only a start of the heading (such as "Lumivox in-pl", or the heading without
    // its "\n") is CutShort; any other heading, an earlier version's included, is Other.
    if (!in.line(heading) || heading != Heading)
        return text.compare(0, text.size(), Heading, std::min(text.size(), std::strlen(Heading))) == 0
                   ? RecordText::CutShort
                   : RecordText::Other;
    // Reset so that nothing from an earlier parse stays in `e`.
    e = Entry();
    uint64_t backupSize = 0, newSize = 0;
    if (!in.number("inode", e.ino) || !in.number("backup-inode", e.backupIno) ||
        !in.number("backup-size", backupSize) || !in.number("new-size", newSize) || !WriterFrom(in, e.writer) ||
        !in.hex("name", name) || !in.hex("backup", e.backupName) || !in.optional("generation", e.generation) ||
        !Size(backupSize, e.backupSize) || !Size(newSize, e.newSize) || !IsName(name) || !IsName(e.backupName))
        // A head without its line end was being written.
        return text.find('\n', in.at) == std::string::npos ? RecordText::CutShort : RecordText::Other;
    e.target = (folder == "/" ? folder : folder + "/") + name;
    if (blocksAt)
        *blocksAt = in.at;
    // IsFilePath also refuses a folder that is not absolute and a path over MaxPathBytes.
    return IsFilePath(e.target) ? RecordText::Complete : RecordText::Other;
}

size_t RecordBound(const Entry& e)
{
    // The head, a line per block and eight digits per page, "end", and the lines
    // of put-backs (a few at most: one per put-back that a kill stopped).
    const uint64_t size = uint64_t(std::max<int64_t>(e.newSize, 0));
    const uint64_t blocks = (size + Block - 1) / Block, pages = (size + Page - 1) / Page;
    // For a new size of 3 MiB: 3 blocks and 768 pages give 4096 + 96 + 6144 + 16 + 1024 × 18 =
    // 28,784 bytes. Any bound is capped at MaxEntryBytes.
    const uint64_t bound = MaxRecordHeadBytes + blocks * 32 + pages * 8 + 16 + 1024 * (PutBackKey.size() + 9);
    return size_t(std::min<uint64_t>(bound, MaxEntryBytes));
}

RecordText ParseRecord(const std::string& text, const std::string& folder, Entry& e)
{
    size_t blocksAt = 0;
    const RecordText head = ParseRecordHead(text, folder, e, &blocksAt);
    if (head != RecordText::Complete)
        return head;
    // Written whole before its rewrite began: without its end it was cut short.
    if (text.find(std::string("\n") + EndLine + "\n") == std::string::npos)
        return RecordText::CutShort;
    // Checked before the block lines are read, so oversized text is refused without walking it.
    if (text.size() > RecordBound(e))
        return RecordText::Other;
    Lines in{text, blocksAt};
    // No cut line allowed here, and the sums must cover every page of the new length exactly.
    if (!BlockLinesFrom(in, e, false) || e.pages.size() != size_t((e.newSize + Page - 1) / Page))
        return RecordText::Other;
    std::string end;
    // After "end", put-back lines run to the end of the text, the last one perhaps cut short.
    if (!in.line(end) || end != EndLine || !PutBackLinesFrom(in, e))
        return RecordText::Other;
    return RecordText::Complete;
}

bool ParseEarlier(const std::string& text, Entry& e)
{
    Lines in{text};
    std::string heading;
    if (!in.line(heading))
        return false;
    e = Entry();
    // The version-5 heading is not among these, so a current record gives version 0 and false.
    e.version = heading == Heading4   ? 4
                : heading == Heading3 ? 3
                : heading == Heading2 ? 2
                : heading == Heading1 ? 1
                                      : 0;
    if (e.version == 0)
        return false;
    const bool first = e.version == 1;
    uint64_t size = 0;
    // Fields are read in their version's order. From version 3, new-size may be "-", but version 4
    // requires it known because its block lines are checked against it.
    if (!in.number("device", e.dev) || !in.number("inode", e.ino) || !in.hex("target", e.target) ||
        (!first && !in.hex("backup", e.backupName)) || !in.number("backup-inode", e.backupIno) ||
        !in.number("backup-size", size) || !Size(size, e.backupSize) ||
        (e.version >= 3 && (!in.optional("new-size", e.newSize) || !in.optional("generation", e.generation))) ||
        (e.version >= 4 && e.newSize < 0))
        return false;
    // The blocks the rewrite recorded, in order, and what put-backs recorded.
    if (e.version >= 4 ? !BlockLinesFrom(in, e, true) || !PutBackLinesFrom(in, e) : in.at != text.size())
        return false;
    const size_t slash = e.target.rfind('/');
    // Version 1's backup is derived from the target: "/d/a.txt" gives ".a.txt.lvbackup".
    if (first && slash != std::string::npos)
        e.backupName = "." + e.target.substr(slash + 1) + ".lvbackup";
    // Entries before version 5 store the full target path, so it is checked as is.
    return IsFilePath(e.target) && IsName(e.backupName);
}

std::string FormatIndex(const Index& i)
{
    // ParseIndex reads these fields in the same order, each number in decimal.
    return std::string(IndexHeading) + "\nfolder " + Hex(i.folder) + "\nrecord " + Hex(i.record) + "\nname " +
           Hex(i.name) + "\ninode " + std::to_string(i.ino) + "\nbackup " + Hex(i.backupName) +
           "\nbackup-inode " + std::to_string(i.backupIno) + "\n";
}

bool ParseIndex(const std::string& text, Index& i)
{
    Lines in{text};
    std::string heading;
    // The text must end right after the last field. The folder is checked as an absolute path of
    // bounded length, not as a file path.
    return in.line(heading) && heading == IndexHeading && in.hex("folder", i.folder) &&
           in.hex("record", i.record) && in.hex("name", i.name) && in.number("inode", i.ino) &&
           in.hex("backup", i.backupName) && in.number("backup-inode", i.backupIno) && in.at == text.size() &&
           !i.folder.empty() && i.folder[0] == '/' && i.folder.find('\0') == std::string::npos &&
           i.folder.size() <= MaxPathBytes && IsName(i.record) && IsName(i.name) && IsName(i.backupName);
}

std::string PutBackLine(uint32_t sum)
{
    char line[32];
    // Nine key bytes, eight zero-padded digits and "\n" fit the buffer, and the fixed width meets
    // PutBackLinesFrom's exact length check.
    std::snprintf(line, sizeof line, "%s%08x\n", PutBackKey.c_str(), static_cast<unsigned>(sum));
    return line;
}

std::string FormatRename(uint64_t dev, uint64_t ino, const RenameFields& r)
{
    char numbers[128];
    std::snprintf(numbers, sizeof numbers, "device %" PRIu64 "\ninode %" PRIu64 "\n", dev, ino);
    return std::string(RenameHeading) + "\n" + numbers + "folder " + Hex(r.folder) + "\nfrom " + Hex(r.from) +
           "\nto " + Hex(r.to) + "\ntemporary " + Hex(r.temp) + "\n";
}

bool ParseRename(const std::string& text, RenameFields& r)
{
    std::vector<std::string> lines;
    // Only lines ended by "\n" are collected.
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    const char* const keys[] = {"device ", "inode ", "folder ", "from ", "to ", "temporary "};
    std::string values[6];
    // Exactly the heading and six lines. Seven lines mean the text is not empty, so back() is
    // safe, and a final "\n" refuses any trailing fragment.
    bool sound = lines.size() == 7 && lines[0] == RenameHeading && text.back() == '\n';
    for (size_t i = 0; sound && i < 6; ++i)
    {
        const size_t n = std::strlen(keys[i]);
        // Each line must start with its key, in fixed order; an empty value passes here but fails
        // the name checks below.
        sound = lines[i + 1].compare(0, n, keys[i]) == 0;
        values[i] = sound ? lines[i + 1].substr(n) : std::string();
    }
    return sound && FromHex(values[2], r.folder) && FromHex(values[3], r.from) && FromHex(values[4], r.to) &&
           FromHex(values[5], r.temp) && !r.folder.empty() && r.folder[0] == '/' &&
           r.folder.find('\0') == std::string::npos && IsName(r.from) && IsName(r.to) && IsName(r.temp);
}

std::string FolderBytesOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // "/a" gives "/" and "/d/a" gives "/d".
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameBytesOf(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

wxString Text(const std::string& bytes)
{
    return wxString(bytes.c_str(), *wxConvFileName);
}

bool Remove(const std::string& path)
{
    if (Faults::hit(true))
        return false;
    IoStats::add(IoStats::Other);
    // A file already gone counts as removed.
    return ::unlink(path.c_str()) == 0 || errno == ENOENT || Failed(errno);
}

bool ReadSmall(const std::string& path, std::string& out, size_t maxBytes)
{
    return ReadRegularFile(Text(path), maxBytes, out);
}

} // namespace journal
} // namespace fio
