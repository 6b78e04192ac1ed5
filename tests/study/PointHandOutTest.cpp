/*
 * Checks how points of work are ordered and shared out. CostlyFirst turns costs into an order of
 * point indexes, and HandOutInOrder calls a function for each point of such an order on a given
 * number of workers. With one worker the sequence itself is checked; with more, timing decides it,
 * so the tests look at counts, sums and exceptions instead.
 */
#include "study/PointHandOut.h"

#include <gtest/gtest.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace quorvan {
namespace {

TEST(PointHandOut, TheCostliestGoFirstAndEqualCostsKeepTheirOrder) {
  const struct {
    std::vector<double> Costs;
    std::vector<std::size_t> Order;
    const char* Why;
  } cases[] = {
      {{}, {}, "no point"},
      {{0.5}, {0}, "one point"},
      {{1.0, 2.0, 3.0}, {2, 1, 0}, "rising costs go out backwards"},
      {{3.0, 2.0, 1.0}, {0, 1, 2}, "falling costs in point order"},
      {{1.0, 1.0, 1.0, 1.0}, {0, 1, 2, 3}, "equal costs in point order"},
      {{0.0, 2.0, 0.0, 2.0, 1.0}, {1, 3, 4, 0, 2}, "failed points (no cost) last, ties in point order"},
  };
  for (const auto& c : cases) EXPECT_EQ(CostlyFirst(c.Costs), c.Order) << c.Why;
}

std::vector<std::size_t> Reversed(std::size_t count) {
  std::vector<std::size_t> order;
  // The comparison comes before the decrement, so the body sees count - 1 down to 0; an unsigned
  // index tested with >= 0 would never end the loop.
  for (std::size_t i = count; i-- > 0;) order.push_back(i);
  return order;
}

TEST(PointHandOut, OneWorkerPlaysThePointsInTheOrderGiven) {
  const std::vector<std::size_t> order = {3, 0, 4, 1, 2};
  std::vector<std::size_t> played;
  HandOutInOrder(order, 1, [&](std::size_t point) { played.push_back(point); });
  EXPECT_EQ(played, order);
}

TEST(PointHandOut, EveryPointIsPlayedOnceWhateverTheWorkers) {
  const std::vector<std::size_t> order = Reversed(200);
  // 300 workers are more than the 200 points, so there is not a point for each of them.
  for (const int workers : {1, 3, 8, 300}) {
    // Atomic, as workers that were handed the same point would otherwise race on its count and
    // could hide the repeat.
    std::vector<std::atomic<int>> times(order.size());
    tbb::task_arena arena(workers);
    arena.execute([&] { HandOutInOrder(order, workers, [&](std::size_t point) { ++times[point]; }); });
    for (std::size_t point = 0; point < times.size(); ++point) EXPECT_EQ(times[point].load(), 1) << workers << " " << point;
  }
}

// A point's own parallel work (the samples of a sweep point) runs in the
// workers' arena and finishes within its point.
TEST(PointHandOut, APointsOwnParallelWorkEndsWithIt) {
  const std::vector<std::size_t> order = Reversed(12);
  std::vector<int> sums(order.size());
  tbb::task_arena arena(4);
  arena.execute([&] {
    HandOutInOrder(order, 4, [&](std::size_t point) {
      std::atomic<int> sum = 0;
      tbb::parallel_for(0, 100, [&](int i) { sum += i; });
      // parallel_for returns only once its range is done, so the sum is complete: 0 + 1 + ... + 99
      // = 4950. Each point writes its own element, so sums needs no lock.
      sums[point] = sum;
    });
  });
  for (const int sum : sums) EXPECT_EQ(sum, 4950);
}

TEST(PointHandOut, WhatAPointRaisesReachesTheCallerAndEndsTheHandOut) {
  std::vector<std::size_t> played;
  // Fit for one worker only: push_back on the shared vector is not synchronised.
  const auto failAtTwo = [&](std::size_t point) {
    played.push_back(point);
    if (point == 2) throw std::runtime_error("out of memory");
  };
  EXPECT_THROW(HandOutInOrder(Reversed(6), 1, failAtTwo), std::runtime_error);
  EXPECT_EQ(played, (std::vector<std::size_t>{5, 4, 3, 2})) << "no point after the failure starts";

  tbb::task_arena arena(3);
  // execute passes on to its caller what the function throws. Which other points ran depends on
  // timing, so only the exception is checked.
  EXPECT_THROW(arena.execute([&] {
    HandOutInOrder(Reversed(50), 3, [&](std::size_t point) {
      if (point == 40) throw std::runtime_error("out of memory");
    });
  }),
               std::runtime_error);
  EXPECT_THROW(HandOutInOrder(Reversed(3), 0, [](std::size_t) {}), std::invalid_argument);
}

}  // namespace
}  // namespace quorvan
