#include "fio/PutBackContent.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sys/stat.h>

#include "fio/File.h"

namespace fio
{
namespace journal
{

namespace
{
// An entry of version 3 tells the file as its rewrite left it by time: a change
// up to this much later than the entry's last touch counts as the rewrite's.
const long MarginSeconds = 3;

// Whether the file's length is one the interrupted rewrite of an entry of version
// 3 may have left: the rewrite writes the new content from the start and then
// cuts the file to its new length.
bool LengthFits(const Entry& e, int64_t length)
{
    if (e.newSize < 0)
        return length == e.backupSize;
    if (e.newSize >= e.backupSize)
        return length >= e.backupSize && length <= e.newSize;
    return length == e.backupSize || length == e.newSize;
}

// Whether `t` is later than the entry's last touch `touched` by more than the margin.
bool Later(const struct timespec& t, const struct timespec& touched)
{
    return t.tv_sec > touched.tv_sec + MarginSeconds ||
           (t.tv_sec == touched.tv_sec + MarginSeconds && t.tv_nsec > touched.tv_nsec);
}
// Compares the file (`length` bytes) with the backup and the entry's checksums,
// page by page. A page the rewrite recorded may hold what it wrote up to the
// new length and the backup's bytes after it (a page at the end of the file
// before it was cut to its new length).
Content Compare(const Entry& e, File& file, int64_t length, File& backup)
{
    // Between the old and the new length; or cut at the backup's last whole page,
    // as a put-back of an earlier version did before it wrote the rest.
    const int64_t shortest = std::min(e.backupSize, e.newSize), longest = std::max(e.backupSize, e.newSize);
    if ((length < shortest || length > longest) && length != e.backupSize / Page * Page)
        return Content::Other;
    ReadBuffer now, old;
    try
    {
        now.resize(static_cast<size_t>(std::min<int64_t>(Block, std::max<int64_t>({length, e.backupSize, 1}))));
        old.resize(now.size());
    }
    catch (const std::bad_alloc&)
    {
        Failed(ENOMEM);
        return Content::Unread;
    }
    bool same = length == e.backupSize;
    for (int64_t at = 0; at < length; at += Block)
    {
        const size_t n = static_cast<size_t>(std::min<int64_t>(Block, length - at));
        const size_t m = static_cast<size_t>(std::max<int64_t>(0, std::min<int64_t>(Block, e.backupSize - at)));
        if (!file.readAt(at, now.data(), n) || (m > 0 && !backup.readAt(at, old.data(), m)))
            return Content::Unread;
        for (size_t p = 0; p < n; p += Page)
        {
            const size_t fileBytes = std::min<size_t>(Page, n - p);
            const size_t oldBytes = m > p ? std::min<size_t>(Page, m - p) : 0;
            if (fileBytes == oldBytes && std::memcmp(now.data() + p, old.data() + p, fileBytes) == 0)
                continue;
            same = false;
            const int64_t start = at + int64_t(p);
            const size_t index = static_cast<size_t>(start / Page);
            const size_t written = static_cast<size_t>(std::min<int64_t>(Page, std::max<int64_t>(0, e.newSize - start)));
            // The rewrite's bytes, then what the backup has where the rewrite's end
            // cut the page.
            // The page where the backup ends, as a put-back leaves it before it
            // shrinks the file.
            if (start == e.backupSize / Page * Page && length > e.backupSize &&
                std::find(e.putBack.begin(), e.putBack.end(), PageSum(now.data() + p, fileBytes)) != e.putBack.end())
                continue;
            if (index < e.pages.size() && written > 0 && fileBytes >= written &&
                PageSum(now.data() + p, written) == e.pages[index] &&
                (fileBytes == written || (oldBytes >= fileBytes && std::memcmp(now.data() + p + written,
                                                                              old.data() + p + written,
                                                                              fileBytes - written) == 0)))
                continue;
            return Content::Other;
        }
    }
    return same ? Content::Backup : Content::Rewrite;
}
} // namespace

Content JudgeContent(const Entry& e, File& file, const struct stat& fileSt, File& backup, bool throughTarget,
                     const struct timespec& entryTouched)
{
    if (e.version >= 4)
        return Compare(e, file, fileSt.st_size, backup);
    if (e.version == 3 && throughTarget && LengthFits(e, fileSt.st_size) && !Later(fileSt.st_mtim, entryTouched) &&
        !Later(fileSt.st_ctim, entryTouched))
        return Content::Rewrite;
    return Content::Other;
}

} // namespace journal
} // namespace fio
