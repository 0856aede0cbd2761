#include "fio/TagSum.h"

#include <xxhash.h>

// XXH64 with seed 0, the same on every machine, so sums written to disk read back
// the same. The library takes a null pointer with no bytes.
uint64_t TagSum(const uint8_t* p, size_t n)
{
    return XXH64(p, n, 0);
}
