#include "study/PointHandOut.h"

#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <stdexcept>

namespace quorvan {

std::vector<std::size_t> CostlyFirst(std::span<const double> costs) {
  std::vector<std::size_t> order(costs.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return costs[a] > costs[b]; });
  return order;
}

void HandOutInOrder(std::span<const std::size_t> order, int workers, const std::function<void(std::size_t)>& play) {
  if (workers < 1) throw std::invalid_argument("points need at least one worker");
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  const auto worker = [&] {
    try {
      for (std::size_t taken = next.fetch_add(1); taken < order.size() && !failed.load();
           taken = next.fetch_add(1)) {
        // A worker waiting on its point's own tasks must not take up another
        // worker's loop, which would hold this point until that loop ends.
        tbb::this_task_arena::isolate([&] { play(order[taken]); });
      }
    } catch (...) {
      failed = true;
      throw;
    }
  };
  const int threads = std::max(1, std::min(workers, static_cast<int>(order.size())));
  tbb::task_group group;
  for (int i = 0; i < threads; ++i) group.run(worker);
  group.wait();
}

}  // namespace quorvan
