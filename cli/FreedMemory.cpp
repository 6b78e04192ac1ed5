#include "cli/FreedMemory.h"

// Any header of the C library says whether it is glibc.
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quorvan {

void KeepFreedMemoryForReuse() {
#if defined(__GLIBC__)
  // Blocks up to the largest the C library takes from a heap (half of a
  // worker's 64 MiB heap) come from the heaps, not from a mapping of their
  // own unmapped again when freed; freed room at a heap's top stays below
  // 1 GiB; and a heap grows 64 MiB at a time, which reserves address space
  // but touches no page. Setting them also ends the library's own
  // adjustment of the first two, which starts low and climbs only as
  // mappings are freed, the very changes this avoids.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
  mallopt(M_TOP_PAD, 64 * 1024 * 1024);
#endif
}

}  // namespace quorvan
