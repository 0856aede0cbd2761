/*
 * Saves the bytes each patch overwrites and those a shorter length cuts off, then writes the
 * patches in order, sets the new length and syncs once. On any failure it truncates back to the
 * old length, rewrites the saved bytes and syncs. A note is recorded when that restore also fails,
 * and the first error is returned through Failed.
 */
#include "fio/FilePatch.h"

#include <algorithm>

#include "fio/FileFaults.h"
#include "fio/SaveNotes.h"

namespace fio
{

bool PatchFile(File& file, const std::vector<Patch>& patches, int64_t newLength, size_t* failedAt)
{
    const int64_t oldLength = file.length();
    if (oldLength < 0)
        return false;
    // The bytes that the patches and a shorter length take away, to be put back
    // when a later step fails.
    std::vector<Patch> old;
    auto keep = [&](int64_t offset, int64_t end) {
        // Only bytes below the old end exist to be saved; a patch lying wholly past it saves
        // nothing.
        end = std::min(end, oldLength);
        if (end <= offset)
            return true;
        old.push_back(Patch{offset, std::string(static_cast<size_t>(end - offset), '\0')});
        return file.readAt(offset, &old.back().bytes[0], old.back().bytes.size());
    };
    for (const Patch& p : patches)
        if (!keep(p.offset, p.offset + int64_t(p.bytes.size())))
            return false;
    if (!keep(newLength, oldLength))
        return false;

    size_t at = 0;
    bool ok = true;
    for (; at < patches.size(); ++at)
    {
        const Patch& p = patches[at];
        if (!p.bytes.empty() && !file.writeAt(p.offset, p.bytes.data(), p.bytes.size()))
        {
            ok = false;
            break;
        }
    }
    if (failedAt)
        *failedAt = at;
    if (ok && newLength != oldLength)
        ok = file.truncate(newLength);
    ok = ok && file.sync();
    if (ok)
        return true;
    // Taken before the restore calls, which may overwrite LastError.
    const int err = LastError();
    bool restored = file.truncate(oldLength);
    for (const Patch& p : old)
        restored = file.writeAt(p.offset, p.bytes.data(), p.bytes.size()) && restored;
    restored = file.sync() && restored;
    if (!restored)
        SaveNotes::Note(SaveNote{SaveNote::NotRestored, {}, wxString(), 0},
                        wxString::Format(wxS("\"%s\" could not be written nor restored."), file.path()), true);
    return Failed(err);
}

} // namespace fio
