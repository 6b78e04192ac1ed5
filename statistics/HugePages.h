#pragma once
// Asks the system to back a large block of fresh memory with huge pages,
// where it can: a million run records then cost a few dozen page faults
// instead of tens of thousands. Only a hint; nothing else changes.

#include <cstddef>

namespace quorvan {

// For the whole huge pages that lie within [data, data + bytes); does
// nothing for a small block or where the system has no such hint.
void AskForHugePages(void* data, std::size_t bytes);

}  // namespace quorvan
