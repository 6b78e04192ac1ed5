#pragma once
// How quorvan-sim's allocator treats memory given back: a sweep's points,
// the risks of a budget and the samples of a study each take and free
// megabytes of run records, many at once on the workers. Left to its
// defaults, the C library hands much of it back to the kernel after each
// call and grows its heaps again a little at a time for the next; with a
// dozen workers those changes to the address space wait on one another and
// on every page fault of the process. Kept, the next call on the same
// worker reuses the pages it already touched.

namespace quorvan {

// Called once, before any worker starts. Where the C library has no such
// settings it does nothing; no figure depends on it.
void KeepFreedMemoryForReuse();

}  // namespace quorvan
