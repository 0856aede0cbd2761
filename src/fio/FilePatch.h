#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fio/File.h"

namespace fio
{

// Writes byte patches in place with one sync; when any step fails, the old bytes
// and the old length are put back and false is returned. `failedAt` gets the
// index of the patch whose write failed (the count of patches for the length
// change and the sync).
struct Patch
{
    int64_t offset;
    std::string bytes;
};
bool PatchFile(File& file, const std::vector<Patch>& patches, int64_t newLength, size_t* failedAt = nullptr);

} // namespace fio
