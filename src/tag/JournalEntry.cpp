/*
 * Writes and reads the text records of two journals, one for in-place saves and one for renames.
 * Format writes a version 4 save entry, with its header fields and file names as lowercase hex. As
 * the rewrite proceeds, BlockLines adds one line of page checksums per block and PutBackLine adds
 * one checksum per put-back. Parse reads versions 1 to 4, accepts a last line that was cut short,
 * and fills in what older versions did not record. FormatRename and ParseRename do the same for a
 * rename entry, whose six field lines must all be present. Both parsers finish with the IsName and
 * IsFilePath checks.
 */
#include "tag/JournalEntry.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "tag/TagSum.h"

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
// Only this version is written; Parse still accepts the three older headings.
const char Heading[] = "Lumivox in-place save 4";
const char RenameHeading[] = "Lumivox rename 1";
const size_t MaxNameBytes = 255;
// Starts each put-back line; Parse uses it to tell where the block lines stop.
const std::string PutBackKey = "put-back ";

// Two lowercase digits per byte, high nibble first: the bytes 0x1f 0xa0 give "1fa0". File names go
// through it, so a name holding a line end or any other byte still stays on one line.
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

// Only lowercase digits count: text written by Hex reads back, but 'A' gives -1.
int HexDigit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

bool FromHex(const std::string& hex, std::string& out)
{
    // An odd count cannot be whole bytes, and the limit keeps the decoded text within
    // MaxPathBytes.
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
    // Nineteen digits stay below 10^19, which fits in uint64_t, so the sum cannot overflow; empty
    // text, a sign or a space fails.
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
    // A negative value means not known and is written as "-", which Parse reads back as -1.
    return n < 0 ? std::string("-") : std::to_string(n);
}

// The pages of the block `index` of a file of `length` bytes.
size_t PagesOfBlock(int64_t index, int64_t length)
{
    // For a length of -1 (not known), or a block at or past the end, to is not above from and the
    // block has no pages. A partial last block rounds its bytes up to whole pages, so one byte
    // past a whole block gives the next block one page.
    const int64_t from = index * Block;
    const int64_t to = std::min(length, from + Block);
    return to > from ? static_cast<size_t>((to - from + Page - 1) / Page) : 0;
}
} // namespace

bool IsName(const std::string& name)
{
    // A single directory entry: at most MaxNameBytes bytes, not "." or "..", and no slash or NUL.
    return !name.empty() && name.size() <= MaxNameBytes && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

bool IsFilePath(const std::string& path)
{
    // The part after the last slash must itself be a name, so "/" and "/dir/" fail while "/dir/a"
    // passes.
    const size_t slash = path.rfind('/');
    return !path.empty() && path[0] == '/' && path.size() <= MaxPathBytes && path.find('\0') == std::string::npos &&
           IsName(path.substr(slash + 1));
}

// Costs less than half of zlib's CRC-32 over the same bytes, so that the rewrite's
// records stay cheap.
uint32_t PageSum(const uint8_t* p, size_t n)
{
    return static_cast<uint32_t>(TagSum(p, n));
}

std::string Format(const Entry& e)
{
    char numbers[256];
    std::snprintf(numbers, sizeof numbers, "device %" PRIu64 "\ninode %" PRIu64 "\n", e.dev, e.ino);
    char backup[128];
    std::snprintf(backup, sizeof backup, "backup-inode %" PRIu64 "\nbackup-size %" PRId64 "\n", e.backupIno,
                  e.backupSize);
    // The fields are written in the order Parse reads version 4; an unknown new-size or generation
    // is written as "-".
    return std::string(Heading) + "\n" + numbers + "target " + Hex(e.target) + "\nbackup " + Hex(e.backupName) +
           "\n" + backup + "new-size " + NumberOrNone(e.newSize) + "\ngeneration " + NumberOrNone(e.generation) +
           "\n";
}

std::string BlockLines(int64_t offset, const void* bytes, size_t size)
{
    static const char Digits[] = "0123456789abcdef";
    const auto* p = static_cast<const uint8_t*>(bytes);
    std::string out;
    out.reserve((size / Page + 2) * 8 + (size / Block + 1) * 32);
    for (size_t at = 0; at < size; at += Block)
    {
        const size_t n = std::min<size_t>(Block, size - at);
        // The line names the block by its index in the whole file, so offset tells where these
        // bytes start. Each page then adds eight hex digits of its sum, and the last page takes
        // whatever is left of the block.
        out += "block " + std::to_string((offset + int64_t(at)) / Block) + " ";
        for (size_t page = 0; page < n; page += Page)
        {
            const uint32_t sum = PageSum(p + at + page, std::min<size_t>(Page, n - page));
            for (int shift = 28; shift >= 0; shift -= 4)
                out += Digits[(sum >> shift) & 15];
        }
        out += '\n';
    }
    return out;
}
bool Parse(const std::string& text, Entry& e)
{
    size_t at = 0;
    // Takes the text up to the next line end and moves past it; it fails when no line end is left,
    // so a field line that was cut short rejects the entry.
    auto line = [&](std::string& out) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos)
            return false;
        out.assign(text, at, end - at);
        at = end + 1;
        return true;
    };
    auto field = [&](const char* key, std::string& value) {
        std::string l;
        const size_t n = std::strlen(key);
        // Needs the key, one space and at least one value byte: "device " with nothing after it
        // fails.
        if (!line(l) || l.size() <= n + 1 || l.compare(0, n, key) != 0 || l[n] != ' ')
            return false;
        value.assign(l, n + 1, std::string::npos);
        return true;
    };
    // A number or "-" (not known).
    auto optional = [](const std::string& text, int64_t& out) {
        uint64_t n = 0;
        out = -1;
        if (text == "-")
            return true;
        // A value above INT64_MAX would turn negative in the cast.
        if (!Number(text, n) || n > uint64_t(INT64_MAX))
            return false;
        out = static_cast<int64_t>(n);
        return true;
    };
    std::string heading, dev, ino, target, backupName, backupIno, backupSize, newSize, generation;
    uint64_t size = 0;
    if (!line(heading))
        return false;
    // The version comes from the heading alone; any other first line rejects the entry.
    e.version = heading == Heading    ? 4
                : heading == Heading3 ? 3
                : heading == Heading2 ? 2
                : heading == Heading1 ? 1
                                      : 0;
    if (e.version == 0)
        return false;
    const bool first = e.version == 1;
    // Fields are read in the fixed order Format writes them. Version 1 has no backup line, and
    // only versions 3 and up carry new-size and generation.
    if (!field("device", dev) || !field("inode", ino) || !field("target", target) ||
        (!first && !field("backup", backupName)) || !field("backup-inode", backupIno) ||
        !field("backup-size", backupSize) ||
        (e.version >= 3 && (!field("new-size", newSize) || !field("generation", generation))))
        return false;
    // Version 4 needs a known new size, because the block lines are checked against it.
    if (!Number(dev, e.dev) || !Number(ino, e.ino) || !Number(backupIno, e.backupIno) || !Number(backupSize, size) ||
        !FromHex(target, e.target) || (!first && !FromHex(backupName, e.backupName)) ||
        (e.version >= 3 && (!optional(newSize, e.newSize) || !optional(generation, e.generation))) ||
        size > uint64_t(INT64_MAX) || (e.version >= 4 && e.newSize < 0))
        return false;
    e.backupSize = static_cast<int64_t>(size);
    // The blocks the rewrite recorded, in order; a last line cut short was being
    // added when the save stopped, before its block was written.
    e.pages.clear();
    e.putBack.clear();
    // True when the rest of the text starts with "put-back " or a prefix of it, so a put-back line
    // cut short after "put" also ends the block lines.
    const auto putBackNext = [&] {
        const size_t n = std::min(text.size() - at, PutBackKey.size());
        return n > 0 && text.compare(at, n, PutBackKey, 0, n) == 0;
    };
    // Block lines must be numbered 0, 1, 2 and so on. Each must carry eight hex digits for every
    // page PagesOfBlock gives that block at the new size, so a line for a block past the end
    // fails.
    for (int64_t index = 0; e.version >= 4 && at < text.size() && !putBackNext(); ++index)
    {
        const std::string head = "block " + std::to_string(index) + " ";
        const size_t pages = PagesOfBlock(index, e.newSize);
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
        {
            // The start of the line, nothing else.
            const size_t n = text.size() - at;
            const size_t digits = n > head.size() ? n - head.size() : 0;
            // What is there must match the start of the line's heading and then hold only hex
            // digits, no more than the whole line would have. The partial sums on it are not kept.
            if (pages == 0 || n > head.size() + 8 * pages || text.compare(at, n - digits, head, 0, n - digits) != 0 ||
                !std::all_of(text.begin() + std::ptrdiff_t(text.size() - digits), text.end(),
                             [](char c) { return HexDigit(c) >= 0; }))
                return false;
            at = text.size();
            break;
        }
        if (pages == 0 || end - at != head.size() + 8 * pages || text.compare(at, head.size(), head) != 0)
            return false;
        for (size_t k = at + head.size(); k < end; k += 8)
        {
            uint32_t sum = 0;
            for (size_t d = k; d < k + 8; ++d)
            {
                const int v = HexDigit(text[d]);
                if (v < 0)
                    return false;
                sum = sum * 16 + uint32_t(v);
            }
            e.pages.push_back(sum);
        }
        at = end + 1;
    }
    // What put-backs recorded; a last line cut short was being added.
    while (e.version >= 4 && at < text.size())
    {
        const size_t end = text.find('\n', at);
        const size_t n = (end == std::string::npos ? text.size() : end) - at;
        // Each line is "put-back " and eight hex digits. A last line without a line end may stop
        // anywhere inside that; it is checked but not kept.
        if (n > PutBackKey.size() + 8 || text.compare(at, std::min(n, PutBackKey.size()), PutBackKey, 0,
                                                      std::min(n, PutBackKey.size())) != 0)
            return false;
        uint32_t sum = 0;
        for (size_t d = at + std::min(n, PutBackKey.size()); d < at + n; ++d)
        {
            const int v = HexDigit(text[d]);
            if (v < 0)
                return false;
            sum = sum * 16 + uint32_t(v);
        }
        if (end == std::string::npos)
            break;
        if (n != PutBackKey.size() + 8)
            return false;
        e.putBack.push_back(sum);
        at = end + 1;
    }
    // Older versions must have nothing after their fixed fields.
    if (e.version < 4 && at != text.size())
        return false;
    const size_t slash = e.target.rfind('/');
    // Version 1 recorded no backup name, so it is derived from the target: "/d/song.mp3" gives
    // ".song.mp3.lvbackup".
    if (first && slash != std::string::npos)
        e.backupName = "." + e.target.substr(slash + 1) + ".lvbackup";
    return IsFilePath(e.target) && e.backupSize >= 0 && IsName(e.backupName);
}

std::string PutBackLine(uint32_t sum)
{
    char line[32];
    // %08x pads to the eight digits Parse requires: a sum of 0x1a gives "put-back 0000001a".
    std::snprintf(line, sizeof line, "%s%08x\n", PutBackKey.c_str(), static_cast<unsigned>(sum));
    return line;
}

std::string FormatRename(uint64_t dev, uint64_t ino, const RenameFields& r)
{
    char numbers[128];
    std::snprintf(numbers, sizeof numbers, "device %" PRIu64 "\ninode %" PRIu64 "\n", dev, ino);
    // Uses the same hex encoding as save entries, in the key order ParseRename checks.
    return std::string(RenameHeading) + "\n" + numbers + "folder " + Hex(r.folder) + "\nfrom " + Hex(r.from) +
           "\nto " + Hex(r.to) + "\ntemporary " + Hex(r.temp) + "\n";
}

bool ParseRename(const std::string& text, RenameFields& r)
{
    std::vector<std::string> lines;
    // Only lines closed by a line end are collected; the check on text.back() below rejects any
    // text after the last one.
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    const char* const keys[] = {"device ", "inode ", "folder ", "from ", "to ", "temporary "};
    std::string values[6];
    // Exactly a heading and six field lines, with the keys in fixed order.
    bool sound = lines.size() == 7 && lines[0] == RenameHeading && text.back() == '\n';
    for (size_t i = 0; sound && i < 6; ++i)
    {
        const size_t n = std::strlen(keys[i]);
        sound = lines[i + 1].compare(0, n, keys[i]) == 0;
        values[i] = sound ? lines[i + 1].substr(n) : std::string();
    }
    // The folder must be absolute and hold no NUL; from, to and temporary must each be a single
    // name.
    return sound && FromHex(values[2], r.folder) && FromHex(values[3], r.from) && FromHex(values[4], r.to) &&
           FromHex(values[5], r.temp) && !r.folder.empty() && r.folder[0] == '/' &&
           r.folder.find('\0') == std::string::npos && IsName(r.from) && IsName(r.to) && IsName(r.temp);
}

std::string FolderBytesOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // A file directly under the root keeps "/" as its folder: "/a" gives "/", while "/x/a" gives
    // "/x".
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameBytesOf(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

wxString Text(const std::string& bytes)
{
    // Decodes raw path bytes with the toolkit's file-name converter.
    return wxString(bytes.c_str(), *wxConvFileName);
}

} // namespace journal
} // namespace fio
