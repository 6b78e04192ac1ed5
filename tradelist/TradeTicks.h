#pragma once
// The amounts of a list being read, as ticks of the fewest decimals that
// hold them all, so that a list takes 8 bytes an amount while it is read;
// the ticks read before an amount with more decimals are scaled up to its
// decimals.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "simulation/Int128.h"
#include "simulation/TradeList.h"

namespace quorvan {

class TTradeTicks {
public:
  // An amount in millionths.
  void Add(TInt128 millionths);

  [[nodiscard]] std::size_t Count() const { return count_; }
  [[nodiscard]] bool AnyNonZero() const { return anyNonZero_; }
  // Some amount needs more than kMaxTradeTicks ticks at the decimals of the
  // finest; the ticks are dropped then, the reading goes on for its errors.
  [[nodiscard]] bool TooFarApart() const { return tooFarApart_; }

  [[nodiscard]] TTradeList Take();

private:
  void ScaleTo(std::int32_t decimals);
  void GiveUp();

  std::vector<std::int64_t> ticks_;
  std::int32_t decimals_ = 0;
  std::size_t count_ = 0;
  bool anyNonZero_ = false;
  bool tooFarApart_ = false;
};

}  // namespace quorvan
