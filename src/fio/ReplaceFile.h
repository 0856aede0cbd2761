#pragma once

#include "fio/File.h"

namespace fio
{

// Builds a complete new file beside `target` (same folder, created exclusively)
// and renames it over the target on commit. Destruction without commit removes it.
class ReplaceFile
{
public:
    explicit ReplaceFile(const wxString& target);
    ~ReplaceFile();
    ReplaceFile(const ReplaceFile&) = delete;
    ReplaceFile& operator=(const ReplaceFile&) = delete;

    bool open();
    File& file() { return m_file; }
    const wxString& tempPath() const { return m_tempPath; }
    // fsync, the target's permission bits (or 0666 less the umask for a new file),
    // rename over the target (never over an existing file unless `replace`), fsync the folder.
    bool commit(bool replace = true);
    void abort();
    // The new file took the target's name (commit may still have failed after
    // that, when the folder could not be synchronised).
    bool renamed() const { return m_renamed; }

private:
    wxString m_target;
    wxString m_tempPath;
    File m_file;
    bool m_done = false;
    bool m_renamed = false;
};

// Writes the bytes to a new file and renames it into place.
bool WriteFileAtomic(const wxString& path, const void* data, size_t n, bool replaceExisting = true);

} // namespace fio
