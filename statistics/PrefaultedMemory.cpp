#include "statistics/PrefaultedMemory.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace quorvan {

void Prefault([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  // Huge pages (MADV_HUGEPAGE) would fault less still, but on a machine whose
  // memory is fragmented the kernel may compact it first, for half a second.
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pageSize <= 0) return;
  const auto page = static_cast<std::uintptr_t>(pageSize);
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t last = (begin + bytes) & ~(page - 1);
  if (last > first) ::madvise(static_cast<char*>(data) + (first - begin), last - first, MADV_POPULATE_WRITE);
#endif
}

}  // namespace quorvan
