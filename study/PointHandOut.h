#pragma once
// How the points of a study are handed out to its workers. The points of a
// sweep differ in cost several times over (at 31% wins a point of the
// window's defaults takes three times what one at 45% takes: its runs are
// often ruined, which the lanes do not play side by side), and a costly
// point handed out last holds up the end while the other workers wait. So
// the points go out in an order given up front, each worker taking the next
// as it comes free; the costliest first, where the costs can be told.

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace quorvan {

// The points 0 .. costs.size() − 1, the costliest first; equal costs in
// point order.
[[nodiscard]] std::vector<std::size_t> CostlyFirst(std::span<const double> costs);

// Plays every point of `order` once, in that order, on `workers` threads of
// the calling arena's kind (the caller's own thread among them). What a
// point raises stops the workers from taking more and reaches the caller.
// A point's own parallel work waits only on its own tasks.
void HandOutInOrder(std::span<const std::size_t> order, int workers, const std::function<void(std::size_t)>& play);

}  // namespace quorvan
