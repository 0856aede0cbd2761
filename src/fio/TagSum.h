#pragma once

#include <cstddef>
#include <cstdint>

// The checksum a save compares the bytes of a tag by, to tell whether they are the
// ones last read or written; the journal of interrupted saves sums its pages by it.
// XXH64 (seed 0).
uint64_t TagSum(const uint8_t* bytes, size_t n);
