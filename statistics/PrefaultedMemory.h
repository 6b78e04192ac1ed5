#pragma once
// Maps a large block of fresh memory in one call before it is filled: a
// million run records otherwise take a page fault for every 4 KB, each a
// trip into the kernel. Only a hint; what is stored does not change.

#include <cstddef>

namespace quorvan {

// For the whole pages within [data, data + bytes); does nothing where the
// system has no such call, and a refusal leaves the pages to fault in one by
// one as before.
void Prefault(void* data, std::size_t bytes);

}  // namespace quorvan
