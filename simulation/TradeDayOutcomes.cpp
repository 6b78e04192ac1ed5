/*
 * Resamples trades by whole trading days. Ready looks ahead on copies of the generator state and
 * the day's bounds, noting in drawnDay_ which trades drew a day; Take then repeats those steps on
 * the members, for just the trades played. So Take needs a Ready of at least as many trades before
 * it, with no StartRun in between.
 */
#include "simulation/TradeDayOutcomes.h"

#include <limits>
#include <stdexcept>

#include "simulation/TradeRandom.h"

namespace quorvan {

void RequireTradeDays(const TTradeList& list, const std::vector<std::int32_t>& dayStarts) {
  if (dayStarts.empty() || dayStarts.front() != 0) throw std::invalid_argument("the first trading day starts at 0");
  for (std::size_t i = 1; i < dayStarts.size(); ++i) {
    if (dayStarts[i] <= dayStarts[i - 1]) throw std::invalid_argument("the trading days start in ascending order");
  }
  // The starts ascend, so a last one below the size puts them all in range and leaves the last day
  // at least one entry.
  if (static_cast<std::size_t>(dayStarts.back()) >= list.Ticks.size()) {
    throw std::invalid_argument("a trading day starts beyond the trade list");
  }
}

TTradeDayOutcomes::TTradeDayOutcomes(std::uint64_t seededState, const TTradeList& list,
                                     const std::vector<std::int32_t>& dayStarts)
    : entries_(list.Ticks.data()),
      starts_(dayStarts.data()),
      days_(static_cast<std::int32_t>(dayStarts.size())),
      size_(static_cast<std::int32_t>(list.Ticks.size())),
      state_(seededState) {}

std::uint64_t TTradeDayOutcomes::Step(std::uint64_t state) { return state * TTradeRandom::kStepMultiplier + 1U; }

// TTradeRandom::Below(days_) of the draw that leaves the generator at `state`.
std::int32_t TTradeDayOutcomes::DayOf(std::uint64_t state) const {
  return static_cast<std::int32_t>((state >> 32U) & 0x7FFFFFFFU) % days_;
}

const std::int64_t* TTradeDayOutcomes::Ready(std::int32_t count) {
  std::uint64_t state = state_;
  std::int32_t next = next_;
  std::int32_t end = end_;
  for (std::int32_t t = 0; t < count; ++t) {
    std::int32_t drawn = -1;
    // next_ and end_ begin equal and StartRun makes them equal again, which forces a draw here.
    if (next == end) {
      state = Step(state);
      drawn = DayOf(state);
      next = starts_[drawn];
      // Starts 0, 3, 5 in a list of 9 give day 1 the entries 3 and 4, and day 2 the entries 5 to
      // 8.
      end = drawn + 1 < days_ ? starts_[drawn + 1] : size_;
    }
    drawnDay_[static_cast<std::size_t>(t)] = drawn;
    amounts_[static_cast<std::size_t>(t)] = entries_[next++];
  }
  return amounts_.data();
}

void TTradeDayOutcomes::Take(std::int32_t count) {
  for (std::int32_t t = 0; t < count; ++t) {
    const std::int32_t drawn = drawnDay_[static_cast<std::size_t>(t)];
    if (drawn >= 0) {
      state_ = Step(state_);
      next_ = starts_[drawn];
      end_ = drawn + 1 < days_ ? starts_[drawn + 1] : size_;
    }
    ++next_;
  }
}

}  // namespace quorvan
