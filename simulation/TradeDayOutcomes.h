#pragma once
// The per-lot amounts of the upcoming trades of a run drawn from a dated
// trade list by whole trading days. A draw is TTradeRandom::Below(d) for a
// list of d days: the first trade of a run (and of each challenge phase)
// and the first trade after a drawn day's last entry each draw a day, and
// the day's trades take its entries in their order; the other trades draw
// nothing. A run that ends within a day leaves the rest of it undrawn, as a
// block's rest is left (TTradeListOutcomes), so the next run continues the
// stream with its own draw.

#include <array>
#include <cstdint>
#include <vector>

#include "simulation/TradeList.h"

namespace quorvan {

// Raises std::invalid_argument unless `dayStarts` can split `list` into
// days: at least one, the first at 0, each above the one before and below
// the list's size.
void RequireTradeDays(const TTradeList& list, const std::vector<std::int32_t>& dayStarts);

class TTradeDayOutcomes {
public:
  // The most trades one call of Ready may ask for.
  static constexpr std::int32_t kMaxBlock = 1024;

  // `seededState` is the state of a freshly seeded TTradeRandom; `list` and
  // `dayStarts` must pass RequireDrawableTradeList and RequireTradeDays and
  // outlive this.
  TTradeDayOutcomes(std::uint64_t seededState, const TTradeList& list, const std::vector<std::int32_t>& dayStarts);

  // The next trade taken is the first of a run: it draws a new day.
  void StartRun() { next_ = end_; }

  // The per-lot amounts in ticks of the run's next `count` trades,
  // 0 < count <= kMaxBlock. None of them is taken until Take; the pointers
  // stay valid until the next call of Ready.
  [[nodiscard]] const std::int64_t* Ready(std::int32_t count);
  // Whether trade t of the last Ready is the first of a drawn day.
  [[nodiscard]] bool StartsDay(std::int32_t t) const { return drawnDay_[static_cast<std::size_t>(t)] >= 0; }

  // The next `count` trades of the last Ready have been played.
  void Take(std::int32_t count);

  // The state TTradeRandom would hold after the draws taken so far.
  [[nodiscard]] std::uint64_t State() const { return state_; }

private:
  [[nodiscard]] static std::uint64_t Step(std::uint64_t state);
  [[nodiscard]] std::int32_t DayOf(std::uint64_t state) const;

  const std::int64_t* entries_;
  const std::int32_t* starts_;
  std::int32_t days_;
  std::int32_t size_;
  std::uint64_t state_;
  // The entries of the current day still to trade: next_ up to end_.
  std::int32_t next_ = 0;
  std::int32_t end_ = 0;
  std::array<std::int64_t, kMaxBlock> amounts_{};
  // The day a trade of the last Ready draws, or -1 for a trade within one.
  std::array<std::int32_t, kMaxBlock> drawnDay_{};
};

}  // namespace quorvan
